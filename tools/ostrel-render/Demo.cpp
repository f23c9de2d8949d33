#include "Demo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
struct Note
{
    double startBeat;
    double lengthBeats;
    int midiNote;
    float gain;
    float pan; // -1 left … +1 right
};

constexpr double beatsPerSecond = 2.0; // 120 bpm

// Am – F – C – G, an eighth-note arpeggio with a bass note per chord.
std::vector<Note> demoNotes ()
{
    const std::array<std::array<int, 4>, 4> chords{
        { { 57, 60, 64, 69 }, { 53, 57, 60, 65 }, { 48, 55, 60, 64 }, { 55, 59, 62, 67 } }
    };
    std::vector<Note> notes;

    for (size_t bar = 0; bar < chords.size(); ++bar)
    {
        const auto barStart = 2.0 * static_cast<double> (bar); // two beats per chord

        notes.push_back ({ barStart, 2.0, chords[bar][0] - 12, 0.55f, 0.0f });

        for (size_t step = 0; step < 4; ++step)
        {
            const auto pan = step % 2 == 0 ? -0.4f : 0.4f;
            notes.push_back ({ barStart + 0.5 * static_cast<double> (step), 1.5, chords[bar][step] + 12, 0.3f, pan });
        }
    }

    return notes;
}

// A plucked tone: decaying harmonics, the upper ones dying faster.
float pluck (double frequency, double t)
{
    constexpr int harmonics = 8;
    const auto attack = std::min (1.0, t / 0.004);
    double sum = 0.0;

    for (int k = 1; k <= harmonics; ++k)
    {
        const auto decay = std::exp (-t * (2.5 + 1.5 * k));
        sum += std::sin (juce::MathConstants<double>::twoPi * frequency * k * t) * decay / k;
    }

    return static_cast<float> (sum * attack);
}
} // namespace

juce::AudioBuffer<float> synthesizeDemo (double sampleRate)
{
    const auto notes = demoNotes();
    const auto lengthSeconds = 8.0 / beatsPerSecond + 0.5; // four chords and a short ring-out
    const auto numSamples = static_cast<int> (std::ceil (lengthSeconds * sampleRate));

    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();

    for (const auto& note : notes)
    {
        const auto frequency = 440.0 * std::pow (2.0, (note.midiNote - 69) / 12.0);
        const auto start = static_cast<int> (note.startBeat / beatsPerSecond * sampleRate);
        const auto length =
            std::min (numSamples - start, static_cast<int> ((note.lengthBeats / beatsPerSecond + 0.4) * sampleRate));
        const auto releaseStart = note.lengthBeats / beatsPerSecond;
        const auto left = note.gain * std::sqrt (0.5f * (1.0f - note.pan));
        const auto right = note.gain * std::sqrt (0.5f * (1.0f + note.pan));

        for (int i = 0; i < length; ++i)
        {
            const auto t = i / sampleRate;
            const auto release = t < releaseStart ? 1.0 : std::exp (-(t - releaseStart) / 0.08);
            const auto sample = pluck (frequency, t) * static_cast<float> (release);

            buffer.addSample (0, start + i, sample * left);
            buffer.addSample (1, start + i, sample * right);
        }
    }

    // Peak at -3 dBFS, leaving room for the chorus to add up.
    const auto peak = buffer.getMagnitude (0, numSamples);

    if (peak > 0.0f)
        buffer.applyGain (juce::Decibels::decibelsToGain (-3.0f) / peak);

    return buffer;
}
