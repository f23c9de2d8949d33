#include "dsp/BandSplit.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>

namespace
{
// One filter stage (two states) of two crossover sections side by side: the
// left and right channel of section a in lanes 0 and 1, of section b in
// lanes 2 and 3. The arithmetic per lane is CrossoverFilter's.
struct StagePair
{
    struct Part
    {
        CrossoverFilter* filter;
        int stage; // 0: states s1 and s2; 1: states s3 and s4
    };

    Part a, b;
    __m128 g {}, r2PlusG {}, h {}, r2 {}, lowGain {}, allpassGain {};
    __m128 sa {}, sb {};

    static float* first (const Part& p) noexcept { return p.stage == 0 ? p.filter->s1 : p.filter->s3; }
    static float* second (const Part& p) noexcept { return p.stage == 0 ? p.filter->s2 : p.filter->s4; }

    void load() noexcept
    {
        loadCoefficients();
        sa = _mm_setr_ps (first (a)[0], first (a)[1], first (b)[0], first (b)[1]);
        sb = _mm_setr_ps (second (a)[0], second (a)[1], second (b)[0], second (b)[1]);
    }

    void loadCoefficients() noexcept
    {
        const auto& fa = *a.filter;
        const auto& fb = *b.filter;
        g = _mm_setr_ps (fa.g, fa.g, fb.g, fb.g);
        r2PlusG = _mm_setr_ps (fa.R2plusG, fa.R2plusG, fb.R2plusG, fb.R2plusG);
        lowGain = _mm_setr_ps (fa.lowGain, fa.lowGain, fb.lowGain, fb.lowGain);
        allpassGain = _mm_setr_ps (fa.allpassGain, fa.allpassGain, fb.allpassGain, fb.allpassGain);
        h = _mm_setr_ps (fa.h, fa.h, fb.h, fb.h);
        r2 = _mm_setr_ps (fa.R2, fa.R2, fb.R2, fb.R2);
    }

    // A pass over one channel leaves the other channel's states as they were.
    void store (int channels, bool withB) const noexcept
    {
        alignas (16) float x[4], y[4];
        _mm_store_ps (x, sa);
        _mm_store_ps (y, sb);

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
    // the low-pass output; allpass receives the all-pass output, from which a
    // section's high-pass also follows.
    __m128 run (__m128 x, __m128& allpass) noexcept
    {
        const auto firstBefore = sa, secondBefore = sb;
        const auto lowFromStates = _mm_add_ps (_mm_mul_ps (g, firstBefore), secondBefore);
        const auto e = _mm_sub_ps (x, _mm_add_ps (_mm_mul_ps (r2PlusG, firstBefore), secondBefore));

        const auto yH = _mm_mul_ps (e, h);
        const auto gH = _mm_mul_ps (g, yH);
        const auto yB = _mm_add_ps (gH, firstBefore);
        sa = _mm_add_ps (gH, yB);
        const auto gB = _mm_mul_ps (g, yB);
        const auto yL = _mm_add_ps (gB, secondBefore);
        sb = _mm_add_ps (gB, yL);

        allpass = _mm_add_ps (_mm_mul_ps (allpassGain, e), _mm_sub_ps (lowFromStates, _mm_mul_ps (r2, firstBefore)));
        return _mm_add_ps (_mm_mul_ps (lowGain, e), lowFromStates);
    }
};

// Lanes 0, 1 of a and 2, 3 of b.
inline __m128 lowOfHighOf (__m128 a, __m128 b) noexcept
{
    return _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 2, 1, 0));
}
} // namespace

