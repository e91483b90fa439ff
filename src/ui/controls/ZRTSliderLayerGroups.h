#pragma once

#include "ui/controls/ZRTKnobLayerGroupBase.h"
#include "ui/controls/ZRTSliderLayers.h"
#include "ui/controls/ZRTSliderModulationLines.h"

#include <memory>

/** The answers of one slider style to the knob container's layout questions. */
struct ZRTSliderGroupLayout
{
    juce::Rectangle<int> containerSize;
    juce::Rectangle<int> knobBounds;
    juce::Rectangle<int> modSliderBounds;
    juce::Rectangle<int> modDropdownBounds;
    float labelWidth = 0.8f;
    int labelY = 0;
    bool smallFont = true; // INTERTEXT_SM, else INTERTEXT_XSM
    int labelJustification = juce::Justification::centredBottom;
    int labelLayout = 0;
    int dragType = juce::Slider::LinearHorizontal;
    bool bufferToImage = true;
};

/** A slider style's group: track at the bottom, the value bar's layer, the thumb on top (the
    meter styles put their two value-bar layers beneath the track). The layers are set by the
    knob style factory. */
class ZRTSliderLayerGroup : public ZRTKnobLayerGroupBase
{
public:
    explicit ZRTSliderLayerGroup (ZRTSliderGroupLayout layout) : mLayout (layout) {}

    void resized() override;
    void repaintAnimatedLayers() override;
    void repaintAllLayers() override;
    int getDragType() override { return mLayout.dragType; }
    juce::Rectangle<int> getKnobContainerSize() override { return mLayout.containerSize; }
    juce::Rectangle<int> getParameterKnobBounds() override { return mLayout.knobBounds; }
    juce::Rectangle<int> getModSliderBounds() override { return mLayout.modSliderBounds; }
    juce::Rectangle<int> getModDropdownBounds() override { return mLayout.modDropdownBounds; }
    bool shouldBufferToImage() override { return mLayout.bufferToImage; }
    float getLabelWidth() override { return mLayout.labelWidth; }
    int getLabelY() override { return mLayout.labelY; }
    juce::Font getLabelFont() override;
    int getLabelJustification() override { return mLayout.labelJustification; }
    int getLabelLayout() override { return mLayout.labelLayout; }

    /** The layers present, in no particular order. */
    juce::Array<juce::Component*> getLayers() const;

    std::unique_ptr<ZRTSliderLayerBase> mTrack;
    std::unique_ptr<ZRTSliderLayerBase> mThumb;
    std::unique_ptr<ZRTSliderModulationLines> mModulationLines;
    /** Only in the two meter styles. */
    std::unique_ptr<ZRTSliderModulationLines> mSecondModulationLines;

private:
    ZRTSliderGroupLayout mLayout;
};

#define PELLIX_SLIDER_GROUP(Name)                                  \
    class Name : public ZRTSliderLayerGroup                        \
    {                                                              \
    public:                                                        \
        using ZRTSliderLayerGroup::ZRTSliderLayerGroup;            \
    };

PELLIX_SLIDER_GROUP (ZRTSliderHorizontalSmallLayerGroup)
PELLIX_SLIDER_GROUP (ZRTSliderVerticalSmallLayerGroup)
PELLIX_SLIDER_GROUP (ZRTSliderVerticalMiniLayerGroup)
PELLIX_SLIDER_GROUP (ZRTSliderHorizontalLargeLayerGroup)
PELLIX_SLIDER_GROUP (ZRTSliderHorizontalMeterLargeLayerGroup)
PELLIX_SLIDER_GROUP (ZRTSliderVerticalMeterLargeLayerGroup)
PELLIX_SLIDER_GROUP (ZRTSliderHorizontalTinyLayerGroup)
#undef PELLIX_SLIDER_GROUP

/** The dry/wet slider names the mix by its wet side, and reads it at the slider's right end,
    level with the track. */
class ZRTSliderHorizontalDryWetLayerGroup : public ZRTSliderLayerGroup
{
public:
    using ZRTSliderLayerGroup::ZRTSliderLayerGroup;
    juce::Rectangle<int> getLabelBounds (juce::Rectangle<int>, juce::Rectangle<int> containerArea) override
    {
        return { containerArea.getWidth() - 59, 2, 35, containerArea.getHeight() - 6 };
    }
    juce::String getLabelNameOverride() const override { return "Wet"; }
};
