/*
 * Draws two slanted bars whose fills follow a node's input or output peaks. setNodeAndIO looks up
 * the node, points the ballistics at its left and right amplitude outputs, and rebuilds the bar
 * shapes, whose lean depends on the side. Each vertical blank steps the ballistics once and
 * repaints only when they report a change. paint draws both bars in grey, then fills each one
 * again, clipped from its level's height down, in a colour that moves toward red as the clip value
 * rises.
 */
#include "editor/ZRTEffectPanelMiniMeter.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTProcessorInterface.h"
#include "definitions/ZRTInterfaceColors.h"

#include <cmath>
#include <utility>

namespace Colors = ZRTInterfaceDefines::Colors;

namespace
{
juce::Path slantedBar (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, juce::Point<float> d)
{
    juce::Path outline;
    outline.startNewSubPath (a);
    outline.lineTo (b);
    outline.lineTo (c);
    outline.lineTo (d);
    outline.closeSubPath();
    return outline.createPathWithRoundedCorners (1.0f);
}
} // namespace

ZRTEffectPanelMiniMeter::ZRTEffectPanelMiniMeter (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface), mBallistics { .processorInterface = processorInterface, .owner = this }
{
    setInterceptsMouseClicks (false, false);
    setCallVBlankCallback (true);
}

void ZRTEffectPanelMiniMeter::setNodeAndIO (int nodeID, ZRTMiniMeterTarget side)
{
    mNodeID = nodeID;
    mSide = side;

    // The node stays null when the interface, the graph or the node is missing, and that null is
    // what the ballistics receive.
    ZRTProcessorNodeBase* node = nullptr;

    if (auto* processorInterface = getProcessorInterface())
        if (auto* graph = processorInterface->getAudioGraphManagerInterface())
            node = graph->getNodeProcessor (nodeID);

    if (side == ZRTMiniMeterTarget::Input)
        mBallistics.setNodeCache (node, ZRTProcessorNodeBase::INPUT_AMP_LEFT, ZRTProcessorNodeBase::INPUT_AMP_RIGHT);
    else
        mBallistics.setNodeCache (node, ZRTProcessorNodeBase::OUTPUT_AMP_LEFT, ZRTProcessorNodeBase::OUTPUT_AMP_RIGHT);

    // The side decides which way the bars lean, so the shapes are rebuilt before the repaint.
    resized();
    repaint();
}

int ZRTEffectPanelMiniMeter::levelToY (float decibels, int height) noexcept
{
    // NaN or infinite levels, such as -inf for silence, count as the floor of -60 dB.
    if (! std::isfinite (decibels))
        decibels = -60.0f;

    // The scale is linear in dB: with a height of 20, -30 dB gives 20 - 20*30/60 = 10. Above 0 dB
    // the result goes negative and is clamped to 0. Below -60 dB it exceeds the height, so nothing
    // is filled.
    const auto y = static_cast<int> (std::lround (height - height * (decibels + 60.0f) / 60.0f));
    return juce::jmax (0, y);
}

juce::Colour ZRTEffectPanelMiniMeter::fillColourFor (float clipAlpha) noexcept
{
    // Squaring makes red build slowly for small clip values and reach full strength from about
    // 0.71; a value of 0.5 gives 2*0.25 = 0.5, an even mix.
    const auto k = juce::jlimit (0.0f, 1.0f, clipAlpha);
    return Colors::PURPS_200.interpolatedWith (Colors::RED_100, juce::jmin (1.0f, 2.0f * k * k));
}

bool ZRTEffectPanelMiniMeter::stepFrame (bool showing)
{
    // A hidden meter's levels are reset so that it shows silence rather than stale peaks, and no
    // repaint is asked for.
    if (! showing)
    {
        mBallistics.resetLevels();
        return false;
    }

    mBallistics.updateLevels();
    // The flag is read and cleared in one step, so each change asks for exactly one repaint.
    return std::exchange (mBallistics.needsRepaint, false);
}

void ZRTEffectPanelMiniMeter::onVBlankCallback()
{
    // The clock does not step a hidden window's meters: one shown again starts from silence.
    if (isFirstFrameAfterHidden())
        mBallistics.resetLevels();

    if (advanceFrame())
        repaint();
}

void ZRTEffectPanelMiniMeter::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    if (mSide == ZRTMiniMeterTarget::Input)
    {
        // Input bars run from bottom-left to top-right, each 3 pixels wide, the second 5 pixels to
        // the right of the first; the output bars below mirror them.
        mLeftBar = slantedBar ({ 0.0f, h }, { w - 8.0f, 0.0f }, { w - 5.0f, 0.0f }, { 3.0f, h });
        mRightBar = slantedBar ({ 5.0f, h }, { w - 3.0f, 0.0f }, { w, 0.0f }, { 8.0f, h });
    }
    else
    {
        mLeftBar = slantedBar ({ w - 5.0f, h }, { 3.0f, 0.0f }, { 0.0f, 0.0f }, { w - 8.0f, h });
        mRightBar = slantedBar ({ w, h }, { 8.0f, 0.0f }, { 5.0f, 0.0f }, { w - 3.0f, h });
    }
}

void ZRTEffectPanelMiniMeter::paint (juce::Graphics& g)
{
    // Both bars are drawn empty first, as the track behind the fill.
    g.setColour (Colors::MONO_400);
    g.fillPath (mLeftBar);
    g.fillPath (mRightBar);

    const auto w = getWidth();
    const auto h = getHeight();
    const float levels[2] = { mBallistics.fastLevelLeft, mBallistics.fastLevelRight };
    const float clips[2] = { mBallistics.clipAlphaLeft, mBallistics.clipAlphaRight };

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto y = levelToY (levels[channel], h);
        // Saving the state keeps one channel's clip from narrowing the other channel's.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (0, y, w, h - y);
        g.setColour (fillColourFor (clips[channel]));
        g.fillPath (getBar (channel));
    }
}
