#pragma once

#include "dsp/engine/BandSpecs.h"
#include "dsp/modulation/Modulation.h"

#include <algorithm>
#include <cmath>
#include <vector>

// One band's ring of past samples for one channel.
struct DelayLine
{
    // 40 ms of history, rounded up to a power of two with room for the
    // interpolation taps.
    static int historySamples (float sampleRate) noexcept;
    static int ringSize (float sampleRate) noexcept;

    // Allocates the ring for the rate, then reset().
    void prepare (float sampleRate);

    // Zeros the ring and starts writing at its beginning.
    void reset() noexcept;

    // The ring is followed by a copy of its first samples, so the four
    // interpolation taps of any position can be read as one run.
    static constexpr int guardSamples = 3;

    void copyGuard() noexcept
    {
        for (int i = 0; i < guardSamples; ++i)
            buffer[(size_t) (mask + 1 + i)] = buffer[(size_t) i];
    }

    std::vector<float> buffer;
    int mask = 0;
    int writePos = 0;
};

// Everything the voices of one band need for one sample, computed once and
// shared by its channels and voices.
struct BandFrame
{
    float voiceGain;
    float slowDepth;
    float driftDepth;
    float shimmerDepth;
    float spreadSamples;
    float pan;
};

// Per-sample smoothed controls, in the form the voices read them.
struct VoiceControls
{
    float depth, width, lush, swirl, bloom, amount;
    float bloomGain, bloomGainSmoothed;
};

// Per-block constants of the delay.
struct DelayConstants
{
    float ms;
    float baseDelay;
    float slowCeiling;
    float maxDelaySamples;
};

inline BandFrame makeBandFrame (int band, float sqrtVoices, const VoiceControls& c, const DelayConstants& k) noexcept
{
    const auto& spec = bandSpecs[(size_t) band];
    const auto n = (float) spec.voiceCount;

    const auto gainDyn = 1.0f - 0.5f * c.bloom * (1.0f - c.bloomGain);
    const auto depthDyn = 1.0f - 0.45f * c.bloom * (1.0f - c.bloomGainSmoothed);
    const auto d2 = std::min (2.0f * c.depth, 1.0f);
    const auto slow = 2.0f * c.depth * spec.depthMs * k.ms;

    BandFrame f;
    f.slowDepth = std::min (slow, k.slowCeiling) * depthDyn;
    f.driftDepth = (1.0f + 2.0f * c.lush) * spec.driftMs * k.ms * d2 * depthDyn;
    f.spreadSamples = c.lush * spec.spreadMs * k.ms;
    f.shimmerDepth = c.lush * spec.shimmerMs * d2 * k.ms * depthDyn;
    f.pan = c.width * spec.widthScale * (0.35f + 0.65f * c.lush);

    const auto blend = std::min (std::max (c.depth * 4.0f + c.lush, 0.0f), 1.0f);
    f.voiceGain = (1.0f + 0.85f * blend * (sqrtVoices - 1.0f)) * c.amount * gainDyn / n;
    return f;
}

// Constant voice positions of a band: stereo position, time position and
// the voice's share of an LFO cycle as a rotation.
struct VoiceLayout
{
    float pos[maxVoicesPerBand];
    float rot[maxVoicesPerBand];
    float shareSin[maxVoicesPerBand];
    float shareCos[maxVoicesPerBand];
    float sqrtVoices;
};

VoiceLayout makeVoiceLayout (int band) noexcept;

// Catmull-Rom read at a fractional delay behind the newest sample.
inline float readDelayLine (const float* ring, int mask, int newestPos, float delay) noexcept
{
    const auto rp = (float) newestPos - delay;
    const auto fl = dspmath::floorSmall (rp);
    const auto i = (int) fl;
    const auto t = rp - fl;

    const auto ym1 = ring[(i - 1) & mask];
    const auto y0 = ring[i & mask];
    const auto y1 = ring[(i + 1) & mask];
    const auto y2 = ring[(i + 2) & mask];

    const auto c1 = 0.5f * (y1 - ym1);
    const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const auto c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}
