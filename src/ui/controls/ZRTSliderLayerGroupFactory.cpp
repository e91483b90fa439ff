/*
 * Builds the slider styles' layer groups for ZRTKnobStyleFactory. Each case fills a
 * ZRTSliderGroupLayout and the layer rectangles. A helper then creates the group, its track and
 * thumb layers, and one or two value-bar layers configured from LinesSettings, adding them as
 * visible children. The order of the addAndMakeVisible calls sets the stacking, because later
 * children paint above earlier ones. Styles not handled here yield nullptr.
 */
#include "ui/controls/ZRTKnobStyleFactory.h"

#include "definitions/ZRTInterfaceColors.h"
#include "ui/controls/ZRTSliderLayerGroups.h"

namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;
using R = juce::Rectangle<float>;
using Ri = juce::Rectangle<int>;
// These are held as int because ZRTSliderGroupLayout::dragType is an int.
constexpr int horizontal = juce::Slider::LinearHorizontal;
constexpr int vertical = juce::Slider::LinearVertical;

// The field order matches the brace lists in the switch: track rectangle, band thickness, band and
// track corner sizes, the clip, vertical and centred flags, then the value bar's colour.
struct LinesSettings
{
    R trackBounds;
    float bandThickness, bandCornerSize, trackCornerSize;
    bool clipToLayerSpan, isVertical, bandCentredOnTrack;
    juce::Colour valueBarColour;
};

std::unique_ptr<ZRTSliderModulationLines> makeLines (ZRTParameterKnob& knob, const LinesSettings& s)
{
    auto lines = std::make_unique<ZRTSliderModulationLines> (&knob);
    lines->mTrackBounds = s.trackBounds;
    lines->mBandThickness = s.bandThickness;
    lines->mBandCornerSize = s.bandCornerSize;
    lines->mTrackCornerSize = s.trackCornerSize;
    lines->mClipToLayerSpan = s.clipToLayerSpan;
    lines->mIsVertical = s.isVertical;
    lines->mBandCentredOnTrack = s.bandCentredOnTrack;
    // Every slider style gets a rounded value bar regardless of its settings.
    lines->mRoundedValueBar = true;
    lines->mValueBarColour = s.valueBarColour;
    return lines;
}

template <typename Layer>
std::unique_ptr<ZRTSliderLayerBase> makeLayer (ZRTParameterKnob& knob, R bounds)
{
    auto layer = std::make_unique<Layer> (&knob);
    layer->mBounds = bounds;
    return layer;
}

/** A plain slider: track, value bar, thumb, the thumb sharing the track's rectangle. */
template <typename Group, typename Track, typename Thumb>
std::unique_ptr<ZRTKnobLayerGroupBase> makePlainGroup (ZRTParameterKnob& knob, const ZRTSliderGroupLayout& layout,
                                                       R bounds, const LinesSettings& lines)
{
    // Track and thumb share one rectangle. Adding the track, then the value bar, then the thumb
    // leaves the thumb on top.
    auto group = std::make_unique<Group> (layout);
    group->mTrack = makeLayer<Track> (knob, bounds);
    group->mModulationLines = makeLines (knob, lines);
    group->mThumb = makeLayer<Thumb> (knob, bounds);

    group->addAndMakeVisible (*group->mTrack);
    group->addAndMakeVisible (*group->mModulationLines);
    group->addAndMakeVisible (*group->mThumb);
    return group;
}

