#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The component that covers a parameter knob and stacks one knob style's drawing layers, and
    that answers the knob container's layout questions for that style.

    Neither the group nor any of its children takes mouse clicks: every mouse event reaches the
    knob underneath. A concrete group owns its layers and gives each of them its whole area in
    `resized()`; layers draw in group coordinates. Message thread only. */
class ZRTKnobLayerGroupBase : public juce::Component
{
public:
    ZRTKnobLayerGroupBase();
    ~ZRTKnobLayerGroupBase() override;

    /** Repaints the layers that move with the value or the modulation (display refresh). */
    virtual void repaintAnimatedLayers() = 0;
    /** Repaints every layer (the knob's own value changed). */
    virtual void repaintAllLayers() = 0;
    /** The `juce::Slider::SliderStyle` the knob takes: 0 `LinearHorizontal`, 1 `LinearVertical`. */
    virtual int getDragType() { return juce::Slider::LinearVertical; }
    /** The fixed size of the container, at (0, 0). */
    virtual juce::Rectangle<int> getKnobContainerSize() = 0;
    /** The knob's bounds inside the container. */
    virtual juce::Rectangle<int> getParameterKnobBounds() = 0;
    /** The modulation-depth slider's bounds inside the container. */
    virtual juce::Rectangle<int> getModSliderBounds() = 0;
    /** The modulation assignment button's bounds inside the container. */
    virtual juce::Rectangle<int> getModDropdownBounds() = 0;
    virtual juce::Colour getLabelColorDark() const;
    /** The label colour the container gives its labels. */
    virtual juce::Colour getLabelColorLight() const;
    virtual bool hasFixedSize() { return true; }
    /** Whether the container may cache its drawing as an image while nothing moves. */
    virtual bool shouldBufferToImage() { return true; }
    virtual bool hasLabel() { return true; }
    /** Label width as a fraction of the container width. */
    virtual float getLabelWidth() { return 0.8f; }
    /** 0: the label sits at the container's bottom; otherwise the label's top edge. */
    virtual int getLabelY() { return 0; }
    virtual juce::Font getLabelFont();
    /** `juce::Justification` flags of both labels. */
    virtual int getLabelJustification() { return juce::Justification::centredBottom; }
    /** 0: label centred in the container; 1: centred on the knob bounds; otherwise at x 0. */
    virtual int getLabelLayout() { return 0; }
    /** Where both labels go. `standardBounds` is the rectangle the container works out from the
        answers above, `containerArea` the container's own area; a style whose label sits
        elsewhere moves it here, so the container needs no knowledge of single styles. */
    virtual juce::Rectangle<int> getLabelBounds (juce::Rectangle<int> standardBounds, juce::Rectangle<int> containerArea);
    /** A fixed text the label shows in place of the parameter's name; empty: the name. */
    virtual juce::String getLabelNameOverride() const { return {}; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTKnobLayerGroupBase)
};
