#pragma once

#include "core/ZRTProcessorInterface.h"

/** Mix-in holding the non-owning processor interface pointer of the object that derives from it.
    Set once in the constructor; the holder must not outlive the processor. */
class ZRTProcessorAccess
{
public:
    explicit ZRTProcessorAccess (ZRTProcessorInterface* processorInterface) noexcept
        : mProcessorInterface (processorInterface) {}

    ZRTProcessorInterface* getProcessorInterface() const noexcept { return mProcessorInterface; }

protected:
    ZRTProcessorInterface* mProcessorInterface = nullptr;
};
