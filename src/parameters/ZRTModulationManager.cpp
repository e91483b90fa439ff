/*
 * Stores each modulation assignment as five properties on the state tree of the parameter's node,
 * named by getModulationPropertyName, plus a connection request from ModulatorSourceNode to one
 * node input channel. Every public operation first resolves a Target (parameter, node, tree,
 * channel) with _findTarget, then goes through _read and _write. Those give an empty var or do
 * nothing when the target is invalid. Removals read the old attributes into a record, reset them,
 * withdraw the request, then tell the parameter and the highlight state. Depth modulation moves
 * the amount into the range attribute, and its removal moves it back.
 */
#include "parameters/ZRTModulationManager.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTMessageNames.h"
#include "parameters/ZRTModulationHighlightState.h"
#include "parameters/ZRTModulationMatrixState.h"
#include "parameters/ZRTModulationPanelState.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManager.h"
#include "services/ZRTAnalyticsManagerInterface.h"

#include <algorithm>
#include <cmath>

//==============================================================================
ZRTModulationManager::Listener::~Listener()
{
    // Finds the manager again through the interface, so a listener outliving the manager removes
    // nothing.
    if (auto* manager = mProcessorInterface != nullptr ? mProcessorInterface->getModulationManager() : nullptr)
        manager->removeListener (this);
}

// Empty default, so listeners override it only when they care about bypass changes.
void ZRTModulationManager::Listener::connectionBypassStateChanged (int, int) {}

//==============================================================================
ZRTModulationManager::ZRTModulationManager (ZRTProcessorInterface* processorInterface)
    : ZRTMessageListener (processorInterface),
      ZRTProcessorAccess (processorInterface)
{
    // The three states live as long as the manager; the getters hand out raw pointers to them.
    mMatrixState = std::make_unique<ZRTModulationMatrixState> (processorInterface);
    mHighlightState = std::make_unique<ZRTModulationHighlightState> (processorInterface);
    mPanelState = std::make_unique<ZRTModulationPanelState> (processorInterface);

    // Without a message manager there is no subscription, so preset loads never reset the
    // highlight.
    if (processorInterface != nullptr && processorInterface->getMessageManagerInterface() != nullptr)
        listenToMessage (ZRTMessageNames::PresetLoadFinished);
}

ZRTModulationManager::~ZRTModulationManager()
{
    // Resets in reverse of creation order. Afterwards getHighlightState returns null, so highlight
    // listeners destroyed later skip removeListener.
    mInitialModulationAmounts.clear();
    mPanelState.reset();
    mHighlightState.reset();
    mMatrixState.reset();
}

void ZRTModulationManager::messageReceived (const ZRTMessage* message)
{
    // Every other message name is ignored.
    if (message != nullptr && message->name == ZRTMessageNames::PresetLoadFinished && mHighlightState != nullptr)
        mHighlightState->resetToDefaultHighlight();
}

//==============================================================================
juce::Identifier ZRTModulationManager::getModulationPropertyName (const ZRTParamInfo& info,
                                                                  ZRTParamInfo::ModulatorPropertyType type,
                                                                  int modulator)
{
    const auto fromDescription = info.getModIdentifier (type, modulator);

    // The description's name counts as its own only when it differs from the bare index. For
    // example, modulator 2 whose identifier reads "2" falls through to the built name.
    if (fromDescription.toString() != juce::String (modulator))
        return fromDescription;

    // The description gives no name of its own, which would name all five attributes by the
    // index alone: they would overwrite one another, and a number is no XML attribute name, so
    // a saved preset would not load. The effect node's property forms are used instead.
    static const char* const suffixes[] { "ModAmount", "ModBypass", "ModBiPolar", "ModRemapSkew", "DepthModRange" };
    // The type is clamped into the enum's range before it indexes the suffixes.
    const auto column = juce::jlimit (0, static_cast<int> (ZRTParamInfo::numModulatorPropertyTypes) - 1, static_cast<int> (type));
    // For example, short name Cut, suffix ModBypass and modulator 2 give CutModBypass2.
    return info.shortName + suffixes[column] + juce::String (modulator);
}

