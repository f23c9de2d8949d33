#pragma once

#include "processor/Parameters.h"

#include <optional>

// A value typed by the user, read as the control shows it: a decimal number
// with, optionally, the parameter's own unit ("Hz", "kHz" or "k" for the rate
// and the splits, "%" for the percentages, where a bare number is a
// percentage too, "dB" for the output), or "on"/"off"/"1"/"0" for a switch.
// Case and spaces around the parts do not matter. Anything else is no value.
namespace TypedValue
{
// The value in the parameter's plain units, not yet brought into its range.
std::optional<float> parse (const ParameterInfo& parameter, const juce::String& text);

// The same, clamped into the parameter's range.
std::optional<float> parseClamped (const ParameterInfo& parameter, const juce::String& text);
} // namespace TypedValue
