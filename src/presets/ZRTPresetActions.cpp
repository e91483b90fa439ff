/*
 * Captures the processor's state as preset sections, applies a preset back to it, and loads
 * presets from disk. A preset must pass `checkPreset` (version first, then "App_State"), or
 * `reportRefusal` reports it. An accepted preset reaches `_applyOnMessageThread`, which fills the
 * current-preset record and applies the sections in a fixed order inside a state-change scope, a
 * fade scope and a held graph rebuild, then resets the graph and posts the start, validation and
 * finish messages. Notifications go through `_queueIssueOnMessageThread`, and calls from other
 * threads are reposted to the message thread through a weak reference.
 */
#include "presets/ZRTPresetActions.h"

#include "audio/graph/ZRTAudioGraphManager.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTLogger.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTVersion.h"
#include "core/ZRTVersionHelpers.h"
#include "parameters/ZRTNodeDefines.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "platform/ZRTPlatformLauncher.h"
#include "presets/ZRTCurrentPresetInfo.h"
#include "presets/ZRTNodeStateSanitizer.h"
#include "presets/ZRTPresetLoadScopes.h"
#include "presets/ZRTPresetManagerInterface.h"
#include "presets/ZRTPresetXml.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTAnalyticsManagerInterface.h"
#include "services/ZRTIssueIcons.h"
#include "services/ZRTIssueNotification.h"
#include "services/ZRTIssueYesNo.h"
#include "shell/ZRTProcessorSettings.h"

#include <utility>

// These are the identifiers of the preset tree: `getPresetVersion` reads "VERSION" from the "Meta"
// child, `loadDiskBasedPresetFile` reads "UUID" from it, and `checkPreset` needs an "App_State"
// child.
const juce::Identifier ZRTPresetActions::MetaType { "Meta" };
const juce::Identifier ZRTPresetActions::AppStateType { "App_State" };
const juce::Identifier ZRTPresetActions::VersionProperty { "VERSION" };
const juce::Identifier ZRTPresetActions::UuidProperty { "UUID" };
const juce::Identifier ZRTPresetActions::ProductIdProperty { "PRODUCT_ID" };

namespace
{
// This is what `getPresetVersion` returns when the preset has no "Meta" child or no "VERSION" on
// it.
const juce::String missingVersion { "0.0.0" };
// `getNodeSectionName` only names IDs from 1 up to this; any other ID gets "ERROR".
constexpr int highestNodeID = 5;

bool isOnMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

/** A processor that has not processed a block yet has played nothing: a fade there would only
    mute the start of its first playback (hosts restore their session before playing, some after
    every preparation, and an offline render would begin silent), so a load there gets none. */
bool hasBeenHeard (const ZRTProcessorInterface& processor)
{
    return processor.hasProcessedAudio();
}

/** Holds graph rebuilds back until `release` (or destruction): the graph rebuilds once. */
class ScopedRebuildHold
{
public:
    explicit ScopedRebuildHold (ZRTAudioGraphManagerInterface& graph) : mGraph (&graph) { mGraph->setRebuildGraphOnChange (false); }
    ~ScopedRebuildHold() { release(); }

    // `std::exchange` clears the pointer, so only the first of an explicit release and the
    // destructor turns rebuilds back on.
    void release()
    {
        if (auto* graph = std::exchange (mGraph, nullptr))
            graph->setRebuildGraphOnChange (true);
    }

private:
    ZRTAudioGraphManagerInterface* mGraph;
    JUCE_DECLARE_NON_COPYABLE (ScopedRebuildHold)
};
} // namespace

ZRTPresetActions::ZRTPresetActions (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
}

ZRTPresetActions::~ZRTPresetActions() = default;

//==============================================================================
juce::String ZRTPresetActions::getPresetVersion (const juce::ValueTree& preset)
{
    const auto meta = preset.getChildWithName (MetaType);

    if (! meta.isValid() || ! meta.hasProperty (VersionProperty))
        return missingVersion;

    return meta.getProperty (VersionProperty).toString();
}

// The version is checked first, so a preset that is both too new and without "App_State" is
// reported as needing a newer version.
ZRTPresetActions::Verdict ZRTPresetActions::checkPreset (const juce::ValueTree& preset)
{
    if (ZRTVersionHelpers::_newVersionGreater (ZRTVersion::VERSION, getPresetVersion (preset), true))
        return Verdict::needsNewerVersion;

    if (! preset.getChildWithName (AppStateType).isValid())
        return Verdict::missingAppState;

    return Verdict::accepted;
}

