#pragma once

#include "ui/controls/ZRTKnobLayerBase.h"
#include "ui/foundation/ZRTNewShadows.h"

/** What the five rotary faces share: the centre of their discs, the value they show and the
    shadow sets they render. A face draws the knob body, its shading and the value pointer from
    the knob's value alone, so painting twice gives the same picture. */
class ZRTRotaryKnobFace : public ZRTKnobLayerBase
{
public:
    ZRTRotaryKnobFace (ZRTParameterKnob* knob, juce::Point<float> centre, float faceDiameter);
    ~ZRTRotaryKnobFace() override;

    /** One drop shadow in a shadow set: colour, offset and blur radius (spread 0). */
    static void addShadow (ZRTNewShadows& set, juce::uint32 argb, int offsetX, int offsetY, int radius);

    juce::Point<float> mCentre;
    float mValueProportion = 0.0f;
    float mValueAngle = 0.0f;
    float mFaceDiameter = 0.0f;
    ZRTNewShadows mShadowSet1;
    ZRTNewShadows mShadowSet2;
    ZRTNewShadows mShadowSet3;

protected:
    /** Reads the knob's value into `mValueProportion` and `mValueAngle` (limited to the rotary
        range); the first step of every paint. */
    void updateValue();
    /** The disc of the given diameter around `mCentre`. */
    juce::Path disc (float diameter) const;
    /** The body disc, inset by half a percent of the knob's width on every side: the outline
        of the face's drop shadows. */
    juce::Path shadowPath() const;
    /** Renders a shadow set for an outline over the knob's whole area. */
    void renderShadow (juce::Graphics& g, ZRTNewShadows& set, const juce::Path& outline) const;
    /** Fills the disc with a gradient from `top` at its top to `bottom` at its bottom. */
    void fillDiscVertically (juce::Graphics& g, float diameter, juce::Colour top, juce::Colour bottom) const;
    /** The conic shading of a cap of diameter `size`, computed over a square `margin` larger on
        every side and clipped to the cap's disc. */
    void fillConicCap (juce::Graphics& g, float size, float margin, const juce::ColourGradient& stops, float turn) const;
    /** Fills the two rim crescents: lower right and upper left. */
    void fillRimCrescents (juce::Graphics& g, float lowerInner, float upperInner, float outer) const;
    /** A disc shaded from top to bottom. */
    struct ShadedDisc
    {
        float diameter;
        juce::Colour top;
        juce::Colour bottom;
    };
    /** The first steps of the three bezelled faces: their two drop shadows for the shadow
        outline, then body and bezel. */
    void paintShadowsBodyAndBezel (juce::Graphics& g, const ShadedDisc& body, const ShadedDisc& bezel);
    /** The conic cap of the two macro faces: dark and mid tones alternating, turned with the value. */
    void fillMacroCap (juce::Graphics& g, float size) const;
    /** The pointer: from radius `outer` to radius `inner` along the value angle. */
    void strokePointer (juce::Graphics& g, float outer, float inner, float width) const;

    /** Stops at the given positions, between the two points of a cap of diameter `size`. */
    juce::ColourGradient capGradient (float size, std::initializer_list<std::pair<double, juce::Colour>> stops) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTRotaryKnobFace)
};

/** Style 0: a 60 pixel body with bezel, shaded inner disc and conic cap. */
class ZRTRotaryMacroSmallKnob : public ZRTRotaryKnobFace
{
public:
    explicit ZRTRotaryMacroSmallKnob (ZRTParameterKnob* knob);
    void paint (juce::Graphics& g) override;
};

/** Style 1: a 92 pixel body with bezel, shaded inner disc, rim highlights and conic cap. */
class ZRTRotaryMacroLargeKnob : public ZRTRotaryKnobFace
{
public:
    explicit ZRTRotaryMacroLargeKnob (ZRTParameterKnob* knob);
    void paint (juce::Graphics& g) override;
};

/** The 30 pixel steel knob of styles 2, 4 and 5; dark and light differ in the cap's colours. */
class ZRTRotarySteelMiniKnob : public ZRTRotaryKnobFace
{
public:
    ZRTRotarySteelMiniKnob (ZRTParameterKnob* knob, juce::Colour capFirst, juce::Colour capSecond);
    void paint (juce::Graphics& g) override;

private:
    juce::Colour mCapFirst;
    juce::Colour mCapSecond;
};

/** Styles 2 and 5. */
class ZRTRotaryDarkSteelMiniKnob : public ZRTRotarySteelMiniKnob
{
public:
    explicit ZRTRotaryDarkSteelMiniKnob (ZRTParameterKnob* knob);
};

/** Style 4. */
class ZRTRotaryLightSteelMiniKnob : public ZRTRotarySteelMiniKnob
{
public:
    explicit ZRTRotaryLightSteelMiniKnob (ZRTParameterKnob* knob);
};

/** Style 3: a gear that turns with the value between two conic caps, its shading fixed. */
class ZRTRotaryGearKnob : public ZRTRotaryKnobFace
{
public:
    explicit ZRTRotaryGearKnob (ZRTParameterKnob* knob);
    void paint (juce::Graphics& g) override;

    /** The outline of an SVG document stretched to exactly 32 x 32 around `centre`. A document
        that cannot be read, or whose outline has no extent, gives a disc of that size. */
    static juce::Path makeGearOutline (const void* svgData, size_t svgSize, juce::Point<float> centre);

    juce::Path mGearOutline;
};
