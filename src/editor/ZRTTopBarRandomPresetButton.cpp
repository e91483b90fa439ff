#include "editor/ZRTTopBarRandomPresetButton.h"

#include "core/ZRTFolderManager.h"
#include "editor/ZRTSubPresetLoading.h"
#include "presets/ZRTSubPresetActions.h"

#include <BinaryData.h>

ZRTTopBarRandomPresetButton::ZRTTopBarRandomPresetButton (ZRTProcessorInterface* processorInterfaceToUse)
    : ZRTTopBarSubPresetButton (processorInterfaceToUse, BinaryData::Randomize_Effect_Topbar_svg,
                                (size_t) BinaryData::Randomize_Effect_Topbar_svgSize)
{
}

void ZRTTopBarRandomPresetButton::mouseDown (const juce::MouseEvent& event)
{
    ZRTButton::mouseDown (event);
    loadRandomSubPreset();
}

juce::Array<juce::File> ZRTTopBarRandomPresetButton::collectCandidates (const juce::Array<juce::File>& files,
                                                                        const juce::File& userFolder,
                                                                        const juce::File& loadedFile,
                                                                        const juce::String& currentName)
{
    juce::Array<juce::File> candidates;
    // The name is all there is to go by only when the node's sub-preset came from elsewhere (a
    // whole preset, a saved session): a file's stored name need not be its file name.
    const auto byName = loadedFile == juce::File() && currentName.isNotEmpty();

    for (const auto& file : files)
    {
        const auto name = file.getFileNameWithoutExtension();

        if (name.equalsIgnoreCase ("Default") && file.getParentDirectory() == userFolder)
            continue;

        if (byName ? name.equalsIgnoreCase (currentName) : file == loadedFile)
            continue;

        candidates.add (file);
    }

    return candidates;
}

juce::File ZRTTopBarRandomPresetButton::loadRandomSubPreset()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* actions = getSubPresetActions();

    if (! mSubPresetMode || actions == nullptr)
        return {};

    auto loadFunction = actions->getStandardSubPresetLoadFunction (mNodeID);

    juce::Random random;

    if (mSeed.has_value())
        random.setSeed (*mSeed);
    else
        random.setSeedRandomly();

    const auto currentName = readNodeSubPresetName();
    const auto loaded = actions->getLastLoadedSubPreset (mGroupName);
    const auto loadedFile = ZRTSubPresetLoading::isStillLoaded (loaded, ZRTSubPresetLoading::toShownName (currentName))
                                ? loaded.file
                                : juce::File();

    auto candidates = collectCandidates (actions->_getMasterFileList (mGroupName),
                                         ZRTFolderManager::getUserSubPresetsFolder (mGroupName), loadedFile, currentName);

    // A file that cannot be read is named to the user (once) and another is picked, so a click
    // loads something whenever any candidate can be read, and never fails without a word.
    while (! candidates.isEmpty())
    {
        const auto index = random.nextInt (candidates.size());
        const auto chosen = candidates[index];
        const auto outcome = ZRTSubPresetLoading::loadOrReportUnreadable (*actions, chosen, loadFunction, mGroupName, true);

        if (outcome == ZRTSubPresetActions::LoadOutcome::loaded)
            return chosen;

        if (outcome == ZRTSubPresetActions::LoadOutcome::notApplied)
            return {};

        candidates.remove (index);
    }

    return {};
}
