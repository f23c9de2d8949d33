// The built CLAP module as CLAP hosts and their conformance checks meet it:
// its identity, its factory, the order of calls it accepts, its extensions,
// and its sound against the VST3 module's.
#include "AllocationCounter.h"
#include "BufferStream.h"
#include "ClapHost.h"
#include "ModuleHost.h"
#include "clap/abi/PresetDiscovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace
{
using namespace clap;

// Both modules are set up at this rate, and the tail test's 2400 frames follow from it (0.05 s
// times 48000), so changing it means changing that figure too.
constexpr double sampleRate = 48000.0;
constexpr std::uint32_t blockSize = 256;
// A render is 64 blocks of 256 frames, so 16384 frames a channel or about 0.34 s. The script's
// last change falls in block 22, so blocks beyond this count would have to be added if a later
// change were written.
constexpr int blocks = 64;

// Each channel gets its own two tones, so swapped or merged channels show up in a comparison. The
// peaks stay below full scale, at most 0.7 on the left and 0.6 on the right.
void fillSignal (float* left, float* right, std::uint32_t frames, std::uint32_t start)
{
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        // The time comes from the absolute frame number and not from a running phase, so the
        // signal is the same however it is divided: frame 256 has one value whether it is reached
        // as start 0, i 256 or as start 256, i 0. The comparisons between call sizes rest on this.
        const auto t = double (start + i) / sampleRate;
        left[i] = float (0.5 * std::sin (2.0 * M_PI * 220.0 * t) + 0.2 * std::sin (2.0 * M_PI * 3100.0 * t));
        right[i] = float (0.4 * std::sin (2.0 * M_PI * 331.0 * t) + 0.2 * std::sin (2.0 * M_PI * 7300.0 * t));
    }
}

// Initialised, activated at 48 kHz for blocks up to `largest`, processing.
bool startUp (const clap_plugin_t* plugin, std::uint32_t largest = blockSize)
{
    // The chain stops at the first step that fails, and its order is the one
    // refusesCallsOutOfOrder holds the plug-in to: init, then activate, then start_processing. The
    // smallest block announced is one frame.
    return plugin != nullptr && plugin->init (plugin) && plugin->activate (plugin, sampleRate, 1, largest) &&
           plugin->start_processing (plugin);
}

// Both channels of the signal through the CLAP, in calls of `perCall`.
std::vector<float> renderThroughClap (std::uint32_t perCall, bool inPlace)
{
    // The order of these three declarations matters. Destruction runs backwards, so the plug-in is
    // destroyed while its host still exists, and both before the module is deinitialised and
    // unloaded.
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    // A render that fails returns an empty vector. The callers compare with a reference whose size
    // they have already asserted, so the failure appears as a mismatch.
    if (! startUp (instance.plugin))
        return {};

    // With `inPlace` the output pointers are the input buffers, so process overwrites its own
    // input. The loop therefore fills the signal again before each call.
    ClapStereoBlock block (perCall, inPlace);
    std::vector<float> left, right;
    // `perCall` has to divide 16384, or the last call would run past the end and the render would
    // be longer than the reference. Four times the block size gives 1024 frames and 16 calls.
    for (std::uint32_t done = 0; done < blocks * blockSize; done += perCall)
    {
        fillSignal (block.inL.data(), block.inR.data(), perCall, done);
        if (instance.plugin->process (instance.plugin, &block.data) != CLAP_PROCESS_CONTINUE)
            return {};
        // Reading through outPointers finds the result in both modes: it is in inL and inR when
        // working in place, in outL and outR otherwise.
        left.insert (left.end(), block.outPointers[0], block.outPointers[0] + perCall);
        right.insert (right.end(), block.outPointers[1], block.outPointers[1] + perCall);
    }
    // The whole left channel comes first and then the whole right one, 32768 samples together,
    // which is the layout renderThroughVst3 returns too.
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

// The reference for the renders at the defaults. It runs in calls of `blockSize` frames, whatever
// call size the CLAP render is given.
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
    // The factory is null if loading, finding the symbol or the entry's init failed, so this one
    // assertion also covers the use of module.entry below.
    ASSERT_NE (module.factory, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (module.entry->clap_version));
    ASSERT_EQ (module.factory->get_plugin_count (module.factory), 1u);
    // With a count of one, index 1 is the first past the end and has to give null.
    EXPECT_EQ (module.factory->get_plugin_descriptor (module.factory, 1), nullptr);

    const auto* d = module.factory->get_plugin_descriptor (module.factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d->id, "com.tamrow-audio.ostrel-veruri");
    EXPECT_STREQ (d->name, "Ostrel Veruri");
    EXPECT_STREQ (d->vendor, "Tamrow Audio");
    EXPECT_STREQ (d->version, OSTREL_VERSION);
    // The addresses must be empty strings and not null pointers: EXPECT_STREQ tells the two apart
    // and fails on null.
    for (const auto* empty : { d->url, d->manual_url, d->support_url })
        EXPECT_STREQ (empty, "");
    // A multiset ignores the order of the features but still counts them, so one listed twice
    // would fail. The plug-in's list has no length; it ends at a null pointer.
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
    // The near misses, one character too many and one too few, catch a comparison that looks at a
    // prefix or at a fixed length.
    for (const char* id : { "clap.plugin-factory2", "clap.plugin-factor", "", "clap.preset-discovery-factory/0" })
        EXPECT_EQ (module.entry->get_factory (id), nullptr) << id;
    EXPECT_EQ (module.entry->get_factory (nullptr), nullptr);

    ClapTestHost host;
    for (const char* id : { "com.tamrow-audio.ostrel-veruri2", "com.tamrow-audio.ostrel-verur", "", "other" })
    {
        // A new instance object for each id, so that one created by mistake would be destroyed
        // again at the end of the pass. ClapInstance leaves a null plug-in alone.
        ClapInstance instance (module, host, id);
        EXPECT_EQ (instance.plugin, nullptr) << id;
    }
    // Null arguments go straight to the factory, because ClapInstance takes its host by reference
    // and cannot pass a null one.
    EXPECT_EQ (module.factory->create_plugin (module.factory, &host.host, nullptr), nullptr);
    EXPECT_EQ (module.factory->create_plugin (module.factory, nullptr, "com.tamrow-audio.ostrel-veruri"), nullptr);

    ClapTestHost oldHost;
    // The version has to be lowered before the instance is made, as the factory sees the host in
    // create_plugin. CLAP counts a major version of 0 as incompatible.
    oldHost.host.clap_version = { 0, 9, 0 };
    ClapInstance forOldHost (module, oldHost);
    EXPECT_EQ (forOldHost.plugin, nullptr);
}

