#include "dsp/BandSplit.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>

namespace
{
// One crossover's coefficients and the states of both channels, left in
// lane 0 and right in lane 1; the arithmetic is CrossoverFilter's.
struct StereoSection
{
    __m128 g, r2PlusG, h, r2;
    __m128 s1, s2, s3, s4;

    void load (const CrossoverFilter& f) noexcept
    {
        loadCoefficients (f);
        s1 = _mm_setr_ps (f.s1[0], f.s1[1], 0.0f, 0.0f);
        s2 = _mm_setr_ps (f.s2[0], f.s2[1], 0.0f, 0.0f);
        s3 = _mm_setr_ps (f.s3[0], f.s3[1], 0.0f, 0.0f);
        s4 = _mm_setr_ps (f.s4[0], f.s4[1], 0.0f, 0.0f);
    }

    void loadCoefficients (const CrossoverFilter& f) noexcept
    {
        g = _mm_set1_ps (f.g);
        r2PlusG = _mm_set1_ps (f.R2 + f.g);
        h = _mm_set1_ps (f.h);
        r2 = _mm_set1_ps (f.R2);
    }

    void store (CrossoverFilter& f, int channels) const noexcept
    {
        alignas (16) float a[4], b[4], c[4], d[4];
        _mm_store_ps (a, s1);
        _mm_store_ps (b, s2);
        _mm_store_ps (c, s3);
        _mm_store_ps (d, s4);

        // A mono pass leaves the right channel's states as they were.
        for (int ch = 0; ch < channels; ++ch)
        {
            f.s1[ch] = a[ch];
            f.s2[ch] = b[ch];
            f.s3[ch] = c[ch];
            f.s4[ch] = d[ch];
        }
    }

    static __m128 stage (__m128 x, __m128 g, __m128 r2PlusG, __m128 h, __m128& sa, __m128& sb, __m128& yB,
                         __m128& yH) noexcept
    {
        yH = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (r2PlusG, sa)), sb), h);
        const auto gH = _mm_mul_ps (g, yH);
        yB = _mm_add_ps (gH, sa);
        sa = _mm_add_ps (gH, yB);
        const auto gB = _mm_mul_ps (g, yB);
        const auto yL = _mm_add_ps (gB, sb);
        sb = _mm_add_ps (gB, yL);
        return yL;
    }

    void split (__m128 x, __m128& low, __m128& high) noexcept
    {
        __m128 yB, yH, yB2, yH2;
        const auto yL = stage (x, g, r2PlusG, h, s1, s2, yB, yH);
        const auto yL2 = stage (yL, g, r2PlusG, h, s3, s4, yB2, yH2);
        low = yL2;
        high = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (yL, _mm_mul_ps (r2, yB)), yH), yL2);
    }

    __m128 allpass (__m128 x) noexcept
    {
        __m128 yB, yH;
        const auto yL = stage (x, g, r2PlusG, h, s1, s2, yB, yH);
        return _mm_add_ps (_mm_sub_ps (yL, _mm_mul_ps (r2, yB)), yH);
    }
};
} // namespace

void BandSplit::splitChunk (const float* const* input, int channels, int n, float* const (&bands)[numBands][2]) noexcept
{
    StereoSection sections[6];

    for (int f = 0; f < 6; ++f)
        sections[f].load (crossover[f]);

    const auto* right = channels == 2 ? input[1] : input[0];

    for (int i = 0; i < n; ++i)
    {
        const auto before = splitTick;
        tick();

        if (splitTick == 0 && before == retuneInterval - 1)
            for (int f = 0; f < 6; ++f)
                sections[f].loadCoefficients (crossover[f]);

        const auto x = _mm_setr_ps (input[0][i], right[i], 0.0f, 0.0f);
        __m128 low0, high0, low1, high1, low2, high2;
        sections[0].split (x, low0, high0);
        sections[1].split (high0, low1, high1);
        sections[2].split (high1, low2, high2);

        alignas (16) float out[numBands][4];
        _mm_store_ps (out[0], sections[4].allpass (sections[3].allpass (low0)));
        _mm_store_ps (out[1], sections[5].allpass (low1));
        _mm_store_ps (out[2], low2);
        _mm_store_ps (out[3], high2);

        for (int b = 0; b < numBands; ++b)
            for (int c = 0; c < channels; ++c)
                bands[b][c][i] = out[b][c];
    }

    for (int f = 0; f < 6; ++f)
        sections[f].store (crossover[f], channels);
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
