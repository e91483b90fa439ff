// Built with the compiler flags of its architecture (see CMakeLists.txt): only the kernels'
// instantiations for that architecture belong here.
#include "audio/dsp/ZRTChorusLinesKernel.h"
#include "audio/dsp/ZRTChorusRampsKernel.h"
#include "audio/dsp/ZRTSineLanesKernel.h"
#include "audio/dsp/ZRTSymmetricSumKernel.h"

#if XSIMD_WITH_AVX2
namespace
{
using Arch = xsimd::avx2;

constexpr ZRTSymmetricSumKernel symmetricSum { &zrtSymmetricSum<Arch> };
constexpr ZRTDelayLineKernels delayLines = ZRTChorusLinesKernel::kernelsOf<Arch> (false);
const ZRTChorusRampKernels chorusRamps = ZRTChorusRampsKernel::kernelsOf<Arch>();

constexpr ZRTSineKernels sines = ZRTSineLanesKernel::kernelsOf<Arch>();

constexpr ZRTVectorUnit unit { &symmetricSum, &delayLines, &chorusRamps, &sines };
} // namespace

const ZRTVectorUnit& zrtVectorUnitAvx2() noexcept { return unit; }
#else
const ZRTVectorUnit& zrtVectorUnitAvx2() noexcept
{
    static const ZRTVectorUnit none;
    return none;
}
#endif
