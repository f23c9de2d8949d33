/*
 * Lays out the plain structs and function-pointer tables that a CLAP host and plug-in exchange as
 * raw memory. The host goes from the entry point to a factory, from the factory to a plug-in
 * instance, and then drives that instance through its table, while the plug-in calls back through
 * the host's. Each process call carries audio buffers, transport and event lists together. Field
 * order, types and numeric values are the contract between separately built binaries, so none may
 * be changed for convenience.
 */
#pragma once

// Our own declarations of the CLAP 1.2 plug-in interface: the entry point,
// the plug-in factory, the plug-in and its host, processing, events, audio
// buffers and streams. Debian has no CLAP package, so these are written from
// the published ABI; Layout.cpp checks every size and field offset against
// its figures, so a wrong declaration fails the build rather than a host.
// The names are the ABI's, inside namespace clap.
#include <cstdint>

namespace clap
{
using clap_id = std::uint32_t;
using clap_beattime = std::int64_t;
using clap_sectime = std::int64_t;
using clap_process_status = std::int32_t;

// All bits set, used where an id is expected but there is none, such as a port without an in-place
// partner.
inline constexpr clap_id CLAP_INVALID_ID = 0xffffffffu;
// Sizes of fixed character arrays, terminating zero included, so a name has at most 255 bytes.
inline constexpr std::uint32_t CLAP_NAME_SIZE = 256;
inline constexpr std::uint32_t CLAP_PATH_SIZE = 1024;
// Beat times are fixed-point with 31 fractional bits: 1.5 beats is stored as 3221225472. Divide by
// the factor to get beats.
inline constexpr std::int64_t CLAP_BEATTIME_FACTOR = std::int64_t{ 1 } << 31;
// The same scale for seconds: half a second is 1073741824.
inline constexpr std::int64_t CLAP_SECTIME_FACTOR = std::int64_t{ 1 } << 31;

struct clap_version_t
{
    std::uint32_t major, minor, revision;
};

// The version this plug-in is written against.
inline constexpr clap_version_t CLAP_VERSION{ 1, 2, 10 };

// A host may load a plug-in written for any 1.x version.
constexpr bool clap_version_is_compatible (clap_version_t v) noexcept
{
    // Only the major number counts: 1.0.0 passes and 0.26.0 does not.
    return v.major >= 1;
}

// The library's exported starting point. init must succeed before get_factory is used, and the
// pointer get_factory returns must be cast to the struct that belongs to the id asked for.
struct clap_plugin_entry_t
{
    clap_version_t clap_version;
    bool (*init) (const char* plugin_path);
    void (*deinit)();
    const void* (*get_factory) (const char* factory_id);
};

// Holds pointers, not text, so the strings and the feature list must outlive the host's use of the
// descriptor.
struct clap_plugin_descriptor_t
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features; // ends with a null pointer
};

// The host's side of the conversation. The request functions only ask: the host acts later, and
// request_callback is answered by the plug-in's on_main_thread.
struct clap_host_t
{
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*get_extension) (const clap_host_t* host, const char* extension_id);
    void (*request_restart) (const clap_host_t* host);
    void (*request_process) (const clap_host_t* host);
    void (*request_callback) (const clap_host_t* host);
};

// Events: a header, then the event's own fields.
inline constexpr std::uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

// Bits to be combined in a header's flags.
enum : std::uint32_t
{
    CLAP_EVENT_IS_LIVE = 1u << 0,
    CLAP_EVENT_DONT_RECORD = 1u << 1,
};

