// The phases' and sines' vector forms, compiled once per instruction set.
#if defined(OSTREL_DSP_MODULATION_CHUNK_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef OSTREL_DSP_MODULATION_CHUNK_INL_H_
#undef OSTREL_DSP_MODULATION_CHUNK_INL_H_
#else
#define OSTREL_DSP_MODULATION_CHUNK_INL_H_
#endif

#include "dsp/engine/VectorHelpers-inl.h"
#include "dsp/modulation/PhaseSteps-inl.h"

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kernels::HWY_NAMESPACE
{
#if HWY_TARGET != HWY_SCALAR
// After each step the bands' phases go to a register of four samples,
// turned into four per-band runs.
inline void advancePhases (Modulation& m, int n, float (*lfoPhase)[maxChunkSamples],
                           float (*shimmer)[maxChunkSamples]) noexcept
{
    const hn::Full128<float> d4;
    PhaseSteps steps (m);
    hn::Vec<decltype (d4)> bandRun[4], fastRun[4];

    for (int i = 0; i < n; i += 4)
    {
        for (int j = 0; j < 4; ++j)
        {
            if (i + j < n)
                steps.step();

            bandRun[j] = steps.band;
            fastRun[j] = steps.fast;
        }

        storeBandRuns (d4, bandRun, lfoPhase, i);
        storeBandRuns (d4, fastRun, shimmer, i);
    }

    steps.storeInto (m);
}

// dspmath::sinCos2Pi a vector at a time; multiply-adds are fused where the
// instruction set has them. Reads and writes n rounded up to whole vectors.
inline void sinCos2PiRun (const float* x, float* sinOut, float* cosOut, int n) noexcept
{
    const hn::ScalableTag<float> d;
    const auto half = hn::Set (d, 0.5f);
    const auto quarter = hn::Set (d, 0.25f);
    const auto one = hn::Set (d, 1.0f);
    const auto twoPi = hn::Set (d, 6.28318530717958647692f);
    const auto signBit = hn::Set (d, -0.0f);
    const auto c = [d] (float k) { return hn::Set (d, k); };

    for (int i = 0; i < n; i += (int) hn::Lanes (d))
    {
        const auto v = hn::LoadU (d, x + i);
        const auto wrapped = hn::Sub (v, hn::Floor (hn::Add (v, half))); // [-0.5, 0.5)

        // Fold into [-0.25, 0.25]: sin (pi - a) = sin a, cos (pi - a) = -cos a.
        const auto magnitude = hn::Abs (wrapped);
        const auto folded = hn::Min (magnitude, hn::Sub (half, magnitude));
        const auto r = hn::CopySignToAbs (folded, wrapped);

        // The cosine's sign bit, set where the fold flipped it.
        const auto flip = hn::IfThenElseZero (hn::Gt (magnitude, quarter), signBit);

        const auto y = hn::Mul (r, twoPi);
        const auto y2 = hn::Mul (y, y);

        auto s = hn::MulAdd (y2, c (1.60590438368216145994e-10f), c (-2.50521083854417187751e-8f));
        s = hn::MulAdd (y2, s, c (2.75573192239858906526e-6f));
        s = hn::MulAdd (y2, s, c (-1.98412698412698412698e-4f));
        s = hn::MulAdd (y2, s, c (8.33333333333333333333e-3f));
        s = hn::MulAdd (y2, s, c (-1.66666666666666666667e-1f));
        s = hn::Mul (y, hn::MulAdd (y2, s, one));

        auto k = hn::MulAdd (y2, c (2.08767569878680989792e-9f), c (-2.75573192239858906526e-7f));
        k = hn::MulAdd (y2, k, c (2.48015873015873015873e-5f));
        k = hn::MulAdd (y2, k, c (-1.38888888888888888889e-3f));
        k = hn::MulAdd (y2, k, c (4.16666666666666666667e-2f));
        k = hn::MulAdd (y2, k, c (-0.5f));
        k = hn::MulAdd (y2, k, one);

        hn::StoreU (s, d, sinOut + i);
        hn::StoreU (hn::Xor (k, flip), d, cosOut + i);
    }
}
#endif
} // namespace kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
