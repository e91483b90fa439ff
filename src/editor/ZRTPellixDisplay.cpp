/*
 * Draws a chorus node's voices as taps in two rows, the left channel on top and the right below.
 * Each tap is a thin bar at an x given by its delay and, when feedback is above zero, a fading
 * tail to its right. Each vertical blank reads a snapshot of the engine's atomics; when it draws
 * differently from the last one, only the row bands that cover the old and new tap areas are
 * repainted. paint draws from the stored snapshot under one rounded clip path built in resized,
 * which also rebuilds the two colour ramps and the stored tap areas.
 */
#include "editor/ZRTPellixDisplay.h"

#include "audio/dsp/ZRTPellixNode.h"
#include "definitions/ZRTInterfaceColors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Colors = ZRTInterfaceDefines::Colors;

ZRTPellixDisplay::Snapshot ZRTPellixDisplay::Snapshot::readFrom (const ZRTChorusDisplayState& state) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    Snapshot s;
    // Each field is loaded relaxed and on its own; capping the count at maxVoices keeps the loop
    // inside the arrays.
    s.numVoices = std::min (state.numVoices.load (relaxed), ZRTChorusDisplayState::maxVoices);
    s.smoothMode = state.smoothMode.load (relaxed) != 0;
    s.feedback = state.feedbackAmount.load (relaxed);
    s.modDepth = state.modDepth.load (relaxed);
    s.maxTapSeconds = state.maxDelay.load (relaxed);

    for (std::size_t v = 0; v < s.numVoices; ++v)
    {
        s.delayLeft[v] = state.voiceDelayLeft[v].load (relaxed);
        s.delayRight[v] = state.voiceDelayRight[v].load (relaxed);
    }

    return s;
}

bool ZRTPellixDisplay::Snapshot::drawsLike (const Snapshot& other) const noexcept
{
    // Exact float comparison: any change at all counts as a different picture; voices beyond
    // numVoices are not compared.
    if (numVoices != other.numVoices || smoothMode != other.smoothMode || feedback != other.feedback
        || modDepth != other.modDepth || maxTapSeconds != other.maxTapSeconds)
        return false;

    for (std::size_t v = 0; v < numVoices; ++v)
        if (delayLeft[v] != other.delayLeft[v] || delayRight[v] != other.delayRight[v])
            return false;

    return true;
}

ZRTPellixDisplay::ZRTPellixDisplay (ZRTProcessorInterface* processorInterface, ZRTPellixNode* node)
    : ZRTComponent (processorInterface), mNode (node)
{
    // Neither the display nor any child takes mouse clicks, so they pass to the components
    // beneath.
    setInterceptsMouseClicks (false, false);
}

float ZRTPellixDisplay::tailOpacityFor (std::size_t numVoices) noexcept
{
    // One voice or none keeps 0.25; more voices dim the tails, e.g. 3 voices give 0.25 / sqrt(2) ≈
    // 0.177 and 7 voices give 0.125.
    if (numVoices < 2)
        return 0.25f;

    return 0.25f / std::sqrt ((static_cast<float> (numVoices) + 1.0f) * 0.5f);
}

float ZRTPellixDisplay::zoomFor (float modDepth) noexcept
{
    // Depths up to 0.5 zoom by 2; above that the zoom falls linearly to 1 at depth 1, e.g. 0.75
    // gives 1.5.
    return modDepth <= 0.5f ? 2.0f : 3.0f - 2.0f * modDepth;
}

float ZRTPellixDisplay::tapX (float delaySeconds, float maxTapSeconds, float modDepth, float width) noexcept
{
    const auto span = maxTapSeconds - minimumTapSeconds;

    // A span of zero, a negative span, a NaN span or a non-finite delay puts the tap at the left
    // margin of 7.
    if (! (span > 0.0f) || ! std::isfinite (delaySeconds))
        return 7.0f;

    // minimumTapSeconds maps to 7 and maxTapSeconds to (width - 7) * zoom, so with zoom 2 on a
    // 207-pixel view, a delay halfway along the span lands at 7 + 0.5 * (400 - 7) = 203.5.
    return 7.0f + (delaySeconds - minimumTapSeconds) * ((width - 7.0f) * zoomFor (modDepth) - 7.0f) / span;
}

