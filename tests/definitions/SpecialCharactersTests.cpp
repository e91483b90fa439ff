// The named special characters and the plain-letter form of note names.
#include <gtest/gtest.h>

#include "definitions/ZRTSpecialCharacters.h"
#include "ui/foundation/ZRTGraphicHelpers.h"

#include <thread>

namespace
{
// Returns the string's UTF-8 bytes without the terminating zero, which getNumBytesAsUTF8 does not
// count.
std::vector<unsigned char> utf8Bytes (const juce::String& s)
{
    const auto* p = reinterpret_cast<const unsigned char*> (s.toRawUTF8());
    return { p, p + s.getNumBytesAsUTF8() };
}
} // namespace

TEST (SpecialCharacters, EntriesHoldExactlyTheirBytes)
{
    // Each case gives a constant's exact UTF-8 bytes, its length in code points, its first code
    // point and its length in UTF-16 units. The two code points above U+FFFF take four bytes and
    // two units.
    struct Case
    {
        const char* name;
        const juce::String& value;
        std::vector<unsigned char> bytes;
        int length;
        juce::juce_wchar firstCodePoint;
        int utf16Units;
    };

    const Case cases[] = {
        { "BulletPoint", ZRTSpecialCharacters::BulletPoint, { 0xe2, 0x80, 0xa2 }, 1, 0x2022, 1 },
        { "Indent", ZRTSpecialCharacters::Indent, { 0x20, 0x20, 0x20 }, 3, 0x20, 3 },
        { "WarningIcon", ZRTSpecialCharacters::WarningIcon, { 0xee, 0x84, 0xb1 }, 1, 0xe131, 1 },
        { "InfinitySymbol", ZRTSpecialCharacters::InfinitySymbol, { 0xe2, 0x88, 0x9e }, 1, 0x221e, 1 },
        { "SharpSymbol", ZRTSpecialCharacters::SharpSymbol, { 0xe2, 0x99, 0xaf }, 1, 0x266f, 1 },
        { "DoubleSharpSymbol", ZRTSpecialCharacters::DoubleSharpSymbol, { 0xf0, 0x9d, 0x84, 0xaa }, 1, 0x1d12a, 2 },
        { "FlatSymbol", ZRTSpecialCharacters::FlatSymbol, { 0xe2, 0x99, 0xad }, 1, 0x266d, 1 },
        { "DoubleFlatSymbol", ZRTSpecialCharacters::DoubleFlatSymbol, { 0xf0, 0x9d, 0x84, 0xab }, 1, 0x1d12b, 2 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (utf8Bytes (c.value), c.bytes) << c.name;
        EXPECT_EQ (c.value.length(), c.length) << c.name;
        EXPECT_EQ (c.value[0], c.firstCodePoint) << c.name;
        // getBytesRequiredFor counts UTF-16 bytes, so halving it gives code units; a code point
        // above U+FFFF needs a surrogate pair and counts as 2.
        EXPECT_EQ (static_cast<int> (juce::CharPointer_UTF16::getBytesRequiredFor (c.value.getCharPointer()) / 2), c.utf16Units) << c.name;
    }

    // Together with a length of 3, this means Indent is exactly three plain spaces.
    EXPECT_TRUE (ZRTSpecialCharacters::Indent.containsOnly (" "));
}

TEST (SpecialCharacters, AccidentalsAreDistinctAndNoneContainsAnother)
{
    const juce::String accidentals[] = { ZRTSpecialCharacters::SharpSymbol, ZRTSpecialCharacters::FlatSymbol,
                                         ZRTSpecialCharacters::DoubleSharpSymbol, ZRTSpecialCharacters::DoubleFlatSymbol };

    for (const auto& a : accidentals)
        for (const auto& b : accidentals)
        {
            // Compares addresses, so each symbol skips itself but is checked against the other
            // three.
            if (&a != &b)
            {
                // Would catch, for example, a double sharp spelled as two sharp symbols.
                EXPECT_FALSE (a.contains (b)) << a << " " << b;
            }
        }

    EXPECT_EQ (juce::String::charToString (0x266f), ZRTSpecialCharacters::SharpSymbol);
    EXPECT_EQ (juce::String::charToString (0x266d), ZRTSpecialCharacters::FlatSymbol);
    // The symbols must not be the ASCII lookalikes; those appear only in what
    // getEscapedMusicNoteString returns.
    EXPECT_NE (juce::String ("#"), ZRTSpecialCharacters::SharpSymbol);
    EXPECT_NE (juce::String ("b"), ZRTSpecialCharacters::FlatSymbol);
}

TEST (MusicNoteText, AccidentalsBecomePlainLetters)
{
    using namespace ZRTSpecialCharacters;

    struct Case
    {
        juce::String text;
        juce::String expected;
    };

    // Each accidental becomes its plain form: sharp becomes #, flat becomes b, and the doubles
    // become two of those. Other characters, the infinity symbol included, pass through unchanged,
    // and empty text stays empty.
    const Case cases[] = {
        { "F" + SharpSymbol + " G" + FlatSymbol + " E" + DoubleSharpSymbol + " A" + DoubleFlatSymbol, "F# Gb E## Abb" },
        { "C" + DoubleSharpSymbol, "C##" },
        { "B" + FlatSymbol, "Bb" },
        { SharpSymbol + SharpSymbol + FlatSymbol, "##b" },
        { "1/4" + InfinitySymbol + " dB", "1/4" + InfinitySymbol + " dB" },
        { "plain text", "plain text" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ZRTGraphicHelpers::getEscapedMusicNoteString (c.text), c.expected) << c.text;
}

TEST (MusicNoteText, AnyThreadMayCallIt)
{
    std::vector<std::thread> threads;
    std::atomic<int> wrong { 0 };

    // Four threads make 500 calls each; wrong is atomic because any of them may increment it at
    // the same time.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&]
        {
            for (int i = 0; i < 500; ++i)
                if (ZRTGraphicHelpers::getEscapedMusicNoteString ("D" + ZRTSpecialCharacters::FlatSymbol) != "Db")
                    ++wrong;
        });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (wrong.load(), 0);
}
