// What a CLAP host's conformance checks put a module through, run in our own
// host: buffers in every arrangement, rates and block sizes, resets, events
// of every kind and value, the texts of values, state streams and the
// descriptor. Every output sample of every case must be finite.
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace clap;

constexpr double defaultRate = 48000.0;
constexpr std::uint32_t largestBlock = 512;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// Two tones a side, different on each, at any rate.
void fillSignal (float* left, float* right, std::uint32_t frames, std::uint64_t start, double rate)
{
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        const auto t = double (start + i) / rate;
        left[i] = float (0.5 * std::sin (2.0 * M_PI * 220.0 * t) + 0.2 * std::sin (2.0 * M_PI * 3100.0 * t));
        right[i] = float (0.4 * std::sin (2.0 * M_PI * 331.0 * t) + 0.2 * std::sin (2.0 * M_PI * 7300.0 * t));
    }
}

bool allFinite (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float x) { return std::isfinite (x); });
}

double energyOf (const std::vector<float>& samples)
{
    double sum = 0.0;
    for (auto x : samples)
        sum += double (x) * x;
    return sum;
}

// Numbers that are the same on every standard library: the generator's
// sequence is fixed by the standard, the distributions' results are not.
struct Seeded
{
    std::mt19937 engine;
    explicit Seeded (std::uint32_t seed) : engine (seed) {}
    double unit () { return engine() / 4294967296.0; }
    std::uint32_t below (std::uint32_t n) { return engine() % n; }
};

// Events of any of the kinds a test sends, in the order added (which the
// tests keep in time order, as a host must).
class Events
{
public:
    Events()
    {
        list.ctx = this;
        list.size = [] (const clap_input_events_t* l) { return (std::uint32_t) self (l).events.size(); };
        list.get = [] (const clap_input_events_t* l, std::uint32_t i) -> const clap_event_header_t*
        { return i < self (l).events.size() ? &self (l).events[i].header : nullptr; };
    }

    void value (std::uint32_t time, clap_id id, double value, void* cookie = nullptr,
                std::uint16_t space = CLAP_CORE_EVENT_SPACE_ID)
    {
        Any event{};
        event.value.header = { sizeof (clap_event_param_value_t), time, space, CLAP_EVENT_PARAM_VALUE, 0 };
        event.value.param_id = id;
        event.value.cookie = cookie;
        event.value.note_id = -1;
        event.value.port_index = event.value.channel = event.value.key = -1;
        event.value.value = value;
        events.push_back (event);
    }

    void modulation (std::uint32_t time, clap_id id, double amount, void* cookie)
    {
        Any event{};
        event.mod.header = { sizeof (clap_event_param_mod_t), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_MOD, 0 };
        event.mod.param_id = id;
        event.mod.cookie = cookie;
        event.mod.note_id = -1;
        event.mod.port_index = event.mod.channel = event.mod.key = -1;
        event.mod.amount = amount;
        events.push_back (event);
    }

    void gesture (std::uint32_t time, clap_id id, bool begin)
    {
        Any event{};
        event.gesture.header = { sizeof (clap_event_param_gesture_t), time, CLAP_CORE_EVENT_SPACE_ID,
                                 std::uint16_t (begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END),
                                 0 };
        event.gesture.param_id = id;
        events.push_back (event);
    }

    void transport (const clap_event_transport_t& transport)
    {
        Any event{};
        event.transport = transport;
        events.push_back (event);
    }

