// The parameter knob: the style factory's groups, normalisation through the mapping, drags,
// resets and host automation against a held button, and mapping switches.
#include "ui/BindingTestRig.h"
#include "ui/controls/KnobTestParameters.h"

#include "core/ZRTLogger.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "parameters/ZRTParameters.h"
#include "support/GuiTestSupport.h"
#include "ui/controls/ZRTParameterKnob.h"
#include "ui/controls/ZRTRotaryKnobFaces.h"
#include "ui/controls/ZRTRotaryKnobLayerGroups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

namespace pellix::test
{
namespace
{
using Style = ZRTParameterKnobStyle;

/** Every component below `component`, depth first. */
void collectDescendants (juce::Component& component, std::vector<juce::Component*>& into)
{
    // Each child is recorded before its own children.
    for (auto* child : component.getChildren())
    {
        into.push_back (child);
        collectDescendants (*child, into);
    }
}

// The expected layout of one rotary style: its group and face types, the rectangles the group
// reports, and the ring geometry.
struct RotaryStyleRow
{
    Style style;
    // References to std::type_info, compared against typeid of the objects actually built.
    const std::type_info& group;
    const std::type_info& face;
    juce::Rectangle<int> containerSize;
    juce::Rectangle<int> knobBounds;
    juce::Rectangle<int> modSliderBounds;
    juce::Rectangle<int> modDropdownBounds;
    float labelWidth;
    juce::Point<float> ringCentre;
    float ringThickness, ringGap, trackThickness, ringFaceDiameter, trackRadius;
};

const std::vector<RotaryStyleRow>& rotaryStyles()
{
    // A function-local static, built on the first call and shared by later ones.
    static const std::vector<RotaryStyleRow> rows {
        { Style::RotaryMacroSmall, typeid (ZRTRotaryMacroSmallKnobLayerGroup), typeid (ZRTRotaryMacroSmallKnob),
          { 0, 0, 144, 108 }, { 20, 0, 104, 90 }, { 14, 22, 15, 15 }, { 14, 38, 15, 15 }, 0.8f, { 52, 53 }, 3, 1, 2, 60, 36 },
        { Style::RotaryMacroLarge, typeid (ZRTRotaryMacroLargeKnobLayerGroup), typeid (ZRTRotaryMacroLargeKnob),
          { 0, 0, 218, 152 }, { 30, 0, 158, 134 }, { 24, 24, 24, 24 }, { 24, 52, 24, 24 }, 0.8f, { 79, 78 }, 5, 1, 3, 92, 54.5f },
        { Style::RotaryMacroMini, typeid (ZRTRotaryMacroMiniKnobLayerGroup), typeid (ZRTRotaryDarkSteelMiniKnob),
          { 0, 0, 80, 85 }, { 17, 26, 46, 46 }, { 9, 15, 15, 15 }, { 56, 15, 15, 15 }, 0.85f, { 23, 23 }, 2.5f, 0, 1.5f, 32, 20 },
        { Style::RotaryGear, typeid (ZRTRotaryGearKnobLayerGroup), typeid (ZRTRotaryGearKnob),
          { 0, 0, 110, 89 }, { 0, 0, 110, 72 }, { 7, 13, 15, 15 }, { 7, 28, 15, 15 }, 0.8f, { 55, 42 }, 3, 1, 2, 42, 27 },
        { Style::RotaryLightSteelMini, typeid (ZRTRotaryLightSteelMiniKnobLayerGroup), typeid (ZRTRotaryLightSteelMiniKnob),
          { 0, 0, 88, 66 }, { 21, 7, 46, 46 }, { 6, 8, 15, 15 }, { 6, 23, 15, 15 }, 0.85f, { 23, 23 }, 2.5f, 0, 1.5f, 32, 20 },
        { Style::RotaryDarkSteelMini, typeid (ZRTRotaryDarkSteelMiniKnobLayerGroup), typeid (ZRTRotaryDarkSteelMiniKnob),
          { 0, 0, 88, 66 }, { 21, 7, 46, 46 }, { 6, 8, 15, 15 }, { 6, 23, 15, 15 }, 0.85f, { 23, 23 }, 2.5f, 0, 1.5f, 32, 20 },
    };
    return rows;
}

class ParameterKnob : public ::testing::Test
{
protected:
    /** A knob bound to a parameter with one plain mapping. */
    ZRTParameterKnob& boundKnob (juce::NormalisableRange<double> range, float defaultValue, Style style = Style::RotaryGear)
    {
        knob.reset(); // before its parameter goes
        manager.add (ZRTParameters::DryWet, { makeTestMapping ("Test", range, defaultValue) });
        // A fresh knob for each call, bound to the newly added parameter.
        knob = std::make_unique<ZRTParameterKnob> (&manager.harness);
        knob->setKnobStyle (style);
        knob->connectToParameter (ZRTParameters::DryWet);
        return *knob;
    }

