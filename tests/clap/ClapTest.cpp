// The built CLAP module as CLAP hosts and their conformance checks meet it:
// its identity, its factory, the order of calls it accepts, its extensions,
// and its sound against the VST3 module's.
#include "ClapHost.h"
#include "ModuleHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace
{
using namespace clap;

constexpr double sampleRate = 48000.0;
constexpr std::uint32_t blockSize = 256;
constexpr int blocks = 64;

void fillSignal (float* left, float* right, std::uint32_t frames, std::uint32_t start)
{
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        const auto t = double (start + i) / sampleRate;
        left[i] = float (0.5 * std::sin (2.0 * M_PI * 220.0 * t) + 0.2 * std::sin (2.0 * M_PI * 3100.0 * t));
        right[i] = float (0.4 * std::sin (2.0 * M_PI * 331.0 * t) + 0.2 * std::sin (2.0 * M_PI * 7300.0 * t));
    }
}

// Initialised, activated at 48 kHz for blocks up to `largest`, processing.
bool startUp (const clap_plugin_t* plugin, std::uint32_t largest = blockSize)
{
    return plugin != nullptr && plugin->init (plugin) && plugin->activate (plugin, sampleRate, 1, largest) &&
           plugin->start_processing (plugin);
}

// Both channels of the signal through the CLAP, in calls of `perCall`.
std::vector<float> renderThroughClap (std::uint32_t perCall, bool inPlace)
{
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    if (! startUp (instance.plugin))
        return {};

    ClapStereoBlock block (perCall, inPlace);
    std::vector<float> left, right;
    for (std::uint32_t done = 0; done < blocks * blockSize; done += perCall)
    {
        fillSignal (block.inL.data(), block.inR.data(), perCall, done);
        if (instance.plugin->process (instance.plugin, &block.data) != CLAP_PROCESS_CONTINUE)
            return {};
        left.insert (left.end(), block.outPointers[0], block.outPointers[0] + perCall);
        right.insert (right.end(), block.outPointers[1], block.outPointers[1] + perCall);
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

std::vector<float> renderThroughVst3 ()
{
    module_host::StereoProcessor vst3 (OSTREL_VST3_MODULE, sampleRate, blockSize);
    if (! vst3.error.empty())
        return {};
    std::vector<float> left, right;
    for (std::uint32_t done = 0; done < blocks * blockSize; done += blockSize)
    {
        fillSignal (vst3.inL.data(), vst3.inR.data(), blockSize, done);
        if (vst3.module.processor->process (vst3.data) != Steinberg::kResultOk)
            return {};
        left.insert (left.end(), vst3.outL.begin(), vst3.outL.end());
        right.insert (right.end(), vst3.outR.begin(), vst3.outR.end());
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}
} // namespace

TEST (ClapModule, describesThePlugInAsTheProductIs)
{
    ClapModule module;
    ASSERT_NE (module.factory, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (module.entry->clap_version));
    ASSERT_EQ (module.factory->get_plugin_count (module.factory), 1u);
    EXPECT_EQ (module.factory->get_plugin_descriptor (module.factory, 1), nullptr);

    const auto* d = module.factory->get_plugin_descriptor (module.factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d->id, "com.tamrow-audio.ostrel-veruri");
    EXPECT_STREQ (d->name, "Ostrel Veruri");
    EXPECT_STREQ (d->vendor, "Tamrow Audio");
    EXPECT_STREQ (d->version, OSTREL_VERSION);
    for (const auto* empty : { d->url, d->manual_url, d->support_url })
        EXPECT_STREQ (empty, "");
    std::multiset<std::string> features;
    for (auto* const* feature = d->features; *feature != nullptr; ++feature)
        features.insert (*feature);
    EXPECT_EQ (features, (std::multiset<std::string>{ "audio-effect", "chorus", "stereo", "mono" }));
}

// What a host or a scanner may ask wrongly gives nothing, not a crash.
TEST (ClapModule, refusesWhatItDoesNotOffer)
{
    ClapModule module;
    ASSERT_NE (module.factory, nullptr);
    for (const char* id : { "clap.plugin-factory2", "clap.plugin-factor", "", "clap.preset-discovery-factory/0" })
        EXPECT_EQ (module.entry->get_factory (id), nullptr) << id;
    EXPECT_EQ (module.entry->get_factory (nullptr), nullptr);

    ClapTestHost host;
    for (const char* id : { "com.tamrow-audio.ostrel-veruri2", "com.tamrow-audio.ostrel-verur", "", "other" })
    {
        ClapInstance instance (module, host, id);
        EXPECT_EQ (instance.plugin, nullptr) << id;
    }
    EXPECT_EQ (module.factory->create_plugin (module.factory, &host.host, nullptr), nullptr);
    EXPECT_EQ (module.factory->create_plugin (module.factory, nullptr, "com.tamrow-audio.ostrel-veruri"), nullptr);

    ClapTestHost oldHost;
    oldHost.host.clap_version = { 0, 9, 0 };
    ClapInstance forOldHost (module, oldHost);
    EXPECT_EQ (forOldHost.plugin, nullptr);
}

// Calls out of the order CLAP gives them are refused and change nothing:
// the instance still starts up properly afterwards.
TEST (ClapModule, refusesCallsOutOfOrder)
{
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    const auto* p = instance.plugin;
    ASSERT_NE (p, nullptr);
    ClapStereoBlock block (blockSize);

    EXPECT_FALSE (p->activate (p, sampleRate, 1, blockSize)) << "before init";
    EXPECT_FALSE (p->start_processing (p)) << "before init";
    EXPECT_EQ (p->process (p, &block.data), CLAP_PROCESS_ERROR) << "before init";
    ASSERT_TRUE (p->init (p));
    EXPECT_FALSE (p->init (p)) << "twice";
    EXPECT_EQ (p->process (p, &block.data), CLAP_PROCESS_ERROR) << "before activate";
    EXPECT_FALSE (p->start_processing (p)) << "before activate";

    struct Activation
    {
        double rate;
        std::uint32_t minFrames, maxFrames;
    };
    for (const auto bad : { Activation{ 0.0, 1, 256 }, Activation{ -48000.0, 1, 256 },
                            Activation{ std::numeric_limits<double>::quiet_NaN(), 1, 256 },
                            Activation{ std::numeric_limits<double>::infinity(), 1, 256 }, Activation{ 48000.0, 1, 0 },
                            Activation{ 48000.0, 512, 256 } })
        EXPECT_FALSE (p->activate (p, bad.rate, bad.minFrames, bad.maxFrames)) << bad.rate << " " << bad.maxFrames;

    ASSERT_TRUE (p->activate (p, sampleRate, 1, blockSize));
    EXPECT_FALSE (p->activate (p, sampleRate, 1, blockSize)) << "twice";
    EXPECT_EQ (p->process (p, &block.data), CLAP_PROCESS_ERROR) << "before start_processing";
    ASSERT_TRUE (p->start_processing (p));
    EXPECT_FALSE (p->start_processing (p)) << "twice";
    EXPECT_EQ (p->process (p, nullptr), CLAP_PROCESS_ERROR);
    EXPECT_EQ (p->process (p, &block.data), CLAP_PROCESS_CONTINUE);

    // Audio the plug-in cannot take: refused.
    auto noInputs = block.data;
    noInputs.audio_inputs_count = 0;
    EXPECT_EQ (p->process (p, &noInputs), CLAP_PROCESS_ERROR);
    auto only64 = block.input;
    only64.data32 = nullptr;
    auto sixtyFour = block.data;
    sixtyFour.audio_inputs = &only64;
    EXPECT_EQ (p->process (p, &sixtyFour), CLAP_PROCESS_ERROR);
    auto mono = block.output;
    mono.channel_count = 1;
    auto monoOut = block.data;
    monoOut.audio_outputs = &mono;
    EXPECT_EQ (p->process (p, &monoOut), CLAP_PROCESS_ERROR);

    // A pointer that is not one of its instances.
    clap_plugin_t foreign = *p;
    foreign.desc = nullptr;
    EXPECT_FALSE (p->init (&foreign));
    EXPECT_EQ (p->process (&foreign, &block.data), CLAP_PROCESS_ERROR);
    EXPECT_EQ (p->get_extension (&foreign, CLAP_EXT_AUDIO_PORTS), nullptr);

    // Stopped and deactivated, it can be activated again.
    p->stop_processing (p);
    p->deactivate (p);
    EXPECT_TRUE (p->activate (p, 96000.0, 32, 1024));
}

TEST (ClapModule, offersItsPortsLatencyTailAndRenderModes)
{
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    ASSERT_TRUE (startUp (instance.plugin));

    const auto* ports = instance.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);
    for (const auto isInput : { true, false })
    {
        ASSERT_EQ (ports->count (instance.plugin, isInput), 1u);
        clap_audio_port_info_t info{};
        ASSERT_TRUE (ports->get (instance.plugin, 0, isInput, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_NE (info.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        clap_audio_port_info_t other{};
        ASSERT_TRUE (ports->get (instance.plugin, 0, ! isInput, &other));
        EXPECT_EQ (info.in_place_pair, other.id);
        EXPECT_FALSE (ports->get (instance.plugin, 1, isInput, &info));
    }

    const auto* notes = instance.extension<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS);
    ASSERT_NE (notes, nullptr);
    EXPECT_EQ (notes->count (instance.plugin, true), 0u);
    EXPECT_EQ (notes->count (instance.plugin, false), 0u);

    const auto* latency = instance.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    ASSERT_NE (latency, nullptr);
    EXPECT_EQ (latency->get (instance.plugin), 0u);
    const auto* tail = instance.extension<clap_plugin_tail_t> (CLAP_EXT_TAIL);
    ASSERT_NE (tail, nullptr);
    EXPECT_EQ (tail->get (instance.plugin), 2400u) << "0.05 s at 48 kHz";

    const auto* render = instance.extension<clap_plugin_render_t> (CLAP_EXT_RENDER);
    ASSERT_NE (render, nullptr);
    EXPECT_TRUE (render->set (instance.plugin, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE (render->set (instance.plugin, CLAP_RENDER_REALTIME));
    EXPECT_FALSE (render->set (instance.plugin, 7));

    EXPECT_EQ (instance.plugin->get_extension (instance.plugin, "clap.unknown"), nullptr);
    EXPECT_EQ (instance.plugin->get_extension (instance.plugin, nullptr), nullptr);
}

// At its defaults the CLAP sounds exactly as the VST3 module does, in place
// or not, and in calls longer than it was told of.
TEST (ClapModule, soundsAsTheVst3ModuleDoes)
{
    const auto vst3 = renderThroughVst3();
    ASSERT_EQ (vst3.size(), size_t (2 * blocks * blockSize));
    double energy = 0.0;
    for (auto sample : vst3)
        energy += double (sample) * sample;
    ASSERT_GT (energy, 1.0);

    EXPECT_EQ (renderThroughClap (blockSize, false), vst3) << "out of place";
    EXPECT_EQ (renderThroughClap (blockSize, true), vst3) << "in place";
    EXPECT_EQ (renderThroughClap (4 * blockSize, false), vst3) << "calls of four times the announced block";
}
