#pragma once

#include <algorithm>
#include <cmath>

// The dry signal stays whole up to mix 0.5, where dry and chorus are about
// equal, and only then falls, to 0.7 at full mix.
struct MixGains
{
    float dry;
    float wet;
};

inline MixGains mixGains (float mix) noexcept
{
    // Up to 0.5 the dry term is 1 - 0.6 * 0, exactly 1.
    return { 1.0f - 0.6f * std::max (mix - 0.5f, 0.0f), 0.75f * std::min (2.0f * mix, 1.0f) };
}

// The chorus level shown by the editor: the wet peak of each sub-block,
// rising with 30 ms and falling with 300 ms whatever the sub-block length.
struct WetMeter
{
    void reset() noexcept { meterLevel = 0.0f; }

    float update (float peak, int numSamples, float sampleRate) noexcept
    {
        const auto twicePeak = 2.0f * peak;
        const auto level = twicePeak < 1.0f ? twicePeak : 1.0f;
        const auto seconds = level > meterLevel ? 0.03f : 0.3f;
        meterLevel = meterLevel + (level - meterLevel) * (1.0f - std::exp (-((float) numSamples / sampleRate) / seconds));
        return meterLevel;
    }

    float meterLevel = 0.0f;
};
