#include "definitions/ZRTEmbeddedTypeface.h"

#include "core/ZRTLogger.h"

#if JUCE_LINUX || JUCE_BSD
 #include <ft2build.h>
 #include FT_FREETYPE_H
#endif

namespace
{
void logFontProblem (const juce::String& text)
{
    ZRTLogger::writeToLogStatic ("Fonts: " + text, ZRTLogLevel::Error);
}

#if JUCE_LINUX || JUCE_BSD
/** A typeface on font data of our own, read with FreeType directly.

    The framework's FreeType typeface for in-memory data is made through its list of the system's
    installed fonts, and building that list opens every font file in every font folder of the
    system: a few hundred milliseconds at the first editor open of a process, for faces that we
    never use. This typeface needs no such list. Its glyph outlines, advances and kerning are read
    as the framework's FreeType typeface reads them (unscaled, unhinted outlines over the face's
    ascender-to-descender height), so text draws the same pixels.

    Each typeface owns its FreeType library object, so typefaces can be made on any thread at
    once. Glyphs are loaded on first use, on the thread that draws (the message thread). */
class EmbeddedFreeTypeTypeface final : public juce::CustomTypeface
{
public:
    /** Null when FreeType rejects the data, or the face has no glyphs or no character map (the
        outline reader below needs both). */
    static juce::Typeface::Ptr create (const void* data, size_t numBytes)
    {
        if (data == nullptr || numBytes == 0)
            return {};

        juce::Typeface::Ptr typeface (new EmbeddedFreeTypeTypeface (data, numBytes));
        return static_cast<EmbeddedFreeTypeTypeface*> (typeface.get())->mFace != nullptr ? typeface : nullptr;
    }

    ~EmbeddedFreeTypeTypeface() override
    {
        if (mFace != nullptr)
            FT_Done_Face (mFace);

        if (mLibrary != nullptr)
            FT_Done_FreeType (mLibrary);
    }

