/*
 * Builds, reads, writes and applies sub-presets: the state of one node as a tree with "Meta",
 * "Node_Properties" and "Parameters" children. getStandardSubPreset collects a node's tree, and
 * writeSubPresetFile stamps "Meta" and saves it. tryLoadSubPreset reads a file back and passes it
 * through a LoadFunction inside a fade. It then records the file per group, both in mLastLoaded
 * and in the session. mListings caches each group's folder listing, and
 * restoreLastLoadedFromSession rebuilds mLastLoaded from the session. Work on nodes and these maps
 * runs on the message thread; applySubPreset and loadSubPreset re-post themselves there from other
 * threads.
 */
#include "presets/ZRTSubPresetActions.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTFolderManager.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTStringHelpers.h"
#include "core/ZRTVersion.h"
#include "parameters/ZRTNodeDefines.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTSessionInfo.h"
#include "platform/ZRTAtomicFile.h"
#include "presets/ZRTNodeStateSanitizer.h"
#include "presets/ZRTPresetLoadScopes.h"
#include "presets/ZRTPresetActions.h"
#include "presets/ZRTPresetSection.h"
#include "presets/ZRTPresetXml.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTAnalyticsManagerInterface.h"
#include "services/ZRTIssueIcons.h"
#include "services/ZRTIssueNotification.h"


namespace
{
juce::Identifier nodePropertiesType() { return getPresetSectionType (PresetSection::Node_Properties); }
juce::Identifier parametersType() { return getPresetSectionType (PresetSection::Parameters); }

// A group name must be a single folder level: "Amps" passes, while "", ".", ".." and names with
// "/" or "\" are refused, so joining it to a folder cannot climb out or go more than one level
// down.
bool isPlainFolderName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\");
}

/** The file a recorded path names below `groupFolder`, or a default `juce::File` with `problem`
    saying why the path is not taken. Only the path's text is judged before the one look at the
    disk: whether that file exists. */
juce::File resolveRecordedPath (const juce::File& groupFolder, const juce::String& path, juce::String& problem)
{
    if (path.isEmpty())
    {
        problem = "an empty path";
        return {};
    }

    // An absolute path, or one from the home folder, would name a file anywhere.
    if (juce::File::isAbsolutePath (path))
    {
        problem = "a path that is not relative to the group folder";
        return {};
    }

    // Each slash-separated part is judged on its text alone: "Pack/clean.xml" passes, while
    // "Pack/../x.xml" and "./x.xml" are refused before the disk is touched.
    for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
    {
        if (part.isEmpty() || part == "." || part == "..")
        {
            problem = "a path with an empty, \".\" or \"..\" part";
            return {};
        }
    }

    // isAChildOf compares the full path getChildFile resolves to, so a path whose text passed is
    // still refused if it lands outside groupFolder.
    const auto file = groupFolder.getChildFile (path);

    if (! file.isAChildOf (groupFolder))
    {
        problem = "a path outside the group folder";
        return {};
    }

    if (! file.existsAsFile())
    {
        problem = "no such file";
        return {};
    }

    return file;
}
} // namespace

//==============================================================================
ZRTSubPresetActions::ZRTSubPresetActions (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
}

// Clearing the weak-reference master makes every WeakReference to this object read null, so a
// queued callAsync and any LoadFunction still held elsewhere do nothing once it is gone.
ZRTSubPresetActions::~ZRTSubPresetActions()
{
    masterReference.clear();
}

// Does nothing without a processor, so callers may log before checking it.
void ZRTSubPresetActions::_logWarning (const juce::String& text)
{
    if (mProcessorInterface != nullptr)
        mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << text;
}

