// Every structure of our CLAP declarations checked against the published
// ABI's figures for 64-bit platforms (Linux and Windows lay them out alike):
// its size, its alignment, the offset of each field and the signature of
// each function pointer. A declaration that disagrees stops the build.
#include "clap/abi/Core.h"
#include "clap/abi/Extensions.h"
#include "clap/abi/PresetDiscovery.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace clap
{
// Size and alignment share one assertion, so the message names the structure but not which of the
// two figures is off. Both are needed because tail padding follows from alignment: an array of
// these structures is walked in steps of sizeof, which is a multiple of alignof. Being a
// static_assert, it leaves nothing in the running program.
#define OSTREL_CLAP_LAYOUT(type, size, align)                                                                          \
    static_assert (sizeof (type) == (size) && alignof (type) == (align), #type " differs from the ABI")
// A function pointer's full signature, as the ABI's C declares it: the
// ABI's named integer types (flags, severities, render modes, item kinds)
// stand as the fixed-width types they are.
#define OSTREL_CLAP_CALL(type, field, ...)                                                                             \
    static_assert (std::is_same_v<decltype (type::field), __VA_ARGS__>,                                                \
                   #type "::" #field " is called otherwise in the ABI")
// Catches what a size check misses: two neighbours of equal width that trade places leave sizeof
// unchanged but move both offsets. It tests where a field starts, not its type. A wrong width
// shows up one step later, in the offset of the following field or, for the last one, in the total
// size.
#define OSTREL_CLAP_FIELD(type, field, offset)                                                                         \
    static_assert (offsetof (type, field) == (offset), #type "::" #field " lies elsewhere in the ABI")

// The 12-byte version is followed by 4 bytes of padding so that the pointers start on a multiple
// of 8, then come three function pointers: 12 + 4 + 3 * 8 = 40.
OSTREL_CLAP_LAYOUT (clap_plugin_entry_t, 40, 8);
// Three 4-byte numbers and nothing wider, hence alignment 4 and a size of 12 that isn't rounded up
// to 16. Structures that begin with a version supply the missing 4 bytes themselves when a pointer
// follows.
OSTREL_CLAP_LAYOUT (clap_version_t, 12, 4);
// The version with its padding takes 16 bytes and nine pointers take 72, which gives 88. One more
// or one fewer string would shift the total by 8.
OSTREL_CLAP_LAYOUT (clap_plugin_descriptor_t, 88, 8);
// Twelve pointers and no padding: the descriptor, the plugin's private data and ten functions, 12
// * 8 = 96.
OSTREL_CLAP_LAYOUT (clap_plugin_t, 96, 8);
OSTREL_CLAP_LAYOUT (clap_host_t, 88, 8);
OSTREL_CLAP_LAYOUT (clap_process_t, 64, 8);
// The common head of the events is 4 + 4 + 2 + 2 + 4 = 16 bytes. Its size is the base of the event
// structures' other figures, since their own fields start at offset 16, so a change here would
// move the rest of each event as well.
OSTREL_CLAP_LAYOUT (clap_event_header_t, 16, 4);
OSTREL_CLAP_LAYOUT (clap_event_note_t, 40, 8);
OSTREL_CLAP_LAYOUT (clap_event_note_expression_t, 40, 8);
OSTREL_CLAP_LAYOUT (clap_event_param_value_t, 56, 8);
OSTREL_CLAP_LAYOUT (clap_event_param_mod_t, 56, 8);
// 16 bytes of header and a 4-byte id make 20. With no member wider than 4 bytes the alignment
// stays 4, so the size isn't rounded up to 24. Adding a double or a pointer would change both
// figures at once.
OSTREL_CLAP_LAYOUT (clap_event_param_gesture_t, 20, 4);
OSTREL_CLAP_LAYOUT (clap_event_transport_t, 104, 8);
// The ABI's message is three bytes at offset 18, so the fields end at 21 and the size is rounded
// up to 24, the next multiple of the alignment of 4.
OSTREL_CLAP_LAYOUT (clap_event_midi_t, 24, 4);
OSTREL_CLAP_LAYOUT (clap_event_midi_sysex_t, 40, 8);
// The ABI carries four 32-bit words here, from offset 20 to 36. As 36 is a multiple of 4, there is
// no tail padding.
OSTREL_CLAP_LAYOUT (clap_event_midi2_t, 36, 4);
OSTREL_CLAP_LAYOUT (clap_input_events_t, 24, 8);
OSTREL_CLAP_LAYOUT (clap_output_events_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_audio_buffer_t, 32, 8);
OSTREL_CLAP_LAYOUT (clap_istream_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_ostream_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_universal_plugin_id_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_plugin_factory_t, 24, 8);
// One data pointer and ten functions, 11 * 8 = 88. In a table of pointers like this the size
// amounts to a count of entries, so a forgotten or doubled function is noticed here even before
// the offsets are compared.
OSTREL_CLAP_LAYOUT (clap_preset_discovery_metadata_receiver_t, 88, 8);
OSTREL_CLAP_LAYOUT (clap_preset_discovery_filetype_t, 24, 8);
OSTREL_CLAP_LAYOUT (clap_preset_discovery_location_t, 32, 8);
// The 4-byte flags are padded to 8, six pointers run to 56 and an 8-byte timestamp closes the
// structure at 64.
OSTREL_CLAP_LAYOUT (clap_preset_discovery_soundpack_t, 64, 8);
OSTREL_CLAP_LAYOUT (clap_preset_discovery_provider_descriptor_t, 40, 8);
OSTREL_CLAP_LAYOUT (clap_preset_discovery_provider_t, 48, 8);
OSTREL_CLAP_LAYOUT (clap_preset_discovery_indexer_t, 88, 8);
OSTREL_CLAP_LAYOUT (clap_preset_discovery_factory_t, 24, 8);
// The last field is a 4-byte id at 280, which ends at 284. The pointer inside the structure forces
// alignment 8, so 4 bytes of tail padding bring the size to 288.
OSTREL_CLAP_LAYOUT (clap_audio_port_info_t, 288, 8);
OSTREL_CLAP_LAYOUT (clap_plugin_audio_ports_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_host_audio_ports_t, 16, 8);
// Two flags that are one byte wide each cost padding, as does each port type pointer that must
// start on a multiple of 8. The fields end exactly at 296 + 8 = 304, so the tail needs none.
OSTREL_CLAP_LAYOUT (clap_audio_ports_config_t, 304, 8);
OSTREL_CLAP_LAYOUT (clap_plugin_audio_ports_config_t, 24, 8);
OSTREL_CLAP_LAYOUT (clap_plugin_audio_ports_config_info_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_host_audio_ports_config_t, 8, 8);
// By far the largest structure, because two text arrays are held in place and not pointed to: 16
// bytes before them, 256 for the name, 1024 for the module path and 24 for three doubles, 16 + 256
// + 1024 + 24 = 1320.
OSTREL_CLAP_LAYOUT (clap_param_info_t, 1320, 8);
OSTREL_CLAP_LAYOUT (clap_plugin_params_t, 48, 8);
OSTREL_CLAP_LAYOUT (clap_host_params_t, 24, 8);
OSTREL_CLAP_LAYOUT (clap_plugin_state_t, 16, 8);
// A table with a single function is as large as one pointer. Several tables share the figures 8
// and 8, so for them size tells nothing about which function is inside; the field and signature
// checks further down do that.
OSTREL_CLAP_LAYOUT (clap_host_state_t, 8, 8);
OSTREL_CLAP_LAYOUT (clap_plugin_latency_t, 8, 8);
OSTREL_CLAP_LAYOUT (clap_host_latency_t, 8, 8);
OSTREL_CLAP_LAYOUT (clap_plugin_tail_t, 8, 8);
OSTREL_CLAP_LAYOUT (clap_host_tail_t, 8, 8);
OSTREL_CLAP_LAYOUT (clap_plugin_render_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_window_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_gui_resize_hints_t, 12, 4);
// Fifteen function pointers, 15 * 8 = 120.
OSTREL_CLAP_LAYOUT (clap_plugin_gui_t, 120, 8);
OSTREL_CLAP_LAYOUT (clap_host_gui_t, 40, 8);
OSTREL_CLAP_LAYOUT (clap_host_thread_check_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_plugin_timer_support_t, 8, 8);
OSTREL_CLAP_LAYOUT (clap_host_timer_support_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_plugin_posix_fd_support_t, 8, 8);
OSTREL_CLAP_LAYOUT (clap_host_posix_fd_support_t, 24, 8);
OSTREL_CLAP_LAYOUT (clap_plugin_preset_load_t, 8, 8);
OSTREL_CLAP_LAYOUT (clap_host_preset_load_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_context_menu_target_t, 8, 4);
OSTREL_CLAP_LAYOUT (clap_context_menu_entry_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_context_menu_check_entry_t, 16, 8);
// A pointer and one bool end at 9, and the pointer's alignment rounds that up to 16. The submenu
// structure has the same shape and the same figures.
OSTREL_CLAP_LAYOUT (clap_context_menu_item_title_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_context_menu_submenu_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_context_menu_builder_t, 24, 8);
OSTREL_CLAP_LAYOUT (clap_plugin_context_menu_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_host_context_menu_t, 32, 8);
OSTREL_CLAP_LAYOUT (clap_host_log_t, 8, 8);
// Only 4-byte numbers and characters: 3 * 4 + 256 = 268 with alignment 4. Its audio counterpart
// holds a pointer and therefore aligns to 8.
OSTREL_CLAP_LAYOUT (clap_note_port_info_t, 268, 4);
OSTREL_CLAP_LAYOUT (clap_plugin_note_ports_t, 16, 8);
OSTREL_CLAP_LAYOUT (clap_host_note_ports_t, 16, 8);

OSTREL_CLAP_FIELD (clap_version_t, major, 0);
OSTREL_CLAP_FIELD (clap_version_t, minor, 4);
OSTREL_CLAP_FIELD (clap_version_t, revision, 8);
// The header describes itself: a receiver reads the size and the type from these places before it
// knows which event it has. The two 16-bit fields at 8 and 10 together fill 4 bytes, which lets
// the flags follow at 12 without a gap.
OSTREL_CLAP_FIELD (clap_event_header_t, size, 0);
OSTREL_CLAP_FIELD (clap_event_header_t, time, 4);
OSTREL_CLAP_FIELD (clap_event_header_t, space_id, 8);
OSTREL_CLAP_FIELD (clap_event_header_t, type, 10);
OSTREL_CLAP_FIELD (clap_event_header_t, flags, 12);
// The version has to stay first in the entry, so that the other side can read it before relying on
// anything that lies behind it. The same holds for the descriptor, the host, the preset provider
// descriptor and the indexer below.
OSTREL_CLAP_FIELD (clap_plugin_entry_t, clap_version, 0);
// The version ends at 12, but a pointer needs a multiple of 8, so the first function lies at 16.
OSTREL_CLAP_FIELD (clap_plugin_entry_t, init, 16);
OSTREL_CLAP_FIELD (clap_plugin_entry_t, deinit, 24);
OSTREL_CLAP_FIELD (clap_plugin_entry_t, get_factory, 32);
OSTREL_CLAP_FIELD (clap_plugin_descriptor_t, clap_version, 0);
OSTREL_CLAP_FIELD (clap_plugin_descriptor_t, id, 16);
OSTREL_CLAP_FIELD (clap_plugin_descriptor_t, name, 24);
OSTREL_CLAP_FIELD (clap_plugin_descriptor_t, vendor, 32);
OSTREL_CLAP_FIELD (clap_plugin_descriptor_t, url, 40);
OSTREL_CLAP_FIELD (clap_plugin_descriptor_t, manual_url, 48);
OSTREL_CLAP_FIELD (clap_plugin_descriptor_t, support_url, 56);
OSTREL_CLAP_FIELD (clap_plugin_descriptor_t, version, 64);
OSTREL_CLAP_FIELD (clap_plugin_descriptor_t, description, 72);
OSTREL_CLAP_FIELD (clap_plugin_descriptor_t, features, 80);
// Both sides reach these functions by offset, not by name. Two functions with the same signature,
// such as destroy and deactivate, could trade places without the signature checks noticing, and
// the host would then call the wrong one; the offsets rule that out.
OSTREL_CLAP_FIELD (clap_plugin_t, desc, 0);
OSTREL_CLAP_FIELD (clap_plugin_t, plugin_data, 8);
OSTREL_CLAP_FIELD (clap_plugin_t, init, 16);
OSTREL_CLAP_FIELD (clap_plugin_t, destroy, 24);
OSTREL_CLAP_FIELD (clap_plugin_t, activate, 32);
OSTREL_CLAP_FIELD (clap_plugin_t, deactivate, 40);
OSTREL_CLAP_FIELD (clap_plugin_t, start_processing, 48);
OSTREL_CLAP_FIELD (clap_plugin_t, stop_processing, 56);
OSTREL_CLAP_FIELD (clap_plugin_t, reset, 64);
OSTREL_CLAP_FIELD (clap_plugin_t, process, 72);
OSTREL_CLAP_FIELD (clap_plugin_t, get_extension, 80);
OSTREL_CLAP_FIELD (clap_plugin_t, on_main_thread, 88);
OSTREL_CLAP_FIELD (clap_host_t, clap_version, 0);
// The padding after the 12-byte version again puts the first pointer at 16. From there the fields
// follow in steps of 8 up to the last function at 80.
OSTREL_CLAP_FIELD (clap_host_t, host_data, 16);
OSTREL_CLAP_FIELD (clap_host_t, name, 24);
OSTREL_CLAP_FIELD (clap_host_t, vendor, 32);
OSTREL_CLAP_FIELD (clap_host_t, url, 40);
OSTREL_CLAP_FIELD (clap_host_t, version, 48);
OSTREL_CLAP_FIELD (clap_host_t, get_extension, 56);
OSTREL_CLAP_FIELD (clap_host_t, request_restart, 64);
OSTREL_CLAP_FIELD (clap_host_t, request_process, 72);
OSTREL_CLAP_FIELD (clap_host_t, request_callback, 80);
OSTREL_CLAP_FIELD (clap_process_t, steady_time, 0);
OSTREL_CLAP_FIELD (clap_process_t, frames_count, 8);
// The 4-byte frame count ends at 12 and the pointer after it moves up to 16. The two
// channel-buffer counts further down sit side by side at 40 and 44, so they fill 8 bytes and leave
// no such gap.
OSTREL_CLAP_FIELD (clap_process_t, transport, 16);
OSTREL_CLAP_FIELD (clap_process_t, audio_inputs, 24);
OSTREL_CLAP_FIELD (clap_process_t, audio_outputs, 32);
OSTREL_CLAP_FIELD (clap_process_t, audio_inputs_count, 40);
OSTREL_CLAP_FIELD (clap_process_t, audio_outputs_count, 44);
OSTREL_CLAP_FIELD (clap_process_t, in_events, 48);
OSTREL_CLAP_FIELD (clap_process_t, out_events, 56);
// Each event starts with its header at offset 0, because the event lists hand out and accept
// pointers to the header only. The receiver casts such a pointer to the full event once it knows
// the type, which works only while both begin at the same address.
OSTREL_CLAP_FIELD (clap_event_note_t, header, 0);
OSTREL_CLAP_FIELD (clap_event_note_t, note_id, 16);
OSTREL_CLAP_FIELD (clap_event_note_t, port_index, 20);
OSTREL_CLAP_FIELD (clap_event_note_t, channel, 22);
OSTREL_CLAP_FIELD (clap_event_note_t, key, 24);
// The key at 24 is 2 bytes wide and ends at 26. The velocity is a double and moves up to 32,
// leaving 6 bytes of padding.
OSTREL_CLAP_FIELD (clap_event_note_t, velocity, 32);
OSTREL_CLAP_FIELD (clap_event_note_expression_t, header, 0);
// The expression id stands in front of the note address here, so the note id, port, channel and
// key lie 4 bytes further on than in the note event: 20, 24, 26 and 28 against 16, 20, 22 and 24.
// The value still lands on 32, as the key ends at 30.
OSTREL_CLAP_FIELD (clap_event_note_expression_t, expression_id, 16);
OSTREL_CLAP_FIELD (clap_event_note_expression_t, note_id, 20);
OSTREL_CLAP_FIELD (clap_event_note_expression_t, port_index, 24);
OSTREL_CLAP_FIELD (clap_event_note_expression_t, channel, 26);
OSTREL_CLAP_FIELD (clap_event_note_expression_t, key, 28);
OSTREL_CLAP_FIELD (clap_event_note_expression_t, value, 32);
OSTREL_CLAP_FIELD (clap_event_param_value_t, header, 0);
OSTREL_CLAP_FIELD (clap_event_param_value_t, param_id, 16);
// The parameter id ends at 20, and the cookie is a pointer, so it starts at 24.
OSTREL_CLAP_FIELD (clap_event_param_value_t, cookie, 24);
OSTREL_CLAP_FIELD (clap_event_param_value_t, note_id, 32);
OSTREL_CLAP_FIELD (clap_event_param_value_t, port_index, 36);
OSTREL_CLAP_FIELD (clap_event_param_value_t, channel, 38);
OSTREL_CLAP_FIELD (clap_event_param_value_t, key, 40);
// The key ends at 42 and the double starts at 48.
OSTREL_CLAP_FIELD (clap_event_param_value_t, value, 48);
OSTREL_CLAP_FIELD (clap_event_param_mod_t, header, 0);
OSTREL_CLAP_FIELD (clap_event_param_mod_t, param_id, 16);
OSTREL_CLAP_FIELD (clap_event_param_mod_t, cookie, 24);
OSTREL_CLAP_FIELD (clap_event_param_mod_t, note_id, 32);
OSTREL_CLAP_FIELD (clap_event_param_mod_t, port_index, 36);
OSTREL_CLAP_FIELD (clap_event_param_mod_t, channel, 38);
OSTREL_CLAP_FIELD (clap_event_param_mod_t, key, 40);
// The modulation event matches the value event field by field and in size; just the name of the
// last field differs. Layout can't tell the two apart, so a receiver has to go by the type in the
// header.
OSTREL_CLAP_FIELD (clap_event_param_mod_t, amount, 48);
OSTREL_CLAP_FIELD (clap_event_param_gesture_t, header, 0);
OSTREL_CLAP_FIELD (clap_event_param_gesture_t, param_id, 16);
OSTREL_CLAP_FIELD (clap_event_transport_t, header, 0);
OSTREL_CLAP_FIELD (clap_event_transport_t, flags, 16);
// The flags end at 20 and the 8-byte positions start at 24. From here to the bar start at 88 the
// fields are 8 bytes apart, with the tempo and its increment lying between the song position and
// the loop.
OSTREL_CLAP_FIELD (clap_event_transport_t, song_pos_beats, 24);
OSTREL_CLAP_FIELD (clap_event_transport_t, song_pos_seconds, 32);
OSTREL_CLAP_FIELD (clap_event_transport_t, tempo, 40);
OSTREL_CLAP_FIELD (clap_event_transport_t, tempo_inc, 48);
OSTREL_CLAP_FIELD (clap_event_transport_t, loop_start_beats, 56);
OSTREL_CLAP_FIELD (clap_event_transport_t, loop_end_beats, 64);
OSTREL_CLAP_FIELD (clap_event_transport_t, loop_start_seconds, 72);
OSTREL_CLAP_FIELD (clap_event_transport_t, loop_end_seconds, 80);
OSTREL_CLAP_FIELD (clap_event_transport_t, bar_start, 88);
OSTREL_CLAP_FIELD (clap_event_transport_t, bar_number, 96);
OSTREL_CLAP_FIELD (clap_event_transport_t, tsig_num, 100);
// The bar number at 96 and the two 16-bit halves of the time signature at 100 and 102 fill the
// last 8 bytes exactly, so the structure ends at 104 without padding.
OSTREL_CLAP_FIELD (clap_event_transport_t, tsig_denom, 102);
OSTREL_CLAP_FIELD (clap_event_midi_t, header, 0);
OSTREL_CLAP_FIELD (clap_event_midi_t, port_index, 16);
// Single bytes need no alignment, so they follow the 2-byte port index at once, at 18.
OSTREL_CLAP_FIELD (clap_event_midi_t, data, 18);
OSTREL_CLAP_FIELD (clap_event_midi_sysex_t, header, 0);
OSTREL_CLAP_FIELD (clap_event_midi_sysex_t, port_index, 16);
// The port index ends at 18 and the pointer to the bytes starts at 24. The message itself stays
// outside the event, so the header's size covers the pointer and not what it points to.
OSTREL_CLAP_FIELD (clap_event_midi_sysex_t, buffer, 24);
OSTREL_CLAP_FIELD (clap_event_midi_sysex_t, size, 32);
OSTREL_CLAP_FIELD (clap_event_midi2_t, header, 0);
OSTREL_CLAP_FIELD (clap_event_midi2_t, port_index, 16);
// The data are 32-bit words here, not bytes, so they move from 18 up to 20.
OSTREL_CLAP_FIELD (clap_event_midi2_t, data, 20);
// The list's own data pointer comes first, followed by the functions. Each function receives the
// list itself as its first argument, and through it the implementer gets back to this pointer.
OSTREL_CLAP_FIELD (clap_input_events_t, ctx, 0);
OSTREL_CLAP_FIELD (clap_input_events_t, size, 8);
OSTREL_CLAP_FIELD (clap_input_events_t, get, 16);
OSTREL_CLAP_FIELD (clap_output_events_t, ctx, 0);
OSTREL_CLAP_FIELD (clap_output_events_t, try_push, 8);
OSTREL_CLAP_FIELD (clap_audio_buffer_t, data32, 0);
OSTREL_CLAP_FIELD (clap_audio_buffer_t, data64, 8);
OSTREL_CLAP_FIELD (clap_audio_buffer_t, channel_count, 16);
OSTREL_CLAP_FIELD (clap_audio_buffer_t, latency, 20);
// Channel count and latency, 4 bytes each at 16 and 20, fill the space up to the 64-bit mask at
// 24, so there is no padding before it.
OSTREL_CLAP_FIELD (clap_audio_buffer_t, constant_mask, 24);
OSTREL_CLAP_FIELD (clap_istream_t, ctx, 0);
OSTREL_CLAP_FIELD (clap_istream_t, read, 8);
OSTREL_CLAP_FIELD (clap_ostream_t, ctx, 0);
OSTREL_CLAP_FIELD (clap_ostream_t, write, 8);
OSTREL_CLAP_FIELD (clap_universal_plugin_id_t, abi, 0);
OSTREL_CLAP_FIELD (clap_universal_plugin_id_t, id, 8);
OSTREL_CLAP_FIELD (clap_plugin_factory_t, get_plugin_count, 0);
OSTREL_CLAP_FIELD (clap_plugin_factory_t, get_plugin_descriptor, 8);
OSTREL_CLAP_FIELD (clap_plugin_factory_t, create_plugin, 16);
OSTREL_CLAP_FIELD (clap_preset_discovery_metadata_receiver_t, receiver_data, 0);
OSTREL_CLAP_FIELD (clap_preset_discovery_metadata_receiver_t, on_error, 8);
OSTREL_CLAP_FIELD (clap_preset_discovery_metadata_receiver_t, begin_preset, 16);
OSTREL_CLAP_FIELD (clap_preset_discovery_metadata_receiver_t, add_plugin_id, 24);
OSTREL_CLAP_FIELD (clap_preset_discovery_metadata_receiver_t, set_soundpack_id, 32);
OSTREL_CLAP_FIELD (clap_preset_discovery_metadata_receiver_t, set_flags, 40);
OSTREL_CLAP_FIELD (clap_preset_discovery_metadata_receiver_t, add_creator, 48);
OSTREL_CLAP_FIELD (clap_preset_discovery_metadata_receiver_t, set_description, 56);
OSTREL_CLAP_FIELD (clap_preset_discovery_metadata_receiver_t, set_timestamps, 64);
OSTREL_CLAP_FIELD (clap_preset_discovery_metadata_receiver_t, add_feature, 72);
OSTREL_CLAP_FIELD (clap_preset_discovery_metadata_receiver_t, add_extra_info, 80);
OSTREL_CLAP_FIELD (clap_preset_discovery_filetype_t, name, 0);
OSTREL_CLAP_FIELD (clap_preset_discovery_filetype_t, description, 8);
OSTREL_CLAP_FIELD (clap_preset_discovery_filetype_t, file_extension, 16);
OSTREL_CLAP_FIELD (clap_preset_discovery_location_t, flags, 0);
OSTREL_CLAP_FIELD (clap_preset_discovery_location_t, name, 8);
// The kind is 4 bytes wide and stands between two pointers, so it costs padding after it, just as
// the flags at 0 do: the next pointer lies at 24, not at 20.
OSTREL_CLAP_FIELD (clap_preset_discovery_location_t, kind, 16);
OSTREL_CLAP_FIELD (clap_preset_discovery_location_t, location, 24);
OSTREL_CLAP_FIELD (clap_preset_discovery_soundpack_t, flags, 0);
OSTREL_CLAP_FIELD (clap_preset_discovery_soundpack_t, id, 8);
OSTREL_CLAP_FIELD (clap_preset_discovery_soundpack_t, name, 16);
OSTREL_CLAP_FIELD (clap_preset_discovery_soundpack_t, description, 24);
OSTREL_CLAP_FIELD (clap_preset_discovery_soundpack_t, homepage_url, 32);
OSTREL_CLAP_FIELD (clap_preset_discovery_soundpack_t, vendor, 40);
OSTREL_CLAP_FIELD (clap_preset_discovery_soundpack_t, image_path, 48);
OSTREL_CLAP_FIELD (clap_preset_discovery_soundpack_t, release_timestamp, 56);
OSTREL_CLAP_FIELD (clap_preset_discovery_provider_descriptor_t, clap_version, 0);
OSTREL_CLAP_FIELD (clap_preset_discovery_provider_descriptor_t, id, 16);
OSTREL_CLAP_FIELD (clap_preset_discovery_provider_descriptor_t, name, 24);
OSTREL_CLAP_FIELD (clap_preset_discovery_provider_descriptor_t, vendor, 32);
OSTREL_CLAP_FIELD (clap_preset_discovery_provider_t, desc, 0);
OSTREL_CLAP_FIELD (clap_preset_discovery_provider_t, provider_data, 8);
OSTREL_CLAP_FIELD (clap_preset_discovery_provider_t, init, 16);
OSTREL_CLAP_FIELD (clap_preset_discovery_provider_t, destroy, 24);
OSTREL_CLAP_FIELD (clap_preset_discovery_provider_t, get_metadata, 32);
OSTREL_CLAP_FIELD (clap_preset_discovery_provider_t, get_extension, 40);
OSTREL_CLAP_FIELD (clap_preset_discovery_indexer_t, clap_version, 0);
OSTREL_CLAP_FIELD (clap_preset_discovery_indexer_t, name, 16);
OSTREL_CLAP_FIELD (clap_preset_discovery_indexer_t, vendor, 24);
OSTREL_CLAP_FIELD (clap_preset_discovery_indexer_t, url, 32);
OSTREL_CLAP_FIELD (clap_preset_discovery_indexer_t, version, 40);
OSTREL_CLAP_FIELD (clap_preset_discovery_indexer_t, indexer_data, 48);
OSTREL_CLAP_FIELD (clap_preset_discovery_indexer_t, declare_filetype, 56);
OSTREL_CLAP_FIELD (clap_preset_discovery_indexer_t, declare_location, 64);
OSTREL_CLAP_FIELD (clap_preset_discovery_indexer_t, declare_soundpack, 72);
OSTREL_CLAP_FIELD (clap_preset_discovery_indexer_t, get_extension, 80);
OSTREL_CLAP_FIELD (clap_preset_discovery_factory_t, count, 0);
OSTREL_CLAP_FIELD (clap_preset_discovery_factory_t, get_descriptor, 8);
OSTREL_CLAP_FIELD (clap_preset_discovery_factory_t, create, 16);
OSTREL_CLAP_FIELD (clap_audio_port_info_t, id, 0);
OSTREL_CLAP_FIELD (clap_audio_port_info_t, name, 4);
// The name is an array inside the structure and starts at 4, straight after the id. Its 256
// characters end at 4 + 256 = 260, which is where the flags have to be; a different capacity would
// move each later field.
OSTREL_CLAP_FIELD (clap_audio_port_info_t, flags, 260);
OSTREL_CLAP_FIELD (clap_audio_port_info_t, channel_count, 264);
// The channel count ends at 268, and the pointer after it needs a multiple of 8, hence 272.
OSTREL_CLAP_FIELD (clap_audio_port_info_t, port_type, 272);
OSTREL_CLAP_FIELD (clap_audio_port_info_t, in_place_pair, 280);
OSTREL_CLAP_FIELD (clap_plugin_audio_ports_t, count, 0);
OSTREL_CLAP_FIELD (clap_plugin_audio_ports_t, get, 8);
OSTREL_CLAP_FIELD (clap_host_audio_ports_t, is_rescan_flag_supported, 0);
OSTREL_CLAP_FIELD (clap_host_audio_ports_t, rescan, 8);
OSTREL_CLAP_FIELD (clap_audio_ports_config_t, id, 0);
OSTREL_CLAP_FIELD (clap_audio_ports_config_t, name, 4);
OSTREL_CLAP_FIELD (clap_audio_ports_config_t, input_port_count, 260);
OSTREL_CLAP_FIELD (clap_audio_ports_config_t, output_port_count, 264);
OSTREL_CLAP_FIELD (clap_audio_ports_config_t, has_main_input, 268);
// The bool at 268 takes one byte, and the 4-byte channel count waits for the next multiple of 4,
// at 272. It ends at 276, so the port type pointer comes at 280.
OSTREL_CLAP_FIELD (clap_audio_ports_config_t, main_input_channel_count, 272);
OSTREL_CLAP_FIELD (clap_audio_ports_config_t, main_input_port_type, 280);
OSTREL_CLAP_FIELD (clap_audio_ports_config_t, has_main_output, 288);
// The same trio as for the main input, but without the second gap: the bool sits at 288, the count
// at 292 and ends at 296, which already is a multiple of 8 and takes the pointer directly.
OSTREL_CLAP_FIELD (clap_audio_ports_config_t, main_output_channel_count, 292);
OSTREL_CLAP_FIELD (clap_audio_ports_config_t, main_output_port_type, 296);
OSTREL_CLAP_FIELD (clap_plugin_audio_ports_config_t, count, 0);
OSTREL_CLAP_FIELD (clap_plugin_audio_ports_config_t, get, 8);
OSTREL_CLAP_FIELD (clap_plugin_audio_ports_config_t, select, 16);
OSTREL_CLAP_FIELD (clap_plugin_audio_ports_config_info_t, current_config, 0);
OSTREL_CLAP_FIELD (clap_plugin_audio_ports_config_info_t, get, 8);
OSTREL_CLAP_FIELD (clap_host_audio_ports_config_t, rescan, 0);
OSTREL_CLAP_FIELD (clap_param_info_t, id, 0);
OSTREL_CLAP_FIELD (clap_param_info_t, flags, 4);
OSTREL_CLAP_FIELD (clap_param_info_t, cookie, 8);
OSTREL_CLAP_FIELD (clap_param_info_t, name, 16);
// The two array capacities can be read off the offsets: 272 - 16 = 256 characters for the name and
// 1296 - 272 = 1024 for the module. Changing either constant in the declarations would fail here.
OSTREL_CLAP_FIELD (clap_param_info_t, module, 272);
OSTREL_CLAP_FIELD (clap_param_info_t, min_value, 1296);
OSTREL_CLAP_FIELD (clap_param_info_t, max_value, 1304);
OSTREL_CLAP_FIELD (clap_param_info_t, default_value, 1312);
OSTREL_CLAP_FIELD (clap_plugin_params_t, count, 0);
OSTREL_CLAP_FIELD (clap_plugin_params_t, get_info, 8);
OSTREL_CLAP_FIELD (clap_plugin_params_t, get_value, 16);
OSTREL_CLAP_FIELD (clap_plugin_params_t, value_to_text, 24);
OSTREL_CLAP_FIELD (clap_plugin_params_t, text_to_value, 32);
OSTREL_CLAP_FIELD (clap_plugin_params_t, flush, 40);
OSTREL_CLAP_FIELD (clap_host_params_t, rescan, 0);
OSTREL_CLAP_FIELD (clap_host_params_t, clear, 8);
OSTREL_CLAP_FIELD (clap_host_params_t, request_flush, 16);
OSTREL_CLAP_FIELD (clap_plugin_state_t, save, 0);
OSTREL_CLAP_FIELD (clap_plugin_state_t, load, 8);
OSTREL_CLAP_FIELD (clap_host_state_t, mark_dirty, 0);
OSTREL_CLAP_FIELD (clap_plugin_latency_t, get, 0);
OSTREL_CLAP_FIELD (clap_host_latency_t, changed, 0);
OSTREL_CLAP_FIELD (clap_plugin_tail_t, get, 0);
OSTREL_CLAP_FIELD (clap_host_tail_t, changed, 0);
OSTREL_CLAP_FIELD (clap_plugin_render_t, has_hard_realtime_requirement, 0);
OSTREL_CLAP_FIELD (clap_plugin_render_t, set, 8);
OSTREL_CLAP_FIELD (clap_window_t, api, 0);
// In the ABI the window handle is a union, whose members share one offset, so testing a single
// member settles the place for the others too. The total of 16 leaves it 8 bytes.
OSTREL_CLAP_FIELD (clap_window_t, x11, 8);
OSTREL_CLAP_FIELD (clap_gui_resize_hints_t, can_resize_horizontally, 0);
OSTREL_CLAP_FIELD (clap_gui_resize_hints_t, can_resize_vertically, 1);
OSTREL_CLAP_FIELD (clap_gui_resize_hints_t, preserve_aspect_ratio, 2);
// Three bools fill bytes 0 to 2, one byte of padding follows and the 4-byte ratio starts at 4.
OSTREL_CLAP_FIELD (clap_gui_resize_hints_t, aspect_ratio_width, 4);
OSTREL_CLAP_FIELD (clap_gui_resize_hints_t, aspect_ratio_height, 8);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, is_api_supported, 0);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, get_preferred_api, 8);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, create, 16);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, destroy, 24);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, set_scale, 32);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, get_size, 40);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, can_resize, 48);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, get_resize_hints, 56);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, adjust_size, 64);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, set_size, 72);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, set_parent, 80);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, set_transient, 88);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, suggest_title, 96);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, show, 104);
OSTREL_CLAP_FIELD (clap_plugin_gui_t, hide, 112);
OSTREL_CLAP_FIELD (clap_host_gui_t, resize_hints_changed, 0);
OSTREL_CLAP_FIELD (clap_host_gui_t, request_resize, 8);
OSTREL_CLAP_FIELD (clap_host_gui_t, request_show, 16);
OSTREL_CLAP_FIELD (clap_host_gui_t, request_hide, 24);
OSTREL_CLAP_FIELD (clap_host_gui_t, closed, 32);
OSTREL_CLAP_FIELD (clap_host_thread_check_t, is_main_thread, 0);
OSTREL_CLAP_FIELD (clap_host_thread_check_t, is_audio_thread, 8);
OSTREL_CLAP_FIELD (clap_plugin_timer_support_t, on_timer, 0);
OSTREL_CLAP_FIELD (clap_host_timer_support_t, register_timer, 0);
OSTREL_CLAP_FIELD (clap_host_timer_support_t, unregister_timer, 8);
OSTREL_CLAP_FIELD (clap_plugin_posix_fd_support_t, on_fd, 0);
OSTREL_CLAP_FIELD (clap_host_posix_fd_support_t, register_fd, 0);
OSTREL_CLAP_FIELD (clap_host_posix_fd_support_t, modify_fd, 8);
OSTREL_CLAP_FIELD (clap_host_posix_fd_support_t, unregister_fd, 16);
OSTREL_CLAP_FIELD (clap_plugin_preset_load_t, from_location, 0);
OSTREL_CLAP_FIELD (clap_host_preset_load_t, on_error, 0);
OSTREL_CLAP_FIELD (clap_host_preset_load_t, loaded, 8);
OSTREL_CLAP_FIELD (clap_context_menu_target_t, kind, 0);
OSTREL_CLAP_FIELD (clap_context_menu_target_t, id, 4);
OSTREL_CLAP_FIELD (clap_context_menu_entry_t, label, 0);
OSTREL_CLAP_FIELD (clap_context_menu_entry_t, is_enabled, 8);
OSTREL_CLAP_FIELD (clap_context_menu_entry_t, action_id, 12);
OSTREL_CLAP_FIELD (clap_context_menu_check_entry_t, label, 0);
OSTREL_CLAP_FIELD (clap_context_menu_check_entry_t, is_enabled, 8);
// The second bool uses a byte that is padding in the plain entry. The action id therefore stays at
// 12 in both structures and both have the size 16.
OSTREL_CLAP_FIELD (clap_context_menu_check_entry_t, is_checked, 9);
OSTREL_CLAP_FIELD (clap_context_menu_check_entry_t, action_id, 12);
OSTREL_CLAP_FIELD (clap_context_menu_item_title_t, title, 0);
OSTREL_CLAP_FIELD (clap_context_menu_item_title_t, is_enabled, 8);
OSTREL_CLAP_FIELD (clap_context_menu_submenu_t, label, 0);
OSTREL_CLAP_FIELD (clap_context_menu_submenu_t, is_enabled, 8);
OSTREL_CLAP_FIELD (clap_context_menu_builder_t, ctx, 0);
OSTREL_CLAP_FIELD (clap_context_menu_builder_t, add_item, 8);
OSTREL_CLAP_FIELD (clap_context_menu_builder_t, supports, 16);
OSTREL_CLAP_FIELD (clap_plugin_context_menu_t, populate, 0);
OSTREL_CLAP_FIELD (clap_plugin_context_menu_t, perform, 8);
OSTREL_CLAP_FIELD (clap_host_context_menu_t, populate, 0);
OSTREL_CLAP_FIELD (clap_host_context_menu_t, perform, 8);
OSTREL_CLAP_FIELD (clap_host_context_menu_t, can_popup, 16);
OSTREL_CLAP_FIELD (clap_host_context_menu_t, popup, 24);
OSTREL_CLAP_FIELD (clap_host_log_t, log, 0);
OSTREL_CLAP_FIELD (clap_note_port_info_t, id, 0);
OSTREL_CLAP_FIELD (clap_note_port_info_t, supported_dialects, 4);
OSTREL_CLAP_FIELD (clap_note_port_info_t, preferred_dialect, 8);
// The name comes last here, after three 4-byte numbers, whereas the audio port has it directly
// after the id. The order isn't interchangeable between the two.
OSTREL_CLAP_FIELD (clap_note_port_info_t, name, 12);
OSTREL_CLAP_FIELD (clap_plugin_note_ports_t, count, 0);
OSTREL_CLAP_FIELD (clap_plugin_note_ports_t, get, 8);
OSTREL_CLAP_FIELD (clap_host_note_ports_t, supported_dialects, 0);
OSTREL_CLAP_FIELD (clap_host_note_ports_t, rescan, 8);

