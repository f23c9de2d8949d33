#pragma once

#include "ClapHostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The factory presets a plug-in carries (a VST3 bundle's
// Contents/Resources/Presets, a CLAP module's preset discovery), and a
// preset chosen by name or by file, read before the plug-in is loaded so a
// bad choice fails at once.
struct FactoryPresetEntry
{
    juce::String name;
    juce::String category;
    juce::File file;                         // a VST3 bundle's preset file
    std::optional<hosting::ClapPreset> clap; // or a CLAP module's preset
};

// Sorted by category, then name; empty when the plug-in carries none, or
// with `error` set when a CLAP module could not be asked.
std::vector<FactoryPresetEntry> factoryPresetsOf (const juce::File& plugin, juce::String& error);

// "Category  Name" lines for --list-presets.
juce::String describeFactoryPresets (const std::vector<FactoryPresetEntry>& presets);

struct ChosenPreset
{
    juce::MemoryBlock data;                  // the whole .vstpreset file
    std::optional<hosting::ClapPreset> clap; // or a CLAP module's factory preset
    juce::String error;                      // one line, empty when a preset was found and reads as one

    bool isChosen () const { return clap.has_value() || ! data.isEmpty(); }
};

// A .vstpreset file, or the name of one of the plug-in's factory presets
// (letter case does not matter).
ChosenPreset choosePreset (const juce::String& nameOrPath, const juce::File& plugin);

// Loads the chosen preset into the plug-in as a host loads a preset: a VST3
// plug-in the file, a CLAP plug-in its factory preset through preset-load or
// the file's component state through its state. An error line, or an empty
// string.
juce::String applyPreset (juce::AudioPluginInstance& plugin, const ChosenPreset& preset);
