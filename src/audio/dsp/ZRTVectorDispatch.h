#pragma once

/** The vector instruction sets the DSP kernels are built for, narrowest first. Each kernel is
    written once over xsimd::batch<float, Arch> and compiled once per architecture, in a unit of
    its own built with that architecture's compiler flags; the plain C++ code (scalar) stays the
    reference every architecture must match bit for bit. */
enum class ZRTVectorArch : int
{
    scalar = 0,
    sse2 = 1,
    avx2 = 2,
    avx512 = 3
};

/** The architecture tag of the scalar reference code. Code shared by the reference and the
    vector kernels is templated on the architecture, so that each unit (built with its own
    compiler flags) has its own copy and the linker never hands one unit's instructions to
    another. */
struct ZRTScalarArch
{
};

struct ZRTSymmetricSumKernel;
struct ZRTDelayLineKernels;
struct ZRTChorusRampKernels;
struct ZRTSineKernels;

/** What one architecture's unit (ZRTVectorUnitSse2.cpp, ...Avx2.cpp, ...Avx512.cpp) holds. */
struct ZRTVectorUnit
{
    const ZRTSymmetricSumKernel* symmetricSum = nullptr;
    const ZRTDelayLineKernels* delayLines = nullptr;
    const ZRTChorusRampKernels* chorusRamps = nullptr;
    const ZRTSineKernels* sines = nullptr;
};

/** Defined in the units; an empty unit where the compiler cannot build the architecture. */
const ZRTVectorUnit& zrtVectorUnitSse2() noexcept;
const ZRTVectorUnit& zrtVectorUnitAvx2() noexcept;
const ZRTVectorUnit& zrtVectorUnitAvx512() noexcept;

/** The one place that asks the processor what it offers and picks a kernel's code by it. */
namespace ZRTVectorDispatch
{
/** The widest architecture this processor (and the operating system) runs. Any thread. */
ZRTVectorArch widestOfMachine() noexcept;

bool machineOffers (ZRTVectorArch arch) noexcept;

/** Floats per vector: 1, 4, 8 or 16. */
int lanesOf (ZRTVectorArch arch) noexcept;

/** The architecture of a number of lanes, rounded down to one there is code for. */
ZRTVectorArch archForLanes (int lanes) noexcept;

const char* nameOf (ZRTVectorArch arch) noexcept;

/** The kernels built for one architecture, one entry per kernel (null where a kernel has no
    code for it, or where a narrower architecture's measured faster). */
const ZRTVectorUnit& unitOf (ZRTVectorArch arch) noexcept;

/** A kernel's code for the widest architecture the machine offers, no wider than `limit`,
    among the ones the kernel has code for. Null where none fits: the caller then runs the
    scalar reference. */
template <typename Kernel>
const Kernel* pick (const Kernel* ZRTVectorUnit::*kernel, ZRTVectorArch limit = ZRTVectorArch::avx512) noexcept
{
    const auto widest = (int) widestOfMachine() < (int) limit ? (int) widestOfMachine() : (int) limit;

    for (auto arch = widest; arch > (int) ZRTVectorArch::scalar; --arch)
        if (const auto* code = unitOf ((ZRTVectorArch) arch).*kernel)
            return code;

    return nullptr;
}
} // namespace ZRTVectorDispatch
