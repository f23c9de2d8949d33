/*
 * Checks how typed text becomes a parameter value, using tables of parameter id, text and expected
 * result. Each row goes through info to find the parameter's entry, then through
 * TypedValue::parseClamped, which yields a value in the parameter's own units and inside its
 * range, or nothing when the text is refused. The first test covers units, clamping and refusals;
 * the second feeds display texts back in and expects the number shown.
 */
#include "processor/TypedValue.h"

#include <gtest/gtest.h>

namespace
{
// The lookup result is dereferenced directly, so an id in the tables has to be one that
// findParameterInfo knows.
const ParameterInfo& info (const char* id)
{
    return *findParameterInfo (id);
}

struct Typed
{
    const char* id;
    const char* text;
    std::optional<float> value; // after clamping; empty = refused
};

TEST (TypedValue, readsEachKindWithItsOwnUnitAndRefusesEverythingElse)
{
    // The unit is applied before the clamp: 0.001k on rate gives 1 Hz, whereas clamping 0.001 to
    // the minimum of 0.05 first would give 50 and end at 4. A percentage is divided by 100 with or
    // without its sign, so 0.5 means 0.005 and not one half.
    const Typed cases[] = {
        // Percentages: a bare number is a percentage too.
        { "depth", "75", 0.75f },
        { "depth", "75%", 0.75f },
        { "depth", "  75 % ", 0.75f },
        { "depth", "0.5", 0.005f },
        { "depth", ".5%", 0.005f },
        { "depth", "150", 1.0f },
        { "depth", "-20", 0.0f },
        { "depth", "75 hz", std::nullopt },
        { "depth", "75 db", std::nullopt },
        // Rate: hertz, kilohertz.
        { "rate", "0.50 Hz", 0.5f },
        { "rate", "2", 2.0f },
        { "rate", "2HZ", 2.0f },
        { "rate", "0.001k", 1.0f },
        { "rate", "0.002 kHz", 2.0f },
        { "rate", "9", 4.0f },
        { "rate", "0", 0.05f },
        { "rate", "2 %", std::nullopt },
        // Splits.
        { "split2", "1.5k", 1500.0f },
        { "split2", "1.5 KHZ", 1500.0f },
        { "split2", "800 Hz", 800.0f },
        { "split2", "2", 300.0f },
        { "split3", "20k", 12000.0f },
        { "split2", "800 dB", std::nullopt },
        // Output.
        { "output", "+6.0 dB", 6.0f },
        { "output", "-3db", -3.0f },
        { "output", "-40", -24.0f },
        { "output", "6 hz", std::nullopt },
        // The switch.
        { "bloomon", "On", 1.0f },
        { "bloomon", " OFF ", 0.0f },
        { "bloomon", "1", 1.0f },
        { "bloomon", "0", 0.0f },
        { "bloomon", "yes", std::nullopt },
        { "bloomon", "0.5", std::nullopt },
        // Never a value, whatever the parameter.
        { "mix", "", std::nullopt },
        { "mix", "   ", std::nullopt },
        { "mix", "abc", std::nullopt },
        { "mix", "nan", std::nullopt },
        { "mix", "inf", std::nullopt },
        { "mix", "-inf", std::nullopt },
        { "mix", "5abc", std::nullopt },
        { "mix", "5 5", std::nullopt },
        { "mix", "1e3", std::nullopt },
        { "mix", "+", std::nullopt },
        { "mix", ".", std::nullopt },
        { "mix", "--5", std::nullopt },
        { "rate",
          "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
          "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
          "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
          "99999999999999999999",
          std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " <- '" + c.text + "'");
        const auto value = TypedValue::parseClamped (info (c.id), c.text);
        // Ends the test on a mismatch, so value is dereferenced below only when both sides hold
        // one.
        ASSERT_EQ (value.has_value(), c.value.has_value());
        if (c.value)
            EXPECT_FLOAT_EQ (*value, *c.value);
    }
}

TEST (TypedValue, readsBackEveryTextTheParametersShow)
{
    // What a control shows, typed back, is the value it showed.
    const Typed cases[] = {
        { "rate", "0.99 Hz", 0.99f },       { "rate", "1.0 Hz", 1.0f },     { "output", "0.0 dB", 0.0f },
        { "output", "-24.0 dB", -24.0f },   { "split1", "200 Hz", 200.0f }, { "split2", "1.05 kHz", 1050.0f },
        { "split3", "10.5 kHz", 10500.0f }, { "amtair", "80%", 0.8f },
    };
    // A refused text becomes -1, which no row expects, so it fails like a wrong number would.
    // Every row here must hold a value, since the expected side is dereferenced as well.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (TypedValue::parseClamped (info (c.id), c.text).value_or (-1.0f), *c.value) << c.text;
}
} // namespace
