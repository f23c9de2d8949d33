#pragma once

#include "dsp/engine/BandSpecs.h"

// A fourth-order Linkwitz-Riley section in the framework's TPT form, with the
// framework's exact arithmetic, kept inline and stereo so the six sections of
// the split cost no calls and no per-sample type tests.
struct CrossoverFilter
{
    void prepare (double newSampleRate) noexcept;
    void setCutoff (float cutoffHz) noexcept;
    void reset() noexcept;

    // One filter stage: steps the states with x and returns the low-pass
    // output yL; allpassOut receives yL - R2 yB + yH. The states follow the
    // framework's TPT arithmetic; the outputs are the same sums rearranged as
    // one product with the input error plus terms of the previous states, so
    // a chain of stages waits on three operations per stage rather than seven.
    float stage (float x, float& sA, float& sB, float& allpassOut) noexcept
    {
        const auto a = sA, b = sB;
        const auto lowFromStates = g * a + b;
        const auto e = x - (R2plusG * a + b);

        const auto yH = e * h;
        const auto gH = g * yH;
        const auto yB = gH + a;
        sA = gH + yB;
        const auto gB = g * yB;
        const auto yL = gB + b;
        sB = gB + yL;

        allpassOut = allpassGain * e + (lowFromStates - R2 * a);
        return lowGain * e + lowFromStates;
    }

    // Low-pass and matching high-pass outputs.
    void split (int channel, float x, float& low, float& high) noexcept
    {
        float allpass1, allpass2;
        const auto yL = stage (x, s1[channel], s2[channel], allpass1);
        low = stage (yL, s3[channel], s4[channel], allpass2);
        high = allpass1 - low;
    }

    // Second-order all-pass at the cutoff.
    float allpass (int channel, float x) noexcept
    {
        float out;
        stage (x, s1[channel], s2[channel], out);
        return out;
    }

    float g = 0.0f, R2 = 0.0f, h = 0.0f, R2plusG = 0.0f;
    float lowGain = 0.0f, allpassGain = 0.0f; // of x - R2plusG sA - sB in yL and the all-pass
    float s1[2] {}, s2[2] {}, s3[2] {}, s4[2] {};
    double sampleRate = 44100.0;
    float cutoff = 2000.0f;
};

struct SplitSmoother
{
    float current = 0.0f;
    float target = 0.0f;
    float coefficient = 1.0f;
    float snap = 0.0001f;
};

// Splits the input into LOW, BODY, MIDS and AIR at three gliding split
// frequencies; the four bands sum to the input through three all-passes.
class BandSplit
{
public:
    static constexpr int retuneInterval = 16;

    // Tunes the sections for the rate, then reset (splits).
    void prepare (float sampleRate, const float (&splits)[3]) noexcept;

    // Empty filters, the splits settled at the given frequencies.
    void reset (const float (&splits)[3]) noexcept;

    void setTargets (const float (&splits)[3]) noexcept;

    // Once per sample, before the split: glides the splits every 16 samples.
    void tick() noexcept;

    // LOW, BODY, MIDS, AIR of one channel's input sample.
    void splitSample (int channel, float x, float (&bands)[numBands]) noexcept
    {
        float low0, high0, low1, high1, low2, high2;
        crossover[0].split (channel, x, low0, high0);
        crossover[1].split (channel, high0, low1, high1);
        crossover[2].split (channel, high1, low2, high2);
        bands[0] = crossover[4].allpass (channel, crossover[3].allpass (channel, low0));
        bands[1] = crossover[5].allpass (channel, low1);
        bands[2] = low2;
        bands[3] = high2;
    }

    // tick() that reports whether it may have retuned the sections, so the
    // chunked form keeps their coefficients in registers between retunes.
    bool tickMayRetune() noexcept
    {
        if (splitTick < retuneInterval - 1)
        {
            ++splitTick;
            return false;
        }

        tick();
        return true;
    }

    // The six sections: the three crossovers, then the all-passes that
    // align LOW (two) and BODY (one) with the bands split after them.
    CrossoverFilter* sections() noexcept { return crossover; }

    // tick() n times, for stretches of silence that skip the filters.
    void tickSilently (int n) noexcept;

    // Whether every filter state is within +-limit; clearStates() sets them
    // to zero, which is where a silent input takes them in the end.
    bool statesWithin (float limit) const noexcept;
    void clearStates() noexcept;

    float getCutoff (int split) const noexcept { return crossover[split].cutoff; }
    const SplitSmoother& getSmoother (int split) const noexcept { return splitSmoothers[split]; }

private:
    void updateCrossovers() noexcept;

    float sampleRate = 48000.0f;
    CrossoverFilter crossover[6];
    SplitSmoother splitSmoothers[3];
    int splitTick = 0;
};

// tick() and splitSample() over n samples of one or two channels;
// bands[b][c][i] receives band b of channel c. The plain C++ form; the
// vector form (BandSplitChunk-inl.h) gives the same samples.
void splitChunkPlain (BandSplit&, const float* const* input, int channels, int n,
                      float* const (&bands)[numBands][2]) noexcept;
