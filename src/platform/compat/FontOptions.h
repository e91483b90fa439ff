#pragma once

// The JUCE 8 interfaces that JUCE 7.0.5 lacks, one small stand-in each.
//
// JUCE 7.0.5 has no juce::FontOptions (added in JUCE 8). This is a small stand-in with the same
// builder interface; a juce::Font is made from it through its conversion operator, so that
// `juce::Font font (juce::FontOptions (typeface).withPointHeight (10.0f));` compiles on both.
// Options JUCE 7 cannot honour (fallback lists, metrics kind) are stored and reported only.

#include <juce_graphics/juce_graphics.h>

#if JUCE_MAJOR_VERSION < 8

namespace juce
{
/** How a typeface's vertical metrics are read (JUCE 8 name); JUCE 7 always uses its own. */
enum class TypefaceMetricsKind
{
    legacy,
    portable
};

/** The parameters of a font, built with `with...` calls. Any thread; allocates. */
class FontOptions
{
public:
    FontOptions() = default;

    explicit FontOptions (float fontHeight) : mHeight (fontHeight) {}

    FontOptions (float fontHeight, int styleFlags) : mHeight (fontHeight), mStyleFlags (styleFlags) {}

    FontOptions (const String& typefaceName, float fontHeight, int styleFlags)
        : mName (typefaceName), mHeight (fontHeight), mStyleFlags (styleFlags) {}

    FontOptions (const String& typefaceName, const String& typefaceStyle, float fontHeight)
        : mName (typefaceName), mStyle (typefaceStyle), mHeight (fontHeight) {}

    /** Takes the typeface's own name and style and keeps the typeface itself. */
    explicit FontOptions (const Typeface::Ptr& typeface)
        : mName (typeface != nullptr ? typeface->getName() : String()),
          mStyle (typeface != nullptr ? typeface->getStyle() : String()),
          mTypeface (typeface) {}

    [[nodiscard]] FontOptions withName (const String& x) const            { auto o = *this; o.mName = x; o.mTypeface = nullptr; return o; }
    [[nodiscard]] FontOptions withStyle (const String& x) const           { auto o = *this; o.mStyle = x; o.mTypeface = nullptr; return o; }
    [[nodiscard]] FontOptions withTypeface (const Typeface::Ptr& x) const
    {
        auto o = *this;
        o.mTypeface = x;
        o.mName = x != nullptr ? x->getName() : String();
        o.mStyle = x != nullptr ? x->getStyle() : String();
        return o;
    }
    [[nodiscard]] FontOptions withFallbacks (const StringArray& x) const  { auto o = *this; o.mFallbacks = x; return o; }
    [[nodiscard]] FontOptions withFallbackEnabled (bool x = true) const   { auto o = *this; o.mFallbackEnabled = x; return o; }
    /** Sets the plain height and clears the point height (only one of the two is in force). */
    [[nodiscard]] FontOptions withHeight (float x) const                  { auto o = *this; o.mHeight = x; o.mPointHeight = -1.0f; return o; }
    /** Sets the point height and clears the plain height. */
    [[nodiscard]] FontOptions withPointHeight (float x) const             { auto o = *this; o.mPointHeight = x; o.mHeight = -1.0f; return o; }
    [[nodiscard]] FontOptions withKerningFactor (float x) const           { auto o = *this; o.mKerning = x; return o; }
    [[nodiscard]] FontOptions withHorizontalScale (float x) const         { auto o = *this; o.mHorizontalScale = x; return o; }
    [[nodiscard]] FontOptions withUnderline (bool x = true) const         { auto o = *this; o.mUnderline = x; return o; }
    [[nodiscard]] FontOptions withMetricsKind (TypefaceMetricsKind x) const { auto o = *this; o.mMetricsKind = x; return o; }

    String getName() const                       { return mName; }
    String getStyle() const                      { return mStyle; }
    Typeface::Ptr getTypeface() const            { return mTypeface; }
    StringArray getFallbacks() const             { return mFallbacks; }
    bool getFallbackEnabled() const              { return mFallbackEnabled; }
    float getHeight() const                      { return mHeight; }
    float getPointHeight() const                 { return mPointHeight; }
    float getKerningFactor() const               { return mKerning; }
    float getHorizontalScale() const             { return mHorizontalScale; }
    bool getUnderline() const                    { return mUnderline; }
    TypefaceMetricsKind getMetricsKind() const   { return mMetricsKind; }

    /** Builds the JUCE 7 font. A font with a typeface draws with that very typeface object. */
    operator Font() const
    {
        Font font = makeBaseFont();

        if (mPointHeight > 0.0f)
            font = font.withPointHeight (mPointHeight);
        else if (mHeight > 0.0f)
            font.setHeight (mHeight);

        font.setExtraKerningFactor (mKerning);
        font.setHorizontalScale (mHorizontalScale);
        font.setUnderline (mUnderline);
        return font;
    }

private:
    static constexpr float defaultHeight = 14.0f;

    Font makeBaseFont() const
    {
        // A typeface without a name is one that failed to load; JUCE asserts on it.
        if (mTypeface != nullptr && mTypeface->getName().isNotEmpty())
            return Font (mTypeface);

        if (mName.isNotEmpty() && mStyle.isNotEmpty())
            return Font (mName, mStyle, defaultHeight);

        if (mName.isNotEmpty())
            return Font (mName, defaultHeight, mStyleFlags);

        return Font (defaultHeight, mStyleFlags);
    }

    String mName, mStyle;
    Typeface::Ptr mTypeface;
    StringArray mFallbacks;
    float mHeight = -1.0f;
    float mPointHeight = -1.0f;
    float mKerning = 0.0f;
    float mHorizontalScale = 1.0f;
    int mStyleFlags = Font::plain;
    bool mFallbackEnabled = true;
    bool mUnderline = false;
    TypefaceMetricsKind mMetricsKind = TypefaceMetricsKind::portable;
};
} // namespace juce

#endif

// JUCE 8's GlyphArrangement::getStringBounds. A static member cannot be added to a JUCE 7 class,
// so callers use this one name on both versions.
namespace ZRTCompat
{
/** The bounds of `text` set on one line in `font`, with the origin at the left end of the
    baseline (so the top is negative). Empty text gives an empty rectangle. Any thread;
    allocates. */
inline juce::Rectangle<float> getStringBounds (const juce::Font& font, juce::StringRef text)
{
   #if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringBounds (font, text);
   #else
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true);
   #endif
}
} // namespace ZRTCompat
