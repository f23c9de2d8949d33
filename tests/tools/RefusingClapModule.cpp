// A CLAP module that refuses its host at one step, named by the environment
// variable OSTREL_CLAP_REFUSES: "entry" (the entry's init), "factory" (no
// plug-in in its factory), "create" (create_plugin), "init", "activate",
// "process" (every process call fails) or "editor" (it offers an editor
// in an X11 window, then refuses to create it; otherwise it offers none).
// It shows that ostrel-render answers each refusal with one line.
#include "clap/abi/Core.h"
#include "clap/abi/Extensions.h"

#include <cstdlib>
#include <cstring>

namespace
{
using namespace clap;

bool refuses (const char* step)
{
    const auto* refused = std::getenv ("OSTREL_CLAP_REFUSES");
    return refused != nullptr && std::strcmp (refused, step) == 0;
}

const char* const features[] = { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO, nullptr };
const clap_plugin_descriptor_t descriptor{
    CLAP_VERSION, "com.tamrow-audio.refusing", "Refusing", "Tamrow Audio", "", "", "", "1", "", features
};

std::uint32_t portCount (const clap_plugin_t*, bool)
{
    return 1;
}

bool portInfo (const clap_plugin_t*, std::uint32_t index, bool isInput, clap_audio_port_info_t* info)
{
    if (index != 0 || info == nullptr)
        return false;
    *info = {};
    info->id = isInput ? 0 : 1;
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    info->in_place_pair = CLAP_INVALID_ID;
    return true;
}

const clap_plugin_audio_ports_t audioPorts{ portCount, portInfo };

const clap_plugin_gui_t gui{
    [] (const clap_plugin_t*, const char* api, bool floating)
    { return std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! floating; },
    [] (const clap_plugin_t*, const char** api, bool* floating)
    {
        *api = CLAP_WINDOW_API_X11;
        *floating = false;
        return true;
    },
    [] (const clap_plugin_t*, const char*, bool) { return false; },
    [] (const clap_plugin_t*) {},
    [] (const clap_plugin_t*, double) { return false; },
    [] (const clap_plugin_t*, std::uint32_t*, std::uint32_t*) { return false; },
    [] (const clap_plugin_t*) { return false; },
    [] (const clap_plugin_t*, clap_gui_resize_hints_t*) { return false; },
    [] (const clap_plugin_t*, std::uint32_t*, std::uint32_t*) { return false; },
    [] (const clap_plugin_t*, std::uint32_t, std::uint32_t) { return false; },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t*) { return false; },
    [] (const clap_plugin_t*) { return false; },
};

const void* extensionOf (const char* id)
{
    if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS) == 0)
        return &audioPorts;
    if (std::strcmp (id, CLAP_EXT_GUI) == 0 && refuses ("editor"))
        return &gui;
    return nullptr;
}

clap_plugin_t plugin{
    &descriptor,
    nullptr,
    [] (const clap_plugin_t*) { return ! refuses ("init"); },
    [] (const clap_plugin_t*) {},
    [] (const clap_plugin_t*, double, std::uint32_t, std::uint32_t) { return ! refuses ("activate"); },
    [] (const clap_plugin_t*) {},
    [] (const clap_plugin_t*) { return true; },
    [] (const clap_plugin_t*) {},
    [] (const clap_plugin_t*) {},
    [] (const clap_plugin_t*, const clap_process_t*) -> clap_process_status
    { return refuses ("process") ? CLAP_PROCESS_ERROR : CLAP_PROCESS_CONTINUE; },
    [] (const clap_plugin_t*, const char* id) { return extensionOf (id); },
    [] (const clap_plugin_t*) {},
};

const clap_plugin_factory_t factory{
    [] (const clap_plugin_factory_t*) -> std::uint32_t { return refuses ("factory") ? 0 : 1; },
    [] (const clap_plugin_factory_t*, std::uint32_t index) { return index == 0 ? &descriptor : nullptr; },
    [] (const clap_plugin_factory_t*, const clap_host_t*, const char*) -> const clap_plugin_t*
    { return refuses ("create") ? nullptr : &plugin; },
};
} // namespace

extern "C"
{
    __attribute__ ((visibility ("default"))) extern const clap_plugin_entry_t clap_entry;

    const clap_plugin_entry_t clap_entry{ CLAP_VERSION, [] (const char*) { return ! refuses ("entry"); }, [] {},
                                          [] (const char* id) -> const void* {
                                              return std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
                                          } };
}