float ZRTPellixDisplay::rampPositionFor (std::size_t voice, std::size_t numVoices) noexcept
{
    if (numVoices == 0)
        return 0.0f;

    // Positions run from 0 up to 1 and back: with 4 voices they are 0, 0.5, 1, 0.5.
    const auto p = 2.0f * static_cast<float> (voice) / static_cast<float> (numVoices);
    return p > 1.0f ? 2.0f - p : p;
}

juce::Colour ZRTPellixDisplay::tapColourFor (std::size_t voice, std::size_t numVoices, bool smoothMode) const
{
    const auto& ramp = smoothMode ? mSmoothRamp : mGlassRamp;
    return ramp.getColourAtPosition (static_cast<double> (rampPositionFor (voice, numVoices)));
}

bool ZRTPellixDisplay::hasLiveNode() const noexcept
{
    return mNode != nullptr && mNode->isNodePrepared();
}

bool ZRTPellixDisplay::advanceFrame()
{
    return stepFrame (isShowingInFrame());
}

bool ZRTPellixDisplay::stepFrame (bool showing)
{
    // A hidden display or an unprepared node skips the read and requests no repaint.
    if (! showing || ! hasLiveNode())
        return false;

    const auto engine = Snapshot::readFrom (mNode->getEngineDisplay());
    // An unchanged picture requests nothing, and the stored areas stay those currently drawn.
    if (mFrameSnapshot.has_value() && mFrameSnapshot->drawsLike (engine))
        return false;

    // Only where taps were and where they are now, one band per channel's row: the rest of the
    // well stays as it is and the backplate under it is not drawn again. Each area the window's
    // clip holds costs every drawing under it, so the areas of a row are joined into one.
    auto before = mFrameSnapshot.has_value() ? std::move (mFrameTapAreas) : juce::RectangleList<int> (getLocalBounds());
    mFrameTapAreas = tapAreasFor (engine);
    mFrameSnapshot = engine;
    const auto& now = mFrameTapAreas;

    // The top band is the upper half; the bottom band takes the odd pixel when the height is odd.
    const auto half = getHeight() / 2;
    for (const auto& row : { juce::Rectangle<int> (0, 0, getWidth(), half), juce::Rectangle<int> (0, half, getWidth(), getHeight() - half) })
    {
        // Old and new areas are joined and clipped to the row, and the bounds of what remains are
        // repainted, so each row costs one repaint at most.
        juce::RectangleList<int> inRow (before);
        inRow.add (now);
        inRow.clipTo (row);
        if (! inRow.isEmpty())
            repaint (inRow.getBounds());
    }

    // True whenever the snapshot changed, even when neither row had an area to repaint.
    return true;
}

juce::RectangleList<int> ZRTPellixDisplay::tapAreasFor (const Snapshot& engine) const
{
    juce::RectangleList<int> areas;
    const auto w = static_cast<float> (getWidth());
    const auto half = static_cast<float> (getHeight()) / 2.0f;
    const auto barHeight = half - 14.0f;
    // The same tail length as in _paintTap: feedback 0.5 on a 200-pixel view gives 2 + 0.5 * 98 =
    // 51 pixels.
    const auto tailLength = engine.feedback > 0.0f ? 2.0f + engine.feedback * (w / 2.0f - 2.0f) : 0.0f;
    constexpr float softEdge = 2.0f;

    for (std::size_t v = 0; v < engine.numVoices; ++v)
    {
        for (unsigned long channel = 0; channel < 2; ++channel)
        {
            const auto delay = channel == 0 ? engine.delayLeft[v] : engine.delayRight[v];
            const auto x = tapX (delay, engine.maxTapSeconds, engine.modDepth, w);
            const auto top = channel == 0 ? 7.0f : half + 7.0f;
            // right covers at least the bar's right edge at x + 1 and, with feedback, the tail's
            // end at x - 2 + tailLength.
            const auto right = std::max (x + 1.0f, x - 2.0f + tailLength);
            // A non-finite position makes the whole view the area, so the next step clears
            // everything.
            if (! std::isfinite (x) || ! std::isfinite (right))
                return juce::RectangleList<int> (getLocalBounds());

            // Expanded by 2 pixels for antialiased edges, then rounded outward to whole pixels.
            areas.add (juce::Rectangle<float>::leftTopRightBottom (x - 2.0f, top, right, top + barHeight)
                           .expanded (softEdge)
                           .getSmallestIntegerContainer());
        }
    }

    return areas;
}

