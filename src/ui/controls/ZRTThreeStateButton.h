#pragma once

#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/ZRTParameterControlBase.h"
#include "ui/foundation/ZRTSvg.h"
#include "ui/foundation/ZRTValueTreeControlBase.h"

/** A small round button that steps an integer setting through 0, 1, 2 and back to 0 with each
    click and shows the value by its colours (0 grey, 1 purple, 2 orange). It drives a parameter,
    a node, session or global-settings property, or, bound to neither, a value of its own.

    Message thread only. */
class ZRTThreeStateButton : public ZRTComponent,
                            public juce::SettableTooltipClient,
                            public ZRTParameterControlBase,
                            public ZRTValueTreeControlBase
{
public:
    explicit ZRTThreeStateButton (ZRTProcessorInterface* processorInterface);
    ~ZRTThreeStateButton() override;

    /** The value on show: the bound parameter's mapped value (see `toStateValue`), else the bound
        property's value, else the button's own. */
    int getShownValue() const;

    /** Whether the pointer is over the button (as the last enter or exit left it). */
    bool isHovered() const noexcept { return mIsHovered; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void updateFromParameter (float normalisedValue, float mappedValue) override;
    void updateFromValueTree (const juce::Identifier& property) override;

    using ZRTComponent::getProcessorInterface;

    /** The icon drawn on the circle; empty until the owner gives it data. */
    ZRTSvg mIcon;
    /** The circle, inset by half a pixel so that its outline stays inside the bounds. */
    juce::Path mCirclePath;
    /** The value while the button is bound to neither a parameter nor a property. */
    int mLocalState = 0;

    /** The value that follows `value` on a click: 0 -> 1 -> 2 -> 0; anything at or above 2
        goes to 0, anything below 0 steps up by one. */
    static int nextValue (int value) noexcept;

    /** A parameter's mapped value as a state: truncated, except that a value within 0.001 of an
        integer counts as that integer. */
    static int toStateValue (float mappedValue) noexcept;

private:
    bool isBoundToProperty() const noexcept;
    void applyToParameter (int value, bool asGesture);

    bool mIsHovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTThreeStateButton)
};
