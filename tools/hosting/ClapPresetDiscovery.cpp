// The module's presets as a host's preset browser finds them: the preset
// discovery factory's providers declare their locations, and each location
// (inside the plug-in, or a file or folder of preset files) is asked for the
// presets it holds.
#include "ClapHostedPlugin.h"
#include "ClapModule.h"

#include "clap/abi/PresetDiscovery.h"

#include <algorithm>
#include <cstring>

namespace hosting
{
namespace
{
using namespace clap;

// A declared location, copied so that it does not depend on the provider's memory after the
// callback returns.
struct Location
{
    std::uint32_t flags;
    std::uint32_t kind;
    std::optional<std::string> path;
};

// What an indexer learns from a provider's init: its locations and the
// extensions of its preset files.
struct Indexer
{
    Indexer()
    {
        indexer.clap_version = CLAP_VERSION;
        indexer.name = "ostrel-render";
        indexer.vendor = "Tamrow Audio";
        indexer.url = "";
        indexer.version = "1";
        // The callbacks are captureless lambdas turned into plain function pointers, so they find
        // this object only through indexer_data. A copied or moved Indexer would still point at
        // the old object.
        indexer.indexer_data = this;
        indexer.declare_filetype =
            [] (const clap_preset_discovery_indexer_t* self, const clap_preset_discovery_filetype_t* filetype)
        {
            // A file type without an extension is accepted but adds nothing to the filter used by
            // presetFilesAt.
            if (filetype != nullptr && filetype->file_extension != nullptr)
                static_cast<Indexer*> (self->indexer_data)->extensions.add (filetype->file_extension);
            return true;
        };
        indexer.declare_location =
            [] (const clap_preset_discovery_indexer_t* self, const clap_preset_discovery_location_t* location)
        {
            if (location == nullptr)
                return false;
            // A null path is kept as none, not as an empty string, so that askProvider can hand
            // null back to get_metadata.
            std::optional<std::string> path;
            if (location->location != nullptr)
                path = location->location;
            static_cast<Indexer*> (self->indexer_data)->locations.push_back ({ location->flags, location->kind, path });
            return true;
        };
        indexer.declare_soundpack = [] (const clap_preset_discovery_indexer_t*,
                                        const clap_preset_discovery_soundpack_t*) { return true; };
        indexer.get_extension = [] (const clap_preset_discovery_indexer_t*, const char*) -> const void*
        { return nullptr; };
    }

