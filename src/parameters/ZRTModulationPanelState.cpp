/*
 * Decides whether a modulator's quick view should be shown for a parameter-to-modulator
 * connection, and if so posts ShowModulatorQuickView on the message bus. The checks run in order
 * and any failure returns silently: valid indices and interface, a known parameter that takes
 * modulation, an existing graph connection, a listed panel modulator other than the open one, and
 * a modulator node. The destination channel comes from
 * ZRTModulationManager::getDestinationChannel, so it matches what the manager connects.
 */
#include "parameters/ZRTModulationPanelState.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTMessageNames.h"
#include "parameters/ZRTModulationManager.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"

ZRTModulationPanelState::ZRTModulationPanelState (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
}

ZRTModulationPanelState::~ZRTModulationPanelState() = default;

void ZRTModulationPanelState::openModPanelFromConnectionIfPossible (int parameter, int modulator)
{
    if (parameter < 0 || modulator < 0 || mProcessorInterface == nullptr)
        return;

    auto* parameters = mProcessorInterface->getParameterManagerInterface();
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();
    auto* zrtParameter = parameters != nullptr ? parameters->getParameterForID (parameter) : nullptr;

    if (zrtParameter == nullptr || graph == nullptr)
        return;

    const auto& info = zrtParameter->getParamInfo();

    if (! info.hasModulationInput)
        return;

    const auto channel = ZRTModulationManager::getDestinationChannel (info, modulator);

    // The graph must hold the request from node -1 to this parameter's channel, so an assignment
    // without a connection opens nothing.
    if (! graph->connectionExists (ZRTModulationManager::ModulatorSourceNode, ZRTModulationManager::ModulatorSourceChannel,
                                   info.nodeID, channel))
        return;

    // Proceeds only if the modulator is listed, some panel is open (index 0 or more), and the open
    // one is a different modulator.
    if (! mPanelModulators.contains (modulator) || mOpenPanelModulator < 0 || mOpenPanelModulator == modulator)
        return;

    // The modulator's own node: modulators are addressed as node -1.
    if (info.nodeID == -1 || graph->getNodeProcessor (ZRTModulationManager::ModulatorSourceNode) == nullptr)
        return;

    // Without a message manager interface nothing is posted; the three trailing arguments are left
    // empty.
    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (ZRTMessageNames::ShowModulatorQuickView, modulator, {}, {}, {});
}
