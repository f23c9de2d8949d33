// The band split's vector form, compiled once per instruction set: the
// nine filter stages of a sample in six steps of two sections side by side.
#if defined(OSTREL_DSP_BANDSPLIT_CHUNK_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef OSTREL_DSP_BANDSPLIT_CHUNK_INL_H_
#undef OSTREL_DSP_BANDSPLIT_CHUNK_INL_H_
#else
#define OSTREL_DSP_BANDSPLIT_CHUNK_INL_H_
#endif

#include "dsp/bandsplit/BandSplit.h"
#include "dsp/engine/VectorHelpers-inl.h"

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kernels::HWY_NAMESPACE
{
#if HWY_TARGET != HWY_SCALAR
namespace split
{
using D4 = hn::Full128<float>;
using V4 = hn::Vec<D4>;

// One filter stage (two states) of two sections side by side: the left and
// right channel of section a in lanes 0 and 1, of section b in lanes 2 and
// 3. The arithmetic per lane is CrossoverFilter::stage's.
struct StagePair
{
    struct Part
    {
        CrossoverFilter* filter;
        int stage; // 0: states s1 and s2; 1: states s3 and s4
    };

    Part a, b;
    V4 g {}, r2PlusG {}, h {}, r2 {}, lowGain {}, allpassGain {};
    V4 sa {}, sb {};

    static float* first (const Part& p) { return p.stage == 0 ? p.filter->s1 : p.filter->s3; }
    static float* second (const Part& p) { return p.stage == 0 ? p.filter->s2 : p.filter->s4; }

    static V4 pairOf (float x, float y)
    {
        HWY_ALIGN const float lanes[4] { x, x, y, y };
        return hn::Load (D4(), lanes);
    }

    // Lanes 2 and 3 of an unpaired step stay zero: they only idle.
    void load (bool paired)
    {
        loadCoefficients();
        HWY_ALIGN const float x[4] { first (a)[0], first (a)[1], paired ? first (b)[0] : 0.0f,
                                     paired ? first (b)[1] : 0.0f };
        HWY_ALIGN const float y[4] { second (a)[0], second (a)[1], paired ? second (b)[0] : 0.0f,
                                     paired ? second (b)[1] : 0.0f };
        sa = hn::Load (D4(), x);
        sb = hn::Load (D4(), y);
    }

    void loadCoefficients()
    {
        const auto& fa = *a.filter;
        const auto& fb = *b.filter;
        g = pairOf (fa.g, fb.g);
        r2PlusG = pairOf (fa.R2plusG, fb.R2plusG);
        lowGain = pairOf (fa.lowGain, fb.lowGain);
        allpassGain = pairOf (fa.allpassGain, fb.allpassGain);
        h = pairOf (fa.h, fb.h);
        r2 = pairOf (fa.R2, fb.R2);
    }

    // A pass over one channel leaves the other channel's states as they were.
    void store (int channels, bool withB) const
    {
        HWY_ALIGN float x[4], y[4];
        hn::Store (sa, D4(), x);
        hn::Store (sb, D4(), y);

        for (int c = 0; c < channels; ++c)
        {
            first (a)[c] = x[c];
            second (a)[c] = y[c];

            if (withB)
            {
                first (b)[c] = x[2 + c];
                second (b)[c] = y[2 + c];
            }
        }
    }

    // CrossoverFilter::stage on four lanes, operation for operation: returns
    // the low-pass output; allpass receives the all-pass output.
    HWY_INLINE V4 run (V4 x, V4& allpass)
    {
        const auto firstBefore = sa, secondBefore = sb;
        const auto lowFromStates = hn::Add (hn::Mul (g, firstBefore), secondBefore);
        const auto e = hn::Sub (x, hn::Add (hn::Mul (r2PlusG, firstBefore), secondBefore));

        const auto yH = hn::Mul (e, h);
        const auto gH = hn::Mul (g, yH);
        const auto yB = hn::Add (gH, firstBefore);
        sa = hn::Add (gH, yB);
        const auto gB = hn::Mul (g, yB);
        const auto yL = hn::Add (gB, secondBefore);
        sb = hn::Add (gB, yL);

        allpass = hn::Add (hn::Mul (allpassGain, e), hn::Sub (lowFromStates, hn::Mul (r2, firstBefore)));
        return hn::Add (hn::Mul (lowGain, e), lowFromStates);
    }
};
} // namespace split

inline void splitChunk (BandSplit& bandSplit, const float* const* input, int channels, int n,
                        float* const (&bands)[numBands][2]) noexcept
{
    using namespace split;
    const D4 d4;

    // The crossover chain 0 -> 1 -> 2 in lanes 0 and 1, the all-passes
    // beside it as soon as their inputs exist. Lanes 2 and 3 of steps 0, 1
    // and 5 idle.
    auto* f = bandSplit.sections();
    StagePair steps[6] { { { &f[0], 0 }, { &f[0], 0 } },
                         { { &f[0], 1 }, { &f[0], 1 } },
                         { { &f[1], 0 }, { &f[3], 0 } },
                         { { &f[1], 1 }, { &f[4], 0 } },
                         { { &f[2], 0 }, { &f[5], 0 } },
                         { { &f[2], 1 }, { &f[2], 1 } } };
    const bool paired[6] { false, false, true, true, true, false };

    for (int s = 0; s < 6; ++s)
        steps[s].load (paired[s]);

    const auto* right = channels == 2 ? input[1] : input[0];
    V4 lowBands[4], highBands[4]; // per sample: LOW L R, BODY L R / MIDS L R, AIR L R

    for (int i = 0; i < n; ++i)
    {
        // Retuning is rare; the states stay in registers around it.
        if (bandSplit.tickMayRetune())
            for (auto& step : steps)
                step.loadCoefficients();

        // Left, right, 0, 0 built in registers: a load of just-stored lanes
        // would wait for the stores to drain.
        const auto x = hn::ConcatLowerLower (d4, hn::Zero (d4),
                                             hn::InterleaveLower (d4, hn::Set (d4, input[0][i]), hn::Set (d4, right[i])));
        V4 ap0, ap1, ap2, ap3, ap4, ap5;
        const auto yL0 = steps[0].run (x, ap0);
        const auto low0 = steps[1].run (yL0, ap1);
        const auto high0 = hn::Sub (ap0, low0);

        // Section 1's first stage on high0 beside the first all-pass on low0.
        const auto yL2 = steps[2].run (hn::ConcatLowerLower (d4, low0, high0), ap2);
        const auto low1 = steps[3].run (hn::ConcatUpperLower (d4, ap2, yL2), ap3);
        const auto high1 = hn::Sub (ap2, low1);

        const auto yL4 = steps[4].run (hn::ConcatLowerLower (d4, low1, high1), ap4);
        const auto low2 = steps[5].run (yL4, ap5);
        const auto high2 = hn::Sub (ap4, low2);

        const auto j = i & 3;
        lowBands[j] = hn::ConcatUpperUpper (d4, ap4, ap3);
        highBands[j] = hn::ConcatLowerLower (d4, high2, low2);

        if (j == 3)
        {
            const auto start = i - 3;
            transposeBlocks (d4, lowBands[0], lowBands[1], lowBands[2], lowBands[3]);
            transposeBlocks (d4, highBands[0], highBands[1], highBands[2], highBands[3]);

            for (int c = 0; c < channels; ++c)
            {
                hn::StoreU (lowBands[c], d4, bands[0][c] + start);
                hn::StoreU (lowBands[2 + c], d4, bands[1][c] + start);
                hn::StoreU (highBands[c], d4, bands[2][c] + start);
                hn::StoreU (highBands[2 + c], d4, bands[3][c] + start);
            }
        }
        else if (i == n - 1)
        {
            const auto start = i - j;

            for (int k = 0; k <= j; ++k)
            {
                HWY_ALIGN float lo[4], hi[4];
                hn::Store (lowBands[k], d4, lo);
                hn::Store (highBands[k], d4, hi);

                for (int c = 0; c < channels; ++c)
                {
                    bands[0][c][start + k] = lo[c];
                    bands[1][c][start + k] = lo[2 + c];
                    bands[2][c][start + k] = hi[c];
                    bands[3][c][start + k] = hi[2 + c];
                }
            }
        }
    }

    for (int s = 0; s < 6; ++s)
        steps[s].store (channels, paired[s]);
}
#endif
} // namespace kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
