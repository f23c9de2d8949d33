#pragma once

#include "dsp/bloom/Bloom.h"
#include "dsp/modulation/Modulation.h"
#include "dsp/voices/VoiceRender.h"

// Steps everything that moves on its own through n samples of silence: the
// LFO phases, Bloom (whose fast envelope must be at most Bloom::attackFloor)
// and the drift generators, with the same arithmetic as when sounding. The
// run arrays receive whatever the stages write on the way.
struct SilenceRuns
{
    float (*lfoPhase)[maxChunkSamples];
    float (*shimmerPhase)[maxChunkSamples];
};

// The plain C++ form: each stage's own silent steps, one after another. The
// vector form (SilentSteps-inl.h) takes them in one loop.
void stepSilencePlain (Modulation& modulation, Bloom& bloom, const DriftGroup* groups, int numGroups, int n,
                       const SilenceRuns& runs) noexcept;