juce::String ZRTPresetActions::getUpdateRequiredSubMessage (const juce::String& presetVersion)
{
    // Only the major part of the version is named: a preset version "2.4.1" gives "This preset
    // requires " + `PRODUCT_NAME` + " v2 or later to load."
    return "This preset requires " + ZRTVersion::PRODUCT_NAME + " v" + presetVersion.upToFirstOccurrenceOf (".", false, false)
           + " or later to load.";
}

void ZRTPresetActions::reportRefusal (Verdict verdict, const juce::ValueTree& preset, const juce::String& source)
{
    // An accepted preset has nothing to report. A missing "App_State" is only logged, while a
    // newer version is also shown to the user.
    if (verdict == Verdict::accepted)
        return;

    const auto version = getPresetVersion (preset);

    if (verdict == Verdict::needsNewerVersion)
    {
        _log ("Preset refused (" + source + "): made by version " + version + ", newer than " + ZRTVersion::VERSION);

        // The pointer and the message are captured by value and `this` is not captured; the
        // message is built now, before the lambda runs later.
        auto* processorInterface = mProcessorInterface;
        const auto subMessage = getUpdateRequiredSubMessage (version);
        _queueIssueOnMessageThread ([processorInterface, subMessage]
        {
            // This runs later, on the message thread; if there is no issue manager then, the
            // notification is dropped and only the log line remains.
            if (auto* issues = processorInterface->getActionableIssueManager())
                issues->addActionableIssue (std::make_shared<ZRTIssues::Notification> (processorInterface, "Update required",
                                                                                       subMessage, "Please update and try again.",
                                                                                       ZRTIssueIcons::bellIcon()),
                                            true, true);
        });
        return;
    }

    _log ("Preset refused (" + source + "): it has no \"App_State\" (root \"" + preset.getType().toString() + "\")");
}

juce::String ZRTPresetActions::getNodeSectionName (int nodeID)
{
    // The search runs over the node name map, so writing and reading use the same child names; an
    // ID outside 1..`highestNodeID` or absent from the map gives "ERROR".
    if (nodeID >= 1 && nodeID <= highestNodeID)
        for (const auto& [name, id] : ZRTNodeDefines::NodeStringToIDMap)
            if (id == nodeID)
                return name;

    return "ERROR";
}

int ZRTPresetActions::countUsableConnections (const juce::ValueTree& connections)
{
    int usable = 0;

    for (const auto& child : connections)
    {
        // A child counts only when it is a connection, both node names map to IDs of zero or more,
        // and both channels resolve. Of four children, with one of another type and one naming an
        // unknown node, at most two count.
        if (! child.hasType (ZRTAudioGraphManager::CONNECTION_IDENTIFIER))
            continue;

        const auto source = ZRTNodeDefines::getNodeID (child.getProperty (ZRTAudioGraphManager::SOURCE_NODE_IDENTIFIER).toString());
        const auto destination = ZRTNodeDefines::getNodeID (child.getProperty (ZRTAudioGraphManager::DESTINATION_NODE_IDENTIFIER).toString());

        if (source < 0 || destination < 0)
            continue;

        const auto sourceChannel = ZRTAudioGraphManager::getChannelFromTree (
            source, child.getProperty (ZRTAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER).toString(), true);
        const auto destinationChannel = ZRTAudioGraphManager::getChannelFromTree (
            destination, child.getProperty (ZRTAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER).toString(), false);

        if (sourceChannel != -1 && destinationChannel != -1)
            ++usable;
    }

    return usable;
}

//==============================================================================
void ZRTPresetActions::setCurrentPresetData (const juce::ValueTree& preset, bool restoringSession, juce::File file,
                                             juce::String name, juce::String uid, juce::String pack)
{
    // The call hops threads only when a message manager exists and this is another thread; with no
    // message manager the preset is applied on the calling thread. The tree is copied so the
    // queued call does not share it, and the weak reference drops the call if these actions are
    // destroyed first.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && ! isOnMessageThread())
    {
        // Value trees, the graph and the nodes' states belong to the message thread.
        juce::WeakReference<ZRTPresetActions> weakThis (this);
        juce::MessageManager::callAsync ([weakThis, copy = preset.createCopy(), restoringSession, file, name, uid, pack]
        {
            if (auto* actions = weakThis.get())
                actions->setCurrentPresetData (copy, restoringSession, file, name, uid, pack);
        });
        return;
    }

    _applyOnMessageThread (preset, restoringSession, file, name, uid, pack);
}

