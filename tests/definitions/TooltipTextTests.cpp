/*
 * Pins down every shared tooltip text through a table of its expected title and its length in
 * characters and in UTF-8 bytes. The table also gives each text's line count, its bullet, indent
 * and warning-icon counts, and its last character; the tests then check the layout rules all the
 * texts share. linesOf splits a text at line feeds and countOf counts code points, and the tests
 * combine them to check titles and blank lines, bullet items with their three-space continuation
 * lines, the closing warning paragraph of the random-preset texts, and the exact lines of three
 * composed texts. The last test checks that giving a constant to a label as its tooltip leaves the
 * constant and other labels as they were.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "definitions/ZRTPellixTooltips.h"
#include "definitions/ZRTSharedTooltips.h"
#include "definitions/ZRTSpecialCharacters.h"

#include <vector>

namespace
{
// The only characters a tooltip may hold besides printable ASCII and the line feed.
constexpr juce::juce_wchar bullet = 0x2022;
constexpr juce::juce_wchar warningIcon = 0xE131;

struct TooltipCase
{
    const char* name;
    // Bound to the constant itself, so the static table compares against the real text.
    const juce::String& text;
    const char* title;
    int characters;
    // Differs from characters by 2 for each bullet or warning icon, since each takes 3 bytes in
    // UTF-8. Example: ChorusMode has 2 bullets, so its 275 characters take 279 bytes;
    // RandomPreset's one icon turns 130 into 132.
    int utf8Bytes;
    int lines;           // line feeds + 1
    int bullets;
    int indentedLines;   // lines that begin with the three-space indent
    int warningIcons;
    // Mostly a full stop. ModSliderDepth ends with a line feed, and the two title-only texts end
    // with a letter.
    juce::juce_wchar lastCharacter;
};

const std::vector<TooltipCase>& tooltipCases()
{
    static const std::vector<TooltipCase> cases {
        { "VoiceCount", ZRTPellixTooltips::VoiceCount, "Voices", 257, 257, 7, 0, 0, 0, '.' },
        { "ChorusMode", ZRTPellixTooltips::ChorusMode, "Chorus Mode", 275, 279, 9, 2, 4, 0, '.' },
        { "Time", ZRTPellixTooltips::Time, "Time", 182, 182, 5, 0, 0, 0, '.' },
        { "Width", ZRTPellixTooltips::Width, "Width", 52, 52, 3, 0, 0, 0, '.' },
        { "Feedback", ZRTPellixTooltips::Feedback, "Feedback", 230, 230, 7, 0, 0, 0, '.' },
        { "FilterBypass", ZRTPellixTooltips::FilterBypass, "Chorus Filter", 149, 149, 3, 0, 0, 0, '.' },
        { "FilterMode", ZRTPellixTooltips::FilterMode, "Filter Mode", 210, 214, 7, 2, 2, 0, '.' },
        { "HPFreq", ZRTPellixTooltips::HPFreq, "Highpass", 106, 106, 3, 0, 0, 0, '.' },
        { "LPFreq", ZRTPellixTooltips::LPFreq, "Lowpass", 105, 105, 3, 0, 0, 0, '.' },

        { "EffectInputGain", ZRTSharedEffectTooltips::EffectInputGain, "Input Gain", 55, 55, 3, 0, 0, 0, '.' },
        { "EffectOutputGain", ZRTSharedEffectTooltips::EffectOutputGain, "Output Gain", 152, 152, 3, 0, 0, 0, '.' },
        { "EffectDryWet", ZRTSharedEffectTooltips::EffectDryWet, "Dry Wet", 92, 92, 4, 0, 0, 0, '.' },
        { "EffectInputSend", ZRTSharedEffectTooltips::EffectInputSend, "Input Send Mode", 254, 254, 5, 0, 0, 0, '.' },
        { "SoftClipLimiterButton", ZRTSharedEffectTooltips::SoftClipLimiterButton, "Soft Clip Limiter", 339, 345, 11, 3, 2, 0, '.' },
        { "ModBypass", ZRTSharedEffectTooltips::ModBypass, "Modulation Bypass", 17, 17, 1, 0, 0, 0, 's' },
        { "Rate", ZRTMorphingLFOTooltips::Rate, "LFO Rate", 30, 30, 3, 0, 0, 0, '.' },
        { "RateSync", ZRTMorphingLFOTooltips::RateSync, "Rate Sync", 44, 44, 3, 0, 0, 0, '.' },
        { "Randomize", ZRTMorphingLFOTooltips::Randomize, "LFO Randomize", 107, 107, 5, 0, 0, 0, '.' },
        { "SavePreset", ZRTGlobalTooltips::SavePreset, "Save Preset", 70, 70, 3, 0, 0, 0, '.' },
        { "SaveSubPreset", ZRTGlobalTooltips::SaveSubPreset, "Save Subpreset", 76, 76, 3, 0, 0, 0, '.' },
        { "RandomPreset", ZRTGlobalTooltips::RandomPreset, "Random Preset", 130, 132, 5, 0, 0, 1, '.' },
        { "RandomSubPreset", ZRTGlobalTooltips::RandomSubPreset, "Random Subpreset", 135, 137, 5, 0, 0, 1, '.' },
        { "TooltipMode", ZRTGlobalTooltips::TooltipMode, "Tooltip Mode", 76, 76, 3, 0, 0, 0, '.' },
        { "ModSliderDepth", ZRTSharedModTooltips::ModSliderDepth, "Modulation Slider", 537, 537, 10, 0, 0, 0, '\n' },
        { "ModSliderDepthMod", ZRTSharedModTooltips::ModSliderDepthMod, "Depth Modulation Slider", 638, 638, 9, 0, 0, 0, '.' },
        { "ModConnectionDropdown", ZRTSharedModTooltips::ModConnectionDropdown, "View Modulation Connections", 27, 27, 1, 0, 0, 0, 's' },
    };
    return cases;
}

// The tests rely on each empty line yielding an empty entry, as the lists in the composed-text
// test show.
juce::StringArray linesOf (const juce::String& text)
{
    juce::StringArray lines;
    lines.addTokens (text, "\n", {});
    return lines;
}

// Walks code points with getAndAdvance, so a bullet counts once rather than once per UTF-8 byte.
int countOf (const juce::String& text, juce::juce_wchar c)
{
    int n = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (p.getAndAdvance() == c)
            ++n;
    return n;
}
} // namespace

TEST (TooltipTexts, HaveTheirLengthBytesLinesAndEnding)
{
    for (const auto& c : tooltipCases())
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.text.length(), c.characters);
        EXPECT_EQ ((int) c.text.getNumBytesAsUTF8(), c.utf8Bytes);
        // The line count is the line-feed count plus one, so a text ending in a line feed, like
        // ModSliderDepth, counts an empty last line.
        EXPECT_EQ (countOf (c.text, '\n') + 1, c.lines);
        EXPECT_EQ (c.text.getLastCharacter(), c.lastCharacter);
        // The first line is the title in every case, including the one-line texts that are only a
        // title.
        EXPECT_EQ (linesOf (c.text)[0], c.title);
    }
}

TEST (TooltipTexts, FollowTheSharedForm)
{
    for (const auto& c : tooltipCases())
    {
        SCOPED_TRACE (c.name);
        const auto& text = c.text;
        const auto lines = linesOf (text);

        EXPECT_FALSE (text.containsChar ('\r'));
        EXPECT_FALSE (text.containsChar ('\t'));
        EXPECT_FALSE (text.startsWithChar ('\n'));
        EXPECT_FALSE (text.endsWithChar (' '));
        // Three line feeds in a row would mean two empty lines between paragraphs.
        EXPECT_FALSE (text.contains ("\n\n\n")) << "paragraphs are separated by exactly one empty line";
        EXPECT_FALSE (lines[0].endsWithChar ('.') || lines[0].endsWithChar (':')) << "a title has no final punctuation";

        if (c.lines > 1)
        {
            // Only texts with more than their title line have this check.
            EXPECT_TRUE (text.startsWith (lines[0] + "\n\n")) << "the title is followed by one empty line";
        }

        // Allows the line feed, printable ASCII from 0x20 to 0x7E, the bullet and the warning
        // icon; tabs, carriage returns and any other character fail.
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto ch = *p;
            EXPECT_TRUE (ch == '\n' || (ch >= 0x20 && ch < 0x7F) || ch == bullet || ch == warningIcon)
                << "unexpected character U+" << juce::String::toHexString ((int) ch);
        }
    }
}

TEST (TooltipTexts, BulletItemsAndTheirContinuationLines)
{
    for (const auto& c : tooltipCases())
    {
        SCOPED_TRACE (c.name);
        const auto lines = linesOf (c.text);
        int bulletLines = 0, indentedLines = 0;

        for (int i = 0; i < lines.size(); ++i)
        {
            const auto& line = lines[i];

            if (line.startsWith (ZRTSpecialCharacters::BulletPoint))
            {
                ++bulletLines;
                // substring counts characters, so index 1 skips the whole bullet even though it is
                // three bytes.
                const auto afterBullet = line.substring (1);
                EXPECT_TRUE (afterBullet.startsWithChar (' ') && ! afterBullet.startsWith ("  ")) << line;
                // A bullet line must hold a non-blank label before its first colon and space.
                EXPECT_TRUE (afterBullet.upToFirstOccurrenceOf (": ", false, false).trim().isNotEmpty()
                             && afterBullet.contains (": ")) << "an item is a label, a colon and its text: " << line;
                // StringArray returns an empty string for an out-of-range index, so at the first
                // line i - 1 reads as empty instead of crashing.
                EXPECT_TRUE (lines[i - 1].isEmpty()) << "an item follows an empty line";
            }

            if (line.startsWithChar (' '))
            {
                ++indentedLines;
                // line[3] is the first character after the indent; a fourth space would make it a
                // space and fail.
                EXPECT_TRUE (line.startsWith (ZRTSpecialCharacters::Indent) && line[3] != ' ') << "exactly three spaces: " << line;
                // A continuation line must follow a non-empty line, so it cannot start a
                // paragraph.
                EXPECT_TRUE (lines[i - 1].isNotEmpty()) << "a continuation line continues an item";
            }
        }

        EXPECT_EQ (countOf (c.text, bullet), c.bullets);
        // countOf counts bullets anywhere, while bulletLines counts only those that begin a line,
        // so a bullet inside a line makes the two differ.
        EXPECT_EQ (bulletLines, c.bullets) << "every bullet begins a line";
        EXPECT_EQ (indentedLines, c.indentedLines);
    }
}

TEST (TooltipTexts, WarningParagraphClosesTheRandomPresetTexts)
{
    for (const auto& c : tooltipCases())
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (countOf (c.text, warningIcon), c.warningIcons);

        if (c.warningIcons > 0)
        {
            // The text after the last empty line, which is the final paragraph.
            const auto lastParagraph = c.text.fromLastOccurrenceOf ("\n\n", false, false);
            EXPECT_EQ (lastParagraph, ZRTSpecialCharacters::WarningIcon + " Be sure to save your current preset before randomizing.");
        }
    }
}

TEST (TooltipTexts, ComposedTextsHaveTheirLinesInOrder)
{
    const auto b = ZRTSpecialCharacters::BulletPoint;
    // Each expected list includes the empty lines between paragraphs. Some lines keep a trailing
    // space, which the form test allows because it checks only the end of the whole text.
    const std::vector<std::pair<const juce::String&, juce::StringArray>> cases {
        { ZRTPellixTooltips::ChorusMode,
          { "Chorus Mode", "", b + " Smooth: This mode is inspired by classic chorus effects,",
            "   with a focus on creating a smooth and evenly detuned", "   sound.", "",
            b + " Glass: This mode utilizes a clever multi-tap approach to",
            "   produce a clean and modern chorus effect, with", "   resonator-like feedback." } },
        { ZRTPellixTooltips::FilterMode,
          { "Filter Mode", "", b + " Filter: This mode applies a simple highpass and lowpass",
            "   filter to the chorus.", "",
            b + " Multi-Band: This mode utilizes two crossover filters to",
            "   preserve the low and high end of the original sound." } },
        { ZRTSharedEffectTooltips::SoftClipLimiterButton,
          { "Soft Clip Limiter", "", "Enable a soft clipping \"glue\" limiter that prevents output levels above 0 dB:", "",
            b + " Off: The limiter is disabled.", "",
            b + " Purple: Gentle limiting and saturation. This style is useful ",
            "   for preventing overs while maintaining a smoother sound.", "",
            b + " Orange: Punchy soft clipping. This style is great for more ", "   aggressive sounds." } },
    };

    for (const auto& [text, expected] : cases)
    {
        const auto lines = linesOf (text);
        ASSERT_EQ (lines.size(), expected.size()) << expected[0];
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_EQ (lines[i], expected[i]) << expected[0] << " line " << i;
    }
}

TEST (TooltipTexts, TitleOnlyTextsAreOneLine)
{
    EXPECT_FALSE (ZRTSharedEffectTooltips::ModBypass.containsChar ('\n'));
    EXPECT_FALSE (ZRTSharedModTooltips::ModConnectionDropdown.containsChar ('\n'));
}

TEST (TooltipTexts, ControlsKeepTheirOwnCopy)
{
    juce::Label first, second;
    first.setTooltip (ZRTSharedModTooltips::ModConnectionDropdown);
    second.setTooltip (ZRTSharedModTooltips::ModConnectionDropdown);
    // Only first is switched to another text, so second must keep the text it was given.
    first.setTooltip (ZRTSharedModTooltips::ModSliderDepth);

    EXPECT_EQ (second.getTooltip(), "View Modulation Connections");
    EXPECT_EQ (first.getTooltip(), ZRTSharedModTooltips::ModSliderDepth);
    EXPECT_EQ (ZRTSharedModTooltips::ModConnectionDropdown, "View Modulation Connections");
}
