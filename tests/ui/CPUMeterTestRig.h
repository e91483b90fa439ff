#pragma once

#include "support/CoreServicesHarness.h"
#include "support/InertAudioProcessor.h"

#include "core/ZRTGlobalInfoDefines.h"

namespace pellix::test
{
/** Gives the harness a processor prepared at 48 kHz, 256 samples, with 64 samples of latency,
    and switches the global settings' developer-features mode on. */
inline void prepareForProfiling (CoreServicesHarness& harness, InertAudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.setLatencySamples (64);
    harness.setProcessor (&processor);

    auto& info = harness.getGlobalInfoObject();
    info.setSetting (ZRTGlobalInfoDefines::DEV_FEATURES_MODE, true);
    info.loadFromDisk();
}
} // namespace pellix::test