using std::int32_t;
using std::int64_t;
using std::uint32_t;
using std::uint64_t;

// A function pointer is 8 bytes whatever it takes or returns, so size and offset checks can't see
// a wrong signature. The comparison is for the exact type: a missing const, a signed integer in
// place of an unsigned one or a noexcept in the declaration is a different type and stops the
// build.
OSTREL_CLAP_CALL (clap_plugin_entry_t, init, bool (*) (const char*));
OSTREL_CLAP_CALL (clap_plugin_entry_t, deinit, void (*)());
// The result is an untyped const pointer, and the id passed in tells the caller what to cast it
// to. The get_extension functions of plugin, host, provider and indexer follow the same pattern.
OSTREL_CLAP_CALL (clap_plugin_entry_t, get_factory, const void* (*) (const char*) );
OSTREL_CLAP_CALL (clap_plugin_t, init, bool (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_plugin_t, destroy, void (*) (const clap_plugin_t*));
// In the ABI the double is the sample rate, and the smallest and the largest frame count follow in
// that order. The last two have the same type, so their order rests on the implementer and not on
// this check.
OSTREL_CLAP_CALL (clap_plugin_t, activate, bool (*) (const clap_plugin_t*, double, uint32_t, uint32_t));
OSTREL_CLAP_CALL (clap_plugin_t, deactivate, void (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_plugin_t, start_processing, bool (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_plugin_t, stop_processing, void (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_plugin_t, reset, void (*) (const clap_plugin_t*));
// std::is_same_v looks through aliases: clap_process_status and clap_id are compared as the
// integer types they name, so writing the alias or its underlying type makes the same check.
OSTREL_CLAP_CALL (clap_plugin_t, process, clap_process_status (*) (const clap_plugin_t*, const clap_process_t*));
OSTREL_CLAP_CALL (clap_plugin_t, get_extension, const void* (*) (const clap_plugin_t*, const char*) );
OSTREL_CLAP_CALL (clap_plugin_t, on_main_thread, void (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_host_t, get_extension, const void* (*) (const clap_host_t*, const char*) );
OSTREL_CLAP_CALL (clap_host_t, request_restart, void (*) (const clap_host_t*));
OSTREL_CLAP_CALL (clap_host_t, request_process, void (*) (const clap_host_t*));
OSTREL_CLAP_CALL (clap_host_t, request_callback, void (*) (const clap_host_t*));
OSTREL_CLAP_CALL (clap_input_events_t, size, uint32_t (*) (const clap_input_events_t*));
// The event comes back as a pointer to its const header, whatever kind it is, which is why the
// events above must have the header at offset 0. The index has the type that size returns.
OSTREL_CLAP_CALL (clap_input_events_t, get, const clap_event_header_t* (*) (const clap_input_events_t*, uint32_t));
OSTREL_CLAP_CALL (clap_output_events_t, try_push, bool (*) (const clap_output_events_t*, const clap_event_header_t*));
// The result is signed although the requested size isn't, so that a negative value can report an
// error next to the count of bytes moved. Reading fills a void*, while writing below takes a const
// void*; exchanging the two tables would fail on that alone.
OSTREL_CLAP_CALL (clap_istream_t, read, int64_t (*) (const clap_istream_t*, void*, uint64_t));
OSTREL_CLAP_CALL (clap_ostream_t, write, int64_t (*) (const clap_ostream_t*, const void*, uint64_t));
OSTREL_CLAP_CALL (clap_plugin_factory_t, get_plugin_count, uint32_t (*) (const clap_plugin_factory_t*));
OSTREL_CLAP_CALL (clap_plugin_factory_t, get_plugin_descriptor,
                  const clap_plugin_descriptor_t* (*) (const clap_plugin_factory_t*, uint32_t));
// The host comes before the plugin id. The created plugin is handed back as a pointer to const,
// and the plugin functions take it in the same form, destroy included.
OSTREL_CLAP_CALL (clap_plugin_factory_t, create_plugin,
                  const clap_plugin_t* (*) (const clap_plugin_factory_t*, const clap_host_t*, const char*) );
OSTREL_CLAP_CALL (clap_preset_discovery_metadata_receiver_t, on_error,
                  void (*) (const clap_preset_discovery_metadata_receiver_t*, int32_t, const char*));
OSTREL_CLAP_CALL (clap_preset_discovery_metadata_receiver_t, begin_preset,
                  bool (*) (const clap_preset_discovery_metadata_receiver_t*, const char*, const char*));
OSTREL_CLAP_CALL (clap_preset_discovery_metadata_receiver_t, add_plugin_id,
                  void (*) (const clap_preset_discovery_metadata_receiver_t*, const clap_universal_plugin_id_t*));
OSTREL_CLAP_CALL (clap_preset_discovery_metadata_receiver_t, set_soundpack_id,
                  void (*) (const clap_preset_discovery_metadata_receiver_t*, const char*));
OSTREL_CLAP_CALL (clap_preset_discovery_metadata_receiver_t, set_flags,
                  void (*) (const clap_preset_discovery_metadata_receiver_t*, uint32_t));
OSTREL_CLAP_CALL (clap_preset_discovery_metadata_receiver_t, add_creator,
                  void (*) (const clap_preset_discovery_metadata_receiver_t*, const char*));
OSTREL_CLAP_CALL (clap_preset_discovery_metadata_receiver_t, set_description,
                  void (*) (const clap_preset_discovery_metadata_receiver_t*, const char*));
// Both times travel in one call and have the same type; the ABI puts creation first and
// modification second.
OSTREL_CLAP_CALL (clap_preset_discovery_metadata_receiver_t, set_timestamps,
                  void (*) (const clap_preset_discovery_metadata_receiver_t*, clap_timestamp, clap_timestamp));
OSTREL_CLAP_CALL (clap_preset_discovery_metadata_receiver_t, add_feature,
                  void (*) (const clap_preset_discovery_metadata_receiver_t*, const char*));
OSTREL_CLAP_CALL (clap_preset_discovery_metadata_receiver_t, add_extra_info,
                  void (*) (const clap_preset_discovery_metadata_receiver_t*, const char*, const char*));
OSTREL_CLAP_CALL (clap_preset_discovery_provider_t, init, bool (*) (const clap_preset_discovery_provider_t*));
OSTREL_CLAP_CALL (clap_preset_discovery_provider_t, destroy, void (*) (const clap_preset_discovery_provider_t*));
// The provider doesn't return the metadata. It gets a location kind, a location and a receiver,
// and reports what it finds through the receiver's functions checked above; the bool just says
// whether that worked.
OSTREL_CLAP_CALL (clap_preset_discovery_provider_t, get_metadata,
                  bool (*) (const clap_preset_discovery_provider_t*, uint32_t, const char*,
                            const clap_preset_discovery_metadata_receiver_t*));
OSTREL_CLAP_CALL (clap_preset_discovery_provider_t, get_extension,
                  const void* (*) (const clap_preset_discovery_provider_t*, const char*) );
OSTREL_CLAP_CALL (clap_preset_discovery_indexer_t, declare_filetype,
                  bool (*) (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_filetype_t*));
OSTREL_CLAP_CALL (clap_preset_discovery_indexer_t, declare_location,
                  bool (*) (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_location_t*));
OSTREL_CLAP_CALL (clap_preset_discovery_indexer_t, declare_soundpack,
                  bool (*) (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*));
OSTREL_CLAP_CALL (clap_preset_discovery_indexer_t, get_extension,
                  const void* (*) (const clap_preset_discovery_indexer_t*, const char*) );
OSTREL_CLAP_CALL (clap_preset_discovery_factory_t, count, uint32_t (*) (const clap_preset_discovery_factory_t*));
OSTREL_CLAP_CALL (clap_preset_discovery_factory_t, get_descriptor,
                  const clap_preset_discovery_provider_descriptor_t* (*) (const clap_preset_discovery_factory_t*,
                                                                          uint32_t));
// The indexer is passed at creation, before the provider id, so that the provider can later
// declare its file types, locations and soundpacks to it.
OSTREL_CLAP_CALL (clap_preset_discovery_factory_t, create,
                  const clap_preset_discovery_provider_t* (*) (const clap_preset_discovery_factory_t*,
                                                               const clap_preset_discovery_indexer_t*, const char*) );
OSTREL_CLAP_CALL (clap_plugin_audio_ports_t, count, uint32_t (*) (const clap_plugin_t*, bool));
// The index counts within one direction, and the bool selects inputs or outputs, as in count. The
// caller owns the structure, which the plugin fills through the non-const pointer.
OSTREL_CLAP_CALL (clap_plugin_audio_ports_t, get,
                  bool (*) (const clap_plugin_t*, uint32_t, bool, clap_audio_port_info_t*));
OSTREL_CLAP_CALL (clap_host_audio_ports_t, is_rescan_flag_supported, bool (*) (const clap_host_t*, uint32_t));
OSTREL_CLAP_CALL (clap_host_audio_ports_t, rescan, void (*) (const clap_host_t*, uint32_t));
OSTREL_CLAP_CALL (clap_plugin_audio_ports_config_t, count, uint32_t (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_plugin_audio_ports_config_t, get,
                  bool (*) (const clap_plugin_t*, uint32_t, clap_audio_ports_config_t*));
OSTREL_CLAP_CALL (clap_plugin_audio_ports_config_t, select, bool (*) (const clap_plugin_t*, clap_id));
OSTREL_CLAP_CALL (clap_plugin_audio_ports_config_info_t, current_config, clap_id (*) (const clap_plugin_t*));
// Differs from the plain port query by the configuration id in front of the port index, so ports
// can be described for a configuration that isn't the selected one.
OSTREL_CLAP_CALL (clap_plugin_audio_ports_config_info_t, get,
                  bool (*) (const clap_plugin_t*, clap_id, uint32_t, bool, clap_audio_port_info_t*));
OSTREL_CLAP_CALL (clap_host_audio_ports_config_t, rescan, void (*) (const clap_host_t*));
OSTREL_CLAP_CALL (clap_plugin_params_t, count, uint32_t (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_plugin_params_t, get_info, bool (*) (const clap_plugin_t*, uint32_t, clap_param_info_t*));
OSTREL_CLAP_CALL (clap_plugin_params_t, get_value, bool (*) (const clap_plugin_t*, clap_id, double*));
// The text goes into the caller's buffer, with its capacity as the last argument. The way back,
// text_to_value, takes const text and writes the double through a pointer, leaving the bool free
// to report failure.
OSTREL_CLAP_CALL (clap_plugin_params_t, value_to_text,
                  bool (*) (const clap_plugin_t*, clap_id, double, char*, uint32_t));
OSTREL_CLAP_CALL (clap_plugin_params_t, text_to_value, bool (*) (const clap_plugin_t*, clap_id, const char*, double*));
// Takes the same pair of event lists that the process structure carries, so parameter changes can
// pass in both directions without an audio block.
OSTREL_CLAP_CALL (clap_plugin_params_t, flush,
                  void (*) (const clap_plugin_t*, const clap_input_events_t*, const clap_output_events_t*));
OSTREL_CLAP_CALL (clap_host_params_t, rescan, void (*) (const clap_host_t*, uint32_t));
OSTREL_CLAP_CALL (clap_host_params_t, clear, void (*) (const clap_host_t*, clap_id, uint32_t));
OSTREL_CLAP_CALL (clap_host_params_t, request_flush, void (*) (const clap_host_t*));
OSTREL_CLAP_CALL (clap_plugin_state_t, save, bool (*) (const clap_plugin_t*, const clap_ostream_t*));
OSTREL_CLAP_CALL (clap_plugin_state_t, load, bool (*) (const clap_plugin_t*, const clap_istream_t*));
OSTREL_CLAP_CALL (clap_host_state_t, mark_dirty, void (*) (const clap_host_t*));
OSTREL_CLAP_CALL (clap_plugin_latency_t, get, uint32_t (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_host_latency_t, changed, void (*) (const clap_host_t*));
OSTREL_CLAP_CALL (clap_plugin_tail_t, get, uint32_t (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_host_tail_t, changed, void (*) (const clap_host_t*));
OSTREL_CLAP_CALL (clap_plugin_render_t, has_hard_realtime_requirement, bool (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_plugin_render_t, set, bool (*) (const clap_plugin_t*, int32_t));
OSTREL_CLAP_CALL (clap_plugin_gui_t, is_api_supported, bool (*) (const clap_plugin_t*, const char*, bool));
// Both arguments are outputs: the plugin stores a pointer to the name of the window system, not a
// copy of the text, and whether the window should float. In is_api_supported and create the same
// two come in as plain values.
OSTREL_CLAP_CALL (clap_plugin_gui_t, get_preferred_api, bool (*) (const clap_plugin_t*, const char**, bool*));
OSTREL_CLAP_CALL (clap_plugin_gui_t, create, bool (*) (const clap_plugin_t*, const char*, bool));
OSTREL_CLAP_CALL (clap_plugin_gui_t, destroy, void (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_plugin_gui_t, set_scale, bool (*) (const clap_plugin_t*, double));
OSTREL_CLAP_CALL (clap_plugin_gui_t, get_size, bool (*) (const clap_plugin_t*, uint32_t*, uint32_t*));
OSTREL_CLAP_CALL (clap_plugin_gui_t, can_resize, bool (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_plugin_gui_t, get_resize_hints, bool (*) (const clap_plugin_t*, clap_gui_resize_hints_t*));
// Width and height are pointers because they serve as input and output: the plugin reads the
// proposed size and writes back one it can use. set_size takes them by value, as it has nothing to
// return but success.
OSTREL_CLAP_CALL (clap_plugin_gui_t, adjust_size, bool (*) (const clap_plugin_t*, uint32_t*, uint32_t*));
OSTREL_CLAP_CALL (clap_plugin_gui_t, set_size, bool (*) (const clap_plugin_t*, uint32_t, uint32_t));
OSTREL_CLAP_CALL (clap_plugin_gui_t, set_parent, bool (*) (const clap_plugin_t*, const clap_window_t*));
OSTREL_CLAP_CALL (clap_plugin_gui_t, set_transient, bool (*) (const clap_plugin_t*, const clap_window_t*));
OSTREL_CLAP_CALL (clap_plugin_gui_t, suggest_title, void (*) (const clap_plugin_t*, const char*));
OSTREL_CLAP_CALL (clap_plugin_gui_t, show, bool (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_plugin_gui_t, hide, bool (*) (const clap_plugin_t*));
OSTREL_CLAP_CALL (clap_host_gui_t, resize_hints_changed, void (*) (const clap_host_t*));
OSTREL_CLAP_CALL (clap_host_gui_t, request_resize, bool (*) (const clap_host_t*, uint32_t, uint32_t));
OSTREL_CLAP_CALL (clap_host_gui_t, request_show, bool (*) (const clap_host_t*));
OSTREL_CLAP_CALL (clap_host_gui_t, request_hide, bool (*) (const clap_host_t*));
OSTREL_CLAP_CALL (clap_host_gui_t, closed, void (*) (const clap_host_t*, bool));
OSTREL_CLAP_CALL (clap_host_thread_check_t, is_main_thread, bool (*) (const clap_host_t*));
OSTREL_CLAP_CALL (clap_host_thread_check_t, is_audio_thread, bool (*) (const clap_host_t*));
OSTREL_CLAP_CALL (clap_plugin_timer_support_t, on_timer, void (*) (const clap_plugin_t*, clap_id));
// The period goes in by value and the new timer's id comes back through the pointer. That id is
// what on_timer receives and what unregister_timer expects.
OSTREL_CLAP_CALL (clap_host_timer_support_t, register_timer, bool (*) (const clap_host_t*, uint32_t, clap_id*));
OSTREL_CLAP_CALL (clap_host_timer_support_t, unregister_timer, bool (*) (const clap_host_t*, clap_id));
OSTREL_CLAP_CALL (clap_plugin_posix_fd_support_t, on_fd, void (*) (const clap_plugin_t*, int, uint32_t));
// The descriptor is a plain int, as POSIX has it, and the flags are unsigned. There is no separate
// id as with timers: the descriptor itself identifies the registration in modify_fd, unregister_fd
// and on_fd.
OSTREL_CLAP_CALL (clap_host_posix_fd_support_t, register_fd, bool (*) (const clap_host_t*, int, uint32_t));
OSTREL_CLAP_CALL (clap_host_posix_fd_support_t, modify_fd, bool (*) (const clap_host_t*, int, uint32_t));
OSTREL_CLAP_CALL (clap_host_posix_fd_support_t, unregister_fd, bool (*) (const clap_host_t*, int));
OSTREL_CLAP_CALL (clap_plugin_preset_load_t, from_location,
                  bool (*) (const clap_plugin_t*, uint32_t, const char*, const char*));
// Repeats the three arguments that from_location receives, kind, location and load key, and adds
// an error number and a message, so that a failure can be matched with the request that caused it.
OSTREL_CLAP_CALL (clap_host_preset_load_t, on_error,
                  void (*) (const clap_host_t*, uint32_t, const char*, const char*, int32_t, const char*));
OSTREL_CLAP_CALL (clap_host_preset_load_t, loaded, void (*) (const clap_host_t*, uint32_t, const char*, const char*));
// The item is untyped, and the kind before it says which of the entry, check entry, title or
// submenu structures it points to. With no type to protect the cast, the layouts of those
// structures have to match exactly.
OSTREL_CLAP_CALL (clap_context_menu_builder_t, add_item,
                  bool (*) (const clap_context_menu_builder_t*, uint32_t, const void*));
OSTREL_CLAP_CALL (clap_context_menu_builder_t, supports, bool (*) (const clap_context_menu_builder_t*, uint32_t));
OSTREL_CLAP_CALL (clap_plugin_context_menu_t, populate,
                  bool (*) (const clap_plugin_t*, const clap_context_menu_target_t*,
                            const clap_context_menu_builder_t*));
OSTREL_CLAP_CALL (clap_plugin_context_menu_t, perform,
                  bool (*) (const clap_plugin_t*, const clap_context_menu_target_t*, clap_id));
// Populate and perform exist on both sides with the same arguments after the first one. That first
// pointer, host here and plugin above, is what keeps the two tables from being confused.
OSTREL_CLAP_CALL (clap_host_context_menu_t, populate,
                  bool (*) (const clap_host_t*, const clap_context_menu_target_t*, const clap_context_menu_builder_t*));
OSTREL_CLAP_CALL (clap_host_context_menu_t, perform,
                  bool (*) (const clap_host_t*, const clap_context_menu_target_t*, clap_id));
OSTREL_CLAP_CALL (clap_host_context_menu_t, can_popup, bool (*) (const clap_host_t*));
// The last three are the screen index and the x and y position in the ABI. They are signed, so a
// position left of or above the origin can be expressed.
OSTREL_CLAP_CALL (clap_host_context_menu_t, popup,
                  bool (*) (const clap_host_t*, const clap_context_menu_target_t*, int32_t, int32_t, int32_t));
OSTREL_CLAP_CALL (clap_host_log_t, log, void (*) (const clap_host_t*, int32_t, const char*));
OSTREL_CLAP_CALL (clap_plugin_note_ports_t, count, uint32_t (*) (const clap_plugin_t*, bool));
OSTREL_CLAP_CALL (clap_plugin_note_ports_t, get,
                  bool (*) (const clap_plugin_t*, uint32_t, bool, clap_note_port_info_t*));
OSTREL_CLAP_CALL (clap_host_note_ports_t, supported_dialects, uint32_t (*) (const clap_host_t*));
// As the last group shows, a new structure needs entries in three places: its size and alignment,
// each field's offset and each function's signature. The helper macros are undefined after this
// line, so further checks have to stand above that.
OSTREL_CLAP_CALL (clap_host_note_ports_t, rescan, void (*) (const clap_host_t*, uint32_t));

#undef OSTREL_CLAP_LAYOUT
#undef OSTREL_CLAP_CALL
#undef OSTREL_CLAP_FIELD
} // namespace clap
