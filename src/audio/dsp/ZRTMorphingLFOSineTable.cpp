// The table is defined by single-precision steps, rounded one at a time: no fused multiply-add
// (the library is built with -ffp-contract=off; the pragma keeps this file exact on its own).
#if defined(__clang__)
 #pragma clang fp contract(off)
#elif defined(__GNUC__)
 #pragma GCC optimize ("fp-contract=off")
#endif

#include "audio/dsp/ZRTMorphingLFO.h"

#include <cmath>

namespace
{
std::array<float, ZRTMorphingLFO::sineTableSize> makeSineTable() noexcept
{
    std::array<float, ZRTMorphingLFO::sineTableSize> table {};

    for (int i = 0; i < ZRTMorphingLFO::sineTableSize; ++i)
    {
        // volatile keeps each product rounded to float and the sine a run-time call.
        volatile float x = (float) i * 0.00048828125f;
        x = x * 6.2831855f;
        volatile float s = std::sin ((float) x);
        volatile float half = s * 0.5f;
        table[(size_t) i] = half + 0.5f;
    }

    return table;
}

const std::array<float, ZRTMorphingLFO::sineTableSize> sineTableStorage = makeSineTable();
} // namespace

const std::array<float, ZRTMorphingLFO::sineTableSize>& ZRTMorphingLFO::mSineTable = sineTableStorage;
