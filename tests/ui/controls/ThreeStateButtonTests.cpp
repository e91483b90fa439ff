// The three-state button: stepping 0 -> 1 -> 2 -> 0 through each kind of binding, what a click
// tells the property's listeners and the host, values outside 0..2, and its colours by probe.
#include "ui/BindingTestRig.h"

#include "audio/graph/ZRTPellixNodeInfo.h"
#include "definitions/ZRTInterfaceColors.h"
#include "parameters/ZRTParameters.h"
#include "support/GuiTestSupport.h"
#include "ui/controls/ZRTThreeStateButton.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;

// Drives ZRTThreeStateButton through clicks and reads back where the value landed: in the button's
// own local state, in a node tree property (the output limiter mode), or in a mapped parameter.
// Clicks go through MouseEvents at (12, 12), the centre of the button's 24-pixel bounds. HostLog
// listens on the parameter to record whether a gesture was open at each value change, and
// PropertyChangeCounter counts the writes that reach the tree's listeners. Drawing is checked by
// probing rendered pixels against gradients between palette colours, and layout by reading the
// circle path and shadow.
const juce::Identifier& limiterMode = ZRTPellixNodeInfo::OutputLimiterModePropertyIdentifier;

/** What the host hears of one parameter: each value change with whether a gesture was open. */
struct HostLog final : juce::AudioProcessorParameter::Listener
{
    // The log registers on construction and unregisters in its destructor, so it must not outlive
    // the parameter it watches.
    explicit HostLog (juce::AudioProcessorParameter& parameterToWatch) : parameter (parameterToWatch) { parameter.addListener (this); }
    ~HostLog() override { parameter.removeListener (this); }

    // For each value change, stores whether a gesture was open at that moment, so the order of
    // changes and gestures can be checked.
    void parameterValueChanged (int, float) override { changesInGesture.push_back (gestureOpen); }
    void parameterGestureChanged (int, bool starting) override
    {
        gestureOpen = starting;
        // Only gesture starts are counted; an end just clears the open flag.
        gestures += starting ? 1 : 0;
    }

    juce::AudioProcessorParameter& parameter;
    std::vector<bool> changesInGesture;
    bool gestureOpen = false;
    int gestures = 0;
};

class ThreeStateButton : public ::testing::Test
{
protected:
    void click() { MouseEvents::click (button, { 12.0f, 12.0f }); }

    BindingTestRig rig;
    ZRTThreeStateButton button { &rig.services };
};
} // namespace

TEST_F (ThreeStateButton, StepsThroughZeroOneTwoForItsOwnStateAPropertyAndAParameter)
{
    // Local state.
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i)
    {
        click();
        seen.push_back (button.getShownValue());
    }
    // Starting from 0, four clicks wrap past 2 back to 0 and then go on to 1.
    EXPECT_EQ (seen, (std::vector<int> { 1, 2, 0, 1 }));

    // A node property.
    ZRTThreeStateButton propertyButton (&rig.services);
    rig.nodeTree (effectNode).setProperty (limiterMode, 0, nullptr);
    propertyButton.setNodePropertyID (effectNode, limiterMode);
    seen.clear();
    for (int i = 0; i < 3; ++i)
    {
        MouseEvents::click (propertyButton, { 12.0f, 12.0f });
        seen.push_back (static_cast<int> (rig.nodeTree (effectNode)[limiterMode]));
    }
    EXPECT_EQ (seen, (std::vector<int> { 1, 2, 0 }));

    // Parameters: an integer mapping, and a continuous decibel mapping, through which 1 dB
    // comes back as 0.999999 dB: the button must still show (and step from) 1.
    for (const auto& [index, mapping] : { std::pair { (int) ZRTParameters::ModRate, 1 }, std::pair { (int) ZRTParameters::InputGain, 0 } })
    {
        SCOPED_TRACE (ZRTParameters::StringID[index]);
        auto& parameter = rig.parameter (index);
        parameter.setCurrentMappingSkipModel (mapping);
        // Each parameter starts at a mapped value of 0, so the first click must step it to 1.
        parameter.setValue (parameter.convertMappedToNormalised (0.0f));

        ZRTThreeStateButton parameterButton (&rig.services);
        parameterButton.connectToParameter (index);
        seen.clear();
        for (int i = 0; i < 3; ++i)
        {
            MouseEvents::click (parameterButton, { 12.0f, 12.0f });
            seen.push_back (parameterButton.getShownValue());
            // A tolerance of 1e-4 admits the 0.999999 dB round trip while still requiring the
            // mapped value to match the step shown.
            EXPECT_NEAR (parameter.getMappedValue(), static_cast<float> (seen.back()), 1.0e-4f);
        }
        EXPECT_EQ (seen, (std::vector<int> { 1, 2, 0 }));
    }
}

