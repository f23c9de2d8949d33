#include "dsp/SilentSteps.h"

#if defined(__SSE2__) || defined(_M_X64)
#include "dsp/BloomSilence.h"
#include "dsp/PhaseSteps.h"

namespace
{
template <class Floor, bool withBloom>
[[gnu::always_inline]] inline void stepTogether (Modulation& modulation, Bloom& bloom, DriftGlides& glides,
                                                 int n) noexcept
{
    PhaseSteps<Floor> phases (modulation);
    BloomSilence swell (bloom);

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

    if constexpr (withBloom)
        swell.storeInto (bloom);
}

void stepTogetherNarrow (Modulation& modulation, Bloom& bloom, DriftGlides& glides, int n) noexcept
{
    if (bloom.silenceSettled)
        stepTogether<TruncatingFloor, false> (modulation, bloom, glides, n);
    else
        stepTogether<TruncatingFloor, true> (modulation, bloom, glides, n);
}

#if OSTREL_WIDE_KERNELS
OSTREL_TARGET_SSE41 void stepTogetherWide (Modulation& modulation, Bloom& bloom, DriftGlides& glides, int n) noexcept
{
    if (bloom.silenceSettled)
        stepTogether<Sse41Floor, false> (modulation, bloom, glides, n);
    else
        stepTogether<Sse41Floor, true> (modulation, bloom, glides, n);
}
#endif
} // namespace
#endif

void stepSilence (Modulation& modulation, Bloom& bloom, const DriftGroup* groups, int numGroups, int n,
                  SimdLevel level, const SilenceRuns& runs) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    // Mostly the drift generators only glide; where one reaches a new target
    // in this stretch, the stages take their own turns below.
    DriftGlides glides;

    if (glides.load (groups, numGroups, n))
    {
#if OSTREL_WIDE_KERNELS
        if (level != SimdLevel::sse2)
            stepTogetherWide (modulation, bloom, glides, n);
        else
#endif
            stepTogetherNarrow (modulation, bloom, glides, n);

        glides.store();
        return;
    }
#endif

    stepDrifts (groups, numGroups, n);
    modulation.advanceChunk (n, runs.lfoPhase, runs.shimmerPhase, level);
    bloom.detectSilence (n);
}