// Calls out of the order CLAP gives them are refused and change nothing:
// the instance still starts up properly afterwards.
TEST (ClapModule, refusesCallsOutOfOrder)
{
    // One instance goes through the whole sequence, and the order of the lines is the test. Wrong
    // calls are followed by the right one under ASSERT_TRUE, which shows that the refusals left
    // the instance as it was. Moving a line changes the state the later ones meet.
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
        // For activation the rate must be finite and above zero, the largest block at least one
        // frame, and the smallest no larger than the largest. Each bad set below breaks one of
        // these, the last with 512 as the smallest and 256 as the largest.
        double rate;
        std::uint32_t minFrames, maxFrames;
    };
    // This runs after init and before the first good activation, so the state would allow the call
    // and the refusal can come from the arguments alone.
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
    // Checked while the plug-in is processing, so the error is due to the null data and not to a
    // missing start_processing.
    EXPECT_EQ (p->process (p, nullptr), CLAP_PROCESS_ERROR);
    EXPECT_EQ (p->process (p, &block.data), CLAP_PROCESS_CONTINUE);

    // Audio the plug-in cannot take: refused.
    auto noInputs = block.data;
    // These cases alter copies of the process data, one thing each, and leave block.data itself
    // valid. The copies still point at the block's own buffers and event lists.
    noInputs.audio_inputs_count = 0;
    EXPECT_EQ (p->process (p, &noInputs), CLAP_PROCESS_ERROR);
    auto only64 = block.input;
    // ClapStereoBlock leaves data64 null as well, so after this the input buffer has no channel
    // pointers in 32 bits, the form the renders use.
    only64.data32 = nullptr;
    auto sixtyFour = block.data;
    sixtyFour.audio_inputs = &only64;
    EXPECT_EQ (p->process (p, &sixtyFour), CLAP_PROCESS_ERROR);
    auto mono = block.output;
    // One output channel does not fit the stereo output the instance starts with. A mono output is
    // taken after another configuration is selected, as offersTheVst3ModulesChannelConfigurations
    // shows.
    mono.channel_count = 1;
    auto monoOut = block.data;
    monoOut.audio_outputs = &mono;
    EXPECT_EQ (p->process (p, &monoOut), CLAP_PROCESS_ERROR);

    // A pointer that is not one of its instances.
    clap_plugin_t foreign = *p;
    // The copy keeps the instance's function pointers and plugin_data. Just its address and desc
    // differ, so the plug-in has to recognise a stranger by one of these before it relies on the
    // rest.
    foreign.desc = nullptr;
    EXPECT_FALSE (p->init (&foreign));
    EXPECT_EQ (p->process (&foreign, &block.data), CLAP_PROCESS_ERROR);
    EXPECT_EQ (p->get_extension (&foreign, CLAP_EXT_AUDIO_PORTS), nullptr);

    // Stopped and deactivated, it can be activated again.
    p->stop_processing (p);
    // Processing is stopped before deactivation, the reverse of starting up. The second activation
    // uses another rate and other block limits, so it also shows that the first ones are not held
    // on to.
    p->deactivate (p);
    EXPECT_TRUE (p->activate (p, 96000.0, 32, 1024));
}

TEST (ClapModule, offersItsPortsLatencyTailAndRenderModes)
{
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    // The instance is activated before it is asked, because the tail is given in frames and
    // depends on the sample rate.
    ASSERT_TRUE (startUp (instance.plugin));

    const auto* ports = instance.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);
    // Both directions go through the same checks, and each pass also fetches the port of the
    // opposite direction to check the pairing from both ends.
    for (const auto isInput : { true, false })
    {
        ASSERT_EQ (ports->count (instance.plugin, isInput), 1u);
        // Zeroed first, so a field the plug-in fails to fill reads as zero or null and fails the
        // checks below.
        clap_audio_port_info_t info{};
        ASSERT_TRUE (ports->get (instance.plugin, 0, isInput, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_NE (info.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        clap_audio_port_info_t other{};
        ASSERT_TRUE (ports->get (instance.plugin, 0, ! isInput, &other));
        // The pair is named by port id and not by index, so the expected value is read from the
        // other port. This pairing is what allows a host to pass one buffer for both, as the
        // in-place render does.
        EXPECT_EQ (info.in_place_pair, other.id);
        EXPECT_FALSE (ports->get (instance.plugin, 1, isInput, &info));
    }

    // The extension must be there and report no ports in either direction; leaving it out would
    // fail here.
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
    EXPECT_FALSE (render->has_hard_realtime_requirement (instance.plugin));
    // Offline first and realtime second, so the instance ends in the realtime mode; 7 is neither
    // of the two modes.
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
    // Two silent renders would be equal too, so the reference must carry some sound. The input's
    // own sum of squares is about 4000 over both channels, which makes 1.0 a low bar that silence
    // still fails.
    double energy = 0.0;
    for (auto sample : vst3)
        energy += double (sample) * sample;
    ASSERT_GT (energy, 1.0);

    // The vectors are compared sample by sample without a tolerance. A single NaN would fail as
    // well, since NaN is not equal to itself.
    EXPECT_EQ (renderThroughClap (blockSize, false), vst3) << "out of place";
    EXPECT_EQ (renderThroughClap (blockSize, true), vst3) << "in place";
    // startUp still announces 256 frames as the largest block, so each of these 16 calls of 1024
    // frames goes beyond what the plug-in was told.
    EXPECT_EQ (renderThroughClap (4 * blockSize, false), vst3) << "calls of four times the announced block";
}

namespace
{
// Turns the VST3 module's UTF-16 text into UTF-8, the form CLAP texts have. It stops at the
// terminator or after 128 units, and it encodes each unit by itself, so it is meant for characters
// that take one unit.
std::string narrow (const Steinberg::Vst::String128 text)
{
    std::string result;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
    {
        // Widened so the shifts work on an unsigned code point. Below 0x80 it takes one byte,
        // below 0x800 two, otherwise three: 0xb0 becomes c2 b0, and 0x221e becomes e2 88 9e.
        const auto c = (char32_t) text[i];
        if (c < 0x80)
            result += (char) c;
        else if (c < 0x800)
            result += { (char) (0xc0 | (c >> 6)), (char) (0x80 | (c & 0x3f)) };
        else
            result += { (char) (0xe0 | (c >> 12)), (char) (0x80 | ((c >> 6) & 0x3f)), (char) (0x80 | (c & 0x3f)) };
    }
    return result;
}

// Makes value_to_text return a string that EXPECT_EQ can compare and print. It borrows both
// pointers, so it must not be used after the instance is gone.
struct ClapParameterView
{
    const clap_plugin_t* plugin;
    const clap_plugin_params_t* params;

    std::string text (clap_id id, double value) const
    {
        char buffer[128]{};
        return params->value_to_text (plugin, id, value, buffer, sizeof (buffer)) ? buffer : "<none>";
    }
};
} // namespace

// The CLAP's parameters are the VST3 module's: the same ids, names, flags
// and defaults, and the texts the VST3 module shows are read back and shown
// alike.
TEST (ClapModule, parametersAreTheVst3ModulesParameters)
{
    module_host::HostedModule vst3;
    ASSERT_EQ (vst3.load (OSTREL_VST3_MODULE), "");
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    // Initialising is enough here: parameters and their texts have to be available before any
    // activation.
    ASSERT_TRUE (instance.plugin->init (instance.plugin));
    const auto* params = instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    ASSERT_NE (params, nullptr);
    const ClapParameterView view{ instance.plugin, params };

    const auto count = vst3.controller->getParameterCount();
    // Asserted and not just expected, because the loop below uses one index for both modules. It
    // follows that the parameters must come in the same order in both.
    ASSERT_EQ (params->count (instance.plugin), (std::uint32_t) count);
    for (Steinberg::int32 i = 0; i < count; ++i)
    {
        Steinberg::Vst::ParameterInfo expected{};
        ASSERT_EQ (vst3.controller->getParameterInfo (i, expected), Steinberg::kResultOk);
        clap_param_info_t info{};
        ASSERT_TRUE (params->get_info (instance.plugin, (std::uint32_t) i, &info));
        SCOPED_TRACE (info.name);
        EXPECT_EQ (info.id, expected.id);
        EXPECT_EQ (std::string (info.name), narrow (expected.title));
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_BYPASS) != 0, (expected.flags & expected.kIsBypass) != 0);
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        // A VST3 step count of 1 means two states, on and off, and 0 means continuous. The stepped
        // flag is expected for exactly the two-state parameters.
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, expected.stepCount == 1);
        EXPECT_LT (info.min_value, info.max_value);
        // The CLAP default is a plain value and the VST3 default a normalised one, so the numbers
        // cannot be compared directly. Their displayed texts can.
        EXPECT_EQ (view.text (info.id, info.default_value),
                   [&]
                   {
                       Steinberg::Vst::String128 shown{};
                       vst3.controller->getParamStringByValue (expected.id, expected.defaultNormalizedValue, shown);
                       return narrow (shown);
                   }());

        // Nothing has touched the new instance since init, so its current value must equal the
        // default exactly.
        double current = -1.0;
        ASSERT_TRUE (params->get_value (instance.plugin, info.id, &current));
        EXPECT_EQ (current, info.default_value);

        // At five positions the VST3 module's text is parsed by the CLAP and shown again. The text
        // may be rounded, so the parsed number is checked against the range only, while the text
        // itself must come back unchanged.
        for (const auto normalised : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        {
            Steinberg::Vst::String128 shown{};
            ASSERT_EQ (vst3.controller->getParamStringByValue (expected.id, normalised, shown), Steinberg::kResultOk);
            const auto vst3Text = narrow (shown);
            double read = -1.0;
            ASSERT_TRUE (params->text_to_value (instance.plugin, info.id, vst3Text.c_str(), &read)) << vst3Text;
            EXPECT_GE (read, info.min_value);
            EXPECT_LE (read, info.max_value);
            EXPECT_EQ (view.text (info.id, read), vst3Text);
        }
    }

    // Ids and texts it does not have.
    double value = 0.0;
    // The calls with an unknown id are otherwise well formed, so it is the id that has to be
    // refused. Further down, `count` is the first index past the end.
    EXPECT_FALSE (params->get_value (instance.plugin, 12345, &value));
    EXPECT_FALSE (params->text_to_value (instance.plugin, 12345, "1", &value));
    EXPECT_EQ (view.text (12345, 0.0), "<none>");
    clap_param_info_t info{};
    EXPECT_FALSE (params->get_info (instance.plugin, (std::uint32_t) count, &info));
    // The reverse case: an id that exists, with a value that has no text.
    EXPECT_EQ (view.text (module_host::vstId ("depth"), std::numeric_limits<double>::quiet_NaN()), "<none>");
}

