#include "HostedPlugin.h"
#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <array>

// The built module loaded through the same hosting code ostrel-render uses.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin ()
{
    auto loaded = hosting::loadVst3 (juce::File (OSTREL_VST3_BUNDLE), sampleRate, blockSize);
    EXPECT_TRUE (loaded.error.isEmpty()) << loaded.error;
    return std::move (loaded.instance);
}

struct ExpectedParameter
{
    const char* id;
    const char* name;
    const char* defaultText;
};

const std::array<ExpectedParameter, 17> expectedParameters{ {
    { "rate", "Rate", "0.50 Hz" },
    { "depth", "Depth", "50%" },
    { "spread", "Spread", "40%" },
    { "swirl", "Swirl", "50%" },
    { "lush", "Lush", "60%" },
    { "width", "Width", "80%" },
    { "mix", "Mix", "50%" },
    { "output", "Output", "0.0 dB" },
    { "bloom", "Bloom", "50%" },
    { "bloomon", "Bloom On", "Off" },
    { "split1", "Split Low/Body", "200 Hz" },
    { "split2", "Split Body/Mids", "1 kHz" },
    { "split3", "Split Mids/Air", "4 kHz" },
    { "amtlow", "Low Amount", "0%" },
    { "amtbody", "Body Amount", "75%" },
    { "amtmids", "Mids Amount", "100%" },
    { "amtair", "Air Amount", "80%" },
} };

// JUCE's wrapper names a parameter to VST3 hosts by the 31-multiplier hash
// of its identifier, top bit cleared; computed here without JUCE's help.
juce::String expectedVst3Id (const char* identifier)
{
    juce::uint32 hash = 0;

    for (const auto* c = identifier; *c != 0; ++c)
        hash = hash * 31u + static_cast<juce::uint32> (*c);

    return juce::String (hash & 0x7fffffffu);
}

juce::AudioProcessorParameter& parameterFor (juce::AudioPluginInstance& plugin, const char* identifier)
{
    auto* parameter = hosting::findParameter (plugin, identifier);
    EXPECT_NE (parameter, nullptr) << identifier;
    return *parameter;
}

void prepareStereo (juce::AudioPluginInstance& plugin)
{
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (plugin.setBusesLayout (stereo));
    plugin.prepareToPlay (sampleRate, blockSize);
}
} // namespace

TEST (HostedPlugin, showsItsIdentityToTheHost)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto description = plugin->getPluginDescription();

    EXPECT_EQ (plugin->getName(), "Ostrel Veruri");
    EXPECT_EQ (description.manufacturerName, "Tamrow Audio");
    EXPECT_EQ (description.version, "0.5.2");
    EXPECT_EQ (description.category, "Fx|Modulation");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());

    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    prepareStereo (*plugin);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 0.05, 1.0 / sampleRate);
    plugin->releaseResources();
}

TEST (HostedPlugin, listsSeventeenParametersInOrderThenTheWrappersBypass)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getParameters().size(), 18);

    for (int i = 0; i < 17; ++i)
    {
        const auto& expected = expectedParameters[(size_t) i];
        SCOPED_TRACE (expected.id);
        auto* parameter = plugin->getHostedParameter (i);

        EXPECT_EQ (parameter->getParameterID(), expectedVst3Id (expected.id));
        EXPECT_EQ (parameter->getName (64), expected.name);
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 64), expected.defaultText);
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);
        EXPECT_TRUE (parameter->isAutomatable());
    }

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, plugin->getHostedParameter (17));
    EXPECT_EQ (bypass->getName (64), "Bypass");
    EXPECT_EQ (bypass->getCurrentValueAsText(), "Off");
}

TEST (HostedPlugin, convertsValuesAndTextsBothWaysThroughTheWrapper)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    struct Case
    {
        const char* id;
        float normalised;
        const char* text;
    };

    // Range ends, and points of the linear ranges whose plain value is exact.
    const Case toText[] = {
        { "rate", 0.0f, "0.05 Hz" },    { "rate", 1.0f, "4.0 Hz" },     { "depth", 0.0f, "0%" },
        { "depth", 1.0f, "100%" },      { "output", 0.0f, "-24.0 dB" }, { "output", 2.0f / 3.0f, "0.0 dB" },
        { "output", 0.75f, "+3.0 dB" }, { "output", 1.0f, "+12.0 dB" }, { "split1", 0.0f, "60 Hz" },
        { "split1", 1.0f, "500 Hz" },   { "split2", 1.0f, "3 kHz" },    { "split3", 0.0f, "1.5 kHz" },
        { "split3", 1.0f, "12 kHz" },   { "bloomon", 1.0f, "On" },      { "amtair", 0.25f, "25%" },
    };

    for (const auto& c : toText)
        EXPECT_EQ (parameterFor (*plugin, c.id).getText (c.normalised, 64), c.text) << c.id << " at " << c.normalised;

    // Typed texts come back as the value whose text is shown.
    struct Typed
    {
        const char* id;
        const char* typed;
        const char* shown;
    };

    const Typed fromText[] = {
        { "split3", "1.5k", "1.5 kHz" }, { "split2", "2K", "2 kHz" }, { "split1", "300 Hz", "300 Hz" },
        { "depth", "75%", "75%" },       { "mix", "40", "40%" },      { "output", "-6", "-6.0 dB" },
        { "rate", "2", "2.0 Hz" },       { "split1", "2", "60 Hz" },
    };

    for (const auto& t : fromText)
    {
        auto& parameter = parameterFor (*plugin, t.id);
        EXPECT_EQ (parameter.getText (parameter.getValueForText (t.typed), 64), t.shown)
            << t.id << " typed " << t.typed;
    }
}