    void note (std::uint32_t time, std::uint16_t type, std::int16_t key, double velocity)
    {
        Any event{};
        event.note.header = { sizeof (clap_event_note_t), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
        event.note.note_id = key;
        event.note.port_index = 0;
        event.note.channel = 0;
        event.note.key = key;
        event.note.velocity = velocity;
        events.push_back (event);
    }

    void midi (std::uint32_t time, std::uint8_t status, std::uint8_t first, std::uint8_t second)
    {
        Any event{};
        event.midi.header = { sizeof (clap_event_midi_t), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
        event.midi.data[0] = status;
        event.midi.data[1] = first;
        event.midi.data[2] = second;
        events.push_back (event);
    }

    union Any
    {
        clap_event_header_t header;
        clap_event_param_value_t value;
        clap_event_param_mod_t mod;
        clap_event_param_gesture_t gesture;
        clap_event_transport_t transport;
        clap_event_note_t note;
        clap_event_midi_t midi;
    };
    std::vector<Any> events;
    clap_input_events_t list{};

private:
    static Events& self (const clap_input_events_t* l) { return *static_cast<Events*> (l->ctx); }
};

// One instance of the module in a host of ours that offers nothing.
struct Session
{
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance{ module, host };
    const clap_plugin_t* plugin = instance.plugin;

    // Initialised, activated and processing.
    bool start (double rate = defaultRate, std::uint32_t largest = largestBlock)
    {
        return plugin != nullptr && plugin->init (plugin) && plugin->activate (plugin, rate, 1, largest) &&
               plugin->start_processing (plugin);
    }

    const clap_plugin_params_t& params () const { return *instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS); }

    std::vector<clap_param_info_t> parameters () const
    {
        std::vector<clap_param_info_t> all (params().count (plugin));
        for (std::uint32_t i = 0; i < all.size(); ++i)
            EXPECT_TRUE (params().get_info (plugin, i, &all[i]));
        return all;
    }

    double valueOf (clap_id id) const
    {
        double value = notANumber;
        EXPECT_TRUE (params().get_value (plugin, id, &value)) << id;
        return value;
    }

    // Values set as a host sets them outside processing.
    void set (const Events& events) const { params().flush (plugin, &events.list, nullptr); }
};

// Calls of these sizes over the signal, both channels' output (left then
// right); empty if a call fails. `prepare` may change each call before it
// is made (its events, transport or buffers), `inspect` sees it after.
struct Hooks
{
    std::function<void (ClapStereoBlock&, size_t call)> prepare;
    std::function<void (const ClapStereoBlock&, size_t call, clap_process_status)> inspect;
};

std::vector<float> render (const clap_plugin_t* plugin, const std::vector<std::uint32_t>& sizes,
                           double rate = defaultRate, const Hooks& hooks = {})
{
    const auto largest = sizes.empty() ? 1u : std::max (1u, *std::max_element (sizes.begin(), sizes.end()));
    ClapStereoBlock block (largest);
    std::vector<float> left, right;
    std::uint64_t position = 0;
    for (size_t call = 0; call < sizes.size(); ++call)
    {
        const auto frames = sizes[call];
        block.data.frames_count = frames;
        block.data.steady_time = (std::int64_t) position;
        fillSignal (block.inL.data(), block.inR.data(), frames, position, rate);
        if (hooks.prepare)
            hooks.prepare (block, call);
        const auto status = plugin->process (plugin, &block.data);
        if (status == CLAP_PROCESS_ERROR)
            return {};
        if (hooks.inspect)
            hooks.inspect (block, call, status);
        left.insert (left.end(), block.output.data32[0], block.output.data32[0] + frames);
        right.insert (right.end(), block.output.data32[1], block.output.data32[1] + frames);
        position += frames;
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

std::vector<std::uint32_t> calls (size_t count, std::uint32_t frames)
{
    return std::vector<std::uint32_t> (count, frames);
}

constexpr size_t referenceCalls = 48; // half a second at 48 kHz in the largest blocks

// The reference: the signal at the defaults in the largest blocks, out of
// place, with no events and no transport, from a fresh instance.
std::vector<float> referenceRender ()
{
    Session session;
    return session.start() ? render (session.plugin, calls (referenceCalls, largestBlock)) : std::vector<float>{};
}
} // namespace

// However a host lays out its buffers, the sound is the same: each channel
// in place or not, and 64-bit pointers offered beside the 32-bit ones (which
// this plug-in, declaring no 64-bit support, must leave alone). Out of place,
// the host's input is left as it was.
TEST (ClapConformance, everyBufferArrangementSoundsAlike)
{
    const auto reference = referenceRender();
    ASSERT_EQ (reference.size(), 2 * referenceCalls * largestBlock);
    ASSERT_TRUE (allFinite (reference));
    ASSERT_GT (energyOf (reference), 1.0);

    std::vector<double> garbage (largestBlock, notANumber);
    double* garbagePointers[] = { garbage.data(), garbage.data() };
    struct Arrangement
    {
        const char* what;
        bool leftInPlace, rightInPlace, with64;
    };
    const Arrangement arrangements[] = {
        { "out of place", false, false, false },
        { "in place", true, true, false },
        { "only the left channel in place", true, false, false },
        { "only the right channel in place", false, true, false },
        { "64-bit pointers beside the 32-bit ones", false, false, true },
        { "in place with 64-bit pointers beside", true, true, true },
    };
    for (const auto& a : arrangements)
    {
        SCOPED_TRACE (a.what);
        Session session;
        ASSERT_TRUE (session.start());
        std::vector<float> expectedL (largestBlock), expectedR (largestBlock);
        size_t inputsChanged = 0;
        Hooks hooks;
        hooks.prepare = [&] (ClapStereoBlock& block, size_t)
        {
            block.outPointers[0] = a.leftInPlace ? block.inL.data() : block.outL.data();
            block.outPointers[1] = a.rightInPlace ? block.inR.data() : block.outR.data();
            if (a.with64)
                block.input.data64 = block.output.data64 = garbagePointers;
        };
        hooks.inspect = [&] (const ClapStereoBlock& block, size_t call, clap_process_status)
        {
            fillSignal (expectedL.data(), expectedR.data(), largestBlock, call * largestBlock, defaultRate);
            inputsChanged += (! a.leftInPlace && block.inL != expectedL) + (! a.rightInPlace && block.inR != expectedR);
        };
        EXPECT_EQ (render (session.plugin, calls (referenceCalls, largestBlock), defaultRate, hooks), reference);
        EXPECT_EQ (inputsChanged, 0u) << "an input channel processed out of place was written to";
        EXPECT_TRUE (std::all_of (garbage.begin(), garbage.end(), [] (double x) { return std::isnan (x); }))
            << "the 64-bit buffers are the host's";
    }
}

// A call with only 64-bit buffers on either side is refused before anything
// is written, and leaves no trace: the calls after it sound as if it had
// never been made.
TEST (ClapConformance, refusesCallsWithOnly64BitAudioWithoutATrace)
{
    const auto reference = referenceRender();
    ASSERT_FALSE (reference.empty());

    std::vector<double> wide (largestBlock, 0.25);
    double* widePointers[] = { wide.data(), wide.data() };
    struct Refused
    {
        const char* what;
        bool inputOnly64, outputOnly64;
    };
    for (const auto& r :
         { Refused{ "the output only in 64 bits", false, true }, Refused{ "both sides only in 64 bits", true, true } })
    {
        SCOPED_TRACE (r.what);
        Session session;
        ASSERT_TRUE (session.start());
        size_t refusals = 0, untouched = 0;
        Hooks hooks;
        hooks.prepare = [&] (ClapStereoBlock& block, size_t call)
        {
            if (call != 7 && call != 8)
                return;
            auto refused = block.data;
            auto input = block.input, output = block.output;
            input.data64 = output.data64 = widePointers;
            if (r.inputOnly64)
                input.data32 = nullptr;
            if (r.outputOnly64)
                output.data32 = nullptr;
            refused.audio_inputs = &input;
            refused.audio_outputs = &output;
            std::fill (block.outL.begin(), block.outL.end(), 9.0f);
            refusals += session.plugin->process (session.plugin, &refused) == CLAP_PROCESS_ERROR;
            untouched += std::all_of (wide.begin(), wide.end(), [] (double x) { return x == 0.25; }) &&
                         std::all_of (block.outL.begin(), block.outL.end(), [] (float x) { return x == 9.0f; });
        };
        EXPECT_EQ (render (session.plugin, calls (referenceCalls, largestBlock), defaultRate, hooks), reference);
        EXPECT_EQ (refusals, 2u);
        EXPECT_EQ (untouched, 2u) << "a refused call wrote to the host's buffers";
    }
}

// Subnormal input, alone, mixed into the signal, or after it, gives finite
// output.
TEST (ClapConformance, subnormalInputGivesFiniteOutput)
{
    const auto smallest = std::numeric_limits<float>::denorm_min();
    const auto largestSubnormal = std::nextafter (std::numeric_limits<float>::min(), 0.0f);
    struct Input
    {
        const char* what;
        std::function<float (float signal, std::uint32_t frame)> sample;
    };
    const Input inputs[] = {
        { "the smallest subnormal", [=] (float, std::uint32_t) { return smallest; } },
        { "subnormals of alternating sign",
          [=] (float, std::uint32_t i) { return i % 2 == 0 ? largestSubnormal : -largestSubnormal; } },
        { "the signal with subnormals between its samples",
          [=] (float s, std::uint32_t i) { return i % 3 == 0 ? -smallest : s; } },
        { "the signal, then subnormals",
          [=] (float s, std::uint32_t i) { return i < 8 * largestBlock ? s : (i % 5) * largestSubnormal; } },
    };
    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input.what);
        Session session;
        ASSERT_TRUE (session.start());
        Hooks hooks;
        hooks.prepare = [&] (ClapStereoBlock& block, size_t call)
        {
            for (std::uint32_t i = 0; i < block.data.frames_count; ++i)
            {
                const auto frame = std::uint32_t (call * largestBlock + i);
                block.inL[i] = input.sample (block.inL[i], frame);
                block.inR[i] = input.sample (block.inR[i], frame);
            }
        };
        const auto rendered = render (session.plugin, calls (referenceCalls, largestBlock), defaultRate, hooks);
        ASSERT_EQ (rendered.size(), 2 * referenceCalls * largestBlock);
        EXPECT_TRUE (allFinite (rendered));
    }
}

