#pragma once

/** Converts the sample rate of a whole, in-memory channel at once with libsamplerate's
    best-quality sinc converter. The output is time-aligned with the input (sample k of the input
    lands at k * ratio in the output) and exactly as long as asked: missing frames at the end are
    zero, surplus ones are dropped. Loading threads only; allocates. */
class ZRTSampleRateConverter
{
public:
    /** The widest ratio the converter accepts, either way. */
    static constexpr double kMaxRatio = 256.0;

    /** @param ratio   output rate / input rate
        @return false when the converter refused (bad ratio, no memory); `output` is then zero */
    static bool convert (const float* input, int inputLength, float* output, int outputLength, double ratio);
};