void BandSplit::splitChunk (const float* const* input, int channels, int n, float* const (&bands)[numBands][2]) noexcept
{
    // The nine filter stages of a sample run in six steps of two: the
    // crossover chain 0 -> 1 -> 2 in lanes 0 and 1, the all-passes beside it
    // as soon as their inputs exist. Lanes 2 and 3 of steps 0, 1 and 5 idle
    // (their states stay in the registers only).
    auto* f = crossover;
    StagePair steps[6] { { { &f[0], 0 }, { &f[0], 0 } },
                         { { &f[0], 1 }, { &f[0], 1 } },
                         { { &f[1], 0 }, { &f[3], 0 } },
                         { { &f[1], 1 }, { &f[4], 0 } },
                         { { &f[2], 0 }, { &f[5], 0 } },
                         { { &f[2], 1 }, { &f[2], 1 } } };
    const bool paired[6] { false, false, true, true, true, false };

    for (int s = 0; s < 6; ++s)
    {
        steps[s].load();

        if (! paired[s])
        {
            steps[s].sa = _mm_movelh_ps (steps[s].sa, _mm_setzero_ps());
            steps[s].sb = _mm_movelh_ps (steps[s].sb, _mm_setzero_ps());
        }
    }

    const auto* right = channels == 2 ? input[1] : input[0];
    __m128 lowBands[4], highBands[4]; // per sample: LOW L R, BODY L R / MIDS L R, AIR L R

    for (int i = 0; i < n; ++i)
    {
        // tick() only counts until every sixteenth sample, where it may
        // retune; the call stays off the common path so that the filter
        // states can stay in registers.
        if (splitTick < retuneInterval - 1)
        {
            ++splitTick;
        }
        else
        {
            tick();

            for (auto& step : steps)
                step.loadCoefficients();
        }

        __m128 ap0, ap1, ap2, ap3, ap4, ap5;
        const auto x = _mm_setr_ps (input[0][i], right[i], 0.0f, 0.0f);
        const auto yL0 = steps[0].run (x, ap0);
        const auto low0 = steps[1].run (yL0, ap1);
        const auto high0 = _mm_sub_ps (ap0, low0);

        // Section 1's first stage on high0 beside the first all-pass on low0.
        const auto yL2 = steps[2].run (_mm_movelh_ps (high0, low0), ap2);
        const auto low1 = steps[3].run (lowOfHighOf (yL2, ap2), ap3);
        const auto high1 = _mm_sub_ps (ap2, low1);

        const auto yL4 = steps[4].run (_mm_movelh_ps (high1, low1), ap4);
        const auto low2 = steps[5].run (yL4, ap5);
        const auto high2 = _mm_sub_ps (ap4, low2);

        const auto j = i & 3;
        lowBands[j] = _mm_shuffle_ps (ap3, ap4, _MM_SHUFFLE (3, 2, 3, 2));
        highBands[j] = _mm_movelh_ps (low2, high2);

        if (j == 3 || i == n - 1)
        {
            const auto start = i - j;

            if (j == 3)
            {
                _MM_TRANSPOSE4_PS (lowBands[0], lowBands[1], lowBands[2], lowBands[3]);
                _MM_TRANSPOSE4_PS (highBands[0], highBands[1], highBands[2], highBands[3]);

                for (int c = 0; c < channels; ++c)
                {
                    _mm_storeu_ps (bands[0][c] + start, lowBands[c]);
                    _mm_storeu_ps (bands[1][c] + start, lowBands[2 + c]);
                    _mm_storeu_ps (bands[2][c] + start, highBands[c]);
                    _mm_storeu_ps (bands[3][c] + start, highBands[2 + c]);
                }
            }
            else
            {
                for (int k = 0; k <= j; ++k)
                {
                    alignas (16) float lo[4], hi[4];
                    _mm_store_ps (lo, lowBands[k]);
                    _mm_store_ps (hi, highBands[k]);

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
    }

    for (int s = 0; s < 6; ++s)
        steps[s].store (channels, paired[s]);
}

#else

void BandSplit::splitChunk (const float* const* input, int channels, int n, float* const (&bands)[numBands][2]) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        tick();

        for (int c = 0; c < channels; ++c)
        {
            float out[numBands];
            splitSample (c, input[c][i], out);

            for (int b = 0; b < numBands; ++b)
                bands[b][c][i] = out[b];
        }
    }
}

#endif
