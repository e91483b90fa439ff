/*
 * Paints the rotary knob faces as layered vector graphics around a fixed centre in the knob's own
 * coordinates. Each paint first calls updateValue, which turns the knob's value into a proportion
 * and an angle. The proportion turns the conic caps; the angle aims the pointer and, on the gear
 * face, turns the gear. Drop shadows come from up to three ZRTNewShadows sets filled in the
 * constructors, and renderShadow drops a set's cached image whenever its outline or the knob's
 * size changes. Faces paint back to front, so the pointer is always drawn last.
 */
#include "ui/controls/ZRTRotaryKnobFaces.h"

#include "BinaryData.h"
#include "core/ZRTLogger.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "ui/controls/ZRTParameterKnob.h"
#include "ui/foundation/ZRTGraphicHelpers.h"
#include "ui/foundation/ZRTSvg.h"

#include <numbers>

namespace Colors = ZRTInterfaceDefines::Colors;

namespace
{

// The rim highlights and the pointer are the same on every face.
const juce::Colour lowerRimHighlight { 0xB29280FE };
// The upper colour goes to the crescent at 5π/4 and to copies shifted up and left by half a pixel;
// the lower colour goes to the crescent at π/4 and to copies shifted the other way.
const juce::Colour upperRimHighlight { 0xFFA3AEC2 };

/** The top-left corner of a disc of diameter `diameter` around `centre`. */
juce::Point<float> discOrigin (juce::Point<float> centre, float diameter)
{
    // Example: centre (52, 53) and diameter 44 give (30, 31).
    return { centre.x - diameter / 2.0f, centre.y - diameter / 2.0f };
}
} // namespace

//==============================================================================
ZRTRotaryKnobFace::ZRTRotaryKnobFace (ZRTParameterKnob* knob, juce::Point<float> centre, float faceDiameter)
    : ZRTKnobLayerBase (knob),
      mCentre (centre),
      mFaceDiameter (faceDiameter)
{
}

ZRTRotaryKnobFace::~ZRTRotaryKnobFace() = default;

void ZRTRotaryKnobFace::addShadow (ZRTNewShadows& set, juce::uint32 argb, int offsetX, int offsetY, int radius)
{
    set.shadows.add (ZRTStackShadow { juce::Colour (argb), { offsetX, offsetY }, radius, 0, false });
    // Clearing isRendered makes the set draw its shadow image afresh on the next render.
    set.isRendered = false;
}

void ZRTRotaryKnobFace::updateValue()
{
    const auto start = mKnob->getRotaryParameters().startAngleRadians;
    const auto end = mKnob->getRotaryParameters().endAngleRadians;
    mValueProportion = static_cast<float> (mKnob->valueToProportionOfLength (mKnob->getValue()));
    // Example: with a start of -2.4 rad, an end of 2.4 rad and a proportion of 0.25, the angle is
    // -2.4 + 0.25 × 4.8 = -1.2 rad. The limit keeps the angle inside the rotary range even if the
    // proportion falls outside 0 to 1.
    mValueAngle = juce::jlimit (start, end, start + mValueProportion * (end - start));
}

juce::Path ZRTRotaryKnobFace::disc (float diameter) const
{
    juce::Path path;
    const auto origin = discOrigin (mCentre, diameter);
    path.addEllipse (origin.x, origin.y, diameter, diameter);
    return path;
}

juce::Path ZRTRotaryKnobFace::shadowPath() const
{
    const auto inset = 0.005f * static_cast<float> (mKnob->getWidth());
    // Example: a knob 104 pixels wide gives an inset of 0.52, so a 60 pixel face casts its shadow
    // from a 58.96 pixel disc. jmax keeps the diameter from going negative when the knob is very
    // wide.
    return disc (juce::jmax (0.0f, mFaceDiameter - 2.0f * inset));
}