/** A meter slider: both value-bar layers beneath the track with its meter, the thumb on top. */
template <typename Group, typename Track, typename Thumb>
std::unique_ptr<ZRTKnobLayerGroupBase> makeMeterGroup (ZRTParameterKnob& knob, const ZRTSliderGroupLayout& layout,
                                                       R trackBounds, R thumbBounds, R firstBar, R secondBar,
                                                       const LinesSettings& firstLines, const LinesSettings& secondLines)
{
    auto group = std::make_unique<Group> (layout);
    auto track = std::make_unique<Track> (&knob);
    track->mBounds = trackBounds;
    track->setBars (firstBar, secondBar);
    // This is chosen at compile time, so mBarColour is named only for the large horizontal meter
    // track.
    if constexpr (std::is_same_v<Track, ZRTSliderHorizontalMeterLargeTrack>)
        track->mBarColour = Colors::MONO_700;
    group->mTrack = std::move (track);
    group->mThumb = makeLayer<Thumb> (knob, thumbBounds);
    group->mModulationLines = makeLines (knob, firstLines);
    group->mSecondModulationLines = makeLines (knob, secondLines);

    // Both value-bar layers are added before the track, so the track with its meter paints over
    // them.
    group->addAndMakeVisible (*group->mModulationLines);
    group->addAndMakeVisible (*group->mSecondModulationLines);
    group->addAndMakeVisible (*group->mTrack);
    group->addAndMakeVisible (*group->mThumb);
    return group;
}

// With zero alpha, the meter styles' value bar is not seen.
const juce::Colour hiddenBar = Colors::MONO_800.withAlpha (0.0f);
} // namespace

