#pragma once

#include "dsp/Bloom.h"
#include "dsp/Modulation.h"
#include "dsp/SimdLevel.h"
#include "dsp/VoiceRender.h"

// Steps everything that moves on its own through n samples of silence: the
// LFO phases, Bloom (whose fast envelope must be at most Bloom::attackFloor)
// and the drift generators, with the same arithmetic as when sounding. Each
// of them waits on its own previous step, so they go in one loop where the
// processor works on one while the others wait. The run arrays receive
// whatever the stages write on the way.
struct SilenceRuns
{
    float (*lfoPhase)[maxChunkSamples];
    float (*shimmerPhase)[maxChunkSamples];
};

void stepSilence (Modulation& modulation, Bloom& bloom, const DriftGroup* groups, int numGroups, int n,
                  SimdLevel level, const SilenceRuns& runs) noexcept;
