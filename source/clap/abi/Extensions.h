/*
 * Declares the optional function tables by which a host and a plug-in reach beyond the core
 * interface. Each side asks the other's get_extension for a string id and casts the result to the
 * struct that belongs to it, so id and struct must be paired exactly; the compiler cannot check
 * this. Structs named clap_plugin_ are implemented by the plug-in and called by the host, and
 * those named clap_host_ work the other way round. Null means the other side lacks the extension,
 * so it has to be tested before use.
 */
#pragma once

// Our declarations of the CLAP 1.2 extensions the plug-in offers or uses:
// audio ports and their configurations, parameters, state, latency, tail,
// render, GUI, thread check, timers, file descriptors, preset load, context
// menus, log and note ports. Checked against the ABI in Layout.cpp.
#include "clap/abi/Core.h"

namespace clap
{
// Audio ports
inline constexpr const char* CLAP_EXT_AUDIO_PORTS = "clap.audio-ports";
// Port types are strings and are compared by content, not by pointer.
inline constexpr const char* CLAP_PORT_MONO = "mono";
inline constexpr const char* CLAP_PORT_STEREO = "stereo";

// Bits for a port's flags. The main port, if there is one, must be at index 0.
enum : std::uint32_t
{
    CLAP_AUDIO_PORT_IS_MAIN = 1u << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3,
};

// The name is an array inside the struct, so it must be copied in, cut to fit and terminated.
// channel_count has to agree with port_type: 1 for mono, 2 for stereo. in_place_pair names the
// opposite port that may share its buffer, or CLAP_INVALID_ID.
struct clap_audio_port_info_t
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    std::uint32_t flags;
    std::uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
};

// Inputs and outputs are separate lists, each indexed from 0.
struct clap_plugin_audio_ports_t
{
    std::uint32_t (*count) (const clap_plugin_t* plugin, bool is_input);
    bool (*get) (const clap_plugin_t* plugin, std::uint32_t index, bool is_input, clap_audio_port_info_t* info);
};

// Only a change of names may be announced while the plug-in is active; the other kinds need it
// deactivated first.
enum : std::uint32_t
{
    CLAP_AUDIO_PORTS_RESCAN_NAMES = 1u << 0,
    CLAP_AUDIO_PORTS_RESCAN_FLAGS = 1u << 1,
    CLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1u << 2,
    CLAP_AUDIO_PORTS_RESCAN_PORT_TYPE = 1u << 3,
    CLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1u << 4,
    CLAP_AUDIO_PORTS_RESCAN_LIST = 1u << 5,
};

// Ask is_rescan_flag_supported about a flag before passing it to rescan.
struct clap_host_audio_ports_t
{
    bool (*is_rescan_flag_supported) (const clap_host_t* host, std::uint32_t flag);
    void (*rescan) (const clap_host_t* host, std::uint32_t flags);
};

// Audio port configurations
inline constexpr const char* CLAP_EXT_AUDIO_PORTS_CONFIG = "clap.audio-ports-config";
// The same table is known under a final and a draft id; answering to both serves hosts that ask
// for either.
inline constexpr const char* CLAP_EXT_AUDIO_PORTS_CONFIG_INFO = "clap.audio-ports-config-info/1";
inline constexpr const char* CLAP_EXT_AUDIO_PORTS_CONFIG_INFO_COMPAT = "clap.audio-ports-config-info/draft-0";

// One complete port layout a host may choose. For the plug-in's "Mono to stereo", the main input
// has 1 channel and the main output 2. The main channel counts and types mean something only when
// the matching has_main flag is set.
struct clap_audio_ports_config_t
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    std::uint32_t input_port_count;
    std::uint32_t output_port_count;
    bool has_main_input;
    std::uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    std::uint32_t main_output_channel_count;
    const char* main_output_port_type;
};

