// The module's one exported name, clap_entry, and its plug-in factory.
#include "clap/ClapDescriptor.h"
#include "clap/ClapPlugin.h"
#include "clap/ClapPresets.h"

#include <cstring>

namespace
{
using namespace clap;

// init and deinit come in pairs; a host may pair them more than once.
int initialisations = 0;

bool entryInit (const char* pluginPath)
{
    // A failed init is not followed by deinit, so it counts for nothing.
    if (pluginPath == nullptr)
        return false;
    ++initialisations;
    return true;
}

void entryDeinit ()
{
    if (initialisations > 0)
        --initialisations;
}

uint32_t pluginCount (const clap_plugin_factory_t*)
{
    return 1;
}

const clap_plugin_descriptor_t* pluginDescriptor (const clap_plugin_factory_t*, uint32_t index)
{
    return index == 0 ? &ostrel_clap::descriptor() : nullptr;
}

const clap_plugin_t* createPlugin (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    // Only this plug-in's exact id, for a host that speaks CLAP 1.x.
    if (initialisations == 0 || host == nullptr || pluginId == nullptr ||
        std::strcmp (pluginId, ostrel_clap::pluginId) != 0 || ! clap_version_is_compatible (host->clap_version))
        return nullptr;

    return ostrel_clap::withoutExceptions<const clap_plugin_t*> (nullptr, [host]
                                                                 { return ostrel_clap::ClapPlugin::create (*host); });
}

const clap_plugin_factory_t pluginFactory{ pluginCount, pluginDescriptor, createPlugin };

const void* entryFactory (const char* factoryId)
{
    if (factoryId == nullptr)
        return nullptr;
    if (std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
        return &pluginFactory;
    if (std::strcmp (factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0 ||
        std::strcmp (factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
        return &ostrel_clap::presetDiscoveryFactory();
    return nullptr;
}
} // namespace

extern "C"
{
#if defined(_WIN32)
    __declspec(dllexport)
#else
    __attribute__ ((visibility ("default")))
#endif
        extern const clap::clap_plugin_entry_t clap_entry;

    const clap::clap_plugin_entry_t clap_entry{ clap::CLAP_VERSION, entryInit, entryDeinit, entryFactory };
}
