#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loading a VST3 bundle or a CLAP module the way a host does. Shared by
// ostrel-render and the host-level tests so both exercise the same path.
// Call on the message thread.
namespace hosting
{
struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error; // one line, empty on success
};

// Loads the first audio effect class of the bundle at the given path.
LoadedPlugin loadVst3 (const juce::File& bundle, double sampleRate, int blockSize);

// A file named *.clap is a CLAP module, anything else a VST3 bundle (or, on
// Windows, its module), as hosts tell them apart.
bool isClapModule (const juce::File& file);

// loadVst3 or loadClap, as the file is named.
LoadedPlugin loadPlugin (const juce::File& file, double sampleRate, int blockSize);

// The state a host keeps of the plug-in, as the framework's VST3 hosting
// saves it: the component's state inside an XML element. A CLAP plug-in's
// state is its VST3 component's, so the same file serves either. Each
// returns an error line, or an empty string; a VST3 plug-in reports none.
juce::String saveState (juce::AudioPluginInstance& plugin, juce::MemoryBlock& state);
juce::String restoreState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

// What the plug-in refused since it was prepared (a CLAP plug-in's
// activation or a process call), or an empty string.
juce::String refusalOf (const juce::AudioPluginInstance& plugin);

// Why the plug-in's editor did not open when it was last asked for (a CLAP
// plug-in's clap.gui said no), or an empty string.
juce::String editorRefusalOf (const juce::AudioPluginInstance& plugin);

// The VST3 parameter id that JUCE's VST3 wrapper gives a parameter with this
// string identifier: its hash with the top bit cleared.
juce::uint32 vst3ParameterId (const juce::String& identifier);

// The hosted parameter that a plug-in built with JUCE exposes for the given
// string identifier, or nullptr.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& identifier);
} // namespace hosting