void ZRTPellixDisplay::onVBlankCallback()
{
    advanceFrame();
}

void ZRTPellixDisplay::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    mClipPath.clear();
    // Only the top-left and bottom-left corners are rounded.
    mClipPath.addRoundedRectangle (0.0f, 0.0f, w, h, 7.0f, 7.0f, true, false, true, false);

    // Both ramps run from 0 to 1, so rampPositionFor's value serves directly as the ramp position.
    mSmoothRamp = juce::ColourGradient (Colors::PURPS_200, 0.0f, 0.0f, Colors::BLUE_200, 1.0f, 0.0f, false);
    mGlassRamp = juce::ColourGradient (Colors::TEAL_100, 0.0f, 0.0f, Colors::BLUE_200, 1.0f, 0.0f, false);

    // The taps' areas depend on the size: the next step must clear them where they are now drawn.
    if (mFrameSnapshot.has_value())
        mFrameTapAreas = tapAreasFor (*mFrameSnapshot);
}

void ZRTPellixDisplay::paint (juce::Graphics& g)
{
    if (! hasLiveNode())
        return;

    // Before the first frame step the engine is read directly; after it, painting uses the
    // snapshot that stepFrame stored, so what is drawn matches the stored areas.
    const auto engine = mFrameSnapshot.has_value() ? *mFrameSnapshot : Snapshot::readFrom (mNode->getEngineDisplay());
    // Stored for _paintTap, which reads it for every tail in this paint.
    mTailOpacity = tailOpacityFor (engine.numVoices);

    // One clip for all taps: turning the rounded outline into a clip region costs more than
    // drawing a tap, and every tap is clipped alike.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (mClipPath);

    for (std::size_t v = 0; v < engine.numVoices; ++v)
    {
        _paintTap (g, engine, engine.delayLeft[v], 0, v);
        _paintTap (g, engine, engine.delayRight[v], 1, v);
    }
}

void ZRTPellixDisplay::_paintTap (juce::Graphics& g, const Snapshot& engine, float delaySeconds, unsigned long channel,
                                  unsigned long voice)
{
    const auto w = static_cast<float> (getWidth());
    const auto half = static_cast<float> (getHeight()) / 2.0f;
    const auto top = channel == 0 ? 7.0f : half + 7.0f;
    const auto barHeight = half - 14.0f;
    const auto x = tapX (delaySeconds, engine.maxTapSeconds, engine.modDepth, w);
    const auto colour = tapColourFor (voice, engine.numVoices, engine.smoothMode);

    if (engine.feedback > 0.0f)
    {
        const auto length = 2.0f + engine.feedback * (w / 2.0f - 2.0f);
        // An opacity of 1 or more becomes 255; otherwise it is rounded, e.g. 0.125 gives 32.
        const auto alpha = mTailOpacity >= 1.0f ? juce::uint8 (255) : static_cast<juce::uint8> (std::lround (mTailOpacity * 255.0f));
        // The tail fades from the tail opacity at x - 1 to transparent at its end.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (alpha), x - 1.0f, top, colour.withAlpha (juce::uint8 (0)),
                                                 x - 1.0f + length, top, false));
        g.fillRoundedRectangle (x - 2.0f, top, length, barHeight, 2.0f);
    }

    g.setColour (colour);
    // The solid bar, 2 pixels wide from x - 1, drawn over the start of the tail.
    g.fillRoundedRectangle (x - 1.0f, top, 2.0f, barHeight, 2.0f);
}
