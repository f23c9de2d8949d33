#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    const char* label;
    double skew;
};

// Written out independently of the production table, so a slip in either shows.
const ExpectedParameter expectedParameters[] = {
    { "rate", "Rate", 0.05f, 4.0f, 0.5f, "Hz", std::log (0.5) / std::log ((0.7 - 0.05) / (4.0 - 0.05)) },
    { "depth", "Depth", 0.0f, 1.0f, 0.5f, "", 1.0 },
    { "spread", "Spread", 0.0f, 1.0f, 0.4f, "", 1.0 },
    { "swirl", "Swirl", 0.0f, 1.0f, 0.5f, "", 1.0 },
    { "lush", "Lush", 0.0f, 1.0f, 0.6f, "", 1.0 },
    { "width", "Width", 0.0f, 1.0f, 0.8f, "", 1.0 },
    { "mix", "Mix", 0.0f, 1.0f, 0.5f, "", 1.0 },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB", 1.0 },
    { "bloom", "Bloom", 0.0f, 1.0f, 0.5f, "", 1.0 },
    { "bloomon", "Bloom On", 0.0f, 1.0f, 0.0f, "", 1.0 },
    { "split1", "Split Low/Body", 60.0f, 500.0f, 200.0f, "", 0.5106 },
    { "split2", "Split Body/Mids", 300.0f, 3000.0f, 1000.0f, "", 0.4861 },
    { "split3", "Split Mids/Air", 1500.0f, 12000.0f, 4000.0f, "", 0.5163 },
    { "amtlow", "Low Amount", 0.0f, 1.0f, 0.0f, "", 1.0 },
    { "amtbody", "Body Amount", 0.0f, 1.0f, 0.75f, "", 1.0 },
    { "amtmids", "Mids Amount", 0.0f, 1.0f, 1.0f, "", 1.0 },
    { "amtair", "Air Amount", 0.0f, 1.0f, 0.8f, "", 1.0 },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    OstrelVeruriProcessor processor;
};
} // namespace

TEST_F (ParameterLayoutTest, seventeenParametersInTableOrderWithTheirIdentity)
{
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 17);

    for (int i = 0; i < 17; ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr) << i;
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (p->getParameterID(), expected.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), expected.name);
        EXPECT_EQ (p->getLabel(), expected.label);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.minimum);
        EXPECT_FLOAT_EQ (range.end, expected.maximum);
        if (i != 9) // the switch steps by 1
        {
            EXPECT_EQ (range.interval, 0.0f);
        }
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_NEAR (range.skew, expected.skew, 1e-4);

        EXPECT_FLOAT_EQ (range.convertFrom0to1 (p->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (*processor.apvts.getRawParameterValue (expected.id), expected.defaultValue);
    }

    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[9]), nullptr);
    EXPECT_EQ (params[9]->getCurrentValueAsText(), "Off");
}

TEST_F (ParameterLayoutTest, skewedDefaultsSitNearMidTravel)
{
    const std::pair<const char*, float> positions[] = {
        { "rate", 0.43f }, { "split1", 0.56f }, { "split2", 0.52f }, { "split3", 0.48f }
    };

    for (const auto& [id, position] : positions)
        EXPECT_NEAR (processor.apvts.getParameter (id)->getDefaultValue(), position, 0.01f) << id;

    // The centre of each split range is its geometric mean.
    auto* split2 = processor.apvts.getParameter ("split2");
    EXPECT_NEAR (split2->convertFrom0to1 (0.5f), std::sqrt (300.0 * 3000.0), 0.05);
    EXPECT_NEAR (processor.apvts.getParameter ("rate")->convertFrom0to1 (0.5f), 0.7f, 1e-4f);
}

