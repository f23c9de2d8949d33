/*
 * Carries the moving state through a stretch of silence in runs during which no drift generator
 * needs a new target. stepSilence asks DriftGlides::load how long such a run is, stepTogether
 * advances phases, glides and, unless settled, Bloom in a single loop, and the results go back
 * before the next load reads them. Where load returns 0, stepDrifts, advanceChunk and
 * detectSilence take over for one sample or for all the rest. Without SSE2 those three calls do
 * the whole job.
 */
#include "dsp/SilentSteps.h"

#if defined(__SSE2__) || defined(_M_X64)
#include "dsp/BloomSilence.h"
#include "dsp/PhaseSteps.h"

#if OSTREL_WIDE_KERNELS
#include <immintrin.h>
#endif

namespace
{
// DriftGlides::step on its own registers.
struct NarrowGlides
{
    explicit NarrowGlides (DriftGlides& d) noexcept : glides (d) {}
    [[gnu::always_inline]] void step() noexcept { glides.step(); }
    // Nothing to copy: step() already works on the caller's DriftGlides in place.
    void store() noexcept {}

    DriftGlides& glides;
};

#if OSTREL_WIDE_KERNELS
// DriftGlides::step with two groups to a 256-bit register: the same
// arithmetic per lane in half the instructions.
struct WideGlides
{
    // maxGroups is twice numBands, hence even, so no group is left over.
    static constexpr int pairs = DriftGlides::maxGroups / 2;

    OSTREL_TARGET_AVX explicit WideGlides (DriftGlides& d) noexcept : glides (d)
    {
        for (int p = 0; p < pairs; ++p)
        {
            // The aligned load is valid for each p because the arrays are aligned to 32 bytes and
            // 2 * p registers take 32 * p bytes.
            value[p] = _mm256_load_ps (reinterpret_cast<const float*> (d.value + 2 * p));
            target[p] = _mm256_load_ps (reinterpret_cast<const float*> (d.target + 2 * p));
            coefficient[p] = _mm256_load_ps (reinterpret_cast<const float*> (d.coefficient + 2 * p));
        }
    }

    OSTREL_TARGET_AVX void step() noexcept
    {
        for (int p = 0; p < pairs; ++p)
            value[p] = _mm256_add_ps (value[p],
                                      _mm256_mul_ps (_mm256_sub_ps (target[p], value[p]), coefficient[p]));
    }

    OSTREL_TARGET_AVX void store() noexcept
    {
        for (int p = 0; p < pairs; ++p)
            _mm256_store_ps (reinterpret_cast<float*> (glides.value + 2 * p), value[p]);
    }

    DriftGlides& glides;
    __m256 value[pairs], target[pairs], coefficient[pairs];
};
#endif

// Has to be inlined so that the body is compiled for its caller's instruction set. withBloom is a
// constant, which keeps that test out of the loop.
template <class Floor, class Glides, bool withBloom>
[[gnu::always_inline]] inline void stepTogether (Modulation& modulation, Bloom& bloom, DriftGlides& driftGlides,
                                                 int n) noexcept
{
    PhaseSteps<Floor> phases (modulation);
    BloomSilence swell (bloom);
    Glides glides (driftGlides);

    for (int i = 0; i < n; ++i)
    {
        phases.step();
        glides.step();

        // Whether Bloom has settled shows in the last step; once settled,
        // its steps change nothing.
        if constexpr (withBloom)
        {
            if (i < n - 1)
                swell.step<false>();
            else
                swell.step();
        }
    }

    phases.storeInto (modulation);
    glides.store();

    if constexpr (withBloom)
        swell.storeInto (bloom);
}

void stepTogetherNarrow (Modulation& modulation, Bloom& bloom, DriftGlides& glides, int n) noexcept
{
    // Read once before the loop: a Bloom that is already settled is neither stepped nor written
    // back.
    if (bloom.silenceSettled)
        stepTogether<TruncatingFloor, NarrowGlides, false> (modulation, bloom, glides, n);
    else
        stepTogether<TruncatingFloor, NarrowGlides, true> (modulation, bloom, glides, n);
}

#if OSTREL_WIDE_KERNELS
OSTREL_TARGET_AVX void stepTogetherWide (Modulation& modulation, Bloom& bloom, DriftGlides& glides, int n) noexcept
{
    if (bloom.silenceSettled)
        stepTogether<Sse41Floor, WideGlides, false> (modulation, bloom, glides, n);
    else
        stepTogether<Sse41Floor, WideGlides, true> (modulation, bloom, glides, n);
}
#endif
} // namespace
#endif

void stepSilence (Modulation& modulation, Bloom& bloom, const DriftGroup* groups, int numGroups, int n,
                  SimdLevel level, const SilenceRuns& runs) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    // Mostly the drift generators only glide; a sample where one reaches a
    // new target takes the stages' own paths.
    for (int done = 0; done < n;)
    {
        DriftGlides glides;

        if (const auto gliding = glides.load (groups, numGroups, n - done); gliding > 0)
        {
#if OSTREL_WIDE_KERNELS
            if (level != SimdLevel::sse2)
                stepTogetherWide (modulation, bloom, glides, gliding);
            else
#endif
                stepTogetherNarrow (modulation, bloom, glides, gliding);

            // Must follow stepTogether, which leaves the final values in glides; this also takes
            // the run's length off the countdowns. With n = 64 and a lowest countdown of 10, load
            // gives 9, the countdown becomes 1, the next load gives 0 and the long way below draws
            // the new target.
            glides.store();
            done += gliding;
            continue;
        }

        // One sample the long way, or the rest where a group does not sound
        // throughout (an amount fading across silence).
        auto allActive = true;

        for (int g = 0; g < numGroups; ++g)
            allActive &= groups[g].allActive;

        const auto length = allActive ? 1 : n - done;
        DriftGroup from[DriftGlides::maxGroups];

        for (int g = 0; g < numGroups; ++g)
        {
            // The voices pointer stays, so the generators carry on, while the per-sample arrays
            // move up to sample done because stepDrifts counts from 0.
            from[g] = groups[g];
            from[g].active += done;
            from[g].drift += done;
        }

        stepDrifts (from, numGroups, length);
        modulation.advanceChunk (length, runs.lfoPhase, runs.shimmerPhase, level);
        bloom.detectSilence (length);
        done += length;
    }
#else
    stepDrifts (groups, numGroups, n);
    modulation.advanceChunk (n, runs.lfoPhase, runs.shimmerPhase, level);
    bloom.detectSilence (n);
#endif
}
