/*
 * Checks the palette colour constants against a table of expected ARGB values, and checks the
 * shade families built from them. palette() pairs each constant, by reference, with its expected
 * value. families() pairs each family array's pointers with the palette entries they should point
 * at, lightest first; YELLOW, RED and GREEN have no array, so both of their lists are written out
 * directly. relativeLuminance() reduces a colour to one brightness number, so the tests can
 * require each shade to be darker than the one before it. The same families drive the checks on
 * getNextLighterShade.
 */
#include <gtest/gtest.h>

#include "definitions/ZRTInterfaceDefines.h"

#include <cmath>
#include <set>
#include <vector>

namespace Colors = ZRTInterfaceDefines::Colors;

namespace
{
struct PaletteEntry
{
    const char* name;
    // A reference, not a copy, so the test reads the very constant the rest of the program uses.
    const juce::Colour& colour;
    juce::uint32 argb;
};

const std::vector<PaletteEntry>& palette()
{
    // Built once on first call and kept for the program's life. The 38 rows are 11 MONO, 4 each of
    // PURPS, ORANGE, BLUE, TEAL and PINK, 2 each of YELLOW, RED and GREEN, and BLACK; a colour
    // added to the palette must be added here or the size assertion fails.
    static const std::vector<PaletteEntry> entries {
        { "MONO_000", Colors::MONO_000, 0xFFF2F2F5 },     { "MONO_100", Colors::MONO_100, 0xFFE4E4EB },
        { "MONO_200", Colors::MONO_200, 0xFFC9C9D2 },     { "MONO_300", Colors::MONO_300, 0xFFA6AEC0 },
        { "MONO_400", Colors::MONO_400, 0xFF6F788A },     { "MONO_500", Colors::MONO_500, 0xFF4E5765 },
        { "MONO_600", Colors::MONO_600, 0xFF434C5A },     { "MONO_700", Colors::MONO_700, 0xFF353D47 },
        { "MONO_800", Colors::MONO_800, 0xFF282C33 },     { "MONO_900", Colors::MONO_900, 0xFF1C1F24 },
        { "MONO_1000", Colors::MONO_1000, 0xFF131619 },
        { "PURPS_100", Colors::PURPS_100, 0xFFA68BFA },   { "PURPS_200", Colors::PURPS_200, 0xFF8D7AFF },
        { "PURPS_300", Colors::PURPS_300, 0xFF6D29D9 },   { "PURPS_400", Colors::PURPS_400, 0xFF541DAA },
        { "YELLOW_100", Colors::YELLOW_100, 0xFFFBCB15 }, { "YELLOW_200", Colors::YELLOW_200, 0xFFA78500 },
        { "ORANGE_100", Colors::ORANGE_100, 0xFFFFA42E }, { "ORANGE_200", Colors::ORANGE_200, 0xFFE9680A },
        { "ORANGE_300", Colors::ORANGE_300, 0xFFB67520 }, { "ORANGE_400", Colors::ORANGE_400, 0xFF885818 },
        { "BLUE_100", Colors::BLUE_100, 0xFF57A7E1 },     { "BLUE_200", Colors::BLUE_200, 0xFF3676D4 },
        { "BLUE_300", Colors::BLUE_300, 0xFF665CEA },     { "BLUE_400", Colors::BLUE_400, 0xFF3A4D97 },
        { "TEAL_100", Colors::TEAL_100, 0xFF72E0E7 },     { "TEAL_200", Colors::TEAL_200, 0xFF0DCBE0 },
        { "TEAL_300", Colors::TEAL_300, 0xFF00939E },     { "TEAL_400", Colors::TEAL_400, 0xFF01666E },
        { "PINK_100", Colors::PINK_100, 0xFFE69EFF },     { "PINK_200", Colors::PINK_200, 0xFFBF85D5 },
        { "PINK_300", Colors::PINK_300, 0xFF9D55B6 },     { "PINK_400", Colors::PINK_400, 0xFF6B3B7B },
        { "RED_100", Colors::RED_100, 0xFFFF4647 },       { "RED_200", Colors::RED_200, 0xFFB63232 },
        { "GREEN_100", Colors::GREEN_100, 0xFF22D47E },   { "GREEN_200", Colors::GREEN_200, 0xFF359566 },
        { "BLACK", Colors::BLACK, 0xFF000000 },
    };
    return entries;
}

struct Family
{
    const char* name;
    std::vector<const juce::Colour*> entries;      // as the family array holds them
    std::vector<const juce::Colour*> expected;     // the palette entries, lightest first
};

// Copies the family's elements into a vector of pointers, so families of any N fit the one Family
// type.
template <size_t N>
std::vector<const juce::Colour*> toVector (const Colors::ColourFamily<N>& family)
{
    return { family.begin(), family.end() };
}

// All shade scales, including the three without an array, lightest first.
std::vector<Family> families()
{
    using namespace Colors;
    return {
        { "MONO", toVector (MONO_FAMILY), { &MONO_000, &MONO_100, &MONO_200, &MONO_300, &MONO_400, &MONO_500,
                                            &MONO_600, &MONO_700, &MONO_800, &MONO_900, &MONO_1000 } },
        { "PURPS", toVector (PURPS_FAMILY), { &PURPS_100, &PURPS_200, &PURPS_300, &PURPS_400 } },
        { "ORANGE", toVector (ORANGE_FAMILY), { &ORANGE_100, &ORANGE_200, &ORANGE_300, &ORANGE_400 } },
        { "BLUE", toVector (BLUE_FAMILY), { &BLUE_100, &BLUE_200, &BLUE_300, &BLUE_400 } },
        { "TEAL", toVector (TEAL_FAMILY), { &TEAL_100, &TEAL_200, &TEAL_300, &TEAL_400 } },
        { "PINK", toVector (PINK_FAMILY), { &PINK_100, &PINK_200, &PINK_300, &PINK_400 } },
        { "YELLOW", { &YELLOW_100, &YELLOW_200 }, { &YELLOW_100, &YELLOW_200 } },
        { "RED", { &RED_100, &RED_200 }, { &RED_100, &RED_200 } },
        { "GREEN", { &GREEN_100, &GREEN_200 }, { &GREEN_100, &GREEN_200 } },
    };
}

double relativeLuminance (juce::Colour c)
{
    auto linear = [] (juce::uint8 v)
    {
        const auto s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}
} // namespace

TEST (Palette, EveryEntryHasItsValueIsOpaqueAndDistinct)
{
    // Checked first and fatally, so adding or dropping a colour stops the test on the count.
    ASSERT_EQ (palette().size(), 38u);
    std::set<juce::uint32> seen;

    for (const auto& entry : palette())
    {
        SCOPED_TRACE (entry.name);
        EXPECT_EQ (entry.colour.getARGB(), entry.argb);
        EXPECT_EQ (entry.colour.getAlpha(), 0xFF);
        // insert reports false when the value is already in the set, which flags the second of two
        // entries sharing an ARGB value.
        EXPECT_TRUE (seen.insert (entry.colour.getARGB()).second) << "shares its value with another entry";
    }
}

TEST (Palette, FamilyArraysReferToThePaletteEntriesLightestFirst)
{
    for (const auto& family : families())
    {
        SCOPED_TRACE (family.name);
        ASSERT_EQ (family.entries.size(), family.expected.size());

        for (size_t i = 0; i < family.entries.size(); ++i)
        {
            // Compares addresses, so an element that merely equals the entry's value but is a
            // separate object still fails.
            EXPECT_EQ (family.entries[i], family.expected[i]) << "index " << i << " is not the palette entry itself";

            if (i > 0)
            {
                // Strictly darker: two neighbours of equal luminance fail.
                EXPECT_LT (relativeLuminance (*family.entries[i]), relativeLuminance (*family.entries[i - 1]))
                    << "index " << i << " is not darker than the one before";
            }
        }
    }
}

TEST (Palette, NextLighterShadeIsThePreviousEntryOfItsFamily)
{
    for (const auto& family : families())
    {
        SCOPED_TRACE (family.name);
        // The lightest shade of every family, including the three without an array, must give an
        // empty optional.
        EXPECT_FALSE (Colors::getNextLighterShade (*family.entries.front()).has_value()) << "the lightest shade has no lighter one";

        for (size_t i = 1; i < family.entries.size(); ++i)
        {
            const auto lighter = Colors::getNextLighterShade (*family.entries[i]);
            ASSERT_TRUE (lighter.has_value()) << "index " << i;
            EXPECT_EQ (*lighter, *family.entries[i - 1]) << "index " << i;
        }
    }
}

// These cases expect the lookup to go by the full ARGB value: MONO_400 with half alpha is not
// found, and neither is black, which belongs to no family.
TEST (Palette, ColoursOutsideTheFamiliesHaveNoLighterShade)
{
    const std::vector<std::pair<const char*, juce::Colour>> cases {
        { "BLACK", Colors::BLACK },
        { "not in the palette", juce::Colour (0xFF123456) },
        { "MONO_400 at half alpha", Colors::MONO_400.withAlpha (0.5f) },
        { "transparent black", juce::Colour (0x00000000) },
        { "white", juce::Colours::white },
    };

    for (const auto& [name, colour] : cases)
        EXPECT_FALSE (Colors::getNextLighterShade (colour).has_value()) << name;
}

TEST (Palette, ReadersThatCopyAndDeriveLeaveTheEntriesUnchanged)
{
    auto copy = Colors::PURPS_200;
    // Deriving from a copy must yield a new value without touching the constant, which is then
    // checked against its literal value.
    copy = copy.withAlpha (0.2f).interpolatedWith (Colors::MONO_900, 0.5f);
    EXPECT_NE (copy, Colors::PURPS_200);
    EXPECT_EQ (Colors::PURPS_200.getARGB(), 0xFF8D7AFFu);
}
