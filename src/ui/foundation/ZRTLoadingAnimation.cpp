/*
 * Draws a ring of dots whose bright head steps around once per cycle. resized lays out the dot
 * rectangles once per size. Each refresh callback advances the elapsed time and wraps it into one
 * cycle. paint asks the static colour function for each dot at that time.
 */
#include "ui/foundation/ZRTLoadingAnimation.h"

#include "definitions/ZRTInterfaceDefines.h"

#include <cmath>

namespace Colors = ZRTInterfaceDefines::Colors;

namespace
{
/** The remainder in 0 .. divisor - 1 for negative values too. */
int wrapIndex (int value, int divisor) noexcept
{
    // The remainder is taken twice, so negative values wrap too: wrapIndex (-1, 8) gives 7 where
    // -1 % 8 gives -1.
    return ((value % divisor) + divisor) % divisor;
}
} // namespace

ZRTLoadingAnimation::ZRTLoadingAnimation (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface)
{
    setInterceptsMouseClicks (false, false);
}

void ZRTLoadingAnimation::startAnimation()
{
    elapsedMs = 0.0f;
    // Registers for the per-frame callbacks that advance the cycle.
    setCallVBlankCallback (true);
    repaint();
}

void ZRTLoadingAnimation::stopAnimation()
{
    setCallVBlankCallback (false);
}

void ZRTLoadingAnimation::resized()
{
    // The ring of dot centres is inset by half a dot on each side: a 48 by 48 box with 12-pixel
    // dots gives radius 18 and a top dot centred at (24, 6).
    const auto radius = ((float) juce::jmin (getWidth(), getHeight()) - dotSize) / 2.0f;
    const auto centreX = (float) getWidth() * 0.5f;
    const auto centreY = (float) getHeight() * 0.5f;

    for (int k = 0; k < numDots; ++k)
    {
        // Dot 0 is at the top. With sin on x and minus cos on y, in y-down coordinates, the index
        // increases clockwise.
        const auto angle = (float) k * juce::MathConstants<float>::twoPi / (float) numDots;
        const juce::Point<float> centre { centreX + radius * std::sin (angle), centreY - radius * std::cos (angle) };
        dotBounds[(size_t) k] = juce::Rectangle<float> (dotSize, dotSize).withCentre (centre);
    }
}

void ZRTLoadingAnimation::onVBlankCallback()
{
    // A hidden animation neither repaints nor advances, so it resumes where it stopped.
    if (! isShowingInFrame())
        return;

    repaint();
    elapsedMs += (float) getFrameIntervalMilliseconds();

    // The loop wraps the time into one cycle even after several cycles' worth of time is added at
    // once.
    while (elapsedMs >= cycleMilliseconds)
        elapsedMs -= cycleMilliseconds;
}

int ZRTLoadingAnimation::getHeadIndex (float elapsedMilliseconds)
{
    // For example, 300 ms gives 2.4 steps, so the head is dot 2.
    return wrapIndex ((int) std::floor (elapsedMilliseconds / cycleMilliseconds * (float) numDots), numDots);
}

juce::Colour ZRTLoadingAnimation::getDotColour (int index, float elapsedMilliseconds)
{
    const auto steps = elapsedMilliseconds / cycleMilliseconds * (float) numDots;
    const auto head = getHeadIndex (elapsedMilliseconds);

    if (index == head)
        return Colors::MONO_100;

    // One minus the fractional part of the step falls from 1 to 0 as the step goes on: 0.6 at 300
    // ms.
    const auto fraction = juce::jlimit (0.0f, 1.0f, std::floor (steps) - steps + 1.0f);
    // The distance from the head runs from 1 to 7. With the fraction, t runs from 0.125 to 1, and
    // the dot just behind the head is brightest. At 300 ms, dot 1 has t = (7 + 0.6) × 0.125 = 0.95
    // and is mixed about 86 percent towards MONO_100 by the cube.
    const auto t = ((float) wrapIndex (index - head, numDots) + fraction) * 0.125f;
    return Colors::MONO_400.interpolatedWith (Colors::MONO_100, t * t * t);
}

void ZRTLoadingAnimation::paint (juce::Graphics& g)
{
    for (int k = 0; k < numDots; ++k)
    {
        g.setColour (getDotColour (k, elapsedMs));
        g.fillEllipse (dotBounds[(size_t) k]);
    }
}
