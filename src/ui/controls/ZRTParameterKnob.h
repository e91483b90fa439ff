#pragma once

#include "ui/controls/ZRTKnobLayerGroupBase.h"
#include "ui/controls/ZRTParameterKnobStyle.h"
#include "ui/foundation/ZRTParameterControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class ZRTKnobContainer;

/** What a knob's animated layers last showed; the knob repaints them only when a freshly
    gathered state differs. */
struct ZRTPaintableState
{
    float value = -1.0f;
    float liveValue = -1.0f;
    float spare = -1.0f;
    std::array<std::vector<float>, 5> lists;

    bool operator== (const ZRTPaintableState& other) const
    {
        return value == other.value && liveValue == other.liveValue && spare == other.spare && lists == other.lists;
    }
    bool operator!= (const ZRTPaintableState& other) const { return ! operator== (other); }
};

/** The slider inside every parameter control: it turns drags, clicks and wheel turns into
    normalised values of one parameter and draws nothing itself; the layer group of its knob
    style covers it and draws from its value.

    The slider's value is held in the units of the parameter's active mapping; every write to
    the parameter goes through that mapping's own conversion to 0..1, and every drag is one
    host change gesture. While the user holds the mouse button on the knob, values arriving from
    the host are ignored; the knob takes the parameter's value when the button is released.

    Message thread only. */
class ZRTParameterKnob : public juce::Slider,
                         public juce::Slider::Listener,
                         public ZRTParameterControlBase
{
public:
    /** A drag of this many pixels sweeps the whole range. */
    static constexpr int dragDistancePixels = 185;
    static constexpr float rotaryStartAngle = juce::MathConstants<float>::pi * 1.25f;
    static constexpr float rotaryEndAngle = juce::MathConstants<float>::pi * 2.75f;

    explicit ZRTParameterKnob (ZRTProcessorInterface* processorInterface);
    ~ZRTParameterKnob() override;

    /** Builds the layer group of the style, replaces the present one with it, takes the group's
        drag type and knob size. A value without a group leaves everything as it is and logs
        the caller's error. */
    void setKnobStyle (ZRTParameterKnobStyle style);

    ZRTKnobLayerGroupBase* getLayerGroup() const noexcept { return mLayerGroup.get(); }

    /** Display refresh: repaints the animated layers when the value or the live (modulated)
        value moved since they were last painted. */
    void repaintAnimatedComponents();
    const ZRTPaintableState& getPaintedState() const noexcept { return mPaintedState; }

    void setOwner (ZRTKnobContainer* owner) noexcept { mOwner = owner; }
    ZRTKnobContainer* getOwner() const noexcept { return mOwner; }

    /** Whether the user holds a mouse button on the knob. */
    bool isHeldByUser() const;

    // ZRTParameterControlBase
    void connectedParameterChanged() override;
    void updateParameterMapping() override;
    void updateFromParameter (float value, float mappedValue) override;
    void updateDisplayedModulators() override;

    // juce::Slider::Listener
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    // juce::Component
    void enablementChanged() override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    ZRTPaintableState mPaintedState;
    std::unique_ptr<ZRTKnobLayerGroupBase> mLayerGroup;
    ZRTKnobContainer* mOwner = nullptr;
    bool mButtonHeld = false;
    bool mIsDimmed = false;

    void repaintAllLayers();
    void logCallerError (const juce::String& text) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTParameterKnob)
};