namespace
{
// A parameter change placed in one block of the script: the VST3 module's
// normalised value and the CLAP's plain value for it. Linear ranges take
// eighths of their span, the skewed ranges (Rate and the splits) their ends,
// where the plain value's trip to the normalised form is exact in float, so
// both modules hold the very same value.
struct ScriptedChange
{
    // The block counts from the start of the render and the offset counts frames within it, so an
    // offset must stay below 256. The VST3 render reads `normalised` and the CLAP render reads
    // `plain`; the two must describe the same setting.
    int block;
    std::uint32_t offset;
    clap_id id;
    double normalised, plain;
};

// The script, the state test and the allocation test all reach the bypass through this id. One
// script entry goes to both modules, so it has to be the bypass id of both.
const clap_id bypassId = 0x62797073;

// Derives the plain value from the normalised one along a straight line: 0.375 between -24 and 12
// gives -24 + 36 * 0.375 = -10.5. For a skewed range that is right at 0 and 1 only, so give those
// ranges no other value. Without limits both values are the same.
ScriptedChange change (int block, std::uint32_t offset, const char* id, double normalised, double minimum = 0.0,
                       double maximum = 1.0)
{
    return { block, offset, module_host::vstId (id), normalised, minimum + (maximum - minimum) * normalised };
}

// Every one of the 17 parameters moves at least once, some twice in one
// call, beside two bypass spans.
const std::vector<ScriptedChange>& script ()
{
    // Keep the entries sorted by block and offset: scriptedThroughClap adds events in this order,
    // and CLAP wants them by time. The offsets cover the edges on purpose or in effect: 0 in block
    // 5, 255 in block 9, neighbours 90 and 91 in block 6, and two changes at 64 in block 14.
    // Bypass is on from block 7 to block 12, so four other changes arrive during it.
    static const std::vector<ScriptedChange> changes{
        change (3, 100, "depth", 1.0),
        change (3, 180, "mix", 0.25),
        change (4, 17, "rate", 1.0, 0.05, 4.0),
        change (5, 0, "bloomon", 1.0),
        change (6, 90, "swirl", 0.875),
        change (6, 91, "lush", 0.125),
        { 7, 37, bypassId, 1.0, 1.0 },
        change (8, 128, "output", 0.375, -24.0, 12.0),
        change (9, 255, "spread", 0.125),
        change (10, 3, "bloom", 0.75),
        change (11, 64, "split1", 1.0, 60.0, 500.0),
        { 12, 200, bypassId, 0.0, 0.0 },
        change (13, 10, "split2", 0.0, 300.0, 3000.0),
        change (13, 240, "split3", 1.0, 1500.0, 12000.0),
        change (14, 64, "amtlow", 0.875),
        change (14, 64, "width", 0.375),
        change (15, 33, "amtbody", 0.25),
        change (16, 77, "amtmids", 0.5),
        change (17, 150, "amtair", 0.0),
        change (18, 5, "rate", 0.0, 0.05, 4.0),
        change (19, 9, "split1", 0.0, 60.0, 500.0),
        change (20, 1, "mix", 1.0),
        change (22, 200, "output", 0.75, -24.0, 12.0),
    };
    return changes;
}

// Presents a vector of value events as a CLAP input list. The list's ctx points back at this
// object, so a copy would still read the original's events; build it in place and pass a pointer
// to `list`.
class EventList
{
public:
    EventList()
    {
        list.ctx = this;
        // The size is read from the vector at each call, so events added or edited after
        // construction are seen without further steps.
        list.size = [] (const clap_input_events_t* l) { return (std::uint32_t) self (l).events.size(); };
        // The header is the event's first member, so its address is also that of the whole event,
        // which the reader reaches by casting once type and size allow it. An index past the end
        // gives null. A later add may move the vector and leave earlier pointers stale.
        list.get = [] (const clap_input_events_t* l, std::uint32_t i) -> const clap_event_header_t*
        { return i < self (l).events.size() ? &self (l).events[i].header : nullptr; };
    }

