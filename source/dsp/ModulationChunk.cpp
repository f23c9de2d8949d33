#include "dsp/Modulation.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>

#if OSTREL_WIDE_KERNELS
#include <smmintrin.h>
#endif

namespace
{
// dspmath::frac on four lanes, with the same truncation and correction.
inline __m128 fracOf (__m128 x, __m128 one) noexcept
{
    auto fl = _mm_cvtepi32_ps (_mm_cvttps_epi32 (x));
    fl = _mm_sub_ps (fl, _mm_and_ps (_mm_cmpgt_ps (fl, x), one));
    return _mm_sub_ps (x, fl);
}

inline __m128 floorOf (__m128 x, __m128 one) noexcept
{
    const auto fl = _mm_cvtepi32_ps (_mm_cvttps_epi32 (x));
    return _mm_sub_ps (fl, _mm_and_ps (_mm_cmpgt_ps (fl, x), one));
}

// Turns four samples of per-band vectors into four per-band runs.
inline void storeTransposed (__m128 (&v)[4], float (*out)[maxChunkSamples], int i) noexcept
{
    _MM_TRANSPOSE4_PS (v[0], v[1], v[2], v[3]);

    for (int b = 0; b < numBands; ++b)
        _mm_storeu_ps (out[b] + i, v[b]);
}
#if OSTREL_WIDE_KERNELS
// x - floor (x) with SSE4.1's floor: the same value as fracOf.
OSTREL_TARGET_SSE41 inline __m128 exactFrac (__m128 x) noexcept
{
    return _mm_sub_ps (x, _mm_floor_ps (x));
}
#endif
} // namespace

#if OSTREL_WIDE_KERNELS
// advanceChunkNarrow with SSE4.1's exact floor in place of truncation and
// correction: the same results with a shorter chain from one sample to the
// next.
OSTREL_TARGET_SSE41 void Modulation::advanceChunkWide (int n, float (*lfoPhase)[maxChunkSamples],
                                                       float (*shimmer)[maxChunkSamples]) noexcept
{
    const auto half = _mm_set1_ps (0.5f);
    const auto vBandInc = _mm_loadu_ps (bandInc);
    const auto vShimmerInc = _mm_loadu_ps (shimmerInc);
    const auto vCoupling = _mm_set1_ps (coupling);
    const auto vMasterInc = _mm_set_ss (masterInc);
    const auto coupled = coupling != 0.0f;
    auto band = _mm_loadu_ps (bandLfoPhase);
    auto fast = _mm_loadu_ps (shimmerPhase);
    auto master = _mm_set_ss (masterLfoPhase);

    __m128 bandRun[4], fastRun[4];

    for (int i = 0; i < n; i += 4)
    {
        for (int j = 0; j < 4; ++j)
        {
            if (i + j < n)
            {
                master = exactFrac (_mm_add_ss (master, vMasterInc));
                auto next = _mm_add_ps (band, vBandInc);

                // Without coupling the pull is +-0, which adds nothing.
                if (coupled)
                {
                    const auto d = _mm_sub_ps (_mm_shuffle_ps (master, master, 0), band);
                    next = _mm_add_ps (next, _mm_mul_ps (vCoupling, _mm_sub_ps (d, _mm_floor_ps (_mm_add_ps (d, half)))));
                }

                band = exactFrac (next);
                fast = exactFrac (_mm_add_ps (fast, vShimmerInc));
            }

            bandRun[j] = band;
            fastRun[j] = fast;
        }

        storeTransposed (bandRun, lfoPhase, i);
        storeTransposed (fastRun, shimmer, i);
    }

    _mm_storeu_ps (bandLfoPhase, band);
    _mm_storeu_ps (shimmerPhase, fast);
    masterLfoPhase = _mm_cvtss_f32 (master);
}
#endif

void Modulation::advanceChunk (int n, float (*lfoPhase)[maxChunkSamples], float (*shimmer)[maxChunkSamples],
                               SimdLevel level) noexcept
{
#if OSTREL_WIDE_KERNELS
    if (level != SimdLevel::sse2)
        return advanceChunkWide (n, lfoPhase, shimmer);
#endif

    (void) level;
    advanceChunkNarrow (n, lfoPhase, shimmer);
}

// The four bands side by side, one lane each: advancePhases()'s arithmetic.
void Modulation::advanceChunkNarrow (int n, float (*lfoPhase)[maxChunkSamples], float (*shimmer)[maxChunkSamples]) noexcept
{
    static_assert (numBands == 4, "one band per lane");
    const auto one = _mm_set1_ps (1.0f);
    const auto half = _mm_set1_ps (0.5f);
    const auto vBandInc = _mm_loadu_ps (bandInc);
    const auto vShimmerInc = _mm_loadu_ps (shimmerInc);
    const auto vCoupling = _mm_set1_ps (coupling);
    const auto coupled = coupling != 0.0f;
    auto band = _mm_loadu_ps (bandLfoPhase);
    auto fast = _mm_loadu_ps (shimmerPhase);
    auto master = masterLfoPhase;

    __m128 bandRun[4], fastRun[4];

    for (int i = 0; i < n; i += 4)
    {
        for (int j = 0; j < 4; ++j)
        {
            if (i + j < n)
            {
                master = dspmath::frac (master + masterInc);
                auto next = _mm_add_ps (band, vBandInc);

                // Without coupling the pull is +-0, which adds nothing.
                if (coupled)
                {
                    const auto d = _mm_sub_ps (_mm_set1_ps (master), band);
                    next = _mm_add_ps (next, _mm_mul_ps (vCoupling, _mm_sub_ps (d, floorOf (_mm_add_ps (d, half), one))));
                }

                band = fracOf (next, one);
                fast = fracOf (_mm_add_ps (fast, vShimmerInc), one);
            }

            bandRun[j] = band;
            fastRun[j] = fast;
        }

        storeTransposed (bandRun, lfoPhase, i);
        storeTransposed (fastRun, shimmer, i);
    }

    _mm_storeu_ps (bandLfoPhase, band);
    _mm_storeu_ps (shimmerPhase, fast);
    masterLfoPhase = master;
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
