/*
 * Turns text typed by the user into a parameter value in plain units. Switches are matched against
 * fixed words; for the rest, readDecimal takes a number off the front and what remains is matched
 * as a unit, which decides the scaling. Text that fits neither way gives nullopt, and parseClamped
 * passes that on rather than substituting a limit.
 */
#include "processor/TypedValue.h"

#include <cmath>

namespace TypedValue
{
namespace
{
// Reads [+-] digits [. digits] or [+-] . digits from the front of text;
// returns the characters it took, 0 when there is no number.
int readDecimal (const juce::String& text, double& value)
{
    auto p = text.getCharPointer();
    int taken = 0, digits = 0;
    if (*p == '+' || *p == '-')
        ++p, ++taken;
    while (juce::CharacterFunctions::isDigit (*p))
        ++p, ++taken, ++digits;
    if (*p == '.')
    {
        ++p, ++taken;
        while (juce::CharacterFunctions::isDigit (*p))
            ++p, ++taken, ++digits;
    }
    // A sign or a point alone is not a number: "-" and "+." took characters but no digits.
    if (digits == 0)
        return 0;
    // There is no exponent form: "1e3" reads as 1 and leaves "e3", which parse refuses as a unit.
    value = text.substring (0, taken).getDoubleValue();
    return taken;
}
} // namespace

std::optional<float> parse (const ParameterInfo& parameter, const juce::String& text)
{
    const auto typed = text.trim().toLowerCase();

    if (parameter.text == ParameterText::toggle)
    {
        if (typed == "on" || typed == "1")
            return 1.0f;
        if (typed == "off" || typed == "0")
            return 0.0f;
        return std::nullopt;
    }

    double number = 0.0;
    const auto taken = readDecimal (typed, number);
    if (taken == 0)
        return std::nullopt;
    // For a frequency, "2.5 kHz" arrives here as 2.5 with the unit "khz" and becomes 2500.
    const auto unit = typed.substring (taken).trim();

    auto result = std::optional<double>();
    switch (parameter.text)
    {
    case ParameterText::percent:
        if (unit.isEmpty() || unit == "%")
            result = number / 100.0;
        break;
    case ParameterText::rate:
    case ParameterText::frequency:
        if (unit.isEmpty() || unit == "hz")
            result = number;
        else if (unit == "k" || unit == "khz")
            result = number * 1000.0;
        break;
    case ParameterText::decibel:
        if (unit.isEmpty() || unit == "db")
            result = number;
        break;
    case ParameterText::toggle:
        break;
    }

    // Still empty when the unit belongs to another kind of parameter, such as "5 hz" for a decibel
    // value.
    if (! result.has_value() || ! std::isfinite (*result))
        return std::nullopt;
    return static_cast<float> (*result);
}

std::optional<float> parseClamped (const ParameterInfo& parameter, const juce::String& text)
{
    if (const auto value = parse (parameter, text))
        return juce::jlimit (parameter.minimum, parameter.maximum, *value);
    return std::nullopt;
}
} // namespace TypedValue
