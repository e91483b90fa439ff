// Built with the compiler flags of its architecture (see CMakeLists.txt): only the kernels'
// instantiations for that architecture belong here.

// GCC 12's plain AVX-512 conversions and permutations pass an undefined vector through as the
// unused merge source, and it then reports that vector as uninitialised wherever they are
// inlined.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
 #pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include "audio/dsp/ZRTChorusLinesKernel.h"
#include "audio/dsp/ZRTChorusRampsKernel.h"
#include "audio/dsp/ZRTSineLanesKernel.h"
#include "audio/dsp/ZRTSymmetricSumKernel.h"

#if XSIMD_WITH_AVX512F
namespace
{
using Arch = xsimd::avx512f;

constexpr ZRTSymmetricSumKernel symmetricSum { &zrtSymmetricSum<Arch> };
constexpr ZRTDelayLineKernels delayLines = ZRTChorusLinesKernel::kernelsOf<Arch> (true);

// The ramps and the sines run eight lanes at a time (AVX2's) on these machines too: a law pass
// sets up to 24 voices, and vectors of sixteen would leave eight of them to the reference;
// sixteen sines measured slower, their gathers and divisions cost more than the pass saves.
constexpr ZRTVectorUnit unit { &symmetricSum, &delayLines, nullptr, nullptr };
} // namespace

const ZRTVectorUnit& zrtVectorUnitAvx512() noexcept { return unit; }
#else
const ZRTVectorUnit& zrtVectorUnitAvx512() noexcept
{
    static const ZRTVectorUnit none;
    return none;
}
#endif