// The output's constant mask never claims a channel constant that is not,
// whatever the host left in it and whatever the input's mask says.
TEST (ClapConformance, outputConstantMaskClaimsOnlyConstantChannels)
{
    struct Case
    {
        const char* what;
        float level; // of a constant input; the signal when not a number
        std::uint64_t inputMask, staleOutputMask;
    };
    const auto signal = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "the signal, a stale mask of every channel", signal, 0, ~0ull },
        { "the signal, a stale mask of the left channel", signal, 0, 1 },
        { "silence declared constant", 0.0f, 3, ~0ull },
        { "a constant level declared constant", 0.3f, 3, ~0ull },
        { "a constant level not declared", 0.3f, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Session session;
        ASSERT_TRUE (session.start());
        size_t falseClaims = 0;
        Hooks hooks;
        hooks.prepare = [&] (ClapStereoBlock& block, size_t)
        {
            if (! std::isnan (c.level))
            {
                std::fill (block.inL.begin(), block.inL.end(), c.level);
                std::fill (block.inR.begin(), block.inR.end(), c.level);
            }
            block.input.constant_mask = c.inputMask;
            block.output.constant_mask = c.staleOutputMask;
        };
        hooks.inspect = [&] (const ClapStereoBlock& block, size_t, clap_process_status)
        {
            for (std::uint32_t channel = 0; channel < 2; ++channel)
            {
                const auto* out = block.output.data32[channel];
                const auto constant =
                    std::all_of (out, out + block.data.frames_count, [&] (float x) { return x == out[0]; });
                falseClaims += (block.output.constant_mask & (1ull << channel)) != 0 && ! constant;
            }
        };
        const auto rendered = render (session.plugin, calls (16, largestBlock), defaultRate, hooks);
        ASSERT_FALSE (rendered.empty());
        EXPECT_TRUE (allFinite (rendered));
        EXPECT_EQ (falseClaims, 0u) << "the mask claims channels constant that vary";
    }
}

namespace
{
// Nothing above the subnormal range, which the engine counts as silence.
bool silent (const float* samples, std::uint32_t frames)
{
    return std::all_of (samples, samples + frames,
                        [] (float x) { return std::abs (x) < std::numeric_limits<float>::min(); });
}

// Far below anything a listener or a meter shows (-200 dBFS).
bool inaudible (const float* samples, std::uint32_t frames)
{
    return std::all_of (samples, samples + frames, [] (float x) { return std::abs (x) < 1.0e-10f; });
}
} // namespace

// The plug-in tells the host it may stop calling (CONTINUE_IF_NOT_QUIET)
// only once the input has been silent for longer than its tail and nothing
// audible is left to lose: that call's output is inaudible and every later
// one in silence is silent. Sound coming in makes it ask for every call
// again (CONTINUE) at once. No other status comes back.
TEST (ClapConformance, asksToRestOnlyAfterALongSilence)
{
    struct Case
    {
        const char* what;
        double bypass, mix, bloomOn;
        bool subnormalSilence;
    };
    const Case cases[] = {
        { "at the defaults", 0.0, 0.5, 0.0, false },
        { "fully wet with bloom", 0.0, 1.0, 1.0, false },
        { "bypassed", 1.0, 0.5, 0.0, false },
        { "at the defaults, silence of subnormals", 0.0, 0.5, 0.0, true },
    };
    constexpr std::uint32_t frames = 256;
    constexpr size_t soundCalls = 40, mostSilentCalls = size_t (30 * defaultRate) / frames;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Session session;
        ASSERT_TRUE (session.start());
        const auto ids = session.parameters();
        const auto idOf = [&] (const char* name) {
            return std::find_if (ids.begin(), ids.end(), [&] (auto& info) { return std::string (info.name) == name; })
                ->id;
        };
        Events settings;
        settings.value (0, idOf ("Bypass"), c.bypass);
        settings.value (0, idOf ("Mix"), c.mix);
        settings.value (0, idOf ("Bloom On"), c.bloomOn);
        session.set (settings);
        const auto tail = session.instance.extension<clap_plugin_tail_t> (CLAP_EXT_TAIL)->get (session.plugin);

        std::vector<clap_process_status> statuses;
        size_t loudRests = 0, soundsAfterRest = 0;
        bool stillSounding = false;
        Hooks hooks;
        hooks.prepare = [&] (ClapStereoBlock& block, size_t call)
        {
            const auto quiet = call >= soundCalls && call < soundCalls + mostSilentCalls;
            if (quiet)
                for (std::uint32_t i = 0; i < frames; ++i)
                    block.inL[i] = block.inR[i] = c.subnormalSilence ? std::numeric_limits<float>::denorm_min() : 0.0f;
        };
        hooks.inspect = [&] (const ClapStereoBlock& block, size_t call, clap_process_status status)
        {
            const auto* left = block.output.data32[0];
            const auto* right = block.output.data32[1];
            const auto restedBefore =
                std::find (statuses.begin(), statuses.end(),
                           (clap_process_status) CLAP_PROCESS_CONTINUE_IF_NOT_QUIET) != statuses.end();
            statuses.push_back (status);
            if (call >= soundCalls + mostSilentCalls)
                return;
            loudRests += status == CLAP_PROCESS_CONTINUE_IF_NOT_QUIET &&
                         ! (inaudible (left, frames) && inaudible (right, frames));
            soundsAfterRest += restedBefore && ! (silent (left, frames) && silent (right, frames));
            if (call == soundCalls)
                stillSounding = ! silent (left, frames);
        };

        // Sound, then silence until it rests (or long past any tail), then sound.
        const auto rendered =
            render (session.plugin, calls (soundCalls + mostSilentCalls + 4, frames), defaultRate, hooks);
        ASSERT_FALSE (rendered.empty());
        EXPECT_TRUE (allFinite (rendered));
        EXPECT_EQ (loudRests, 0u) << "CONTINUE_IF_NOT_QUIET with sound in the output";
        EXPECT_EQ (soundsAfterRest, 0u) << "sound in silence after CONTINUE_IF_NOT_QUIET, which a host would lose";
        EXPECT_TRUE (stillSounding || c.bypass > 0.5) << "the chorus's delays ring on once the input stops";
        for (size_t call = 0; call < statuses.size(); ++call)
            EXPECT_TRUE (statuses[call] == CLAP_PROCESS_CONTINUE ||
                         statuses[call] == CLAP_PROCESS_CONTINUE_IF_NOT_QUIET)
                << call << ": " << statuses[call];
        for (size_t call = 0; call < soundCalls; ++call)
            EXPECT_EQ (statuses[call], CLAP_PROCESS_CONTINUE) << "with sound in, call " << call;

        const auto soundAgain = statuses.end() - 4;
        const auto firstRest = std::find (statuses.begin() + soundCalls, soundAgain,
                                          (clap_process_status) CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        ASSERT_NE (firstRest, soundAgain) << "never rests in 30 s of silence";
        const auto silentFrames = std::uint32_t (firstRest - statuses.begin() - soundCalls + 1) * frames;
        EXPECT_GT (silentFrames, tail) << "rests before its tail has passed";
        EXPECT_TRUE (
            std::all_of (firstRest, soundAgain, [] (auto s) { return s == CLAP_PROCESS_CONTINUE_IF_NOT_QUIET; }))
            << "wakes up in silence";
        for (auto s = soundAgain; s != statuses.end(); ++s)
            EXPECT_EQ (*s, CLAP_PROCESS_CONTINUE) << "sound came back";
        EXPECT_GT (energyOf ({ rendered.end() - 4 * frames, rendered.end() }), 0.1)
            << "and is heard (the right channel's last calls)";
    }
}

