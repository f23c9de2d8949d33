#include "processor/HostSafeParameters.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

namespace
{
const juce::AudioParameterFloatAttributes& attributesFor (ParameterText text)
{
    static const auto percent = juce::AudioParameterFloatAttributes()
                                    .withStringFromValueFunction (ParameterTexts::percentText)
                                    .withValueFromStringFunction (ParameterTexts::percentValue);
    static const auto rate = juce::AudioParameterFloatAttributes()
                                 .withLabel ("Hz")
                                 .withStringFromValueFunction (ParameterTexts::rateText);
    static const auto decibel = juce::AudioParameterFloatAttributes()
                                    .withLabel ("dB")
                                    .withStringFromValueFunction (ParameterTexts::decibelText);
    static const auto frequency = juce::AudioParameterFloatAttributes()
                                      .withStringFromValueFunction (ParameterTexts::frequencyText)
                                      .withValueFromStringFunction (ParameterTexts::frequencyValue);

    switch (text)
    {
        case ParameterText::rate: return rate;
        case ParameterText::decibel: return decibel;
        case ParameterText::frequency: return frequency;
        case ParameterText::percent:
        case ParameterText::toggle: break;
    }
    return percent;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout OstrelVeruriProcessor::createLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (const auto& info : parameterTable)
    {
        const juce::ParameterID id { info.id, 1 };

        if (info.text == ParameterText::toggle)
            parameters.push_back (std::make_unique<SwitchParameter> (id, info.name, info.defaultValue > 0.5f));
        else
            parameters.push_back (std::make_unique<FiniteFloatParameter> (id, info.name, makeParameterRange (info),
                                                                                info.defaultValue, attributesFor (info.text)));
    }

    return { parameters.begin(), parameters.end() };
}
