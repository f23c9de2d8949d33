// Bloom in silence, compiled once per instruction set: detect (0) on
// registers once the fast envelope is at most Bloom::attackFloor. The attack
// measure is then exactly 0, so each band's openness only swells
// (g - g * 0 * attack is g).
#if defined(OSTREL_DSP_BLOOM_SILENCE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef OSTREL_DSP_BLOOM_SILENCE_INL_H_
#undef OSTREL_DSP_BLOOM_SILENCE_INL_H_
#else
#define OSTREL_DSP_BLOOM_SILENCE_INL_H_
#endif

#include "dsp/bloom/Bloom.h"

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kernels::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
// One step() per sample, the bands side by side as in detectBloom.
struct BloomSilence
{
    using D4 = hn::Full128<float>;
    using V4 = hn::Vec<D4>;

    explicit BloomSilence (const Bloom& b) :
        g (hn::LoadU (D4(), b.bloomGain)), s (hn::LoadU (D4(), b.bloomGainSmoothed)), fast (b.envFast),
        slow (b.envSlow), swell (hn::LoadU (D4(), b.swellCoef)), smoothing (hn::Set (D4(), b.coef150ms)),
        coef8ms (b.coef8ms), coef250ms (b.coef250ms), coef60ms (b.coef60ms)
    {
    }

    // With noticeMoves, the step records whether it changed the gains.
    template <bool noticeMoves = true>
    HWY_INLINE void step()
    {
        // followEnvelopes (0): the power of a silent sample is 0.
        fast = fast + (0.0f - fast) * coef8ms;
        slow = slow + (fast - slow) * (fast > slow ? coef250ms : coef60ms);

        const D4 d4;
        const auto nextG = hn::Add (g, hn::Mul (hn::Sub (hn::Set (d4, 1.0f), g), swell));
        const auto nextS = hn::Add (s, hn::Mul (hn::Sub (nextG, s), smoothing));

        if constexpr (noticeMoves)
            moved = ! hn::AllTrue (d4, hn::And (hn::Eq (nextG, g), hn::Eq (nextS, s)));

        g = nextG;
        s = nextS;
    }

    // Whether the last step (which noticed moves) changed nothing and no
    // envelope is left: every further step of silence then changes nothing.
    bool settled() const { return ! moved && fast == 0.0f && slow == 0.0f; }

    void storeInto (Bloom& b) const
    {
        hn::StoreU (g, D4(), b.bloomGain);
        hn::StoreU (s, D4(), b.bloomGainSmoothed);
        b.envFast = fast;
        b.envSlow = slow;
        b.silenceSettled = settled();
    }

    V4 g, s;
    float fast, slow;
    bool moved = true;
    const V4 swell, smoothing;
    const float coef8ms, coef250ms, coef60ms;
};

// detectBloomSilencePlain's values, stopping where nothing moves any more.
inline void detectBloomSilence (Bloom& bloom, int n) noexcept
{
    if (bloom.silenceSettled)
        return;

    BloomSilence steps (bloom);

    for (int i = 0; i < n && ! steps.settled(); ++i)
        steps.step();

    steps.storeInto (bloom);
}
#endif
} // namespace kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
