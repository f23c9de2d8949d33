#pragma once

#include "HostedPlugin.h"

#include <optional>
#include <string>
#include <vector>

// A CLAP plug-in hosted behind the framework's plug-in instance, so that the
// code written for a VST3 instance runs it unchanged: parameters through
// clap.params, the bypass through the parameter flagged as such, state
// through clap.state, offline rendering through clap.render. What a CLAP
// plug-in offers beyond the framework's instance is declared here, without
// the CLAP interface's own types. Call on the message thread, as for VST3.
namespace hosting
{
// A preset as the module's preset discovery lists it, and as clap.preset-load
// takes it back.
struct ClapPreset
{
    juce::String name;
    juce::String category;
    juce::uint32 locationKind = 0;
    std::optional<std::string> location; // none for a preset inside the plug-in
    std::optional<std::string> loadKey;  // none for a file that holds one preset
};

struct ClapPresets
{
    std::vector<ClapPreset> presets; // the factory content, sorted by category, then name
    juce::String error;              // one line, empty when the module could be asked
};

// The factory presets the module's preset discovery factory lists for the
// plug-in loadClap would load, as a host's preset browser indexes them.
ClapPresets clapFactoryPresets (const juce::File& module);

// Loads the module's first audio effect, initialised; it is activated by
// prepareToPlay.
LoadedPlugin loadClap (const juce::File& module, double sampleRate, int blockSize);

// The instances loadClap makes.
class ClapPluginInstance : public juce::AudioPluginInstance
{
public:
    using juce::AudioPluginInstance::AudioPluginInstance;

    // Each returns an error line, or an empty string.
    virtual juce::String loadPreset (const ClapPreset& preset) = 0;
    // The plug-in's own state bytes, through clap.state.
    virtual juce::String loadPluginState (const juce::MemoryBlock& bytes) = 0;
    // The state a host keeps, as saveState and restoreState in HostedPlugin.h
    // describe it.
    virtual juce::String saveState (juce::MemoryBlock& state) = 0;
    virtual juce::String restoreState (const juce::MemoryBlock& state) = 0;

    // What the plug-in refused since it was last prepared (activation,
    // processing), or an empty string.
    virtual juce::String refusal () const = 0;
    // Why the editor last asked for did not open, or an empty string.
    virtual juce::String editorRefusal () const = 0;
};

// A CLAP parameter's value lives in the parameter's own units; the
// framework's normalised float cannot hold every one of them, so a host
// that knows the value itself sets it here.
class ClapParameter : public juce::HostedAudioProcessorParameter
{
public:
    virtual void setPlainValue (double plain) = 0;
    // The plug-in's reading of a typed value, or none.
    virtual std::optional<double> plainValueForText (const juce::String& text) const = 0;
};
} // namespace hosting
