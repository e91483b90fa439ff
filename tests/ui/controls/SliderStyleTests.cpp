// The slider styles 6 to 13: their answers to the container, their layer rectangles, where the
// thumb stands at either end of the range, the dry/wet texts, the meter styles' hidden value
// bar, and an unbound slider.
#include "ui/BindingTestRig.h"

#include "definitions/ZRTInterfaceColors.h"
#include "definitions/ZRTInterfaceFonts.h"
#include "parameters/ZRTParameters.h"
#include "support/GuiTestSupport.h"
#include "ui/controls/ZRTParameterKnob.h"
#include "ui/controls/ZRTSliderLayerGroups.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;
using S = ZRTParameterKnobStyle;

// Builds a ZRTParameterKnob in each slider style, from 6 to 13, and checks the ZRTSliderLayerGroup
// that each style creates. The knob is bound to the DryWet parameter unless it is given -1. A
// value is moved by writing the parameter and then setting the slider to the same proportion, so
// the parameter and the drawn thumb agree. The tests read the group's answers to the container and
// its layer fields directly, and also inspect rendered output. Rendered pixels are probed against
// palette colours within a tolerance, and scaled snapshots can be saved on request.
class SliderStyles : public ::testing::Test
{
protected:
    // A negative parameter leaves the knob unbound; the unbound test relies on this.
    ZRTSliderLayerGroup& makeSlider (S style, int parameter = ZRTParameters::DryWet)
    {
        if (parameter >= 0)
            knob.connectToParameter (parameter);
        knob.setKnobStyle (style);
        auto* group = dynamic_cast<ZRTSliderLayerGroup*> (knob.getLayerGroup());
        EXPECT_NE (group, nullptr);
        return *group;
    }

    void setValue (float normalised)
    {
        // Only the parameter is written here, so each test also sets the slider itself to the same
        // proportion.
        rig.parameter (ZRTParameters::DryWet).setValueIgnoringListener (normalised, nullptr);
    }

    BindingTestRig rig;
    ZRTParameterKnob knob { &rig.services };

    void SetUp() override { knob.setVisible (true); }
};
} // namespace

