/*
 * Lays out the plain structs of function pointers that a plug-in and a host exchange to index
 * presets. The host starts at the factory, reads provider descriptors by index and creates a
 * provider by its id, handing over an indexer. The provider declares its file types, locations and
 * soundpacks through that indexer, then answers get_metadata by calling back into a metadata
 * receiver. The callbacks take their own table as first argument, so an implementer can reach its
 * state from there. Member order, types and signatures are a binary contract: reordering or
 * inserting a member breaks hosts built against the standard layout.
 */
#pragma once

// Our declarations of the CLAP 1.2 preset discovery factory, through which
// hosts' browsers list a plug-in's presets. Checked in Layout.cpp.
#include "clap/abi/Core.h"

namespace clap
{
// Matched as a string when the host asks for the factory, so it has to stay the same byte for
// byte.
inline constexpr const char* CLAP_PRESET_DISCOVERY_FACTORY_ID = "clap.preset-discovery-factory/2";
// The draft name for the same table, for hosts that ask with the older id.
inline constexpr const char* CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT = "clap.preset-discovery-factory/draft-2";

using clap_timestamp = std::uint64_t;

// Unscoped with a fixed 32-bit type, so the values pass without a cast as kind and location_kind.
enum : std::uint32_t
{
    CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,
    CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,
};

// Each flag has its own bit, so they combine with a bitwise or: factory content marked as a
// favorite is 1 | 8 = 9.
enum : std::uint32_t
{
    CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1u << 0,
    CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 1u << 1,
    CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 1u << 2,
    CLAP_PRESET_DISCOVERY_IS_FAVORITE = 1u << 3,
};

struct clap_preset_discovery_metadata_receiver_t
{
    void* receiver_data;
    void (*on_error) (const clap_preset_discovery_metadata_receiver_t* receiver, std::int32_t os_error,
                      const char* error_message);
    // Starts a preset; the calls below describe the one begun last, so this comes before them. On
    // false the provider stops calling the receiver.
    bool (*begin_preset) (const clap_preset_discovery_metadata_receiver_t* receiver, const char* name,
                          const char* load_key);
    void (*add_plugin_id) (const clap_preset_discovery_metadata_receiver_t* receiver,
                           const clap_universal_plugin_id_t* plugin_id);
    void (*set_soundpack_id) (const clap_preset_discovery_metadata_receiver_t* receiver, const char* soundpack_id);
    // When a preset sets no flags, those of its location apply.
    void (*set_flags) (const clap_preset_discovery_metadata_receiver_t* receiver, std::uint32_t flags);
    void (*add_creator) (const clap_preset_discovery_metadata_receiver_t* receiver, const char* creator);
    void (*set_description) (const clap_preset_discovery_metadata_receiver_t* receiver, const char* description);
    void (*set_timestamps) (const clap_preset_discovery_metadata_receiver_t* receiver, clap_timestamp creation_time,
                            clap_timestamp modification_time);
    void (*add_feature) (const clap_preset_discovery_metadata_receiver_t* receiver, const char* feature);
    void (*add_extra_info) (const clap_preset_discovery_metadata_receiver_t* receiver, const char* key,
                            const char* value);
};

struct clap_preset_discovery_filetype_t
{
    const char* name;
    const char* description;
    const char* file_extension;
};

struct clap_preset_discovery_location_t
{
    std::uint32_t flags;
    const char* name;
    std::uint32_t kind;
    // A path for the FILE kind, null for the PLUGIN kind, whose presets live inside the plug-in
    // itself.
    const char* location;
};

struct clap_preset_discovery_soundpack_t
{
    std::uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    clap_timestamp release_timestamp;
};

struct clap_preset_discovery_provider_descriptor_t
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
};

struct clap_preset_discovery_provider_t
{
    const clap_preset_discovery_provider_descriptor_t* desc;
    void* provider_data;
    // The place for declare calls on the indexer, rather than create.
    bool (*init) (const clap_preset_discovery_provider_t* provider);
    void (*destroy) (const clap_preset_discovery_provider_t* provider);
    bool (*get_metadata) (const clap_preset_discovery_provider_t* provider, std::uint32_t location_kind,
                          const char* location, const clap_preset_discovery_metadata_receiver_t* metadata_receiver);
    const void* (*get_extension) (const clap_preset_discovery_provider_t* provider, const char* extension_id);
};

struct clap_preset_discovery_indexer_t
{
    clap_version_t clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    bool (*declare_filetype) (const clap_preset_discovery_indexer_t* indexer,
                              const clap_preset_discovery_filetype_t* filetype);
    bool (*declare_location) (const clap_preset_discovery_indexer_t* indexer,
                              const clap_preset_discovery_location_t* location);
    bool (*declare_soundpack) (const clap_preset_discovery_indexer_t* indexer,
                               const clap_preset_discovery_soundpack_t* soundpack);
    const void* (*get_extension) (const clap_preset_discovery_indexer_t* indexer, const char* extension_id);
};

struct clap_preset_discovery_factory_t
{
    std::uint32_t (*count) (const clap_preset_discovery_factory_t* factory);
    const clap_preset_discovery_provider_descriptor_t* (*get_descriptor) (
        const clap_preset_discovery_factory_t* factory, std::uint32_t index);
    // Takes an id found through get_descriptor; the host ends the returned provider with its
    // destroy.
    const clap_preset_discovery_provider_t* (*create) (const clap_preset_discovery_factory_t* factory,
                                                       const clap_preset_discovery_indexer_t* indexer,
                                                       const char* provider_id);
};
} // namespace clap