    // Appends without sorting, so the caller decides the order. The test with events out of order
    // depends on this.
    void add (std::uint32_t time, clap_id id, double value, std::uint16_t space = CLAP_CORE_EVENT_SPACE_ID)
    {
        clap_event_param_value_t event{};
        event.header = { sizeof (event), time, space, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = id;
        // In CLAP -1 stands for any note, port, channel or key, so the change is for the parameter
        // as a whole. The cookie stays null, which leaves the plug-in to find the parameter by its
        // id.
        event.note_id = -1;
        event.port_index = event.channel = event.key = -1;
        event.value = value;
        events.push_back (event);
    }

    std::vector<clap_event_param_value_t> events;
    clap_input_events_t list{};

private:
    static EventList& self (const clap_input_events_t* l) { return *static_cast<EventList*> (l->ctx); }
};

// Without the script it takes the same path with empty event lists, so any difference between the
// two renders comes from the changes alone.
std::vector<float> scriptedThroughClap (bool withScript = true)
{
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    if (! startUp (instance.plugin))
        return {};
    ClapStereoBlock block (blockSize);
    std::vector<float> rendered;
    for (int b = 0; b < blocks; ++b)
    {
        // A new list for each block. It has to live until process returns, as the block's data
        // points at it, and the next pass replaces that pointer before it is used again.
        EventList events;
        for (const auto& change : script())
            if (withScript && change.block == b)
                events.add (change.offset, change.id, change.plain);
        block.data.in_events = &events.list;
        fillSignal (block.inL.data(), block.inR.data(), blockSize, (std::uint32_t) b * blockSize);
        if (instance.plugin->process (instance.plugin, &block.data) != CLAP_PROCESS_CONTINUE)
            return {};
        // Here the channels alternate block by block, 256 left samples and then 256 right, unlike
        // in renderThroughClap. scriptedThroughVst3 must gather its output in the same layout.
        rendered.insert (rendered.end(), block.outL.begin(), block.outL.end());
        rendered.insert (rendered.end(), block.outR.begin(), block.outR.end());
    }
    return rendered;
}

// The same script through the VST3 module, its process calls split where
// the changes fall, each change at the start of its part (where the VST3
// wrapper applies a block's points).
std::vector<float> scriptedThroughVst3 ()
{
    module_host::StereoProcessor vst3 (OSTREL_VST3_MODULE, sampleRate, blockSize);
    if (! vst3.error.empty())
        return {};
    std::vector<float> rendered;
    for (int b = 0; b < blocks; ++b)
    {
        fillSignal (vst3.inL.data(), vst3.inR.data(), blockSize, (std::uint32_t) b * blockSize);
        // The block's start and end are cuts from the outset, so a block without changes becomes
        // one part of 256 frames.
        std::vector<std::uint32_t> cuts{ 0, blockSize };
        for (const auto& change : script())
            if (change.block == b)
                cuts.push_back (change.offset);
        // Block 3 gives the cuts 0, 100, 180 and 256 and so parts of 100, 80 and 76 frames.
        // Removing duplicates matters for block 5, whose change falls at 0, and for block 14 with
        // two at 64: a part of no frames would otherwise appear and apply the same changes twice.
        std::sort (cuts.begin(), cuts.end());
        cuts.erase (std::unique (cuts.begin(), cuts.end()), cuts.end());

        for (size_t part = 0; part + 1 < cuts.size(); ++part)
        {
            const auto start = cuts[part], length = cuts[part + 1] - start;
            // Cleared for each part, or the points of the part before would be sent again.
            vst3.changes.clear();
            for (const auto& change : script())
                if (change.block == b && change.offset == start)
                {
                    // The interface returns both indices through references, and they are of no
                    // interest here. The point lies at 0 because the part itself begins at the
                    // change's offset.
                    Steinberg::int32 queueIndex = 0, pointIndex = 0;
                    if (auto* queue = vst3.changes.addParameterData (change.id, queueIndex))
                        queue->addPoint (0, change.normalised, pointIndex);
                }
            // The pointers move along the full-block buffers, so the parts write next to each
            // other and outL and outR hold the complete block after the last one.
            float* in[] = { vst3.inL.data() + start, vst3.inR.data() + start };
            float* out[] = { vst3.outL.data() + start, vst3.outR.data() + start };
            Steinberg::Vst::AudioBusBuffers inBus{}, outBus{};
            inBus.numChannels = outBus.numChannels = 2;
            inBus.channelBuffers32 = in;
            outBus.channelBuffers32 = out;
            // A copy, so the part's buses and length, which are local to this pass, do not stay
            // behind in vst3.data.
            auto data = vst3.data;
            data.inputs = &inBus;
            data.outputs = &outBus;
            data.numSamples = (Steinberg::int32) length;
            if (vst3.module.processor->process (data) != Steinberg::kResultOk)
                return {};
        }
        rendered.insert (rendered.end(), vst3.outL.begin(), vst3.outL.end());
        rendered.insert (rendered.end(), vst3.outR.begin(), vst3.outR.end());
    }
    return rendered;
}
} // namespace

// Parameter changes inside blocks, the bypass included, sound exactly as the
// VST3 module driven with its calls split at the same offsets.
TEST (ClapModule, parameterEventsApplyAtTheirOffsetsAsInTheVst3Module)
{
    const auto vst3 = scriptedThroughVst3();
    // Both renderers return an empty vector on failure and two empty ones would be equal, so the
    // sizes are checked before the sound.
    ASSERT_EQ (vst3.size(), size_t (2 * blocks * blockSize));
    const auto clap = scriptedThroughClap();
    ASSERT_EQ (clap.size(), vst3.size());
    EXPECT_EQ (clap, vst3);
    // The script is heard: the render differs from the one at the defaults.
    EXPECT_NE (scriptedThroughClap (false), clap);
}

// What a careless or hostile host sends among its events is absorbed, each
// case a value a sound event would apply: values that are no number, ids it
// does not have, other event spaces, events too short for their type,
// modulation. Events out of order, at the call's end, in calls of no frames
// or without an event list are taken as CLAP asks. The output stays finite.
TEST (ClapModule, absorbsBadEventsAndTakesEventsWhereverTheyFall)
{
    // One instance serves the whole test, and its values carry over from one step to the next.
    // Reordering the steps can change what a later expectation finds.
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    ASSERT_TRUE (startUp (instance.plugin));
    const auto* params = instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    ASSERT_NE (params, nullptr);
    const auto depth = module_host::vstId ("depth"), mix = module_host::vstId ("mix");
    const auto valueOf = [&] (clap_id id)
    {
        // If get_value fails, -1 remains, which lies outside the 0 to 1 range of both parameters
        // read here and so fails the comparison.
        double value = -1.0;
        params->get_value (instance.plugin, id, &value);
        return value;
    };
    ClapStereoBlock block (blockSize);
    const auto processWith = [&] (EventList& events, std::uint32_t frames = blockSize)
    {
        // The list and the frame count stay set in block.data after the call, which is why the
        // step without an event list sets both again. With no frames only the status is checked,
        // since the loop over the samples does not run.
        block.data.in_events = &events.list;
        block.data.frames_count = frames;
        fillSignal (block.inL.data(), block.inR.data(), blockSize, 0);
        EXPECT_EQ (instance.plugin->process (instance.plugin, &block.data), CLAP_PROCESS_CONTINUE);
        for (const auto* channel : { &block.outL, &block.outR })
            for (std::uint32_t i = 0; i < frames; ++i)
                EXPECT_TRUE (std::isfinite ((*channel)[i]));
    };

    struct Bad
    {
        const char* what;
        // Changes an event that would otherwise be applied, so what keeps the value out is the one
        // thing the case spoils.
        std::function<void (clap_event_param_value_t&)> spoil;
    };
    // The shortened event claims the size of its header alone, so its value lies beyond what it
    // says it contains. The cookie case combines a cookie that is not null with an unknown id, so
    // the id has to decide.
    const Bad cases[] = {
        { "not a number", [] (auto& e) { e.value = std::numeric_limits<double>::quiet_NaN(); } },
        { "an infinity", [] (auto& e) { e.value = std::numeric_limits<double>::infinity(); } },
        { "an unknown id", [] (auto& e) { e.param_id = 12345; } },
        { "another event space", [] (auto& e) { e.header.space_id = 7; } },
        { "too short for its type", [] (auto& e) { e.header.size = sizeof (clap_event_header_t); } },
        { "a modulation", [] (auto& e) { e.header.type = CLAP_EVENT_PARAM_MOD; } },
        { "a cookie that is no parameter's", [] (auto& e) { e.param_id = 12345, e.cookie = &e; } },
    };
    for (const auto& c : cases)
    {
        EventList events;
        events.add (10, depth, 0.85); // in range, and not the value it holds
        c.spoil (events.events.back());
        processWith (events);
        // Depth still has the value it started with, as none of the cases may change it. 0.5 is
        // exact in float and can be compared as it stands.
        EXPECT_EQ (valueOf (depth), 0.5) << c.what;
    }

    EventList outOfOrder;
    outOfOrder.add (200, mix, 0.7);
    outOfOrder.add (100, mix, 0.3); // early: taken where the call has got to
    processWith (outOfOrder);
    // The last event in the list wins, although its time is the earlier one. The value is kept as
    // a float, so the expectation is 0.3f: widened to double, it differs from 0.3.
    EXPECT_EQ (valueOf (mix), 0.3f);

    EventList pastTheEnd;
    // A call of 256 frames has offsets 0 to 255, so 256 is the first one outside and 756 is far
    // outside. Both changes must still be in effect when the call returns.
    pastTheEnd.add (blockSize, depth, 0.2);
    pastTheEnd.add (blockSize + 500, mix, 5.0); // beyond the range too
    processWith (pastTheEnd);
    EXPECT_EQ (valueOf (depth), 0.2f);
    EXPECT_EQ (valueOf (mix), 1.0) << "brought into the range";

    EventList inNoFrames;
    inNoFrames.add (0, depth, 0.6);
    // A call without frames has no sample to place the event at, yet the value must be taken.
    processWith (inNoFrames, 0);
    EXPECT_EQ (valueOf (depth), 0.6f);

    block.data.in_events = nullptr;
    block.data.frames_count = blockSize;
    EXPECT_EQ (instance.plugin->process (instance.plugin, &block.data), CLAP_PROCESS_CONTINUE) << "no event list";

    // Flush, as a host does between process calls, or with none at all.
    EventList flushed;
    // The first flush comes while the plug-in is started, between two process calls, and the
    // second after stop_processing. 0.25 and 0.75 are exact in float, so they need no suffix.
    flushed.add (0, depth, 0.25);
    params->flush (instance.plugin, &flushed.list, &block.outEvents);
    EXPECT_EQ (valueOf (depth), 0.25);
    instance.plugin->stop_processing (instance.plugin);
    flushed.events.back().value = 0.75;
    params->flush (instance.plugin, &flushed.list, &block.outEvents);
    EXPECT_EQ (valueOf (depth), 0.75);
    // Without either list there is nothing to read or report, and the call just has to return.
    params->flush (instance.plugin, nullptr, nullptr);
}

namespace
{
// A host's streams over bytes it owns; the input gives at most `chunk` bytes
// a call, and fails after `failAfter` bytes when that is set.
struct StreamBytes
{
    // Saving appends to `bytes` through `out`, and loading reads them from `position` through
    // `in`. Both streams carry a pointer to this object, so fill it in place and do not copy it.
    std::vector<char> bytes;
    size_t position = 0, chunk = 1 << 20, failAfter = std::numeric_limits<size_t>::max();
    clap_ostream_t out{ this,
                        [] (const clap_ostream_t* s, const void* data, std::uint64_t size) -> std::int64_t
                        {
                            auto& self = *static_cast<StreamBytes*> (s->ctx);
                            const auto* begin = static_cast<const char*> (data);
                            // Takes whatever it is given in one go and reports the full count, so
                            // a save meets no short writes here.
                            self.bytes.insert (self.bytes.end(), begin, begin + size);
                            return (std::int64_t) size;
                        } };
    clap_istream_t in{
        this,
        [] (const clap_istream_t* s, void* data, std::uint64_t size) -> std::int64_t
        {
            auto& self = *static_cast<StreamBytes*> (s->ctx);
            // Checked before the read, so a call that begins below the limit still delivers its
            // whole chunk. With chunks of 64 and a limit of 100, two reads succeed, the position
            // is 128, and the third returns -1.
            if (self.position >= self.failAfter)
                return -1;
            // The smallest of what is asked for, the chunk and what is left. At the end that is 0,
            // which CLAP reads as the end of the stream, as opposed to -1 for an error.
            const auto count = std::min<size_t> ({ (size_t) size, self.chunk, self.bytes.size() - self.position });
            // An empty vector may have a null data pointer, and memcpy must not be given one even
            // for zero bytes.
            if (count > 0)
                std::memcpy (data, self.bytes.data() + self.position, count);
            self.position += count;
            return (std::int64_t) count;
        }
    };
};

std::vector<char> saveClap (const ClapInstance& instance)
{
    StreamBytes stream;
    const auto* state = instance.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    // A failed save marks the test as failed but does not stop it; the bytes written until then
    // are returned.
    EXPECT_TRUE (state != nullptr && state->save (instance.plugin, &stream.out));
    return stream.bytes;
}

// The bytes come by value and are moved into the stream, so a caller can load the same state
// again. The plug-in must offer the state extension; saveClap is where that is checked.
bool loadClap (const ClapInstance& instance, std::vector<char> bytes, size_t chunk = 1 << 20,
               size_t failAfter = std::numeric_limits<size_t>::max())
{
    StreamBytes stream;
    stream.bytes = std::move (bytes);
    stream.chunk = chunk;
    stream.failAfter = failAfter;
    return instance.extension<clap_plugin_state_t> (CLAP_EXT_STATE)->load (instance.plugin, &stream.in);
}

// Sets a plain value without activating or processing, which is why the state tests need no more
// than init. The list for the plug-in's own events is null here.
void setThroughFlush (const ClapInstance& instance, clap_id id, double value)
{
    EventList events;
    events.add (0, id, value);
    instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS)->flush (instance.plugin, &events.list, nullptr);
}
} // namespace

