#include "editor/ZRTEffectMorphingLFODisplay.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTProcessorInterface.h"
#include "definitions/ZRTInterfaceColors.h"

#include <algorithm>

namespace Colors = ZRTInterfaceDefines::Colors;

ZRTEffectMorphingLFODisplay::ZRTEffectMorphingLFODisplay (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface)
{
    setInterceptsMouseClicks (false, false);
    getComponentShadow().setShadowActive (false);
}

float ZRTEffectMorphingLFODisplay::valueToY (float value) const noexcept
{
    return static_cast<float> (mPlotHeight - 10) * (1.0f - value) + static_cast<float> (mPlotY + 5);
}

int ZRTEffectMorphingLFODisplay::pullQueuedValues()
{
    auto* processorInterface = getProcessorInterface();
    auto* graph = processorInterface != nullptr ? processorInterface->getAudioGraphManagerInterface() : nullptr;
    auto* node = graph != nullptr ? graph->getNodeProcessor (mNodeID) : nullptr;

    if (node == nullptr || node->mScopeLanes.size() < 2 || mLeftColumns.empty())
        return 0;

    auto& left = node->mScopeLanes[0];
    auto& right = node->mScopeLanes[1];
    const auto waiting = std::min (left.getNumReadable(), right.getNumReadable());
    int taken = 0;

    for (int i = 0; i < waiting; ++i)
    {
        float l = 0.0f, r = 0.0f;

        // The writer may overwrite values meanwhile: a pair only counts when both were there.
        if (! left.pop (l) || ! right.pop (r))
            break;

        mLeftColumns.pop_front();
        mLeftColumns.push_back (valueToY (juce::jlimit (0.0f, 1.0f, l)));
        mRightColumns.pop_front();
        mRightColumns.push_back (valueToY (juce::jlimit (0.0f, 1.0f, r)));
        ++taken;
    }

    return taken;
}

void ZRTEffectMorphingLFODisplay::onVBlankCallback()
{
    if (advanceFrame())
        repaint();
}

void ZRTEffectMorphingLFODisplay::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    mClipPath.clear();
    mClipPath.addRoundedRectangle (1.0f, 1.0f, (float) std::max (0, w - 2), (float) std::max (0, h - 2), 14.95f);

    mPlotX = 0;
    mPlotY = 1;
    mPlotWidth = w;
    mPlotHeight = h - 2;
    mMidline = static_cast<float> (mPlotHeight - 10) * 0.5f + static_cast<float> (mPlotY) + 5.0f;

    mLeftColumns.assign (static_cast<size_t> (std::max (0, w)), mMidline);
    mRightColumns.assign (static_cast<size_t> (std::max (0, w)), mMidline);

    const auto top = static_cast<float> (mPlotY);
    const auto bottom = static_cast<float> (mPlotY + mPlotHeight);
    mLeftGradient = juce::ColourGradient (Colors::BLUE_100.withAlpha (juce::uint8 (0x80)), 0.0f, top,
                                          Colors::BLUE_100.withAlpha (juce::uint8 (0)), 0.0f, bottom, false);
    mRightGradient = juce::ColourGradient (Colors::PINK_100.withAlpha (juce::uint8 (0x80)), 0.0f, top,
                                           Colors::PINK_100.withAlpha (juce::uint8 (0)), 0.0f, bottom, false);

    mLeftTrace.preallocateSpace (3 * w + 8);
    mRightTrace.preallocateSpace (3 * w + 8);
}

void ZRTEffectMorphingLFODisplay::_buildTrace (juce::Path& trace, const std::deque<float>& columns) const
{
    trace.clear();

    if (columns.empty())
        return;

    trace.startNewSubPath ((float) mPlotX, columns[0]);

    for (size_t i = 1; i < columns.size() && (int) i < mPlotWidth; ++i)
        trace.lineTo ((float) (mPlotX + (int) i), (columns[i - 1] + columns[i]) * 0.5f);
}

void ZRTEffectMorphingLFODisplay::paint (juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (mClipPath);

    pullQueuedValues();

    _buildTrace (mLeftTrace, mLeftColumns);
    _buildTrace (mRightTrace, mRightColumns);

    if (mLeftTrace.isEmpty())
        return;

    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (Colors::TEAL_200);
    g.strokePath (mLeftTrace.createPathWithRoundedCorners (1.0f), stroke);
    g.setColour (Colors::PINK_100);
    g.strokePath (mRightTrace.createPathWithRoundedCorners (1.0f), stroke);

    const auto right = (float) (mPlotX + mPlotWidth);
    const auto bottom = (float) (mPlotY + mPlotHeight);

    for (auto* trace : { &mLeftTrace, &mRightTrace })
    {
        trace->lineTo (right, bottom);
        trace->lineTo ((float) mPlotX, bottom);
        trace->closeSubPath();
    }

    g.setGradientFill (mLeftGradient);
    g.fillPath (mLeftTrace);
    g.setGradientFill (mRightGradient);
    g.fillPath (mRightTrace);
}
