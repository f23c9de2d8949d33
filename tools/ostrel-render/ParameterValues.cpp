#include "ParameterValues.h"

#include "ClapHostedPlugin.h"
#include "HostedPlugin.h"
#include "processor/Parameters.h"

#include <cmath>
#include <cstdlib>

std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return std::nullopt;

    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    const auto value = std::strtod (start, &end);

    if (end == start || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

juce::String identifierOf (juce::AudioPluginInstance& plugin, int parameterIndex)
{
    if (auto* parameter = plugin.getHostedParameter (parameterIndex))
        for (const auto& info : parameterTable)
            if (parameter->getParameterID() == juce::String (hosting::vst3ParameterId (info.id)))
                return info.id;

    return {};
}

namespace
{
juce::String knownIdentifiers ()
{
    juce::StringArray identifiers;

    for (const auto& info : parameterTable)
        identifiers.add (info.id);

    return identifiers.joinIntoString (", ");
}

// "1.5k", "-6 dB", ".5": what the plug-in's text conversion reads a number from.
bool startsWithNumber (const juce::String& text)
{
    auto rest = text.trim();
    if (rest.startsWithChar ('+') || rest.startsWithChar ('-'))
        rest = rest.substring (1);
    if (rest.startsWithChar ('.'))
        rest = rest.substring (1);
    return juce::CharacterFunctions::isDigit (rest[0]) && ! rest.startsWithIgnoreCase ("nan") &&
           ! rest.startsWithIgnoreCase ("inf");
}

std::optional<float> switchValue (const juce::String& text)
{
    const auto lower = text.trim().toLowerCase();

    if (lower == "0" || lower == "off" || lower == "false")
        return 0.0f;

    if (lower == "1" || lower == "on" || lower == "true")
        return 1.0f;

    return std::nullopt;
}
} // namespace

NormalisedSettings normaliseSettings (const std::vector<ParameterSetting>& settings)
{
    NormalisedSettings result;

    for (const auto& setting : settings)
    {
        const auto* info = findParameterInfo (setting.identifier);

        if (info == nullptr)
        {
            result.error = "unknown parameter '" + setting.identifier + "' (known: " + knownIdentifiers() + ")";
            return result;
        }

        if (info->text == ParameterText::toggle)
        {
            const auto value = switchValue (setting.valueText);

            if (! value.has_value())
            {
                result.error = "malformed value '" + setting.valueText + "' for " + setting.identifier +
                               ": a switch takes 0 or 1 (off or on)";
                return result;
            }

            result.settings.push_back ({ setting.identifier, *value, *value, {} });
            continue;
        }

        const auto value = parseNumber (setting.valueText);

        if (! value.has_value())
        {
            if (! startsWithNumber (setting.valueText))
            {
                result.error = "malformed value '" + setting.valueText + "' for " + setting.identifier +
                               ": not a number, nor a text such as the plug-in shows (1.5 kHz, 75%, -6 dB)";
                return result;
            }

            result.settings.push_back ({ setting.identifier, 0.0f, 0.0, setting.valueText });
            continue;
        }

        // Compared in single precision, the parameters' own type, so "0.05" is
        // the minimum of rate and not just below it.
        const auto plain = static_cast<float> (*value);

        if (plain < info->minimum || plain > info->maximum)
        {
            result.error = "value " + setting.valueText + " for " + setting.identifier + " is out of range " +
                           juce::String (info->minimum) + " to " + juce::String (info->maximum);
            return result;
        }

        result.settings.push_back (
            { setting.identifier, makeParameterRange (*info).convertTo0to1 (plain), (double) plain, {} });
    }

    return result;
}

juce::String applySetting (juce::AudioProcessorParameter& parameter, const NormalisedSetting& setting)
{
    auto* clap = dynamic_cast<hosting::ClapParameter*> (&parameter);

    if (clap == nullptr)
        parameter.setValue (setting.text.isNotEmpty() ? parameter.getValueForText (setting.text) : setting.value);
    else if (setting.text.isEmpty())
        clap->setPlainValue (setting.plain);
    else if (const auto plain = clap->plainValueForText (setting.text))
        clap->setPlainValue (*plain);
    else
        return "the plug-in does not read '" + setting.text + "' as a value of " + setting.identifier;

    return {};
}
