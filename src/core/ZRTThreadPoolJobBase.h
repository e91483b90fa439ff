#pragma once

#include "core/ZRTThreadPoolType.h"

#include <juce_core/juce_core.h>

/** A background job with a name and the pool it runs in. Jobs are shared objects handed to the
    thread-pool manager; the pools never own or delete them. `runJob` runs on a pool thread and
    should return soon after `shouldExit()` turns true. */
class ZRTThreadPoolJobBase : public juce::ThreadPoolJob
{
public:
    explicit ZRTThreadPoolJobBase (const juce::String& name,
                                   ZRTThreadPoolType poolType = ZRTThreadPoolType::PrimaryAction)
        : juce::ThreadPoolJob (name), mPoolType (poolType) {}

    ~ZRTThreadPoolJobBase() override = default;

    JobStatus runJob() override = 0;

    ZRTThreadPoolType getPoolType() const noexcept { return mPoolType; }

protected:
    ZRTThreadPoolType mPoolType = ZRTThreadPoolType::PrimaryAction;
};
