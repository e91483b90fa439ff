// The whole-group operations of ZRTSubPresetActions live in their own file so that the
// per-file loading and stepping code stays short and reads on its own.

#include "presets/ZRTSubPresetActions.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTFolderManager.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTMessageManagerInterface.h"
#include "presets/ZRTPresetLoadScopes.h"

juce::File ZRTSubPresetActions::findDefaultSubPreset (const juce::String& groupName)
{
    const auto userFolder = ZRTFolderManager::getUserSubPresetsFolder (groupName);

    if (const auto exact = userFolder.getChildFile ("DEFAULT.xml"); exact.existsAsFile())
        return exact;

    // Saved as "Default" on a file system that tells case apart: still the user's default.
    auto files = userFolder.findChildFiles (juce::File::findFiles, false, "*");
    files.sort();

    for (const auto& file : files)
        if (file.getFileName().equalsIgnoreCase ("DEFAULT.xml"))
            return file;

    return {};
}

bool ZRTSubPresetActions::loadDefaultSubPreset (int nodeID, const juce::String& groupName)
{
    if (mProcessorInterface == nullptr)
        return false;

    const auto file = findDefaultSubPreset (groupName);
    juce::String error;
    auto subPreset = readSubPresetFile (file, error);

    // Read before the fade-out: a file that cannot be used must not leave the sound faded.
    if (! subPreset.isValid())
    {
        if (file != juce::File())
            _logWarning ("Default preset not loaded: " + error + ": " + file.getFullPathName());

        return false;
    }

    {
        const ZRTScopedLoadFade fade (mProcessorInterface, true);
        getStandardSubPresetLoadFunction (nodeID) (subPreset);
    }

    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (LoadFinishedMessage, groupName, {}, {}, {});

    return true;
}

int ZRTSubPresetActions::resaveFactorySubPresets (int nodeID, const juce::String& groupName, const juce::File& outputFolder)
{
    auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr;
    auto* node = graph != nullptr ? graph->getNodeProcessor (nodeID) : nullptr;

    if (node == nullptr)
        return 0;

    const auto& nameKey = ZRTNodeBasePropertyIdentifiers::SubPresetName;
    const auto hadName = node->mNodeState.hasProperty (nameKey);
    const auto userState = getStandardSubPreset (nodeID, node->mNodeState.getProperty (nameKey).toString());

    outputFolder.createDirectory();

    const auto groupFolder = ZRTFolderManager::getSubPresetsFolder (groupName);
    auto loadFunction = getStandardSubPresetLoadFunction (nodeID);
    int written = 0;

    for (const auto& folder : ZRTFolderManager::getSubPresetFolders (groupName))
    {
        if (folder.getFileName().equalsIgnoreCase ("User"))
            continue;

        for (auto file : ZRTFolderManager::getPresetsForFolder (folder))
        {
            juce::String error;

            // A file that is not a sub-preset would leave the previous one in the node, and be
            // written again under this file's name.
            if (! readSubPresetFile (file, error).isValid())
            {
                _logWarning ("Resave skipped: " + error + ": " + file.getFullPathName());
                continue;
            }

            loadSubPreset (file, loadFunction, groupName, false);
            const auto resaved = getStandardSubPreset (nodeID, file.getFileNameWithoutExtension());
            const auto target = outputFolder.getChildFile (file.getRelativePathFrom (groupFolder));

            if (writeSubPresetFile (resaved, target))
                ++written;
            else
                _logWarning ("Resave not written: " + target.getFullPathName());
        }
    }

    // The user's own sound comes back.
    applySubPreset (nodeID, userState);

    if (! hadName)
        node->mNodeState.removeProperty (nameKey, nullptr);

    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (LoadFinishedMessage, groupName, {}, {}, {});

    return written;
}
