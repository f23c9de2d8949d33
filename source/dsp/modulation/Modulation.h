#pragma once

#include "dsp/engine/BandSpecs.h"
#include "dsp/engine/ChunkSize.h"
#include "dsp/engine/DspMath.h"

#include <juce_core/juce_core.h>

// Slow random drift of one voice's delay: a new target in -1 ... 1 once per
// period, approached with a 0.4 s one-pole.
struct VeruriVoice
{
    // Seeded per band, channel and voice, so every preparation drifts alike;
    // then reset().
    void prepare (float sampleRate, int band, int channel, int voice) noexcept;

    // At rest, to draw again the targets preparation left it to draw, the
    // first at the next step.
    void reset() noexcept;

    float stepDrift() noexcept
    {
        if (--countdown <= 0)
        {
            countdown = period;
            target = 2.0f * random.nextFloat() - 1.0f;
        }

        value = value + (target - value) * coefficient;
        return value;
    }

    juce::Random random;
    juce::int64 firstTargetSeed = 0; // the generator's seed once the period is drawn
    int period = 1;
    int countdown = 0;
    float coefficient = 0.0f;
    float value = 0.0f;
    float target = 0.0f;
};

// The band LFOs (held together by a master LFO at small Spread) and the fast
// shimmer LFOs.
class Modulation
{
public:

    void reset() noexcept;

    // Once per sub-block: rate and spread are not smoothed.
    void setRate (float rate, float spread, float sampleRate) noexcept;

    void advancePhases() noexcept
    {
        masterLfoPhase = dspmath::frac (masterLfoPhase + masterInc);

        for (int b = 0; b < numBands; ++b)
        {
            // Pull toward the master the shorter way round.
            const auto d = masterLfoPhase - bandLfoPhase[b];
            bandLfoPhase[b] = dspmath::frac (bandLfoPhase[b] + bandInc[b]
                                             + coupling * (d - dspmath::floorSmall (d + 0.5f)));
            shimmerPhase[b] = dspmath::frac (shimmerPhase[b] + shimmerInc[b]);
        }
    }

    float bandLfoPhase[numBands] {};
    float shimmerPhase[numBands] {};
    float masterLfoPhase = 0.0f;

    float masterInc = 0.0f;
    float bandInc[numBands] {};
    float shimmerInc[numBands] {};
    float coupling = 0.0f;
};

// advancePhases() n times; lfoPhase[b][i] and shimmerPhase[b][i] receive band
// b's phases after step i. The plain C++ form; the vector form
// (ModulationChunk-inl.h) gives the same phases.
void advancePhasesPlain (Modulation&, int n, float (*lfoPhase)[maxChunkSamples],
                         float (*shimmerPhase)[maxChunkSamples]) noexcept;
