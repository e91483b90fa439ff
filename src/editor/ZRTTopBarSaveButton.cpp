/*
 * Saves the node's current sub-preset as an XML file chosen in an asynchronous dialog. A press
 * opens the dialog in the group's User folder. The chosen path gets the ".xml" extension, then
 * `_refuse` checks the location, write access, an empty name and forbidden characters, and tells
 * the user about any refusal. When adding the extension points at an existing file the dialog
 * never warned about, a yes/no issue asks before `saveToFile` replaces it. A successful write
 * posts SUB_PRESET_SAVED with the group name and records an analytics event; a failed write puts
 * the node's previous sub-preset name back.
 */
#include "editor/ZRTTopBarSaveButton.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTFolderManager.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTMessageManagerInterface.h"
#include "editor/ZRTEditorNotifications.h"
#include "presets/ZRTSubPresetActions.h"
#include "services/ZRTAnalyticsManagerInterface.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueDiskPermissionsFailed.h"
#include "services/ZRTIssueYesNo.h"

#include <BinaryData.h>

#include <climits>
#include <cstdlib>

namespace
{
// Compared case-sensitively in withPresetExtension, so ".XML" is rewritten to ".xml".
const juce::String presetExtension (".xml");

/** The path with every link resolved; the path itself when that fails. */
juce::String resolvedPath (const juce::File& file)
{
    // realpath writes at most PATH_MAX bytes here. When it fails, for example on a path that does
    // not exist, the unresolved path is compared as plain text.
    char buffer[PATH_MAX];

    if (::realpath (file.getFullPathName().toRawUTF8(), buffer) != nullptr)
        return juce::String::fromUTF8 (buffer);

    return file.getFullPathName();
}
} // namespace

ZRTTopBarSaveButton::ZRTTopBarSaveButton (ZRTProcessorInterface* processorInterfaceToUse)
    : ZRTTopBarSubPresetButton (processorInterfaceToUse, BinaryData::Save_Effect_Topbar_svg,
                                (size_t) BinaryData::Save_Effect_Topbar_svgSize)
{
}

void ZRTTopBarSaveButton::mouseDown (const juce::MouseEvent& event)
{
    ZRTButton::mouseDown (event);
    openSaveDialog();
}

void ZRTTopBarSaveButton::openSaveDialog()
{
    if (! mSubPresetMode)
        return;

    // Starts in the group's User folder, lists only "*.xml" files and warns about overwriting the
    // exact file picked.
    const ZRTAsyncFileChooser::Request request {
        DIALOG_TITLE,
        ZRTFolderManager::getUserSubPresetsFolder (mGroupName),
        "*" + presetExtension,
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
            | juce::FileBrowserComponent::warnAboutOverwriting
    };

    // The chooser answers later; the SafePointer drops the answer when the button is gone by then.
    // An empty path is turned into Cancelled inside saveChosenFile.
    juce::Component::SafePointer<ZRTTopBarSaveButton> safeThis (this);

    mChooser.launch (request, [safeThis] (const juce::File& chosen)
                     {
                         if (auto* button = safeThis.getComponent())
                             button->saveChosenFile (chosen);
                     });
}

juce::File ZRTTopBarSaveButton::withPresetExtension (const juce::File& file)
{
    // An empty path stays empty, so callers still treat it as no choice.
    if (file.getFullPathName().isEmpty())
        return file;

    const auto name = file.getFileName();

    // For example, "Lead.xml" stays as it is, "Lead.XML" becomes "Lead.xml" in the same folder,
    // "Lead" becomes "Lead.xml" and "Lead.txt" becomes "Lead.txt.xml".
    if (name.endsWith (presetExtension))
        return file;

    if (name.endsWithIgnoreCase (presetExtension))
        return file.getSiblingFile (name.dropLastCharacters (presetExtension.length()) + presetExtension);

    return file.getSiblingFile (name + presetExtension);
}

bool ZRTTopBarSaveButton::isValidPresetLocation (const juce::File& file, const juce::String& groupName)
{
    // Without a group or a path, no location is valid.
    if (groupName.isEmpty() || file.getFullPathName().isEmpty())
        return false;

    const auto groupFolder = ZRTFolderManager::getSubPresetsFolder (groupName);
    const auto presetFolder = file.getParentDirectory();
    // The file must sit in a folder directly inside the group's folder, such as
    // <group>/User/Lead.xml. A file right in the group folder, or two levels down, fails.
    const auto presetFolderParent = presetFolder.getParentDirectory();

    // The dialog may hand back a path through a link to the folder (or the folder through one).
    return presetFolderParent == groupFolder || resolvedPath (presetFolderParent) == resolvedPath (groupFolder);
}

