// The built LV2 plug-in in the hosts that offer little: without options or a
// bounded block length, with runs longer than any block it was told of, and
// with ports left unconnected. Loaded with dlopen as an LV2 host loads it.
#include "AllocationCounter.h"
#include "Lv2Host.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The plug-in's ports, in the order its description gives them.
enum Port : uint32_t
{
    audioInLeft,
    audioInRight,
    audioOutLeft,
    audioOutRight,
    eventsIn,
    eventsOut,
    latency,
    freeWheeling,
    enabled
};

constexpr uint32_t eventCapacity = 16384;
constexpr float unconnectedMark = -12345.0f;

// One instance, its buffers and which of its ports the host connected.
class Runner
{
public:
    explicit Runner (const Lv2Offer& offer = {}) :
        host (offer), chunk (host.map (LV2_ATOM__Chunk)), sequenceType (host.map (LV2_ATOM__Sequence))
    {
        lv2_atom_forge_init (&forge, static_cast<LV2_URID_Map*> (host.mapFeature()->data));
        clearEvents();
        // As hosts do before they run it.
        if (ready())
            host.plugin()->activate (host.pluginHandle());
    }

    ~Runner()
    {
        if (ready())
            host.plugin()->deactivate (host.pluginHandle());
    }

    bool ready () const { return host.pluginHandle() != nullptr; }

    // Connects every port, each audio port to its own buffer of `frames`,
    // then disconnects those named, as a host that connected them once and
    // then took them away; their buffers hold a mark the plug-in must leave.
    void connectAllBut (std::vector<Port> left, uint32_t frames)
    {
        const auto connected = [&] (Port port) { return std::find (left.begin(), left.end(), port) == left.end(); };
        for (auto* channel : { &inL, &inR, &outL, &outR })
            channel->assign (frames, 0.0f);
        float* audio[] = { inL.data(), inR.data(), outL.data(), outR.data() };
        void* others[] = { inputSequence.data(), outputSequence.data(), &latencyValue, &freeWheelingValue,
                           &enabledValue };
        for (uint32_t port = audioInLeft; port <= audioOutRight; ++port)
            connect (port, audio[port]);
        for (uint32_t port = eventsIn; port <= enabled; ++port)
            connect (port, others[port - eventsIn]);
        for (auto port : left)
        {
            connect (port, nullptr);
            if (port == audioOutLeft || port == audioOutRight)
                std::fill_n (audio[port], frames, unconnectedMark);
        }
        silentInput = ! connected (audioInLeft);
    }

    // Sets a parameter, in plain units, through the next run's events.
    void sendParameter (const char* identifier, float value)
    {
        const auto property = host.map ((std::string (OSTREL_LV2_URI ":") + identifier).c_str());
        const auto set = host.map (LV2_PATCH__Set), key = host.map (LV2_PATCH__property),
                   valueKey = host.map (LV2_PATCH__value);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (inputSequence.data()),
                                   inputSequence.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame sequence, object;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, set);
        lv2_atom_forge_key (&forge, key);
        lv2_atom_forge_urid (&forge, property);
        lv2_atom_forge_key (&forge, valueKey);
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
        lv2_atom_forge_pop (&forge, &sequence);
    }

    // What the plug-in wrote into its event output in the last run.
    const LV2_Atom& events () const { return *reinterpret_cast<const LV2_Atom*> (outputSequence.data()); }
    LV2_URID map (const char* uri) { return host.map (uri); }

    void deactivateAndActivate ()
    {
        host.plugin()->deactivate (host.pluginHandle());
        host.plugin()->activate (host.pluginHandle());
    }

    // Runs `frames` of the two-tone signal from `start` (or of silence), in
    // one call; the events sent for it are taken away after it.
    void run (uint32_t start, uint32_t frames, bool silence = false)
    {
        for (uint32_t i = 0; i < frames && i < inL.size(); ++i)
        {
            const auto t = double (start + i) / 48000.0;
            inL[i] = silence
                         ? 0.0f
                         : float (0.5 * std::sin (2.0 * M_PI * 220.0 * t) + 0.2 * std::sin (2.0 * M_PI * 3100.0 * t));
            inR[i] = silence
                         ? 0.0f
                         : float (0.4 * std::sin (2.0 * M_PI * 331.0 * t) + 0.2 * std::sin (2.0 * M_PI * 7300.0 * t));
        }
        auto* out = reinterpret_cast<LV2_Atom*> (outputSequence.data());
        *out = { eventCapacity - uint32_t (sizeof (LV2_Atom)), chunk };
        host.plugin()->run (host.pluginHandle(), frames);
        clearEvents();
    }

    // `total` frames of both output channels, run in calls of `perRun`; a
    // parameter sent before is taken in the first.
    std::vector<float> render (uint32_t total, uint32_t perRun, bool connect = true)
    {
        if (connect)
            connectAllBut ({}, perRun);
        std::vector<float> rendered;
        for (uint32_t done = 0; done < total; done += perRun)
        {
            run (done, perRun);
            rendered.insert (rendered.end(), outL.begin(), outL.end());
            rendered.insert (rendered.end(), outR.begin(), outR.end());
        }
        return rendered;
    }

    std::vector<float> inL, inR, outL, outR;
    bool silentInput = false;

