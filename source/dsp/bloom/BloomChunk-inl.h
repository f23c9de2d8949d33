// Bloom's vector form, compiled once per instruction set: the four bands
// side by side, one lane each, with detect()'s arithmetic.
#if defined(OSTREL_DSP_BLOOM_CHUNK_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef OSTREL_DSP_BLOOM_CHUNK_INL_H_
#undef OSTREL_DSP_BLOOM_CHUNK_INL_H_
#else
#define OSTREL_DSP_BLOOM_CHUNK_INL_H_
#endif

#include "dsp/bloom/Bloom.h"
#include "dsp/engine/VectorHelpers-inl.h"

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kernels::HWY_NAMESPACE
{
#if HWY_TARGET != HWY_SCALAR
inline void detectBloom (Bloom& bloom, const float* x, int n, float (*gain)[maxChunkSamples],
                         float (*smoothed)[maxChunkSamples]) noexcept
{
    static_assert (numBands == 4, "one band per lane");
    const hn::Full128<float> d4;
    bloom.silenceSettled = false;
    const auto one = hn::Set (d4, 1.0f);
    const auto swell = hn::LoadU (d4, bloom.swellCoef);
    const auto attack = hn::Set (d4, bloom.coef12ms);
    const auto smoothing = hn::Set (d4, bloom.coef150ms);
    auto g = hn::LoadU (d4, bloom.bloomGain);
    auto s = hn::LoadU (d4, bloom.bloomGainSmoothed);

    hn::Vec<decltype (d4)> gainRun[4], smoothedRun[4];

    for (int i = 0; i < n; i += 4)
    {
        for (int j = 0; j < 4; ++j)
        {
            if (i + j < n)
            {
                const auto t = hn::Set (d4, bloom.followEnvelopes (x[i + j]));
                g = hn::Add (g, hn::Mul (hn::Sub (one, g), swell));
                g = hn::Sub (g, hn::Mul (hn::Mul (g, t), attack));
                s = hn::Add (s, hn::Mul (hn::Sub (g, s), smoothing));
            }

            gainRun[j] = g;
            smoothedRun[j] = s;
        }

        storeBandRuns (d4, gainRun, gain, i);
        storeBandRuns (d4, smoothedRun, smoothed, i);
    }

    hn::StoreU (g, d4, bloom.bloomGain);
    hn::StoreU (s, d4, bloom.bloomGainSmoothed);
}
#endif
} // namespace kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
