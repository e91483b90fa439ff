/*
 * Draws and runs the modulator assignment button: `resized` builds a rounded triangle icon scaled
 * to the bounds, and `paint` fills it in a hover or disabled shade. A press opens the menu from
 * `buildMenu` asynchronously. A chosen item selects its modulator in the highlight state and asks
 * the panel state to open that connection's panel. `mMenuOpen` keeps a second press from stacking
 * menus while one is showing.
 */
#include "ui/controls/ZRTModulationAssignmentDropdown.h"

#include "definitions/ZRTInterfaceColors.h"
#include "parameters/ZRTModulationHighlightState.h"
#include "parameters/ZRTModulationManager.h"
#include "parameters/ZRTModulationPanelState.h"

#include <memory>

namespace Colors = ZRTInterfaceDefines::Colors;

ZRTModulationAssignmentDropdown::ZRTModulationAssignmentDropdown (ZRTProcessorInterface* processorInterfaceToUse)
    : ZRTComponent (processorInterfaceToUse)
{
}

ZRTModulationAssignmentDropdown::~ZRTModulationAssignmentDropdown() = default;

void ZRTModulationAssignmentDropdown::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // The inset comes from the width alone; for example, 24 x 24 gives d 4, an icon of 16 x 16, a
    // triangle (4,4), (20,4), (12,18) and a corner radius of 3.2.
    const auto d = w / 6.0f;
    const auto iconWidth = juce::jmax (w - 2.0f * d, 0.0f);
    // Clamped at zero because the height can be less than twice the width-based inset.
    const auto iconHeight = juce::jmax (h - 2.0f * d, 0.0f);

    juce::Path triangle;
    triangle.addTriangle (d, d, d + iconWidth, d, d + iconWidth / 2.0f, d + iconHeight - 2.0f);
    mIcon = triangle.createPathWithRoundedCorners (iconWidth / 5.0f);
}

void ZRTModulationAssignmentDropdown::paint (juce::Graphics& g)
{
    // The hover shade is used only while enabled; a disabled button keeps the plain shade, drawn
    // partly transparent below.
    auto colour = isMouseOver() && isEnabled() ? Colors::MONO_500 : Colors::MONO_300;

    if (! isEnabled())
        colour = colour.withAlpha (static_cast<juce::uint8> (0xBF));

    g.setColour (colour);
    g.fillPath (mIcon);
}

void ZRTModulationAssignmentDropdown::mouseEnter (const juce::MouseEvent&)
{
    // Repaint so `paint` picks up or drops the hover shade; a disabled button has one look, so it
    // skips the repaint.
    if (isEnabled())
        repaint();
}

void ZRTModulationAssignmentDropdown::mouseExit (const juce::MouseEvent&)
{
    if (isEnabled())
        repaint();
}

juce::PopupMenu ZRTModulationAssignmentDropdown::buildMenu() const
{
    // One item per modulator of the product, and this product defines none.
    return {};
}

void ZRTModulationAssignmentDropdown::performMenuChoice (int itemID)
{
    auto* manager = mProcessorInterface != nullptr ? mProcessorInterface->getModulationManager() : nullptr;

    // Item 0 (menu dismissed without a choice) or a missing manager does nothing; item m + 1 maps
    // to modulator m.
    if (itemID <= 0 || manager == nullptr)
        return;

    const auto modulator = itemID - 1;
    manager->getHighlightState()->setSelectedModulator (modulator);
    manager->getPanelState()->openModPanelFromConnectionIfPossible (mParameterIndex, modulator);
    repaint();
}

void ZRTModulationAssignmentDropdown::mouseDown (const juce::MouseEvent&)
{
    // Ignored while a menu from an earlier press is still showing.
    if (! isEnabled() || mMenuOpen)
        return;

    if (onClick != nullptr)
        onClick();

    // The framework drops an empty menu without calling back, so the flag is cleared when the
    // callback is released (however the menu ended), not only when it is called.
    struct MenuEnd
    {
        // Safe pointer, so a button destroyed before the menu ends is never touched.
        juce::Component::SafePointer<ZRTModulationAssignmentDropdown> button;

        ~MenuEnd()
        {
            if (button != nullptr)
                button->mMenuOpen = false;
        }
    };

    mMenuOpen = true;
    // Shared between this scope and the callback's copy; the destructor runs when the last copy is
    // released, which clears the flag even if the callback never runs.
    auto menuEnd = std::make_shared<MenuEnd>();
    menuEnd->button = this;

    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                               [menuEnd] (int itemID)
                               {
                                   if (auto* button = menuEnd->button.getComponent())
                                   {
                                       // Cleared here as well as by `MenuEnd`; clearing twice is
                                       // harmless.
                                       button->mMenuOpen = false;
                                       button->performMenuChoice (itemID);
                                   }
                               });
}
