/*
 * Builds the interface typefaces and fonts from font data compiled into the program, each held in
 * a function-local static so it is made on the first call and shared after that. The typeface
 * makers wrap the raw BinaryData with ZRTEmbeddedTypeface::create. The font makers call
 * makeInterTextOptions, which reads INTER_SEMIBOLD, so the first font that is read also makes the
 * interface typeface. The lazy constants in the header hold pointers to these Detail functions,
 * which is how callers reach them.
 */
#include "definitions/ZRTInterfaceFonts.h"

#include "definitions/ZRTEmbeddedTypeface.h"

#include <BinaryData.h>

namespace ZRTInterfaceDefines::Fonts
{
juce::FontOptions makeInterTextOptions (float pointHeight, float kerningFactor)
{
    // INTER_SEMIBOLD.get() runs interSemiBold(), so the typeface is made here if nothing has read
    // it yet. The size is set by point height, not by height.
    return juce::FontOptions (INTER_SEMIBOLD.get())
        .withPointHeight (pointHeight)
        .withKerningFactor (kerningFactor);
}

namespace Detail
{
const juce::Typeface::Ptr& interSemiBold()
{
    // The returned reference points at a function-local static, so it stays valid for the whole
    // run and every caller sees the same pointer.
    static const juce::Typeface::Ptr typeface = ZRTEmbeddedTypeface::create (
        BinaryData::InterSemiBold_otf, (size_t) BinaryData::InterSemiBold_otfSize, "Inter SemiBold");
    return typeface;
}

const juce::Typeface::Ptr& mplusRounded()
{
    static const juce::Typeface::Ptr typeface = ZRTEmbeddedTypeface::create (
        BinaryData::DejaVuSans_ttf, (size_t) BinaryData::DejaVuSans_ttfSize, "note glyphs (DejaVu Sans)");
    return typeface;
}

// Kerning is 0.2 divided by the point height, kept as the rounded constants the layouts were
// made with (0.0167 and 0.0143, not the exact quotients).
const juce::Font& interTextXsm()
{
    // Worked from the rule above: 0.2 / 8 = 0.025, and 0.2 / 40 = 0.005 for the jumbo size.
    static const juce::Font font (makeInterTextOptions (8.0f, 0.025f));
    return font;
}

const juce::Font& interTextSm()
{
    static const juce::Font font (makeInterTextOptions (10.0f, 0.02f));
    return font;
}

const juce::Font& interTextBase()
{
    static const juce::Font font (makeInterTextOptions (12.0f, 0.0167f));
    return font;
}

const juce::Font& interTextLg()
{
    static const juce::Font font (makeInterTextOptions (14.0f, 0.0143f));
    return font;
}

const juce::Font& interTextJumbo()
{
    static const juce::Font font (makeInterTextOptions (40.0f, 0.005f));
    return font;
}
} // namespace Detail
} // namespace ZRTInterfaceDefines::Fonts

namespace ZRTInterfaceDefines::KeshCollab::Detail
{
const juce::Typeface::Ptr& a2rgMono()
{
    static const juce::Typeface::Ptr typeface = ZRTEmbeddedTypeface::create (
        BinaryData::DejaVuSansMono_ttf, (size_t) BinaryData::DejaVuSansMono_ttfSize, "monospaced (DejaVu Sans Mono)");
    return typeface;
}

const juce::Font& a2rgMono12pt()
{
    // Unlike the interface fonts, this one is sized with withHeight and has no kerning factor.
    static const juce::Font font (juce::FontOptions (a2rgMono()).withHeight (12.0f));
    return font;
}
} // namespace ZRTInterfaceDefines::KeshCollab::Detail