TEST (ParameterTexts, valueToText)
{
    using namespace ParameterTexts;
    const std::tuple<juce::String (*) (float, int), float, const char*> cases[] = {
        { percentText, 0.4f, "40%" },
        { percentText, 0.0f, "0%" },
        { percentText, 1.0f, "100%" },
        { percentText, 0.005f, "0%" },   // halfway goes to the even neighbour
        { percentText, 0.015f, "2%" },
        { percentText, 0.125f, "12%" },
        { rateText, 0.05f, "0.05 Hz" },
        { rateText, 0.5f, "0.50 Hz" },
        { rateText, 0.99f, "0.99 Hz" },
        { rateText, 1.0f, "1.0 Hz" },
        { rateText, 1.26f, "1.3 Hz" },
        { rateText, 4.0f, "4.0 Hz" },
        { decibelText, 0.0f, "0.0 dB" },
        { decibelText, 6.0f, "+6.0 dB" },
        { decibelText, 0.05f, "+0.1 dB" },
        { decibelText, -0.3f, "-0.3 dB" },
        { decibelText, -24.0f, "-24.0 dB" },
        { decibelText, 12.0f, "+12.0 dB" },
        { frequencyText, 200.0f, "200 Hz" },
    };

    for (const auto& [convert, value, text] : cases)
    {
        EXPECT_EQ (convert (value, 100), text) << value;
        EXPECT_EQ (convert (value, 2), text) << "texts are never shortened";
    }
}

TEST (ParameterTexts, formatFrequency)
{
    const std::pair<float, const char*> cases[] = {
        { 60.0f, "60 Hz" },      { 200.0f, "200 Hz" },   { 999.4f, "999 Hz" },    { 999.6f, "1000 Hz" },
        { 1000.0f, "1 kHz" },    { 1050.0f, "1.05 kHz" }, { 1500.0f, "1.5 kHz" },  { 2000.0f, "2 kHz" },
        { 4000.0f, "4 kHz" },    { 4242.6f, "4.24 kHz" }, { 9999.0f, "10 kHz" },   { 10000.0f, "10 kHz" },
        { 10500.0f, "10.5 kHz" }, { 10550.0f, "10.6 kHz" }, { 12000.0f, "12 kHz" },
    };

    for (const auto& [hz, text] : cases)
        EXPECT_EQ (formatFrequency (hz), text) << hz;
}

TEST (ParameterTexts, textToValue)
{
    using namespace ParameterTexts;
    const std::tuple<float (*) (const juce::String&), const char*, float> cases[] = {
        { percentValue, "75", 0.75f },      { percentValue, "75%", 0.75f },    { percentValue, "0.75", 0.0075f },
        { percentValue, "abc", 0.0f },      { percentValue, " 40 %", 0.4f },   { frequencyValue, "800 Hz", 800.0f },
        { frequencyValue, "1.5k", 1500.0f }, { frequencyValue, "1.5 kHz", 1500.0f }, { frequencyValue, "1.5K", 1500.0f },
        { frequencyValue, "2k", 2000.0f },  { frequencyValue, "2", 2.0f },
    };

    for (const auto& [convert, text, value] : cases)
        EXPECT_FLOAT_EQ (convert (text), value) << text;
}

// What a host or a knob's text box does: text in, parameter value out, through
// the parameter objects, with the framework bringing values into range.
TEST_F (ParameterLayoutTest, typedTextThroughTheParameters)
{
    const std::tuple<const char*, const char*, float> cases[] = {
        { "split2", "2k", 2000.0f },    { "split2", "2K", 2000.0f },   { "split1", "2", 60.0f },
        { "split3", "20 kHz", 12000.0f }, { "depth", "75", 0.75f },     { "mix", "30%", 0.3f },
        { "rate", "1.5", 1.5f },        { "rate", "9 Hz", 4.0f },      { "output", "-6", -6.0f },
        { "output", "+3 dB", 3.0f },    { "output", "-40", -24.0f },
    };

    for (const auto& [id, text, value] : cases)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NEAR (p->convertFrom0to1 (p->getValueForText (text)), value, std::abs (value) * 1e-5f + 1e-5f) << id << " " << text;
    }

    auto* bloomOn = processor.apvts.getParameter ("bloomon");
    EXPECT_EQ (bloomOn->getText (1.0f, 10), "On");
    EXPECT_EQ (bloomOn->getText (0.0f, 10), "Off");

    auto* split1 = processor.apvts.getParameter ("split1");
    EXPECT_EQ (split1->getText (split1->convertTo0to1 (200.0f), 0), "200 Hz");
    EXPECT_EQ (processor.apvts.getParameter ("rate")->getCurrentValueAsText(), "0.50 Hz");
    EXPECT_EQ (processor.apvts.getParameter ("output")->getCurrentValueAsText(), "0.0 dB");
    EXPECT_EQ (processor.apvts.getParameter ("amtbody")->getCurrentValueAsText(), "75%");
}
