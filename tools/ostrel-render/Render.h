#pragma once

#include "Options.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class WavOutput;

// Fills a stereo buffer with numSamples samples from position start.
using ReadStereo = std::function<void (juce::AudioBuffer<float>& destination, juce::int64 start, int numSamples)>;

struct RenderJob
{
    ReadStereo read;
    juce::int64 length = 0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::vector<BypassSpan> bypass;
};

// Runs the whole job through the plug-in, stereo in and out, and writes the
// result. Returns an error line, or an empty string.
juce::String render (juce::AudioPluginInstance& plugin, const RenderJob& job, WavOutput& output);
