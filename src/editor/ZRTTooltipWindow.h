#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's tooltip window, with one switch that silences every tooltip. The editor keeps
    the switch in step with the global setting "TOOLTIP_STATE". Message thread only. */
class ZRTTooltipWindow : public juce::TooltipWindow
{
public:
    ZRTTooltipWindow (juce::Component* parent, int delayMs);
    ~ZRTTooltipWindow() override;

    /** Off: no tip is shown for any component. On: tips as the framework's window shows them. */
    void setTooltipsEnabled (bool shouldBeEnabled) noexcept { mEnabled = shouldBeEnabled; }
    bool areTooltipsEnabled() const noexcept { return mEnabled; }

    juce::String getTipFor (juce::Component& component) override;

private:
    bool mEnabled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTTooltipWindow)
};