TEST_F (ThreeStateButton, APropertyWriteReachesItsListenersOncePerClick)
{
    rig.nodeTree (effectNode).setProperty (limiterMode, 0, nullptr);
    button.setNodePropertyID (effectNode, limiterMode);
    PropertyChangeCounter counter (rig.nodeTree (effectNode));

    click();
    // Exactly one notification per click; a duplicate write would already show a count of 2 here.
    EXPECT_EQ (counter.count, 1);
    click();
    EXPECT_EQ (counter.count, 2);
    EXPECT_EQ (static_cast<int> (rig.nodeTree (effectNode)[limiterMode]), 2);
    EXPECT_EQ (button.mLocalState, 0) << "a bound button keeps no value of its own";
}

TEST_F (ThreeStateButton, AParameterClickIsOneGestureFollowedByOneChangeOutsideIt)
{
    auto& parameter = rig.parameter (ZRTParameters::InputGain);
    parameter.setValue (parameter.convertMappedToNormalised (0.0f));
    button.connectToParameter (ZRTParameters::InputGain);
    HostLog host (parameter);

    click();

    EXPECT_EQ (host.gestures, 1);
    EXPECT_FALSE (host.gestureOpen);
    // Two changes reach the host: the first while the gesture is open, the second after it has
    // closed.
    EXPECT_EQ (host.changesInGesture, (std::vector<bool> { true, false }));
}

TEST_F (ThreeStateButton, ValuesOutsideTheStatesDrawNoCircleAndStepToZero)
{
    rig.nodeTree (effectNode).setProperty (limiterMode, 0, nullptr);
    button.setNodePropertyID (effectNode, limiterMode);

    for (const int outside : { 3, -1, 17 })
    {
        SCOPED_TRACE (outside);
        rig.nodeTree (effectNode).setProperty (limiterMode, outside, nullptr);
        // Values 3, -1 and 17 draw nothing at all. The click then writes 0, the start of the
        // cycle, and the circle appears again. Each pass resets the out-of-range value first.
        EXPECT_TRUE (isFullyTransparent (renderComponent (button)));

        click();
        EXPECT_EQ (static_cast<int> (rig.nodeTree (effectNode)[limiterMode]), 0);
        EXPECT_FALSE (isFullyTransparent (renderComponent (button)));
    }
}

TEST_F (ThreeStateButton, ADisabledButtonOrOneInADisabledParentIgnoresClicks)
{
    button.setEnabled (false);
    click();
    EXPECT_EQ (button.getShownValue(), 0);

    button.setEnabled (true);
    juce::Component parent;
    parent.addAndMakeVisible (button);
    // A disabled parent blocks the click even though the button itself is enabled; enabling the
    // parent again lets the next click step from 0 to 1.
    parent.setEnabled (false);
    click();
    EXPECT_EQ (button.getShownValue(), 0);

    parent.setEnabled (true);
    click();
    EXPECT_EQ (button.getShownValue(), 1);
}

