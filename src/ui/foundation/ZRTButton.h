#pragma once

#include "ui/foundation/ZRTButtonStyle.h"
#include "ui/foundation/ZRTButtonStyleBase.h"
#include "ui/foundation/ZRTParameterControlBase.h"
#include "ui/foundation/ZRTValueTreeControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The toolkit's button: toggles on mouse-down, can be bound to a host parameter or to a
    value-tree property and write it on every click (optionally inside a processor fade), offers
    right-click, command-click and double-click callbacks, and draws itself entirely through a
    replaceable style object built from a `ZRTButtonStyle` value.

    Updates that come from the binding set the toggle state quietly: they call neither `clicked`
    nor the button listeners nor `onClick`. A disabled button (or one inside a disabled parent)
    draws at alpha 0.75.

    Message thread only. `clicked` may block for the processor's fade-out when a fade is asked
    for. */
class ZRTButton : public juce::TextButton,
                  public ZRTParameterControlBase,
                  public ZRTValueTreeControlBase
{
public:
    explicit ZRTButton (ZRTProcessorInterface* processorInterface);
    ~ZRTButton() override;

    /** Replaces the look with the one for `style`, built anew (the new object exists before the
        old one goes). The same value again does nothing; a value outside 0 to 40 is stored but
        keeps the present look. Lays the button out again and repaints. */
    void setButtonStyle (ZRTButtonStyle style);

    /** The rotation of the style's first icon while the button is on; a new angle turns the
        icon at once. */
    void setIconRotationOn (float radians);

    // juce::Button and juce::Component
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void parentHierarchyChanged() override;
    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    /** Turns the style's first icon to the rotation of the toggle state. */
    void buttonStateChanged() override;
    using juce::TextButton::clicked;
    /** Writes the toggle state (exclusive-or `invertState`) to the bound parameter as one host
        gesture, or to the bound property; with `fadeOnClick` all of it inside one processor
        fade, during which `onClickDuringFade` runs. */
    void clicked() override;

    // ZRTParameterControlBase
    void connectedParameterChanged() override;
    void updateFromParameter (float normalisedValue, float mappedValue) override;

    // ZRTValueTreeControlBase
    void updateFromValueTree (const juce::Identifier& property) override;

    std::function<void()> onDoubleClick;
    /** Runs on a popup-menu press instead of the normal press. */
    std::function<void()> onRightClick;
    /** Runs on a press with the command key instead of the normal press. */
    std::function<void()> onCommandClick;
    /** Runs inside the `fadeOnClick` fade, after the value was written, before the fade-in. */
    std::function<void()> onClickDuringFade;
    /** Runs after the toggle state was set from the bound parameter or property. */
    std::function<void()> onUpdatedFromBinding;
    float iconRotationOn = 0.0f;
    float iconRotationOff = 0.0f;
    bool fadeOnClick = false;
    /** The toggle state is the inverse of the bound value, when showing and when writing. */
    bool invertState = false;
    /** The value last asked of `setButtonStyle`. */
    ZRTButtonStyle buttonStyle = ZRTButtonStyle::NeumorphicText;
    std::unique_ptr<ZRTButtonStyleBase> styleObject;
    /** On the second and later press of a multiple click, `onClick` is not called (the state
        still toggles and the value is still written). */
    bool doubleClickSuppressesOnClick = false;

private:
    void showBoundState (bool boundValueIsOn);
    void updateDimming (bool force);

    bool isDimmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTButton)
};
