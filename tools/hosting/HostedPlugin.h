#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loading a VST3 bundle the way a host does. Shared by ostrel-render and the
// host-level tests so both exercise the same path. Call on the message thread.
namespace hosting
{
struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error; // one line, empty on success
};

// Loads the first audio effect class of the bundle at the given path.
LoadedPlugin loadVst3 (const juce::File& bundle, double sampleRate, int blockSize);

// The VST3 parameter id that JUCE's VST3 wrapper gives a parameter with this
// string identifier: its hash with the top bit cleared.
juce::uint32 vst3ParameterId (const juce::String& identifier);

// The hosted parameter that a plug-in built with JUCE exposes for the given
// string identifier, or nullptr.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& identifier);
} // namespace hosting
