#pragma once

#include "ui/foundation/ZRTComponent.h"

#include <functional>

/** The small triangular button beside a knob for choosing which modulator drives the knob's
    parameter. Knob containers build it and keep it hidden: this product defines no modulators,
    so its menu has no entries.

    Message thread only. */
class ZRTModulationAssignmentDropdown : public ZRTComponent,
                                        public juce::SettableTooltipClient
{
public:
    explicit ZRTModulationAssignmentDropdown (ZRTProcessorInterface* processorInterface);
    ~ZRTModulationAssignmentDropdown() override;

    void setParameterIndex (int parameter) noexcept { mParameterIndex = parameter; }
    int getParameterIndex() const noexcept { return mParameterIndex; }

    /** The menu of the product's modulators: item id m + 1 for modulator m. Virtual so that a
        product with modulators (or a test) can list them. */
    virtual juce::PopupMenu buildMenu() const;
    /** A choice m + 1 selects modulator m and asks for its panel; 0 does nothing. */
    void performMenuChoice (int itemID);

    bool isMenuOpen() const noexcept { return mMenuOpen; }
    const juce::Path& getIcon() const noexcept { return mIcon; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** Run when the button is pressed, before its menu opens. */
    std::function<void()> onClick;

private:
    int mParameterIndex = -1;
    bool mMenuOpen = false;
    juce::Path mIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTModulationAssignmentDropdown)
};