// The state is the VST3 module's, byte for byte, in both directions: a
// project moves between formats by copying it.
TEST (ClapModule, stateIsTheVst3ModulesStateByteForByte)
{
    module_host::HostedModule vst3;
    ASSERT_EQ (vst3.load (OSTREL_VST3_MODULE), "");
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    ASSERT_TRUE (instance.plugin->init (instance.plugin));

    const auto vst3State = [&]
    {
        module_host::BufferStream stream;
        EXPECT_EQ (vst3.component->getState (&stream), Steinberg::kResultOk);
        return stream.data();
    };
    EXPECT_EQ (saveClap (instance), vst3State()) << "at the defaults";
    // Two saves of an unchanged instance must agree to the byte, or the comparisons below would
    // say nothing about the two formats.
    EXPECT_EQ (saveClap (instance), saveClap (instance)) << "reproducible";

    // Moved values and the bypass: CLAP -> VST3 -> CLAP.
    setThroughFlush (instance, module_host::vstId ("depth"), 0.9);
    // 1500 lies inside a skewed range and not at one of its ends, so the state also has to carry a
    // value whose conversion is not trivial.
    setThroughFlush (instance, module_host::vstId ("split2"), 1500.0);
    setThroughFlush (instance, bypassId, 1.0);
    const auto moved = saveClap (instance);
    // Shows that the changes reached the saved state. Without it, the transfer below could pass
    // with two default states.
    ASSERT_NE (moved, vst3State());
    // The VST3 module loads the bytes and is asked for its state again. Equal bytes mean that it
    // understood them and kept them all.
    module_host::BufferStream toVst3 (moved);
    ASSERT_EQ (vst3.component->setState (&toVst3), Steinberg::kResultOk);
    EXPECT_EQ (vst3State(), moved);

    ClapInstance other (module, host);
    ASSERT_TRUE (other.plugin->init (other.plugin));
    // Three bytes a call forces the loader to keep reading until the stream reports its end. The
    // bytes come from the VST3 module's getState and go into a second instance that has not been
    // changed.
    ASSERT_TRUE (loadClap (other, vst3State(), 3)) << "read three bytes at a time";
    EXPECT_EQ (saveClap (other), moved);
    double bypass = 0.0;
    other.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS)->get_value (other.plugin, bypassId, &bypass);
    EXPECT_EQ (bypass, 1.0);
}

