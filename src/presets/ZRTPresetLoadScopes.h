#pragma once

#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTProcessorInterface.h"

#include <juce_core/juce_core.h>

/** Waits for the processor's fade-out on construction and fades back in on destruction, so
    that no path out of a load leaves the output muted. With `fade` false (or no processor) it
    does neither. Message thread; waits up to 200 ms for the fade. */
class ZRTScopedLoadFade
{
public:
    ZRTScopedLoadFade (ZRTProcessorInterface* processorInterface, bool fade)
        : mProcessorInterface (fade ? processorInterface : nullptr)
    {
        if (mProcessorInterface != nullptr)
            mProcessorInterface->waitForFadeout();
    }

    ~ZRTScopedLoadFade()
    {
        if (mProcessorInterface != nullptr)
            mProcessorInterface->fadeIn();
    }

private:
    ZRTProcessorInterface* mProcessorInterface;

    JUCE_DECLARE_NON_COPYABLE (ZRTScopedLoadFade)
};

/** Suspends a node's processing (under its callback lock) while its state is replaced, and
    resumes it on destruction. Message thread. */
class ZRTScopedNodeSuspension
{
public:
    explicit ZRTScopedNodeSuspension (ZRTProcessorNodeBase& node) : mNode (node) { mNode.suspendProcessing (true); }
    ~ZRTScopedNodeSuspension() { mNode.suspendProcessing (false); }

private:
    ZRTProcessorNodeBase& mNode;

    JUCE_DECLARE_NON_COPYABLE (ZRTScopedNodeSuspension)
};