//==============================================================================
juce::ValueTree ZRTSubPresetActions::getStandardSubPreset (int nodeID, juce::String name)
{
    // The node's live state is read and written below, so this runs on the message thread only;
    // without a graph or a node of that ID it returns an invalid tree.
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr;
    auto* node = graph != nullptr ? graph->getNodeProcessor (nodeID) : nullptr;

    if (node == nullptr)
    {
        _logWarning ("Sub-preset: no node " + juce::String (nodeID) + " to build a sub-preset of");
        return {};
    }

    // The name is written into the node's own state before the copy, so both the returned tree and
    // the running node carry it.
    node->mNodeState.setProperty (ZRTNodeBasePropertyIdentifiers::SubPresetName, name, nullptr);

    const auto typeIndex = node->mNodeType;
    // A type index outside NodeTypeString gives an empty name.
    const auto typeName = juce::isPositiveAndBelow (typeIndex, ZRTNodeDefines::NodeTypeString.size())
                              ? ZRTNodeDefines::NodeTypeString[typeIndex]
                              : juce::String();
    // A tree type must not be empty; an unnamed node type still gets a usable root.
    juce::ValueTree root (typeName.isNotEmpty() ? juce::Identifier (typeName) : juce::Identifier ("ERROR"));

    // Children come in the order Meta, Node_Properties, Parameters; Meta stays empty here and
    // writeSubPresetFile fills it.
    root.getOrCreateChildWithName (ZRTPresetActions::MetaType, nullptr);
    auto nodeProperties = root.getOrCreateChildWithName (nodePropertiesType(), nullptr);
    auto parameters = root.getOrCreateChildWithName (parametersType(), nullptr);

    // Called before the copy, so the copy reflects the node's state after it.
    node->prepareStateInformation();
    nodeProperties.copyPropertiesAndChildrenFrom (node->mNodeState, nullptr);
    // Bypass is left out of the saved tree, just as applySubPreset keeps the node's own bypass
    // state.
    nodeProperties.removeProperty (ZRTNodeBasePropertyIdentifiers::Bypassed, nullptr);

    // Without a parameter manager the "Parameters" child stays empty.
    if (auto* parameterManager = mProcessorInterface->getParameterManagerInterface())
        parameters.copyPropertiesAndChildrenFrom (parameterManager->getParameterSubPresetValueTree (nodeID), nullptr);

    return root;
}

// The function holds only a weak reference: called after this object is destroyed, it does
// nothing. Each call goes through applySubPreset, so it may be called from any thread.
ZRTSubPresetActions::LoadFunction ZRTSubPresetActions::getStandardSubPresetLoadFunction (int nodeID)
{
    juce::WeakReference<ZRTSubPresetActions> weakThis (this);

    return [weakThis, nodeID] (juce::ValueTree& subPreset)
    {
        if (auto* actions = weakThis.get())
            actions->applySubPreset (nodeID, subPreset);
    };
}

// Off the message thread the tree is copied and the call re-posted, so the caller may change or
// drop its tree once this returns; the re-posted call does nothing if this object is gone by then.
void ZRTSubPresetActions::applySubPreset (int nodeID, const juce::ValueTree& subPreset)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::WeakReference<ZRTSubPresetActions> weakThis (this);
        juce::MessageManager::callAsync ([weakThis, nodeID, copy = subPreset.createCopy()]
                                         {
                                             if (auto* actions = weakThis.get())
                                                 actions->applySubPreset (nodeID, copy);
                                         });
        return;
    }

    // A missing graph or node is only logged; nothing is applied.
    auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr;
    auto* node = graph != nullptr ? graph->getNodeProcessor (nodeID) : nullptr;

    if (node == nullptr)
    {
        _logWarning ("Sub-preset: no node " + juce::String (nodeID) + " to apply a sub-preset to");
        return;
    }

    // Node properties and parameters change as one step for a save on another thread.
    const ZRTScopedStateChange change (mProcessorInterface);

    // Work on a copy: the caller's tree stays as it was, and a tree that shares the node's own
    // state cannot be changed under the copy.
    auto nodeProperties = subPreset.getChildWithName (nodePropertiesType()).createCopy();
    // The parameters child is only read, so it needs no copy.
    const auto parameters = subPreset.getChildWithName (parametersType());

    // Destruction runs in reverse: the reset below still happens while the node is suspended, the
    // node resumes next, and the state change ends last.
    const ZRTScopedNodeSuspension suspension (*node);
    node->stateInformationAboutToChange();

    if (nodeProperties.isValid())
    {
        // Whether the node is bypassed belongs to the graph, never to a sub-preset.
        const auto& bypassed = ZRTNodeBasePropertyIdentifiers::Bypassed;

        // The incoming tree takes the node's current bypass: a bypassed node stays bypassed
        // whatever the sub-preset says, and if the node has no such property the incoming one is
        // dropped.
        if (node->mNodeState.hasProperty (bypassed))
            nodeProperties.setProperty (bypassed, node->mNodeState.getProperty (bypassed), nullptr);
        else
            nodeProperties.removeProperty (bypassed, nullptr);

        // Sanitised before the copy, so the node only ever receives the sanitised tree.
        ZRTNodeStateSanitizer::sanitize (*node, nodeProperties);
        node->copyValueTree (nodeProperties, false);
        node->stateInformationUpdated (false);
    }
    else
    {
        // An invalid tree would wipe every property of the node: keep them instead.
        _logWarning ("Sub-preset without \"Node_Properties\": the node's properties are kept");
    }

    // Parameters apply independently of node properties: a file with only "Parameters" still
    // changes them.
    if (parameters.isValid())
        if (auto* parameterManager = mProcessorInterface->getParameterManagerInterface())
            parameterManager->setParameterSubPresetValueTree (parameters, nodeID);

    node->reset();
}