// get goes by index but select takes the config's id; the two need not be equal. Selecting is
// allowed only while the plug-in is deactivated.
struct clap_plugin_audio_ports_config_t
{
    std::uint32_t (*count) (const clap_plugin_t* plugin);
    bool (*get) (const clap_plugin_t* plugin, std::uint32_t index, clap_audio_ports_config_t* config);
    bool (*select) (const clap_plugin_t* plugin, clap_id config_id);
};

// Lets a host look at the ports of any configuration without selecting it.
struct clap_plugin_audio_ports_config_info_t
{
    clap_id (*current_config) (const clap_plugin_t* plugin);
    bool (*get) (const clap_plugin_t* plugin, clap_id config_id, std::uint32_t port_index, bool is_input,
                 clap_audio_port_info_t* info);
};

struct clap_host_audio_ports_config_t
{
    void (*rescan) (const clap_host_t* host);
};

// Parameters
inline constexpr const char* CLAP_EXT_PARAMS = "clap.params";

// Bits that describe one parameter and are joined with OR: a stepped, automatable bypass is 1 + 16
// + 32 = 49. The PER variants refine the plain automatable or modulatable bit, and an ENUM
// parameter must be STEPPED as well.
enum : std::uint32_t
{
    CLAP_PARAM_IS_STEPPED = 1u << 0,
    CLAP_PARAM_IS_PERIODIC = 1u << 1,
    CLAP_PARAM_IS_HIDDEN = 1u << 2,
    CLAP_PARAM_IS_READONLY = 1u << 3,
    CLAP_PARAM_IS_BYPASS = 1u << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1u << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1u << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1u << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1u << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1u << 9,
    CLAP_PARAM_IS_MODULATABLE = 1u << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1u << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1u << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1u << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1u << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1u << 15,
    CLAP_PARAM_IS_ENUM = 1u << 16,
};

// Two separate sets share this enum and its numbers: RESCAN bits go to the host's rescan and CLEAR
// bits to its clear. CLEAR_ALL and RESCAN_VALUES are both 1, so a mix-up compiles without
// complaint.
enum : std::uint32_t
{
    CLAP_PARAM_RESCAN_VALUES = 1u << 0,
    CLAP_PARAM_RESCAN_TEXT = 1u << 1,
    CLAP_PARAM_RESCAN_INFO = 1u << 2,
    // A bit of its own, 8, and not the other three joined, which would be 7. It covers changes
    // such as added or removed parameters and needs the plug-in deactivated.
    CLAP_PARAM_RESCAN_ALL = 1u << 3,
    CLAP_PARAM_CLEAR_ALL = 1u << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1u << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1u << 2,
};

// `id` is what projects and automation store, so it must stay the same between releases, while the
// index may change. `cookie` comes back in parameter events to save a lookup. `module` is a path
// with "/" between groups.
struct clap_param_info_t
{
    clap_id id;
    std::uint32_t flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
};

