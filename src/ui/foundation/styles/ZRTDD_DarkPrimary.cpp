/*
 * Paints the default dropdown container. The pill is filled with a vertical dark gradient and
 * stroked one pixel wide with a lighter-to-darker gradient, then the shared overlay is drawn over
 * it.
 */
#include "ui/foundation/styles/ZRTDD_DarkPrimary.h"

#include "definitions/ZRTInterfaceDefines.h"

namespace Colors = ZRTInterfaceDefines::Colors;

namespace
{
juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom, int width, int height)
{
    // The gradient runs straight down the integer middle column, e.g. x = 50 for a width of 101,
    // and both ends are made opaque.
    const auto x = (float) (width / 2);
    return { top.withAlpha ((juce::uint8) 0xFF), x, 0.0f, bottom.withAlpha ((juce::uint8) 0xFF), x, (float) height, false };
}
} // namespace

ZRTDD_DarkPrimary::ZRTDD_DarkPrimary()
{
    textInset = 15;
    justification = juce::Justification::centredLeft;
}

void ZRTDD_DarkPrimary::paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path outline, bool,
                                        juce::String, ZRTProcessorInterface*)
{
    const auto width = bounds.getWidth();
    const auto height = bounds.getHeight();

    // The fill and stroke are skipped for an empty pill or an empty clip, but the overlay is still
    // painted.
    if (! outline.isEmpty() && ! g.getClipBounds().isEmpty())
    {
        g.setGradientFill (verticalGradient (Colors::MONO_600, Colors::MONO_700, width, height));
        g.fillPath (outline);

        g.setGradientFill (verticalGradient (Colors::MONO_400, Colors::MONO_600, width, height));
        g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    paintOverlay (g, bounds);
}
