#include "editor/ZRTTopBarRandomPresetButton.h"

#include "core/ZRTFolderManager.h"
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
                                                                        const juce::String& currentName)
{
    juce::Array<juce::File> candidates;

    for (const auto& file : files)
    {
        const auto name = file.getFileNameWithoutExtension();

        if (name.equalsIgnoreCase ("Default") && file.getParentDirectory() == userFolder)
            continue;

        if (currentName.isNotEmpty() && name.equalsIgnoreCase (currentName))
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

    const auto candidates = collectCandidates (actions->_getMasterFileList (mGroupName),
                                               ZRTFolderManager::getUserSubPresetsFolder (mGroupName),
                                               readNodeSubPresetName());

    if (candidates.isEmpty())
        return {};

    auto chosen = candidates[random.nextInt (candidates.size())];
    actions->loadSubPreset (chosen, loadFunction, mGroupName, true);
    return chosen;
}
