// Silence's vector form, compiled once per instruction set. The phases,
// Bloom's swell and the drift glides each wait on their own previous step,
// so they go in one loop where the processor works on one while the others
// wait: the one step that deliberately crosses the stages.
#if defined(OSTREL_DSP_ENGINE_SILENTSTEPS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef OSTREL_DSP_ENGINE_SILENTSTEPS_INL_H_
#undef OSTREL_DSP_ENGINE_SILENTSTEPS_INL_H_
#else
#define OSTREL_DSP_ENGINE_SILENTSTEPS_INL_H_
#endif

#include "dsp/bloom/BloomSilence-inl.h"
#include "dsp/engine/SilentSteps.h"
#include "dsp/modulation/ModulationChunk-inl.h"
#include "dsp/voices/DriftSteps-inl.h"

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kernels::HWY_NAMESPACE
{
#if HWY_TARGET != HWY_SCALAR
namespace silence
{
template <bool withBloom>
HWY_INLINE void stepTogether (Modulation& modulation, Bloom& bloom, DriftGlides& driftGlides, int n)
{
    PhaseSteps phases (modulation);
    BloomSilence swell (bloom);
    GlideRegisters glides (driftGlides);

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
} // namespace silence

inline void stepSilence (Modulation& modulation, Bloom& bloom, const DriftGroup* groups, int numGroups, int n,
                         const SilenceRuns& runs) noexcept
{
    // Mostly the drift generators only glide; a sample where one reaches a
    // new target takes the stages' own paths.
    for (int done = 0; done < n;)
    {
        DriftGlides glides;

        if (const auto gliding = glides.load (groups, numGroups, n - done); gliding > 0)
        {
            if (bloom.silenceSettled)
                silence::stepTogether<false> (modulation, bloom, glides, gliding);
            else
                silence::stepTogether<true> (modulation, bloom, glides, gliding);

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
        DriftGroup from[drift::maxGroups];

        for (int g = 0; g < numGroups; ++g)
        {
            from[g] = groups[g];
            from[g].active += done;
            from[g].drift += done;
        }

        stepDrifts (from, numGroups, length);
        advancePhases (modulation, length, runs.lfoPhase, runs.shimmerPhase);
        detectBloomSilence (bloom, length);
        done += length;
    }
}
#endif
} // namespace kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
