/*
 * Plots two scrolling traces from a node's first two scope lanes. Each frame, stepFrame pulls
 * value pairs and shifts them, as y positions, into two column queues with one column per pixel of
 * width. paint then brings a cached trace image up to date. Where the scale and size allow, that
 * image moves left by the new columns and only its edges are redrawn; otherwise the whole image is
 * redrawn. resized resets the columns and marks the image stale, and mPendingScroll counts the
 * columns taken since the image was last updated.
 */
#include "editor/ZRTEffectMorphingLFODisplay.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTProcessorInterface.h"
#include "definitions/ZRTInterfaceColors.h"

#include <algorithm>
#include <cmath>

namespace Colors = ZRTInterfaceDefines::Colors;

ZRTEffectMorphingLFODisplay::ZRTEffectMorphingLFODisplay (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface)
{
    setInterceptsMouseClicks (false, false);
    getComponentShadow().setShadowActive (false);
}

float ZRTEffectMorphingLFODisplay::valueToY (float value) const noexcept
{
    // Maps 0..1 inside a 5-pixel inset at top and bottom. With a height of 100 (plot height 98),
    // value 1 gives y 6 and value 0 gives y 94.
    return static_cast<float> (mPlotHeight - 10) * (1.0f - value) + static_cast<float> (mPlotY + 5);
}

int ZRTEffectMorphingLFODisplay::pullQueuedValues()
{
    auto* processorInterface = getProcessorInterface();
    auto* graph = processorInterface != nullptr ? processorInterface->getAudioGraphManagerInterface() : nullptr;
    auto* node = graph != nullptr ? graph->getNodeProcessor (mNodeID) : nullptr;

    // Before the first resize, or at zero width, the columns are empty and nothing is taken, so
    // the values stay in the lanes.
    if (node == nullptr || node->mScopeLanes.size() < 2 || mLeftColumns.empty())
        return 0;

    auto& left = node->mScopeLanes[0];
    auto& right = node->mScopeLanes[1];
    // Only as many pairs as both lanes hold, so the left and right columns stay in step.
    const auto waiting = std::min (left.getNumReadable(), right.getNumReadable());
    int taken = 0;

    for (int i = 0; i < waiting; ++i)
    {
        float l = 0.0f, r = 0.0f;

        // The writer may overwrite values meanwhile: a pair only counts when both were there.
        if (! left.pop (l) || ! right.pop (r))
            break;

        // Dropping the oldest column for each new one keeps the column count equal to the width
        // set by resized.
        mLeftColumns.pop_front();
        mLeftColumns.push_back (valueToY (juce::jlimit (0.0f, 1.0f, l)));
        mRightColumns.pop_front();
        mRightColumns.push_back (valueToY (juce::jlimit (0.0f, 1.0f, r)));
        ++taken;
        ++mPendingScroll;
    }

    return taken;
}

// While hidden nothing is pulled, so the values wait in the lanes until the display shows again.
bool ZRTEffectMorphingLFODisplay::stepFrame (bool showing)
{
    if (! showing)
        return false;

    // With audio stopped nothing arrives: the last picture stays without being drawn again.
    const auto changed = pullQueuedValues() > 0 || mTracesChanged;
    mTracesChanged = false;
    return changed;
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
    // The clip is inset by one pixel on each side, with its size clamped to zero for widths under
    // 2.
    mClipPath.addRoundedRectangle (1.0f, 1.0f, (float) std::max (0, w - 2), (float) std::max (0, h - 2), 14.95f);

    mPlotX = 0;
    mPlotY = 1;
    mPlotWidth = w;
    mPlotHeight = h - 2;
    // Equals valueToY (0.5): a height of 100 gives 88 * 0.5 + 1 + 5 = 50.
    mMidline = static_cast<float> (mPlotHeight - 10) * 0.5f + static_cast<float> (mPlotY) + 5.0f;

    // A resize drops the history: every column restarts at the midline, and both flags force a
    // full repaint and a full image redraw.
    mLeftColumns.assign (static_cast<size_t> (std::max (0, w)), mMidline);
    mRightColumns.assign (static_cast<size_t> (std::max (0, w)), mMidline);
    mTracesChanged = true;
    mTraceImageStale = true;

    const auto top = static_cast<float> (mPlotY);
    const auto bottom = static_cast<float> (mPlotY + mPlotHeight);
    mLeftGradient = juce::ColourGradient (Colors::BLUE_100.withAlpha (juce::uint8 (0x80)), 0.0f, top,
                                          Colors::BLUE_100.withAlpha (juce::uint8 (0)), 0.0f, bottom, false);
    mRightGradient = juce::ColourGradient (Colors::PINK_100.withAlpha (juce::uint8 (0x80)), 0.0f, top,
                                           Colors::PINK_100.withAlpha (juce::uint8 (0)), 0.0f, bottom, false);

    // Room for about one line segment per column at three floats each, plus the closing edges,
    // before the path is built each frame.
    mLeftTrace.preallocateSpace (3 * w + 8);
    mRightTrace.preallocateSpace (3 * w + 8);
}

