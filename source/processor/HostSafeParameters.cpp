#include "processor/HostSafeParameters.h"

#include <cmath>

FiniteFloatParameter::FiniteFloatParameter (const juce::ParameterID& id, const juce::String& name,
                                            juce::NormalisableRange<float> range, float defaultValue,
                                            const juce::AudioParameterFloatAttributes& attributes) :
    juce::AudioParameterFloat (id, name, range, defaultValue, attributes),
    normalised (convertTo0to1 (defaultValue)),
    valueFromText (attributes.getValueFromStringFunction())
{
    // As the framework reads text when no function is given: its leading number.
    if (valueFromText == nullptr)
        valueFromText = [] (const juce::String& text) { return text.getFloatValue(); };
}

float FiniteFloatParameter::getValue() const
{
    return normalised.load();
}

void FiniteFloatParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;
    // The value as it was given, not converted back from the plain one: on a
    // skewed range that trip can land a float step away, and the framework's
    // saved state (made from this) would drift at every save and load.
    normalised = juce::jlimit (0.0f, 1.0f, newValue);
}

float FiniteFloatParameter::getValueForText (const juce::String& text) const
{
    // The framework reads "nan" as a number; like text without one it is 0.
    const auto value = valueFromText (text);
    return convertTo0to1 (std::isnan (value) ? 0.0f : value);
}

SwitchParameter::SwitchParameter (const juce::ParameterID& id, const juce::String& name, bool defaultValue) :
    juce::AudioParameterBool (id, name, defaultValue), on (defaultValue)
{
}

float SwitchParameter::getValue() const
{
    return on.load() ? 1.0f : 0.0f;
}

void SwitchParameter::setValue (float newValue)
{
    // The same threshold the framework's switch uses to call a value on.
    if (std::isfinite (newValue))
        on = newValue >= 0.5f;
}
