#pragma once

#include "presets/PresetFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A hosted VST3 plug-in's preset files as a host makes and loads them, through
// the framework's hosting and the VST3 SDK's preset loader.
namespace presets
{
// The VST3 plug-in's state, as the framework's hosting writes it into a
// preset file: the component's state, the controller's, the processor class.
juce::MemoryBlock presetFileOf (juce::AudioPluginInstance& plugin);

// Loads a preset file into a VST3 plug-in as a host loads one, through the
// SDK's loader, which checks the file's class against the plug-in's own.
// False when the plug-in is no VST3 plug-in or the file was not taken.
bool loadPresetFile (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file);
} // namespace presets
