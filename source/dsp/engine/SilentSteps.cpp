#include "dsp/engine/SilentSteps.h"

void stepSilencePlain (Modulation& modulation, Bloom& bloom, const DriftGroup* groups, int numGroups, int n,
                       const SilenceRuns& runs) noexcept
{
    stepDriftsPlain (groups, numGroups, n);
    advancePhasesPlain (modulation, n, runs.lfoPhase, runs.shimmerPhase);
    detectBloomSilencePlain (bloom, n);
}
