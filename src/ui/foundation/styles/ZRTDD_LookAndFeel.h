#pragma once

#include "ui/foundation/ZRTLookAndFeel.h"

class ZRTDropdownStyleBase;

/** The look-and-feel of one dropdown's combo box, built from its style: the combo box draws
    nothing itself (the style paints the container), its text box is a `ZRTLabel` in the style's
    font, colour and justification, and the popup opens over the text box, shifted by the style's
    offsets, in the style's preferred direction. Items and the backplate are the application's.

    Message thread only. A later change of the style reaches it only through a new look-and-feel
    (`ZRTDropdown::updateFromDropdownStyle`). */
class ZRTDD_LookAndFeel : public ZRTLookAndFeel
{
public:
    ZRTDD_LookAndFeel();
    /** Built with `processor` and the text and popup settings of `style`. */
    ZRTDD_LookAndFeel (const ZRTDropdownStyleBase& style, ZRTProcessorInterface* processor);
    ~ZRTDD_LookAndFeel() override;

    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    int popupOffsetX = 0;
    int popupOffsetY = 0;
    juce::PopupMenu::Options::PopupDirection popupDirection = juce::PopupMenu::Options::PopupDirection::downwards;
    juce::Font font;
    int justification = 0;
    juce::Colour textColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTDD_LookAndFeel)
};