void ZRTRotaryKnobFace::renderShadow (juce::Graphics& g, ZRTNewShadows& set, const juce::Path& outline) const
{
    // The shadow covers the whole knob, so outlines must be given in knob coordinates, as mCentre
    // is.
    const juce::Rectangle<int> area (0, 0, mKnob->getWidth(), mKnob->getHeight());

    // The cache holds the shadow of one outline at one size: a turned gear or a resized knob
    // needs a fresh one.
    if (outline != set.lastPath || set.cachedImage.getBounds() != area.withZeroOrigin())
        set.isRendered = false;

    set.renderForPath (g, area, outline);
}

void ZRTRotaryKnobFace::fillDiscVertically (juce::Graphics& g, float diameter, juce::Colour top, juce::Colour bottom) const
{
    const auto origin = discOrigin (mCentre, diameter);
    // The gradient runs along the disc's vertical diameter, from its top point to its bottom
    // point.
    g.setGradientFill (juce::ColourGradient (top, origin.x + diameter / 2.0f, origin.y,
                                             bottom, origin.x + diameter / 2.0f, origin.y + diameter, false));
    g.fillPath (disc (diameter));
}

juce::ColourGradient ZRTRotaryKnobFace::capGradient (float size, std::initializer_list<std::pair<double, juce::Colour>> stops) const
{
    const auto origin = discOrigin (mCentre, size);
    juce::ColourGradient gradient;
    // A linear gradient across the horizontal diameter; fillConicCap hands it on as the colour
    // stops of its angle gradient.
    gradient.point1 = { origin.x, origin.y + size / 2.0f };
    gradient.point2 = { origin.x + size, origin.y + size / 2.0f };
    gradient.isRadial = false;

    for (const auto& [position, colour] : stops)
        gradient.addColour (position, colour);

    return gradient;
}

void ZRTRotaryKnobFace::fillConicCap (juce::Graphics& g, float size, float margin, const juce::ColourGradient& stops, float turn) const
{
    const auto origin = discOrigin (mCentre, size);
    // Example: size 42 with a margin of 2 gives a 46 pixel square that starts 2 pixels above and
    // to the left of the cap's origin.
    const auto square = juce::roundToInt (size + 2.0f * margin);

    // The saved state undoes the clip when the function returns, so later drawing is not confined
    // to the cap.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (disc (size));
    ZRTGraphicHelpers::fillAngleGradient (g, stops,
                                          { juce::roundToInt (origin.x - margin), juce::roundToInt (origin.y - margin), square, square },
                                          turn);
}

void ZRTRotaryKnobFace::fillRimCrescents (juce::Graphics& g, float lowerInner, float upperInner, float outer) const
{
    g.setColour (lowerRimHighlight);
    // Both crescents share the outer radius, and their angles lie half a turn apart.
    g.fillPath (ZRTGraphicHelpers::createCrescent (mCentre.x, mCentre.y, lowerInner, outer, std::numbers::pi_v<float> / 4.0f));
    g.setColour (upperRimHighlight);
    g.fillPath (ZRTGraphicHelpers::createCrescent (mCentre.x, mCentre.y, upperInner, outer, 5.0f * std::numbers::pi_v<float> / 4.0f));
}

void ZRTRotaryKnobFace::paintShadowsBodyAndBezel (juce::Graphics& g, const ShadedDisc& body, const ShadedDisc& bezel)
{
    // One outline serves both drop shadows.
    const auto outline = shadowPath();
    renderShadow (g, mShadowSet1, outline);
    renderShadow (g, mShadowSet2, outline);
    // The smaller bezel is painted over the body, which stays visible as a ring around it.
    fillDiscVertically (g, body.diameter, body.top, body.bottom);
    fillDiscVertically (g, bezel.diameter, bezel.top, bezel.bottom);
}

void ZRTRotaryKnobFace::fillMacroCap (juce::Graphics& g, float size) const
{
    // The turn runs from 0.9 at the minimum value down to 0 at the maximum; a proportion of 0.5
    // gives 0.45. The five stops alternate between the two tones and start and end on the same
    // one.
    fillConicCap (g, size, 2.0f,
                  capGradient (size, { { 0.0, Colors::MONO_800 }, { 0.25, Colors::MONO_600 }, { 0.5, Colors::MONO_800 },
                                       { 0.75, Colors::MONO_600 }, { 1.0, Colors::MONO_800 } }),
                  (1.0f - mValueProportion) * 0.9f);
}

