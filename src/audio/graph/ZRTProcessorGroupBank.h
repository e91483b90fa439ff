#pragma once

#include <juce_core/juce_core.h>

/** A bank of processor groups, owned by the graph manager. This product builds none. */
class ZRTProcessorGroupBank
{
public:
    ZRTProcessorGroupBank() = default;
    virtual ~ZRTProcessorGroupBank() = default;

private:
    JUCE_DECLARE_NON_COPYABLE (ZRTProcessorGroupBank)
};