void ZRTPresetActions::_applyOnMessageThread (const juce::ValueTree& preset, bool restoringSession, const juce::File& file,
                                              const juce::String& name, const juce::String& uid, const juce::String& pack)
{
    // This names where the preset came from in log lines: "host session" or the quoted file name.
    const auto source = restoringSession ? juce::String ("host session") : "\"" + file.getFileName() + "\"";

    // A refused preset changes nothing: no record, section or message is touched.
    if (const auto verdict = checkPreset (preset); verdict != Verdict::accepted)
    {
        reportRefusal (verdict, preset, source);
        return;
    }

    auto* processorInterface = mProcessorInterface;
    auto* graph = processorInterface->getAudioGraphManagerInterface();
    auto* parameters = processorInterface->getParameterManagerInterface();
    auto* presetManager = processorInterface->getPresetManagerInterface();
    auto* record = presetManager != nullptr ? presetManager->getCurrentPresetInfo() : nullptr;
    auto* messages = processorInterface->getMessageManagerInterface();

    // If any of these pieces is missing, nothing is applied and no load message is posted.
    if (graph == nullptr || parameters == nullptr || record == nullptr || processorInterface->getProcessorSettings() == nullptr)
    {
        _log ("Preset not applied (" + source + "): the processor is not complete");
        return;
    }

    const auto version = getPresetVersion (preset);
    const auto appState = preset.getChildWithName (AppStateType);

    // A save meanwhile reports the state before this preset or after it, never a mix.
    const ZRTScopedStateChange change (processorInterface);

    if (messages != nullptr)
        messages->postMessage (PresetLoadStartedMessage);

    {
        // The record update, the sections, the graph reset, the three messages and the analytics
        // event all happen inside this scope, which sits inside the state-change scope.
        const ZRTScopedLoadFade fade (processorInterface, hasBeenHeard (*processorInterface));

        {
            // Sections are applied in the listed order, node properties first and connections
            // last. Rebuilds are held so these changes do not each rebuild the graph, and
            // rebuilding is on again before `resetGraph` below.
            ScopedRebuildHold rebuildHold (*graph);

            // The record keeps the preset's own version while the sections are applied and the
            // validation message is posted; only after that is it set to this build's version.
            record->path = file.getFullPathName();
            record->name = name;
            record->uid = uid;
            record->pack = pack;
            record->version = version;

            // Processor group sections are written for the file format's sake; there are no
            // processor groups to apply them to.
            for (const auto section : { PresetSection::Node_Properties, PresetSection::Parameters, PresetSection::Global_Properties,
                                        PresetSection::Connections })
                _setPresetSection (section, appState.getChildWithName (getPresetSectionType (section)), restoringSession);

            // The hold is released explicitly so rebuilds are back on before the block closes; the
            // destructor then does nothing.
            rebuildHold.release();
        }

        // This runs after the hold is released, once for the whole load.
        graph->resetGraph();

        if (messages != nullptr)
            messages->postMessage (PresetLoadStateValidationsMessage, restoringSession);

        record->version = ZRTVersion::VERSION;

        if (messages != nullptr)
            messages->postMessage (PresetLoadFinishedMessage, restoringSession);

        // Restoring a host session is not reported to analytics; only a load by the user is.
        if (! restoringSession)
            if (auto* analytics = processorInterface->getAnalyticsManagerInterface())
                analytics->pushSessionEvent (ZRTEventType::PresetApplied);
    }
}

//==============================================================================
juce::ValueTree ZRTPresetActions::_getPresetSection (PresetSection section)
{
    // Each section is built from the part of the processor that owns it; when that part is
    // missing, the section is an empty tree of its type.
    const auto type = getPresetSectionType (section);

    switch (section)
    {
        case PresetSection::Node_Properties:
        {
            juce::ValueTree tree (type);

            if (auto* graph = mProcessorInterface->getAudioGraphManagerInterface())
            {
                for (auto* node : graph->getNodeProcessors())
                {
                    // This is called on each node before its `mNodeState` is copied into a child
                    // named after its ID, the same name that `_setPresetSection` looks up when
                    // reading back.
                    node->prepareStateInformation();
                    juce::ValueTree child { juce::Identifier (getNodeSectionName (node->mNodeID)) };
                    child.copyPropertiesAndChildrenFrom (node->mNodeState, nullptr);
                    tree.appendChild (child, nullptr);
                }
            }

            return tree;
        }

        // These are written as empty trees so the section exists in the file; reading them back
        // does nothing.
        case PresetSection::Processor_Group_States:
        case PresetSection::Processor_Group_Bank_States:
            return juce::ValueTree (type);

        case PresetSection::Parameters:
            if (auto* parameters = mProcessorInterface->getParameterManagerInterface())
                return parameters->getParameterValueTree();
            return juce::ValueTree (type);

        case PresetSection::Global_Properties:
            if (auto* settings = mProcessorInterface->getProcessorSettings())
                return settings->getSettingsTree();
            return juce::ValueTree (type);

        case PresetSection::Connections:
            if (auto* graph = mProcessorInterface->getAudioGraphManagerInterface())
                return graph->getConnectionsValueTree (type.toString());
            return juce::ValueTree (type);
    }

    // This is reached only for a value outside the listed sections.
    return juce::ValueTree (type);
}