ZRTTopBarSaveButton::SaveResult ZRTTopBarSaveButton::saveToFile (juce::File chosenFile)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! mSubPresetMode || chosenFile.getFullPathName().isEmpty())
        return SaveResult::Cancelled;

    // The extension is added before any check, so every check and the write see the final name.
    const auto file = withPresetExtension (chosenFile);

    // A refusal has already told the user, so its result is passed straight back.
    if (const auto refusal = _refuse (file))
        return *refusal;

    auto* actions = getSubPresetActions();
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();
    // The node is looked up by id at save time, so a node removed while the dialog was open gives
    // NoNode.
    auto* node = graph != nullptr ? graph->getNodeProcessor (mNodeID) : nullptr;

    if (actions == nullptr || node == nullptr)
    {
        mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Preset not saved: no node " << mNodeID;
        return SaveResult::NoNode;
    }

    // Kept so a failed write can put the node's name back as it was; a void value means the node
    // had no name.
    const auto previousName = node->mNodeState.getProperty (ZRTNodeBasePropertyIdentifiers::SubPresetName);
    // The sub-preset is named after the file without its extension, for example "Lead" for
    // "Lead.xml".
    const auto subPreset = actions->getStandardSubPreset (mNodeID, file.getFileNameWithoutExtension());

    if (! ZRTSubPresetActions::writeSubPresetFile (subPreset, file))
    {
        // On failure the name is restored, the path is logged and the user is told; nothing is
        // posted or recorded.
        restoreNodeName (previousName);
        mProcessorInterface->getLogStream() << ZRTLoggerStream::error << "Preset not saved: the file could not be written: "
                                            << file.getFullPathName();
        ZRTEditorNotifications::showUrgentNotification (mProcessorInterface, "Preset not saved",
                                                        "The preset file could not be written.",
                                                        "Please check the free disk space and try again.");
        return SaveResult::WriteFailed;
    }

    // With the group name as argument; without a bus the save still counts as done.
    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (SUB_PRESET_SAVED, mGroupName, {}, {}, {});

    if (auto* analytics = mProcessorInterface->getAnalyticsManagerInterface())
        analytics->pushSessionEvent (ZRTEventType::TopBarPresetSaved);

    return SaveResult::Saved;
}

std::optional<ZRTTopBarSaveButton::SaveResult> ZRTTopBarSaveButton::_refuse (const juce::File& file)
{
    // Trimmed so a name made only of spaces, such as "  .xml", counts as empty.
    const auto trimmedName = file.getFileName().trim();

    // The order of checks decides which single message shows: location first, then write access,
    // then the name checks.
    if (! isValidPresetLocation (file, mGroupName))
    {
        ZRTEditorNotifications::showUrgentNotification (mProcessorInterface, "Invalid preset location",
                                                        "Please select a valid location such as the \"User\" folder.");
        return SaveResult::InvalidLocation;
    }

    // Queues its own issue when the file cannot be written.
    if (! ZRTIssues::DiskPermissionsFailed::checkAccess (mProcessorInterface, file))
        return SaveResult::NoWriteAccess;

    if (trimmedName == presetExtension)
    {
        ZRTEditorNotifications::showUrgentNotification (mProcessorInterface, "Empty preset name",
                                                        "Enter a name for your preset, and try again.");
        return SaveResult::EmptyName;
    }

    // Checked on the trimmed file name including its extension.
    if (const auto forbidden = ZRTFolderManager::findForbiddenCharacters (trimmedName); forbidden.isNotEmpty())
    {
        ZRTEditorNotifications::showUrgentNotification (mProcessorInterface, "Incompatible preset name",
                                                        "Preset names cannot contain \"" + forbidden + "\"");
        return SaveResult::ForbiddenCharacters;
    }

    return std::nullopt;
}

ZRTTopBarSaveButton::SaveResult ZRTTopBarSaveButton::saveChosenFile (const juce::File& chosenFile)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! mSubPresetMode || chosenFile.getFullPathName().isEmpty())
        return SaveResult::Cancelled;

    // Goes straight to saveToFile when the extension changed nothing (the dialog already warned)
    // or the new name is free. Typed "Lead" while "Lead.xml" exists goes on to ask.
    const auto file = withPresetExtension (chosenFile);

    // The dialog asked about the name as typed; the file that would go is another one.
    if (file == chosenFile || ! file.existsAsFile())
        return saveToFile (chosenFile);

    // Checked before asking, so the user is never asked to replace a file that would be refused
    // anyway.
    if (const auto refusal = _refuse (file))
        return *refusal;

    auto* issues = mProcessorInterface->getActionableIssueManager();

    // Without an issue manager there is no way to ask, so nothing is replaced.
    if (issues == nullptr)
    {
        mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Preset not saved: nobody to ask before replacing "
                                            << file.getFullPathName();
        return SaveResult::Cancelled;
    }

    juce::Component::SafePointer<ZRTTopBarSaveButton> safeThis (this);
    const auto name = file.getFileNameWithoutExtension();

    // Only a yes saves. saveToFile then runs every check again, because the folder may have
    // changed while the question waited.
    issues->addActionableIssue (std::make_shared<ZRTIssues::YesNo> (
                                    mProcessorInterface, "Replace preset?",
                                    "A preset named \"" + name + "\" already exists in this folder.",
                                    "Do you want to replace it?",
                                    [safeThis, file]
                                    {
                                        // The question may outlive the editor that asked it.
                                        if (auto* button = safeThis.getComponent())
                                            button->saveToFile (file);
                                    }),
                                true, true);
    // The outcome is not known yet; it depends on the answer to the question.
    return SaveResult::AskedToReplace;
}

void ZRTTopBarSaveButton::restoreNodeName (const juce::var& previousName)
{
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();

    if (auto* node = graph != nullptr ? graph->getNodeProcessor (mNodeID) : nullptr)
    {
        // Void means the node had no name before, so the property is removed rather than set to
        // void.
        if (previousName.isVoid())
            node->mNodeState.removeProperty (ZRTNodeBasePropertyIdentifiers::SubPresetName, nullptr);
        else
            node->mNodeState.setProperty (ZRTNodeBasePropertyIdentifiers::SubPresetName, previousName, nullptr);
    }
}
