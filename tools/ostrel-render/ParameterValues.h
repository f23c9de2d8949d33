#pragma once

#include "Options.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

struct ParameterInfo;

// The whole text as one finite number, or nothing.
std::optional<double> parseNumber (const juce::String& text);

// The identifier of the table entry a hosted parameter stands for, or empty.
juce::String identifierOf (juce::AudioPluginInstance& plugin, int parameterIndex);

struct NormalisedSetting
{
    juce::String identifier;
    float value = 0.0f; // 0 … 1
    double plain = 0.0; // the same value in the parameter's own units, as a CLAP plug-in takes it
    juce::String text;  // when not empty: a value text the plug-in converts itself, in place of value
};

struct NormalisedSettings
{
    std::vector<NormalisedSetting> settings;
    juce::String error; // one line, empty when every setting is valid
};

// Checks identifiers, numbers and ranges against the parameter table and
// converts plain values to the normalised values a host sends. Any other
// text that starts with a number ("1.5k", "75%", "-6 dB") is left to the
// plug-in's own text conversion, which brings it into range as for a host.
NormalisedSettings normaliseSettings (const std::vector<ParameterSetting>& settings);

// Sets the hosted parameter as a host sets it: a VST3 parameter to the
// normalised value, a CLAP parameter to the plain one, a text through the
// plug-in's own reading of it. Returns an error line, or an empty string.
juce::String applySetting (juce::AudioProcessorParameter& parameter, const NormalisedSetting& setting);