// Empty, random, damaged, oversized or failing streams are refused with
// false and change nothing.
TEST (ClapModule, refusesDamagedStatesAndKeepsItsOwn)
{
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    ASSERT_TRUE (instance.plugin->init (instance.plugin));
    setThroughFlush (instance, module_host::vstId ("mix"), 0.3);
    // This snapshot serves twice: the damaged states are made from it, and the instance must still
    // save exactly these bytes after each refusal.
    const auto own = saveClap (instance);

    std::vector<char> random (700);
    // A fixed formula gives the same bytes on each run, starting 13, 151, so a failure can be
    // repeated.
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = char ((i * 7919u + 13u) % 251u);
    auto trailerTooLarge = own;
    // The eight bytes beginning 23 before the end are overwritten with 0x7f. Read as a 64-bit
    // number they are about 9.2e18 in either byte order, and positive if signed. The state must be
    // at least 23 bytes long for this.
    const auto markAt = trailerTooLarge.size() - 15 - 8;
    for (size_t i = 0; i < 8; ++i)
        trailerTooLarge[markAt + i] = char (0x7f);
    auto truncated = own;
    // Keeps the first 40 and the last 40 bytes, so the beginning and the end look right and what
    // is missing lies between them.
    truncated.erase (truncated.begin() + 40, truncated.end() - 40);
    auto foreignRoot = own;
    const auto root = std::search (foreignRoot.begin(), foreignRoot.end(), std::begin ("OstrelVeruri"),
                                   std::end ("OstrelVeruri") - 1);
    // The search must succeed before the byte is written, since end() cannot be written through.
    // One letter changes and the length stays the same, so any size stored in the state remains
    // correct.
    ASSERT_NE (root, foreignRoot.end());
    *root = 'X';
    // 4 MiB of spaces, which at 64 bytes a call would take 65536 reads to take in completely.
    const std::vector<char> oversized (4 << 20, ' ');

    struct Case
    {
        const char* what;
        std::vector<char> bytes;
        // By default the stream does not fail; the last case sets a limit.
        size_t failAfter = std::numeric_limits<size_t>::max();
    };
    const Case cases[] = {
        { "empty", {} },
        { "random bytes", random },
        { "a trailer larger than the state", trailerTooLarge },
        { "cut in the middle", truncated },
        { "another plug-in's root", foreignRoot },
        { "larger than any state", oversized },
        { "a stream that fails halfway", own, own.size() / 2 },
    };
    // All cases share one instance, and its state is saved again after each, so a load that
    // applied some values before it gave up would be noticed.
    for (const auto& c : cases)
    {
        EXPECT_FALSE (loadClap (instance, c.bytes, 64, c.failAfter)) << c.what;
        EXPECT_EQ (saveClap (instance), own) << c.what;
    }
    // After all the refusals an undamaged state still loads, which shows that the bytes and the
    // stream were the reason and not the instance.
    EXPECT_TRUE (loadClap (instance, own, 1)) << "its own state, a byte at a time";
}

#if OSTREL_COUNT_ALLOCATIONS
// The audio thread's call allocates nothing and takes no lock of ours: with
// parameter changes at offsets, a bypass span, and calls longer than the
// largest block announced (the framework's callback lock, which every
// wrapper takes, and its listener lock for a changed value are the only ones).
TEST (ClapModule, processAllocatesNothing)
{
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    // 128 frames are announced and the calls below have 512, so the plug-in meets four times its
    // largest block while the allocations are counted.
    ASSERT_TRUE (startUp (instance.plugin, 128));

    // Every call changes two parameters (alternately up and down) and the
    // bypass twice, at offsets inside the call.
    ClapStereoBlock block (512);
    // Both lists are filled before counting starts, because adding events allocates.
    EventList events[2];
    for (int i = 0; i < 2; ++i)
    {
        // The two lists hold different values for depth and rate, so alternating them makes each
        // call a real change. The bypass goes on at 300 and off at 450 in both, so each call
        // begins and ends without it.
        events[i].add (10, module_host::vstId ("depth"), i == 0 ? 0.8 : 0.2);
        events[i].add (300, bypassId, 1.0);
        events[i].add (400, module_host::vstId ("rate"), i == 0 ? 2.0 : 1.0);
        events[i].add (450, bypassId, 0.0);
    }
    fillSignal (block.inL.data(), block.inR.data(), 512, 0);
    // The uncounted first call uses the second list, so that the first counted one, which uses the
    // first list, already brings new values.
    block.data.in_events = &events[1].list;
    ASSERT_EQ (instance.plugin->process (instance.plugin, &block.data), CLAP_PROCESS_CONTINUE); // may set up

    // The loop holds process calls and no assertions, so the test framework's own allocations
    // cannot enter the count.
    const allocation_counter::Window window;
    for (int i = 0; i < 8; ++i)
    {
        block.data.in_events = &events[i % 2].list;
        instance.plugin->process (instance.plugin, &block.data);
    }
    // Read before the expectations run, for the same reason. The 290 frames from 10 to 300 split
    // into 128, 128 and 34, which makes seven parts a call, and eight calls come to 8 * (7 + 4) =
    // 88 locks.
    const auto counted = window.counted();
    EXPECT_EQ (counted.allocations, 0u);
    EXPECT_EQ (counted.frees, 0u);
    // Parts: 0-10, 10-300 in three, 300-400, 400-450 and 450-512, the
    // callback lock each; and for each of the two changed values the
    // framework's two listener locks (the parameter's and the value tree
    // state's). No lock of ours.
    EXPECT_EQ (counted.mutexLocks, 8u * (7u + 2u * 2u));
}
#endif

namespace
{
// The signal through the VST3 module with the given bus widths (the left
// channel feeds a mono input), both output channels in order.
std::vector<float> renderThroughVst3Buses (Steinberg::Vst::SpeakerArrangement inputs,
                                           Steinberg::Vst::SpeakerArrangement outputs)
{
    using namespace Steinberg;
    module_host::HostedModule vst3;
    // The bus widths have to be agreed before the setup and activation below. An empty string from
    // load means success.
    if (! vst3.load (OSTREL_VST3_MODULE).empty() ||
        vst3.processor->setBusArrangements (&inputs, 1, &outputs, 1) != kResultOk)
        return {};
    vst3.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    vst3.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    Vst::ProcessSetup setup{ Vst::kRealtime, Vst::kSample32, (int32) blockSize, sampleRate };
    // Setup, activation and the start of processing follow in this order, and the end of the
    // function undoes the last two in reverse.
    vst3.processor->setupProcessing (setup);
    vst3.component->setActive (true);
    vst3.processor->setProcessing (true);

    const auto inChannels = Vst::SpeakerArr::getChannelCount (inputs),
               outChannels = Vst::SpeakerArr::getChannelCount (outputs);
    // Both channels get buffers whatever the width, because fillSignal writes two. numChannels
    // tells the module how many to use, so with a mono input the right signal is left unread.
    std::vector<float> inL (blockSize), inR (blockSize), outL (blockSize), outR (blockSize);
    float* in[] = { inL.data(), inR.data() };
    float* out[] = { outL.data(), outR.data() };
    Vst::AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = inChannels;
    inBus.channelBuffers32 = in;
    outBus.numChannels = outChannels;
    outBus.channelBuffers32 = out;
    // No points are added, so the module plays at its defaults, as the CLAP does in
    // renderThroughClapPorts.
    module_host::ParameterChanges changes, outChanges;
    Vst::ProcessData data{};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = (int32) blockSize;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &changes;
    data.outputParameterChanges = &outChanges;

    std::vector<float> rendered;
    for (std::uint32_t done = 0; done < blocks * blockSize; done += blockSize)
    {
        fillSignal (inL.data(), inR.data(), blockSize, done);
        if (vst3.processor->process (data) != kResultOk)
            return {};
        rendered.insert (rendered.end(), outL.begin(), outL.end());
        // A mono output adds 16384 samples to the render and a stereo one 32768, with the channels
        // alternating block by block.
        if (outChannels == 2)
            rendered.insert (rendered.end(), outR.begin(), outR.end());
    }
    vst3.processor->setProcessing (false);
    vst3.component->setActive (false);
    return rendered;
}

std::vector<float> renderThroughClapPorts (clap_id config, std::uint32_t outputs)
{
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    const auto* ports = instance.plugin != nullptr
                            ? instance.extension<clap_plugin_audio_ports_config_t> (CLAP_EXT_AUDIO_PORTS_CONFIG)
                            : nullptr;
    // startUp cannot be used here, since the configuration must be selected after init and before
    // activation. The chain tests `ports` first and goes no further than the first step that
    // fails.
    if (ports == nullptr || ! instance.plugin->init (instance.plugin) || ! ports->select (instance.plugin, config) ||
        ! instance.plugin->activate (instance.plugin, sampleRate, 1, blockSize) ||
        ! instance.plugin->start_processing (instance.plugin))
        return {};
    ClapStereoBlock block (blockSize);
    // Configuration 0 has a stereo input and the other two a mono one, in agreement with the table
    // in the test below. The block keeps its pointers and merely declares fewer channels.
    block.input.channel_count = config == 0 ? 2 : 1;
    block.output.channel_count = outputs;
    std::vector<float> rendered;
    for (std::uint32_t done = 0; done < blocks * blockSize; done += blockSize)
    {
        fillSignal (block.inL.data(), block.inR.data(), blockSize, done);
        if (instance.plugin->process (instance.plugin, &block.data) != CLAP_PROCESS_CONTINUE)
            return {};
        rendered.insert (rendered.end(), block.outL.begin(), block.outL.end());
        if (outputs == 2)
            rendered.insert (rendered.end(), block.outR.begin(), block.outR.end());
    }
    return rendered;
}
} // namespace

