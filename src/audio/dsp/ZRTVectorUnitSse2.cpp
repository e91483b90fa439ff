// Built with the compiler flags of its architecture (see CMakeLists.txt): only the kernels'
// instantiations for that architecture belong here.
#include "audio/dsp/ZRTChorusLinesKernel.h"
#include "audio/dsp/ZRTChorusRampsKernel.h"
#include "audio/dsp/ZRTSineLanesKernel.h"
#include "audio/dsp/ZRTSymmetricSumKernel.h"

#if XSIMD_WITH_SSE2
namespace
{
using Arch = xsimd::sse2;

constexpr ZRTSymmetricSumKernel symmetricSum { &zrtSymmetricSum<Arch> };
constexpr ZRTDelayLineKernels delayLines = ZRTChorusLinesKernel::kernelsOf<Arch> (false);
const ZRTChorusRampKernels chorusRamps = ZRTChorusRampsKernel::kernelsOf<Arch>();

// No sines: without a rounding instruction and gathers, four lanes are no faster than one.
constexpr ZRTVectorUnit unit { &symmetricSum, &delayLines, &chorusRamps, nullptr };
} // namespace

const ZRTVectorUnit& zrtVectorUnitSse2() noexcept { return unit; }
#else
const ZRTVectorUnit& zrtVectorUnitSse2() noexcept
{
    static const ZRTVectorUnit none;
    return none;
}
#endif
