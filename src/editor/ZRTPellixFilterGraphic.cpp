/*
 * Draws the node's combined low-pass and high-pass magnitude response as a path, one column per
 * pixel of width. resized builds a log-spaced frequency table as wide as the component and drops
 * the curves. stepFrame, reached from the vblank callback through advanceFrame, recomputes the
 * curves when the node's dirty flag is set or no curve exists yet, and reports whether a repaint
 * is due. paintOverChildren only strokes and fills the stored paths. mNeedsRepaint is the latch
 * shared by these steps, and only stepFrame clears it.
 */
#include "editor/ZRTPellixFilterGraphic.h"

#include "audio/dsp/ZRTPellixNode.h"
#include "definitions/ZRTInterfaceColors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Colors = ZRTInterfaceDefines::Colors;

ZRTPellixFilterGraphic::ZRTPellixFilterGraphic (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface)
{
    // Neither the graphic nor any child takes mouse clicks, so clicks go to the components behind
    // it.
    setInterceptsMouseClicks (false, false);
}

float ZRTPellixFilterGraphic::magnitudeToY (double magnitude, float height) noexcept
{
    const auto decibels = magnitude > 0.0 ? std::max (20.0 * std::log10 (magnitude), -100.0) : -100.0;
    const auto k = decibels + 12.0;
    // k puts +12 dB at 24, and s ramps from 0 to 48 over -36 .. +12 dB, clamped at both ends. For
    // example, magnitude 0.5 is about -6.02 dB, so k = 5.98, s = 29.98 and y is about 0.375 x
    // height.
    const auto s = k < -24.0 ? 0.0 : std::min (k, 24.0) + 24.0;
    return static_cast<float> (height - s * height / 48.0);
}

std::vector<double> ZRTPellixFilterGraphic::makeFrequencyTable (int count)
{
    // A negative count gives an empty table, and a count of 1 gives the single 20 Hz entry.
    std::vector<double> frequencies (static_cast<size_t> (std::max (0, count)), 20.0);

    if (count < 2)
        return frequencies;

    for (int i = 0; i < count; ++i)
        frequencies[static_cast<size_t> (i)] = 20.0 + 19980.0 * (std::pow (1000.0, (double) i / (double) (count - 1)) - 1.0) / 999.0;

    return frequencies;
}

void ZRTPellixFilterGraphic::resized()
{
    mClipPath.clear();
    // The clip is inset 1 px with a 15 px corner radius, and a size below 2 px clamps to an empty
    // rectangle.
    mClipPath.addRoundedRectangle (1.0f, 1.0f, (float) std::max (0, getWidth() - 2), (float) std::max (0, getHeight() - 2), 15.0f);

    // The table and magnitudes are rebuilt only on a width change. Magnitudes reset to flat unity,
    // and the emptied curves make the next stepFrame recompute.
    if (static_cast<size_t> (getWidth()) != mFrequencies.size())
    {
        mFrequencies = makeFrequencyTable (getWidth());
        mMagnitudes.assign (mFrequencies.size(), 1.0);
        // A new width needs new curves.
        mResponseCurve.clear();
        mComplementCurve.clear();
    }
    // The clip path changed even when the width did not, so a repaint is always requested.
    mNeedsRepaint = true;
}

bool ZRTPellixFilterGraphic::stepFrame (bool showing)
{
    // No work is done while hidden or without a prepared node, but the latch stays set so the
    // first live frame draws.
    if (! showing || mNode == nullptr || ! mNode->isNodePrepared())
    {
        // Shown again (or prepared again) it draws once, whatever changed meanwhile.
        mNeedsRepaint = true;
        return false;
    }

    if (mNode->isFilterDisplayDirty() || mResponseCurve.isEmpty())
    {
        _recomputeCurves();
        mNeedsRepaint = true;
    }

    // Hands out the pending request and clears it, so each request yields one repaint.
    return std::exchange (mNeedsRepaint, false);
}

