// The voices' vector forms, compiled once per instruction set: a vector of
// consecutive samples at a time, one voice after another, so the per-sample
// controls load whole and the voice sum keeps voice order.
#if defined(OSTREL_DSP_VOICES_RENDER_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef OSTREL_DSP_VOICES_RENDER_INL_H_
#undef OSTREL_DSP_VOICES_RENDER_INL_H_
#else
#define OSTREL_DSP_VOICES_RENDER_INL_H_
#endif

#include "dsp/engine/VectorHelpers-inl.h"
#include "dsp/voices/VoiceRender.h"

#include <hwy/highway.h>

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace kernels::HWY_NAMESPACE
{
#if HWY_TARGET != HWY_SCALAR
namespace voices
{
// Row r of the taps: in each 128-bit block j, the four taps of sample
// 4 j + r, read as one run (the ring repeats its start past its end).
template <class D>
HWY_INLINE hn::Vec<D> tapRow (D d, const float* ring, const std::int32_t* first, int r)
{
    if constexpr (hn::MaxLanes (D()) <= 4)
    {
        return hn::LoadU (d, ring + first[r]);
    }
    else
    {
        const hn::Half<D> half;
        constexpr auto halfLanes = (int) hn::MaxLanes (hn::Half<D>());
        return hn::Combine (d, tapRow (half, ring, first + halfLanes, r), tapRow (half, ring, first, r));
    }
}

template <int numVoices, bool panned>
void renderVoicesOf (const VoiceReadInput& in, int n, float* acc)
{
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype (d)> di;
    using V = hn::Vec<decltype (d)>;
    constexpr auto maxLanes = (int) hn::MaxLanes (decltype (d)());
    static_assert (maxLanes % 4 == 0 && maxLanes <= maxKernelLanes, "whole 128-bit blocks");
    const auto lanes = (int) hn::Lanes (d);

    const auto& layout = *in.layout;
    const auto* const ring = in.ring;
    const auto vMask = hn::Set (di, in.mask);
    const auto vIntOne = hn::Set (di, 1);
    const auto vOne = hn::Set (d, 1.0f);
    const auto vTwo = hn::Set (d, 2.0f);
    const auto vHalf = hn::Set (d, 0.5f);
    const auto vTwoAndHalf = hn::Set (d, 2.5f);
    const auto vOneAndHalf = hn::Set (d, 1.5f);
    const auto vBase = hn::Set (d, in.baseDelay);
    const auto vMaxDelay = hn::Set (d, in.maxDelaySamples);
    const auto vFastSign = hn::Set (d, in.fastSign);
    const auto steps = hn::Iota (di, 1);

    V shareCos[numVoices], shareSin[numVoices], rot[numVoices], panSide[numVoices];

    for (int v = 0; v < numVoices; ++v)
    {
        shareCos[v] = hn::Set (d, layout.shareCos[v]);
        shareSin[v] = hn::Set (d, layout.shareSin[v]);
        rot[v] = hn::Set (d, layout.rot[v]);
        panSide[v] = hn::Set (d, in.side * layout.pos[v]);
    }

    for (int i = 0; i < n; i += lanes)
    {
        const auto slowSin = hn::LoadU (d, in.slowSin + i);
        const auto slowCos = hn::LoadU (d, in.slowCos + i);

        // The sign is +-1, so applying it before the sum rounds the same.
        const auto fastSin = hn::Mul (vFastSign, hn::LoadU (d, in.fastSin + i));
        const auto fastCos = hn::Mul (vFastSign, hn::LoadU (d, in.fastCos + i));
        const auto spread = hn::LoadU (d, in.spreadSamples + i);
        const auto slowDepth = hn::LoadU (d, in.slowDepth + i);
        const auto shimmerDepth = hn::LoadU (d, in.shimmerDepth + i);
        const auto driftDepth = hn::LoadU (d, in.driftDepth + i);
        const auto pan = panned ? hn::LoadU (d, in.pan + i) : vOne;

        // The position just written, as the ring's write index names it.
        const auto written = hn::And (hn::Add (hn::Set (di, in.firstPos + i), steps), vMask);
        const auto newest = hn::ConvertTo (d, hn::Sub (written, vIntOne));

        V drift[4];
        hn::LoadInterleaved4 (d, in.drift[i], drift[0], drift[1], drift[2], drift[3]);

        auto sum = hn::Zero (d);

        for (int v = 0; v < numVoices; ++v)
        {
            const auto slow = hn::MulAdd (slowSin, shareCos[v], hn::Mul (slowCos, shareSin[v]));
            const auto fast = hn::MulAdd (fastSin, shareCos[v], hn::Mul (fastCos, shareSin[v]));

            auto delay = hn::MulAdd (rot[v], spread, vBase);
            delay = hn::MulAdd (slowDepth, slow, delay);
            delay = hn::MulAdd (shimmerDepth, fast, delay);
            delay = hn::MulAdd (driftDepth, drift[v], delay);
            delay = hn::Max (hn::Min (delay, vMaxDelay), vTwo);

            const auto rp = hn::Sub (newest, delay);
            const auto fl = hn::Floor (rp);
            const auto t = hn::Sub (rp, fl);

            HWY_ALIGN std::int32_t first[maxLanes];
            hn::Store (hn::And (wholeNumberLessOne (d, fl), vMask), di, first);

            auto ym1 = tapRow (d, ring, first, 0);
            auto y0 = tapRow (d, ring, first, 1);
            auto y1 = tapRow (d, ring, first, 2);
            auto y2 = tapRow (d, ring, first, 3);
            transposeBlocks (d, ym1, y0, y1, y2);

            const auto c1 = hn::Mul (vHalf, hn::Sub (y1, ym1));
            auto c2 = hn::NegMulAdd (vTwoAndHalf, y0, ym1);
            c2 = hn::MulAdd (vTwo, y1, c2);
            c2 = hn::NegMulAdd (vHalf, y2, c2);
            const auto c3 = hn::MulAdd (vOneAndHalf, hn::Sub (y0, y1), hn::Mul (vHalf, hn::Sub (y2, ym1)));
            auto y = hn::MulAdd (c3, t, c2);
            y = hn::MulAdd (y, t, c1);
            y = hn::MulAdd (y, t, y0);

            if (panned)
                y = hn::Mul (y, hn::MulAdd (pan, panSide[v], vOne));

            sum = v == 0 ? y : hn::Add (sum, y);
        }

        hn::StoreU (sum, d, acc + i);
    }
}
} // namespace voices

inline void renderVoices (const VoiceReadInput& in, int n, float* acc) noexcept
{
    using namespace voices;

    switch (in.numVoices)
    {
    case 1: return in.panned ? renderVoicesOf<1, true> (in, n, acc) : renderVoicesOf<1, false> (in, n, acc);
    case 2: return in.panned ? renderVoicesOf<2, true> (in, n, acc) : renderVoicesOf<2, false> (in, n, acc);
    case 3: return in.panned ? renderVoicesOf<3, true> (in, n, acc) : renderVoicesOf<3, false> (in, n, acc);
    default: return in.panned ? renderVoicesOf<4, true> (in, n, acc) : renderVoicesOf<4, false> (in, n, acc);
    }
}

// makeBandFrame's arithmetic, operation for operation, a vector at a time.
inline void makeBandFrames (int band, float sqrtVoices, const VoiceControlArrays& c, const DelayConstants& k, int n,
                            const BandFrames& out) noexcept
{
    const hn::ScalableTag<float> d;
    const auto& spec = bandSpecs[(size_t) band];
    const auto one = hn::Set (d, 1.0f);
    const auto zero = hn::Zero (d);
    const auto two = hn::Set (d, 2.0f);
    const auto ms = hn::Set (d, k.ms);
    const auto ceiling = hn::Set (d, k.slowCeiling);
    const auto m = [] (auto a, auto b) { return hn::Mul (a, b); };
    const auto s = [d] (float x) { return hn::Set (d, x); };

    for (int i = 0; i < n; i += (int) hn::Lanes (d))
    {
        const auto depth = hn::LoadU (d, c.depth + i);
        const auto width = hn::LoadU (d, c.width + i);
        const auto lush = hn::LoadU (d, c.lush + i);
        const auto bloom = hn::LoadU (d, c.bloom + i);
        const auto amount = hn::LoadU (d, c.amount + i);

        const auto gainDyn = hn::Sub (one, m (m (s (0.5f), bloom), hn::Sub (one, hn::LoadU (d, c.bloomGain + i))));
        const auto depthDyn =
            hn::Sub (one, m (m (s (0.45f), bloom), hn::Sub (one, hn::LoadU (d, c.bloomGainSmoothed + i))));
        const auto d2 = hn::Min (m (two, depth), one);
        const auto slow = m (m (m (two, depth), s (spec.depthMs)), ms);

        hn::StoreU (m (hn::Min (slow, ceiling), depthDyn), d, out.slowDepth + i);
        hn::StoreU (m (m (m (m (hn::Add (one, m (two, lush)), s (spec.driftMs)), ms), d2), depthDyn), d,
                    out.driftDepth + i);
        hn::StoreU (m (m (lush, s (spec.spreadMs)), ms), d, out.spreadSamples + i);
        hn::StoreU (m (m (m (m (lush, s (spec.shimmerMs)), d2), ms), depthDyn), d, out.shimmerDepth + i);
        hn::StoreU (m (m (width, s (spec.widthScale)), hn::Add (s (0.35f), m (s (0.65f), lush))), d, out.pan + i);

        const auto blend = hn::Min (hn::Max (hn::Add (m (depth, s (4.0f)), lush), zero), one);
        const auto gain = m (m (hn::Add (one, m (m (s (0.85f), blend), s (sqrtVoices - 1.0f))), amount), gainDyn);
        hn::StoreU (hn::Div (gain, s ((float) spec.voiceCount)), d, out.voiceGain + i);
    }
}
#endif
} // namespace kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
