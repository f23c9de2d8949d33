/*
 * Computes sines and cosines over a run of phases with one shared loop, compiled once for the
 * baseline and once for AVX2 and FMA; sinCos2PiRun picks the copy by level, so avx2Fma may be
 * passed only where the processor supports it.
 */
#include "dsp/SineRuns.h"

#include "dsp/DspMath.h"

namespace
{
// Inlined into each caller below, so each compiles it for its own target.
[[gnu::always_inline]] inline void sinCosLoop (const float* x, float* sinOut, float* cosOut, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dspmath::sinCos2Pi (x[i], sinOut[i], cosOut[i]);
}

#if OSTREL_WIDE_KERNELS
OSTREL_TARGET_AVX2_FMA void sinCosLoopWide (const float* x, float* sinOut, float* cosOut, int n) noexcept
{
    sinCosLoop (x, sinOut, cosOut, n);
}
#endif
} // namespace

void sinCos2PiRun (const float* x, float* sinOut, float* cosOut, int n, SimdLevel level) noexcept
{
#if OSTREL_WIDE_KERNELS
    if (level == SimdLevel::avx2Fma)
        return sinCosLoopWide (x, sinOut, cosOut, n);
#endif

    (void) level;
    sinCosLoop (x, sinOut, cosOut, n);
}