private:
    void connect (uint32_t port, void* data) { host.plugin()->connect_port (host.pluginHandle(), port, data); }

    void clearEvents ()
    {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (inputSequence.data());
        sequence->atom = { sizeof (LV2_Atom_Sequence_Body), sequenceType };
        sequence->body = { 0, 0 };
    }

    Lv2Host host;
    const LV2_URID chunk, sequenceType; // mapped here: the runs allocate nothing of the host's
    LV2_Atom_Forge forge{};
    std::vector<uint64_t> inputSequence = std::vector<uint64_t> (512, 0); // 8-byte aligned, as atoms are
    std::vector<char> outputSequence = std::vector<char> (eventCapacity, 0);
    float latencyValue = -1.0f, freeWheelingValue = 0.0f, enabledValue = 1.0f;
};

// Both channels, channel by channel for each run of `perRun`, put back in
// time order so renders made in runs of different lengths compare.
std::vector<float> inTimeOrder (const std::vector<float>& rendered, uint32_t perRun)
{
    std::vector<float> left, right;
    for (size_t run = 0; run < rendered.size(); run += 2 * perRun)
    {
        left.insert (left.end(), rendered.begin() + long (run), rendered.begin() + long (run + perRun));
        right.insert (right.end(), rendered.begin() + long (run + perRun), rendered.begin() + long (run + 2 * perRun));
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max (largest, std::abs (double (a[i]) - double (b[i])));
    return largest;
}

constexpr uint32_t totalFrames = 16384;
} // namespace

// Whatever a host offers beyond the URID map, the plug-in instantiates and
// sounds as it does in a host that offers everything and runs it in blocks
// of the length it announced, also when the host runs it in one long call.
TEST (Lv2SimpleHosts, instantiateWithWhatTheHostOffersAndSoundTheSame)
{
    Runner reference;
    ASSERT_TRUE (reference.ready());
    const auto expected = inTimeOrder (reference.render (totalFrames, 512), 512);

    struct Case
    {
        const char* host;
        Lv2Offer offer;
        uint32_t perRun;
    };
    const Case cases[] = {
        { "every feature, runs of 4096 past the announced 512", {}, 4096 },
        { "the URID map alone (a simple bench)", { OSTREL_LV2_BINARY, true, false, false, 0, 0 }, 16384 },
        { "options with maxBlockLength, no bound (a file renderer)",
          { OSTREL_LV2_BINARY, true, true, false, 300, 0 },
          1024 },
        { "options giving only a nominalBlockLength", { OSTREL_LV2_BINARY, true, true, false, 0, 300 }, 2048 },
        { "options holding no block length", { OSTREL_LV2_BINARY, true, true, true, 0, 0 }, 8192 },
        { "a maxBlockLength far past any real block", { OSTREL_LV2_BINARY, true, true, true, 1 << 30, 0 }, 16384 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.host);
        Runner runner (c.offer);
        ASSERT_TRUE (runner.ready());
        const auto rendered = inTimeOrder (runner.render (totalFrames, c.perRun), c.perRun);
        ASSERT_EQ (rendered.size(), expected.size());
        EXPECT_LT (largestDifference (rendered, expected), 1.0e-6);
    }

    // Without the URID map it cannot read a single event: refused.
    EXPECT_FALSE (Runner ({ OSTREL_LV2_BINARY, false, true, true, 512, 0 }).ready());
}

