#include "dsp/voices/VeruriVoices.h"

#include <algorithm>
#include <cmath>

int DelayLine::historySamples (float sampleRate) noexcept
{
    return (int) std::ceil (sampleRate * 40.0f / 1000.0f);
}

int DelayLine::ringSize (float sampleRate) noexcept
{
    const auto needed = historySamples (sampleRate) + 8;
    auto size = 1;

    while (size < needed)
        size <<= 1;

    return size;
}

void DelayLine::prepare (float sampleRate)
{
    const auto size = ringSize (sampleRate);
    buffer.resize ((size_t) (size + guardSamples));
    mask = size - 1;
    reset();
}

void DelayLine::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePos = 0;
}

VoiceLayout makeVoiceLayout (int band) noexcept
{
    VoiceLayout layout {};
    const auto n = bandSpecs[(size_t) band].voiceCount;
    layout.sqrtVoices = std::sqrt ((float) n);

    for (int v = 0; v < n; ++v)
    {
        layout.pos[v] = n > 1 ? 2.0f * (float) v / (float) (n - 1) - 1.0f : 0.0f;
        layout.rot[v] = n > 1 ? 2.0f * (float) ((v + n / 2) % n) / (float) (n - 1) - 1.0f : 0.0f;

        // sin (a + 2 pi v / N) = sin a cos (2 pi v / N) + cos a sin (2 pi v / N)
        const auto share = 2.0 * 3.141592653589793238 * (double) v / (double) n;
        layout.shareSin[v] = (float) std::sin (share);
        layout.shareCos[v] = (float) std::cos (share);
    }

    return layout;
}
