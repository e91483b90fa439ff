#pragma once

#include <juce_core/juce_core.h>

/** The job pools of an instance, one ZRTJobPool each, created on demand. */
enum class ZRTThreadPoolType : int
{
    PrimaryAction = 0,
    PrimaryDownload = 1,
    BackgroundDownload = 2,
    BulkDownloadJob = 3,
    PresetContentDownload = 4,
    LocalFileManipulation = 5
};

inline constexpr int numThreadPoolTypes = 6;

/** Display names indexed by pool type (not used for thread names). */
inline const juce::StringArray ZRTThreadPoolTypeStrings { "Primary Action", "Primary Download", "Background Download",
                                                          "Bulk Download Job", "Preset Content Download",
                                                          "Local File Manipulation" };