    clap_preset_discovery_indexer_t indexer{};
    std::vector<Location> locations;
    juce::StringArray extensions;
};

// A preset under construction: begin_preset creates it, and the receiver calls that follow fill in
// the rest until the next begin_preset.
struct Found
{
    ClapPreset preset;
    std::vector<std::string> pluginIds; // the CLAP plug-ins it is for; none named means the location's
    std::optional<std::uint32_t> flags; // none: the location's
};

// Collects the presets of one location as a provider reports them.
struct Receiver
{
    // Keeps a reference to the location, so the receiver must not outlive the indexer's list. As
    // with Indexer, receiver_data holds this object's address, so it must stay where it was built.
    explicit Receiver (const Location& where) : location (where)
    {
        receiver.receiver_data = this;
        // Errors are dropped without ending the scan; presets already collected stay in the list.
        receiver.on_error = [] (const clap_preset_discovery_metadata_receiver_t*, std::int32_t, const char*) {};
        receiver.begin_preset =
            [] (const clap_preset_discovery_metadata_receiver_t* self, const char* name, const char* loadKey)
        {
            auto& collected = *static_cast<Receiver*> (self->receiver_data);
            Found preset;
            preset.preset.name = juce::String::fromUTF8 (name != nullptr ? name : "");
            preset.preset.locationKind = collected.location.kind;
            // The file being read, not the declared location: for a folder "/presets" holding
            // "a/b.preset", the preset records the full path of b.preset. Outside the file loop
            // this is none.
            preset.preset.location = collected.file;
            if (loadKey != nullptr)
                preset.preset.loadKey = loadKey;
            collected.found.push_back (std::move (preset));
            return true;
        };
        receiver.add_plugin_id =
            [] (const clap_preset_discovery_metadata_receiver_t* self, const clap_universal_plugin_id_t* plugin)
        {
            // Identifiers for other plug-in formats are skipped, as is a call made before any
            // preset has begun.
            if (auto* current = static_cast<Receiver*> (self->receiver_data)->current();
                current != nullptr && plugin != nullptr && plugin->abi != nullptr && plugin->id != nullptr &&
                std::strcmp (plugin->abi, "clap") == 0)
                current->pluginIds.emplace_back (plugin->id);
        };
        receiver.set_soundpack_id = [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        receiver.set_flags = [] (const clap_preset_discovery_metadata_receiver_t* self, std::uint32_t flags)
        {
            // Once set, these flags replace the location's flags entirely; the two are not
            // combined.
            if (auto* current = static_cast<Receiver*> (self->receiver_data)->current())
                current->flags = flags;
        };
        receiver.add_creator = [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        receiver.set_description = [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        receiver.set_timestamps = [] (const clap_preset_discovery_metadata_receiver_t*, clap_timestamp,
                                      clap_timestamp) {};
        receiver.add_feature = [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        receiver.add_extra_info =
            [] (const clap_preset_discovery_metadata_receiver_t* self, const char* key, const char* value)
        {
            // Of the extra information only the "category" key is kept, since the final sort uses
            // it; a repeated key overwrites the earlier value.
            if (auto* current = static_cast<Receiver*> (self->receiver_data)->current();
                current != nullptr && key != nullptr && value != nullptr && std::strcmp (key, "category") == 0)
                current->preset.category = juce::String::fromUTF8 (value);
        };
    }

    // The pointer is good only until the next begin_preset, whose push_back may move the elements.
    Found* current () { return found.empty() ? nullptr : &found.back(); }

    clap_preset_discovery_metadata_receiver_t receiver{};
    const Location& location;
    std::optional<std::string> file; // the preset file asked about, for a location of files
    std::vector<Found> found;
};

// The files a location of files stands for: itself, or the preset files in
// its folder and below.
juce::Array<juce::File> presetFilesAt (const std::string& path, const juce::StringArray& extensions)
{
    const auto place = juce::File (juce::String::fromUTF8 (path.c_str()));
    // A file named directly is taken whatever its extension; the filter applies only to files
    // found in a folder.
    if (place.existsAsFile())
        return { place };

    juce::Array<juce::File> files;
    for (const auto& file : place.findChildFiles (juce::File::findFiles, true))
    {
        // The leading dot is removed and case is ignored, so "Warm.PRESET" matches a declared
        // "preset". When no extension was declared, each file in the tree is accepted.
        const auto extension = file.getFileExtension().trimCharactersAtStart (".");
        if (extensions.isEmpty() || extensions.contains (extension, true))
            files.add (file);
    }
    return files;
}

// Runs one provider from creation to destruction and appends its matching presets to the list.
// Indexer is declared first so that it is still alive when the provider is destroyed.
void askProvider (const clap_preset_discovery_factory_t& factory, const char* providerId, const char* pluginId,
                  std::vector<ClapPreset>& presets)
{
    Indexer indexer;
    const auto* provider = factory.create (&factory, &indexer.indexer, providerId);
    if (provider == nullptr)
        return;

    // The provider declares its locations and file types from within init, so the indexer's lists
    // are ready to read only after it returns true.
    if (provider->init != nullptr && provider->init (provider) && provider->get_metadata != nullptr)
    {
        for (const auto& location : indexer.locations)
        {
            Receiver receiver (location);

            // File locations are expanded into single files here, so the provider is asked about
            // one file at a time; other kinds get a single call.
            if (location.kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE && location.path.has_value())
            {
                for (const auto& file : presetFilesAt (*location.path, indexer.extensions))
                {
                    // Set before the call because begin_preset copies it into each preset reported
                    // for this file. One receiver gathers the results of the whole location.
                    receiver.file = file.getFullPathName().toStdString();
                    provider->get_metadata (provider, location.kind, receiver.file->c_str(), &receiver.receiver);
                }
            }
            else
            {
                provider->get_metadata (provider, location.kind, location.path ? location.path->c_str() : nullptr,
                                        &receiver.receiver);
            }

            for (auto& found : receiver.found)
            {
                // The comparison is by content, as the stored ids are strings. A preset with no
                // stored id passes.
                const auto forThisPlugin =
                    found.pluginIds.empty() ||
                    std::find (found.pluginIds.begin(), found.pluginIds.end(), pluginId) != found.pluginIds.end();
                // With the factory bit set on the location, a preset that reports no flags is
                // kept, while one that reports flags of 0 is left out.
                const auto flags = found.flags.value_or (location.flags);
                if (forThisPlugin && (flags & CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT) != 0)
                    presets.push_back (std::move (found.preset));
            }
        }
    }

    // Done after a failed init too, since the provider was created all the same.
    if (provider->destroy != nullptr)
        provider->destroy (provider);
}
} // namespace

// The local shared pointer keeps the library loaded while the descriptor and factory are in use.
// The presets returned own their strings, so they remain valid after the module is released.
ClapPresets clapFactoryPresets (const juce::File& file)
{
    ClapPresets result;
    const auto module = ClapModule::open (file, result.error);
    if (module == nullptr)
        return result;

    const auto* effect = module->effect (result.error);
    if (effect == nullptr)
        return result;

    const auto* factory =
        static_cast<const clap_preset_discovery_factory_t*> (module->factory (CLAP_PRESET_DISCOVERY_FACTORY_ID));
    // The compatibility id is tried only when the module has no factory under the current one.
    if (factory == nullptr)
        factory = static_cast<const clap_preset_discovery_factory_t*> (
            module->factory (CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT));
    // The error stays empty here, so a caller sees an empty list and no failure.
    if (factory == nullptr || factory->count == nullptr || factory->get_descriptor == nullptr ||
        factory->create == nullptr)
        return result; // a plug-in without presets

    for (std::uint32_t i = 0, count = factory->count (factory); i < count; ++i)
        if (const auto* provider = factory->get_descriptor (factory, i); provider != nullptr && provider->id != nullptr)
            askProvider (*factory, provider->id, effect->id, result.presets);

    // Presets without a category have an empty one and come first. Those equal in category and
    // name keep the order in which the providers reported them.
    std::stable_sort (result.presets.begin(), result.presets.end(),
                      [] (const auto& a, const auto& b)
                      { return a.category != b.category ? a.category < b.category : a.name < b.name; });
    return result;
}
} // namespace hosting
