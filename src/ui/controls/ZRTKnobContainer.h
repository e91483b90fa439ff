#pragma once

#include "parameters/ZRTModulationHighlightState.h"
#include "ui/controls/ZRTModulationAssignmentDropdown.h"
#include "ui/controls/ZRTModulationSlider.h"
#include "ui/controls/ZRTParameterKnob.h"
#include "ui/controls/ZRTParameterKnobStyle.h"
#include "ui/controls/ZRTParameterLabel.h"
#include "ui/controls/ZRTPropertyLabel.h"
#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/ZRTParameterControlBase.h"

#include <memory>

/** The complete on-screen control of one parameter: the knob the user drags (its look chosen by
    a knob style), the label under it that shows the name, the value while hovered or the
    modulated value while the modulation slider is hovered, and the hidden modulation slider and
    assignment button. A right-click on any part opens the parameter's options menu.

    The owner creates it, applies a style with `setKnobStyle` and binds it with
    `connectToParameter`, which binds the knob and the label to the same parameter. On every
    display frame the container compares the parameter's live (modulated) value with what the
    knob last painted: while it moves only the knob's animated layers repaint, and while it
    stands the container is cached as an image.

    Message thread only. */
class ZRTKnobContainer : public ZRTComponent,
                         public ZRTParameterControlBase,
                         public juce::Slider::Listener,
                         public ZRTModulationHighlightState::Listener
{
public:
    explicit ZRTKnobContainer (ZRTProcessorInterface* processorInterface);
    ~ZRTKnobContainer() override;

    /** Applies a look: builds the knob's layer group, takes the style's fixed size (keeping the
        top-left corner), shows or hides the label and lays everything out. */
    void setKnobStyle (ZRTParameterKnobStyle style);
    ZRTParameterKnobStyle getKnobStyle() const noexcept { return mKnobStyle; }

    ZRTParameterKnob& getParameterKnob() noexcept { return mParameterKnob; }
    ZRTParameterLabel& getParameterLabel() noexcept { return *mParameterLabel; }
    ZRTPropertyLabel& getPropertyLabel() noexcept { return *mPropertyLabel; }
    ZRTModulationSlider& getModulationSlider() noexcept { return *mModulationSlider; }
    ZRTModulationAssignmentDropdown& getModulationAssignmentButton() noexcept { return *mModulationAssignmentButton; }

    /** Set while the live value moves and the image cache is dropped. */
    bool isAnimating() const noexcept { return mAnimating; }

    /** Hands the modulation matrix the container's parameter with its own and its knob's bounds
        in editor coordinates. */
    void setSelectedModMatrixParameter();

    /** Whether a mouse-down opens the options menu rather than acting on the control. */
    static bool isPopupMenuClick (const juce::MouseEvent& e) noexcept;

    /** One display frame's work: while the parameter's live value differs from what the knob
        last painted, drop the image cache and repaint the knob's animated layers (and show the
        value while hovered); once it stands, cache the container again as its style allows. */
    void followLiveValue();

    // ZRTComponent: `followLiveValue` while showing and enabled.
    void onVBlankCallback() override;

    // ZRTParameterControlBase
    void updateParameterMapping() override {}
    void updateFromParameter (float value, float mappedValue) override;
    void updateDisplayedModulators() override;
    void connectedParameterChanged() override;

    // juce::Slider::Listener (the modulation slider only)
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider*) override {}

    // ZRTMessageListener
    void messageReceived (const ZRTMessage* message) override;

    // ZRTModulationHighlightState::Listener
    void modulatorsHighlightStateChanged() override;

    // juce::Component
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

protected:
    /** Opens the parameter options menu for this control at the event's position (the event
        may come from any part of the control). */
    virtual void showParameterOptionsMenu (const juce::MouseEvent& e);

private:
    /** Hears the mouse events of the container's parts and hands them to the container's own
        handlers, with the part as the event component. The container's own events reach it
        directly, so each event is handled once. */
    class PartMouseListener final : public juce::MouseListener
    {
    public:
        explicit PartMouseListener (ZRTKnobContainer& owner) : mOwner (owner) {}

        void mouseEnter (const juce::MouseEvent& e) override { mOwner.mouseEnter (e); }
        void mouseExit (const juce::MouseEvent& e) override { mOwner.mouseExit (e); }
        void mouseDown (const juce::MouseEvent& e) override { mOwner.mouseDown (e); }
        void mouseDoubleClick (const juce::MouseEvent& e) override { mOwner.mouseDoubleClick (e); }

    private:
        ZRTKnobContainer& mOwner;
    };

    bool mAnimating = false;
    ZRTParameterKnob mParameterKnob;
    ZRTParameterKnobStyle mKnobStyle = ZRTParameterKnobStyle::RotaryGear;
    std::unique_ptr<ZRTPropertyLabel> mPropertyLabel;
    std::unique_ptr<ZRTParameterLabel> mParameterLabel;
    std::unique_ptr<ZRTModulationSlider> mModulationSlider;
    std::unique_ptr<ZRTModulationAssignmentDropdown> mModulationAssignmentButton;
    PartMouseListener mPartMouseListener { *this };

    /** The mouse is over (or dragging in) the container or one of its parts. */
    bool isMouseOverControl() const;
    /** The modulation slider or the assignment button is hovered or dragged. */
    bool isModulationPartInUse() const;
    bool isLabelBeingEdited() const;
    void showLabel (ZRTParameterLabel::DisplayValueType type, int modulator = -1);
    void configureLabel (ZRTLabel& label);
    void restoreImageCache();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTKnobContainer)
};