// A host that offers every feature gets exactly what the framework's own
// wrapper gave it.
TEST (Lv2SimpleHosts, aHostOfferingEverythingHearsWhatItHeardBefore)
{
    Runner mended, unmended ({ OSTREL_UNMENDED_LV2_BINARY });
    ASSERT_TRUE (mended.ready());
    ASSERT_TRUE (unmended.ready());
    EXPECT_EQ (mended.render (totalFrames, 512), unmended.render (totalFrames, 512));
}

// The framework's wrapper would refuse hosts that offer less.
TEST (Lv2SimpleHosts, theFrameworksWrapperRefusesThemNegativeControl)
{
    EXPECT_FALSE (Runner ({ OSTREL_UNMENDED_LV2_BINARY, true, false, false, 0, 0 }).ready());
    EXPECT_FALSE (Runner ({ OSTREL_UNMENDED_LV2_BINARY, true, true, false, 256, 0 }).ready());
}

#if OSTREL_COUNT_ALLOCATIONS
// A run longer than the block prepared for is cut into parts of it: the
// audio thread allocates nothing, where the framework's wrapper grew its
// buffer to the run.
TEST (Lv2SimpleHosts, longRunsAllocateNothing)
{
    const auto allocationsOfLongRuns = [] (const char* binary)
    {
        Runner runner ({ binary, true, true, true, 256, 0 });
        EXPECT_TRUE (runner.ready());
        if (! runner.ready())
            return std::uint64_t{ 0 };
        runner.connectAllBut ({}, 4096);
        runner.run (0, 256); // the first run may set things up
        runner.run (256, 256);
        const allocation_counter::Window window;
        for (uint32_t i = 0; i < 4; ++i)
            runner.run (512 + i * 4096, 4096);
        return window.counted().allocations;
    };

    EXPECT_EQ (allocationsOfLongRuns (OSTREL_LV2_BINARY), 0u);
    EXPECT_GT (allocationsOfLongRuns (OSTREL_UNMENDED_LV2_BINARY), 0u) << "negative control";
}
#endif

// Ports a host leaves unconnected: no crash, silence for a missing input,
// and what is connected is written.
TEST (Lv2SimpleHosts, unconnectedPortsAreTolerated)
{
    struct Case
    {
        const char* host;
        std::vector<Port> left;
    };
    const Case cases[] = {
        { "nothing connected",
          { audioInLeft, audioInRight, audioOutLeft, audioOutRight, eventsIn, eventsOut, latency, freeWheeling,
            enabled } },
        { "no event output", { eventsOut } },
        { "no event ports", { eventsIn, eventsOut } },
        { "no audio input", { audioInLeft, audioInRight } },
        { "the right output missing", { audioOutRight } },
        { "no control ports", { latency, freeWheeling, enabled } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.host);
        Runner runner;
        ASSERT_TRUE (runner.ready());
        runner.connectAllBut (c.left, 2048); // runs past the block it was told of, too
        for (uint32_t start = 0; start < 8192; start += 2048)
            runner.run (start, 2048);

        const auto left = [&] (Port port) { return std::find (c.left.begin(), c.left.end(), port) != c.left.end(); };
        for (const auto* channel : { &runner.outL, &runner.outR })
        {
            if (left (channel == &runner.outL ? audioOutLeft : audioOutRight))
            {
                EXPECT_TRUE (std::all_of (channel->begin(), channel->end(),
                                          [] (float sample) { return sample == unconnectedMark; }))
                    << "the buffer of an output the host disconnected was written";
                continue;
            }
            double energy = 0.0;
            for (auto sample : *channel)
            {
                ASSERT_TRUE (std::isfinite (sample));
                energy += double (sample) * sample;
            }
            if (runner.silentInput)
                EXPECT_EQ (energy, 0.0) << "silence in, yet sound out";
            else
                EXPECT_GT (energy, 0.0);
        }
    }
}