// One instance activated at each rate in turn, as a host changing its
// device's rate does: the signal comes out finite, bounded and heard, and
// the tail scales with the rate.
TEST (ClapConformance, soundsAtEveryCommonSampleRate)
{
    Session session;
    ASSERT_TRUE (session.plugin->init (session.plugin));
    const auto* tail = session.instance.extension<clap_plugin_tail_t> (CLAP_EXT_TAIL);
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        ASSERT_TRUE (session.plugin->activate (session.plugin, rate, 1, largestBlock));
        ASSERT_TRUE (session.plugin->start_processing (session.plugin));
        EXPECT_EQ (tail->get (session.plugin), (std::uint32_t) std::lround (0.05 * rate));

        const auto frames = std::uint32_t (rate / 4);
        const auto rendered = render (session.plugin, calls (frames / largestBlock, largestBlock), rate);
        ASSERT_FALSE (rendered.empty());
        EXPECT_TRUE (allFinite (rendered));
        const auto peak = std::abs (*std::max_element (rendered.begin(), rendered.end(),
                                                       [] (float a, float b) { return std::abs (a) < std::abs (b); }));
        EXPECT_LT (peak, 4.0f) << "the input's peak is 0.7";
        std::vector<float> in (rendered.size() / 2), inR (rendered.size() / 2);
        fillSignal (in.data(), inR.data(), (std::uint32_t) in.size(), 0, rate);
        in.insert (in.end(), inR.begin(), inR.end());
        EXPECT_GT (energyOf (rendered), 0.1 * energyOf (in)) << "not silent for a signal";

        session.plugin->stop_processing (session.plugin);
        session.plugin->deactivate (session.plugin);
    }
}

// Calls of any size up to the largest announced, none at all among them,
// sound exactly as calls of the largest size: the plug-in's sound does not
// depend on how the host cuts its stream.
TEST (ClapConformance, soundsTheSameInCallsOfAnySize)
{
    const auto reference = referenceRender();
    ASSERT_FALSE (reference.empty());
    const auto total = std::uint32_t (referenceCalls * largestBlock);

    // Sizes from `next` until the reference's length is covered.
    const auto cut = [total] (const std::function<std::uint32_t (size_t)>& next)
    {
        std::vector<std::uint32_t> sizes;
        for (std::uint32_t done = 0; done < total;)
        {
            const auto size = std::min (next (sizes.size()), total - done);
            sizes.push_back (size);
            done += size;
        }
        return sizes;
    };
    Seeded seeded (20240611);
    static constexpr std::uint32_t primes[] = { 2, 3, 5, 7, 11, 13, 509 };
    struct Cutting
    {
        const char* what;
        std::vector<std::uint32_t> sizes;
    };
    const Cutting cuttings[] = {
        { "seeded sizes from 0 to the largest", cut ([&] (size_t) { return seeded.below (largestBlock + 1); }) },
        { "single frames", cut ([] (size_t) { return 1u; }) },
        { "the largest and none, in turn", cut ([] (size_t i) { return i % 2 == 0 ? largestBlock : 0u; }) },
        { "one frame, then one short of the largest",
          cut ([] (size_t i) { return i % 2 == 0 ? 1u : largestBlock - 1; }) },
        { "primes", cut ([] (size_t i) { return primes[i % std::size (primes)]; }) },
    };
    for (const auto& c : cuttings)
    {
        SCOPED_TRACE (c.what);
        Session session;
        ASSERT_TRUE (session.start());
        EXPECT_EQ (render (session.plugin, c.sizes), reference);
    }
}

