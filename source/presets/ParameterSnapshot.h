#pragma once

#include "processor/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

// The seventeen parameters' values in their plain units, in parameterTable
// order: what a preset, an A/B slot or the clipboard holds. Everything here
// runs on the message thread, and every change reaches the host as one
// gesture per parameter, so undo and automation take it as a user's edit.
using ParameterValues = std::array<float, parameterTable.size()>;

namespace ParameterSnapshot
{
ParameterValues capture (juce::AudioProcessorValueTreeState& state);
ParameterValues defaults ();

// Sets each parameter that differs from its value; returns how many changed.
int apply (juce::AudioProcessorValueTreeState& state, const ParameterValues& values);

// Sets one parameter (plain units, clamped into its range) as one gesture;
// false when it already held that value.
bool setAsGesture (juce::RangedAudioParameter& parameter, float plainValue);

// True when every parameter shows the same text for the values as it shows now.
bool showsSame (juce::AudioProcessorValueTreeState& state, const ParameterValues& values);

// The values a saved state block holds; a parameter missing from it, or with
// a value that is no number, takes its default. Empty when the block is not
// one of this plug-in's.
std::optional<ParameterValues> valuesInStateBlock (const juce::MemoryBlock& block);

// "rate=0.50 Hz", a line per parameter, in table order.
juce::String settingsText (juce::AudioProcessorValueTreeState& state);

struct PasteResult
{
    int validLines = 0; // lines naming a parameter with a value its control reads
    int changed = 0;    // parameters the paste moved
};

// Reads "identifier=text" lines in any order and any subset, each text as the
// value field reads it; unknown identifiers and other lines are skipped.
PasteResult applySettingsText (juce::AudioProcessorValueTreeState& state, const juce::String& text);
} // namespace ParameterSnapshot
