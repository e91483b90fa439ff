#pragma once

#include "ui/foundation/ZRTComponent.h"

#include <deque>

class ZRTProcessorNodeBase;

/** The modulation column's LFO scope: the node's left and right LFO outputs as two scrolling
    traces, one pixel column per value the node published, with a fading fill below each.

    Every value that arrived since the last frame scrolls the traces by one pixel (up to the
    node's queue capacity); with no values (audio stopped) the last trace stays and is not drawn
    again. Message thread only; the queues are lock-free on the audio side. */
class ZRTEffectMorphingLFODisplay : public ZRTComponent
{
public:
    explicit ZRTEffectMorphingLFODisplay (ZRTProcessorInterface* processorInterface);

    void setNodeID (int nodeID) noexcept { mNodeID = nodeID; }
    int getNodeID() const noexcept { return mNodeID; }

    /** Takes every value waiting in both of the node's LFO queues (as many as the shorter one
        holds) into the traces; returns how many columns scrolled. A missing node, or one without
        two queues, takes nothing. */
    int pullQueuedValues();

    /** The y of an LFO value (0..1, 1 at the top) in the plot area. */
    float valueToY (float value) const noexcept;

    float getMidline() const noexcept { return mMidline; }
    const std::deque<float>& getColumns (int channel) const noexcept { return channel == 0 ? mLeftColumns : mRightColumns; }

    /** The frame step the display refresh runs: takes the values that arrived and says whether
        the scope wants repainting (only when the traces scrolled, or once after they were reset). */
    bool advanceFrame() { return stepFrame (isShowingInFrame()); }
    /** The frame step for a scope that is (or is not) showing. */
    bool stepFrame (bool showing);

    void onVBlankCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** The trace's vertices `first` to `end` (exclusive) as one open path. */
    void _buildTrace (juce::Path& trace, const std::deque<float>& columns, int first, int end) const;
    /** Strokes and fills both traces where they cross the columns `first` to `end`. */
    void _drawTraces (juce::Graphics& g, int firstColumn, int endColumn);
    /** Brings the picture of the traces up to date for a context of this physical scale. */
    void _updateTraceImage (float scale);
    int getNumVertices() const noexcept;

    int mNodeID = 0;
    juce::Path mClipPath;
    juce::Path mLeftTrace, mRightTrace;
    juce::ColourGradient mLeftGradient, mRightGradient;
    int mPlotX = 0, mPlotY = 0, mPlotWidth = 0, mPlotHeight = 0;
    std::deque<float> mLeftColumns, mRightColumns;
    float mMidline = 0.0f;
    bool mTracesChanged = true;

    // The traces drawn at the screen's pixel scale (without the rounded clip), scrolled as new
    // values arrive: a frame draws a few columns instead of both traces.
    juce::Image mTraceImage;
    float mTraceImageScale = 0.0f;
    int mPendingScroll = 0;
    bool mTraceImageStale = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTEffectMorphingLFODisplay)
};
