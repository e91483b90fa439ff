#pragma once

#include "core/ZRTProcessorAccess.h"

#include <juce_core/juce_core.h>

/** Which modulators have a panel of their own that a connection can open, and which panel is
    open. Owned by the modulation manager. Message thread only. */
class ZRTModulationPanelState : public ZRTProcessorAccess
{
public:
    explicit ZRTModulationPanelState (ZRTProcessorInterface* processorInterface);
    ~ZRTModulationPanelState();

    /** Asks the editor ("SHOW_MODULATOR_QUICK_VIEW" with the modulator) to show the panel of
        `modulator` when the graph holds its connection to `parameter`, the modulator has a panel,
        the panel of another modulator is open and the modulator's node exists. Negative indices
        and parameters that take no modulation do nothing. Never throws; posts at most once. */
    void openModPanelFromConnectionIfPossible (int parameter, int modulator);

    const juce::Array<int>& getPanelModulators() const noexcept { return mPanelModulators; }
    int getOpenPanelModulator() const noexcept { return mOpenPanelModulator; }

private:
    juce::Array<int> mPanelModulators;
    int mOpenPanelModulator = -1;

    JUCE_DECLARE_NON_COPYABLE (ZRTModulationPanelState)
};