// A host's parameter change arrives in a run's events: in a run longer than
// the block (cut into parts) and in a run of no frames it takes effect as in
// a run of the block's length.
TEST (Lv2SimpleHosts, aHostsParameterChangesArriveInLongAndEmptyRuns)
{
    const auto renderWithDepth = [] (uint32_t firstRun, uint32_t perRun, bool send)
    {
        Runner runner;
        EXPECT_TRUE (runner.ready());
        runner.connectAllBut ({}, std::max (firstRun, perRun));
        if (send)
            runner.sendParameter ("depth", 1.0f);
        runner.run (0, firstRun);
        std::vector<float> rendered (runner.outL.begin(), runner.outL.begin() + long (firstRun));
        EXPECT_EQ (runner.events().type, runner.map (LV2_ATOM__Sequence)) << "the host was not answered";
        EXPECT_LE (runner.events().size, eventCapacity - sizeof (LV2_Atom));
        for (uint32_t done = firstRun; done < totalFrames; done += perRun)
        {
            runner.run (done, perRun);
            rendered.insert (rendered.end(), runner.outL.begin(), runner.outL.begin() + long (perRun));
        }
        return rendered;
    };

    const auto reference = renderWithDepth (512, 512, true);
    EXPECT_GT (largestDifference (reference, renderWithDepth (512, 512, false)), 1.0e-3) << "the change is heard";
    EXPECT_LT (largestDifference (renderWithDepth (4096, 512, true), reference), 1.0e-6) << "a run of 4096";
    const auto afterAnEmptyRun = renderWithDepth (0, 512, true);
    ASSERT_EQ (afterAnEmptyRun.size(), reference.size());
    EXPECT_LT (largestDifference (afterAnEmptyRun, reference), 1.0e-6) << "a run of no frames";
}

// LV2 asks activate() to reset the plug-in: after deactivation and
// activation a silent input gives silence, with no tail of what came before.
// The framework's wrapper kept the tail.
TEST (Lv2SimpleHosts, activationResetsThePlugIn)
{
    const auto tailAfterReactivation = [] (const char* binary)
    {
        Runner runner ({ binary });
        EXPECT_TRUE (runner.ready());
        runner.connectAllBut ({}, 512);
        for (uint32_t start = 0; start < 4096; start += 512)
            runner.run (start, 512);
        runner.deactivateAndActivate();
        runner.run (0, 512, true);
        double energy = 0.0;
        for (const auto* channel : { &runner.outL, &runner.outR })
            for (auto sample : *channel)
                energy += double (sample) * sample;
        return energy;
    };

    EXPECT_EQ (tailAfterReactivation (OSTREL_LV2_BINARY), 0.0);
    EXPECT_GT (tailAfterReactivation (OSTREL_UNMENDED_LV2_BINARY), 0.0) << "negative control";
}

// The framework's wrapper wrote its events through an unconnected output.
TEST (Lv2SimpleHostsDeathTest, theFrameworksWrapperCrashesWithoutAnEventOutputNegativeControl)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_DEATH (
        {
            Runner runner ({ OSTREL_UNMENDED_LV2_BINARY });
            if (! runner.ready())
                std::exit (0); // not the death looked for
            runner.connectAllBut ({ eventsOut }, 512);
            runner.run (0, 512);
        },
        "");
}