// Stereo to stereo, mono to mono and mono to stereo, as the VST3 module takes
// them: chosen while inactive, described by the audio ports, and sounding as
// the VST3 module does with those buses.
TEST (ClapModule, offersTheVst3ModulesChannelConfigurations)
{
    using namespace Steinberg::Vst;
    struct Case
    {
        // Serves as the id to select and also as the index to ask for, so the plug-in has to
        // number its configurations 0, 1 and 2 in this order.
        clap_id config;
        SpeakerArrangement inputs, outputs;
        std::uint32_t inChannels, outChannels;
    };
    const Case cases[] = {
        { 0, SpeakerArr::kStereo, SpeakerArr::kStereo, 2, 2 },
        { 1, SpeakerArr::kMono, SpeakerArr::kMono, 1, 1 },
        { 2, SpeakerArr::kMono, SpeakerArr::kStereo, 1, 2 },
    };

    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    // This instance stays inactive until the end of the test, because a configuration cannot be
    // selected while it is active. The renders in the loop use instances of their own.
    ASSERT_TRUE (instance.plugin->init (instance.plugin));
    const auto* configs = instance.extension<clap_plugin_audio_ports_config_t> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    const auto* ports = instance.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (configs, nullptr);
    ASSERT_EQ (configs->count (instance.plugin), std::size (cases));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.config);
        clap_audio_ports_config_t config{};
        ASSERT_TRUE (configs->get (instance.plugin, c.config, &config));
        EXPECT_EQ (config.id, c.config);
        EXPECT_EQ (config.main_input_channel_count, c.inChannels);
        EXPECT_EQ (config.main_output_channel_count, c.outChannels);

        ASSERT_TRUE (configs->select (instance.plugin, c.config));
        // Asked for after the selection, so the ports have to describe the configuration just
        // chosen and not the one before.
        clap_audio_port_info_t in{}, out{};
        ASSERT_TRUE (ports->get (instance.plugin, 0, true, &in));
        ASSERT_TRUE (ports->get (instance.plugin, 0, false, &out));
        EXPECT_EQ (in.channel_count, c.inChannels);
        EXPECT_EQ (out.channel_count, c.outChannels);
        EXPECT_STREQ (out.port_type, c.outChannels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO);
        // Equal widths allow one buffer to serve as input and output, so the ports name each
        // other. From mono to stereo they cannot, and the pair must be the invalid id.
        EXPECT_EQ (in.in_place_pair, c.inChannels == c.outChannels ? out.id : CLAP_INVALID_ID);

        const auto vst3 = renderThroughVst3Buses (c.inputs, c.outputs);
        ASSERT_EQ (vst3.size(), size_t (c.outChannels * blocks * blockSize));
        EXPECT_EQ (renderThroughClapPorts (c.config, c.outChannels), vst3);
    }

    // With three configurations, 3 is the first number past the end, both as an id and as an
    // index.
    EXPECT_FALSE (configs->select (instance.plugin, 3)) << "no such configuration";
    clap_audio_ports_config_t none{};
    EXPECT_FALSE (configs->get (instance.plugin, 3, &none));
    // Configuration 1 was accepted in the loop, so what refuses it now is the activation.
    ASSERT_TRUE (instance.plugin->activate (instance.plugin, sampleRate, 1, blockSize));
    EXPECT_FALSE (configs->select (instance.plugin, 1)) << "while active";
}

namespace
{
// The factory bank's table, read here: each preset's name, category and its
// values by parameter identifier.
struct BankPreset
{
    std::string name, category;
    std::map<std::string, double> values;
};

std::string trimmed (const std::string& text)
{
    // Text of nothing but spaces and tabs has no first character to keep and gives an empty
    // string. For two spaces, Slow Swirl and one more space, the positions are 2 and 11, so 10
    // characters are kept.
    const auto first = text.find_first_not_of (" \t"), last = text.find_last_not_of (" \t");
    return first == std::string::npos ? std::string() : text.substr (first, last - first + 1);
}

std::vector<BankPreset> factoryBank ()
{
    // A file that cannot be opened gives no lines and so an empty bank, which the test's check on
    // the number of presets catches.
    std::ifstream file (OSTREL_FACTORY_BANK);
    std::vector<std::string> header;
    std::vector<BankPreset> presets;
    for (std::string line; std::getline (file, line);)
    {
        // Blank lines are skipped, and so are comments, but a # counts only as the very first
        // character of the line.
        if (line.empty() || line[0] == '#' || trimmed (line).empty())
            continue;
        std::vector<std::string> cells;
        std::stringstream row (line);
        for (std::string cell; std::getline (row, cell, '|');)
            cells.push_back (trimmed (cell));
        // The first line that is not skipped names the columns, and the later ones are read
        // against it.
        if (header.empty())
        {
            header = cells;
            continue;
        }
        // The first two columns are name and category, and the rest are values under their
        // column's name. A missing cell, a cell beyond the header or one that is not a number
        // throws, and GoogleTest reports the exception as a failure.
        BankPreset preset{ cells.at (0), cells.at (1), {} };
        for (size_t i = 2; i < cells.size(); ++i)
            preset.values[header.at (i)] = std::stod (cells[i]);
        presets.push_back (preset);
    }
    return presets;
}

// An indexer and a metadata receiver that write down what the provider says.
struct Crawl
{
    // The entries are copied, but the strings they point at are still the provider's, so those
    // must not be followed once it is destroyed.
    std::vector<clap_preset_discovery_location_t> locations;
    struct Found
    {
        // These are copies of the provider's strings, so the presets can be used after the
        // provider is gone, as the loading half of the test does.
        std::string name, key, category;
        std::vector<std::string> pluginIds;
        std::uint32_t flags = 0;
    };
    std::vector<Found> presets;

    // Filled by position, so the callbacks must stay in the order the structure declares them.
    // Both this and the receiver point back at the Crawl object, which therefore must not be
    // copied.
    clap_preset_discovery_indexer_t indexer{
        CLAP_VERSION,
        "crawl",
        "Tamrow Audio",
        "",
        "1",
        this,
        [] (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_filetype_t*) { return true; },
        [] (const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_location_t* location)
        {
            static_cast<Crawl*> (i->indexer_data)->locations.push_back (*location);
            return true;
        },
        [] (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*) { return true; },
        [] (const clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; },
    };

    static Crawl& of (const clap_preset_discovery_metadata_receiver_t* r)
    {
        return *static_cast<Crawl*> (r->receiver_data);
    }

