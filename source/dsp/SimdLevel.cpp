#include "dsp/SimdLevel.h"

SimdLevel widestSimdLevel() noexcept
{
#if OSTREL_WIDE_KERNELS
    // The compiler's check also asks the operating system whether it saves
    // the wide registers, so a processor with AVX2 under an old kernel counts
    // as SSE2 only.
    __builtin_cpu_init();

    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return SimdLevel::avx2Fma;
#endif

    return SimdLevel::sse2;
}
