/*
 * Draws a stereo level meter from a processor node's output peaks, stepped once per display frame.
 * The vblank callback resets the levels while hidden, binds the ballistics to the node of the
 * knob's connected parameter once one is available, then steps them and repaints when they report
 * a change. Binding sets the ballistics' decibel range from the parameter's mapping, and barFor
 * turns each level into a bar rectangle within that range for paint.
 */
#include "ui/controls/ZRTSliderMeter.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "definitions/ZRTInterfaceColors.h"
#include "ui/controls/ZRTKnobLayerBase.h"
#include "ui/controls/ZRTParameterKnob.h"

#include <cmath>

namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;
// Thickness in pixels of the clip mark at the bar's far end.
constexpr float clipMarkSize = 2.0f;
} // namespace

ZRTSliderMeter::ZRTSliderMeter (ZRTKnobLayerBase* layer)
    : ZRTComponent (layer != nullptr ? layer->getProcessorInterface() : nullptr),
      mBallistics { .processorInterface = layer != nullptr ? layer->getProcessorInterface() : nullptr, .owner = this },
      mLayer (layer)
{
    // Clicks pass through to the slider beneath; the vblank callback drives all updates.
    setInterceptsMouseClicks (false, false);
    setCallVBlankCallback (true);
}

ZRTSliderMeter::~ZRTSliderMeter() = default;

float ZRTSliderMeter::floorForMapping (float start, float end, float fallbackFloor) noexcept
{
    // E.g. 0..60 gives -60, while 10..-10 gives 20, which is not below 0, so the fallback is kept.
    const auto floor = start - end;
    return std::isfinite (floor) && floor < 0.0f ? floor : fallbackFloor;
}

float ZRTSliderMeter::proportionOfRange (float level, float lower, float upper) noexcept
{
    const auto span = upper - lower;
    // E.g. -12 in -48..0 gives 36 / 48 = 0.75; the result is not clamped, so levels outside the
    // range fall outside 0..1.
    return span > 0.0f ? (level - lower) / span : 0.0f;
}

ZRTParameter* ZRTSliderMeter::getParameter() const
{
    auto* knob = mLayer != nullptr ? mLayer->getKnob() : nullptr;
    return knob != nullptr && knob->isConnected ? knob->connectedParameter : nullptr;
}

void ZRTSliderMeter::resized()
{
    // A square or taller meter counts as vertical.
    mIsHorizontal = getHeight() < getWidth();
}

void ZRTSliderMeter::bindToNode (ZRTParameter& parameter)
{
    auto* graph = getProcessorInterface() != nullptr ? getProcessorInterface()->getAudioGraphManagerInterface() : nullptr;

    // Nothing is bound then, and onVBlankCallback tries again on a later frame while the node is
    // still null.
    if (graph == nullptr)
        return;

    mBallistics.setNodeCache (graph->getNodeProcessor (parameter.getParamInfo().nodeID),
                              ZRTProcessorNodeBase::OUTPUT_AMP_LEFT, ZRTProcessorNodeBase::OUTPUT_AMP_RIGHT);

    const auto& mapping = parameter.getActiveMapping();
    const auto floor = floorForMapping (static_cast<float> (mapping.range.start), static_cast<float> (mapping.range.end),
                                        mBallistics.minDecibels);

    // The range is replaced and the levels reset only when it differs, so binding again with the
    // same mapping keeps the current levels.
    if (floor != mBallistics.minDecibels || mBallistics.maxDecibels != 0.0f)
    {
        mBallistics.minDecibels = floor;
        mBallistics.maxDecibels = 0.0f;
        mBallistics.clipThreshold = 1.0f;
        mBallistics.resetLevels();
    }
}

void ZRTSliderMeter::onVBlankCallback()
{
    const auto showing = isShowingInFrame();

    // A meter shown again starts from silence (while the window is hidden it is not stepped).
    if (! showing || isFirstFrameAfterHidden())
        mBallistics.resetLevels();

    // Hidden frames stop after the reset, so no binding or stepping happens off screen.
    if (! showing)
        return;

    if (mBallistics.node == nullptr)
    {
        // Nothing to meter until the knob is bound to a parameter.
        auto* parameter = getParameter();

        if (parameter == nullptr)
            return;

        bindToNode (*parameter);
    }

    // needsRepaint is cleared here, after the repaint request it triggers.
    mBallistics.updateLevels();

    if (mBallistics.needsRepaint)
    {
        repaint();
        mBallistics.needsRepaint = false;
    }
}

juce::Rectangle<float> ZRTSliderMeter::barFor (juce::Rectangle<float> bar, float level) const
{
    const auto n = proportionOfRange (level, mBallistics.minDecibels, mBallistics.maxDecibels);

    // Horizontal bars grow from the left, vertical ones from the bottom; a level below the floor
    // gives a negative n, which becomes an empty bar.
    if (mIsHorizontal)
        return bar.withWidth (juce::jmax (n * bar.getWidth(), 0.0f));

    const auto height = juce::jmax (n * bar.getHeight(), 0.0f);
    return { bar.getX(), bar.getBottom() - height, bar.getWidth(), height };
}

void ZRTSliderMeter::fillClipMark (juce::Graphics& g, juce::Rectangle<float> bar, float opacity) const
{
    if (opacity <= 0.0f)
        return;

    // E.g. opacity 0.5 rounds to 128; 1 or more is fully opaque.
    const auto alpha = opacity >= 1.0f ? 255 : juce::roundToInt (opacity * 255.0f);
    g.setColour (Colors::RED_100.withAlpha (static_cast<juce::uint8> (alpha)));
    // The mark sits at the top end of the range: the right edge when horizontal, the top edge when
    // vertical.
    g.fillRect (mIsHorizontal ? bar.withLeft (bar.getRight() - clipMarkSize) : bar.withHeight (clipMarkSize));
}

void ZRTSliderMeter::paint (juce::Graphics& g)
{
    const auto& b = mBallistics;

    // The slow levels are drawn translucent, and only while one of them is above its fast level,
    // so they show as a trail behind the solid fast bars drawn next.
    if (b.slowLevelLeft > b.fastLevelLeft || b.slowLevelRight > b.fastLevelRight)
    {
        g.setColour (Colors::PURPS_200.withAlpha (static_cast<juce::uint8> (0x99)));
        g.fillRect (barFor (mLeftBar, b.slowLevelLeft));
        g.fillRect (barFor (mRightBar, b.slowLevelRight));
    }

    g.setColour (Colors::PURPS_200);
    g.fillRect (barFor (mLeftBar, b.fastLevelLeft));
    g.fillRect (barFor (mRightBar, b.fastLevelRight));

    fillClipMark (g, mLeftBar, b.clipAlphaLeft);
    fillClipMark (g, mRightBar, b.clipAlphaRight);
}