    bool loadGlyphIfPossible (juce::juce_wchar character) override
    {
        if (mFace == nullptr)
            return false;

        const auto glyphIndex = FT_Get_Char_Index (mFace, (FT_ULong) character);

        if (FT_Load_Glyph (mFace, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0
            || mFace->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return false;

        const auto scale = 1.0f / (float) (mFace->ascender - mFace->descender);
        juce::Path shape;

        if (! readOutline (shape, mFace->glyph->outline, scale))
            return false;

        addGlyph (character, shape, (float) mFace->glyph->metrics.horiAdvance * scale);

        if ((mFace->face_flags & FT_FACE_FLAG_KERNING) != 0)
            addKerningAfter (character, glyphIndex);

        return true;
    }

private:
    EmbeddedFreeTypeTypeface (const void* data, size_t numBytes) : mData (data, numBytes)
    {
        if (FT_Init_FreeType (&mLibrary) != 0)
        {
            mLibrary = nullptr;
            return;
        }

        if (FT_New_Memory_Face (mLibrary, static_cast<const FT_Byte*> (mData.getData()), (FT_Long) mData.getSize(), 0, &mFace) != 0)
        {
            mFace = nullptr;
            return;
        }

        if (mFace->num_charmaps <= 0 || mFace->num_glyphs <= 0 || mFace->ascender == mFace->descender)
        {
            FT_Done_Face (mFace);
            mFace = nullptr;
            return;
        }

        if (FT_Select_Charmap (mFace, FT_ENCODING_UNICODE) != 0)
            FT_Set_Charmap (mFace, mFace->charmaps[0]);

        setCharacteristics (mFace->family_name, mFace->style_name,
                            (float) mFace->ascender / (float) (mFace->ascender - mFace->descender), L' ');
    }

    /** The outline as a path, y pointing down; false for a cubic segment that does not close
        as FreeType's outline rules require. */
    static bool readOutline (juce::Path& shape, const FT_Outline& outline, float scaleX)
    {
        const auto scaleY = -scaleX;
        const auto* contours = outline.contours;
        const auto* tags = outline.tags;
        const auto* points = outline.points;

        for (int c = 0; c < outline.n_contours; ++c)
        {
            const int startPoint = (c == 0) ? 0 : contours[c - 1] + 1;
            const int endPoint = contours[c];

            for (int p = startPoint; p <= endPoint; ++p)
            {
                const auto x = scaleX * (float) points[p].x;
                const auto y = scaleY * (float) points[p].y;

                if (p == startPoint)
                {
                    if (FT_CURVE_TAG (tags[p]) == FT_CURVE_TAG_CONIC)
                    {
                        // A contour may start off the curve: it then starts at the last point,
                        // or half-way to it when that is off the curve too.
                        auto x2 = scaleX * (float) points[endPoint].x;
                        auto y2 = scaleY * (float) points[endPoint].y;

                        if (FT_CURVE_TAG (tags[endPoint]) != FT_CURVE_TAG_ON)
                        {
                            x2 = (x + x2) * 0.5f;
                            y2 = (y + y2) * 0.5f;
                        }

                        shape.startNewSubPath (x2, y2);
                    }
                    else
                    {
                        shape.startNewSubPath (x, y);
                    }
                }

                if (FT_CURVE_TAG (tags[p]) == FT_CURVE_TAG_ON)
                {
                    if (p != startPoint)
                        shape.lineTo (x, y);
                }
                else if (FT_CURVE_TAG (tags[p]) == FT_CURVE_TAG_CONIC)
                {
                    const int nextIndex = (p == endPoint) ? startPoint : p + 1;
                    auto x2 = scaleX * (float) points[nextIndex].x;
                    auto y2 = scaleY * (float) points[nextIndex].y;

                    // Two conic control points in a row imply an on-curve point half-way.
                    if (FT_CURVE_TAG (tags[nextIndex]) == FT_CURVE_TAG_CONIC)
                    {
                        x2 = (x + x2) * 0.5f;
                        y2 = (y + y2) * 0.5f;
                    }
                    else
                    {
                        ++p;
                    }

                    shape.quadraticTo (x, y, x2, y2);
                }
                else if (FT_CURVE_TAG (tags[p]) == FT_CURVE_TAG_CUBIC)
                {
                    const int next1 = p + 1;
                    const int next2 = (p == (endPoint - 1)) ? startPoint : (p + 2);

                    if (p >= endPoint
                        || FT_CURVE_TAG (tags[next1]) != FT_CURVE_TAG_CUBIC
                        || FT_CURVE_TAG (tags[next2]) != FT_CURVE_TAG_ON)
                        return false;

                    shape.cubicTo (x, y,
                                   scaleX * (float) points[next1].x, scaleY * (float) points[next1].y,
                                   scaleX * (float) points[next2].x, scaleY * (float) points[next2].y);
                    p += 2;
                }
            }

            shape.closeSubPath();
        }

        return true;
    }

    /** The kerning of `character` before every character of the face, from the face's kerning
        table (OpenType feature kerning is not read by FreeType's basic interface). */
    void addKerningAfter (juce::juce_wchar character, FT_UInt glyphIndex)
    {
        const auto height = (float) (mFace->ascender - mFace->descender);
        FT_UInt rightGlyphIndex = 0;
        auto rightCharCode = FT_Get_First_Char (mFace, &rightGlyphIndex);

        while (rightGlyphIndex != 0)
        {
            FT_Vector kerning;

            if (FT_Get_Kerning (mFace, glyphIndex, rightGlyphIndex, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
                addKerningPair (character, (juce::juce_wchar) rightCharCode, (float) kerning.x / height);

            rightCharCode = FT_Get_Next_Char (mFace, rightCharCode, &rightGlyphIndex);
        }
    }

    // FreeType reads the face from this copy for as long as the face lives.
    juce::MemoryBlock mData;
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedFreeTypeTypeface)
};
#endif

juce::Typeface::Ptr createFromData (const void* data, size_t numBytes)
{
   #if JUCE_LINUX || JUCE_BSD
    return EmbeddedFreeTypeTypeface::create (data, numBytes);
   #else
    if (data == nullptr || numBytes == 0)
        return {};

    return juce::Typeface::createSystemTypefaceFor (data, numBytes);
   #endif
}
} // namespace

juce::Typeface::Ptr ZRTEmbeddedTypeface::create (const void* data, size_t numBytes, const juce::String& description)
{
    if (auto typeface = createFromData (data, numBytes); isUsable (typeface))
        return typeface;

    logFontProblem ("the embedded font " + description + " (" + juce::String ((juce::int64) numBytes)
                    + " bytes) could not be loaded; using the default sans-serif face instead");

    auto fallback = createDefaultSansSerif();

    if (! isUsable (fallback))
        logFontProblem ("the default sans-serif face could not be loaded either; text in "
                        + description + " may not show");

    return fallback;
}

bool ZRTEmbeddedTypeface::isUsable (const juce::Typeface::Ptr& typeface)
{
    return typeface != nullptr && typeface->getName().isNotEmpty();
}

juce::Typeface::Ptr ZRTEmbeddedTypeface::createDefaultSansSerif()
{
    // Asked of the platform directly rather than through the look-and-feel, which may itself
    // map fonts onto the embedded faces.
    const juce::Font defaultSans (juce::Font::getDefaultSansSerifFontName(), juce::Font::getDefaultStyle(), 12.0f);
    return juce::Font::getDefaultTypefaceForFont (defaultSans);
}
