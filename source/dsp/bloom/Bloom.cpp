#include "dsp/bloom/Bloom.h"

#include "dsp/engine/DspMath.h"

#include <cmath>

void Bloom::prepare (float sampleRate) noexcept
{
    using dspmath::onePoleCoefficient;

    coef8ms = onePoleCoefficient (sampleRate, 0.008f);
    coef250ms = onePoleCoefficient (sampleRate, 0.25f);
    coef60ms = onePoleCoefficient (sampleRate, 0.06f);
    coef12ms = onePoleCoefficient (sampleRate, 0.012f);
    coef150ms = onePoleCoefficient (sampleRate, 0.15f);

    const float swellSeconds[numBands] { 1.4f, 1.0f, 0.65f, 0.4f };

    for (int b = 0; b < numBands; ++b)
        swellCoef[b] = onePoleCoefficient (sampleRate, swellSeconds[b]);

    reset();
}

void Bloom::reset() noexcept
{
    for (int b = 0; b < numBands; ++b)
        bloomGain[b] = bloomGainSmoothed[b] = 1.0f;

    envFast = envSlow = 0.0f;
    silenceSettled = false;
}

float Bloom::attackOfRatio (float ratio) noexcept
{
    const auto r = 10.0f * std::log10 (ratio);
    const auto t = (r - 1.5f) / 6.0f;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

void detectBloomPlain (Bloom& bloom, const float* x, int n, float (*gain)[maxChunkSamples],
                       float (*smoothed)[maxChunkSamples]) noexcept
{
    bloom.silenceSettled = false;

    for (int i = 0; i < n; ++i)
    {
        bloom.detect (x[i]);

        for (int b = 0; b < numBands; ++b)
        {
            gain[b][i] = bloom.bloomGain[b];
            smoothed[b][i] = bloom.bloomGainSmoothed[b];
        }
    }
}

void detectBloomSilencePlain (Bloom& bloom, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        bloom.detect (0.0f);
}
