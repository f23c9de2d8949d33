#include "processor/Parameters.h"

#include <cmath>

const ParameterInfo* findParameterInfo (const juce::String& identifier)
{
    for (const auto& info : parameterTable)
        if (identifier == info.id)
            return &info;
    return nullptr;
}

juce::NormalisableRange<float> makeParameterRange (const ParameterInfo& info)
{
    juce::NormalisableRange<float> range (info.minimum, info.maximum);

    if (info.skew == ParameterSkew::centreAtRate)
        range.setSkewForCentre (0.7f);
    else if (info.skew == ParameterSkew::geometricCentre)
        range.setSkewForCentre (std::sqrt (info.minimum * info.maximum));

    return range;
}

namespace ParameterTexts
{
juce::String percentText (float value, int)
{
    return juce::String (juce::roundToInt (value * 100.0f)) + "%";
}

float percentValue (const juce::String& text)
{
    return text.getFloatValue() / 100.0f;
}

juce::String rateText (float value, int)
{
    return juce::String (value, value < 1.0f ? 2 : 1) + " Hz";
}

juce::String decibelText (float value, int)
{
    return (value > 0.0f ? "+" : "") + juce::String (value, 1) + " dB";
}

juce::String frequencyText (float value, int)
{
    return formatFrequency (value);
}

float frequencyValue (const juce::String& text)
{
    const auto number = text.getFloatValue();
    return text.containsIgnoreCase ("k") ? number * 1000.0f : number;
}

} // namespace ParameterTexts

juce::String formatFrequency (float hz)
{
    if (hz < 1000.0f)
        return juce::String (juce::roundToInt (hz)) + " Hz";

    auto number = juce::String (hz / 1000.0f, hz < 10000.0f ? 2 : 1);

    if (number.containsChar ('.'))
        number = number.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return number + " kHz";
}
