// The built LV2 plug-in in the hosts that offer little: without options or a
// bounded block length, with runs longer than any block it was told of, and
// with ports left unconnected. Loaded with dlopen as an LV2 host loads it.
#include "AllocationCounter.h"
#include "Lv2Host.h"

#include <lv2/atom/util.h>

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

// One instance, its buffers and which of its ports the host connected.
class Runner
{
public:
    explicit Runner (const Lv2Offer& offer = {}) : host (offer), chunk (host.map (LV2_ATOM__Chunk))
    {
        inputSequence.atom = { sizeof (LV2_Atom_Sequence_Body), host.map (LV2_ATOM__Sequence) };
        // As hosts do before they run it; and the mapping above is made
        // here, as a host's audio thread would not allocate.
        if (ready())
            host.plugin()->activate (host.pluginHandle());
    }

    ~Runner()
    {
        if (ready())
            host.plugin()->deactivate (host.pluginHandle());
    }

    bool ready () const { return host.pluginHandle() != nullptr; }

    // Connects every port but those named; each connected audio port gets
    // its own buffer of `frames`.
    void connectAllBut (std::vector<Port> left, uint32_t frames)
    {
        const auto connected = [&] (Port port) { return std::find (left.begin(), left.end(), port) == left.end(); };
        for (auto* channel : { &inL, &inR, &outL, &outR })
            channel->assign (frames, 0.0f);
        float* audio[] = { inL.data(), inR.data(), outL.data(), outR.data() };
        for (uint32_t port = audioInLeft; port <= audioOutRight; ++port)
            connect (port, connected (Port (port)) ? audio[port] : nullptr);
        connect (eventsIn, connected (eventsIn) ? &inputSequence : nullptr);
        connect (eventsOut, connected (eventsOut) ? outputSequence.data() : nullptr);
        connect (latency, connected (latency) ? &latencyValue : nullptr);
        connect (freeWheeling, connected (freeWheeling) ? &freeWheelingValue : nullptr);
        connect (enabled, connected (enabled) ? &enabledValue : nullptr);
    }

    // Runs `frames` of the two-tone signal from `start`, in one call.
    void run (uint32_t start, uint32_t frames)
    {
        for (uint32_t i = 0; i < frames && i < inL.size(); ++i)
        {
            const auto t = double (start + i) / 48000.0;
            inL[i] = float (0.5 * std::sin (2.0 * M_PI * 220.0 * t) + 0.2 * std::sin (2.0 * M_PI * 3100.0 * t));
            inR[i] = float (0.4 * std::sin (2.0 * M_PI * 331.0 * t) + 0.2 * std::sin (2.0 * M_PI * 7300.0 * t));
        }
        auto* out = reinterpret_cast<LV2_Atom*> (outputSequence.data());
        *out = { eventCapacity - uint32_t (sizeof (LV2_Atom)), chunk };
        host.plugin()->run (host.pluginHandle(), frames);
    }

    // `total` frames of both output channels, run in calls of `perRun`.
    std::vector<float> render (uint32_t total, uint32_t perRun)
    {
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

private:
    void connect (uint32_t port, void* data) { host.plugin()->connect_port (host.pluginHandle(), port, data); }

    Lv2Host host;
    const LV2_URID chunk;
    LV2_Atom_Sequence inputSequence{};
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
        { "every feature, runs of the announced 512", {}, 512 },
        { "every feature, runs of 4096 past the announced 512", {}, 4096 },
        { "the URID map alone (a simple bench)", { OSTREL_LV2_BINARY, true, false, false, 0, 0 }, 16384 },
        { "options with maxBlockLength, no bound (a file renderer)",
          { OSTREL_LV2_BINARY, true, true, false, 300, 0 },
          1024 },
        { "options with nominalBlockLength only", { OSTREL_LV2_BINARY, true, true, false, 0, 300 }, 2048 },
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
        const auto silentInput = left (audioInLeft);
        for (const auto* channel : { &runner.outL, &runner.outR })
        {
            double energy = 0.0;
            for (auto sample : *channel)
            {
                ASSERT_TRUE (std::isfinite (sample));
                energy += double (sample) * sample;
            }
            const auto connected = ! left (channel == &runner.outL ? audioOutLeft : audioOutRight);
            if (connected && silentInput)
                EXPECT_EQ (energy, 0.0);
            else if (connected)
                EXPECT_GT (energy, 0.0);
            else
                EXPECT_EQ (energy, 0.0) << "an unconnected output's buffer was written";
        }
    }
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