void ZRTEffectMorphingLFODisplay::_buildTrace (juce::Path& trace, const std::deque<float>& columns, int first, int end) const
{
    trace.clear();

    // The vertex of column i: the first column's own value, then the middle between neighbours.
    const auto vertexY = [&columns] (size_t i) { return i == 0 ? columns[0] : (columns[i - 1] + columns[i]) * 0.5f; };

    // One vertex per pixel: x is the plot's x plus the column index.
    trace.startNewSubPath ((float) (mPlotX + first), vertexY ((size_t) first));

    for (int i = first + 1; i < end; ++i)
        trace.lineTo ((float) (mPlotX + i), vertexY ((size_t) i));
}

int ZRTEffectMorphingLFODisplay::getNumVertices() const noexcept
{
    // Zero before the first resize or at zero width, which paint takes as nothing to draw.
    return (int) std::min (mLeftColumns.size(), (size_t) std::max (0, mPlotWidth));
}

void ZRTEffectMorphingLFODisplay::_drawTraces (juce::Graphics& g, int firstColumn, int endColumn)
{
    // A band is drawn from a few vertices beyond it on both sides, so that inside the band the
    // joins, rounded corners and fill edges are those of the whole trace.
    constexpr int margin = 4;
    const auto count = getNumVertices();
    // The band 0..4 is built from vertices 0..8; the clip the caller sets keeps only the band
    // itself.
    const auto first = std::max (0, firstColumn - margin);
    const auto end = std::min (count, endColumn + margin);

    // A band with no vertex in reach draws nothing.
    if (end - first < 1)
        return;

    _buildTrace (mLeftTrace, mLeftColumns, first, end);
    _buildTrace (mRightTrace, mRightColumns, first, end);

    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (Colors::TEAL_200);
    g.strokePath (mLeftTrace.createPathWithRoundedCorners (1.0f), stroke);
    g.setColour (Colors::PINK_100);
    g.strokePath (mRightTrace.createPathWithRoundedCorners (1.0f), stroke);

    // The whole trace closes to the plot's bottom right corner; a band that stops short closes
    // straight down, outside the band.
    const auto right = end == count ? (float) (mPlotX + mPlotWidth) : (float) (mPlotX + end - 1);
    const auto bottom = (float) (mPlotY + mPlotHeight);

    // The same paths that were just stroked are extended down to the bottom and closed, so the
    // fill follows the stroked line exactly.
    for (auto* trace : { &mLeftTrace, &mRightTrace })
    {
        trace->lineTo (right, bottom);
        trace->lineTo ((float) (mPlotX + first), bottom);
        trace->closeSubPath();
    }

    g.setGradientFill (mLeftGradient);
    g.fillPath (mLeftTrace);
    g.setGradientFill (mRightGradient);
    g.fillPath (mRightTrace);
}

