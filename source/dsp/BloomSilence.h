#pragma once

#include "dsp/Bloom.h"

#include <emmintrin.h>

// Bloom::detect (0) on registers, for silence once the fast envelope is at
// most Bloom::attackFloor: the attack measure is then exactly 0, so each
// band's openness only swells (g - g * 0 * attack is g). One step() per
// sample, the bands side by side as in Bloom::detectChunk.
struct BloomSilence
{
    explicit BloomSilence (const Bloom& b) noexcept :
        g (_mm_loadu_ps (b.bloomGain)), s (_mm_loadu_ps (b.bloomGainSmoothed)), fast (b.envFast),
        slow (b.envSlow), swell (_mm_loadu_ps (b.swellCoef)), smoothing (_mm_set1_ps (b.coef150ms)),
        coef8ms (b.coef8ms), coef250ms (b.coef250ms), coef60ms (b.coef60ms)
    {
    }

    // With noticeMoves, the step records whether it changed the gains.
    template <bool noticeMoves = true>
    [[gnu::always_inline]] void step() noexcept
    {
        // followEnvelopes (0): the power of a silent sample is 0.
        fast = fast + (0.0f - fast) * coef8ms;
        slow = slow + (fast - slow) * (fast > slow ? coef250ms : coef60ms);

        const auto nextG = _mm_add_ps (g, _mm_mul_ps (_mm_sub_ps (_mm_set1_ps (1.0f), g), swell));
        const auto nextS = _mm_add_ps (s, _mm_mul_ps (_mm_sub_ps (nextG, s), smoothing));

        if constexpr (noticeMoves)
            moved = _mm_movemask_ps (_mm_or_ps (_mm_cmpneq_ps (nextG, g), _mm_cmpneq_ps (nextS, s)));

        g = nextG;
        s = nextS;
    }

    // Whether the last step (which noticed moves) changed nothing and no
    // envelope is left: every further step of silence then changes nothing.
    bool settled() const noexcept { return moved == 0 && fast == 0.0f && slow == 0.0f; }

    void storeInto (Bloom& b) const noexcept
    {
        _mm_storeu_ps (b.bloomGain, g);
        _mm_storeu_ps (b.bloomGainSmoothed, s);
        b.envFast = fast;
        b.envSlow = slow;
        b.silenceSettled = settled();
    }

    __m128 g, s;
    float fast, slow;
    int moved = 1;
    const __m128 swell, smoothing;
    const float coef8ms, coef250ms, coef60ms;
};