//==============================================================================
void ZRTSubPresetActions::loadSubPreset (juce::File& file, LoadFunction loadFunction, juce::String groupName, bool fade)
{
    // Re-posted with copies of every argument; the lambda is mutable because the file is passed on
    // by non-const reference.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::WeakReference<ZRTSubPresetActions> weakThis (this);
        juce::MessageManager::callAsync ([weakThis, file, loadFunction, groupName, fade]() mutable
                                         {
                                             if (auto* actions = weakThis.get())
                                                 actions->loadSubPreset (file, loadFunction, groupName, fade);
                                         });
        return;
    }

    // tryLoadSubPreset logs a failed read itself, so only the call is needed here.
    juce::String error;
    tryLoadSubPreset (file, loadFunction, groupName, fade, error);
}

// Returns an invalid tree and sets error at the first failed check: missing file, XML that does
// not parse, XML that is not a value tree, or neither section child. A tree with just one of the
// two passes.
juce::ValueTree ZRTSubPresetActions::readSubPresetFile (const juce::File& file, juce::String& error)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        error = "file not found";
        return {};
    }

    const auto parsed = ZRTPresetXml::parseFile (file);

    if (parsed.element == nullptr)
    {
        error = parsed.failure;
        return {};
    }

    auto tree = juce::ValueTree::fromXml (*parsed.element);

    if (! tree.isValid())
    {
        error = "not a value tree";
        return {};
    }

    if (! tree.getChildWithName (nodePropertiesType()).isValid() && ! tree.getChildWithName (parametersType()).isValid())
    {
        error = "neither \"Node_Properties\" nor \"Parameters\" found";
        return {};
    }

    return tree;
}

// Returns false for an invalid tree, an empty path, XML that cannot be made, a parent folder that
// cannot be created or a failed replace; the work is done on a copy, so the caller's tree is left
// as it was.
bool ZRTSubPresetActions::writeSubPresetFile (const juce::ValueTree& subPreset, const juce::File& file)
{
    if (! subPreset.isValid() || file.getFullPathName().isEmpty())
        return false;

    auto tree = subPreset.createCopy();
    auto meta = tree.getOrCreateChildWithName (ZRTPresetActions::MetaType, nullptr);
    meta.setProperty (ZRTPresetActions::ProductIdProperty, ZRTVersion::PRODUCT_SLUG, nullptr);
    meta.setProperty (ZRTPresetActions::VersionProperty, ZRTVersion::VERSION, nullptr);
    // A newly created Meta is appended at the end, so it is moved to the front; an existing Meta
    // moves there too, keeping its other properties, with only product ID and version overwritten.
    tree.moveChild (tree.indexOf (meta), 0, nullptr);

    const auto xml = tree.createXml();

    if (xml == nullptr)
        return false;

    // The default format: UTF-8 declaration, "\r\n" line ends, lines wrapped at 60 characters.
    juce::MemoryOutputStream stream;
    // The two false arguments write UTF-8 rather than UTF-16 and add no byte-order mark.
    stream.writeText (xml->toString (juce::XmlElement::TextFormat()), false, false, nullptr);

    // Creating a folder that already exists succeeds, so only a parent that cannot be made stops
    // the write.
    if (! file.getParentDirectory().createDirectory())
        return false;

    return ZRTAtomicFile::replaceContent (file, stream.getData(), stream.getDataSize());
}

//==============================================================================
juce::String ZRTSubPresetActions::getDisplayName (const juce::File& file)
{
    return ZRTStringHelpers::toCapitalizedCase (file.getFileNameWithoutExtension(), true, true);
}

// A group name that is not a plain folder name gives an empty list, because getGroupListing then
// returns an empty listing.
juce::Array<juce::File> ZRTSubPresetActions::_getMasterFileList (juce::String groupName)
{
    return getGroupListing (groupName)->getMasterFiles();
}

