#pragma once

class ZRTPresetActions;
class ZRTCurrentPresetInfo;

/** The instance's preset service. Each getter returns a non-owning pointer to an object the
    preset manager owns for the life of the processor, or null where the manager has none.
    The processor state reads the current preset record and applies restored state through the
    preset actions. */
class ZRTPresetManagerInterface
{
public:
    virtual ~ZRTPresetManagerInterface() = default;

    virtual ZRTPresetActions* getPresetActions() = 0;
    virtual ZRTCurrentPresetInfo* getCurrentPresetInfo() = 0;
};
