#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <string_view>

#include <cmath>
#include <limits>

// What a parameter keeps of a value sent to it from outside: by a host's
// automation (normalised) or in a saved block (plain units).
namespace
{
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();

juce::RangedAudioParameter& parameter (OstrelVeruriProcessor& p, const char* id)
{
    auto* param = p.apvts.getParameter (id);
    EXPECT_NE (param, nullptr) << id;
    return *param;
}

float raw (OstrelVeruriProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// A value inside the range, away from the default, in plain units.
float awayFromDefault (const ParameterInfo& info)
{
    return info.text == ParameterText::toggle ? 1.0f : info.minimum + 0.37f * (info.maximum - info.minimum);
}

juce::MemoryBlock stateWith (OstrelVeruriProcessor& p, const char* id, const juce::String& valueText)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto xml = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    auto element = juce::parseXML (xml);
    EXPECT_NE (element, nullptr);

    for (auto* child : element->getChildIterator())
        if (child->getStringAttribute ("id") == id)
            child->setAttribute ("value", valueText);

    juce::MemoryBlock damaged;
    juce::AudioProcessor::copyXmlToBinary (*element, damaged);
    return damaged;
}
} // namespace

TEST (HostValues, nonFiniteNormalisedValuesLeaveEveryParameterAsItWas)
{
    OstrelVeruriProcessor p;

    for (const auto& info : parameterTable)
    {
        SCOPED_TRACE (info.id);
        auto& param = parameter (p, info.id);
        const auto held = awayFromDefault (info);
        param.setValueNotifyingHost (param.convertTo0to1 (held));
        const auto normalised = param.getValue();

        for (const auto sent : { notANumber, -notANumber, infinity, -infinity })
        {
            param.setValueNotifyingHost (sent);
            EXPECT_EQ (param.getValue(), normalised) << sent;
            EXPECT_FLOAT_EQ (raw (p, info.id), held) << sent;
        }
    }
}

TEST (HostValues, switchHoldsExactlyZeroOrOneWhateverIsSent)
{
    struct Case
    {
        float sent;
        float held;
    };

    const Case cases[]{ { 0.0f, 0.0f },  { 0.028f, 0.0f }, { 0.337f, 0.0f }, { 0.4999f, 0.0f }, { 0.5f, 1.0f },
                        { 0.73f, 1.0f }, { 1.0f, 1.0f },   { -3.0f, 0.0f },  { 7.0f, 1.0f } };

    OstrelVeruriProcessor p;
    auto& bloomOn = parameter (p, ParamIDs::bloomOn);

    for (const auto& c : cases)
    {
        bloomOn.setValueNotifyingHost (c.sent);
        EXPECT_EQ (bloomOn.getValue(), c.held) << c.sent;
        EXPECT_EQ (raw (p, ParamIDs::bloomOn), c.held) << c.sent;
        EXPECT_EQ (bloomOn.getCurrentValueAsText(), c.held > 0.5f ? "On" : "Off") << c.sent;
    }
}

// A state restore that leaves the switch where it was must not leave it at
// the fraction a host sent before: the host reads back what it holds.
TEST (HostValues, switchReadsBackZeroOrOneAfterStateRoundTrips)
{
    OstrelVeruriProcessor source;
    auto& sourceSwitch = parameter (source, ParamIDs::bloomOn);
    sourceSwitch.setValueNotifyingHost (0.337f);

    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    OstrelVeruriProcessor p;
    auto& bloomOn = parameter (p, ParamIDs::bloomOn);

    for (const auto before : { 0.028f, 0.3f, 0.9f })
    {
        bloomOn.setValueNotifyingHost (before);
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (bloomOn.getValue(), 0.0f) << before;
    }

    sourceSwitch.setValueNotifyingHost (0.73f);
    source.getStateInformation (saved);
    bloomOn.setValueNotifyingHost (0.028f);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (bloomOn.getValue(), 1.0f);
}

// "nan" is what the framework itself writes for a NaN; a block holding it
// keeps the parameter where it was, like a block without that parameter.
// Infinite values are brought into range like any other value outside it.
TEST (HostValues, nonFiniteValuesInABlockCountAsMissing)
{
    struct Case
    {
        const char* text;
        enum
        {
            keeps,
            minimum,
            maximum
        } expect;
    };

    const Case cases[]{ { "nan", Case::keeps },   { "NaN", Case::keeps },    { "-nan", Case::keeps },
                        { "inf", Case::maximum }, { "-inf", Case::minimum }, { "1e39", Case::maximum } };

    for (const auto& info : parameterTable)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (info.id) + " = " + c.text);
            OstrelVeruriProcessor donor;
            for (const auto& other : parameterTable)
                parameter (donor, other.id).setValueNotifyingHost (0.25f);
            const auto block = stateWith (donor, info.id, c.text);

            OstrelVeruriProcessor p;
            const auto held = awayFromDefault (info);
            auto& param = parameter (p, info.id);
            param.setValueNotifyingHost (param.convertTo0to1 (held));
            p.setStateInformation (block.getData(), (int) block.getSize());

            const auto expected = c.expect == Case::keeps     ? held
                                  : c.expect == Case::minimum ? info.minimum
                                                              : info.maximum;
            EXPECT_FLOAT_EQ (raw (p, info.id), expected);
            EXPECT_TRUE (std::isfinite (param.getValue()));

            // The rest of the block still applies.
            // Ids compare as text: two copies of one literal need not share an address.
            const auto& neighbour =
                std::string_view (info.id) == parameterTable[0].id ? parameterTable[1] : parameterTable[0];
            EXPECT_FLOAT_EQ (parameter (p, neighbour.id).getValue(), parameter (donor, neighbour.id).getValue());
        }
    }
}

// Text is read for its leading number, which the framework also finds in
// "nan": such text reads like text without a number, never as NaN.
TEST (HostValues, typedNanReadsLikeTextWithoutANumber)
{
    OstrelVeruriProcessor p;

    for (const auto& info : parameterTable)
    {
        auto& param = parameter (p, info.id);
        const auto withoutNumber = param.getValueForText ("");

        for (const auto* text : { "nan", "NaN Hz", "-nan%", " nan kHz" })
        {
            const auto value = param.getValueForText (text);
            EXPECT_TRUE (std::isfinite (value)) << info.id << " " << text;
            EXPECT_EQ (value, withoutNumber) << info.id << " " << text;
        }
    }
}
