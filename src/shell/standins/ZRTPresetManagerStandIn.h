#pragma once

#include "presets/ZRTPresetManagerInterface.h"
#include "shell/ZRTProcessorAccess.h"

/** Stand-in for the preset manager until the preset library exists: it has no preset actions
    and no current-preset record, and says so by returning null from both getters. It reads no
    file and writes none. */
class ZRTPresetManagerStandIn final : public ZRTPresetManagerInterface,
                                      public ZRTProcessorAccess
{
public:
    explicit ZRTPresetManagerStandIn (ZRTProcessorInterface* processorInterface) noexcept
        : ZRTProcessorAccess (processorInterface) {}

    ZRTPresetActions* getPresetActions() override { return nullptr; }
    ZRTCurrentPresetInfo* getCurrentPresetInfo() override { return nullptr; }
};
