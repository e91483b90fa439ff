#pragma once

#include <cstdint>

/** The section kinds a filter can compute. */
enum class ZRTFilterMode : std::int32_t
{
    Lowpass = 0,
    Bandpass = 1,           // constant skirt gain (peak gain = Q)
    Highpass = 2,
    Notch = 3,
    Peak = 4,
    LowShelf = 5,
    HighShelf = 6,
    BandpassUnityPeak = 7,  // 0 dB peak gain
    Allpass = 8,
    OnePoleLowpass = 9,
    OnePoleHighpass = 10,
    OnePoleAllpass = 11
};

/** Stage configurations of ZRTMultiFilter; only a single section per channel is used. */
enum class ZRTStages : std::int32_t
{
    One = 0
};