    ZRTParameter& parameter() { return *manager.getParameterForID (ZRTParameters::DryWet); }

    // Declared before knob, so knob is destroyed first and never outlives the parameters it is
    // bound to.
    TestParameterManager manager;
    std::unique_ptr<ZRTParameterKnob> knob;
};

TEST_F (ParameterKnob, EachRotaryStyleBuildsItsGroupLayersAndGeometry)
{
    ZRTParameterKnob styled (&manager.harness);
    // A non-zero position shows that restyling takes the knob's size from the style while keeping
    // where it sits.
    styled.setTopLeftPosition (5, 7);
    styled.setVisible (true); // hit tests find only visible components

    for (const auto& row : rotaryStyles())
    {
        SCOPED_TRACE (static_cast<int> (row.style));
        styled.setKnobStyle (row.style);

        auto* group = dynamic_cast<ZRTRotaryKnobLayerGroup*> (styled.getLayerGroup());
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (typeid (*group), row.group);

        // Restyling leaves exactly one group, the new one, covering the knob.
        ASSERT_EQ (styled.getNumChildComponents(), 1);
        EXPECT_EQ (styled.getChildComponent (0), group);
        EXPECT_TRUE (group->isVisible());
        EXPECT_EQ (group->getBounds(), styled.getLocalBounds());

        // Face at the bottom, rings on top, both visible over the whole group.
        // (Each layer's inactive shadow sibling sits beside it.)
        std::vector<juce::Component*> layers;
        // Only ZRTKnobLayerBase children count; the group holds other children beside them.
        for (auto* child : group->getChildren())
            if (dynamic_cast<ZRTKnobLayerBase*> (child) != nullptr)
                layers.push_back (child);
        ASSERT_EQ (layers.size(), 2u);
        // Child order is painting order: the face comes first, under the rings.
        auto* face = layers[0];
        auto* rings = dynamic_cast<ZRTRotaryModulationRings*> (layers[1]);
        EXPECT_EQ (typeid (*face), row.face);
        EXPECT_EQ (face, group->mFace.get());
        ASSERT_NE (rings, nullptr);
        EXPECT_EQ (rings, group->mRings.get());
        for (auto* layer : { face, static_cast<juce::Component*> (rings) })
        {
            EXPECT_TRUE (layer->isVisible());
            EXPECT_EQ (layer->getBounds(), group->getLocalBounds());
        }

        // Every rotary style leaves the slider LinearVertical, while an unstyled knob is
        // RotaryVerticalDrag (see AppliesTheControlSettingsEveryKnobShares).
        EXPECT_EQ (styled.getSliderStyle(), juce::Slider::LinearVertical);
        EXPECT_EQ (styled.getBounds(), row.knobBounds.withPosition (5, 7));
        EXPECT_EQ (group->getKnobContainerSize(), row.containerSize);
        EXPECT_EQ (group->getParameterKnobBounds(), row.knobBounds);
        EXPECT_EQ (group->getModSliderBounds(), row.modSliderBounds);
        EXPECT_EQ (group->getModDropdownBounds(), row.modDropdownBounds);
        EXPECT_FLOAT_EQ (group->getLabelWidth(), row.labelWidth);
        EXPECT_EQ (group->getLabelColorLight(), ZRTInterfaceDefines::Colors::MONO_100);
        EXPECT_EQ (group->getLabelColorDark(), ZRTInterfaceDefines::Colors::MONO_600);
        EXPECT_EQ (group->getLabelJustification(), juce::Justification::centredBottom);
        EXPECT_TRUE (group->hasFixedSize() && group->shouldBufferToImage() && group->hasLabel());

        EXPECT_EQ (rings->mCentre, row.ringCentre);
        EXPECT_FLOAT_EQ (rings->mRingThickness, row.ringThickness);
        EXPECT_FLOAT_EQ (rings->mRingGap, row.ringGap);
        EXPECT_FLOAT_EQ (rings->mTrackThickness, row.trackThickness);
        EXPECT_FLOAT_EQ (rings->mFaceDiameter, row.ringFaceDiameter);
        EXPECT_FLOAT_EQ (rings->mTrackRadiusSetting, row.trackRadius);

        // Nothing drawn takes a click: every point of the control reaches the knob.
        std::vector<juce::Component*> drawn;
        // Collects every component below the knob, at any depth.
        collectDescendants (styled, drawn);
        for (auto* component : drawn)
        {
            // Both start true, so getInterceptsMouseClicks must write false for the checks to
            // pass.
            bool self = true, children = true;
            component->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self);
            EXPECT_FALSE (children);
        }
        // The centre and the corner point (1, 1) both resolve to the knob itself, not to a layer.
        for (const auto point : { styled.getLocalBounds().getCentre(), juce::Point<int> (1, 1) })
            EXPECT_EQ (styled.getComponentAt (point), &styled);
    }
}

TEST_F (ParameterKnob, AStyleWithoutAGroupKeepsThePresentOneAndIsLogged)
{
    ZRTParameterKnob styled (&manager.harness);
    styled.setKnobStyle (Style::RotaryMacroSmall);
    auto* group = styled.getLayerGroup();
    const auto bounds = styled.getBounds();

    // Values with no layer group; 15 is used again below on a bare knob.
    for (const int value : { 15, 17, 14, -1, 99 })
    {
        SCOPED_TRACE (value);
        styled.setKnobStyle (static_cast<Style> (value));

        // The group, the child count, the bounds and the slider style all stay as they were.
        EXPECT_EQ (styled.getLayerGroup(), group);
        EXPECT_EQ (styled.getNumChildComponents(), 1);
        EXPECT_EQ (styled.getBounds(), bounds);
        EXPECT_EQ (styled.getSliderStyle(), juce::Slider::LinearVertical);
        // Each value must leave its own line in the log, found when indexOf returns 0 or more.
        EXPECT_GE (ZRTLogger::getLogFile().loadFileAsString().indexOf ("given style " + juce::String (value) + ", which has no layer group"), 0);
    }

    // A knob without any group stays without one.
    ZRTParameterKnob bare (&manager.harness);
    // With no group to keep, an invalid style leaves the knob with none and without children.
    bare.setKnobStyle (static_cast<Style> (15));
    EXPECT_EQ (bare.getLayerGroup(), nullptr);
    EXPECT_EQ (bare.getNumChildComponents(), 0);
}

TEST_F (ParameterKnob, AppliesTheControlSettingsEveryKnobShares)
{
    ZRTParameterKnob plain (&manager.harness);
    EXPECT_EQ (plain.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (plain.getSliderSnapsToMousePosition());
    EXPECT_EQ (plain.getVelocityModeIsSwappable(), true);
    // 3.9269908 is 1.25 pi and 8.6393798 is 2.75 pi, a sweep of 1.5 pi.
    EXPECT_FLOAT_EQ (plain.getRotaryParameters().startAngleRadians, 3.9269908f);
    EXPECT_FLOAT_EQ (plain.getRotaryParameters().endAngleRadians, 8.6393798f);
    // stopAtEnd keeps the rotation from wrapping past either end.
    EXPECT_TRUE (plain.getRotaryParameters().stopAtEnd);
    EXPECT_EQ (plain.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
}

TEST_F (ParameterKnob, NormalisesThroughTheActiveMappingsOwnConversion)
{
    // The first mapping of ModRate, used below with its own curve.
    const auto rate = ZRTParameters::getParameterInfo (ZRTParameters::ModRate).mappings[0];
    // Start and end are both 5: a range of zero width.
    juce::NormalisableRange<double> degenerate;
    degenerate.start = 5.0;
    degenerate.end = 5.0;

    struct Case
    {
        const char* name;
        Mapping mapping;
        double sliderValue;
        float expected;
    };
    // Skew 0.5 on 0..100 puts 50 at sqrt(0.5), about 0.707. A symmetric skew on -100..100 puts 0
    // at 0.5 and 50 at (1 + 0.5^0.5) / 2, about 0.854. The degenerate range is expected to give 0.
    const std::vector<Case> cases {
        { "linear quarter", makeTestMapping ("Linear", { 0.0, 100.0 }, 50.0f), 25.0, 0.25f },
        { "linear end", makeTestMapping ("Linear", { -10.0, 10.0 }, 0.0f), 10.0, 1.0f },
        { "skewed middle", makeTestMapping ("Skewed", { 0.0, 100.0, 0.0, 0.5, false }, 10.0f), 50.0, std::sqrt (0.5f) },
        { "symmetric skew middle", makeTestMapping ("Symmetric", { -100.0, 100.0, 0.0, 0.5, true }, 10.0f), 0.0, 0.5f },
        { "symmetric skew quarter", makeTestMapping ("Symmetric", { -100.0, 100.0, 0.0, 0.5, true }, 10.0f), 50.0,
          static_cast<float> ((1.0 + std::pow (0.5, 0.5)) / 2.0) },
        { "rate Hz curve bottom", rate, 0.01, 0.0f },
        { "rate Hz curve top", rate, 20.0, 1.0f },
        { "rate Hz curve default", rate, 0.25, static_cast<float> (rate.range.convertTo0to1 (0.25)) },
        { "degenerate range", makeTestMapping ("Degenerate", degenerate, 5.0f), 5.0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& p = manager.add (ZRTParameters::DryWet, { c.mapping });
        // Parks the parameter on the far side of the expected value, so a value that is never
        // written cannot pass.
        p.setValue (c.expected > 0.5f ? 0.0f : 1.0f); // somewhere else first
        ZRTParameterKnob bound (&manager.harness);
        bound.connectToParameter (ZRTParameters::DryWet);

        bound.setValue (c.sliderValue, juce::dontSendNotification);
        // The recorder starts after the setup writes, so it holds only what the knob sends.
        HostEventRecorder host (p);
        // Called directly, because dontSendNotification above kept the knob from reacting to its
        // own setValue.
        bound.sliderValueChanged (&bound);

        EXPECT_NEAR (p.getValue(), c.expected, 1.0e-5f);
        // What the host is told, unfiltered by the parameter's own NaN guard.
        ASSERT_EQ (host.values.size(), 1u);
        EXPECT_TRUE (std::isfinite (host.values[0]));
        EXPECT_NEAR (host.values[0], c.expected, 1.0e-5f);
    }

    // The Hz curve is not the linear one: its default sits well below the range's middle.
    EXPECT_LT (rate.range.convertTo0to1 (0.25), 0.45);
    EXPECT_GT (rate.range.convertTo0to1 (0.25), 0.05);
}

TEST_F (ParameterKnob, ADragOfTheFullDistanceCoversTheRangeInOneGesture)
{
    // 185 pixels covers the whole range from 0 to 1, so 92.5 reaches half. 400 overshoots and
    // stops at 1.
    for (const auto& [distance, expected] : std::vector<std::pair<float, float>> { { 185.0f, 1.0f }, { 92.5f, 0.5f }, { 400.0f, 1.0f } })
    {
        SCOPED_TRACE (distance);
        // A fresh knob and parameter for each case.
        auto& k = boundKnob ({ 0.0, 100.0 }, 50.0f);
        parameter().setValue (0.0f);
        ASSERT_DOUBLE_EQ (k.getValue(), 0.0);
        HostEventRecorder host (parameter());

        const juce::Point<float> start { 55.0f, 40.0f };
        MouseEvents::drag (k, start, start.translated (0.0f, -distance), 20);

        EXPECT_NEAR (parameter().getValue(), expected, 1.0e-4f);
        EXPECT_NEAR (k.getValue(), expected * 100.0, 1.0e-2);
        // One begin and one end for the whole drag, every value inside them, and the final value
        // as the last one sent.
        EXPECT_EQ (host.count ("begin"), 1);
        EXPECT_EQ (host.count ("end"), 1);
        EXPECT_TRUE (host.valuesAreInsideGestures());
        EXPECT_GE (host.count ("value"), 2);
        ASSERT_FALSE (host.values.empty());
        EXPECT_NEAR (host.values.back(), expected, 1.0e-4f);
    }

    // A drag back down returns, relative to where the press was.
    auto& k = boundKnob ({ 0.0, 100.0 }, 50.0f);
    parameter().setValue (1.0f);
    // From 1, dragging 92.5 pixels down, half the range, ends at 0.5.
    MouseEvents::drag (k, { 55.0f, 10.0f }, { 55.0f, 10.0f + 92.5f }, 10);
    EXPECT_NEAR (parameter().getValue(), 0.5f, 1.0e-4f);
}

TEST_F (ParameterKnob, DoubleClickAndAltClickResetToTheDefaultInOneGestureEach)
{
    struct Case
    {
        const char* name;
        std::function<void (ZRTParameterKnob&)> gesture;
    };
    const std::vector<Case> cases {
        { "double click", [] (ZRTParameterKnob& k) { MouseEvents::doubleClick (k, { 55.0f, 40.0f }); } },
        { "alt click", [] (ZRTParameterKnob& k) { MouseEvents::click (k, { 55.0f, 40.0f }, juce::ModifierKeys::altModifier); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Skew 0.5 on 0..100 with a default of 25: 25 normalises to sqrt(0.25) = 0.5.
        auto& k = boundKnob ({ 0.0, 100.0, 0.0, 0.5, false }, 25.0f);
        // Started at 0.9, away from the default.
        parameter().setValue (0.9f);
        HostEventRecorder host (parameter());

        c.gesture (k);

        EXPECT_NEAR (parameter().getMappedValue(), 25.0f, 1.0e-3f);
        EXPECT_NEAR (parameter().getValue(), std::sqrt (0.25f), 1.0e-5f);
        EXPECT_NEAR (k.getValue(), 25.0, 1.0e-3);
        // Each reset is exactly one gesture carrying exactly one value.
        EXPECT_EQ (host.gesturesWithValues(), 1);
        EXPECT_EQ (host.count ("value"), 1);
        EXPECT_TRUE (host.valuesAreInsideGestures());
    }

    // A plain click neither moves nor writes anything.
    auto& k = boundKnob ({ 0.0, 100.0 }, 25.0f);
    parameter().setValue (0.9f);
    HostEventRecorder host (parameter());
    MouseEvents::click (k, { 55.0f, 40.0f });
    EXPECT_FLOAT_EQ (parameter().getValue(), 0.9f);
    EXPECT_EQ (host.count ("value"), 0);
}

TEST_F (ParameterKnob, HostAutomationWaitsWhileTheButtonIsHeldAndAppliesAtRelease)
{
    auto& k = boundKnob ({ 0.0, 100.0 }, 50.0f);
    // 0.2 of 0..100 puts the knob at 20.
    parameter().setValue (0.2f);
    const juce::Point<float> at { 55.0f, 40.0f };
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    k.mouseDown (MouseEvents::make (k, at, held));
    EXPECT_TRUE (k.isHeldByUser());

    // A host write while the button is held does not move the knob, which stays at 20.
    parameter().setValue (0.9f); // the host, meanwhile
    EXPECT_NEAR (k.getValue(), 20.0, 1.0e-3);
    // 18.5 pixels is a tenth of the 185 that cover the range, so the knob goes from 20 to 30.
    k.mouseDrag (MouseEvents::make (k, at.translated (0.0f, -18.5f), held, 1, at, true));
    EXPECT_NEAR (k.getValue(), 30.0, 1.0e-2) << "the drag goes on from where the user took hold";

    parameter().setValue (0.7f); // the host again, after the drag wrote its value
    EXPECT_NEAR (k.getValue(), 30.0, 1.0e-2);

    // Release applies the host's last write, 0.7, so the knob shows 70.
    k.mouseUp (MouseEvents::make (k, at.translated (0.0f, -18.5f), held, 1, at, true));
    EXPECT_FALSE (k.isHeldByUser());
    EXPECT_NEAR (k.getValue(), 70.0, 1.0e-3) << "at release the knob shows what the parameter took";

    // Released, automation moves the knob at once.
    parameter().setValue (0.4f);
    EXPECT_NEAR (k.getValue(), 40.0, 1.0e-3);
}

TEST_F (ParameterKnob, SwitchingTheRatesMappingReinstallsItsRangeAndDefault)
{
    BindingTestRig rig;
    auto& rate = rig.parameter (ZRTParameters::ModRate);
    ZRTParameterKnob k (&rig.services);
    k.setKnobStyle (Style::RotaryGear);
    k.connectToParameter (ZRTParameters::ModRate);

    ASSERT_EQ (rate.getActiveMappingIndex(), 0);
    // getName (64) gives the parameter's name cut to at most 64 characters, which is what the knob
    // is expected to carry.
    EXPECT_EQ (k.getName(), rate.getName (64));
    // Mapping 0 spans 0.01 to 20 with a default of 0.25; the floats are widened to double for the
    // comparison.
    EXPECT_DOUBLE_EQ (k.getMinimum(), 0.01f);
    EXPECT_DOUBLE_EQ (k.getMaximum(), 20.0f);
    EXPECT_DOUBLE_EQ (k.getDoubleClickReturnValue(), 0.25f);

    // Switches to mapping 1; the knob must follow without being reconnected.
    rate.setCurrentMappingSkipModel (1);

    const auto& sync = rate.getActiveMapping();
    EXPECT_DOUBLE_EQ (k.getMinimum(), sync.range.start);
    EXPECT_DOUBLE_EQ (k.getMaximum(), sync.range.end);
    EXPECT_DOUBLE_EQ (k.getDoubleClickReturnValue(), sync.defaultValue);
    // The knob's value is re-read through the new mapping.
    EXPECT_DOUBLE_EQ (k.getValue(), rate.getMappedValue());

    // A reset now lands on the new mapping's default.
    MouseEvents::doubleClick (k, { 55.0f, 40.0f });
    // The reset lands on mapping 1's default.
    EXPECT_NEAR (rate.getMappedValue(), sync.defaultValue, 1.0e-4f);
}

TEST_F (ParameterKnob, AnUnboundKnobMovesButWritesNothing)
{
    ZRTParameterKnob k (&manager.harness);
    k.setKnobStyle (Style::RotaryMacroSmall);
    // The range is set directly, since no parameter supplies one.
    k.setRange (0.0, 1.0);
    // 92.5 pixels, half of the 185 that cover a range, moves the value to 0.5 even with nothing to
    // write.
    MouseEvents::drag (k, { 50.0f, 80.0f }, { 50.0f, 80.0f - 92.5f });
    EXPECT_NEAR (k.getValue(), 0.5, 1.0e-3);
    k.repaintAnimatedComponents();
    // The painted state still follows the knob's own value.
    EXPECT_NEAR (k.getPaintedState().value, 0.5f, 1.0e-3f);
}

TEST_F (ParameterKnob, AnimatedLayersFollowTheValueAndTheLiveValue)
{
    auto& k = boundKnob ({ 0.0, 1.0 }, 0.5f);
    parameter().setValue (0.25f);

    // With no live value set, liveValue reads the same as value, and spare stays 0.
    k.repaintAnimatedComponents();
    EXPECT_FLOAT_EQ (k.getPaintedState().value, 0.25f);
    EXPECT_FLOAT_EQ (k.getPaintedState().liveValue, 0.25f);
    EXPECT_FLOAT_EQ (k.getPaintedState().spare, 0.0f);

    // Setting a live value changes liveValue only.
    manager.liveValues[ZRTParameters::DryWet] = 0.6f;
    k.repaintAnimatedComponents();
    EXPECT_FLOAT_EQ (k.getPaintedState().value, 0.25f);
    EXPECT_FLOAT_EQ (k.getPaintedState().liveValue, 0.6f);

    // A repaint with nothing changed produces an equal state.
    ZRTPaintableState same = k.getPaintedState();
    k.repaintAnimatedComponents();
    EXPECT_TRUE (same == k.getPaintedState());
}
} // namespace
} // namespace pellix::test
