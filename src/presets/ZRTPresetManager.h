#pragma once

#include "presets/ZRTPresetManagerInterface.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Owns the instance's preset objects: the favourites and tags read from disk when it is
    built, the preset and sub-preset actions, the pack listing and the current preset record.

    Built on the processor's construction thread after the parameter manager (it reads
    "Favorites" and every preset file's tags then); the objects live until the processor goes
    and are destroyed in the reverse of their declaration order. */
class ZRTPresetManager : public ZRTPresetManagerInterface,
                         public ZRTProcessorAccess
{
public:
    explicit ZRTPresetManager (ZRTProcessorInterface* processorInterface);
    ~ZRTPresetManager() override;

    ZRTPresetActions* getPresetActions() override;
    ZRTDiskPresetTags* getPresetTags() override;
    ZRTDiskPresetFavorites* getPresetFavorites() override;
    ZRTSubPresetActions* getSubPresetActions() override;
    ZRTPresetPacks* getPresetPacks() override;
    ZRTCurrentPresetInfo* getCurrentPresetInfo() override;

private:
    std::unique_ptr<ZRTDiskPresetFavorites> mPresetFavorites;
    std::unique_ptr<ZRTDiskPresetTags> mPresetTags;
    std::unique_ptr<ZRTPresetActions> mPresetActions;
    std::unique_ptr<ZRTSubPresetActions> mSubPresetActions;
    std::unique_ptr<ZRTPresetPacks> mPresetPacks;
    std::unique_ptr<ZRTCurrentPresetInfo> mCurrentPresetInfo;

    JUCE_DECLARE_NON_COPYABLE (ZRTPresetManager)
};