TEST_F (SliderStyles, AnswerTheContainersQueriesAndPlaceTheirLayers)
{
    struct Case
    {
        S style;
        juce::Rectangle<int> size, knobBounds, modSlider, modButton;
        float labelWidth;
        int labelY, justification, layout, dragType;
        bool buffered;
        juce::Rectangle<float> track, thumb;
    };
    using J = juce::Justification;
    // Each row lists the container size, the knob bounds inside it, the mod slider and dropdown
    // bounds, the label width, y, justification and layout, the drag type, buffering, and the
    // track and thumb rectangles. Only the two meter styles are unbuffered and have a thumb taller
    // or wider than the track.
    const Case cases[] = {
        { S::SliderHorizontalSmall, { 0, 0, 115, 46 }, { 0, 4, 115, 20 }, { 4, 24, 15, 15 }, { 96, 24, 15, 15 }, 0.7f, 20, J::centredBottom, 0, 0, true, { 9, 4, 97, 9 }, { 9, 4, 97, 9 } },
        { S::SliderVerticalSmall, { 0, 0, 34, 92 }, { 0, 6, 34, 72 }, { 1, 8, 12, 12 }, { 1, 20, 12, 12 }, 0.9f, 0, J::centredBottom, 0, 1, true, { 15, 0, 4, 70 }, { 15, 0, 4, 70 } },
        { S::SliderVerticalMini, { 0, 0, 40, 64 }, { 0, 0, 40, 44 }, { 1, 1, 12, 12 }, { 1, 13, 12, 12 }, 1.0f, 0, J::centredBottom, 0, 1, true, { 16, 8, 8, 36 }, { 16, 8, 8, 36 } },
        { S::SliderHorizontalLarge, { 0, 0, 189, 48 }, { 0, 4, 189, 26 }, { 6, 31, 15, 15 }, { 24, 31, 15, 15 }, 0.5f, 31, J::centredBottom, 0, 0, true, { 6, 5, 177, 15 }, { 6, 5, 177, 15 } },
        { S::SliderHorizontalMeterLarge, { 0, 0, 180, 30 }, { 19, 0, 156, 30 }, { 1, 1, 15, 15 }, { 1, 16, 15, 15 }, 1.0f, 224, J::centredBottom, 0, 0, false, { 2, 9, 152, 12 }, { 2, 2, 152, 26 } },
        { S::SliderVerticalMeterLarge, { 0, 0, 40, 176 }, { 5, 0, 30, 156 }, { 0, 161, 15, 15 }, { 21, 160, 17, 17 }, 1.0f, 224, J::centredBottom, 0, 1, false, { 9, 2, 12, 152 }, { 2, 2, 26, 152 } },
        { S::SliderHorizontalTiny, { 0, 0, 130, 22 }, { 37, 0, 93, 10 }, { 16, 4, 15, 15 }, { 0, 4, 15, 15 }, 0.7f, 10, J::centred, 1, 0, true, { 0, 5, 93, 5 }, { 0, 5, 93, 5 } },
        { S::SliderHorizontalDryWet, { 0, 0, 317, 20 }, { 38, 0, 239, 20 }, { 17, 3, 15, 15 }, { 0, 3, 15, 15 }, 0.8f, 0, J::centredLeft, 0, 0, true, { 26, 7, 187, 5 }, { 26, 7, 187, 5 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (static_cast<int> (c.style));
        auto& group = makeSlider (c.style);

        EXPECT_EQ (group.getKnobContainerSize(), c.size);
        EXPECT_EQ (group.getParameterKnobBounds(), c.knobBounds);
        EXPECT_EQ (group.getModSliderBounds(), c.modSlider);
        EXPECT_EQ (group.getModDropdownBounds(), c.modButton);
        EXPECT_FLOAT_EQ (group.getLabelWidth(), c.labelWidth);
        EXPECT_EQ (group.getLabelY(), c.labelY);
        EXPECT_EQ (group.getLabelJustification(), c.justification);
        EXPECT_EQ (group.getLabelLayout(), c.layout);
        EXPECT_EQ (group.getDragType(), c.dragType);
        // Drag type 0 must go with a horizontal JUCE slider and 1 with a vertical one.
        EXPECT_EQ (knob.getSliderStyle(), c.dragType == 0 ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical);
        EXPECT_EQ (group.shouldBufferToImage(), c.buffered);
        EXPECT_TRUE (group.hasFixedSize());
        EXPECT_TRUE (group.hasLabel());
        EXPECT_EQ (group.getLabelColorDark(), Colors::MONO_600);
        EXPECT_EQ (group.getLabelColorLight(), Colors::MONO_100);
        // Only the tiny style uses the extra-small text font; every other style uses the small
        // one.
        EXPECT_EQ (group.getLabelFont().getHeight(),
                   c.style == S::SliderHorizontalTiny ? juce::Font (ZRTInterfaceDefines::Fonts::INTERTEXT_XSM).getHeight()
                                                      : juce::Font (ZRTInterfaceDefines::Fonts::INTERTEXT_SM).getHeight());

        EXPECT_EQ (group.mTrack->mBounds, c.track);
        EXPECT_EQ (group.mThumb->mBounds, c.thumb);
        ASSERT_NE (group.mModulationLines, nullptr);
        const bool isMeter = c.style == S::SliderHorizontalMeterLarge || c.style == S::SliderVerticalMeterLarge;
        // A second modulation-lines layer exists in the meter styles and in no other style.
        EXPECT_EQ (group.mSecondModulationLines != nullptr, isMeter);

        // Every layer covers the knob, and none takes the mouse.
        EXPECT_EQ (group.getBounds(), knob.getLocalBounds());
        EXPECT_EQ (knob.getWidth(), c.knobBounds.getWidth());
        for (auto* layer : group.getLayers())
        {
            EXPECT_EQ (layer->getBounds(), group.getLocalBounds());
            // getComponentAt returns the knob itself at each layer's centre, which shows that the
            // layers let the mouse fall through to the knob.
            EXPECT_EQ (knob.getComponentAt (layer->getBounds().getCentre()), &knob);
        }
        // Value bars beneath the track in the meter styles, between track and thumb otherwise.
        const auto at = [&] (juce::Component* layer) { return group.getIndexOfChildComponent (layer); };
        EXPECT_GT (at (group.mThumb.get()), at (group.mTrack.get()));
        EXPECT_GT (at (group.mThumb.get()), at (group.mModulationLines.get()));
        // The thumb always sits above the track and the value bars; the bars sit below the track
        // only in the meter styles.
        EXPECT_EQ (at (group.mModulationLines.get()) < at (group.mTrack.get()), isMeter);
    }
}

TEST_F (SliderStyles, ThumbsStandAtTheStartAndEndOfTheirTracks)
{
    // (style, value, probe point in knob coordinates, colour there).
    struct Case
    {
        S style;
        float value;
        int x, y;
        juce::Colour colour;
    };
    // The probes lie on the tracks' end pixels: the tiny track covers x 0 to 92 and the dry/wet
    // track x 26 to 212 on rows 7 to 11, so y 2 and 17 are just outside that track; the vertical
    // mini track covers y 8 to 44.
    const Case cases[] = {
        // Tiny: the thumb's light centre line at either end of the 93-pixel track.
        { S::SliderHorizontalTiny, 0.0f, 0, 7, Colors::MONO_300 },
        { S::SliderHorizontalTiny, 1.0f, 92, 7, Colors::MONO_300 },
        // Dry/wet: the white thumb stands out above and below the track.
        { S::SliderHorizontalDryWet, 0.0f, 26, 2, Colors::MONO_000 },
        { S::SliderHorizontalDryWet, 1.0f, 212, 17, Colors::MONO_000 },
        // Vertical mini: the start of the range at the bottom (y 44), the end at the top (y 8).
        { S::SliderVerticalMini, 0.0f, 20, 43, Colors::MONO_400 },
        { S::SliderVerticalMini, 0.0f, 20, 41, Colors::MONO_300 },
        { S::SliderVerticalMini, 1.0f, 20, 8, Colors::MONO_400 },
        // Vertical small.
        { S::SliderVerticalSmall, 1.0f, 17, 0, Colors::MONO_400 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (static_cast<int> (c.style)) + " at " + juce::String (c.value));
        makeSlider (c.style);
        setValue (c.value);
        // Both the parameter and the slider are set, so the drawn thumb matches the case value.
        knob.setValue (knob.proportionOfLengthToValue (c.value), juce::dontSendNotification);
        const auto image = renderComponent (knob);
        EXPECT_TRUE (pixelNear (image, c.x, c.y, c.colour, 12));
    }
}

TEST_F (SliderStyles, DrawEveryStyleAndKeepTheMeterStylesValueBarHidden)
{
    for (int style = 6; style <= 13; ++style)
    {
        SCOPED_TRACE (style);
        auto& group = makeSlider (static_cast<S> (style));
        setValue (0.7f);
        knob.setValue (knob.proportionOfLengthToValue (0.7), juce::dontSendNotification);
        juce::Component backing;
        backing.setSize (knob.getWidth(), knob.getHeight());
        const auto image = renderComponent (knob, 1.0f);
        saveSnapshotIfRequested (renderComponent (knob, 3.0f), "slider-style-" + juce::String (style));
        EXPECT_FALSE (isFullyTransparent (image));

        // Styles 10 and 11 are checked as meter styles: their value bar colour has zero alpha, so
        // their modulation-lines layer renders nothing at 0.7, while every other style draws a
        // visible bar.
        const bool isMeter = style == 10 || style == 11;
        if (isMeter)
        {
            EXPECT_EQ (group.mModulationLines->mValueBarColour.getAlpha(), 0);
            EXPECT_TRUE (isFullyTransparent (renderComponent (*group.mModulationLines)));
        }
        else
        {
            EXPECT_FALSE (isFullyTransparent (renderComponent (*group.mModulationLines)));
        }
    }
}

TEST_F (SliderStyles, TheDryWetTrackWritesDryAtItsLeft)
{
    makeSlider (S::SliderHorizontalDryWet);
    setValue (1.0f);
    knob.setValue (knob.proportionOfLengthToValue (1.0), juce::dontSendNotification);
    const auto image = renderComponent (knob);

    // Some pixel of the word in the first 26 pixels is the light label colour.
    bool found = false;
    // Searches the strip left of the track's start at x 26 for any pixel near the light label
    // colour, with a tolerance of 30.
    for (int x = 0; x < 26 && ! found; ++x)
        for (int y = 0; y < 20 && ! found; ++y)
            found = pixelNear (image, x, y, Colors::MONO_100, 30);
    EXPECT_TRUE (found);
}

TEST_F (SliderStyles, AnUnboundSliderDrawsNoValueBar)
{
    auto& group = makeSlider (S::SliderHorizontalTiny, -1);
    // Without connectToParameter, the value bar layer draws nothing at all.
    EXPECT_TRUE (isFullyTransparent (renderComponent (*group.mModulationLines)));
}

TEST_F (SliderStyles, TheValueBarRunsFromTheStartOfTheTrackToTheValue)
{
    auto& group = makeSlider (S::SliderHorizontalTiny);
    auto& lines = *group.mModulationLines;
    // The bar starts at the track's start: a value of 0 gives zero width, and a value of 1 gives
    // the whole 93-pixel tiny track.
    EXPECT_EQ (lines.valueBarFor (0.0f).getWidth(), 0.0f);
    EXPECT_EQ (lines.valueBarFor (1.0f), juce::Rectangle<float> (0, 5, 93, 5));

    auto& vertical = *makeSlider (S::SliderVerticalMini).mModulationLines;
    // In the vertical mini style the bar grows up from the bottom at y 44: 0.25 of 36 is 9 pixels,
    // so the bar spans y 35 to 44.
    EXPECT_EQ (vertical.valueBarFor (0.25f), juce::Rectangle<float> (16, 35, 8, 9));
}
} // namespace pellix::test