void ZRTRotaryKnobFace::strokePointer (juce::Graphics& g, float outer, float inner, float width) const
{
    juce::Path pointer;
    // JUCE measures this angle clockwise from straight up, the same convention as the rotary
    // angles, so the pointer follows the knob's range.
    pointer.startNewSubPath (mCentre.getPointOnCircumference (outer, mValueAngle));
    pointer.lineTo (mCentre.getPointOnCircumference (inner, mValueAngle));
    g.setColour (Colors::MONO_200);
    // Both ends of the pointer are rounded.
    g.strokePath (pointer, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

//==============================================================================
ZRTRotaryMacroSmallKnob::ZRTRotaryMacroSmallKnob (ZRTParameterKnob* knob)
    : ZRTRotaryKnobFace (knob, { 52.0f, 53.0f }, 60.0f)
{
    // Sets 1 and 2 are the body's drop shadows; set 3 is cast by the inner disc.
    addShadow (mShadowSet1, 0x73000000, 1, 3, 5);
    addShadow (mShadowSet2, 0x73000000, 12, 2, 9);
    addShadow (mShadowSet3, 0xD9000000, 2, 2, 6);
}

void ZRTRotaryMacroSmallKnob::paint (juce::Graphics& g)
{
    updateValue();

    // A 60 pixel body under a 54 pixel bezel leaves a 3 pixel ring of body colour on every side.
    paintShadowsBodyAndBezel (g, { 60.0f, juce::Colour (0xFF4C5563), juce::Colour (0xFF39404A) },
                              { 54.0f, juce::Colour (0xFF2B3038), juce::Colour (0xFF2B2F36) });

    // The inner disc is filled before and after its two half-pixel shifted copies, so that the
    // highlight colours show only as thin rims.
    const auto inner = disc (44.0f);
    const auto origin = discOrigin (mCentre, 44.0f);
    // The shading runs from a quarter of the way across at mid height to three quarters across at
    // the bottom, the same proportions the large face uses.
    const juce::ColourGradient innerShading (juce::Colour (0xFF424750), origin.x + 11.0f, origin.y + 22.0f,
                                             juce::Colour (0xFF17191B), origin.x + 33.0f, origin.y + 44.0f, false);
    renderShadow (g, mShadowSet3, inner);
    g.setGradientFill (innerShading);
    g.fillPath (inner);
    g.setColour (lowerRimHighlight);
    g.fillPath (inner, juce::AffineTransform::translation (0.5f, 0.5f));
    g.setColour (upperRimHighlight);
    g.fillPath (inner, juce::AffineTransform::translation (-0.5f, -0.5f));
    g.setGradientFill (innerShading);
    g.fillPath (inner);

    // The 42 pixel cap sits inside the 44 pixel inner disc. The pointer runs from radius 17 to
    // 13.5, inside the cap's radius of 21.
    fillMacroCap (g, 42.0f);
    strokePointer (g, 17.0f, 13.5f, 3.0f);
}

//==============================================================================
ZRTRotaryMacroLargeKnob::ZRTRotaryMacroLargeKnob (ZRTParameterKnob* knob)
    : ZRTRotaryKnobFace (knob, { 79.0f, 78.0f }, 92.0f)
{
    addShadow (mShadowSet1, 0x73000000, 1, 3, 5);
    addShadow (mShadowSet2, 0x73000000, 12, 4, 12);
    addShadow (mShadowSet3, 0xD9000000, 2, 2, 6);
}

void ZRTRotaryMacroLargeKnob::paint (juce::Graphics& g)
{
    updateValue();

    paintShadowsBodyAndBezel (g, { 92.0f, juce::Colour (0xFF4E5766), juce::Colour (0xFF39404A) },
                              { 83.0f, juce::Colour (0xFF2B3038), juce::Colour (0xFF2B2F36) });

    // Rim crescents take the place of the small face's shifted copies here.
    constexpr float innerSize = 67.0f;
    const auto inner = disc (innerSize);
    const auto origin = discOrigin (mCentre, innerSize);
    renderShadow (g, mShadowSet3, inner);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF424750), origin.x + 0.25f * innerSize, origin.y + 0.5f * innerSize,
                                             juce::Colour (0xFF17191B), origin.x + 0.75f * innerSize, origin.y + innerSize, false));
    g.fillPath (inner);

    // The inner disc has a radius of 33.5, so crescents from 32.5 to 33.5 draw a 1 pixel rim on
    // its edge.
    fillRimCrescents (g, 32.5f, 32.5f, 33.5f);

    fillMacroCap (g, 62.0f);
    // The pointer runs from radius 27 to 21.5, inside the cap's radius of 31.
    strokePointer (g, 27.0f, 21.5f, 4.0f);
}