std::shared_ptr<const ZRTSubPresetGroupListing> ZRTSubPresetActions::getGroupListing (const juce::String& groupName, bool walkAgain)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    // A bad name gets a fresh empty listing that is not cached, and no folder is read.
    if (! isPlainFolderName (groupName))
    {
        _logWarning ("Sub-preset: not a group folder name: \"" + groupName + "\"");
        return std::make_shared<const ZRTSubPresetGroupListing>();
    }

    // operator[] inserts an empty slot for a new group, which the check below then fills.
    auto& kept = mListings[groupName];

    if (walkAgain || kept == nullptr || ! kept->isUpToDate())
    {
        // Asked to walk again, every folder is read again; otherwise only those that changed.
        kept = ZRTSubPresetGroupListing::read (ZRTFolderManager::getSubPresetsFolder (groupName), kept.get(), walkAgain);
        // Counts every read of a group, whether full or partial.
        ++mGroupWalks;
    }

    // The listing is shared and const: a caller keeps its snapshot even when a later call replaces
    // the cached one.
    return kept;
}

juce::PopupMenu::Item ZRTSubPresetActions::constructItemForPopupMenu (int itemID, const juce::File& file,
                                                                      const juce::String& currentSubPresetName)
{
    juce::PopupMenu::Item item;
    item.text = getDisplayName (file);
    item.itemID = itemID;
    // The tick compares case-insensitively against the display name: a current name "warm lead"
    // ticks the item shown as "Warm Lead", and an empty current name ticks nothing.
    item.isTicked = currentSubPresetName.isNotEmpty() && currentSubPresetName.toUpperCase() == item.text.toUpperCase();
    return item;
}

//==============================================================================
ZRTSubPresetActions::LoadOutcome ZRTSubPresetActions::tryLoadSubPreset (const juce::File& file, const LoadFunction& loadFunction,
                                                                        const juce::String& groupName, bool fade,
                                                                        juce::String& error)
{
    // Outcomes: notApplied without a load function; missing or unreadable when the file cannot be
    // read, told apart by whether the file exists now; otherwise loaded, meaning the tree was
    // handed to loadFunction.
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    if (! loadFunction)
    {
        error = "nothing to load it into";
        return LoadOutcome::notApplied;
    }

    auto subPreset = readSubPresetFile (file, error);

    if (! subPreset.isValid())
    {
        _logWarning ("Sub-preset not loaded: " + error + ": " + file.getFullPathName());
        return file.existsAsFile() ? LoadOutcome::unreadable : LoadOutcome::missing;
    }

    // The name stored in the file's "Node_Properties", empty when the child or property is absent;
    // it is recorded with the file rather than read back from the node.
    const auto storedName = subPreset.getChildWithName (nodePropertiesType())
                                .getProperty (ZRTNodeBasePropertyIdentifiers::SubPresetName)
                                .toString();

    {
        // The node, its parameters and the session's record of the file change as one step for
        // a save on another thread.
        const ZRTScopedStateChange change (mProcessorInterface);

        {
            // The fade's own scope ends right after loading, so the output fades back in before
            // the record is written, while the state change spans both.
            const ZRTScopedLoadFade fadeScope (mProcessorInterface, fade);
            loadFunction (subPreset);
        }

        // Recorded before the message goes out, so its listeners already find the file.
        mLastLoaded[groupName] = { file, storedName };
        _recordInSession (groupName, file, storedName);
    }

    // The message and the analytics event go out only on a successful load, after the state change
    // has ended.
    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (LoadFinishedMessage, groupName, {}, {}, {});

    if (auto* analytics = mProcessorInterface->getAnalyticsManagerInterface())
        analytics->pushSessionEvent (ZRTEventType::SubPresetLoaded);

    return LoadOutcome::loaded;
}

// A group never loaded gives a default record.
ZRTSubPresetActions::LoadedSubPreset ZRTSubPresetActions::getLastLoadedSubPreset (const juce::String& groupName) const
{
    const auto found = mLastLoaded.find (groupName);
    return found != mLastLoaded.end() ? found->second : LoadedSubPreset {};
}