// `ignoreLocks` comes from `restoringSession`, so a host session restore passes true to the nodes
// and the parameters.
void ZRTPresetActions::_setPresetSection (PresetSection section, const juce::ValueTree& tree, bool ignoreLocks)
{
    switch (section)
    {
        case PresetSection::Node_Properties:
        {
            auto* graph = mProcessorInterface->getAudioGraphManagerInterface();

            if (graph == nullptr)
                return;

            for (auto* node : graph->getNodeProcessors())
            {
                // A copy: the node writes locked values into what it is given, and the caller's
                // tree must stay as it came.
                auto incoming = tree.getChildWithName (getNodeSectionName (node->mNodeID)).createCopy();
                // A node with no child in the tree gets an invalid copy; `sanitize` leaves it
                // alone, and the node is sent to `initUserDefinedProperties` below.
                ZRTNodeStateSanitizer::sanitize (*node, incoming);

                // The suspension lasts through the about-to-change call, the copy and the updated
                // call for this node, and it ends before the next node.
                const ZRTScopedNodeSuspension suspension (*node);
                node->stateInformationAboutToChange();

                if (incoming.isValid())
                    node->copyValueTree (incoming, ignoreLocks);
                else
                    node->initUserDefinedProperties();

                node->stateInformationUpdated (ignoreLocks);
            }

            return;
        }

        case PresetSection::Processor_Group_States:
        case PresetSection::Processor_Group_Bank_States:
            return;

        case PresetSection::Parameters:
            if (auto* parameters = mProcessorInterface->getParameterManagerInterface())
                parameters->setParameterValueTree (tree, ignoreLocks);
            return;

        case PresetSection::Global_Properties:
        {
            auto* settings = mProcessorInterface->getProcessorSettings();

            if (settings == nullptr)
                return;

            // Both are indices into tables of the block road: a stored value outside them (or
            // NaN, or text) must never reach it.
            const auto stages = juce::jlimit (0, ZRTProcessorSettings::MAX_OVERSAMPLING_STAGES,
                                              ZRTProcessorSettings::readIntProperty (tree, ZRTProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY,
                                                                                     ZRTProcessorSettings::DEFAULT_OVERSAMPLING_STAGES));
            // As with the stages, a missing property falls back to its default and an out-of-range
            // value goes to the nearer end of the range: a stored -3 gives 0.
            const auto blockSizeIndex = juce::jlimit (0, ZRTProcessorSettings::DEFAULT_INTERNAL_BLOCK_SIZE_INDEX,
                                                      ZRTProcessorSettings::readIntProperty (tree, ZRTProcessorSettings::INTERNAL_BLOCK_SIZE,
                                                                                             ZRTProcessorSettings::DEFAULT_INTERNAL_BLOCK_SIZE_INDEX));
            settings->setOversamplingStages (stages);
            settings->setInternalBlockSizeIndex (blockSizeIndex);
            return;
        }

        case PresetSection::Connections:
        {
            auto* graph = mProcessorInterface->getAudioGraphManagerInterface();

            if (graph == nullptr)
                return;

            // An empty graph is silence: a state or preset that has no usable connections keeps
            // the ones in place.
            if (! tree.isValid())
            {
                _log ("Preset has no \"Connections\": the current connections are kept");
                // Each early return re-applies the bypass states itself, because the connections
                // step that would do so is skipped.
                _applyNodeBypassStates (*graph);
                return;
            }

            // This snapshot of the current connections is kept so they can be restored if the
            // graph takes none of the new ones.
            const auto before = graph->getConnectionsValueTree (tree.getType().toString());

            // When the graph has no connections, a preset without usable connections is still
            // applied, since there is nothing to keep.
            if (countUsableConnections (tree) == 0 && before.getNumChildren() > 0)
            {
                _log ("Preset has no usable connection: the current connections are kept");
                _applyNodeBypassStates (*graph);
                return;
            }

            // The graph is given a copy, not the preset's own tree.
            graph->setConnectionsValueTree (tree.createCopy());

            // This checks what the graph holds afterwards: if it kept no connection although some
            // were there before, the snapshot goes back in.
            if (graph->getConnectionsValueTree (tree.getType().toString()).getNumChildren() == 0 && before.getNumChildren() > 0)
            {
                _log ("The graph took none of the preset's connections: the previous connections are restored");
                graph->setConnectionsValueTree (before);
            }

            return;
        }
    }
}