TEST_F (ThreeStateButton, DrawsEachStateInItsColoursWithAndWithoutTheMouseOver)
{
    // Fill and outline are gradients along the diagonal from (1, 1) to (22, 22); probe a pixel
    // inside the circle and one on its left edge, where the one-pixel outline lies.
    const auto along = [] (juce::Colour from, juce::Colour to, float x, float y)
    { return from.interpolatedWith (to, ((x - 1.0f) + (y - 1.0f)) / 42.0f); };

    struct Case
    {
        int value;
        bool hovered;
        juce::Colour fillFrom, fillTo, outlineFrom, outlineTo;
    };
    // Hovering changes only the outline pair; each state's fill pair is the same with and without
    // the mouse.
    const Case cases[] = {
        { 0, false, Colors::MONO_700, Colors::MONO_800, Colors::MONO_900, Colors::MONO_900 },
        { 0, true, Colors::MONO_700, Colors::MONO_800, Colors::PURPS_200, Colors::PURPS_200 },
        { 1, false, Colors::BLUE_300, Colors::PURPS_200, Colors::PURPS_200, Colors::PURPS_400 },
        { 1, true, Colors::BLUE_300, Colors::PURPS_200, Colors::PURPS_100, Colors::PURPS_100 },
        { 2, false, Colors::RED_100, Colors::ORANGE_100, Colors::ORANGE_100, Colors::RED_100 },
        { 2, true, Colors::RED_100, Colors::ORANGE_100, Colors::RED_100, Colors::RED_100 },
    };

    button.mIcon.setData (BinaryData::Output_Clip_Small_svg, BinaryData::Output_Clip_Small_svgSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + (c.hovered ? " hovered" : " not hovered"));
        // The button here is unbound, so the shown state is written directly.
        button.mLocalState = c.value;
        // The exit event is sent at (30, 30), outside the 24-pixel button, to clear any hover left
        // over from the previous case.
        if (c.hovered)
            button.mouseEnter (MouseEvents::make (button, { 12.0f, 12.0f }));
        else
            button.mouseExit (MouseEvents::make (button, { 30.0f, 30.0f }));

        const auto image = renderComponent (button);
        saveSnapshotIfRequested (image, "three-state-" + juce::String (c.value) + (c.hovered ? "-hover" : ""));
        saveSnapshotIfRequested (renderComponent (button, 4.0f), "three-state-x4-" + juce::String (c.value) + (c.hovered ? "-hover" : ""));

        // Pixel (6, 16) is sampled at its centre (6.5, 16.5), so t = (5.5 + 15.5) / 42 = 0.5, the
        // midpoint of the fill; 42 is 21 + 21, the diagonal's run in x plus y.
        EXPECT_TRUE (pixelNear (image, 6, 16, along (c.fillFrom, c.fillTo, 6.5f, 16.5f), 3));
        // At (0.5, 12.5), t = 11 / 42. The circle's edge at x 0.5 runs through this pixel, so the
        // fill colour is passed as well and the tolerance widens to 16.
        EXPECT_TRUE (pixelNearOver (image, 0, 12, along (c.outlineFrom, c.outlineTo, 0.5f, 12.5f),
                                    along (c.fillFrom, c.fillTo, 0.5f, 12.5f), 16));
        // The icon, recoloured to the lightest grey, sits in the middle.
        EXPECT_TRUE (pixelNear (image, 11, 12, Colors::MONO_000, 40));
        // Outside the circle nothing is drawn.
        EXPECT_TRUE (pixelNear (image, 0, 0, juce::Colours::transparentBlack, 0));
    }
}

TEST_F (ThreeStateButton, BuildsAtTwentyFourPixelsWithItsShadowAndKeepsAnEmptyCircleAtZeroSize)
{
    // The button builds at 24 by 24 without any call to setSize.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_TRUE (button.getComponentShadow().isShadowActive());
    EXPECT_EQ (button.getComponentShadow().getShadowMode(), 20);
    // The circle is inset half a pixel on each side, running from 0.5 to 23.5 in the 24-pixel box.
    EXPECT_EQ (button.mCirclePath.getBounds(), juce::Rectangle<float> (0.5f, 0.5f, 23.0f, 23.0f));

    button.setSize (0, 0);
    // At zero size the path keeps empty bounds.
    EXPECT_TRUE (button.mCirclePath.getBounds().isEmpty());
}
} // namespace pellix::test
