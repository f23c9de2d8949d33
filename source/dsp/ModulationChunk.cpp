/*
 * Advances the modulation phases by n samples and stores them as one run per band, ending with the
 * new phases back in the Modulation object so that the next call continues from there. With SSE2
 * the bands step together in registers, using the floor that the given level allows; without it,
 * advancePhases() is called per sample.
 */
#include "dsp/Modulation.h"

#if defined(__SSE2__) || defined(_M_X64)
#include "dsp/PhaseSteps.h"

namespace
{
// advanceChunk for one floor: after each step the bands' phases go to a
// register of four samples, turned into four per-band runs.
template <class Floor>
[[gnu::always_inline]] inline void advance (Modulation& m, int n, float (*lfoPhase)[maxChunkSamples],
                                            float (*shimmer)[maxChunkSamples]) noexcept
{
    PhaseSteps<Floor> steps (m);
    __m128 bandRun[4], fastRun[4];

    for (int i = 0; i < n; i += 4)
    {
        for (int j = 0; j < 4; ++j)
        {
            // For n = 6 the second round steps twice and repeats sample 5 in slots 6 and 7, so the
            // arrays need room for n rounded up to a multiple of 4.
            if (i + j < n)
                steps.step();

            bandRun[j] = steps.band;
            fastRun[j] = steps.fast;
        }

        _MM_TRANSPOSE4_PS (bandRun[0], bandRun[1], bandRun[2], bandRun[3]);
        _MM_TRANSPOSE4_PS (fastRun[0], fastRun[1], fastRun[2], fastRun[3]);

        for (int b = 0; b < numBands; ++b)
        {
            _mm_storeu_ps (lfoPhase[b] + i, bandRun[b]);
            _mm_storeu_ps (shimmer[b] + i, fastRun[b]);
        }
    }

    steps.storeInto (m);
}

#if OSTREL_WIDE_KERNELS
// advance() is forced inline, so its body is built here with SSE4.1 enabled.
OSTREL_TARGET_SSE41 void advanceWide (Modulation& m, int n, float (*lfoPhase)[maxChunkSamples],
                                      float (*shimmer)[maxChunkSamples]) noexcept
{
    advance<Sse41Floor> (m, n, lfoPhase, shimmer);
}
#endif
} // namespace

void Modulation::advanceChunk (int n, float (*lfoPhase)[maxChunkSamples], float (*shimmer)[maxChunkSamples],
                               SimdLevel level) noexcept
{
#if OSTREL_WIDE_KERNELS
    // Every level but sse2 takes this path, so such a level may only be passed on a processor with
    // SSE4.1.
    if (level != SimdLevel::sse2)
        return advanceWide (*this, n, lfoPhase, shimmer);
#endif

    (void) level;
    advance<TruncatingFloor> (*this, n, lfoPhase, shimmer);
}

#else

void Modulation::advanceChunk (int n, float (*lfoPhase)[maxChunkSamples], float (*shimmer)[maxChunkSamples],
                               SimdLevel) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        advancePhases();

        for (int b = 0; b < numBands; ++b)
        {
            lfoPhase[b][i] = bandLfoPhase[b];
            shimmer[b][i] = shimmerPhase[b];
        }
    }
}

#endif
