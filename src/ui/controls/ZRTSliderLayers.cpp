/*
 * Paints the tracks and thumbs of the slider styles, each as its own layer that draws inside
 * mBounds from the knob's current value. Shared helpers build rounded paths, inset tracks, grip
 * thumbs and meter tabs. Thumbs place themselves with valueX or valueY, which map the knob's value
 * proportion across mBounds. Layers that keep a ZRTNewShadows member can reuse its rendered shadow
 * between paints, while the large horizontal track renders a fresh one each time. The meter tracks
 * paint bar backgrounds and hold a ZRTSliderMeter child sized to the whole layer, which draws the
 * live levels over them.
 */
#include "ui/controls/ZRTSliderLayers.h"

#include "definitions/ZRTInterfaceColors.h"
#include "definitions/ZRTInterfaceFonts.h"
#include "ui/controls/ZRTParameterKnob.h"

namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;
namespace Fonts = ZRTInterfaceDefines::Fonts;

// Colours of the meter-thumb tabs: the outline stroke and the two ends of each tab's gradient.
const juce::Colour tabOutline { 0xFF2F353F };
const juce::Colour tabDark { 0xFF616C80 };
const juce::Colour tabLight { 0xFF909CB3 };

// Builds a path holding one rounded rectangle; every layer that fills, clips or shadows a rounded
// shape uses it.
juce::Path roundedPath (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

/** A filled rounded track with an inner shadow drawn over it (styles 7, 8, 12, 13). */
void paintInsetTrack (juce::Graphics& g, ZRTNewShadows& shadows, juce::Rectangle<float> bounds, float corner,
                      juce::Rectangle<int> area)
{
    // The track is filled first and the shadow rendered after, so the shadow lies on top of the
    // track; area is the knob's local bounds, over which the shadow is rendered.
    const auto path = roundedPath (bounds, corner);
    g.setColour (Colors::MONO_400);
    g.fillPath (path);
    shadows.setShadowMode (17);
    shadows.renderForPath (g, area, path);
}

/** The grip thumb of styles 6 and 9: a shadowed body, a dark core and four dots. */
void paintGripThumb (juce::Graphics& g, ZRTNewShadows& shadows, juce::Rectangle<int> area, float x, float bodyWidth,
                     float coreWidth, float height, float dotSize, float dotLeft, std::initializer_list<float> dotTops)
{
    // The body is centred on x and runs from the layer's top (y 0) down to height; for the small
    // thumb at x 50 it spans 46..54 across and 0..16 down.
    const auto body = roundedPath ({ x - bodyWidth * 0.5f, 0.0f, bodyWidth, height }, 4.0f);

    // Only a different body drops the cached shadow.
    if (! shadows.lastPath.isEmpty() && shadows.lastPath != body)
        shadows.isRendered = false;

    // Here the shadow is rendered before the body is filled, the reverse of the inset track.
    shadows.setShadowMode (18);
    shadows.renderForPath (g, area, body);
    g.setColour (Colors::MONO_400);
    g.fillPath (body);
    g.setColour (Colors::MONO_700);
    // The dark core runs the full height, centred on x; the dots are drawn over it, each at x plus
    // dotLeft, so a dot of dotSize sits about the centre line.
    g.fillRect (juce::Rectangle<float> (x - coreWidth * 0.5f, 0.0f, coreWidth, height));
    g.setColour (Colors::MONO_400);
    for (const auto top : dotTops)
        g.fillEllipse (x + dotLeft, top, dotSize, dotSize);
}

/** A tab of the meter thumbs: a rounded-on-one-side rectangle with a gradient and an outline. */
void paintTab (juce::Graphics& g, juce::Rectangle<float> r, bool roundTopLeft, bool roundTopRight, bool roundBottomLeft,
               bool roundBottomRight, juce::ColourGradient gradient)
{
    // Only the corners whose flags are set are rounded, with a 2-pixel radius; the outline is
    // stroked after the gradient fill so it stays visible on the edge.
    juce::Path tab;
    tab.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 2.0f, 2.0f, roundTopLeft, roundTopRight,
                             roundBottomLeft, roundBottomRight);
    g.setGradientFill (gradient);
    g.fillPath (tab);
    g.setColour (tabOutline);
    g.strokePath (tab, juce::PathStrokeType (1.0f));
}
} // namespace

float ZRTSliderLayerBase::getValueProportion() const
{
    // Maps the knob's current value through its own range and skew to 0..1; with no knob every
    // thumb sits at the start of its track.
    return mKnob != nullptr ? static_cast<float> (mKnob->valueToProportionOfLength (mKnob->getValue())) : 0.0f;
}

