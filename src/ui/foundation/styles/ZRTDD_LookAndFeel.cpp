/*
 * A combo-box look-and-feel that copies the text and popup settings of a dropdown style when it is
 * built. It gives the box a ZRTLabel text box covering the whole box, in the style's font, colour
 * and justification, and opens the popup over the label's screen area moved by the style's
 * offsets.
 */
#include "ui/foundation/styles/ZRTDD_LookAndFeel.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTDropdownBase.h"
#include "ui/foundation/ZRTLabel.h"
#include "ui/foundation/styles/ZRTDropdownStyleBase.h"

ZRTDD_LookAndFeel::ZRTDD_LookAndFeel()
    : font (ZRTInterfaceDefines::Fonts::INTERTEXT_SM),
      textColour (ZRTInterfaceDefines::Colors::MONO_000)
{
}

ZRTDD_LookAndFeel::ZRTDD_LookAndFeel (const ZRTDropdownStyleBase& style, ZRTProcessorInterface* processor)
    : ZRTDD_LookAndFeel()
{
    processorInterface = processor;
    justification = style.justification;
    font = style.font;
    textColour = style.textColour;
    popupOffsetX = style.popupOffsetX;
    popupOffsetY = style.popupOffsetY;
    popupDirection = style.popupDirection;
}

ZRTDD_LookAndFeel::~ZRTDD_LookAndFeel() = default;

juce::Font ZRTDD_LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return font;
}

juce::Label* ZRTDD_LookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    auto* label = new ZRTLabel (processorInterface);
    label->setTextColour (textColour);
    // Text dims on hover by default; a ZRTDropdownBase box replaces this with its own
    // dimTextOnHover flag.
    label->setDimOnHover (true);

    if (auto* dropdown = dynamic_cast<ZRTDropdownBase*> (&box))
        label->setDimOnHover (dropdown->dimTextOnHover);

    // The label is buffered to an image: without this, hovering would not redraw it dimmed.
    label->setRepaintsOnMouseActivity (true);

    if (label->getFont() != font)
        label->setFont (font);

    return label;
}

void ZRTDD_LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label spans the whole box, so justification alone decides where the text sits.
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification (justification));
}

juce::PopupMenu::Options ZRTDD_LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Starts from the base options and replaces the direction and the target area. For example,
    // offsets (0, 4) move the target area 4 pixels down from the label.
    return ZRTLookAndFeel::getOptionsForComboBoxPopupMenu (box, label)
        .withPreferredPopupDirection (popupDirection)
        .withTargetScreenArea (label.getScreenBounds().translated (popupOffsetX, popupOffsetY));
}
