#pragma once

#include "audio/dsp/ZRTVectorDispatch.h"

#include <string>

namespace pellix::test
{
/** The vector architectures this machine runs, narrowest first ("SSE2, AVX2"), for the messages
    of tests that compare them and skip the ones the machine lacks. */
inline std::string vectorArchitecturesOfMachine()
{
    std::string names;

    for (auto arch : { ZRTVectorArch::sse2, ZRTVectorArch::avx2, ZRTVectorArch::avx512 })
        if (ZRTVectorDispatch::machineOffers (arch))
            names += (names.empty() ? "" : ", ") + std::string (ZRTVectorDispatch::nameOf (arch));

    return names.empty() ? "none" : names;
}

inline std::string lacksMessage (ZRTVectorArch arch)
{
    return std::string (ZRTVectorDispatch::nameOf (arch)) + " is not on this machine (it runs: " + vectorArchitecturesOfMachine() + ")";
}
} // namespace pellix::test