// Plain numbers, not bits. A type has this meaning only when space_id is CLAP_CORE_EVENT_SPACE_ID,
// so check the space before the type.
enum : std::uint16_t
{
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

// Stands first in each event struct, so a header pointer can be cast to the full event once space
// and type are known.
struct clap_event_header_t
{
    std::uint32_t size; // of the whole event, header included
    std::uint32_t time; // sample offset within the process call
    std::uint16_t space_id;
    std::uint16_t type;
    std::uint32_t flags;
};

// In note_id, port_index, channel and key, -1 is a wildcard that matches any. Velocity runs from 0
// to 1.
struct clap_event_note_t
{
    clap_event_header_t header;
    std::int32_t note_id;
    std::int16_t port_index, channel, key;
    double velocity;
};

struct clap_event_note_expression_t
{
    clap_event_header_t header;
    std::int32_t expression_id;
    std::int32_t note_id;
    std::int16_t port_index, channel, key;
    double value;
};

// `value` is in the parameter's own range, min_value to max_value, not normalised. `cookie` is the
// pointer the plug-in gave in clap_param_info_t and may be null, in which case param_id has to do.
struct clap_event_param_value_t
{
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    std::int32_t note_id;
    std::int16_t port_index, channel, key;
    double value;
};

// `amount` is an offset on top of the parameter's value and does not replace it.
struct clap_event_param_mod_t
{
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    std::int32_t note_id;
    std::int16_t port_index, channel, key;
    double amount;
};

// Begin and end events share this struct and differ in the header's type; they bracket the changes
// of one user gesture.
struct clap_event_param_gesture_t
{
    clap_event_header_t header;
    clap_id param_id;
};

// The HAS bits tell which transport fields hold meaningful data; test them before reading tempo,
// positions or time signature.
enum : std::uint32_t
{
    CLAP_TRANSPORT_HAS_TEMPO = 1u << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1u << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1u << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1u << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1u << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1u << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1u << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1u << 7,
};

// Positions use the fixed-point factors above. tempo_inc is the tempo change per sample until the
// next transport event.
struct clap_event_transport_t
{
    clap_event_header_t header;
    std::uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;
    double tempo_inc;
    clap_beattime loop_start_beats, loop_end_beats;
    clap_sectime loop_start_seconds, loop_end_seconds;
    clap_beattime bar_start;
    std::int32_t bar_number;
    std::uint16_t tsig_num, tsig_denom;
};

struct clap_event_midi_t
{
    clap_event_header_t header;
    std::uint16_t port_index;
    std::uint8_t data[3];
};

// The message is not stored in the event, so copying the struct copies only a pointer to the
// bytes.
struct clap_event_midi_sysex_t
{
    clap_event_header_t header;
    std::uint16_t port_index;
    const std::uint8_t* buffer;
    std::uint32_t size;
};

struct clap_event_midi2_t
{
    clap_event_header_t header;
    std::uint16_t port_index;
    std::uint32_t data[4];
};

// Events come sorted by time, so a processor can split its block at each event's offset in one
// pass.
struct clap_input_events_t
{
    void* ctx;
    std::uint32_t (*size) (const clap_input_events_t* list);
    const clap_event_header_t* (*get) (const clap_input_events_t* list, std::uint32_t index);
};

// try_push returns false when the event was not taken. Events must be pushed in order of time.
struct clap_output_events_t
{
    void* ctx;
    bool (*try_push) (const clap_output_events_t* list, const clap_event_header_t* event);
};

// Normally one of data32 and data64 is set, depending on sample size. In constant_mask, bit n says
// channel n holds one value throughout: mask 1 on a stereo buffer marks the left channel alone. It
// is a hint, and the samples must still be filled in.
struct clap_audio_buffer_t
{
    float** data32;
    double** data64;
    std::uint32_t channel_count;
    std::uint32_t latency;
    std::uint64_t constant_mask;
};

// What process returns. Anything but an error may affect whether the host keeps calling: CONTINUE
// asks for more, SLEEP allows a pause until new events or input.
enum : clap_process_status
{
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};

// transport is null when the host has no timeline, and steady_time is -1 when unavailable.
// frames_count applies to each buffer here, and event times are offsets below it.
struct clap_process_t
{
    std::int64_t steady_time;
    std::uint32_t frames_count;
    const clap_event_transport_t* transport;
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    std::uint32_t audio_inputs_count;
    std::uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
};

// The required order is init, activate, start_processing, any number of process calls,
// stop_processing, deactivate, destroy. plugin_data belongs to the plug-in, which uses it to find
// its own object again.
struct clap_plugin_t
{
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;
    bool (*init) (const clap_plugin_t* plugin);
    void (*destroy) (const clap_plugin_t* plugin);
    bool (*activate) (const clap_plugin_t* plugin, double sample_rate, std::uint32_t min_frames_count,
                      std::uint32_t max_frames_count);
    void (*deactivate) (const clap_plugin_t* plugin);
    bool (*start_processing) (const clap_plugin_t* plugin);
    void (*stop_processing) (const clap_plugin_t* plugin);
    void (*reset) (const clap_plugin_t* plugin);
    clap_process_status (*process) (const clap_plugin_t* plugin, const clap_process_t* process);
    const void* (*get_extension) (const clap_plugin_t* plugin, const char* id);
    void (*on_main_thread) (const clap_plugin_t* plugin);
};

// A read may return fewer bytes than asked before the end is reached, so callers must loop until
// 0, as readWhole does.
struct clap_istream_t
{
    void* ctx;
    // Bytes read, 0 at the end, -1 on an error.
    std::int64_t (*read) (const clap_istream_t* stream, void* buffer, std::uint64_t size);
};

// A write may be partial, so callers must go on from the count returned, as writeWhole does.
struct clap_ostream_t
{
    void* ctx;
    // Bytes written, -1 on an error.
    std::int64_t (*write) (const clap_ostream_t* stream, const void* buffer, std::uint64_t size);
};

struct clap_universal_plugin_id_t
{
    const char* abi;
    const char* id;
};

inline constexpr const char* CLAP_PLUGIN_FACTORY_ID = "clap.plugin-factory";

// Indexes run from 0 to the count less one. create_plugin takes the id from a descriptor, not its
// index.
struct clap_plugin_factory_t
{
    std::uint32_t (*get_plugin_count) (const clap_plugin_factory_t* factory);
    const clap_plugin_descriptor_t* (*get_plugin_descriptor) (const clap_plugin_factory_t* factory,
                                                              std::uint32_t index);
    const clap_plugin_t* (*create_plugin) (const clap_plugin_factory_t* factory, const clap_host_t* host,
                                           const char* plugin_id);
};

// Feature words of a plug-in's descriptor.
inline constexpr const char* CLAP_PLUGIN_FEATURE_AUDIO_EFFECT = "audio-effect";
inline constexpr const char* CLAP_PLUGIN_FEATURE_CHORUS = "chorus";
inline constexpr const char* CLAP_PLUGIN_FEATURE_STEREO = "stereo";
inline constexpr const char* CLAP_PLUGIN_FEATURE_MONO = "mono";
} // namespace clap
