#pragma once

#include "core/ZRTMessageListener.h"
#include "shell/ZRTProcessorAccess.h"

/** Stand-in for the modulation manager until modulation assignments exist. It takes the
    manager's place in the construction order and subscribes to "PRESET_LOAD_FINISHED" as the
    manager does, but reacts to nothing and offers no assignments: the processor's
    getModulationManager() returns null while this stand-in is in place. */
class ZRTModulationManagerStandIn final : public ZRTMessageListener,
                                          public ZRTProcessorAccess
{
public:
    explicit ZRTModulationManagerStandIn (ZRTProcessorInterface* processorInterface)
        : ZRTMessageListener (processorInterface),
          ZRTProcessorAccess (processorInterface)
    {
        listenToMessage ("PRESET_LOAD_FINISHED");
    }

    void messageReceived (const ZRTMessage*) override {}
};