//==============================================================================
const ZRTParamInfo& ZRTModulationManager::Target::info() const
{
    return parameter->getParamInfo();
}

// Walks from parameter index to parameter, to its node by nodeID, to the node's state tree, then
// to the channel. Each missing step returns the target as filled so far. isValid needs both the
// parameter and the tree, so a parameter whose node is missing reads as invalid.
ZRTModulationManager::Target ZRTModulationManager::_findTarget (int parameterIndex, int modulator)
{
    // Value trees and the graph's link records are the message thread's.
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    Target target;

    if (mProcessorInterface == nullptr)
        return target;

    auto* parameters = mProcessorInterface->getParameterManagerInterface();
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();

    if (parameters == nullptr || graph == nullptr)
        return target;

    target.parameter = parameters->getParameterForID (parameterIndex);

    if (target.parameter == nullptr)
        return target;

    // A JUCE ValueTree copy shares its data, so writes through target.tree change the node's own
    // state.
    target.node = graph->getNodeProcessor (target.info().nodeID);

    if (target.node != nullptr)
        target.tree = target.node->mNodeState;

    // Computed even when the node is missing. For example, offset 8 and modulator 3 give channel
    // 11.
    target.channel = getDestinationChannel (target.info(), modulator);
    return target;
}

juce::var ZRTModulationManager::_read (const Target& target, ZRTParamInfo::ModulatorPropertyType type, int modulator)
{
    if (! target.isValid())
        return {};

    // A property that was never set reads as a void var, which the number and switch readers turn
    // into their defaults.
    return target.tree.getProperty (getModulationPropertyName (target.info(), type, modulator));
}

void ZRTModulationManager::_write (Target& target, ZRTParamInfo::ModulatorPropertyType type, int modulator, const juce::var& value)
{
    // No undo manager is passed, so these writes cannot be undone through one.
    if (target.isValid())
        target.tree.setProperty (getModulationPropertyName (target.info(), type, modulator), value, nullptr);
}

float ZRTModulationManager::_readNumber (const Target& target, ZRTParamInfo::ModulatorPropertyType type, int modulator, bool limitToUnitRange)
{
    // Trees restored from files carry text; anything that is not one finite number reads as 0.
    const auto number = ZRTParameterManager::readStoredNumber (_read (target, type, modulator)).value_or (0.0);

    // NaN or infinity, whether stored or parsed, reads as 0.
    if (! std::isfinite (number))
        return 0.0f;

    const auto value = static_cast<float> (number);
    // For example, a stored 1.5 reads 1.0 when limited. remapSkew is read unlimited, so there it
    // stays 1.5.
    return limitToUnitRange ? juce::jlimit (-1.0f, 1.0f, value) : value;
}

bool ZRTModulationManager::_readBool (const Target& target, ZRTParamInfo::ModulatorPropertyType type, int modulator)
{
    // Anything that does not read as a switch (a missing attribute, damaged text) is off.
    return ZRTParameterManager::readStoredSwitch (_read (target, type, modulator)).value_or (false);
}

// The channel must lie within 0..size-1. The -1 of an unresolved target always fails.
bool ZRTModulationManager::_nodeHasChannel (const Target& target) const noexcept
{
    return target.node != nullptr
        && juce::isPositiveAndBelow (target.channel, static_cast<int> (target.node->mInputChannels.size()));
}