// However a host interrupts the stream (a reset while processing, stopping,
// deactivating and activating again, at another rate or the same) the
// output afterwards is finite and heard, and it has forgotten the sound
// before: it is what a fresh instance gives for the same signal.
TEST (ClapConformance, forgetsThePastOnResetAndReactivation)
{
    struct Interruption
    {
        const char* what;
        std::function<bool (const clap_plugin_t*)> interrupt;
        bool forgets = true;
    };
    const Interruption interruptions[] = {
        { "not interrupted, which still has the past in its delays", [] (const clap_plugin_t*) { return true; },
          false },
        { "reset while processing",
          [] (const clap_plugin_t* p)
          {
              p->reset (p);
              return true;
          } },
        { "stopped, reset and started",
          [] (const clap_plugin_t* p)
          {
              p->stop_processing (p);
              p->reset (p);
              return p->start_processing (p);
          } },
        { "deactivated and activated again",
          [] (const clap_plugin_t* p)
          {
              p->stop_processing (p);
              p->deactivate (p);
              return p->activate (p, defaultRate, 1, largestBlock) && p->start_processing (p);
          } },
        { "activated at another rate and back",
          [] (const clap_plugin_t* p)
          {
              p->stop_processing (p);
              p->deactivate (p);
              if (! p->activate (p, 96000.0, 64, 2048) || ! p->start_processing (p) ||
                  render (p, calls (8, 2048), 96000.0).empty())
                  return false;
              p->stop_processing (p);
              p->deactivate (p);
              return p->activate (p, defaultRate, 1, largestBlock) && p->start_processing (p);
          } },
    };
    const auto fresh = referenceRender();
    ASSERT_FALSE (fresh.empty());
    for (const auto& i : interruptions)
    {
        SCOPED_TRACE (i.what);
        Session session;
        ASSERT_TRUE (session.start());
        // A loud square wave, so that the past is in every delay line.
        Hooks loud;
        loud.prepare = [] (ClapStereoBlock& block, size_t)
        {
            for (std::uint32_t f = 0; f < block.data.frames_count; ++f)
                block.inL[f] = block.inR[f] = (f % 64) < 32 ? 0.9f : -0.9f;
        };
        ASSERT_FALSE (render (session.plugin, calls (20, largestBlock), defaultRate, loud).empty());
        ASSERT_TRUE (i.interrupt (session.plugin));
        const auto after = render (session.plugin, calls (referenceCalls, largestBlock));
        ASSERT_EQ (after.size(), fresh.size());
        EXPECT_TRUE (allFinite (after));
        EXPECT_GT (energyOf (after), 1.0);
        if (i.forgets)
            EXPECT_EQ (after, fresh);
        else
            EXPECT_NE (after, fresh) << "the comparison cannot tell the past";
    }
}

namespace
{
// What a float holds of a value in the parameter's range, as a tolerance.
double precisionOf (const clap_param_info_t& info)
{
    return 1.0e-5 * (info.max_value - info.min_value);
}

bool stepped (const clap_param_info_t& info)
{
    return (info.flags & CLAP_PARAM_IS_STEPPED) != 0;
}

// A value in range that is not the default.
double movedValue (const clap_param_info_t& info)
{
    return stepped (info) ? 1.0 - info.default_value : info.min_value + 0.3 * (info.max_value - info.min_value);
}

// One process call of the signal with these events.
bool processWith (const Session& session, const Events& events, std::uint32_t frames = 128)
{
    Hooks hooks;
    hooks.prepare = [&] (ClapStereoBlock& block, size_t) { block.data.in_events = &events.list; };
    const auto rendered = render (session.plugin, { frames }, defaultRate, hooks);
    return rendered.size() == 2 * frames && allFinite (rendered);
}
} // namespace

// A value reaches its parameter whether the host sends the parameter's
// cookie, none, or a pointer that is no cookie of ours (which must never be
// followed); events of other event spaces are someone else's.
TEST (ClapConformance, valueEventsReachTheirParameterWithOrWithoutCookie)
{
    enum class Cookie
    {
        none,
        own,
        notOurs
    };
    struct Addressing
    {
        const char* what;
        Cookie cookie;
        std::uint16_t space;
        bool applies;
    };
    const Addressing addressings[] = {
        { "by id alone", Cookie::none, CLAP_CORE_EVENT_SPACE_ID, true },
        { "by id and its cookie", Cookie::own, CLAP_CORE_EVENT_SPACE_ID, true },
        { "by id and a pointer that is no cookie", Cookie::notOurs, CLAP_CORE_EVENT_SPACE_ID, true },
        { "in another event space", Cookie::none, 1, false },
        { "in the last event space, with its cookie", Cookie::own, 0xffff, false },
    };
    double notACookie[4]{};
    for (const auto& a : addressings)
    {
        SCOPED_TRACE (a.what);
        Session session;
        ASSERT_TRUE (session.start());
        const auto infos = session.parameters();
        ASSERT_FALSE (infos.empty());
        Events events;
        for (std::uint32_t i = 0; i < infos.size(); ++i)
            events.value (i, infos[i].id, movedValue (infos[i]),
                          a.cookie == Cookie::own       ? infos[i].cookie
                          : a.cookie == Cookie::notOurs ? &notACookie[i % 4]
                                                        : nullptr,
                          a.space);
        ASSERT_TRUE (processWith (session, events));
        for (const auto& info : infos)
            EXPECT_NEAR (session.valueOf (info.id), a.applies ? movedValue (info) : info.default_value,
                         precisionOf (info))
                << info.name;
    }
}

// A host that sends one parameter's id with another's cookie is wrong, and
// the plug-in may follow either; it changes that one parameter, no other.
TEST (ClapConformance, aMismatchedCookieChangesOneParameterOnly)
{
    Session session;
    ASSERT_TRUE (session.start());
    const auto infos = session.parameters();
    ASSERT_GE (infos.size(), 3u);
    for (size_t target = 0; target < infos.size(); ++target)
    {
        const auto& addressed = infos[target];
        const auto& cookieOwner = infos[(target + 1) % infos.size()];
        SCOPED_TRACE (std::string (addressed.name) + " with the cookie of " + cookieOwner.name);
        Events events;
        events.value (0, addressed.id, movedValue (addressed), cookieOwner.cookie);
        ASSERT_TRUE (processWith (session, events));
        size_t moved = 0;
        for (const auto& info : infos)
        {
            const auto value = session.valueOf (info.id);
            const auto isMoved = std::abs (value - info.default_value) > precisionOf (info);
            moved += isMoved;
            if (isMoved)
                EXPECT_TRUE (&info == &addressed || &info == &cookieOwner) << info.name << " changed";
        }
        EXPECT_LE (moved, 1u);

        // Back to the defaults for the next pair.
        Events defaults;
        for (const auto& info : infos)
            defaults.value (0, info.id, info.default_value);
        ASSERT_TRUE (processWith (session, defaults));
    }
}

namespace
{
// A value of any kind a careless or hostile host might send for a
// parameter: inside, at and beyond its bounds, no number, infinite, huge.
double fuzzedValue (Seeded& seeded, const clap_param_info_t& info)
{
    const auto span = info.max_value - info.min_value;
    switch (seeded.below (16))
    {
    case 0:
        return info.min_value;
    case 1:
        return info.max_value;
    case 2:
        return std::nextafter (info.min_value, -infinite);
    case 3:
        return std::nextafter (info.max_value, infinite);
    case 4:
        return info.min_value - span * (0.01 + 10.0 * seeded.unit());
    case 5:
        return info.max_value + span * (0.01 + 10.0 * seeded.unit());
    case 6:
        return notANumber;
    case 7:
        return infinite;
    case 8:
        return -infinite;
    case 9:
        return seeded.below (2) == 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
    case 10:
        return std::numeric_limits<double>::denorm_min();
    case 11:
        return -0.0;
    default:
        return info.min_value + span * seeded.unit();
    }
}

// What a parameter holds after a value from a host: the value brought into
// the range, a stepped one's nearer step; nothing for no number.
double heldAfter (const clap_param_info_t& info, double held, double sent)
{
    if (! std::isfinite (sent))
        return held;
    const auto inRange = std::clamp (sent, info.min_value, info.max_value);
    return stepped (info) ? (inRange >= 0.5 ? 1.0 : 0.0) : inRange;
}
} // namespace

