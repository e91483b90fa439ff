/*
 * Returns no tip for any component while switched off; otherwise whatever the framework's tooltip
 * window would show.
 */
#include "editor/ZRTTooltipWindow.h"

ZRTTooltipWindow::ZRTTooltipWindow (juce::Component* parent, int delayMs)
    : juce::TooltipWindow (parent, delayMs)
{
}

ZRTTooltipWindow::~ZRTTooltipWindow() = default;

juce::String ZRTTooltipWindow::getTipFor (juce::Component& component)
{
    if (! mEnabled)
        return {};

    return juce::TooltipWindow::getTipFor (component);
}
