#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The one table of the plug-in's host-visible parameters. Identifiers are
// stored in projects and identify parameters to hosts: never rename them.
namespace ParamIDs
{
inline constexpr const char* rate = "rate";
inline constexpr const char* depth = "depth";
inline constexpr const char* spread = "spread";
inline constexpr const char* swirl = "swirl";
inline constexpr const char* lush = "lush";
inline constexpr const char* width = "width";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* bloom = "bloom";
inline constexpr const char* bloomOn = "bloomon";
inline constexpr const char* split1 = "split1";
inline constexpr const char* split2 = "split2";
inline constexpr const char* split3 = "split3";
inline constexpr const char* amtLow = "amtlow";
inline constexpr const char* amtBody = "amtbody";
inline constexpr const char* amtMids = "amtmids";
inline constexpr const char* amtAir = "amtair";
} // namespace ParamIDs

enum class ParameterText
{
    percent,
    rate,
    decibel,
    frequency,
    toggle
};

enum class ParameterSkew
{
    linear,
    centreAtRate,      // 0.7 Hz sits mid-travel
    geometricCentre    // sqrt (min * max) sits mid-travel
};

struct ParameterInfo
{
    const char* id;
    const char* name;
    ParameterText text;
    float minimum;
    float maximum;
    ParameterSkew skew;
    float defaultValue;
};

// In the order the host sees them.
inline constexpr std::array<ParameterInfo, 17> parameterTable { {
    { ParamIDs::rate, "Rate", ParameterText::rate, 0.05f, 4.0f, ParameterSkew::centreAtRate, 0.5f },
    { ParamIDs::depth, "Depth", ParameterText::percent, 0.0f, 1.0f, ParameterSkew::linear, 0.5f },
    { ParamIDs::spread, "Spread", ParameterText::percent, 0.0f, 1.0f, ParameterSkew::linear, 0.4f },
    { ParamIDs::swirl, "Swirl", ParameterText::percent, 0.0f, 1.0f, ParameterSkew::linear, 0.5f },
    { ParamIDs::lush, "Lush", ParameterText::percent, 0.0f, 1.0f, ParameterSkew::linear, 0.6f },
    { ParamIDs::width, "Width", ParameterText::percent, 0.0f, 1.0f, ParameterSkew::linear, 0.8f },
    { ParamIDs::mix, "Mix", ParameterText::percent, 0.0f, 1.0f, ParameterSkew::linear, 0.5f },
    { ParamIDs::output, "Output", ParameterText::decibel, -24.0f, 12.0f, ParameterSkew::linear, 0.0f },
    { ParamIDs::bloom, "Bloom", ParameterText::percent, 0.0f, 1.0f, ParameterSkew::linear, 0.5f },
    { ParamIDs::bloomOn, "Bloom On", ParameterText::toggle, 0.0f, 1.0f, ParameterSkew::linear, 0.0f },
    { ParamIDs::split1, "Split Low/Body", ParameterText::frequency, 60.0f, 500.0f, ParameterSkew::geometricCentre, 200.0f },
    { ParamIDs::split2, "Split Body/Mids", ParameterText::frequency, 300.0f, 3000.0f, ParameterSkew::geometricCentre, 1000.0f },
    { ParamIDs::split3, "Split Mids/Air", ParameterText::frequency, 1500.0f, 12000.0f, ParameterSkew::geometricCentre, 4000.0f },
    { ParamIDs::amtLow, "Low Amount", ParameterText::percent, 0.0f, 1.0f, ParameterSkew::linear, 0.0f },
    { ParamIDs::amtBody, "Body Amount", ParameterText::percent, 0.0f, 1.0f, ParameterSkew::linear, 0.75f },
    { ParamIDs::amtMids, "Mids Amount", ParameterText::percent, 0.0f, 1.0f, ParameterSkew::linear, 1.0f },
    { ParamIDs::amtAir, "Air Amount", ParameterText::percent, 0.0f, 1.0f, ParameterSkew::linear, 0.8f },
} };

// The table's entry for an identifier, or null.
const ParameterInfo* findParameterInfo (const juce::String& identifier);

// The range of a float parameter, skew included.
juce::NormalisableRange<float> makeParameterRange (const ParameterInfo& info);

// "200 Hz", "1.05 kHz", "12 kHz": shared by the split parameters and the editor.
juce::String formatFrequency (float hz);

// The value <-> text conversions the parameters use; the second argument of
// the value-to-text functions is the host's length limit, which is ignored.
namespace ParameterTexts
{
juce::String percentText (float value, int maximumLength);
float percentValue (const juce::String& text);
juce::String rateText (float value, int maximumLength);
juce::String decibelText (float value, int maximumLength);
juce::String frequencyText (float value, int maximumLength);
float frequencyValue (const juce::String& text);
} // namespace ParameterTexts