    // Presets arrive as a sequence of calls: one opens a new entry, and those after it fill in the
    // latest. An id, a flag or a category is thus only valid after a preset has been opened.
    clap_preset_discovery_metadata_receiver_t receiver{
        this,
        [] (const clap_preset_discovery_metadata_receiver_t*, std::int32_t, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* key)
        {
            of (r).presets.push_back ({ name, key, "", {}, 0 });
            return true;
        },
        [] (const clap_preset_discovery_metadata_receiver_t* r, const clap_universal_plugin_id_t* id)
        { of (r).presets.back().pluginIds.push_back (std::string (id->abi) + ":" + id->id); },
        [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver_t* r, std::uint32_t flags)
        { of (r).presets.back().flags = flags; },
        [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver_t*, clap_timestamp, clap_timestamp) {},
        [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver_t* r, const char* key, const char* value)
        {
            // The category arrives as extra information under this key; other keys are ignored.
            if (std::string (key) == "category")
                of (r).presets.back().category = value;
        },
    };
};

// A host that offers preset-load and params, and writes down their calls.
struct PresetHost
{
    ClapTestHost host;
    std::vector<std::string> loaded, failed;
    int rescans = 0;
    // The plug-in reports the outcome of a load here. A failed load may have had no key, so null
    // is written down as <null>.
    clap_host_preset_load_t presetLoad{
        [] (const clap_host_t* h, std::uint32_t, const char*, const char* key, std::int32_t, const char*)
        { self (h).failed.push_back (key != nullptr ? key : "<null>"); },
        [] (const clap_host_t* h, std::uint32_t, const char*, const char* key) { self (h).loaded.push_back (key); },
    };
    clap_host_params_t params{
        [] (const clap_host_t* h, std::uint32_t flags)
        {
            // The flags are a set of bits, so a rescan counts when it includes the values,
            // whatever else it asks for.
            if ((flags & CLAP_PARAM_RESCAN_VALUES) != 0)
                ++self (h).rescans;
        },
        [] (const clap_host_t*, clap_id, std::uint32_t) {},
        [] (const clap_host_t*) {},
    };

    PresetHost()
    {
        // The extensions are in place when the constructor ends, so the plug-in finds them however
        // early it asks.
        host.extensions[CLAP_EXT_PRESET_LOAD] = &presetLoad;
        host.extensions[CLAP_EXT_PARAMS] = &params;
        host.owner = this;
    }

    static PresetHost& self (const clap_host_t* h)
    {
        // host_data already belongs to ClapTestHost, whose extension lookup needs it, so the way
        // back here takes two steps: first to that host and then to its owner.
        return *static_cast<PresetHost*> (static_cast<ClapTestHost*> (h->host_data)->owner);
    }
};
} // namespace

// A host's preset browser crawls the factory presets from inside the plug-in
// and loads each one: every preset of the bank, with its category, for this
// plug-in, and its values once loaded.
TEST (ClapModule, presetBrowsersFindAndLoadTheFactoryPresets)
{
    ClapModule module;
    // Discovery comes straight from the module's entry, and the crawl works without any plug-in
    // instance.
    const auto* discovery = static_cast<const clap_preset_discovery_factory_t*> (
        module.entry->get_factory (CLAP_PRESET_DISCOVERY_FACTORY_ID));
    ASSERT_NE (discovery, nullptr);
    // Both ids, the current one and the compatible one, must lead to the very same factory.
    EXPECT_EQ (module.entry->get_factory (CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT), discovery);
    ASSERT_EQ (discovery->count (discovery), 1u);
    const auto* described = discovery->get_descriptor (discovery, 0);
    ASSERT_NE (described, nullptr);
    EXPECT_EQ (discovery->get_descriptor (discovery, 1), nullptr);

    Crawl crawl;
    EXPECT_EQ (discovery->create (discovery, &crawl.indexer, "another.provider"), nullptr);
    const auto* provider = discovery->create (discovery, &crawl.indexer, described->id);
    ASSERT_NE (provider, nullptr);
    // The provider declares its locations to the indexer during init, so the list is filled by
    // this call and can be checked after it.
    ASSERT_TRUE (provider->init (provider));
    ASSERT_EQ (crawl.locations.size(), 1u);
    EXPECT_EQ (crawl.locations[0].kind, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN);
    // Presets inside the plug-in have no path, so the location is null, and null is passed again
    // when they are read and loaded.
    EXPECT_EQ (crawl.locations[0].location, nullptr);
    ASSERT_TRUE (provider->get_metadata (provider, crawl.locations[0].kind, nullptr, &crawl.receiver));
    // A file is not a location this provider declared. If it reported presets all the same, the
    // count below would no longer match the bank.
    EXPECT_FALSE (provider->get_metadata (provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/tmp", &crawl.receiver));
    provider->destroy (provider);

    const auto bank = factoryBank();
    ASSERT_EQ (bank.size(), 16u);
    ASSERT_EQ (crawl.presets.size(), bank.size());
    // Sets of pairs leave the order of the presets open but keep each category tied to its name.
    std::set<std::pair<std::string, std::string>> crawled, tabled;
    for (const auto& found : crawl.presets)
    {
        crawled.insert ({ found.name, found.category });
        EXPECT_EQ (found.pluginIds, std::vector<std::string>{ "clap:com.tamrow-audio.ostrel-veruri" });
        EXPECT_EQ (found.flags, (std::uint32_t) CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
    }
    for (const auto& preset : bank)
        tabled.insert ({ preset.name, preset.category });
    EXPECT_EQ (crawled, tabled);

    // Loading every preset found.
    PresetHost host;
    // The host is declared before the instance and so outlives it, since the plug-in holds
    // callbacks into it.
    ClapInstance instance (module, host.host);
    ASSERT_TRUE (instance.plugin->init (instance.plugin));
    const auto* load = instance.extension<clap_plugin_preset_load_t> (CLAP_EXT_PRESET_LOAD);
    const auto* params = instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    ASSERT_NE (load, nullptr);
    for (const auto& found : crawl.presets)
    {
        SCOPED_TRACE (found.name);
        // The key is the one the crawl received, so this also shows that the keys found by
        // browsing are the keys loading accepts.
        ASSERT_TRUE (
            load->from_location (instance.plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, found.key.c_str()));
        const auto& preset =
            *std::find_if (bank.begin(), bank.end(), [&] (const auto& p) { return p.name == found.name; });
        for (const auto& [identifier, expected] : preset.values)
        {
            double value = -1.0;
            ASSERT_TRUE (params->get_value (instance.plugin, module_host::vstId (identifier.c_str()), &value));
            // The tolerance is 0.001 for values up to 1 in size and a thousandth of the value
            // above that, so an expected 3000 may be off by 3.
            EXPECT_NEAR (value, expected, 1.0e-3 * std::max (1.0, std::abs (expected))) << identifier;
        }
    }
    // Each load has to tell the host twice, once that the preset is loaded and once that the
    // values need reading again.
    EXPECT_EQ (host.loaded.size(), crawl.presets.size());
    EXPECT_EQ (host.rescans, (int) crawl.presets.size());

    // Three refusals: an unknown key, a location of the wrong kind, and no key. Each must reach
    // the host's error callback in this order, and since the list is compared as a whole, the
    // successful loads before must not have reported any error.
    EXPECT_FALSE (
        load->from_location (instance.plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "No Such Preset"));
    EXPECT_FALSE (load->from_location (instance.plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/tmp/x", "Slow Swirl"));
    EXPECT_FALSE (load->from_location (instance.plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr));
    EXPECT_EQ (host.failed, (std::vector<std::string>{ "No Such Preset", "Slow Swirl", "<null>" }));
}
