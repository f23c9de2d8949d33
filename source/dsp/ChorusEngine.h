#pragma once

#include "dsp/EngineParameters.h"
#include "dsp/PublishedValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Turns one sub-block into the chorused signal, in place.
class ChorusEngine
{
public:
    ChorusEngine (const EngineParameters& parameters, PublishedValues& published);

    void prepare (double sampleRate, int maximumBlockSize);

    // totalInputChannels / totalOutputChannels are the processor's channel
    // counts, which decide how a mono input is spread over two outputs.
    void renderBlock (juce::AudioBuffer<float>& buffer, int totalInputChannels, int totalOutputChannels) noexcept;

private:
    EngineParameters params;
    PublishedValues& published;
};
