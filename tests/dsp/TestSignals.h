#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// A chord peaking at -6 dBFS: four partials of 0.125 from bass to air,
// slightly different in the right channel so the two sides are not equal.
inline float chordSample (int channel, int n, double sampleRate)
{
    const auto t = (double) n / sampleRate;
    const double freqs[] { 110.0, 440.0, 1760.0, 7040.0 };
    double sum = 0.0;

    for (auto f : freqs)
        sum += 0.125 * std::sin (2.0 * juce::MathConstants<double>::pi * f * (channel == 0 ? 1.0 : 1.003) * t);

    return (float) sum;
}

inline void fillChord (juce::AudioBuffer<float>& buffer, int channels, int start, double sampleRate)
{
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            buffer.setSample (c, n, chordSample (c, start + n, sampleRate));
}
