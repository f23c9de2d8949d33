#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// The plug-in's parameter classes. They decide what they keep of a value sent
// to them: a non-finite normalised value (broken automation, a script, a
// damaged project) is no value at all and leaves the parameter as it was, and
// the switch holds exactly 0 or 1, so the host never reads back a value the
// plug-in does not hold. Typed text that reads as "nan" counts as text
// without a number.
//
// The framework's classes store the value privately and offer no hook before
// storing it, so these keep their own: the base classes' copies stay at the
// default and must not be read (no code here calls their get()).

class FiniteFloatParameter final : public juce::AudioParameterFloat
{
public:
    FiniteFloatParameter (const juce::ParameterID& id, const juce::String& name, juce::NormalisableRange<float> range,
                          float defaultValue, const juce::AudioParameterFloatAttributes& attributes);

    float get () const noexcept { return convertFrom0to1 (normalised.load()); }

private:
    float getValue () const override;
    void setValue (float newValue) override;
    float getValueForText (const juce::String& text) const override;

    std::atomic<float> normalised; // as the host or editor set it
    std::function<float (const juce::String&)> valueFromText;
};

class SwitchParameter final : public juce::AudioParameterBool
{
public:
    SwitchParameter (const juce::ParameterID& id, const juce::String& name, bool defaultValue);

    bool get () const noexcept { return on.load(); }

private:
    float getValue () const override;
    void setValue (float newValue) override;

    std::atomic<bool> on;
};
