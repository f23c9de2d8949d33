#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a host shows of the plug-in: identity, then every parameter with its
// index, identifier, name, default and current value text.
juce::String describePlugin (juce::AudioPluginInstance& plugin);