void ZRTSliderLayerBase::renderShadow (juce::Graphics& g, ZRTNewShadows& shadows, int mode, const juce::Path& path) const
{
    shadows.setShadowMode (mode);
    // The shadow covers the knob's whole area when there is a knob, otherwise only this layer's
    // bounds.
    shadows.renderForPath (g, mKnob != nullptr ? mKnob->getLocalBounds() : getLocalBounds(), path);
}

//==============================================================================
void ZRTSliderHorizontalSmallTrack::paint (juce::Graphics& g)
{
    // The shadow is rendered before the fill here, the reverse of the inset tracks.
    const auto path = roundedPath (mBounds, 4.0f);
    renderShadow (g, mShadows, 19, path);
    g.setColour (Colors::MONO_300);
    g.fillPath (path);
}

void ZRTSliderHorizontalLargeTrack::paint (juce::Graphics& g)
{
    const auto path = roundedPath (mBounds, 5.0f);
    ZRTNewShadows freshShadows; // rendered anew on every paint
    renderShadow (g, freshShadows, 19, path);
    g.setColour (Colors::MONO_300);
    g.fillPath (path);
}

// These three differ only in corner radius; they need a non-null knob, whose local bounds they
// pass as the shadow area.
void ZRTSliderVerticalSmallTrack::paint (juce::Graphics& g) { paintInsetTrack (g, mShadows, mBounds, 2.0f, mKnob->getLocalBounds()); }
void ZRTSliderVerticalMiniTrack::paint (juce::Graphics& g) { paintInsetTrack (g, mShadows, mBounds, 2.0f, mKnob->getLocalBounds()); }
void ZRTSliderHorizontalTinyTrack::paint (juce::Graphics& g) { paintInsetTrack (g, mShadows, mBounds, 2.5f, mKnob->getLocalBounds()); }

void ZRTSliderHorizontalDryWetTrack::paint (juce::Graphics& g)
{
    // The label takes the left 26 pixels over the full height and gets an ellipsis if it is too
    // long.
    g.setFont (Fonts::INTERTEXT_SM);
    g.setColour (Colors::MONO_100);
    g.drawText ("Dry", juce::Rectangle<float> (0.0f, 0.0f, 26.0f, static_cast<float> (getHeight())),
                juce::Justification::centredLeft, true);
    paintInsetTrack (g, mShadows, mBounds, 3.0f, mKnob->getLocalBounds());
}

//==============================================================================
void ZRTSliderHorizontalSmallThumb::paint (juce::Graphics& g)
{
    // The large grip below is the same shape at about one and a half times the size.
    paintGripThumb (g, mShadows, mKnob->getLocalBounds(), valueX(), 8.0f, 4.0f, 16.0f, 1.5f, -0.85f, { 3.0f, 6.0f, 9.0f, 12.0f });
}

void ZRTSliderHorizontalLargeThumb::paint (juce::Graphics& g)
{
    paintGripThumb (g, mShadows, mKnob->getLocalBounds(), valueX(), 12.0f, 8.0f, 24.0f, 2.0f, -1.3f, { 5.0f, 9.0f, 13.0f, 17.0f });
}

void ZRTSliderHorizontalTinyThumb::paint (juce::Graphics& g)
{
    // Clipping to the rounded track lets the 6-pixel thumb and its 2-pixel centre line be plain
    // rectangles that still follow the track's corners; x 10 gives a thumb over 7..13 and a line
    // over 9..11.
    const auto x = valueX();
    g.reduceClipRegion (roundedPath (mBounds, 2.5f));
    g.setColour (Colors::MONO_400);
    g.fillRect (juce::Rectangle<float> (x - 3.0f, mBounds.getY(), 6.0f, mBounds.getHeight()));
    g.setColour (Colors::MONO_300);
    g.fillRect (juce::Rectangle<float> (x - 1.0f, mBounds.getY(), 2.0f, mBounds.getHeight()));
}

namespace
{
// The vertical form of the tiny thumb: a 6-pixel band at y with a 2-pixel line through its middle,
// both as wide as the track and clipped to its rounded outline.
void paintVerticalLinesThumb (juce::Graphics& g, juce::Rectangle<float> bounds, float y)
{
    g.reduceClipRegion (roundedPath (bounds, 2.0f));
    g.setColour (Colors::MONO_300);
    g.fillRect (juce::Rectangle<float> (bounds.getX(), y - 3.0f, bounds.getWidth(), 6.0f));
    g.setColour (Colors::MONO_400);
    g.fillRect (juce::Rectangle<float> (bounds.getX(), y - 1.0f, bounds.getWidth(), 2.0f));
}
} // namespace

