/*
 * Reads how one parameter is connected to one modulator and picks the colours to draw that
 * connection with. `read` walks the processor interface, parameter manager and audio graph,
 * stopping at the first missing piece. Amount, depth range, polarity and bypass are filled in only
 * when a connection from the modulator source to the parameter's channel exists. The colour pairs
 * then depend on bypass and on whether this modulator is the designated one.
 */
#include "ui/controls/ZRTModulationConnectionInfo.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "core/ZRTProcessorInterface.h"
#include "definitions/ZRTInterfaceColors.h"
#include "parameters/ZRTModulationHighlightState.h"
#include "parameters/ZRTModulationManager.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"

namespace Colors = ZRTInterfaceDefines::Colors;

ZRTModulationColourPair ZRTModulationColourPair::active()
{
    return { Colors::YELLOW_100, Colors::YELLOW_200 };
}

ZRTModulationColourPair ZRTModulationColourPair::inactive()
{
    return { Colors::PURPS_200, Colors::BLUE_300 };
}

ZRTModulationColourPair ZRTModulationColourPair::bypassed()
{
    return { Colors::MONO_300, Colors::MONO_400 };
}

//==============================================================================
namespace
{
// Null for a null interface, an unknown index or a parameter without modulation input, so callers
// need a single check.
const ZRTParamInfo* modulatableInfo (ZRTProcessorInterface* processorInterface, int parameterIndex)
{
    auto* parameters = processorInterface != nullptr ? processorInterface->getParameterManagerInterface() : nullptr;
    auto* parameter = parameters != nullptr ? parameters->getParameterForID (parameterIndex) : nullptr;

    if (parameter == nullptr || ! parameter->getParamInfo().hasModulationInput)
        return nullptr;

    return &parameter->getParamInfo();
}
} // namespace

int ZRTModulationConnectionInfo::readDesignatedModulator (ZRTProcessorInterface* processorInterface)
{
    auto* manager = processorInterface != nullptr ? processorInterface->getModulationManager() : nullptr;
    auto* highlight = manager != nullptr ? manager->getHighlightState() : nullptr;
    // Gives -1 when any link in the chain is missing; `depthPair` then draws every connection as
    // active.
    return highlight != nullptr ? highlight->getSelectedModulatorOrDefault() : -1;
}

bool ZRTModulationConnectionInfo::isDepthModulated (ZRTProcessorInterface* processorInterface, int parameterIndex, int modulator)
{
    // A negative modulator skips the lookup and yields false.
    const auto* info = modulator >= 0 ? modulatableInfo (processorInterface, parameterIndex) : nullptr;
    auto* graph = processorInterface != nullptr ? processorInterface->getAudioGraphManagerInterface() : nullptr;

    if (info == nullptr || graph == nullptr)
        return false;

    // Asks the graph about the channel the manager assigns to this modulator on the parameter's
    // node.
    return graph->destinationContainsAnyConnections (info->nodeID, ZRTModulationManager::getDestinationChannel (*info, modulator));
}

ZRTModulationConnectionInfo ZRTModulationConnectionInfo::read (ZRTProcessorInterface* processorInterface, int parameterIndex, int modulator)
{
    // Index, modulator and designated modulator are set first, so every early return still carries
    // them.
    ZRTModulationConnectionInfo result;
    result.parameterIndex = parameterIndex;
    result.modulator = modulator;
    result.designatedModulator = readDesignatedModulator (processorInterface);

    const auto* info = modulator >= 0 ? modulatableInfo (processorInterface, parameterIndex) : nullptr;
    auto* graph = processorInterface != nullptr ? processorInterface->getAudioGraphManagerInterface() : nullptr;
    auto* manager = processorInterface != nullptr ? processorInterface->getModulationManager() : nullptr;

    if (info == nullptr || graph == nullptr || manager == nullptr)
        return result;

    const auto channel = ZRTModulationManager::getDestinationChannel (*info, modulator);
    result.exists = graph->connectionExists (ZRTModulationManager::ModulatorSourceNode, ZRTModulationManager::ModulatorSourceChannel,
                                             info->nodeID, channel);

    // Without the connection, amount, range, polarity and bypass are left as they were.
    if (! result.exists)
        return result;

    result.depthModulated = graph->destinationContainsAnyConnections (info->nodeID, channel);
    result.amount = manager->getModulationAmount (parameterIndex, modulator);
    result.depthRange = manager->getDepthModulationRange (parameterIndex, modulator);
    result.bipolar = manager->isModulationBiPolar (parameterIndex, modulator);
    result.bypassed = manager->isModulationBypassed (parameterIndex, modulator);
    return result;
}

ZRTModulationColourPair ZRTModulationConnectionInfo::plainPair() const
{
    // Bypass takes precedence over selection in both pairs.
    if (bypassed)
        return ZRTModulationColourPair::bypassed();

    // For example, designated 2 with modulator 2 gives active, while designated -1 with modulator
    // 2 gives inactive.
    return designatedModulator == modulator ? ZRTModulationColourPair::active() : ZRTModulationColourPair::inactive();
}

ZRTModulationColourPair ZRTModulationConnectionInfo::depthPair() const
{
    if (bypassed)
        return ZRTModulationColourPair::bypassed();

    // Unlike `plainPair`, a negative designated modulator also counts as active, so designated -1
    // with modulator 2 gives active here.
    return designatedModulator == modulator || designatedModulator < 0 ? ZRTModulationColourPair::active()
                                                                       : ZRTModulationColourPair::inactive();
}