void ZRTEffectMorphingLFODisplay::_updateTraceImage (float scale)
{
    const auto count = getNumVertices();
    // The image is sized in physical pixels: a width of 300 at scale 2 gives 600.
    const auto imageWidth = juce::roundToInt ((float) getWidth() * scale);
    const auto imageHeight = juce::roundToInt ((float) getHeight() * scale);
    // At fractional scales such as 1.5, scrolling would move by partial pixels, so every change
    // redraws the whole image.
    const auto wholePixels = scale >= 1.0f && juce::approximatelyEqual (scale, std::round (scale));
    const auto sameImage = mTraceImage.isValid() && mTraceImage.getWidth() == imageWidth
                           && mTraceImage.getHeight() == imageHeight && juce::approximatelyEqual (scale, mTraceImageScale);

    // The traces only scroll: at a whole-pixel scale the picture moves by whole pixels, and only
    // the newest columns (and the oldest, where the trace starts) are drawn again.
    constexpr int redrawnEdge = 4;
    // Scrolling also needs more vertices than the shift plus both redrawn edges: with 300
    // vertices, a pending scroll of 292 already forces a full redraw.
    const auto canScroll = sameImage && ! mTraceImageStale && wholePixels && mPendingScroll + 2 * redrawnEdge < count;

    // Nothing new arrived and nothing is stale, so the image stays as it is.
    if (canScroll && mPendingScroll == 0)
        return;

    if (! sameImage)
    {
        // A zero width or height leaves an invalid image, and paint then draws nothing.
        mTraceImage = imageWidth > 0 && imageHeight > 0
                          ? juce::Image (juce::Image::ARGB, imageWidth, imageHeight, true, juce::SoftwareImageType())
                          : juce::Image();
        mTraceImageScale = scale;
    }

    if (! mTraceImage.isValid())
        return;

    juce::Graphics g (mTraceImage);
    // Drawing uses component coordinates scaled to the image's physical pixels.
    g.addTransform (juce::AffineTransform::scale (scale));

    if (! canScroll)
    {
        mTraceImage.clear (mTraceImage.getBounds());
        _drawTraces (g, 0, count);
    }
    else
    {
        const auto pixelScale = juce::roundToInt (scale);
        const auto shift = mPendingScroll * pixelScale;
        // Moves the image left by the new columns in physical pixels: 3 new columns at scale 2
        // shift it by 6.
        mTraceImage.moveImageSection (0, 0, shift, 0, imageWidth - shift, imageHeight);

        // The former last vertex, now inside the trace, gets its join and loses the closing edge.
        const auto newFrom = std::max (0, count - 1 - mPendingScroll - redrawnEdge);
        // The left band is redrawn because the trace's first vertex takes its own column's value,
        // which has changed after the scroll.
        for (const auto band : { juce::Range<int> (0, redrawnEdge), juce::Range<int> (newFrom, mPlotWidth) })
        {
            // The clear works in physical pixels, while the clip below is in component coordinates
            // because of the scale transform.
            mTraceImage.clear ({ band.getStart() * pixelScale, 0, band.getLength() * pixelScale, imageHeight });
            const juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (band.getStart(), 0, band.getLength(), getHeight());
            _drawTraces (g, band.getStart(), band.getEnd());
        }
    }

    // Reset only after the image has taken the scroll, so columns pulled during later frames add
    // up until the next paint.
    mPendingScroll = 0;
    mTraceImageStale = false;
}

void ZRTEffectMorphingLFODisplay::paint (juce::Graphics& g)
{
    if (getNumVertices() == 0)
        return;

    // The scale comes from the graphics context, so a change in pixel density makes a new image at
    // the new size.
    _updateTraceImage (g.getInternalContext().getPhysicalPixelScaleFactor());

    if (! mTraceImage.isValid())
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    // The image covers the local bounds at the context's scale, so it maps one to one to physical
    // pixels, clipped to the rounded outline.
    g.reduceClipRegion (mClipPath);
    g.drawImage (mTraceImage, getLocalBounds().toFloat());
}