// Only reached with a valid target, whose lookup already required the interface and the graph to
// be present.
void ZRTModulationManager::_withdrawConnectionRequest (const Target& target)
{
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();
    const auto nodeID = target.info().nodeID;
    // Asked before the removal, so the check below sees whether the graph itself held the
    // connection.
    const auto graphHeldIt = graph->connectionExists (ModulatorSourceNode, ModulatorSourceChannel, nodeID, target.channel);

    graph->findAndRemoveConnection (ModulatorSourceNode, ModulatorSourceChannel, nodeID, target.channel, false);

    // The graph refuses connections from node -1, so removing one finds nothing there and never
    // tells the node: drop the one link the request left on the node's channel ourselves, or the
    // channel would stay marked connected after its last connection went.
    if (graphHeldIt || ! _nodeHasChannel (target))
        return;

    auto& peers = target.node->mInputChannels[static_cast<size_t> (target.channel)].peers;
    ZRTNodeAndChannel modulatorEnd { ModulatorSourceNode, ModulatorSourceChannel };

    // Sends the removal only while the modulator's end is still among the channel's peers.
    if (std::find (peers.begin(), peers.end(), modulatorEnd) != peers.end())
        target.node->connectionChanged (ZRTInputSide, ZRTRemoveConnection, target.channel, modulatorEnd);
}

void ZRTModulationManager::_logRefusal (const juce::String& what, int parameter, int modulator)
{
    if (mProcessorInterface != nullptr)
        mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Modulation: " << what
                                            << " refused for parameter " << juce::String (parameter)
                                            << ", modulator " << juce::String (modulator);
}

//==============================================================================
void ZRTModulationManager::setModulationAmount (int parameter, int modulator, float amount)
{
    auto target = _findTarget (parameter, modulator);
    // For example, 1.7 writes 1.0, and NaN writes 0.
    const auto value = std::isfinite (amount) ? juce::jlimit (-1.0f, 1.0f, amount) : 0.0f;
    _write (target, ZRTParamInfo::amount, modulator, static_cast<double> (value));
}

float ZRTModulationManager::getModulationAmount (int parameter, int modulator)
{
    // Each getter resolves the target anew, so results follow the current parameter and node.
    return _readNumber (_findTarget (parameter, modulator), ZRTParamInfo::amount, modulator, true);
}

void ZRTModulationManager::setModulationBipolar (int parameter, int modulator, bool bipolar)
{
    auto target = _findTarget (parameter, modulator);
    _write (target, ZRTParamInfo::bipolar, modulator, bipolar);
}

bool ZRTModulationManager::isModulationBiPolar (int parameter, int modulator)
{
    return _readBool (_findTarget (parameter, modulator), ZRTParamInfo::bipolar, modulator);
}

bool ZRTModulationManager::isModulationBypassed (int parameter, int modulator)
{
    return _readBool (_findTarget (parameter, modulator), ZRTParamInfo::bypass, modulator);
}

float ZRTModulationManager::getDepthModulationRange (int parameter, int modulator)
{
    return _readNumber (_findTarget (parameter, modulator), ZRTParamInfo::depthModRange, modulator, true);
}

//==============================================================================
ZRTModulationManager::RemovedConnection ZRTModulationManager::removeModulationConnection (int parameter, int modulator, bool)
{
    // On refusal the record keeps valid false and every default.
    RemovedConnection record;
    auto target = _findTarget (parameter, modulator);

    if (! target.isValid())
    {
        _logRefusal ("removing a connection", parameter, modulator);
        return record;
    }

    record.valid = true;
    record.modulator = modulator;
    record.parameter = parameter;
    // Read with the getters' rules: amount clamped to -1..1, remapSkew unclamped.
    record.amount = _readNumber (target, ZRTParamInfo::amount, modulator, true);
    record.bypassed = _readBool (target, ZRTParamInfo::bypass, modulator);
    record.bipolar = _readBool (target, ZRTParamInfo::bipolar, modulator);
    record.remapSkew = _readNumber (target, ZRTParamInfo::remapSkew, modulator, false);

    // The properties are written back with zero or false values rather than removed from the tree.
    _write (target, ZRTParamInfo::amount, modulator, 0.0);
    _write (target, ZRTParamInfo::bypass, modulator, false);
    _write (target, ZRTParamInfo::bipolar, modulator, false);
    _write (target, ZRTParamInfo::remapSkew, modulator, 0.0);

    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();

    // Depth removal is attempted only when the parameter takes modulation, the node has the
    // channel, and the graph holds any connection into it.
    if (target.info().hasModulationInput && _nodeHasChannel (target)
        && graph->destinationContainsAnyConnections (target.info().nodeID, target.channel))
    {
        // -1 is passed as the depth modulator, so record.depth.modulator comes back -1.
        record.depth = removeDepthModulationConnection (parameter, -1, modulator);
        record.hadDepthModulation = true;
    }

    _withdrawConnectionRequest (target);
    target.parameter->sendModulatorConnectionChangedMessage (modulator);
    // Clears the highlight and second highlight where they name this modulator; listeners are told
    // either way.
    mHighlightState->sanitizeModulationHighlightState (modulator);
    return record;
}