void ZRTSubPresetActions::_recordInSession (const juce::String& groupName, const juce::File& file, const juce::String& storedName)
{
    // Without session info nothing is recorded, and any older entry stays.
    auto* session = mProcessorInterface->getSessionInfo();

    if (session == nullptr)
        return;

    // Relative, so that the record still holds when the support folder has moved. A file from
    // elsewhere has no place in it: an older entry would name the wrong file.
    const auto groupFolder = isPlainFolderName (groupName) ? ZRTFolderManager::getSubPresetsFolder (groupName) : juce::File();

    // For group "Amps" and a file at "<Amps folder>/Pack/clean.xml" the session gets
    // "Pack/clean.xml"; a file outside that folder, or a group name that is not plain, removes the
    // group's entry.
    if (groupFolder != juce::File() && file.isAChildOf (groupFolder))
        session->setLoadedSubPreset (groupName, file.getRelativePathFrom (groupFolder), storedName);
    else
        session->forgetLoadedSubPreset (groupName);
}

void ZRTSubPresetActions::restoreLastLoadedFromSession()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    // Cleared first, so a group whose entry is refused, or a session with no info, leaves no
    // record at all.
    mLastLoaded.clear();
    auto* session = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr;

    if (session == nullptr)
        return;

    // A group's folder is only looked at, never made: a restored session may name anything.
    const auto root = ZRTFolderManager::getSubPresetsRootFolder();

    // At most maxSessionEntries entries are read; for each group the first valid entry wins, and
    // later ones are logged and skipped.
    for (const auto& entry : session->getLoadedSubPresets (maxSessionEntries))
    {
        const auto group = entry.group.toString();
        const auto ignore = [this, &group] (const juce::String& why)
        {
            _logWarning ("Session: the loaded sub-preset of group \"" + group + "\" is not known again: " + why);
        };

        juce::String problem;

        // Checks run in order and stop at the first problem: wrong value types, then a group that
        // is not a plain name of an existing directory under the root, then a duplicate group.
        if (! entry.group.isString() || ! entry.path.isString() || ! entry.storedName.isString())
            problem = "its group, path or stored name is missing or not text";
        else if (! isPlainFolderName (group) || ! root.getChildFile (group).isDirectory())
            problem = "no such group folder";
        else if (mLastLoaded.count (group) > 0)
            problem = "the group has an earlier entry";

        if (problem.isNotEmpty())
        {
            ignore (problem);
            continue;
        }

        const auto path = entry.path.toString();
        // resolveRecordedPath fills problem when it refuses, so the log says why.
        const auto file = resolveRecordedPath (root.getChildFile (group), path, problem);

        if (file == juce::File())
        {
            ignore (problem + ": \"" + path + "\"");
            continue;
        }

        mLastLoaded[group] = { file, entry.storedName.toString() };
    }

    // Only the count is compared here; the extra entries were never read above.
    if (const auto entries = session->getNumLoadedSubPresets(); entries > maxSessionEntries)
        _logWarning ("Session: only the first " + juce::String (maxSessionEntries) + " of " + juce::String (entries)
                     + " loaded sub-preset entries were read");
}

juce::StringArray ZRTSubPresetActions::getUnreadableSubPresetTexts (const juce::File& file, const juce::String& groupName)
{
    const auto groupFolder = ZRTFolderManager::getSubPresetsFolder (groupName);
    // The path below the group folder: the same file name can stand in two packs.
    const auto shownPath = file.isAChildOf (groupFolder) ? file.getRelativePathFrom (groupFolder) : file.getFullPathName();

    // Three texts, title, message and advice, which reportUnreadableSubPreset uses in that order.
    return { "Error loading preset", "\"" + shownPath + "\" could not be read: it is either corrupted or of an unknown format.",
             "Please check or replace the file." };
}

void ZRTSubPresetActions::reportUnreadableSubPreset (const juce::File& file, const juce::String& groupName, bool onlyOncePerFile)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    // Every path is marked even when onlyOncePerFile is false, so a later once-only report of the
    // same file is skipped; the mark is kept even when no issue manager is there to show it.
    const auto isNew = mReportedUnreadable.insert (file.getFullPathName()).second;

    if (onlyOncePerFile && ! isNew)
        return;

    auto* issues = mProcessorInterface != nullptr ? mProcessorInterface->getActionableIssueManager() : nullptr;

    if (issues == nullptr)
        return;

    const auto texts = getUnreadableSubPresetTexts (file, groupName);
    issues->addActionableIssue (std::make_shared<ZRTIssues::Notification> (mProcessorInterface, texts[0], texts[1], texts[2],
                                                                           ZRTIssueIcons::urgentIcon()),
                                true, true);
}
