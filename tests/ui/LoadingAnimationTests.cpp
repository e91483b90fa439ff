// The loading spinner: dot squares for its sizes, head and trail colours through the cycle, and a
// hidden spinner that keeps its phase.
#include "support/CoreServicesHarness.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupportFolder.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTLoadingAnimation.h"

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;

juce::Colour trailColour (float t)
{
    // Cubic easing: t 0.5 moves only 0.125 of the way from MONO_400 to MONO_100, so the dots ahead
    // of the head stay dark longer.
    return Colors::MONO_400.interpolatedWith (Colors::MONO_100, t * t * t);
}

struct LoadingAnimation : ::testing::Test
{
    TemporarySupportFolder folder;
    CoreServicesHarness harness { CoreServicesHarness::Options { false, false } };
    // Declared after the harness, whose pointer it is given, so the harness outlives it.
    ZRTLoadingAnimation spinner { &harness };
};
} // namespace

TEST_F (LoadingAnimation, DotSquaresForBothSizes)
{
    EXPECT_FLOAT_EQ (spinner.getDotSize(), 12.0f);
    bool clicksOnItself = true, clicksOnChildren = true;
    spinner.getInterceptsMouseClicks (clicksOnItself, clicksOnChildren);
    // The spinner lets clicks through to whatever lies under it, for itself and for its children
    // alike.
    EXPECT_FALSE (clicksOnItself);
    EXPECT_FALSE (clicksOnChildren);

    // The top-bar size: 14 x 14 with 2.5-pixel dots, ring radius 5.75.
    spinner.setDotSize (2.5f);
    spinner.setSize (14, 14);
    // The rectangles are compared field by field within 1e-4, since the positions come from
    // floating-point maths.
    const auto near = [] (juce::Rectangle<float> actual, juce::Rectangle<float> expected) {
        return std::abs (actual.getX() - expected.getX()) < 1.0e-4f && std::abs (actual.getY() - expected.getY()) < 1.0e-4f
               && std::abs (actual.getWidth() - expected.getWidth()) < 1.0e-4f && std::abs (actual.getHeight() - expected.getHeight()) < 1.0e-4f;
    };
    // The even indices lie on the axes going clockwise: 0 at the top, 2 on the right at 14 - 2.5 =
    // 11.5, 4 at the bottom, 6 on the left.
    EXPECT_TRUE (near (spinner.getDotBounds (0), { 5.75f, 0.0f, 2.5f, 2.5f })) << spinner.getDotBounds (0).toString();
    EXPECT_TRUE (near (spinner.getDotBounds (2), { 11.5f, 5.75f, 2.5f, 2.5f })) << spinner.getDotBounds (2).toString();
    EXPECT_TRUE (near (spinner.getDotBounds (4), { 5.75f, 11.5f, 2.5f, 2.5f })) << spinner.getDotBounds (4).toString();
    EXPECT_TRUE (near (spinner.getDotBounds (6), { 0.0f, 5.75f, 2.5f, 2.5f })) << spinner.getDotBounds (6).toString();

    // The default 12-pixel dots in 24 x 24: radius 6.
    ZRTLoadingAnimation large (&harness);
    // With 12-pixel dots in 24 x 24 the radius is (24 - 12) / 2 = 6.
    large.setSize (24, 24);
    EXPECT_TRUE (near (large.getDotBounds (0), { 6.0f, 0.0f, 12.0f, 12.0f })) << large.getDotBounds (0).toString();
    EXPECT_TRUE (near (large.getDotBounds (2), { 12.0f, 6.0f, 12.0f, 12.0f })) << large.getDotBounds (2).toString();
}

TEST_F (LoadingAnimation, HeadAndTrailThroughTheCycle)
{
    struct Case
    {
        float elapsed;
        int head;
        int dot;
        juce::Colour colour;
    };
    // The cases fit 125 ms steps over an 8-dot cycle: 130 ms is 5 ms into step 1, leaving 0.96 of
    // it, and 999 ms is 124 ms into step 7, leaving 0.008. A trailing dot's value is its distance
    // behind the head plus that fraction, divided by 8.
    const Case cases[] = {
        { 0.0f, 0, 0, Colors::MONO_100 },
        { 0.0f, 0, 7, Colors::MONO_100 },           // just behind the head: as bright at the start of a step
        { 0.0f, 0, 1, trailColour (0.25f) },        // just ahead: the darkest
        { 0.0f, 0, 4, trailColour (0.625f) },
        { 130.0f, 1, 1, Colors::MONO_100 },
        { 130.0f, 1, 0, trailColour ((7.0f + 0.96f) * 0.125f) }, // behind the head: the index wraps, never negative
        { 130.0f, 1, 2, trailColour ((1.0f + 0.96f) * 0.125f) },
        { 999.0f, 7, 0, trailColour ((1.0f + 0.008f) * 0.125f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("elapsed " + juce::String (c.elapsed) + " dot " + juce::String (c.dot));
        // Both the head index and the dot colour are static, so the cycle can be checked without a
        // component or a clock.
        EXPECT_EQ (ZRTLoadingAnimation::getHeadIndex (c.elapsed), c.head);
        const auto colour = ZRTLoadingAnimation::getDotColour (c.dot, c.elapsed);
        // Only the colour channels are compared, each within 1.
        EXPECT_NEAR (colour.getRed(), c.colour.getRed(), 1);
        EXPECT_NEAR (colour.getGreen(), c.colour.getGreen(), 1);
        EXPECT_NEAR (colour.getBlue(), c.colour.getBlue(), 1);
    }
}

TEST_F (LoadingAnimation, PaintsEightDotsAndNoBackground)
{
    spinner.setSize (24, 24);
    spinner.setDotSize (6.0f);
    // The size is set again after the dot size changes, so the dot bounds below are those of
    // 6-pixel dots in 48 x 48.
    spinner.setSize (48, 48);
    spinner.startAnimation();

    const auto image = renderComponent (spinner);
    saveSnapshotIfRequested (image, "loading-animation");
    // The centre of the ring stays empty: the spinner draws no background.
    EXPECT_TRUE (pixelNear (image, 24, 24, juce::Colours::transparentBlack, 0));

    for (int k = 0; k < ZRTLoadingAnimation::numDots; ++k)
    {
        const auto centre = spinner.getDotBounds (k).getCentre().toInt();
        // Painted straight after starting, each dot shows its colour for zero elapsed time.
        EXPECT_TRUE (pixelNear (image, centre.x, centre.y, ZRTLoadingAnimation::getDotColour (k, 0.0f), 2)) << k;
    }
}

TEST_F (LoadingAnimation, AHiddenSpinnerKeepsItsPhase)
{
    spinner.setSize (14, 14);
    spinner.startAnimation();
    EXPECT_TRUE (spinner.isCallingVBlankCallback());

    ManualClock clock;
    // Ten steps of 20 ms, 200 ms in all, fed as if the display had called back.
    for (int i = 0; i < 10; ++i)
    {
        clock.advance (20.0);
        spinner.runVBlankStep (clock.now());
    }

    EXPECT_FALSE (spinner.isShowing());
    // The spinner is on no screen, so the steps leave its elapsed time at 0 and it resumes from
    // the same phase once it is shown.
    EXPECT_FLOAT_EQ (spinner.getElapsedMilliseconds(), 0.0f);

    spinner.stopAnimation();
    EXPECT_FALSE (spinner.isCallingVBlankCallback());
}
} // namespace pellix::test
