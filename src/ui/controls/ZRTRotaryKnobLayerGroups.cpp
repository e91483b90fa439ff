/*
 * Builds the layer group behind each rotary knob style. A group holds a face from the rotary faces
 * with a modulation ring layer above it, and both fill the group's bounds. createRotaryLayerGroup
 * chooses a group type, a face type and a ring geometry for each style; each geometry uses the
 * same centre as its face, so the rings line up with the face. Styles that the switch does not
 * list get no group.
 */
#include "ui/controls/ZRTRotaryKnobLayerGroups.h"

#include "ui/controls/ZRTKnobStyleFactory.h"
#include "ui/controls/ZRTParameterKnob.h"
#include "ui/controls/ZRTRotaryKnobFaces.h"

ZRTRotaryKnobLayerGroup::ZRTRotaryKnobLayerGroup (Layout layout)
    : mLayout (layout)
{
}

ZRTRotaryKnobLayerGroup::~ZRTRotaryKnobLayerGroup() = default;

void ZRTRotaryKnobLayerGroup::setLayers (std::unique_ptr<ZRTKnobLayerBase> face, std::unique_ptr<ZRTRotaryModulationRings> rings)
{
    // Any layers set before are released here.
    mFace = std::move (face);
    mRings = std::move (rings);

    // The face is added before the rings, so the rings are drawn on top of it.
    for (auto* layer : { static_cast<juce::Component*> (mFace.get()), static_cast<juce::Component*> (mRings.get()) })
    {
        if (layer == nullptr)
            continue;
        // Visibility is set by hand because addChildComponent, unlike addAndMakeVisible, does not
        // change it.
        layer->setVisible (true);
        addChildComponent (layer);
    }

    // New layers get their bounds at once, without waiting for the group to be resized.
    resized();
}

void ZRTRotaryKnobLayerGroup::resized()
{
    if (mFace != nullptr)
        mFace->setBounds (getLocalBounds());
    if (mRings != nullptr)
        mRings->setBounds (getLocalBounds());
}

void ZRTRotaryKnobLayerGroup::repaintAnimatedLayers()
{
    // Only the rings are repainted here; the face is repainted by repaintAllLayers.
    if (mRings != nullptr)
        mRings->repaint();
}

void ZRTRotaryKnobLayerGroup::repaintAllLayers()
{
    if (mFace != nullptr)
        mFace->repaint();
    if (mRings != nullptr)
        mRings->repaint();
}

//==============================================================================
ZRTRotaryMacroSmallKnobLayerGroup::ZRTRotaryMacroSmallKnobLayerGroup()
    : ZRTRotaryKnobLayerGroup ({ { 0, 0, 144, 108 }, { 20, 0, 104, 90 }, { 14, 22, 15, 15 }, { 14, 38, 15, 15 } })
{
}

ZRTRotaryMacroLargeKnobLayerGroup::ZRTRotaryMacroLargeKnobLayerGroup()
    : ZRTRotaryKnobLayerGroup ({ { 0, 0, 218, 152 }, { 30, 0, 158, 134 }, { 24, 24, 24, 24 }, { 24, 52, 24, 24 } })
{
}

ZRTRotaryMacroMiniKnobLayerGroup::ZRTRotaryMacroMiniKnobLayerGroup()
    : ZRTRotarySmallSteelKnobLayerGroup ({ { 0, 0, 80, 85 }, { 17, 26, 46, 46 }, { 9, 15, 15, 15 }, { 56, 15, 15, 15 } })
{
}

ZRTRotaryGearKnobLayerGroup::ZRTRotaryGearKnobLayerGroup()
    : ZRTRotaryKnobLayerGroup ({ { 0, 0, 110, 89 }, { 0, 0, 110, 72 }, { 7, 13, 15, 15 }, { 7, 28, 15, 15 } })
{
}

ZRTRotaryLightSteelMiniKnobLayerGroup::ZRTRotaryLightSteelMiniKnobLayerGroup()
    : ZRTRotarySteelMiniKnobLayerGroup ({ { 0, 0, 88, 66 }, { 21, 7, 46, 46 }, { 6, 8, 15, 15 }, { 6, 23, 15, 15 } })
{
}

