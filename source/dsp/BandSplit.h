#pragma once

#include "dsp/BandSpecs.h"

// A fourth-order Linkwitz-Riley section in the framework's TPT form, with the
// framework's exact arithmetic, kept inline and stereo so the six sections of
// the split cost no calls and no per-sample type tests.
struct CrossoverFilter
{
    void prepare (double newSampleRate) noexcept;
    void setCutoff (float cutoffHz) noexcept;
    void reset() noexcept;

    // Low-pass and matching high-pass outputs.
    void split (int channel, float x, float& low, float& high) noexcept
    {
        const auto yH = (x - (R2 + g) * s1[channel] - s2[channel]) * h;
        const auto yB = g * yH + s1[channel];
        s1[channel] = g * yH + yB;
        const auto yL = g * yB + s2[channel];
        s2[channel] = g * yB + yL;

        const auto yH2 = (yL - (R2 + g) * s3[channel] - s4[channel]) * h;
        const auto yB2 = g * yH2 + s3[channel];
        s3[channel] = g * yH2 + yB2;
        const auto yL2 = g * yB2 + s4[channel];
        s4[channel] = g * yB2 + yL2;

        low = yL2;
        high = yL - R2 * yB + yH - yL2;
    }

    // Second-order all-pass at the cutoff.
    float allpass (int channel, float x) noexcept
    {
        const auto yH = (x - (R2 + g) * s1[channel] - s2[channel]) * h;
        const auto yB = g * yH + s1[channel];
        s1[channel] = g * yH + yB;
        const auto yL = g * yB + s2[channel];
        s2[channel] = g * yB + yL;
        return yL - R2 * yB + yH;
    }

    float g = 0.0f, R2 = 0.0f, h = 0.0f;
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

    void prepare (float sampleRate, const float (&splits)[3]) noexcept;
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

    // tick() and splitSample() over n samples of one or two channels, both
    // channels in one register; bands[b][c][i] receives band b of channel c.
    void splitChunk (const float* const* input, int channels, int n, float* const (&bands)[numBands][2]) noexcept;

    float getCutoff (int split) const noexcept { return crossover[split].cutoff; }
    const SplitSmoother& getSmoother (int split) const noexcept { return splitSmoothers[split]; }

private:
    void updateCrossovers() noexcept;

    float sampleRate = 48000.0f;
    CrossoverFilter crossover[6];
    SplitSmoother splitSmoothers[3];
    int splitTick = 0;
};
