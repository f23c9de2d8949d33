#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Counts what the host would see of one parameter: gestures begun and ended,
// and values sent.
class GestureCount final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCount (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCount() override { parameter.removeListener (this); }

    int begun = 0, ended = 0, values = 0;

private:
    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

    juce::AudioProcessorParameter& parameter;
};