//==============================================================================
ZRTRotarySteelMiniKnob::ZRTRotarySteelMiniKnob (ZRTParameterKnob* knob, juce::Colour capFirst, juce::Colour capSecond)
    : ZRTRotaryKnobFace (knob, { 23.0f, 23.0f }, 30.0f),
      mCapFirst (capFirst),
      mCapSecond (capSecond)
{
    addShadow (mShadowSet1, 0x73000000, 3, 5, 5);
    addShadow (mShadowSet2, 0x73000000, 4, 6, 9);
    addShadow (mShadowSet3, 0xA6000000, 2, 2, 6);
}

void ZRTRotarySteelMiniKnob::paint (juce::Graphics& g)
{
    updateValue();

    paintShadowsBodyAndBezel (g, { 30.0f, juce::Colour (0xFF99A7BE), juce::Colour (0xFF656F81) },
                              { 28.0f, juce::Colour (0xFF4B5461), juce::Colour (0xFF1D2127) });

    constexpr float capSize = 20.0f;
    // Set 3 is cast by the cap itself, since this face has no separate inner disc.
    renderShadow (g, mShadowSet3, disc (capSize));
    fillConicCap (g, capSize, 2.0f,
                  capGradient (capSize, { { 0.0, mCapFirst }, { 0.25, mCapSecond }, { 0.5, mCapFirst },
                                          { 0.75, mCapSecond }, { 1.0, mCapFirst } }),
                  (1.0f - mValueProportion) * 0.9f);

    // Around the 10 pixel cap radius, the lower rim is 1 pixel wide and the upper rim half a
    // pixel.
    fillRimCrescents (g, 9.0f, 9.5f, 10.0f);
    // The pointer runs from radius 9 to 5.5, inside the cap.
    strokePointer (g, 9.0f, 5.5f, 2.0f);
}

ZRTRotaryDarkSteelMiniKnob::ZRTRotaryDarkSteelMiniKnob (ZRTParameterKnob* knob)
    : ZRTRotarySteelMiniKnob (knob, Colors::MONO_600, Colors::MONO_800)
{
}

ZRTRotaryLightSteelMiniKnob::ZRTRotaryLightSteelMiniKnob (ZRTParameterKnob* knob)
    : ZRTRotarySteelMiniKnob (knob, juce::Colour (0xFF4E5766), juce::Colour (0xFFA3AEC2))
{
}

//==============================================================================
ZRTRotaryGearKnob::ZRTRotaryGearKnob (ZRTParameterKnob* knob)
    : ZRTRotaryKnobFace (knob, { 55.0f, 42.0f }, 42.0f),
      mGearOutline (makeGearOutline (BinaryData::Small_Knob_Gear_svg, static_cast<size_t> (BinaryData::Small_Knob_Gear_svgSize),
                                     { 55.0f, 42.0f }))
{
    addShadow (mShadowSet1, 0x73000000, 1, 4, 8);
    addShadow (mShadowSet2, 0xD9000000, 2, 2, 6);
}

