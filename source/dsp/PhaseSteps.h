#pragma once

#include "dsp/Modulation.h"

#include <emmintrin.h>

#if OSTREL_WIDE_KERNELS
#include <smmintrin.h>
#endif

// Floors for the phase arithmetic. Both give exactly floor (x) for the
// magnitudes phases take; SSE4.1's takes one instruction instead of four.
struct TruncatingFloor
{
    static __m128 floor (__m128 x) noexcept
    {
        const auto fl = _mm_cvtepi32_ps (_mm_cvttps_epi32 (x));
        return _mm_sub_ps (fl, _mm_and_ps (_mm_cmpgt_ps (fl, x), _mm_set1_ps (1.0f)));
    }
};

#if OSTREL_WIDE_KERNELS
struct Sse41Floor
{
    OSTREL_TARGET_SSE41 static __m128 floor (__m128 x) noexcept { return _mm_floor_ps (x); }
};
#endif

// Modulation::advancePhases() on registers, the four bands side by side
// (one lane each), the master phase in lane 0 of its own: one step() per
// sample, the same arithmetic as the scalar step for either floor.
template <class Floor> struct PhaseSteps
{
    static_assert (numBands == 4, "one band per lane");

    explicit PhaseSteps (const Modulation& m) noexcept :
        band (_mm_loadu_ps (m.bandLfoPhase)), fast (_mm_loadu_ps (m.shimmerPhase)),
        master (_mm_set_ss (m.masterLfoPhase)), bandInc (_mm_loadu_ps (m.bandInc)),
        shimmerInc (_mm_loadu_ps (m.shimmerInc)), masterInc (_mm_set_ss (m.masterInc)),
        coupling (_mm_set1_ps (m.coupling)), coupled (m.coupling != 0.0f)
    {
    }

    [[gnu::always_inline]] void step() noexcept
    {
        master = frac (_mm_add_ss (master, masterInc));
        auto next = _mm_add_ps (band, bandInc);

        // Pulled toward the master the shorter way round. Without coupling
        // the pull is +-0, which adds nothing.
        if (coupled)
        {
            const auto d = _mm_sub_ps (_mm_shuffle_ps (master, master, 0), band);
            const auto shortest = _mm_sub_ps (d, Floor::floor (_mm_add_ps (d, _mm_set1_ps (0.5f))));
            next = _mm_add_ps (next, _mm_mul_ps (coupling, shortest));
        }

        band = frac (next);
        fast = frac (_mm_add_ps (fast, shimmerInc));
    }

    void storeInto (Modulation& m) const noexcept
    {
        _mm_storeu_ps (m.bandLfoPhase, band);
        _mm_storeu_ps (m.shimmerPhase, fast);
        m.masterLfoPhase = _mm_cvtss_f32 (master);
    }

    [[gnu::always_inline]] static __m128 frac (__m128 x) noexcept { return _mm_sub_ps (x, Floor::floor (x)); }

    __m128 band, fast, master;
    const __m128 bandInc, shimmerInc, masterInc, coupling;
    const bool coupled;
};
