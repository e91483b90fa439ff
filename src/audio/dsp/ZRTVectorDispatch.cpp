/*
 * Works out once which vector architecture the processor and operating system run, and maps each
 * architecture to its lane count, name and unit of kernels. widestOfMachine keeps its answer in a
 * function-local static, so the processor is asked only on the first call. machineOffers compares
 * against that answer, and unitOf returns an empty unit for scalar, so every kernel pointer taken
 * from it is null.
 */
#include "audio/dsp/ZRTVectorDispatch.h"


namespace ZRTVectorDispatch
{
ZRTVectorArch widestOfMachine() noexcept
{
    // The compiler's check, not xsimd's: this one also asks whether the operating system saves
    // the wide registers (xsimd 8 reads the processor's flags only).
    static const auto widest = []
    {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        __builtin_cpu_init(); // in case this runs before the compiler's own start-up code
        if (__builtin_cpu_supports ("avx512f"))
            return ZRTVectorArch::avx512;
        if (__builtin_cpu_supports ("avx2"))
            return ZRTVectorArch::avx2;
        // Neither wider set reported: SSE2 is part of every x86-64 processor, so it is the floor
        // here.
        return ZRTVectorArch::sse2;
#else
        // Other targets run only the scalar reference.
        return ZRTVectorArch::scalar;
#endif
    }();

    return widest;
}

bool machineOffers (ZRTVectorArch arch) noexcept
{
    // Relies on the enum's values rising with width: on an AVX-512 machine (3), avx2 (2) is
    // offered.
    return (int) arch <= (int) widestOfMachine();
}

int lanesOf (ZRTVectorArch arch) noexcept
{
    switch (arch)
    {
        case ZRTVectorArch::sse2: return 4;
        case ZRTVectorArch::avx2: return 8;
        case ZRTVectorArch::avx512: return 16;
        case ZRTVectorArch::scalar: break;
    }

    // scalar, and any value outside the enum, count as one lane.
    return 1;
}

ZRTVectorArch archForLanes (int lanes) noexcept
{
    // Rounds down: 12 lanes gives avx2 (8 lanes), 2 lanes gives scalar.
    if (lanes >= 16)
        return ZRTVectorArch::avx512;
    if (lanes >= 8)
        return ZRTVectorArch::avx2;
    if (lanes >= 4)
        return ZRTVectorArch::sse2;
    return ZRTVectorArch::scalar;
}

const ZRTVectorUnit& unitOf (ZRTVectorArch arch) noexcept
{
    // Every kernel pointer null, so callers of the scalar case run the scalar reference.
    static const ZRTVectorUnit none;

    switch (arch)
    {
        case ZRTVectorArch::sse2: return zrtVectorUnitSse2();
        case ZRTVectorArch::avx2: return zrtVectorUnitAvx2();
        case ZRTVectorArch::avx512: return zrtVectorUnitAvx512();
        case ZRTVectorArch::scalar: break;
    }

    return none;
}

const char* nameOf (ZRTVectorArch arch) noexcept
{
    switch (arch)
    {
        case ZRTVectorArch::sse2: return "SSE2";
        case ZRTVectorArch::avx2: return "AVX2";
        case ZRTVectorArch::avx512: return "AVX-512";
        case ZRTVectorArch::scalar: break;
    }

    return "scalar";
}
} // namespace ZRTVectorDispatch