// Seeded values of every kind for every parameter, with modulations of them
// among: each parameter holds the last finite value sent, brought into its
// range; values that are no number and modulations change nothing; the
// output stays finite throughout.
TEST (ClapConformance, fuzzedValuesAreHeldInRangeAndSoundFinite)
{
    Session session;
    ASSERT_TRUE (session.start());
    const auto infos = session.parameters();
    std::vector<double> held;
    for (const auto& info : infos)
        held.push_back (info.default_value);

    Seeded seeded (77);
    size_t unfinishedCalls = 0, valuesSent = 0;
    std::string firstMismatch;
    for (int call = 0; call < 1000 && firstMismatch.empty(); ++call)
    {
        std::vector<std::uint32_t> times (seeded.below (8));
        for (auto& time : times)
            time = seeded.below (128);
        std::sort (times.begin(), times.end());
        Events events;
        for (const auto time : times)
        {
            const auto p = seeded.below ((std::uint32_t) infos.size());
            const auto value = fuzzedValue (seeded, infos[p]);
            void* cookie = seeded.below (2) == 0 ? infos[p].cookie : nullptr;
            if (seeded.below (4) == 0)
                events.modulation (time, infos[p].id, value, cookie);
            else
            {
                events.value (time, infos[p].id, value, cookie);
                held[p] = heldAfter (infos[p], held[p], value);
                ++valuesSent;
            }
        }
        unfinishedCalls += ! processWith (session, events);
        for (size_t p = 0; p < infos.size() && firstMismatch.empty(); ++p)
        {
            const auto value = session.valueOf (infos[p].id);
            if (! (value >= infos[p].min_value && value <= infos[p].max_value) ||
                std::abs (value - held[p]) > precisionOf (infos[p]))
                firstMismatch = "call " + std::to_string (call) + ": " + infos[p].name + " holds " +
                                std::to_string (value) + " where " + std::to_string (held[p]) + " was sent";
        }
    }
    EXPECT_GT (valuesSent, 2000u);
    EXPECT_EQ (unfinishedCalls, 0u) << "calls that failed or gave samples that are no number";
    EXPECT_EQ (firstMismatch, "");
}

