#include "dsp/VoiceRender.h"

#if OSTREL_WIDE_KERNELS

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

static_assert (maxChunkSamples % 8 == 0, "the wide kernels read whole runs of eight");

namespace
{
// Samples k and k + 4 share a register, one per 128-bit half, so that an
// in-lane transpose of four such registers gives eight samples in order.
OSTREL_TARGET_AVX2_FMA inline __m256 rows (const float* low, const float* high) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (low)), _mm_loadu_ps (high), 1);
}

OSTREL_TARGET_AVX2_FMA inline void transposeRows (__m256 r0, __m256 r1, __m256 r2, __m256 r3, __m256 (&out)[4]) noexcept
{
    const auto t0 = _mm256_unpacklo_ps (r0, r1);
    const auto t1 = _mm256_unpacklo_ps (r2, r3);
    const auto t2 = _mm256_unpackhi_ps (r0, r1);
    const auto t3 = _mm256_unpackhi_ps (r2, r3);
    out[0] = _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (1, 0, 1, 0));
    out[1] = _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (3, 2, 3, 2));
    out[2] = _mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (1, 0, 1, 0));
    out[3] = _mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (3, 2, 3, 2));
}

// renderVoicesOf's arithmetic, eight samples to a register, with fused
// multiply-adds. Each sample's four taps are read as one run and eight runs
// turned into tap vectors.
template <int numVoices, bool panned>
OSTREL_TARGET_AVX2_FMA void renderVoicesWideOf (const VoiceReadInput& in, int n, float* acc) noexcept
{
    const auto& layout = *in.layout;
    const auto* const ring = in.ring;

    const auto vMask = _mm256_set1_epi32 (in.mask);
    const auto vIntOne = _mm256_set1_epi32 (1);
    const auto vOne = _mm256_set1_ps (1.0f);
    const auto vTwo = _mm256_set1_ps (2.0f);
    const auto vHalf = _mm256_set1_ps (0.5f);
    const auto vTwoAndHalf = _mm256_set1_ps (2.5f);
    const auto vOneAndHalf = _mm256_set1_ps (1.5f);
    const auto vBase = _mm256_set1_ps (in.baseDelay);
    const auto vMaxDelay = _mm256_set1_ps (in.maxDelaySamples);
    const auto vFastSign = _mm256_set1_ps (in.fastSign);
    const auto steps = _mm256_setr_epi32 (1, 2, 3, 4, 5, 6, 7, 8);

    constexpr auto voices = (std::size_t) numVoices;
    __m256 shareCos[voices], shareSin[voices], rot[voices], panSide[voices];

    for (int v = 0; v < numVoices; ++v)
    {
        shareCos[v] = _mm256_set1_ps (layout.shareCos[v]);
        shareSin[v] = _mm256_set1_ps (layout.shareSin[v]);
        rot[v] = _mm256_set1_ps (layout.rot[v]);
        panSide[v] = _mm256_set1_ps (in.side * layout.pos[v]);
    }

    for (int i = 0; i < n; i += 8)
    {
        const auto slowSin = _mm256_loadu_ps (in.slowSin + i);
        const auto slowCos = _mm256_loadu_ps (in.slowCos + i);
        const auto fastSin = _mm256_mul_ps (vFastSign, _mm256_loadu_ps (in.fastSin + i));
        const auto fastCos = _mm256_mul_ps (vFastSign, _mm256_loadu_ps (in.fastCos + i));
        const auto spread = _mm256_loadu_ps (in.spreadSamples + i);
        const auto slowDepth = _mm256_loadu_ps (in.slowDepth + i);
        const auto shimmerDepth = _mm256_loadu_ps (in.shimmerDepth + i);
        const auto driftDepth = _mm256_loadu_ps (in.driftDepth + i);
        const auto pan = panned ? _mm256_loadu_ps (in.pan + i) : vOne;

        const auto written = _mm256_and_si256 (_mm256_add_epi32 (_mm256_set1_epi32 (in.firstPos + i), steps), vMask);
        const auto newest = _mm256_cvtepi32_ps (_mm256_sub_epi32 (written, vIntOne));

        __m256 drift[4];
        transposeRows (rows (in.drift[i], in.drift[i + 4]), rows (in.drift[i + 1], in.drift[i + 5]),
                       rows (in.drift[i + 2], in.drift[i + 6]), rows (in.drift[i + 3], in.drift[i + 7]), drift);

        auto sum = _mm256_setzero_ps();

        for (int v = 0; v < numVoices; ++v)
        {
            const auto slow = _mm256_fmadd_ps (slowSin, shareCos[v], _mm256_mul_ps (slowCos, shareSin[v]));
            const auto fast = _mm256_fmadd_ps (fastSin, shareCos[v], _mm256_mul_ps (fastCos, shareSin[v]));

            auto delay = _mm256_fmadd_ps (rot[v], spread, vBase);
            delay = _mm256_fmadd_ps (slowDepth, slow, delay);
            delay = _mm256_fmadd_ps (shimmerDepth, fast, delay);
            delay = _mm256_fmadd_ps (driftDepth, drift[v], delay);
            delay = _mm256_max_ps (_mm256_min_ps (delay, vMaxDelay), vTwo);

            const auto rp = _mm256_sub_ps (newest, delay);
            const auto fl = _mm256_floor_ps (rp);
            const auto t = _mm256_sub_ps (rp, fl);
            const auto first = _mm256_and_si256 (_mm256_sub_epi32 (_mm256_cvttps_epi32 (fl), vIntOne), vMask);

            alignas (32) std::int32_t at[8];
            _mm256_store_si256 (reinterpret_cast<__m256i*> (at), first);

            __m256 taps[4];
            transposeRows (rows (ring + at[0], ring + at[4]), rows (ring + at[1], ring + at[5]),
                           rows (ring + at[2], ring + at[6]), rows (ring + at[3], ring + at[7]), taps);
            const auto ym1 = taps[0], y0 = taps[1], y1 = taps[2], y2 = taps[3];

            const auto c1 = _mm256_mul_ps (vHalf, _mm256_sub_ps (y1, ym1));
            auto c2 = _mm256_fnmadd_ps (vTwoAndHalf, y0, ym1);
            c2 = _mm256_fmadd_ps (vTwo, y1, c2);
            c2 = _mm256_fnmadd_ps (vHalf, y2, c2);
            const auto c3 =
                _mm256_fmadd_ps (vOneAndHalf, _mm256_sub_ps (y0, y1), _mm256_mul_ps (vHalf, _mm256_sub_ps (y2, ym1)));
            auto y = _mm256_fmadd_ps (c3, t, c2);
            y = _mm256_fmadd_ps (y, t, c1);
            y = _mm256_fmadd_ps (y, t, y0);

            if (panned)
                y = _mm256_mul_ps (y, _mm256_fmadd_ps (pan, panSide[v], vOne));

            sum = v == 0 ? y : _mm256_add_ps (sum, y);
        }

        _mm256_storeu_ps (acc + i, sum);
    }
}
} // namespace

void renderVoicesWide (const VoiceReadInput& in, int n, float* acc) noexcept
{
    switch (in.numVoices)
    {
    case 1:
        return in.panned ? renderVoicesWideOf<1, true> (in, n, acc) : renderVoicesWideOf<1, false> (in, n, acc);
    case 2:
        return in.panned ? renderVoicesWideOf<2, true> (in, n, acc) : renderVoicesWideOf<2, false> (in, n, acc);
    case 3:
        return in.panned ? renderVoicesWideOf<3, true> (in, n, acc) : renderVoicesWideOf<3, false> (in, n, acc);
    default:
        return in.panned ? renderVoicesWideOf<4, true> (in, n, acc) : renderVoicesWideOf<4, false> (in, n, acc);
    }
}

#endif