juce::Path ZRTRotaryGearKnob::makeGearOutline (const void* svgData, size_t svgSize, juce::Point<float> centre)
{
    constexpr float size = 32.0f;
    // Example: centre (55, 42) gives the square from (39, 26) to (71, 58).
    const juce::Rectangle<float> target (centre.x - size / 2.0f, centre.y - size / 2.0f, size, size);

    juce::Path outline;
    // Null data or a zero size skips parsing, and the empty outline then leads to the disc below.
    if (svgData != nullptr && svgSize > 0)
    {
        ZRTSvg svg;
        svg.setData (svgData, svgSize);
        if (svg.drawable != nullptr)
            outline = svg.drawable->getOutlineAsPath();
    }

    // Stretching an outline without width or height would divide by zero: a plain disc of the
    // gear's size stands in.
    const auto bounds = outline.getBounds();
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f || ! std::isfinite (bounds.getWidth()) || ! std::isfinite (bounds.getHeight()))
    {
        ZRTLogger::writeToLogStatic ("The knob gear outline is empty or unreadable; a disc is drawn instead", ZRTLogLevel::Warn);
        juce::Path disc;
        disc.addEllipse (target);
        return disc;
    }

    // The outline is moved to the origin, stretched to 32 × 32 with each axis scaled separately,
    // and moved onto the target. Example: bounds of 64 × 48 at (8, 8) are scaled by 0.5 and by
    // 2/3.
    outline.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                                .scaled (size / bounds.getWidth(), size / bounds.getHeight())
                                .translated (target.getX(), target.getY()));
    return outline;
}

void ZRTRotaryGearKnob::paint (juce::Graphics& g)
{
    // mFaceDiameter is public; it is set back to the 42 given in the constructor before it is
    // used.
    mFaceDiameter = 42.0f;
    updateValue();

    const auto body = disc (mFaceDiameter);
    renderShadow (g, mShadowSet1, body);
    fillDiscVertically (g, mFaceDiameter, juce::Colour (0xFF5A6475), juce::Colour (0xFF444D59));

    // Unlike the macro caps, this turn is not scaled by 0.9; it runs from 1 at the minimum value
    // to 0 at the maximum.
    const auto turn = 1.0f - mValueProportion;
    // Seven stops alternate between the given light tone and MONO_800, with the light tone at both
    // ends.
    const auto capStops = [this] (float size, juce::Colour light) {
        return capGradient (size, { { 0.0, light }, { 0.2, Colors::MONO_800 }, { 0.4, light }, { 0.6, Colors::MONO_800 },
                                    { 0.8, light }, { 0.9, Colors::MONO_800 }, { 1.0, light } });
    };
    fillConicCap (g, 40.0f, 0.0f, capStops (40.0f, Colors::MONO_700), turn);

    // The gear turns with the value; its shading and highlights stay where the light is.
    auto gear = mGearOutline;
    // A copy is rotated, so the stored outline stays unturned and each paint rotates it from zero.
    // The new outline for every angle also makes renderShadow rebuild the gear's shadow.
    gear.applyTransform (juce::AffineTransform::rotation (mValueAngle, mCentre.x, mCentre.y));
    renderShadow (g, mShadowSet2, gear);
    g.setColour (Colors::PURPS_200);
    // The two shifted copies show only as thin highlights once the gear is filled over them.
    g.fillPath (gear, juce::AffineTransform::translation (0.5f, 0.5f));
    g.setColour (Colors::MONO_100.withAlpha (static_cast<juce::uint8> (0xBF)));
    g.fillPath (gear, juce::AffineTransform::translation (-0.5f, -0.5f));
    // The gradient spans the gear's 32 pixel square in fixed knob coordinates, so the shading does
    // not turn with the gear.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF6C788C), mCentre.x - 16.0f, mCentre.y - 16.0f,
                                             juce::Colour (0xFF0B0C0E), mCentre.x + 16.0f, mCentre.y + 16.0f, false));
    g.fillPath (gear);

    // The 26 pixel inner cap covers the gear's middle; the pointer runs from radius 10 to 6,
    // inside it.
    fillConicCap (g, 26.0f, 0.0f, capStops (26.0f, Colors::MONO_600), turn);
    strokePointer (g, 10.0f, 6.0f, 2.5f);
}