TEST (HostedPlugin, stateRoundTripsIntoAFreshInstance)
{
    auto source = loadBuiltPlugin();
    ASSERT_NE (source, nullptr);

    const std::pair<const char*, float> changes[] = {
        { "rate", 0.9f },     { "depth", 0.1f },   { "spread", 0.7f }, { "swirl", 0.2f },  { "lush", 0.05f },
        { "width", 0.3f },    { "mix", 0.95f },    { "output", 0.4f }, { "bloom", 0.15f }, { "bloomon", 1.0f },
        { "split1", 0.8f },   { "split2", 0.1f },  { "split3", 0.6f }, { "amtlow", 0.5f }, { "amtbody", 0.2f },
        { "amtmids", 0.35f }, { "amtair", 0.45f },
    };

    for (const auto& [id, value] : changes)
        parameterFor (*source, id).setValue (value);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = loadBuiltPlugin();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (const auto& [id, value] : changes)
    {
        auto& parameter = parameterFor (*restored, id);
        EXPECT_NEAR (parameter.getValue(), value, 1.0e-6f) << id;
        EXPECT_EQ (parameter.getCurrentValueAsText(), parameterFor (*source, id).getCurrentValueAsText()) << id;
    }
}

TEST (HostedPlugin, hostBypassFadesToTheInputAndBack)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getCurrentValueAsText(), "Off");

    // Full wet at -24 dB, so the processed signal is far from the input.
    parameterFor (*plugin, "mix").setValue (1.0f);
    parameterFor (*plugin, "output").setValue (0.0f);
    prepareStereo (*plugin);

    juce::Random random (42);
    juce::AudioBuffer<float> input (2, blockSize), block (2, blockSize);
    juce::MidiBuffer midi;
    constexpr int fadeSamples = 960; // 20 ms at 48 kHz

    // Processes blockCount blocks of noise; returns the largest difference
    // from the input over the samples at least skip samples in.
    auto process = [&] (int blockCount, int skip)
    {
        float largest = 0.0f;

        for (int call = 0; call < blockCount; ++call)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    input.setSample (channel, i, random.nextFloat() * 1.6f - 0.8f);

            block.makeCopyOf (input);
            plugin->processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = std::max (0, skip - call * blockSize); i < blockSize; ++i)
                    largest =
                        std::max (largest, std::abs (block.getSample (channel, i) - input.getSample (channel, i)));
        }

        return largest;
    };

    EXPECT_GT (process (4, 0), 0.3f);

    bypass->setValue (1.0f);
    EXPECT_EQ (bypass->getCurrentValueAsText(), "On");
    EXPECT_EQ (process (4, fadeSamples), 0.0f);

    bypass->setValue (0.0f);
    EXPECT_GT (process (4, fadeSamples), 0.3f);
    plugin->releaseResources();
}

// The module's editor, opened by a host while the feed address answers with
// documents nested hundreds of thousands of levels deep. The framework's
// parser once ran the update thread off its stack on these; the process
// surviving the open editor, with time to parse, and its closing (which
// joins the update thread) is the test.
TEST (HostedPlugin, editorSurvivesDeeplyNestedFeedDocuments)
{
    tessel::testing::LoopbackServer server;
    const auto previous = juce::SystemStats::getEnvironmentVariable ("TESSEL_UPDATE_URL", {});
    ::setenv ("TESSEL_UPDATE_URL", server.getUrl().toRawUTF8(), 1);

    const std::string nestedArrays = std::string (400000, '[') + std::string (400000, ']');
    std::string nestedObjects;
    for (int i = 0; i < 100000; ++i)
        nestedObjects += R"({"a":)";
    nestedObjects += "1" + std::string (100000, '}');

    const std::string* const bodies[]{ &nestedArrays, &nestedObjects };

    for (const auto* body : bodies)
    {
        server.setResponse ("/versions.json", { 200, *body, "" });
        const auto requestsBefore = server.getRequestCount();

        auto plugin = loadBuiltPlugin();
        ASSERT_NE (plugin, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (server.waitForRequests (requestsBefore + 1, 15000));

        // The body is a few hundred kilobytes on loopback; a second is ample
        // for it to arrive and be parsed while the editor stays open.
        juce::Thread::sleep (1000);
        editor.reset();
        plugin.reset();
    }

    ::setenv ("TESSEL_UPDATE_URL", previous.toRawUTF8(), 1);
}