void ZRTSliderVerticalSmallThumb::paint (juce::Graphics& g) { paintVerticalLinesThumb (g, mBounds, valueY()); }
void ZRTSliderVerticalMiniThumb::paint (juce::Graphics& g) { paintVerticalLinesThumb (g, mBounds, valueY()); }

void ZRTSliderHorizontalDryWetThumb::paint (juce::Graphics& g)
{
    g.setColour (Colors::MONO_000);
    // A 4 by 18 pill centred on the value across and on the track's middle vertically.
    g.fillRoundedRectangle ({ valueX() - 2.0f, mBounds.getY() + mBounds.getHeight() * 0.5f - 9.0f, 4.0f, 18.0f }, 2.0f);
}

void ZRTSliderHorizontalMeterLargeThumb::paint (juce::Graphics& g)
{
    // x0 is the left edge of two 4-pixel-wide tabs centred on the value, one 6 tall just inside
    // the top, one just inside the bottom; their gradients run in opposite directions so the pair
    // mirror each other.
    const auto x0 = valueX() - 2.0f;
    const juce::Rectangle<float> top (x0, mBounds.getY() + 0.5f, 4.0f, 6.0f);
    const juce::Rectangle<float> bottom (x0, mBounds.getBottom() - 6.5f, 4.0f, 6.0f);
    paintTab (g, top, true, true, false, false, { tabDark, top.getTopLeft(), tabLight, top.getBottomRight(), false });
    paintTab (g, bottom, false, false, true, true, { tabLight, bottom.getTopLeft(), tabDark, bottom.getBottomRight(), false });
}

void ZRTSliderVerticalMeterLargeThumb::paint (juce::Graphics& g)
{
    // The same tabs turned sideways, 6 wide and 4 tall and centred on the value's y, spanning
    // 0.5..6.5 and 19.5..25.5 from the left of mBounds.
    const auto y0 = valueY() - 2.0f;
    const juce::Rectangle<float> left (mBounds.getX() + 0.5f, y0, 6.0f, 4.0f);
    const juce::Rectangle<float> right (mBounds.getX() + 19.5f, y0, 6.0f, 4.0f);
    const auto across = [] (juce::Rectangle<float> r, bool flip)
    {
        // The gradient runs horizontally over the tab's 6-pixel width; flip swaps its ends for the
        // right tab.
        return juce::ColourGradient (flip ? tabLight : tabDark, r.getX(), r.getY(), flip ? tabDark : tabLight, r.getX() + 6.0f, r.getY(), false);
    };
    paintTab (g, left, true, false, true, false, across (left, false));
    paintTab (g, right, false, true, false, true, across (right, true));
}

//==============================================================================
ZRTSliderMeterTrack::ZRTSliderMeterTrack (ZRTParameterKnob* knob)
    : ZRTSliderLayerBase (knob)
{
    // As a child, the meter paints after this layer and so draws its levels over the bar
    // backgrounds.
    addAndMakeVisible (mMeter);
}

void ZRTSliderMeterTrack::resized()
{
    // The meter fills the layer; its own resized then picks horizontal or vertical from this
    // shape.
    mMeter.setBounds (getLocalBounds());
}

void ZRTSliderMeterTrack::setBars (juce::Rectangle<float> upperOrLeft, juce::Rectangle<float> lowerOrRight)
{
    // Both copies are kept equal: this layer paints backgrounds at mFirstBar and mSecondBar, and
    // the meter draws levels in mLeftBar and mRightBar.
    mFirstBar = mMeter.mLeftBar = upperOrLeft;
    mSecondBar = mMeter.mRightBar = lowerOrRight;
}

void ZRTSliderMeterTrack::paint (juce::Graphics& g)
{
    g.setColour (Colors::MONO_700);
    g.fillRect (mFirstBar);
    g.fillRect (mSecondBar);
}

void ZRTSliderHorizontalMeterLargeTrack::paint (juce::Graphics& g)
{
    // Unlike the base paint, this ignores the stored bars and fills 5-pixel bars at the top and
    // bottom of mBounds in mBarColour, with coordinates truncated to whole pixels.
    const auto x = static_cast<int> (mBounds.getX());
    const auto width = static_cast<int> (mBounds.getWidth());
    g.setColour (mBarColour);
    g.fillRect (x, static_cast<int> (mBounds.getY()), width, 5);
    g.fillRect (x, static_cast<int> (mBounds.getBottom() - 5.0f), width, 5);
}
