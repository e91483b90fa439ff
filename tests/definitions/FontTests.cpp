/*
 * Tests the embedded font constants and the embedded-typeface loader: the names the faces report,
 * that each constant hands out one shared object, and the heights and kerning of the interface
 * fonts. It also reads glyph coverage straight from the embedded files with FreeType and checks
 * that the faces render. Rendering checks draw black text into transparent software images and
 * judge the result by counting pixels with alpha above 96, or by comparing every pixel with a
 * reference image. The loader must match the framework's own FreeType typefaces pixel for pixel,
 * fall back to a default sans-serif face with exactly one ERROR log line on bad data, and let
 * concurrent first reads share one object.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/ZRTLogger.h"
#include "definitions/ZRTEmbeddedTypeface.h"
#include "definitions/ZRTInterfaceDefines.h"

#include <BinaryData.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <thread>
#include <vector>

namespace Fonts = ZRTInterfaceDefines::Fonts;
namespace KeshCollab = ZRTInterfaceDefines::KeshCollab;

namespace
{
// One embedded font file opened with FreeType, to read its character map and names directly.
class FreeTypeFace
{
public:
    // The face is attempted only once the library has initialised, and the destructor frees only
    // what exists. FreeType memory faces read from the caller's buffer, so the data must outlive
    // this object, as the static BinaryData arrays do.
    FreeTypeFace (const void* data, int size)
    {
        if (FT_Init_FreeType (&mLibrary) == 0)
            FT_New_Memory_Face (mLibrary, static_cast<const FT_Byte*> (data), size, 0, &mFace);
    }

    // The face is freed before the library because the library owns it.
    ~FreeTypeFace()
    {
        if (mFace != nullptr)
            FT_Done_Face (mFace);
        if (mLibrary != nullptr)
            FT_Done_FreeType (mLibrary);
    }

    // hasGlyph, family and style dereference mFace, so callers check isOpen first, as the glyph
    // test does with ASSERT_TRUE.
    bool isOpen() const { return mFace != nullptr; }
    // FreeType gives glyph index 0 for a character absent from the face's character map.
    bool hasGlyph (juce::juce_wchar c) const { return FT_Get_Char_Index (mFace, (FT_ULong) c) != 0; }
    juce::String family() const { return mFace->family_name; }
    juce::String style() const { return mFace->style_name; }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

// Draws text in black on a transparent image with the software renderer.
juce::Image render (const juce::Font& font, const juce::String& text, int width = 240, int height = 90)
{
    // The cleared image starts fully transparent, so countInk sees only what the text drew. A
    // software image lets getPixelAt read the drawn pixels directly.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    g.setFont (font);
    // Passing false keeps text wider than the image from being shortened with an ellipsis.
    g.drawText (text, image.getBounds(), juce::Justification::centred, false);
    return image;
}

// Counts pixels with alpha above 96 of 255, so faint antialiased fringes are not counted as ink; a
// 240 by 90 image can give at most 21600.
int countInk (const juce::Image& image)
{
    int ink = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 96)
                ++ink;
    return ink;
}

// Walks only a's size, so both images must be the same size; the callers render both with the same
// width and height.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// font refers to a lazily built constant, and pointHeight and kerning are the values that constant
// must carry.
struct InterTextCase
{
    const char* name;
    const ZRTLazyConstant<juce::Font>& font;
    float pointHeight;
    float kerning;
};

// Being static, the vector is built once on first call and keeps referring to the same constants.
const std::vector<InterTextCase>& interTextFonts()
{
    static const std::vector<InterTextCase> cases {
        { "INTERTEXT_XSM", Fonts::INTERTEXT_XSM, 8.0f, 0.025f },
        { "INTERTEXT_SM", Fonts::INTERTEXT_SM, 10.0f, 0.02f },
        { "INTERTEXT_BASE", Fonts::INTERTEXT_BASE, 12.0f, 0.0167f },
        { "INTERTEXT_LG", Fonts::INTERTEXT_LG, 14.0f, 0.0143f },
        { "INTERTEXT_JUMBO", Fonts::INTERTEXT_JUMBO, 40.0f, 0.005f },
    };
    return cases;
}
} // namespace

TEST (Fonts, TypefacesCarryTheNamesTheLookAndFeelMatches)
{
    // MPLUS_ROUNDED and A2RGMono report DejaVu family names, which are the names their embedded
    // files carry.
    EXPECT_EQ (Fonts::INTER_SEMIBOLD->getName(), "Inter");
    EXPECT_EQ (Fonts::INTER_SEMIBOLD->getStyle(), "SemiBold");
    EXPECT_EQ (Fonts::MPLUS_ROUNDED->getName(), "DejaVu Sans");
    EXPECT_EQ (KeshCollab::A2RGMono->getName(), "DejaVu Sans Mono");
}

TEST (Fonts, EveryReadGivesTheSameTypefaceObject)
{
    // Equal raw pointers show that each read hands out the same typeface object rather than
    // building a new one.
    juce::Typeface::Ptr first = Fonts::INTER_SEMIBOLD;
    juce::Typeface::Ptr second = Fonts::INTER_SEMIBOLD;
    EXPECT_EQ (first.get(), second.get());
    // The get call and the call operator read the same object.
    EXPECT_EQ (Fonts::MPLUS_ROUNDED.get().get(), Fonts::MPLUS_ROUNDED().get());
    EXPECT_NE (Fonts::INTER_SEMIBOLD.get().get(), Fonts::MPLUS_ROUNDED.get().get());
}

TEST (Fonts, InterfaceFontsUseTheSharedTypefaceWithTheirHeightAndKerning)
{
    for (const auto& c : interTextFonts())
    {
        SCOPED_TRACE (c.name);
        // Binding the reference reads the lazy constant through its conversion to a font.
        const juce::Font& font = c.font;
        EXPECT_EQ (font.getTypefacePtr().get(), Fonts::INTER_SEMIBOLD.get().get());
        EXPECT_EQ (font.getTypefaceName(), "Inter");
        EXPECT_EQ (font.getTypefaceStyle(), "SemiBold");
        // The tolerance scales with the height, for example 0.004 points at 40 points.
        EXPECT_NEAR (font.getHeightInPoints(), c.pointHeight, c.pointHeight * 1.0e-4f);
        // The kerning factor is compared exactly, since the expected value is the one the constant
        // is meant to be built with.
        EXPECT_EQ (font.getExtraKerningFactor(), c.kerning);
        EXPECT_EQ (font.getHorizontalScale(), 1.0f);
        EXPECT_FALSE (font.isUnderlined());
        // Equal addresses show that the font is built once and then reused.
        EXPECT_EQ (&c.font.get(), &c.font.get()) << "a second read must give the same font";

        // Checks the options builder directly with the same height and kerning as each constant.
        const auto options = Fonts::makeInterTextOptions (c.pointHeight, c.kerning);
        // Per the streamed message, -1 is what getHeight returns when only a point height was set.
        EXPECT_EQ (options.getHeight(), -1.0f) << "only the point height is set";
        EXPECT_EQ (options.getPointHeight(), c.pointHeight);
        EXPECT_EQ (options.getKerningFactor(), c.kerning);
        EXPECT_EQ (options.getTypeface().get(), Fonts::INTER_SEMIBOLD.get().get());
        EXPECT_EQ (options.getName(), "Inter");
        EXPECT_EQ (options.getStyle(), "SemiBold");
        EXPECT_TRUE (options.getFallbacks().isEmpty());
        EXPECT_TRUE (options.getFallbackEnabled());
        EXPECT_EQ (options.getMetricsKind(), juce::TypefaceMetricsKind::portable);
    }
}

TEST (Fonts, VariantsDerivedByReadersKeepTheTypefaceAndLeaveTheConstantAlone)
{
    // withHeight returns a new font, and that new font keeps the shared typeface.
    const auto bigger = Fonts::INTERTEXT_SM->withHeight (30.0f);
    EXPECT_EQ (bigger.getTypefacePtr().get(), Fonts::INTER_SEMIBOLD.get().get());
    EXPECT_EQ (bigger.getTypefaceName(), "Inter");

    juce::Font copy = Fonts::INTERTEXT_SM;
    copy.setHeight (50.0f);
    // Changing the copy's height must leave the constant at its 10 points.
    EXPECT_NEAR (Fonts::INTERTEXT_SM->getHeightInPoints(), 10.0f, 1.0e-3f);
}

TEST (Fonts, ReadersUseTheConstantsWhereAFontOrTypefaceIsExpected)
{
    // The forms the look-and-feel and the widgets use.
    struct FontLookup : juce::LookAndFeel_V4
    {
        // Mirrors the look-and-feel's lookup: any request named Inter gets the shared typeface,
        // whatever style it asks for, as the Medium request below shows.
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
        {
            if (font.getTypefaceName() == "Inter")
                return Fonts::INTER_SEMIBOLD;
            return juce::LookAndFeel_V4::getTypefaceForFont (font);
        }
    } lookup;

    // Comparing the Typeface::Ptr values with == compares the objects they point to.
    EXPECT_TRUE (lookup.getTypefaceForFont (juce::Font ("Inter", "Medium", 12.0f)) == Fonts::INTER_SEMIBOLD);
    EXPECT_TRUE (Fonts::INTERTEXT_LG->getTypefacePtr() == Fonts::INTER_SEMIBOLD);

    juce::Label label;
    label.setFont (Fonts::INTERTEXT_BASE);
    EXPECT_EQ (label.getFont().getTypefacePtr().get(), Fonts::INTER_SEMIBOLD.get().get());

    juce::Image image (juce::Image::ARGB, 10, 10, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setFont (Fonts::INTERTEXT_SM);
    // The graphics context must hold a font equal to the constant, showing that the constant
    // converts where a font is expected.
    EXPECT_EQ (g.getCurrentFont(), Fonts::INTERTEXT_SM.get());
}

TEST (Fonts, MonospacedFontIsTwelveHigh)
{
    const juce::Font& font = KeshCollab::A2RGMono12pt;
    EXPECT_EQ (font.getTypefacePtr().get(), KeshCollab::A2RGMono.get().get());
    // Uses getHeight, not the point height, because 12 is the font's height in framework units.
    EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);

    // At 40 high, any width difference between narrow and wide letters would be large enough to
    // show.
    const juce::Font wide (juce::FontOptions (KeshCollab::A2RGMono.get()).withHeight (40.0f));
    EXPECT_FLOAT_EQ (wide.getStringWidthFloat ("iiii"), wide.getStringWidthFloat ("MMMM")) << "not monospaced";
}

TEST (Fonts, EmbeddedFilesHaveTheGlyphsTheTextsNeed)
{
    // Rows expecting false record characters the file lacks. Sharp and flat, for instance, are
    // missing from the interface face and present in the note face.
    struct Case { const char* file; const void* data; int size; juce::juce_wchar c; bool expected; };
    const std::vector<Case> cases {
        { "interface", BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize, 0xE131, true },   // warning icon
        { "interface", BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize, 0x2022, true },   // bullet
        { "interface", BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize, 0x221E, true },   // infinity
        { "interface", BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize, 0x266F, false },  // sharp
        { "interface", BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize, 0x266D, false },  // flat
        { "interface", BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize, 0x1D12A, false }, // double sharp
        { "interface", BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize, 0x1D12B, false }, // double flat
        { "note", BinaryData::DejaVuSans_ttf, BinaryData::DejaVuSans_ttfSize, 0x266F, true },
        { "note", BinaryData::DejaVuSans_ttf, BinaryData::DejaVuSans_ttfSize, 0x266D, true },
        { "note", BinaryData::DejaVuSans_ttf, BinaryData::DejaVuSans_ttfSize, 0xE131, false },
        { "note", BinaryData::DejaVuSans_ttf, BinaryData::DejaVuSans_ttfSize, 0x1D12A, false },
        { "note", BinaryData::DejaVuSans_ttf, BinaryData::DejaVuSans_ttfSize, 0x1D12B, false },
        { "mono", BinaryData::DejaVuSansMono_ttf, BinaryData::DejaVuSansMono_ttfSize, '0', true },
    };

    for (const auto& c : cases)
    {
        // Each case opens its own FreeType library and face, and both are freed when the loop body
        // ends.
        FreeTypeFace face (c.data, c.size);
        ASSERT_TRUE (face.isOpen()) << c.file;
        EXPECT_EQ (face.hasGlyph (c.c), c.expected) << c.file << " U+" << juce::String::toHexString ((int) c.c);
    }

    FreeTypeFace inter (BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize);
    EXPECT_EQ (inter.family(), "Inter");
    EXPECT_EQ (inter.style(), "SemiBold");
}

TEST (Fonts, EmbeddedFacesDrawTheirGlyphs)
{
    // Built at 40 high so that each single glyph leaves well over 10 ink pixels.
    const juce::Font inter (juce::FontOptions (Fonts::INTER_SEMIBOLD.get()).withHeight (40.0f));
    const juce::Font note (juce::FontOptions (Fonts::MPLUS_ROUNDED.get()).withHeight (40.0f));

    struct Case { const char* name; juce::Font font; juce::String text; };
    const std::vector<Case> cases {
        { "INTERTEXT_SM", Fonts::INTERTEXT_SM, "Voices" },
        { "INTERTEXT_JUMBO", Fonts::INTERTEXT_JUMBO, "24" },
        { "warning icon", inter, juce::String::charToString (0xE131) },
        { "bullet", inter, juce::String::charToString (0x2022) },
        { "infinity", inter, juce::String::charToString (0x221E) },
        { "sharp", note, juce::String::charToString (0x266F) },
        { "flat", note, juce::String::charToString (0x266D) },
        { "monospaced", KeshCollab::A2RGMono12pt, "0123" },
    };

    // More than 10 ink pixels means the text drew something visible; a glyph that draws nothing
    // leaves 0.
    for (const auto& c : cases)
        EXPECT_GT (countInk (render (c.font, c.text)), 10) << c.name << " drew nothing";
}

TEST (Fonts, EmbeddedFacesDrawExactlyAsTheFrameworksOwnFreeTypeFaces)
{
    // The embedded faces are read without the framework's typeface (which scans the system's
    // fonts first); every text must still come out pixel for pixel as the framework draws it.
    struct Case { const char* name; const void* data; int size; juce::String text; };
    const std::vector<Case> cases {
        { "interface", BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize,
          juce::String ("AVATAR Tv 24 Hz, Wave: fixed") + juce::String::charToString (0xE131) + juce::String::charToString (0x221E) },
        { "note", BinaryData::DejaVuSans_ttf, BinaryData::DejaVuSans_ttfSize,
          juce::String ("C") + juce::String::charToString (0x266F) + " D" + juce::String::charToString (0x266D) + " AV To" },
        { "mono", BinaryData::DejaVuSansMono_ttf, BinaryData::DejaVuSansMono_ttfSize, "0123 Wide {x}" },
    };

    struct Size { float pointHeight; float kerning; };
    // The last size uses kerning 0, so one case also compares unkerned text.
    const std::vector<Size> sizes { { 8.0f, 0.025f }, { 10.0f, 0.02f }, { 12.0f, 0.0167f }, { 40.0f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both typefaces are built from the same bytes; only the loading path differs.
        const auto ours = ZRTEmbeddedTypeface::create (c.data, (size_t) c.size, c.name);
        const auto framework = juce::Typeface::createSystemTypefaceFor (c.data, (size_t) c.size);
        // Usability is asserted before either typeface is dereferenced.
        ASSERT_TRUE (ZRTEmbeddedTypeface::isUsable (ours));
        ASSERT_TRUE (ZRTEmbeddedTypeface::isUsable (framework));
        EXPECT_EQ (ours->getName(), framework->getName());
        EXPECT_EQ (ours->getStyle(), framework->getStyle());
        EXPECT_FLOAT_EQ (ours->getAscent(), framework->getAscent());

        for (const auto& size : sizes)
        {
            SCOPED_TRACE (size.pointHeight);
            const juce::Font ourFont (juce::FontOptions (ours).withPointHeight (size.pointHeight).withKerningFactor (size.kerning));
            const juce::Font frameworkFont (juce::FontOptions (framework).withPointHeight (size.pointHeight).withKerningFactor (size.kerning));

            EXPECT_FLOAT_EQ (ourFont.getStringWidthFloat (c.text), frameworkFont.getStringWidthFloat (c.text));
            // Wider than render's default 240, to give the longer texts room.
            const auto ourText = render (ourFont, c.text, 700, 90);
            EXPECT_GT (countInk (ourText), 10);
            // Equal widths alone could hide differences in glyph shape or hinting, so every pixel
            // is compared too.
            EXPECT_TRUE (samePixels (ourText, render (frameworkFont, c.text, 700, 90)));
        }
    }
}

TEST (Fonts, WarningIconDrawsAsTheWarningSign)
{
    const juce::Font inter (juce::FontOptions (Fonts::INTER_SEMIBOLD.get()).withHeight (48.0f));
    // Matching pixels show that the interface face draws the private-use icon with the same glyph
    // as the warning sign. The ink threshold keeps two empty images from passing.
    const auto icon = render (inter, juce::String::charToString (0xE131));
    const auto sign = render (inter, juce::String::charToString (0x26A0));
    EXPECT_GT (countInk (icon), 50);
    EXPECT_TRUE (samePixels (icon, sign));
}

namespace
{
// What was appended to the log file since the reader was made. Makes the log folder, as a
// running processor would have.
class LogTail
{
public:
    // Creates the log folder, then records the log's size at construction, so only lines appended
    // afterwards are returned.
    LogTail() : mStart (prepare()) {}

    juce::StringArray newLines() const
    {
        juce::FileInputStream in (ZRTLogger::getLogFile());
        // With no log file there is nothing appended, so the result is empty.
        if (! in.openedOk())
            return {};
        in.setPosition (mStart);
        juce::StringArray lines;
        lines.addLines (in.readEntireStreamAsString());
        // Dropping empty strings keeps a trailing newline from counting as a line.
        lines.removeEmptyStrings();
        return lines;
    }

private:
    static juce::int64 prepare()
    {
        ZRTLogger::getLogFile().getParentDirectory().createDirectory();
        return ZRTLogger::getLogFile().getSize();
    }

    juce::int64 mStart;
};
} // namespace

TEST (Fonts, UnloadableFontDataFallsBackToTheDefaultFaceThatDraws)
{
    // The second argument zero-fills the block.
    const juce::MemoryBlock zeros (4096, true);
    // Filled by a fixed formula, so each run feeds the loader the same bytes.
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) (i * 37 + 11);

    struct Case { const char* name; const void* data; size_t size; };
    const std::vector<Case> cases {
        { "no data", nullptr, 0 },
        { "empty", BinaryData::InterSemiBold_otf, 0 },
        { "zeros", zeros.getData(), zeros.getSize() },
        { "noise", noise.getData(), noise.getSize() },
        { "truncated header", BinaryData::InterSemiBold_otf, 12 },
    };

    // Every failing case must fall back to this face's name; the assert stops the test on a
    // machine that has no default face.
    const auto defaultName = ZRTEmbeddedTypeface::createDefaultSansSerif()->getName();
    ASSERT_TRUE (defaultName.isNotEmpty()) << "this machine has no default sans-serif face";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new tail for each case, so each failed load's log lines are counted on their own.
        const LogTail log;
        const auto description = juce::String ("test face ") + c.name;
        const auto typeface = ZRTEmbeddedTypeface::create (c.data, c.size, description);

        ASSERT_TRUE (ZRTEmbeddedTypeface::isUsable (typeface));
        EXPECT_EQ (typeface->getName(), defaultName);
        EXPECT_GT (countInk (render (juce::Font (typeface).withHeight (30.0f), "Hello")), 10);

        const auto lines = log.newLines();
        // Exactly one line per failed load, containing ERROR and the description given to create,
        // so the log names the face that failed.
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].contains ("ERROR"));
        EXPECT_TRUE (lines[0].contains (description));
    }
}

TEST (Fonts, GoodFontDataLoadsWithoutALogLine)
{
    const LogTail log;
    const auto typeface = ZRTEmbeddedTypeface::create (BinaryData::DejaVuSansMono_ttf,
                                                       (size_t) BinaryData::DejaVuSansMono_ttfSize, "mono");
    EXPECT_EQ (typeface->getName(), "DejaVu Sans Mono");
    // Good data needs no fallback, so the load adds nothing to the log.
    EXPECT_TRUE (log.newLines().isEmpty());
}

// The threads spin until go is set so that their first reads start together and race the lazy
// initialisation. Each thread stores the addresses it received.
TEST (SharedFontsThreads, ConcurrentFirstReadsShareOneObject)
{
    constexpr int numThreads = 8;
    std::vector<const juce::Font*> fonts (numThreads);
    std::vector<juce::Typeface*> faces (numThreads);
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;

    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([&, i]
        {
            while (! go.load())
                std::this_thread::yield();
            fonts[(size_t) i] = &KeshCollab::A2RGMono12pt.get();
            faces[(size_t) i] = KeshCollab::A2RGMono.get().get();
        });

    go = true;
    for (auto& t : threads)
        t.join();

    for (int i = 1; i < numThreads; ++i)
    {
        EXPECT_EQ (fonts[(size_t) i], fonts[0]);
        EXPECT_EQ (faces[(size_t) i], faces[0]);
    }
    // The font built by A2RGMono12pt uses the same typeface object that A2RGMono hands out.
    EXPECT_EQ (fonts[0]->getTypefacePtr().get(), faces[0]);
}