//==============================================================================
void ZRTPresetActions::loadDiskBasedPresetFile (juce::File file, juce::String packName)
{
    auto* processorInterface = mProcessorInterface;
    const auto quotedName = "\"" + file.getFileName() + "\"";

    // An empty path is caught before `existsAsFile`; in both cases the user is told the file could
    // not be found, and nothing loads.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        _log ("Preset file not found: " + file.getFullPathName());
        _queueIssueOnMessageThread ([processorInterface, quotedName]
        {
            if (auto* issues = processorInterface->getActionableIssueManager())
                issues->addActionableIssue (std::make_shared<ZRTIssues::Notification> (processorInterface, "Unable to locate preset file",
                                                                                       quotedName,
                                                                                       "Please check if preset exists and try again.",
                                                                                       ZRTIssueIcons::urgentIcon()),
                                            true, true);
        });
        return;
    }

    const auto parsed = ZRTPresetXml::parseFile (file);
    // A parse failure leaves `element` null and the tree invalid, and an invalid tree is treated
    // as missing "App_State" without being checked.
    const auto tree = parsed.element != nullptr ? juce::ValueTree::fromXml (*parsed.element) : juce::ValueTree();
    const auto verdict = tree.isValid() ? checkPreset (tree) : Verdict::missingAppState;

    // Only unreadable files and files without "App_State" get the error dialog here. A preset that
    // needs a newer version goes on to `setCurrentPresetData`, where `checkPreset` refuses it and
    // the update notice is shown.
    if (! tree.isValid() || verdict == Verdict::missingAppState)
    {
        // The log names the parser's failure when there is one, and otherwise the missing
        // "App_State".
        _log ("Preset file not loaded (" + (parsed.failure.isNotEmpty() ? parsed.failure : juce::String ("no \"App_State\""))
              + "): " + file.getFullPathName());
        _queueIssueOnMessageThread ([processorInterface, quotedName, file]
        {
            // The reveal action, run if the user answers "Yes", reports any launch failure to this
            // sink.
            const auto launchFailureSink = ZRTLogger::launchFailureSinkOf (processorInterface);

            if (auto* issues = processorInterface->getActionableIssueManager())
                issues->addActionableIssue (std::make_shared<ZRTIssues::YesNo> (processorInterface, "Error loading preset",
                                                                                quotedName + " is either corrupted or unknown file format.",
                                                                                "Would you like to reveal the file?",
                                                                                [file, logTo = launchFailureSink]
                                                                                { ZRTPlatformLauncher::revealFile (file, "the folder", logTo); },
                                                                                std::function<void()>(), "Yes", "No",
                                                                                ZRTIssueIcons::urgentIcon()),
                                            true, true);
        });
        return;
    }

    juce::String uid;

    // The UUID is looked up in the parsed XML, with "Meta" matched in any case; without "Meta" or
    // without "UUID" the uid stays empty.
    if (const auto* meta = ZRTPresetXml::findChildIgnoringCase (*parsed.element, MetaType.toString()))
        uid = meta->getStringAttribute (UuidProperty);

    // A file load is never a session restore, so locks apply, and the preset's name is the file
    // name without its extension.
    setCurrentPresetData (tree, false, file, file.getFileNameWithoutExtension(), uid, packName);
}

// Sets each node's bypass to the value the graph already reports for it, which passes that value
// through the graph again.
void ZRTPresetActions::_applyNodeBypassStates (ZRTAudioGraphManagerInterface& graph)
{
    // What applying connections does as its last step, so that a node's restored "Bypassed"
    // reaches the graph whichever way the connections went.
    for (auto* node : graph.getNodeProcessors())
        graph.setNodeBypassed (node->mNodeID, graph.getNodeBypassed (node->mNodeID));
}

//==============================================================================
void ZRTPresetActions::_queueIssueOnMessageThread (std::function<void()> queueIssue)
{
    // With no message manager, the issue is queued at once on the calling thread.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        queueIssue();
        return;
    }

    juce::WeakReference<ZRTPresetActions> weakThis (this);
    // The issue is dropped if these actions are destroyed before the message thread gets to it.
    juce::MessageManager::callAsync ([weakThis, queueIssue = std::move (queueIssue)]
    {
        if (weakThis.get() != nullptr)
            queueIssue();
    });
}

void ZRTPresetActions::_log (const juce::String& text)
{
    // Without a processor interface, the text is dropped.
    if (mProcessorInterface != nullptr)
        mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << text;
}