void ZRTPellixFilterGraphic::onVBlankCallback()
{
    // The frame after a hidden stretch is forced to repaint even if the curves did not change.
    if (isFirstFrameAfterHidden())
        mNeedsRepaint = true;

    if (advanceFrame())
        repaint();
}

void ZRTPellixFilterGraphic::_recomputeCurves()
{
    // Taken before the coefficients are read: a change published after this is drawn next frame.
    mNode->consumeFilterDisplayDirty();

    const auto h = static_cast<float> (getHeight());
    mResponseCurve.clear();
    mComplementCurve.clear();
    // Both paths start 5 px left of the view on the bottom edge, so the curve's first point falls
    // outside the clip.
    mResponseCurve.startNewSubPath (-5.0f, h);
    mComplementCurve.startNewSubPath (-5.0f, h);

    const auto count = static_cast<unsigned long> (mMagnitudes.size());
    const auto sampleRate = mNode->getPreparedSampleRate();

    // The negated comparison also catches a NaN rate. A bypassed filter or an unusable rate draws
    // a flat 0 dB line.
    if (mNode->getLiveProperties().filterBypass.load() || ! (sampleRate > 0.0))
    {
        std::fill (mMagnitudes.begin(), mMagnitudes.end(), 1.0);
    }
    else
    {
        using Mode = ZRTIIRCoefficients::MagnitudeWriteMode;
        mNode->getLowPassDisplayCoefficients().getMagnitudeForFrequencyArray (mFrequencies.data(), mMagnitudes.data(), count,
                                                                              sampleRate, Mode::Replace);
        // The low-pass writes the array and the high-pass multiplies into it, so each entry is the
        // product of both responses.
        mNode->getHighPassDisplayCoefficients().getMagnitudeForFrequencyArray (mFrequencies.data(), mMagnitudes.data(), count,
                                                                               sampleRate, Mode::Multiply);
    }

    for (size_t x = 0; x < mMagnitudes.size(); ++x)
    {
        const auto m = mMagnitudes[x];
        mResponseCurve.lineTo (static_cast<float> (x), magnitudeToY (m, h));
        // The complement is a linear 1 - m, not a dB difference. At m = 0.5 both curves meet, and
        // at m = 1 the complement lies on the bottom edge.
        mComplementCurve.lineTo (static_cast<float> (x), magnitudeToY (1.0 - m, h));
    }
}

void ZRTPellixFilterGraphic::paintOverChildren (juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (mClipPath);

    // The clip is already set here, so an early return leaves the graphic blank.
    if (mResponseCurve.isEmpty() || mNode == nullptr || ! mNode->isNodePrepared())
        return;

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    if (mMultiBand)
    {
        g.setColour (Colors::MONO_300);
        g.strokePath (mComplementCurve, juce::PathStrokeType (1.0f));
    }

    g.setColour (Colors::PURPS_200);
    g.strokePath (mResponseCurve, juce::PathStrokeType (1.0f));

    // A copy of the response is closed along the bottom, from past the right edge back to the left
    // start, to make the filled area.
    auto area = mResponseCurve;
    area.lineTo (w + 1.0f, h);
    area.lineTo (-5.0f, h);
    area.closeSubPath();

    // The fill is strongest at y = 20 and fades to an alpha of 0x26 at a third of the span. It is
    // fully transparent from 54% of the span down to h + 20.
    juce::ColourGradient fill (Colors::PURPS_200.withAlpha (juce::uint8 (0x8C)), 0.0f, 20.0f,
                               Colors::PURPS_200.withAlpha (juce::uint8 (0)), 0.0f, h + 20.0f, false);
    fill.addColour (0.33, Colors::PURPS_200.withAlpha (juce::uint8 (0x26)));
    fill.addColour (0.54, Colors::PURPS_200.withAlpha (juce::uint8 (0)));
    g.setGradientFill (fill);
    g.fillPath (area);
}
