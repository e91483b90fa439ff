#pragma once

class ZRTPresetActions;
class ZRTDiskPresetTags;
class ZRTDiskPresetFavorites;
class ZRTSubPresetActions;
class ZRTPresetPacks;
class ZRTCurrentPresetInfo;

/** The instance's preset service. Each getter returns a non-owning pointer to an object the
    preset manager owns for the life of the processor. Plain reads: any thread, once the
    processor is constructed. */
class ZRTPresetManagerInterface
{
public:
    virtual ~ZRTPresetManagerInterface() = default;

    virtual ZRTPresetActions* getPresetActions() = 0;
    virtual ZRTDiskPresetTags* getPresetTags() = 0;
    virtual ZRTDiskPresetFavorites* getPresetFavorites() = 0;
    virtual ZRTSubPresetActions* getSubPresetActions() = 0;
    virtual ZRTPresetPacks* getPresetPacks() = 0;
    virtual ZRTCurrentPresetInfo* getCurrentPresetInfo() = 0;
};
