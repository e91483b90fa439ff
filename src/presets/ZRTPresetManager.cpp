/*
 * Builds and hands out the instance's six preset objects. The constructor creates each one with
 * the same processor interface, and each getter returns the raw pointer held by its unique_ptr, so
 * callers never own what they get and must not keep it past the manager.
 */
#include "presets/ZRTPresetManager.h"

#include "presets/ZRTCurrentPresetInfo.h"
#include "presets/ZRTDiskPresetFavorites.h"
#include "presets/ZRTDiskPresetTags.h"
#include "presets/ZRTPresetActions.h"
#include "presets/ZRTPresetPacks.h"
#include "presets/ZRTSubPresetActions.h"

// The members start empty and are filled in this order; they are destroyed in the reverse of their
// declaration order, so the current preset record goes first and the favourites last.
ZRTPresetManager::ZRTPresetManager (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
    mPresetFavorites = std::make_unique<ZRTDiskPresetFavorites> (processorInterface);
    mPresetTags = std::make_unique<ZRTDiskPresetTags> (processorInterface);
    mPresetActions = std::make_unique<ZRTPresetActions> (processorInterface);
    mSubPresetActions = std::make_unique<ZRTSubPresetActions> (processorInterface);
    mPresetPacks = std::make_unique<ZRTPresetPacks> (processorInterface);
    mCurrentPresetInfo = std::make_unique<ZRTCurrentPresetInfo> (processorInterface);
}

ZRTPresetManager::~ZRTPresetManager() = default;

ZRTPresetActions* ZRTPresetManager::getPresetActions() { return mPresetActions.get(); }
ZRTDiskPresetTags* ZRTPresetManager::getPresetTags() { return mPresetTags.get(); }
ZRTDiskPresetFavorites* ZRTPresetManager::getPresetFavorites() { return mPresetFavorites.get(); }
ZRTSubPresetActions* ZRTPresetManager::getSubPresetActions() { return mSubPresetActions.get(); }
ZRTPresetPacks* ZRTPresetManager::getPresetPacks() { return mPresetPacks.get(); }
ZRTCurrentPresetInfo* ZRTPresetManager::getCurrentPresetInfo() { return mCurrentPresetInfo.get(); }