// Only get_info takes an index; the other queries take the parameter's id. flush carries parameter
// events when process is not running, and the two must not run at the same time.
struct clap_plugin_params_t
{
    std::uint32_t (*count) (const clap_plugin_t* plugin);
    bool (*get_info) (const clap_plugin_t* plugin, std::uint32_t param_index, clap_param_info_t* param_info);
    bool (*get_value) (const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    bool (*value_to_text) (const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                           std::uint32_t out_buffer_capacity);
    bool (*text_to_value) (const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                           double* out_value);
    void (*flush) (const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out);
};

// request_flush asks the host to call flush or process soon. It must not be called from the audio
// thread, where process already delivers the events.
struct clap_host_params_t
{
    void (*rescan) (const clap_host_t* host, std::uint32_t flags);
    void (*clear) (const clap_host_t* host, clap_id param_id, std::uint32_t flags);
    void (*request_flush) (const clap_host_t* host);
};

// State, latency, tail, render
inline constexpr const char* CLAP_EXT_STATE = "clap.state";
inline constexpr const char* CLAP_EXT_LATENCY = "clap.latency";
inline constexpr const char* CLAP_EXT_TAIL = "clap.tail";
inline constexpr const char* CLAP_EXT_RENDER = "clap.render";

// The streams belong to the host and serve for the one call; either function returns false on
// failure.
struct clap_plugin_state_t
{
    bool (*save) (const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool (*load) (const clap_plugin_t* plugin, const clap_istream_t* stream);
};

// For changes of state that no parameter shows; a parameter change already implies a dirty state.
struct clap_host_state_t
{
    void (*mark_dirty) (const clap_host_t* host);
};

// In samples.
struct clap_plugin_latency_t
{
    std::uint32_t (*get) (const clap_plugin_t* plugin);
};

// Latency may change only during activate, so an active plug-in must first ask for a restart.
struct clap_host_latency_t
{
    void (*changed) (const clap_host_t* host);
};

// In samples; a value of INT32_MAX or more means the tail does not end.
struct clap_plugin_tail_t
{
    std::uint32_t (*get) (const clap_plugin_t* plugin);
};

struct clap_host_tail_t
{
    void (*changed) (const clap_host_t* host);
};

// Modes that exclude each other, not bits.
enum : std::int32_t
{
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
};

// A true answer to has_hard_realtime_requirement tells the host that the plug-in cannot be
// rendered faster or slower than real time.
struct clap_plugin_render_t
{
    bool (*has_hard_realtime_requirement) (const clap_plugin_t* plugin);
    bool (*set) (const clap_plugin_t* plugin, std::int32_t mode);
};

// GUI
inline constexpr const char* CLAP_EXT_GUI = "clap.gui";
// These names also appear in clap_window_t::api, where they tell which union member is set.
inline constexpr const char* CLAP_WINDOW_API_X11 = "x11";
inline constexpr const char* CLAP_WINDOW_API_WIN32 = "win32";

// Read only the union member that `api` names, after comparing the string. An X11 window is a
// number, whereas the others are pointers.
struct clap_window_t
{
    const char* api;
    union
    {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

// The ratio fields count only when preserve_aspect_ratio is set: 16 and 9 keep a window at 16:9.
struct clap_gui_resize_hints_t
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    std::uint32_t aspect_ratio_width;
    std::uint32_t aspect_ratio_height;
};

// An embedded editor is created first, then scaled and sized, given its parent, and shown; destroy
// ends it and allows another create. On X11 and Win32 sizes are physical pixels. set_parent serves
// embedded windows and set_transient floating ones.
struct clap_plugin_gui_t
{
    bool (*is_api_supported) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api) (const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool (*create) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin_t* plugin);
    bool (*set_scale) (const clap_plugin_t* plugin, double scale);
    bool (*get_size) (const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*can_resize) (const clap_plugin_t* plugin);
    bool (*get_resize_hints) (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    // Both pointers are read and written: the host proposes a size and gets back the nearest one
    // the editor can take, which it may then pass to set_size.
    bool (*adjust_size) (const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*set_size) (const clap_plugin_t* plugin, std::uint32_t width, std::uint32_t height);
    bool (*set_parent) (const clap_plugin_t* plugin, const clap_window_t* window);
    bool (*set_transient) (const clap_plugin_t* plugin, const clap_window_t* window);
    void (*suggest_title) (const clap_plugin_t* plugin, const char* title);
    bool (*show) (const clap_plugin_t* plugin);
    bool (*hide) (const clap_plugin_t* plugin);
};

// True from request_resize means the request was accepted; the new size may arrive later through
// set_size. After closed with was_destroyed true, the host still calls the plug-in's destroy to
// acknowledge it.
struct clap_host_gui_t
{
    void (*resize_hints_changed) (const clap_host_t* host);
    bool (*request_resize) (const clap_host_t* host, std::uint32_t width, std::uint32_t height);
    bool (*request_show) (const clap_host_t* host);
    bool (*request_hide) (const clap_host_t* host);
    void (*closed) (const clap_host_t* host, bool was_destroyed);
};

// Threads, timers and file descriptors
inline constexpr const char* CLAP_EXT_THREAD_CHECK = "clap.thread-check";
inline constexpr const char* CLAP_EXT_TIMER_SUPPORT = "clap.timer-support";
inline constexpr const char* CLAP_EXT_POSIX_FD_SUPPORT = "clap.posix-fd-support";

// Both questions may be asked from any thread, which is what makes them usable as a guard.
struct clap_host_thread_check_t
{
    bool (*is_main_thread) (const clap_host_t* host);
    bool (*is_audio_thread) (const clap_host_t* host);
};

// One callback serves all of the plug-in's timers, told apart by the id that registration gave.
struct clap_plugin_timer_support_t
{
    void (*on_timer) (const clap_plugin_t* plugin, clap_id timer_id);
};

// register_timer writes the new id through its last argument, and that id is what unregister_timer
// needs. The host may adjust a very short period.
struct clap_host_timer_support_t
{
    bool (*register_timer) (const clap_host_t* host, std::uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer) (const clap_host_t* host, clap_id timer_id);
};

// Used both to say what to watch for and, in on_fd, to say what happened; several bits may be set
// at once.
enum : std::uint32_t
{
    CLAP_POSIX_FD_READ = 1u << 0,
    CLAP_POSIX_FD_WRITE = 1u << 1,
    CLAP_POSIX_FD_ERROR = 1u << 2,
};

// Called on the main thread, so the handler should do what is ready and return rather than block.
struct clap_plugin_posix_fd_support_t
{
    void (*on_fd) (const clap_plugin_t* plugin, int fd, std::uint32_t flags);
};

// Unregister a descriptor before closing it: the system may give its number to another file, which
// the host would then be watching.
struct clap_host_posix_fd_support_t
{
    bool (*register_fd) (const clap_host_t* host, int fd, std::uint32_t flags);
    bool (*modify_fd) (const clap_host_t* host, int fd, std::uint32_t flags);
    bool (*unregister_fd) (const clap_host_t* host, int fd);
};

// Preset load
inline constexpr const char* CLAP_EXT_PRESET_LOAD = "clap.preset-load/2";
inline constexpr const char* CLAP_EXT_PRESET_LOAD_COMPAT = "clap.preset-load.draft/2";

// Takes the same three values that preset discovery reported. For a preset inside the plug-in the
// location is null and load_key alone selects it.
struct clap_plugin_preset_load_t
{
    bool (*from_location) (const clap_plugin_t* plugin, std::uint32_t location_kind, const char* location,
                           const char* load_key);
};

// Both functions repeat the location and key, so the host can tell which preset the result belongs
// to. os_error is for a system error code, if there was one.
struct clap_host_preset_load_t
{
    void (*on_error) (const clap_host_t* host, std::uint32_t location_kind, const char* location, const char* load_key,
                      std::int32_t os_error, const char* msg);
    void (*loaded) (const clap_host_t* host, std::uint32_t location_kind, const char* location, const char* load_key);
};

// Context menus
inline constexpr const char* CLAP_EXT_CONTEXT_MENU = "clap.context-menu/1";
inline constexpr const char* CLAP_EXT_CONTEXT_MENU_COMPAT = "clap.context-menu.draft/0";

// Says whether a menu is for the whole plug-in or for a single parameter.
enum : std::uint32_t
{
    CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL = 0,
    CLAP_CONTEXT_MENU_TARGET_KIND_PARAM = 1,
};

// The item kinds a builder takes are numbered by the ABI's context-menu
// header; they are declared with the menus' code that uses them.

struct clap_context_menu_target_t
{
    std::uint32_t kind;
    // The parameter's id for the PARAM kind; it has no meaning for GLOBAL.
    clap_id id;
};

// The label is what the user sees, and action_id is what perform receives when the entry is
// chosen.
struct clap_context_menu_entry_t
{
    const char* label;
    bool is_enabled;
    clap_id action_id;
};

// Not interchangeable with the plain entry: is_checked sits in front of action_id and moves it.
struct clap_context_menu_check_entry_t
{
    const char* label;
    bool is_enabled;
    bool is_checked;
    clap_id action_id;
};

struct clap_context_menu_item_title_t
{
    const char* title;
    bool is_enabled;
};

// Opens a submenu: the items added after it belong inside until an item that ends the submenu is
// added.
struct clap_context_menu_submenu_t
{
    const char* label;
    bool is_enabled;
};

// item_kind decides which struct item_data must point to, and the void pointer hides a mismatch
// from the compiler. Ask supports before adding a kind the host may not know.
struct clap_context_menu_builder_t
{
    void* ctx;
    bool (*add_item) (const clap_context_menu_builder_t* builder, std::uint32_t item_kind, const void* item_data);
    bool (*supports) (const clap_context_menu_builder_t* builder, std::uint32_t item_kind);
};

// Two steps: populate adds entries to the host's builder, and perform later gets the chosen
// action_id together with the same target.
struct clap_plugin_context_menu_t
{
    bool (*populate) (const clap_plugin_t* plugin, const clap_context_menu_target_t* target,
                      const clap_context_menu_builder_t* builder);
    bool (*perform) (const clap_plugin_t* plugin, const clap_context_menu_target_t* target, clap_id action_id);
};

// The reverse direction, for a menu in the plug-in's own editor. The plug-in either collects the
// host's entries with populate and runs them with perform, or, if can_popup agrees, lets the host
// show the menu with popup.
struct clap_host_context_menu_t
{
    bool (*populate) (const clap_host_t* host, const clap_context_menu_target_t* target,
                      const clap_context_menu_builder_t* builder);
    bool (*perform) (const clap_host_t* host, const clap_context_menu_target_t* target, clap_id action_id);
    bool (*can_popup) (const clap_host_t* host);
    bool (*popup) (const clap_host_t* host, const clap_context_menu_target_t* target, std::int32_t screen_index,
                   std::int32_t x, std::int32_t y);
};

// Log
inline constexpr const char* CLAP_EXT_LOG = "clap.log";

// Levels rise to FATAL; the last two report a broken rule of the interface and which side broke
// it.
enum : std::int32_t
{
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};

// May be called from any thread.
struct clap_host_log_t
{
    void (*log) (const clap_host_t* host, std::int32_t severity, const char* msg);
};

// Note ports (an effect has none, and says so)
inline constexpr const char* CLAP_EXT_NOTE_PORTS = "clap.note-ports";

// Bits, as a port can support several dialects.
enum : std::uint32_t
{
    CLAP_NOTE_DIALECT_CLAP = 1u << 0,
    CLAP_NOTE_DIALECT_MIDI = 1u << 1,
    CLAP_NOTE_DIALECT_MIDI_MPE = 1u << 2,
    CLAP_NOTE_DIALECT_MIDI2 = 1u << 3,
};

// supported_dialects is a set of bits, while preferred_dialect must be exactly one of them: 3 with
// 2 means CLAP and MIDI, with MIDI preferred.
struct clap_note_port_info_t
{
    clap_id id;
    std::uint32_t supported_dialects;
    std::uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
};

// A plug-in without note ports returns 0 from count for both directions, which leaves get no valid
// index.
struct clap_plugin_note_ports_t
{
    std::uint32_t (*count) (const clap_plugin_t* plugin, bool is_input);
    bool (*get) (const clap_plugin_t* plugin, std::uint32_t index, bool is_input, clap_note_port_info_t* info);
};

// supported_dialects returns the host's dialects joined as bits, so test it with AND, not
// equality.
struct clap_host_note_ports_t
{
    std::uint32_t (*supported_dialects) (const clap_host_t* host);
    void (*rescan) (const clap_host_t* host, std::uint32_t flags);
};
} // namespace clap
