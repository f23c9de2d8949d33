#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The phrase rendered when no input file is given: about four seconds of a
// plucked arpeggio over a bass line, stereo, so a chorus has something to move.
inline constexpr double demoSampleRate = 48000.0;

juce::AudioBuffer<float> synthesizeDemo (double sampleRate);
