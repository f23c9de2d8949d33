// What a CLAP host's conformance checks put a module through, run in our own
// host: buffers in every arrangement, rates and block sizes, resets, events
// of every kind and value, the texts of values, state streams and the
// descriptor. Every output sample of every case must be finite.
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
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

// Numbers that are the same on every standard library: the engine's
// output is fixed, the distributions' are not.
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
std::vector<float> referenceRender (std::uint64_t frames = referenceCalls * largestBlock, double rate = defaultRate)
{
    Session session;
    if (! session.start (rate))
        return {};
    std::vector<std::uint32_t> sizes;
    for (std::uint64_t done = 0; done < frames; done += largestBlock)
        sizes.push_back ((std::uint32_t) std::min<std::uint64_t> (largestBlock, frames - done));
    return render (session.plugin, sizes, rate);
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
        EXPECT_GT (energyOf ({ rendered.end() - 4 * frames, rendered.end() }), 0.1) << "and is heard";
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
