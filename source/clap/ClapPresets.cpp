/*
 * Publishes the built-in factory bank to a host's preset browser and loads presets from it. A host
 * takes the discovery factory, creates its one provider with an indexer, and calls init, which
 * declares a single location inside the plug-in. It then asks for metadata, which reports each
 * preset's name as its load key. The same location kind, null location and key come back to
 * loadFactoryPreset, so the name links browsing to loading.
 */
#include "clap/ClapPresets.h"

#include "clap/ClapDescriptor.h"
#include "presets/FactoryBank.h"

#include <cstring>
#include <new>

namespace ostrel_clap
{
namespace
{
using namespace clap;

// createProvider accepts just this id, so a host must pass it back exactly as the descriptor gave
// it.
const clap_preset_discovery_provider_descriptor_t providerDescriptor{ CLAP_VERSION,
                                                                      "com.tamrow-audio.ostrel-veruri.factory-presets",
                                                                      JucePlugin_Name " factory presets",
                                                                      JucePlugin_Manufacturer };

// Names are compared whole and case-sensitively, and the first match wins, so two presets sharing
// a name would leave the second unreachable.
const FactoryPreset* findPreset (std::uint32_t locationKind, const char* location, const char* loadKey)
{
    // The presets live in the plug-in: a location of that kind has no path.
    if (locationKind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || location != nullptr || loadKey == nullptr)
        return nullptr;
    for (const auto& preset : builtInFactoryBank().presets)
        if (preset.name == loadKey)
            return &preset;
    return nullptr;
}

// Keeps the C struct handed to the host together with the indexer that init needs later; one
// allocation holds both.
struct Provider
{
    clap_preset_discovery_provider_t provider{};
    const clap_preset_discovery_indexer_t* indexer = nullptr;
};

// The location's path is null, as findPreset and providerMetadata require. An indexer without
// declare_location makes init fail.
bool providerInit (const clap_preset_discovery_provider_t* provider)
{
    const auto* indexer = static_cast<Provider*> (provider->provider_data)->indexer;
    const clap_preset_discovery_location_t location{ CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Factory presets",
                                                     CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr };
    return indexer->declare_location != nullptr && indexer->declare_location (indexer, &location);
}

// Frees the object that contains `provider` itself, so the host's pointer is dead once this
// returns.
void providerDestroy (const clap_preset_discovery_provider_t* provider)
{
    delete static_cast<Provider*> (provider->provider_data);
}

bool providerMetadata (const clap_preset_discovery_provider_t*, std::uint32_t locationKind, const char* location,
                       const clap_preset_discovery_metadata_receiver_t* receiver)
{
    if (receiver == nullptr || receiver->begin_preset == nullptr ||
        locationKind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || location != nullptr)
        return false;

    // Tells the host which plug-in can load these presets: the ABI's name, then the plug-in's id.
    const clap_universal_plugin_id_t plugin{ "clap", pluginId };
    for (const auto& preset : builtInFactoryBank().presets)
    {
        // False from the receiver means it wants no more presets; that ends the listing early but
        // is still a success.
        if (! receiver->begin_preset (receiver, preset.name.c_str(), preset.name.c_str()))
            break;
        // A receiver may leave out what it does not record.
        if (receiver->add_plugin_id != nullptr)
            receiver->add_plugin_id (receiver, &plugin);
        if (receiver->set_flags != nullptr)
            receiver->set_flags (receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
        if (receiver->add_creator != nullptr)
            receiver->add_creator (receiver, JucePlugin_Manufacturer);
        if (receiver->add_extra_info != nullptr)
            receiver->add_extra_info (receiver, "category", preset.category.c_str());
    }
    return true;
}

const void* providerExtension (const clap_preset_discovery_provider_t*, const char*)
{
    return nullptr;
}

std::uint32_t providerCount (const clap_preset_discovery_factory_t*)
{
    return 1;
}

const clap_preset_discovery_provider_descriptor_t* providerDescriptorAt (const clap_preset_discovery_factory_t*,
                                                                         std::uint32_t index)
{
    return index == 0 ? &providerDescriptor : nullptr;
}

// A null return refuses the request: no indexer, another id, an incompatible version or no memory.
// Allocation uses nothrow so that a shortage gives null rather than an exception in the host's C
// code.
const clap_preset_discovery_provider_t* createProvider (const clap_preset_discovery_factory_t*,
                                                        const clap_preset_discovery_indexer_t* indexer,
                                                        const char* providerId)
{
    if (indexer == nullptr || providerId == nullptr || std::strcmp (providerId, providerDescriptor.id) != 0 ||
        ! clap_version_is_compatible (indexer->clap_version))
        return nullptr;

    auto* created = new (std::nothrow) Provider;
    if (created == nullptr)
        return nullptr;
    created->indexer = indexer;
    // `created` becomes provider_data, from which init and destroy find their object again. The
    // values fill the struct by position, so they must keep its field order.
    created->provider = { &providerDescriptor, created,          providerInit,
                          providerDestroy,     providerMetadata, providerExtension };
    return &created->provider;
}

const clap_preset_discovery_factory_t factory{ providerCount, providerDescriptorAt, createProvider };
} // namespace

const clap_preset_discovery_factory_t& presetDiscoveryFactory () noexcept
{
    return factory;
}

bool loadFactoryPreset (juce::AudioProcessor& processor, std::uint32_t locationKind, const char* location,
                        const char* loadKey)
{
    const auto* preset = findPreset (locationKind, location, loadKey);
    if (preset == nullptr)
        return false;

    // Values belong to parameters by table position: values[3] goes to the parameter whose id is
    // parameterTable[3].id, wherever the processor lists it. The bank holds plain values, so each
    // is converted to the 0 to 1 range that setValueNotifyingHost takes. Parameters missing from
    // the table keep their value.
    for (size_t i = 0; i < parameterTable.size(); ++i)
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                ranged != nullptr && ranged->getParameterID() == parameterTable[i].id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (preset->values[i]));
    return true;
}
} // namespace ostrel_clap
