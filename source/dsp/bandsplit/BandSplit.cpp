#include "dsp/bandsplit/BandSplit.h"

#include <algorithm>
#include <cmath>

void CrossoverFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    setCutoff (cutoff);
    reset();
}

void CrossoverFilter::setCutoff (float cutoffHz) noexcept
{
    // Same expression and precision as the framework's filter, so both tune alike.
    cutoff = cutoffHz;
    g = (float) std::tan (3.141592653589793238 * cutoff / sampleRate);
    R2 = (float) std::sqrt (2.0);
    h = (float) (1.0 / (1.0 + R2 * g + g * g));
    R2plusG = R2 + g;

    // yL = g yB + s2 with yB = g h e + s1; the all-pass adds h e - R2 yB.
    const auto gd = (double) g, hd = (double) h, r2d = (double) R2;
    lowGain = (float) (gd * gd * hd);
    allpassGain = (float) (gd * gd * hd - r2d * gd * hd + hd);
}

void CrossoverFilter::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
        s1[c] = s2[c] = s3[c] = s4[c] = 0.0f;
}

void BandSplit::prepare (float newSampleRate, const float (&splits)[3]) noexcept
{
    sampleRate = newSampleRate;

    for (auto& filter : crossover)
        filter.prepare ((double) sampleRate);

    // A 30 ms approach, applied once every 16 samples.
    const auto coefficient = (float) (1.0 - std::exp (-16.0 / (0.03 * (double) sampleRate)));

    for (auto& s : splitSmoothers)
    {
        s.coefficient = coefficient;
        s.snap = 0.01f;
    }

    reset (splits);
}

void BandSplit::reset (const float (&splits)[3]) noexcept
{
    for (int i = 0; i < 3; ++i)
        splitSmoothers[i].current = splitSmoothers[i].target = splits[i];

    splitTick = 0;
    clearStates();
    updateCrossovers();
}

void BandSplit::setTargets (const float (&splits)[3]) noexcept
{
    for (int i = 0; i < 3; ++i)
        splitSmoothers[i].target = splits[i];
}

void BandSplit::tick() noexcept
{
    if (++splitTick < retuneInterval)
        return;

    splitTick = 0;
    auto changed = false;

    for (auto& s : splitSmoothers)
    {
        if (s.current == s.target)
            continue;

        s.current = s.current + (s.target - s.current) * s.coefficient;

        if (std::abs (s.target - s.current) < s.snap)
            s.current = s.target;

        changed = true;
    }

    if (changed)
        updateCrossovers();
}

void BandSplit::tickSilently (int n) noexcept
{
    while (n > 0)
    {
        // Up to the retune point the tick only counts.
        const auto counting = std::min (n, retuneInterval - 1 - splitTick);
        splitTick += counting;
        n -= counting;

        if (n > 0)
        {
            tick();
            --n;
        }
    }
}

bool BandSplit::statesWithin (float limit) const noexcept
{
    for (const auto& filter : crossover)
        for (int c = 0; c < 2; ++c)
            if (! (std::abs (filter.s1[c]) <= limit && std::abs (filter.s2[c]) <= limit
                   && std::abs (filter.s3[c]) <= limit && std::abs (filter.s4[c]) <= limit))
                return false;

    return true;
}

void BandSplit::clearStates() noexcept
{
    for (auto& filter : crossover)
        filter.reset();
}

void BandSplit::updateCrossovers() noexcept
{
    // Ordered at least a fifth apart and clear of Nyquist whatever the
    // parameters say; each lower bound is tested first so it wins a tie.
    const auto limit = 0.45f * sampleRate;
    const auto c1 = splitSmoothers[0].current;
    const auto c2 = splitSmoothers[1].current;
    const auto c3 = splitSmoothers[2].current;

    const auto f1 = c1 < 20.0f ? 20.0f : std::min (c1, 0.25f * limit);
    const auto f2 = c2 < 1.5f * f1 ? 1.5f * f1 : std::min (c2, 0.5f * limit);
    const auto f3 = c3 < 1.5f * f2 ? 1.5f * f2 : std::min (c3, limit);

    crossover[0].setCutoff (f1);
    crossover[1].setCutoff (f2);
    crossover[3].setCutoff (f2);
    crossover[2].setCutoff (f3);
    crossover[4].setCutoff (f3);
    crossover[5].setCutoff (f3);
}

void splitChunkPlain (BandSplit& split, const float* const* input, int channels, int n,
                      float* const (&bands)[numBands][2]) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        split.tick();

        for (int c = 0; c < channels; ++c)
        {
            float out[numBands];
            split.splitSample (c, input[c][i], out);

            for (int b = 0; b < numBands; ++b)
                bands[b][c][i] = out[b];
        }
    }
}