void ZRTModulationManager::createDepthModulationConnection (int parameter, int modulator, int, bool, bool)
{
    auto target = _findTarget (parameter, modulator);

    // Refused when the target is invalid, the parameter takes no modulation, or the node lacks the
    // channel; nothing is written then.
    if (! target.isValid() || ! target.info().hasModulationInput || ! _nodeHasChannel (target))
    {
        _logRefusal ("depth modulation", parameter, modulator);
        return;
    }

    // The edit event is sent only when an analytics interface exists, before the connection is
    // requested.
    if (auto* analytics = mProcessorInterface->getAnalyticsManagerInterface())
        analytics->pushEditEvent (ZRTCreationEditType::DepthModulationCreated);

    mProcessorInterface->getAudioGraphManagerInterface()->createAndAddConnection (ModulatorSourceNode, ModulatorSourceChannel,
                                                                                 target.info().nodeID, target.channel, false);

    // The amount must be read before it is zeroed. For example, amount 0.6 becomes range 0.6 and
    // amount 0.
    const auto range = getModulationAmount (parameter, modulator);
    _write (target, ZRTParamInfo::depthModRange, modulator, static_cast<double> (range));
    // Resolves the target again and writes through the same tree.
    setModulationAmount (parameter, modulator, 0.0f);
    // Selecting also highlights the modulator and notifies highlight listeners.
    mHighlightState->setSelectedModulator (modulator);
    target.parameter->sendModulatorConnectionChangedMessage (modulator);
}

ZRTModulationManager::RemovedDepthConnection ZRTModulationManager::removeDepthModulationConnection (int parameter, int depthModulator,
                                                                                                   int modulator, bool)
{
    RemovedDepthConnection record;
    // Set before the lookup, so even a refused call returns the depth modulator, with range 0.
    record.modulator = depthModulator;
    auto target = _findTarget (parameter, modulator);

    if (! target.isValid())
    {
        _logRefusal ("removing a depth modulation", parameter, modulator);
        return record;
    }

    // The range is read clamped, cleared, then becomes the amount. For example, range 0.6 gives
    // amount 0.6 and range 0.
    record.range = _readNumber (target, ZRTParamInfo::depthModRange, modulator, true);
    _write (target, ZRTParamInfo::depthModRange, modulator, 0.0);
    setModulationAmount (parameter, modulator, record.range);
    _withdrawConnectionRequest (target);
    target.parameter->sendModulatorConnectionChangedMessage (modulator);
    // The highlight is cleared for the depth modulator, not for `modulator`.
    mHighlightState->sanitizeModulationHighlightState (depthModulator);
    return record;
}

void ZRTModulationManager::sendConnectionBypassChangedMessage (int parameter, int modulator)
{
    // Parameter and modulator are captured by value, so the call can run after this function
    // returns.
    mListeners.callOnMessageThread ([parameter, modulator] (Listener* listener)
                                    { listener->connectionBypassStateChanged (parameter, modulator); });
}
