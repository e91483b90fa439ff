// Where the modulation bands of a slider lie: the amount band, depth bands with their ticks and
// the covering band, in pixels of a 100-pixel track, and the cut at the track's end.
#include "ui/controls/ZRTSliderBandGeometry.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
// Checks how ZRTModulationBandLayout::make and ZRTSliderBandGeometry turn slider proportions into
// pixel bands. The layout gives bands and ticks as proportions of the track, and the geometry maps
// each proportion to a coordinate, so every expected number here is a proportion times the
// 100-pixel track. The first test runs make over a table of cases and maps each start, end and
// tick through positionToCoordinate. The second test checks band rows, ticks and clip rectangles
// for three placements: centred on a horizontal track, above a horizontal track, and beside a
// vertical one.
struct SliderBandCase
{
    const char* name;
    float p, amount;
    bool bipolar, bypassed, depth;
    // Signed: 0.1 puts the depth band after the amount band's end (75 to 85), and -0.1 puts it
    // before that end (65 to 75).
    float depthRange;
    // Expected, as offsets from the track's start in pixels.
    float amountFrom, amountTo;
    std::vector<std::pair<float, float>> depthBands;
    std::vector<float> ticks;
    float coveringFrom, coveringTo;
};
} // namespace

TEST (SliderBandGeometry, PlacesAmountDepthTicksAndCoveringBandsAlongAHorizontalTrack)
{
    const SliderBandCase cases[] = {
        { "unipolar up", 0.5f, 0.25f, false, false, false, 0.0f, 50, 75, {}, {}, 0, 0 },
        { "unipolar down", 0.5f, -0.25f, false, false, false, 0.0f, 25, 50, {}, {}, 0, 0 },
        { "bipolar", 0.5f, 0.25f, true, false, false, 0.0f, 25, 75, {}, {}, 0, 0 },
        { "bypassed", 0.5f, 0.25f, false, true, false, 0.0f, 50, 50, {}, {}, 0, 0 },
        { "past the end", 0.9f, 0.5f, false, false, false, 0.0f, 90, 140, {}, {}, 0, 0 },
        { "small depth", 0.5f, 0.25f, false, false, true, 0.1f, 50, 75, { { 75, 85 } }, { 75, 85 }, 50, 85 },
        { "small depth bipolar", 0.5f, 0.25f, true, false, true, 0.1f, 25, 75, { { 75, 85 }, { 15, 25 } }, { 75, 85, 15, 25 }, 15, 85 },
        { "negative depth", 0.5f, 0.25f, false, false, true, -0.1f, 50, 75, { { 65, 75 } }, { 65, 75 }, 50, 75 },
    };

    // The track starts at x 10 and is 100 pixels long, so a proportion q lands at 10 + 100q; the
    // band is 3 pixels thick.
    ZRTSliderBandGeometry geometry { { 10.0f, 20.0f, 100.0f, 6.0f }, 3.0f, false, true };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto layout = ZRTModulationBandLayout::make (c.p, c.amount, c.bipolar, c.bypassed, c.depth, c.depthRange);
        // Subtracting the track's x turns a coordinate into an offset from the track's start,
        // which is the unit of the table.
        const auto x = [&] (float q) { return geometry.positionToCoordinate (q) - 10.0f; };

        EXPECT_NEAR (x (layout.amount.getStart()), c.amountFrom, 1.0e-4f);
        EXPECT_NEAR (x (layout.amount.getEnd()), c.amountTo, 1.0e-4f);

        // The counts are checked with ASSERT so the loops below never index past the expected
        // vectors.
        ASSERT_EQ (layout.depthBands.size(), static_cast<int> (c.depthBands.size()));
        for (int i = 0; i < layout.depthBands.size(); ++i)
        {
            EXPECT_NEAR (x (layout.depthBands[i].getStart()), c.depthBands[(size_t) i].first, 1.0e-4f);
            EXPECT_NEAR (x (layout.depthBands[i].getEnd()), c.depthBands[(size_t) i].second, 1.0e-4f);
        }

        ASSERT_EQ (layout.ticks.size(), static_cast<int> (c.ticks.size()));
        for (int i = 0; i < layout.ticks.size(); ++i)
            EXPECT_NEAR (x (layout.ticks[i]), c.ticks[(size_t) i], 1.0e-4f);

        // Without depth the covering band must be empty; with depth it spans the amount and depth
        // bands together, for example 15 to 85 in the bipolar case.
        if (c.depth)
        {
            EXPECT_NEAR (x (layout.covering.getStart()), c.coveringFrom, 1.0e-4f);
            EXPECT_NEAR (x (layout.covering.getEnd()), c.coveringTo, 1.0e-4f);
        }
        else
        {
            EXPECT_TRUE (layout.covering.isEmpty());
        }
    }

    // A band reaching past the end is cut where the slider area ends.
    const auto band = geometry.bandBetween (0.9f, 1.4f);
    // The band spans 100 to 150. The clip follows the track along its axis, so the cut ends at
    // 110, the track's end, and not at 130, the area's edge.
    const auto cut = band.getIntersection (geometry.layerSpanClip ({ 0.0f, 0.0f, 130.0f, 30.0f }));
    EXPECT_FLOAT_EQ (cut.getX(), 100.0f);
    EXPECT_FLOAT_EQ (cut.getRight(), 110.0f);
}

TEST (SliderBandGeometry, PutsTheBandRowOrColumnWhereEachOrientationDrawsIt)
{
    // Centred on a horizontal track, above a horizontal track, beside a vertical one (values
    // growing upwards).
    const ZRTSliderBandGeometry centred { { 26.0f, 7.0f, 187.0f, 5.0f }, 3.0f, false, true };
    // The 3-pixel band sits inside the 5-pixel track at y 7 + (5 - 3) / 2 = 8, and 0.5 of 187
    // gives a width of 93.5.
    EXPECT_EQ (centred.bandBetween (0.0f, 0.5f), juce::Rectangle<float> (26.0f, 8.0f, 93.5f, 3.0f));

    const ZRTSliderBandGeometry above { { 0.0f, 5.0f, 93.0f, 5.0f }, 3.0f, false, false };
    // Ends given in reverse order still give a positive width starting at x 0; with the last flag
    // false the row sits at y 0.
    EXPECT_EQ (above.bandBetween (0.5f, 0.0f), juce::Rectangle<float> (0.0f, 0.0f, 46.5f, 3.0f));

    const ZRTSliderBandGeometry vertical { { 16.0f, 8.0f, 8.0f, 36.0f }, 2.0f, true, true };
    EXPECT_FLOAT_EQ (vertical.positionToCoordinate (0.0f), 44.0f);
    EXPECT_FLOAT_EQ (vertical.positionToCoordinate (1.0f), 8.0f);
    // 0.75 and 0.25 map to y 17 and 35, giving a height of 18; the 2-pixel column sits at x 26,
    // two pixels right of the track's edge at 24.
    EXPECT_EQ (vertical.bandBetween (0.25f, 0.75f), juce::Rectangle<float> (26.0f, 17.0f, 2.0f, 18.0f));
    EXPECT_EQ (vertical.tickAt (0.5f), juce::Line<float> (26.0f, 26.0f, 28.0f, 26.0f));
    // The clip keeps the track's span along the axis (y 8, height 36) and takes the area's width
    // across it, starting from the track's x.
    EXPECT_EQ (vertical.layerSpanClip ({ 0.0f, 0.0f, 40.0f, 44.0f }), juce::Rectangle<float> (16.0f, 8.0f, 40.0f, 36.0f));
}
} // namespace pellix::test