// The light and dark steel groups share one layout; only their faces differ.
ZRTRotaryDarkSteelMiniKnobLayerGroup::ZRTRotaryDarkSteelMiniKnobLayerGroup()
    : ZRTRotarySteelMiniKnobLayerGroup ({ { 0, 0, 88, 66 }, { 21, 7, 46, 46 }, { 6, 8, 15, 15 }, { 6, 23, 15, 15 } })
{
}

//==============================================================================
namespace
{
// The geometry of a ring layer, copied field by field into the rings by makeRings.
struct RingGeometry
{
    juce::Point<float> centre;
    float ringThickness, ringGap, trackThickness, faceDiameter, trackRadius;
};

std::unique_ptr<ZRTRotaryModulationRings> makeRings (ZRTParameterKnob& knob, const RingGeometry& geometry)
{
    auto rings = std::make_unique<ZRTRotaryModulationRings> (&knob);
    rings->mCentre = geometry.centre;
    rings->mRingThickness = geometry.ringThickness;
    rings->mRingGap = geometry.ringGap;
    rings->mTrackThickness = geometry.trackThickness;
    rings->mFaceDiameter = geometry.faceDiameter;
    // trackRadius goes into mTrackRadiusSetting.
    rings->mTrackRadiusSetting = geometry.trackRadius;
    return rings;
}

template <typename Group, typename Face>
std::unique_ptr<ZRTKnobLayerGroupBase> makeGroup (ZRTParameterKnob& knob, const RingGeometry& rings)
{
    // Group must be default-constructible, since its layout is fixed in its own constructor.
    auto group = std::make_unique<Group>();
    group->setLayers (std::make_unique<Face> (&knob), makeRings (knob, rings));
    return group;
}

// Shared by the three steel styles. The centre matches the steel face's (23, 23), while the ring's
// face diameter is 32 against the face's 30.
const RingGeometry smallSteelRings { { 23.0f, 23.0f }, 2.5f, 0.0f, 1.5f, 32.0f, 20.0f };
} // namespace

std::unique_ptr<ZRTKnobLayerGroupBase> ZRTKnobStyleFactory::createRotaryLayerGroup (ZRTParameterKnob& knob, ZRTParameterKnobStyle style)
{
    switch (style)
    {
        case ZRTParameterKnobStyle::RotaryMacroSmall:
            return makeGroup<ZRTRotaryMacroSmallKnobLayerGroup, ZRTRotaryMacroSmallKnob> (knob, { { 52.0f, 53.0f }, 3.0f, 1.0f, 2.0f, 60.0f, 36.0f });
        case ZRTParameterKnobStyle::RotaryMacroLarge:
            return makeGroup<ZRTRotaryMacroLargeKnobLayerGroup, ZRTRotaryMacroLargeKnob> (knob, { { 79.0f, 78.0f }, 5.0f, 1.0f, 3.0f, 92.0f, 54.5f });
        case ZRTParameterKnobStyle::RotaryMacroMini:
            // The mini macro style uses the dark steel face with its own group layout.
            return makeGroup<ZRTRotaryMacroMiniKnobLayerGroup, ZRTRotaryDarkSteelMiniKnob> (knob, smallSteelRings);
        case ZRTParameterKnobStyle::RotaryGear:
            return makeGroup<ZRTRotaryGearKnobLayerGroup, ZRTRotaryGearKnob> (knob, { { 55.0f, 42.0f }, 3.0f, 1.0f, 2.0f, 42.0f, 27.0f });
        case ZRTParameterKnobStyle::RotaryLightSteelMini:
            return makeGroup<ZRTRotaryLightSteelMiniKnobLayerGroup, ZRTRotaryLightSteelMiniKnob> (knob, smallSteelRings);
        case ZRTParameterKnobStyle::RotaryDarkSteelMini:
            return makeGroup<ZRTRotaryDarkSteelMiniKnobLayerGroup, ZRTRotaryDarkSteelMiniKnob> (knob, smallSteelRings);
        // The slider styles and any value not listed reach here, and the caller gets nullptr.
        default:
            return nullptr;
    }
}
