#pragma once

// The built CLAP module loaded as a CLAP host loads it: dlopen, clap_entry,
// the plug-in factory, and one plug-in instance for a host of our own, on
// the project's own declarations of the interface.
#include "clap/abi/Core.h"
#include "clap/abi/Extensions.h"

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

class ClapModule
{
public:
    explicit ClapModule (const char* path = OSTREL_CLAP_MODULE)
    {
        handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        entry = static_cast<const clap::clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
        initialised = entry != nullptr && entry->init (path);
        if (initialised)
            factory =
                static_cast<const clap::clap_plugin_factory_t*> (entry->get_factory (clap::CLAP_PLUGIN_FACTORY_ID));
    }

    ~ClapModule()
    {
        if (initialised)
            entry->deinit();
        if (handle != nullptr)
            dlclose (handle);
    }

    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

    void* handle = nullptr;
    const clap::clap_plugin_entry_t* entry = nullptr;
    const clap::clap_plugin_factory_t* factory = nullptr;
    bool initialised = false;
};

// A host that offers the extensions a test gives it, no others.
class ClapTestHost
{
public:
    ClapTestHost()
    {
        host.clap_version = clap::CLAP_VERSION;
        host.host_data = this;
        host.name = "ostrel CLAP test host";
        host.vendor = "Tamrow Audio";
        host.url = "";
        host.version = "1";
        host.get_extension = [] (const clap::clap_host_t* h, const char* id) -> const void*
        {
            const auto& offered = static_cast<ClapTestHost*> (h->host_data)->extensions;
            const auto found = offered.find (id);
            return found != offered.end() ? found->second : nullptr;
        };
        host.request_restart = [] (const clap::clap_host_t*) {};
        host.request_process = [] (const clap::clap_host_t*) {};
        host.request_callback = [] (const clap::clap_host_t*) {};
    }

    clap::clap_host_t host{};
    std::map<std::string, const void*> extensions; // offered to the plug-in by id
    void* owner = nullptr;                         // a test's own host object, for its callbacks
};

// One instance of the plug-in, destroyed with this object.
class ClapInstance
{
public:
    ClapInstance (const ClapModule& module, const ClapTestHost& host, const char* id = "com.tamrow-audio.ostrel-veruri")
    {
        if (module.factory != nullptr)
            plugin = module.factory->create_plugin (module.factory, &host.host, id);
    }

    ~ClapInstance()
    {
        if (plugin != nullptr)
            plugin->destroy (plugin);
    }

    ClapInstance (const ClapInstance&) = delete;
    ClapInstance& operator= (const ClapInstance&) = delete;

    template <typename Extension> const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    const clap::clap_plugin_t* plugin = nullptr;
};

// Stereo buffers and one process call's data, in place or not; no events.
class ClapStereoBlock
{
public:
    explicit ClapStereoBlock (std::uint32_t frames, bool inPlace = false) :
        inL (frames), inR (frames), outL (frames), outR (frames)
    {
        inPointers[0] = inL.data();
        inPointers[1] = inR.data();
        outPointers[0] = inPlace ? inL.data() : outL.data();
        outPointers[1] = inPlace ? inR.data() : outR.data();
        input = { inPointers, nullptr, 2, 0, 0 };
        output = { outPointers, nullptr, 2, 0, 0 };
        events.size = [] (const clap::clap_input_events_t*) -> std::uint32_t { return 0; };
        events.get = [] (const clap::clap_input_events_t*, std::uint32_t) -> const clap::clap_event_header_t*
        { return nullptr; };
        outEvents.try_push = [] (const clap::clap_output_events_t*, const clap::clap_event_header_t*) { return true; };
        data.frames_count = frames;
        data.audio_inputs = &input;
        data.audio_outputs = &output;
        data.audio_inputs_count = data.audio_outputs_count = 1;
        data.in_events = &events;
        data.out_events = &outEvents;
    }

    std::vector<float> inL, inR, outL, outR;
    float* inPointers[2]{};
    float* outPointers[2]{};
    clap::clap_audio_buffer_t input{}, output{};
    clap::clap_input_events_t events{};
    clap::clap_output_events_t outEvents{};
    clap::clap_process_t data{};
};