namespace
{
// Every field of a transport drawn at random, flags and all.
clap_event_transport_t fuzzedTransport (Seeded& seeded, std::uint32_t time)
{
    const auto anyDouble = [&]
    {
        const double odd[] = { notANumber, infinite, -infinite, 0.0, -1.0e300, 1.0e300 };
        return seeded.below (4) == 0 ? odd[seeded.below (6)] : (seeded.unit() - 0.5) * 1.0e6;
    };
    clap_event_transport_t t{};
    t.header = { sizeof (t), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    t.flags = (std::uint32_t) seeded.engine();
    t.song_pos_beats = (clap_beattime) seeded.engine() << 16 | seeded.engine();
    t.song_pos_seconds = -(clap_sectime) seeded.engine();
    t.tempo = anyDouble();
    t.tempo_inc = anyDouble();
    t.loop_start_beats = (clap_beattime) seeded.engine();
    t.loop_end_beats = -(clap_beattime) seeded.engine();
    t.loop_start_seconds = (clap_sectime) seeded.engine() << 20;
    t.loop_end_seconds = 0;
    t.bar_start = (clap_beattime) seeded.engine();
    t.bar_number = (std::int32_t) seeded.engine();
    t.tsig_num = (std::uint16_t) seeded.below (3);
    t.tsig_denom = (std::uint16_t) seeded.engine();
    return t;
}
} // namespace

// What the plug-in does not listen to leaves its sound exactly as it is, to
// the last bit: a transport in every call (sane or fuzzed) against none,
// transport events, modulation (no parameter offers it), gestures, and the
// notes and MIDI an effect without note ports has no use for.
TEST (ClapConformance, whatItDoesNotListenToLeavesTheSoundAsItIs)
{
    const auto reference = referenceRender();
    ASSERT_FALSE (reference.empty());
    {
        Session session;
        ASSERT_TRUE (session.plugin->init (session.plugin));
        for (const auto& info : session.parameters())
            EXPECT_EQ (info.flags & (CLAP_PARAM_IS_MODULATABLE | CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID |
                                     CLAP_PARAM_IS_MODULATABLE_PER_KEY | CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL |
                                     CLAP_PARAM_IS_MODULATABLE_PER_PORT),
                       0u)
                << info.name;
    }

    struct Decoration
    {
        const char* what;
        std::function<void (Seeded&, ClapStereoBlock&, Events&, clap_event_transport_t&,
                            const std::vector<clap_param_info_t>&)>
            decorate;
    };
    const Decoration decorations[] = {
        { "a steady transport, playing at 120 bpm",
          [] (Seeded&, ClapStereoBlock& block, Events&, clap_event_transport_t& t, const auto&)
          {
              t.header = { sizeof (t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
              t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                        CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE |
                        CLAP_TRANSPORT_IS_PLAYING;
              t.tempo = 120.0;
              t.tsig_num = t.tsig_denom = 4;
              t.song_pos_seconds = (clap_sectime) (block.data.steady_time * double (1ll << 31) / defaultRate);
              t.song_pos_beats = 2 * t.song_pos_seconds;
              block.data.transport = &t;
          } },
        { "a fuzzed transport in every call",
          [] (Seeded& seeded, ClapStereoBlock& block, Events&, clap_event_transport_t& t, const auto&)
          {
              t = fuzzedTransport (seeded, 0);
              block.data.transport = &t;
              block.data.steady_time = seeded.below (2) == 0 ? -1 : (std::int64_t) seeded.engine() << 24;
          } },
        { "fuzzed transport events among the events",
          [] (Seeded& seeded, ClapStereoBlock&, Events& events, clap_event_transport_t&, const auto&)
          {
              for (std::uint32_t time = 0; time < largestBlock; time += 1 + seeded.below (200))
                  events.transport (fuzzedTransport (seeded, time));
          } },
        { "modulation of every parameter by fuzzed amounts",
          [] (Seeded& seeded, ClapStereoBlock&, Events& events, clap_event_transport_t&, const auto& infos)
          {
              for (std::uint32_t p = 0; p < infos.size(); ++p)
                  events.modulation (p * 16, infos[p].id, fuzzedValue (seeded, infos[p]),
                                     seeded.below (2) == 0 ? infos[p].cookie : nullptr);
          } },
        { "gestures without a change",
          [] (Seeded& seeded, ClapStereoBlock&, Events& events, clap_event_transport_t&, const auto& infos)
          {
              const auto& info = infos[seeded.below ((std::uint32_t) infos.size())];
              events.gesture (10, info.id, true);
              events.gesture (300, info.id, false);
          } },
        { "notes and MIDI",
          [] (Seeded& seeded, ClapStereoBlock&, Events& events, clap_event_transport_t&, const auto&)
          {
              const auto key = (std::int16_t) seeded.below (128);
              events.note (0, CLAP_EVENT_NOTE_ON, key, 1.0);
              events.midi (40, 0x90, (std::uint8_t) key, 127);
              events.midi (80, 0xb0, 1, (std::uint8_t) seeded.below (128));
              events.midi (120, 0xe0, 0x7f, 0x7f);
              events.note (200, CLAP_EVENT_NOTE_OFF, key, 0.0);
              events.note (400, CLAP_EVENT_NOTE_CHOKE, -1, 0.0);
          } },
    };
    for (const auto& d : decorations)
    {
        SCOPED_TRACE (d.what);
        Session session;
        ASSERT_TRUE (session.start());
        const auto infos = session.parameters();
        Seeded seeded (5);
        Events events;
        clap_event_transport_t transport{};
        Hooks hooks;
        hooks.prepare = [&] (ClapStereoBlock& block, size_t)
        {
            events.events.clear();
            d.decorate (seeded, block, events, transport, infos);
            block.data.in_events = &events.list;
        };
        EXPECT_EQ (render (session.plugin, calls (referenceCalls, largestBlock), defaultRate, hooks), reference);
    }
}

namespace
{
// Half the step of the last digit a text shows, in the parameter's units:
// "1.05 kHz" shows 5 Hz of it, "50%" 0.005, "+3.5 dB" 0.05. A text without
// digits shows a step of its own.
double halfStepShown (const std::string& text)
{
    const auto first = text.find_first_of ("0123456789");
    if (first == std::string::npos)
        return 0.0;
    const auto end = std::min (text.size(), text.find_first_not_of ("0123456789.", first));
    const auto number = text.substr (first, end - first);
    const auto point = number.find ('.');
    const auto decimals = point == std::string::npos ? 0 : number.size() - point - 1;
    const auto unit = text.substr (end);
    const auto scale = unit.find ('k') != std::string::npos   ? 1000.0
                       : unit.find ('%') != std::string::npos ? 0.01
                                                              : 1.0;
    return 0.5 * std::pow (10.0, -(double) decimals) * scale;
}
} // namespace

// The text of any value of any parameter reads back as that value, to the
// precision the text shows (a stepped parameter's as the nearer step), and
// the text of the value read back reads back as that value again: what a
// host displays and what a user types in agree.
TEST (ClapConformance, valueTextsReadBackAsTheirValues)
{
    Session session;
    ASSERT_TRUE (session.plugin->init (session.plugin));
    const auto& params = session.params();
    Seeded seeded (31);
    for (const auto& info : session.parameters())
    {
        SCOPED_TRACE (info.name);
        const auto span = info.max_value - info.min_value;
        std::vector<double> values{ info.min_value, info.max_value, info.default_value };
        for (int i = 1; i < 10; ++i)
            values.push_back (info.min_value + span * i / 10.0);
        for (int i = 0; i < 6; ++i)
            values.push_back (info.min_value + span * seeded.unit());
        // Either side of where a text changes its form: 1 Hz, 1 kHz, 10 kHz, 0 dB.
        for (const auto edge : { 0.996, 0.9996, 1.004, 996.0, 999.6, 1004.0, 9960.0, 9999.6, 10040.0, -0.04, 0.04 })
            if (edge > info.min_value && edge < info.max_value && ! stepped (info))
                values.push_back (edge);

        for (const auto value : values)
        {
            char text[CLAP_NAME_SIZE]{};
            ASSERT_TRUE (params.value_to_text (session.plugin, info.id, value, text, sizeof (text))) << value;
            ASSERT_NE (text[0], '\0') << value;
            double readBack = notANumber;
            ASSERT_TRUE (params.text_to_value (session.plugin, info.id, text, &readBack)) << text;
            if (stepped (info))
                EXPECT_EQ (readBack, value >= 0.5 ? 1.0 : 0.0) << value << " shown as " << text;
            else
                EXPECT_NEAR (readBack, value, halfStepShown (text) + precisionOf (info))
                    << value << " shown as " << text;

            // Typed in again, what the host then shows means the same value.
            // Its form may differ where the texts change form, which they do
            // at the exact values (0.996 Hz shows 1.00 Hz, and 1.0 Hz shows
            // 1.0 Hz; 999.6 Hz shows 1000 Hz, and 1000 Hz shows 1 kHz).
            char again[CLAP_NAME_SIZE]{};
            ASSERT_TRUE (params.value_to_text (session.plugin, info.id, readBack, again, sizeof (again)));
            double readAgain = notANumber;
            ASSERT_TRUE (params.text_to_value (session.plugin, info.id, again, &readAgain)) << again;
            EXPECT_NEAR (readAgain, readBack, precisionOf (info))
                << value << " is shown as " << text << ", which reads back as " << readBack << ", shown as " << again
                << ", which reads back otherwise";
        }
    }
}

namespace
{
// A host's streams over bytes it owns, taking or giving at most `chunk`
// bytes a call.
struct ChunkedStream
{
    std::vector<char> bytes;
    size_t position = 0, chunk = std::numeric_limits<size_t>::max();

    static ChunkedStream& of (const void* ctx) { return *static_cast<ChunkedStream*> (const_cast<void*> (ctx)); }

    clap_ostream_t out{ this,
                        [] (const clap_ostream_t* s, const void* data, std::uint64_t size) -> std::int64_t
                        {
                            auto& self = of (s->ctx);
                            const auto count = std::min<size_t> ((size_t) size, self.chunk);
                            const auto* begin = static_cast<const char*> (data);
                            self.bytes.insert (self.bytes.end(), begin, begin + count);
                            return (std::int64_t) count;
                        } };
    clap_istream_t in{
        this,
        [] (const clap_istream_t* s, void* data, std::uint64_t size) -> std::int64_t
        {
            auto& self = of (s->ctx);
            const auto count = std::min<size_t> ({ (size_t) size, self.chunk, self.bytes.size() - self.position });
            std::memcpy (data, self.bytes.data() + self.position, count);
            self.position += count;
            return (std::int64_t) count;
        }
    };
};

const clap_plugin_state_t& stateOf (const Session& session)
{
    return *session.instance.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
}

std::vector<char> save (const Session& session, size_t chunk = std::numeric_limits<size_t>::max())
{
    ChunkedStream stream;
    stream.chunk = chunk;
    EXPECT_TRUE (stateOf (session).save (session.plugin, &stream.out));
    return stream.bytes;
}

bool load (const Session& session, const std::vector<char>& bytes, size_t chunk = std::numeric_limits<size_t>::max())
{
    ChunkedStream stream;
    stream.bytes = bytes;
    stream.chunk = chunk;
    return stateOf (session).load (session.plugin, &stream.in);
}
} // namespace

// At any settings the state is reproducible: saved twice it is the same
// bytes, and a fresh instance that loads it saves the same bytes again and
// holds the same values.
TEST (ClapConformance, stateIsReproducibleAtAnySettings)
{
    struct Settings
    {
        std::string what;
        std::function<double (const clap_param_info_t&)> valueOf;
    };
    std::vector<Settings> settingsTable{
        { "every parameter at its minimum", [] (const auto& info) { return info.min_value; } },
        { "every parameter at its maximum", [] (const auto& info) { return info.max_value; } },
        { "every parameter moved", [] (const auto& info) { return movedValue (info); } },
    };
    auto seeded = std::make_shared<Seeded> (11);
    for (int draw = 1; draw <= 20; ++draw)
        settingsTable.push_back ({ "seeded values, draw " + std::to_string (draw), [seeded] (const auto& info)
                                   { return info.min_value + seeded->unit() * (info.max_value - info.min_value); } });

    for (const auto& settings : settingsTable)
    {
        SCOPED_TRACE (settings.what);
        Session original;
        ASSERT_TRUE (original.plugin->init (original.plugin));
        const auto infos = original.parameters();
        Events events;
        for (const auto& info : infos)
            events.value (0, info.id, settings.valueOf (info));
        original.set (events);

        const auto saved = save (original);
        ASSERT_FALSE (saved.empty());
        EXPECT_EQ (save (original), saved) << "saved twice";

        Session fresh;
        ASSERT_TRUE (fresh.plugin->init (fresh.plugin));
        ASSERT_TRUE (load (fresh, saved));
        EXPECT_EQ (save (fresh), saved) << "a loaded state saves other bytes than it was loaded from";
        for (const auto& info : infos)
        {
            char shown[32];
            std::snprintf (shown, sizeof (shown), "%.17g", original.valueOf (info.id));
            EXPECT_EQ (fresh.valueOf (info.id), original.valueOf (info.id))
                << info.name << " saved as " << shown << " comes back as another value";
        }
    }
}

// The state crosses streams that take or give as little as one byte a call
// whole: the same bytes as through a stream that takes them all at once.
TEST (ClapConformance, stateCrossesStreamsOfAnyChunkSize)
{
    Session original;
    ASSERT_TRUE (original.plugin->init (original.plugin));
    Events events;
    for (const auto& info : original.parameters())
        events.value (0, info.id, movedValue (info));
    original.set (events);
    const auto whole = save (original);
    ASSERT_GT (whole.size(), 2u);

    struct Chunks
    {
        size_t written, read;
    };
    const auto all = whole.size();
    for (const auto& c :
         { Chunks{ 1, 1 }, Chunks{ 1, all }, Chunks{ 3, 1 }, Chunks{ 7, 13 }, Chunks{ all - 1, all + 1 } })
    {
        SCOPED_TRACE (std::to_string (c.written) + " bytes a write, " + std::to_string (c.read) + " a read");
        const auto written = save (original, c.written);
        EXPECT_EQ (written, whole);
        Session fresh;
        ASSERT_TRUE (fresh.plugin->init (fresh.plugin));
        ASSERT_TRUE (load (fresh, written, c.read));
        EXPECT_EQ (save (fresh), whole);
    }
}

// The descriptor's features are words hosts know, each once, among them
// one of the main categories a host sorts plug-ins by.
TEST (ClapConformance, featuresAreKnownWordsEachOnce)
{
    static const std::set<std::string> known{
        "instrument",    "audio-effect",  "note-effect",      "note-detector",
        "analyzer",      "synthesizer",   "sampler",          "drum",
        "drum-machine",  "filter",        "phaser",           "equalizer",
        "de-esser",      "phase-vocoder", "granular",         "frequency-shifter",
        "pitch-shifter", "distortion",    "transient-shaper", "compressor",
        "expander",      "gate",          "limiter",          "flanger",
        "chorus",        "delay",         "reverb",           "tremolo",
        "glitch",        "utility",       "pitch-correction", "restoration",
        "multi-effects", "mixing",        "mastering",        "mono",
        "stereo",        "surround",      "ambisonic",
    };
    static const std::set<std::string> mainCategories{ "instrument", "audio-effect", "note-effect", "note-detector",
                                                       "analyzer" };
    ClapModule module;
    ASSERT_NE (module.factory, nullptr);
    const auto* descriptor = module.factory->get_plugin_descriptor (module.factory, 0);
    ASSERT_NE (descriptor, nullptr);
    ASSERT_NE (descriptor->features, nullptr);
    std::multiset<std::string> features;
    for (auto* const* feature = descriptor->features; *feature != nullptr; ++feature)
        features.insert (*feature);
    size_t mains = 0;
    for (const auto& feature : features)
    {
        EXPECT_EQ (known.count (feature), 1u) << "\"" << feature << "\" is no feature a host knows";
        EXPECT_EQ (features.count (feature), 1u) << feature << " more than once";
        mains += mainCategories.count (feature);
    }
    EXPECT_GE (mains, 1u);
}

// An effect without note ports has none to describe on either side.
TEST (ClapConformance, notePortsHaveNoneToDescribe)
{
    Session session;
    ASSERT_TRUE (session.plugin->init (session.plugin));
    const auto* notes = session.instance.extension<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS);
    ASSERT_NE (notes, nullptr);
    for (const auto isInput : { true, false })
    {
        clap_note_port_info_t info{};
        EXPECT_FALSE (notes->get (session.plugin, 0, isInput, &info)) << isInput;
    }
}
