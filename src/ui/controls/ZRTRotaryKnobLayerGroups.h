#pragma once

#include "ui/controls/ZRTKnobLayerGroupBase.h"
#include "ui/controls/ZRTKnobLayerBase.h"
#include "ui/controls/ZRTRotaryModulationRings.h"

#include <memory>

/** What the six rotary groups share: a face at the bottom and the modulation rings above it,
    both covering the whole group, and the container geometry of the style. */
class ZRTRotaryKnobLayerGroup : public ZRTKnobLayerGroupBase
{
public:
    struct Layout
    {
        juce::Rectangle<int> containerSize;
        juce::Rectangle<int> knobBounds;
        juce::Rectangle<int> modSliderBounds;
        juce::Rectangle<int> modDropdownBounds;
    };

    explicit ZRTRotaryKnobLayerGroup (Layout layout);
    ~ZRTRotaryKnobLayerGroup() override;

    /** Takes the two layers and stacks them, face first. Called once, by the factory. */
    void setLayers (std::unique_ptr<ZRTKnobLayerBase> face, std::unique_ptr<ZRTRotaryModulationRings> rings);

    void resized() override;
    /** The rings only: they follow the live value; the face changes with the knob's value. */
    void repaintAnimatedLayers() override;
    void repaintAllLayers() override;
    juce::Rectangle<int> getKnobContainerSize() override { return mLayout.containerSize; }
    juce::Rectangle<int> getParameterKnobBounds() override { return mLayout.knobBounds; }
    juce::Rectangle<int> getModSliderBounds() override { return mLayout.modSliderBounds; }
    juce::Rectangle<int> getModDropdownBounds() override { return mLayout.modDropdownBounds; }

    std::unique_ptr<ZRTKnobLayerBase> mFace;
    std::unique_ptr<ZRTRotaryModulationRings> mRings;

private:
    Layout mLayout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTRotaryKnobLayerGroup)
};

/** The three small steel knobs' groups: a wider label. */
class ZRTRotarySmallSteelKnobLayerGroup : public ZRTRotaryKnobLayerGroup
{
public:
    using ZRTRotaryKnobLayerGroup::ZRTRotaryKnobLayerGroup;
    float getLabelWidth() override { return 0.85f; }
};

class ZRTRotaryMacroSmallKnobLayerGroup final : public ZRTRotaryKnobLayerGroup
{
public:
    ZRTRotaryMacroSmallKnobLayerGroup();
};

class ZRTRotaryMacroLargeKnobLayerGroup final : public ZRTRotaryKnobLayerGroup
{
public:
    ZRTRotaryMacroLargeKnobLayerGroup();
};

class ZRTRotaryMacroMiniKnobLayerGroup final : public ZRTRotarySmallSteelKnobLayerGroup
{
public:
    ZRTRotaryMacroMiniKnobLayerGroup();
};

class ZRTRotaryGearKnobLayerGroup final : public ZRTRotaryKnobLayerGroup
{
public:
    ZRTRotaryGearKnobLayerGroup();
};

/** The light and dark steel minis: their faces leave room below, so the label sits lower and
    is shorter than the other styles'. */
class ZRTRotarySteelMiniKnobLayerGroup : public ZRTRotarySmallSteelKnobLayerGroup
{
public:
    using ZRTRotarySmallSteelKnobLayerGroup::ZRTRotarySmallSteelKnobLayerGroup;
    juce::Rectangle<int> getLabelBounds (juce::Rectangle<int> standardBounds, juce::Rectangle<int>) override
    {
        return standardBounds.withY (standardBounds.getY() + 4).withHeight (standardBounds.getHeight() - 3);
    }
};

class ZRTRotaryLightSteelMiniKnobLayerGroup final : public ZRTRotarySteelMiniKnobLayerGroup
{
public:
    ZRTRotaryLightSteelMiniKnobLayerGroup();
};

class ZRTRotaryDarkSteelMiniKnobLayerGroup final : public ZRTRotarySteelMiniKnobLayerGroup
{
public:
    ZRTRotaryDarkSteelMiniKnobLayerGroup();
};
