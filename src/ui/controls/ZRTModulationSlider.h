#pragma once

#include "parameters/ZRTModulationHighlightState.h"
#include "parameters/ZRTParamInfo.h"
#include "ui/controls/ZRTModulationConnectionInfo.h"
#include "ui/foundation/ZRTValueTreeControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZRTKnobContainer;

/** The small ring inside a knob container that shows and edits one modulation connection: the
    one from `getModulatorIndex()` to the container's parameter. A drag moves the connection's
    amount (or, for a connection whose depth is modulated, its depth range; with shift, its
    amount) by the drag's offset; the slider's own value is only that offset around 0, the
    connection's values live in the parameter node's tree. A right-click offers polarity,
    bypass and removal.

    The container binds, shows and hides it; nothing of this product designates a modulator,
    so it is never shown here. Message thread only. */
class ZRTModulationSlider : public juce::Slider,
                            public ZRTValueTreeControlBase,
                            public ZRTModulationHighlightState::Listener
{
public:
    /** The component name the container tells this slider's events by. */
    static constexpr const char* componentName = "ModSlider";

    enum MenuItemID : int
    {
        setBipolarItem = 1,
        setUnipolarItem = 2,
        setBypassedItem = 3,
        setActiveItem = 4,
        removeItem = 6,
        removeDepthModItem = 7,
        showModulatorPanelItem = 8,
        showDepthModPanelItem = 9
    };

    ZRTModulationSlider (ZRTProcessorInterface* processorInterface, ZRTKnobContainer* owner);
    ~ZRTModulationSlider() override;

    void setModulatorIndex (int modulator) noexcept { mModulatorIndex = modulator; }
    int getModulatorIndex() const noexcept { return mModulatorIndex; }
    void setParameterIndex (int parameter) noexcept { mParameterIndex = parameter; }
    int getParameterIndex() const noexcept { return mParameterIndex; }
    ZRTKnobContainer* getOwner() const noexcept { return mOwner; }

    /** Leaves the bound tree and forgets the bound node and property. */
    void unbindFromConnection();

    /** The modulator a gesture acts for: this one, except that on a depth-modulated connection,
        without shift, while another modulator is designated, none (-1). */
    int getModIDForCurrentState() const;

    /** The connection as it stands. */
    ZRTModulationConnectionInfo readConnection() const;

    /** The right-click menu for the connection as it stands now. */
    juce::PopupMenu buildMenu() const;
    /** Carries out a menu choice; 0 and unknown ids do nothing. */
    void performMenuChoice (int itemID);

    bool isMenuOpen() const noexcept { return mMenuOpen; }
    bool isDragging() const noexcept { return mDragging; }
    bool isShiftAtEnter() const noexcept { return mShiftAtEnter; }

    /** The ring drawing shared by both rings: the 300-degree track, the amount arc (from the top,
        or symmetric about it when bipolar) and a tick at the value, inside `bounds`. */
    static void paintRing (juce::Graphics& g, juce::Rectangle<float> bounds, float value, float thickness, bool bipolar,
                           juce::Colour trackColour, juce::Colour arcColour, juce::Colour tickColour);
    /** The ring's angle of a value 0..1: 0 at the lower left, 0.5 at the top, 1 at the lower right. */
    static float ringAngle (float value) noexcept;

    // juce::Component
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void paint (juce::Graphics& g) override;

    // juce::Slider
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

    // ZRTModulationHighlightState::Listener
    void modulatorsHighlightStateChanged() override { repaint(); }

    // ZRTValueTreeControlBase: the tree is read when a drag starts, not on every change.
    void updateFromValueTree (const juce::Identifier&) override {}

private:
    float mDragStartValue = 0.0f;
    float mDepthRangeAtDragStart = 0.0f;
    float mAmountAtDragStart = 0.0f;
    int mModulatorIndex = -1;
    int mParameterIndex = -1;
    bool mDragging = false;
    bool mMenuOpen = false;
    bool mShiftAtEnter = false;
    /** Shift as the latest mouse event or key change reported it. */
    bool mShiftHeldNow = false;
    ZRTKnobContainer* mOwner = nullptr;
    std::unique_ptr<juce::Component> mMenuAnchor;

    void showMenu (juce::Point<int> position);
    void menuClosed (int itemID);
    void writeAttribute (ZRTParamInfo::ModulatorPropertyType type, const juce::var& value);
    ZRTModulationHighlightState* getHighlightState() const;
    juce::String modulatorName (int modulator) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTModulationSlider)
};
