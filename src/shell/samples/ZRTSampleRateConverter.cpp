#include "shell/samples/ZRTSampleRateConverter.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <memory>

bool ZRTSampleRateConverter::convert (const float* input, int inputLength, float* output, int outputLength, double ratio)
{
    if (output == nullptr || outputLength <= 0)
        return outputLength == 0;

    std::fill (output, output + outputLength, 0.0f);

    if (input == nullptr || inputLength <= 0 || ! std::isfinite (ratio)
        || ratio < 1.0 / kMaxRatio || ratio > kMaxRatio || src_is_valid_ratio (ratio) == 0)
        return false;

    int error = 0;
    std::unique_ptr<SRC_STATE, decltype (&src_delete)> state (src_new (SRC_SINC_BEST_QUALITY, 1, &error), &src_delete);

    if (state == nullptr || error != 0)
        return false;

    // The whole input is there, so it is handed over at once as the end of the stream; the
    // converter then flushes its filter tail into the later calls.
    SRC_DATA data {};
    data.data_in = input;
    data.input_frames = inputLength;
    data.end_of_input = 1;
    data.src_ratio = ratio;

    long written = 0;

    while (written < outputLength)
    {
        data.data_out = output + written;
        data.output_frames = outputLength - written;

        if (src_process (state.get(), &data) != 0)
            return false;

        written += data.output_frames_gen;
        data.data_in += data.input_frames_used;
        data.input_frames -= data.input_frames_used;

        if (data.output_frames_gen == 0 && data.input_frames_used == 0)
            break;
    }

    return true;
}