// Each layout brace list holds, in order: container, knob bounds, modulation slider and dropdown
// bounds, label width, label y, small font, justification, label layout, drag type, and buffering
// to an image.
std::unique_ptr<ZRTKnobLayerGroupBase> ZRTKnobStyleFactory::createSliderLayerGroup (ZRTParameterKnob& knob, ZRTParameterKnobStyle style)
{
    using S = ZRTParameterKnobStyle;
    constexpr auto centred = juce::Justification::centred;
    constexpr auto centredLeft = juce::Justification::centredLeft;
    constexpr auto centredBottom = juce::Justification::centredBottom;

    switch (style)
    {
        // Worked: a 115 by 46 container with the knob 20 pixels high at y 4, and the dropdown at x
        // 115 - 19 = 96, level with the slider at x 4.
        case S::SliderHorizontalSmall:
            return makePlainGroup<ZRTSliderHorizontalSmallLayerGroup, ZRTSliderHorizontalSmallTrack, ZRTSliderHorizontalSmallThumb> (
                knob, { { 0, 0, 115, 46 }, { 0, 4, 115, 20 }, { 4, 24, 15, 15 }, { 115 - 19, 24, 15, 15 }, 0.7f, 20, true, centredBottom, 0, horizontal, true },
                { 9, 4, 97, 9 }, { { 9, 4, 97, 9 }, 3.75f, 1.875f, 4.0f, false, false, true, Colors::MONO_900 });
        // Vertical styles set the clip, vertical and centred flags all true. The dropdown sits
        // directly below the 12-pixel modulation slider, at 8 + 12 = 20.
        case S::SliderVerticalSmall:
            return makePlainGroup<ZRTSliderVerticalSmallLayerGroup, ZRTSliderVerticalSmallTrack, ZRTSliderVerticalSmallThumb> (
                knob, { { 0, 0, 34, 92 }, { 0, 6, 34, 72 }, { 1, 8, 12, 12 }, { 1, 20, 12, 12 }, 0.9f, 0, true, centredBottom, 0, vertical, true },
                { 15, 0, 4, 70 }, { { 15, 0, 4, 70 }, 2.0f, 1.0f, 2.0f, true, true, true, Colors::MONO_300 });
        case S::SliderVerticalMini:
            return makePlainGroup<ZRTSliderVerticalMiniLayerGroup, ZRTSliderVerticalMiniTrack, ZRTSliderVerticalMiniThumb> (
                knob, { { 0, 0, 40, 64 }, { 0, 0, 40, 44 }, { 1, 1, 12, 12 }, { 1, 13, 12, 12 }, 1.0f, 0, true, centredBottom, 0, vertical, true },
                { 16, 8, 8, 36 }, { { 16, 8, 8, 36 }, 2.0f, 1.0f, 2.0f, true, true, true, Colors::MONO_300 });
        case S::SliderHorizontalLarge:
            return makePlainGroup<ZRTSliderHorizontalLargeLayerGroup, ZRTSliderHorizontalLargeTrack, ZRTSliderHorizontalLargeThumb> (
                knob, { { 0, 0, 189, 48 }, { 0, 4, 189, 26 }, { 6, 31, 15, 15 }, { 24, 31, 15, 15 }, 0.5f, 31, true, centredBottom, 0, horizontal, true },
                { 6, 5, 177, 15 }, { { 6, 5, 177, 15 }, 4.0f, 2.0f, 4.0f, false, false, true, Colors::MONO_900 });
        // The track's two 5-pixel bars at y 9 and 16 lie inside its span from 9 to 21, and the
        // value-bar rows at y 4 and 23 lie just outside it. This meter style does not buffer to an
        // image, and neither does the vertical one.
        case S::SliderHorizontalMeterLarge:
            return makeMeterGroup<ZRTSliderHorizontalMeterLargeLayerGroup, ZRTSliderHorizontalMeterLargeTrack, ZRTSliderHorizontalMeterLargeThumb> (
                knob, { { 0, 0, 180, 30 }, { 19, 0, 156, 30 }, { 1, 1, 15, 15 }, { 1, 30 - 14, 15, 15 }, 1.0f, 224, true, centredBottom, 0, horizontal, false },
                { 2, 9, 152, 12 }, { 2, 2, 152, 26 }, { 2, 9, 152, 5 }, { 2, 16, 152, 5 },
                { { 2, 4, 152, 3 }, 3.0f, 1.5f, 1.5f, false, false, true, hiddenBar },
                { { 2, 23, 152, 3 }, 3.0f, 1.5f, 1.5f, false, false, true, hiddenBar });
        // This mirrors the horizontal meter: bars at x 9 and 16, value-bar columns at x 0 and 18,
        // and a 17-pixel dropdown at y 176 - 16 = 160.
        case S::SliderVerticalMeterLarge:
            return makeMeterGroup<ZRTSliderVerticalMeterLargeLayerGroup, ZRTSliderVerticalMeterLargeTrack, ZRTSliderVerticalMeterLargeThumb> (
                knob, { { 0, 0, 40, 176 }, { 5, 0, 30, 156 }, { 0, 176 - 15, 15, 15 }, { 40 - 19, 176 - 16, 17, 17 }, 1.0f, 224, true, centredBottom, 0, vertical, false },
                { 9, 2, 12, 152 }, { 2, 2, 26, 152 }, { 9, 2, 5, 152 }, { 16, 2, 5, 152 },
                { { 0, 2, 3, 152 }, 2.0f, 1.0f, 1.0f, true, true, true, hiddenBar },
                { { 18, 2, 3, 152 }, 2.0f, 1.0f, 1.0f, true, true, true, hiddenBar });
        // Only this style uses the smaller font (smallFont false), centred justification and label
        // layout 1. Its lines set the clip flag but not the centred flag.
        case S::SliderHorizontalTiny:
            return makePlainGroup<ZRTSliderHorizontalTinyLayerGroup, ZRTSliderHorizontalTinyTrack, ZRTSliderHorizontalTinyThumb> (
                knob, { { 0, 0, 130, 22 }, { 37, 0, 93, 10 }, { 16, 4, 15, 15 }, { 0, 4, 15, 15 }, 0.7f, 10, false, centred, 1, horizontal, true },
                { 0, 5, 93, 5 }, { { 0, 5, 93, 5 }, 3.0f, 1.5f, 2.5f, true, false, false, Colors::MONO_300 });
        // The modulation controls sit at y 20 / 2 - 7 = 3, so each 15-pixel box spans 3 to 18
        // within the 20-pixel height.
        case S::SliderHorizontalDryWet:
            return makePlainGroup<ZRTSliderHorizontalDryWetLayerGroup, ZRTSliderHorizontalDryWetTrack, ZRTSliderHorizontalDryWetThumb> (
                knob, { { 0, 0, 317, 20 }, { 38, 0, 239, 20 }, { 17, 20 / 2 - 7, 15, 15 }, { 0, 20 / 2 - 7, 15, 15 }, 0.8f, 0, true, centredLeft, 0, horizontal, true },
                { 26, 7, 187, 5 }, { { 26, 7, 187, 5 }, 3.0f, 1.5f, 3.0f, true, false, false, Colors::MONO_300 });
        // Any style not listed here gets no slider group.
        default:
            return nullptr;
    }
}
