#include "editor/ZRTEditorBase.h"

#include "core/ZRTGlobalInfoDefines.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTProcessorInterface.h"

ZRTEditorBase::ZRTEditorBase (juce::AudioProcessor& audioProcessor, ZRTProcessorInterface* processorInterface)
    : juce::AudioProcessorEditor (audioProcessor), ZRTProcessorAccess (processorInterface)
{
}

ZRTEditorBase::~ZRTEditorBase() = default;

double ZRTEditorBase::getScaleFactor() const
{
    auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    if (globalInfo == nullptr)
        return 1.0;

    const auto stored = globalInfo->getSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, {});
    if (stored.isVoid())
    {
        globalInfo->setSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, 1.0);
        return 1.0;
    }
    return (double) stored;
}
