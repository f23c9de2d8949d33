#include "dsp/modulation/Modulation.h"

#include <algorithm>
#include <cmath>

void VeruriVoice::prepare (float sampleRate, int band, int channel, int voice) noexcept
{
    random.setSeed (1000 + 97 * band + 31 * channel + 7 * voice);
    period = (int) ((random.nextFloat() * 0.3f + 0.35f) * sampleRate);
    coefficient = dspmath::onePoleCoefficient (sampleRate, 0.4f);
    firstTargetSeed = random.getSeed();
    reset();
}

void VeruriVoice::reset() noexcept
{
    random.setSeed (firstTargetSeed);
    countdown = 0;
    value = 0.0f;
    target = 0.0f;
}

void Modulation::reset() noexcept
{
    for (int b = 0; b < numBands; ++b)
        bandLfoPhase[b] = shimmerPhase[b] = 0.0f;

    masterLfoPhase = 0.0f;
}

void Modulation::setRate (float rate, float spread, float sampleRate) noexcept
{
    masterInc = rate / sampleRate;

    for (int b = 0; b < numBands; ++b)
    {
        bandInc[b] = std::pow (bandSpecs[(size_t) b].rateScale, 2.0f * spread) * rate / sampleRate;
        shimmerInc[b] = bandSpecs[(size_t) b].shimmerHz / sampleRate;
    }

    coupling = std::max (0.0f, 1.0f - 20.0f * spread) * 0.0004f;
}

void advancePhasesPlain (Modulation& m, int n, float (*lfoPhase)[maxChunkSamples],
                         float (*shimmerPhase)[maxChunkSamples]) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        m.advancePhases();

        for (int b = 0; b < numBands; ++b)
        {
            lfoPhase[b][i] = m.bandLfoPhase[b];
            shimmerPhase[b][i] = m.shimmerPhase[b];
        }
    }
}
