#pragma once

#include "dsp/engine/BandSpecs.h"
#include "dsp/engine/ChunkSize.h"

// Note attacks (a fast power envelope rising over a slow one) pull each
// band's openness down; held notes let it swell back, AIR first, LOW last.
// Working on the ratio of the envelopes makes it level independent.
class Bloom
{
public:
    // Sets the time constants for the rate, then reset().
    void prepare (float sampleRate) noexcept;

    // Silent envelopes, every band open.
    void reset() noexcept;

    // x is the unsplit input (the mean of both channels in stereo).
    void detect (float x) noexcept
    {
        const auto t = followEnvelopes (x);

        for (int b = 0; b < numBands; ++b)
        {
            auto g = bloomGain[b];
            g = g + (1.0f - g) * swellCoef[b];
            g = g - g * t * coef12ms;
            bloomGain[b] = g;
            bloomGainSmoothed[b] = bloomGainSmoothed[b] + (g - bloomGainSmoothed[b]) * coef150ms;
        }
    }

    // The envelope below which silence cannot start an attack.
    static constexpr float attackFloor = 1e-9f;

    float envFast = 0.0f;
    float envSlow = 0.0f;
    float coef8ms = 0.0f, coef250ms = 0.0f, coef60ms = 0.0f, coef12ms = 0.0f, coef150ms = 0.0f;
    float bloomGain[numBands] {};
    float bloomGainSmoothed[numBands] {};
    float swellCoef[numBands] {};

    // Set when silence has taken every value to a point it no longer moves.
    bool silenceSettled = false;

    // Steps both envelopes with x and returns the attack measure.
    float followEnvelopes (float x) noexcept
    {
        // Squares that would overflow are held at the largest float so the
        // envelopes stay finite whatever reaches them.
        auto power = x * x;
        power = power <= 3.40282347e38f ? power : 3.40282347e38f;

        envFast = envFast + (power - envFast) * coef8ms;
        envSlow = envSlow + (envFast - envSlow) * (envFast > envSlow ? coef250ms : coef60ms);
        return attackMeasure();
    }

    float attackMeasure() const noexcept
    {
        if (! (envFast > attackFloor))
            return 0.0f;

        const auto ratio = (envFast + 1e-12f) / (envSlow + 1e-12f);

        // The logarithm only matters between 1.5 dB and 7.5 dB; outside these
        // ratios (chosen with margin) it would give exactly 0 or 1.
        if (ratio <= 1.4125f)
            return 0.0f;

        if (ratio >= 5.63f)
            return 1.0f;

        return attackOfRatio (ratio);
    }

private:
    // The attack measure of an envelope ratio within the logarithm's range.
    static float attackOfRatio (float ratio) noexcept;
};

// detect() for x[0] ... x[n - 1]; gain[b][i] and smoothed[b][i] receive band
// b's openness after sample i. The plain C++ form; the vector form
// (BloomChunk-inl.h) gives the same values.
void detectBloomPlain (Bloom&, const float* x, int n, float (*gain)[maxChunkSamples],
                       float (*smoothed)[maxChunkSamples]) noexcept;

// detect (0) n times, for silence once envFast is at most Bloom::attackFloor
// (then the attack measure is exactly 0 and stays so). The vector form
// (BloomSilence-inl.h) stops where nothing moves any more.
void detectBloomSilencePlain (Bloom&, int n) noexcept;
