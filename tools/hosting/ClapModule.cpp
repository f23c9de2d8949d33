/*
 * Opens a plug-in library and shares it among its holders. On a miss in a map of weak pointers,
 * open loads the library, checks and initialises its clap_entry and records the new module; the
 * destructor undoes this, deinit first and unload last. The map and its mutex are the state that
 * open and the destructor share. Pointers obtained through factory and effect lead into the loaded
 * library, so a caller holds the shared pointer for as long as it uses them.
 */
#include "ClapModule.h"

#include <cstring>
#include <map>
#include <mutex>

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hosting
{
namespace
{
// A null handle marks failure, and only then is the error text read.
struct OpenedLibrary
{
    void* handle = nullptr;
    juce::String error; // why it could not be opened, without the path
};

#if JUCE_WINDOWS
juce::String lastSystemError ()
{
    // Read before any other system call, which could overwrite the thread's last error code.
    const auto code = ::GetLastError();
    wchar_t* text = nullptr;
    ::FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                      nullptr, code, 0, reinterpret_cast<wchar_t*> (&text), 0, nullptr);
    // The system's texts leave a place for the file's name, which the caller gives.
    juce::String message = text != nullptr ? juce::String (text).replace ("%1", "the file").trim() : juce::String();
    // The system allocated this buffer, so LocalFree has to release it; it stays null when the
    // code has no text, and the bare number is reported, as in "error 126".
    if (text != nullptr)
        ::LocalFree (text);
    return message.isNotEmpty() ? message.trimCharactersAtEnd (".") : "error " + juce::String ((int) code);
}

OpenedLibrary openLibrary (const juce::File& file)
{
    if (auto* handle = ::LoadLibraryW (file.getFullPathName().toWideCharPointer()))
        return { handle, {} };
    return { nullptr, lastSystemError() };
}

void* symbolIn (void* library, const char* name)
{
    return reinterpret_cast<void*> (::GetProcAddress (static_cast<HMODULE> (library), name));
}

void closeLibrary (void* library)
{
    ::FreeLibrary (static_cast<HMODULE> (library));
}
#else
OpenedLibrary openLibrary (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (auto* handle = ::dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL))
        return { handle, {} };

    // The loader names the file first; the path is said once, by the caller.
    juce::String reason = ::dlerror();
    // With the path "/p/a.clap", "/p/a.clap: no such file" becomes "no such file"; the 2 covers
    // the colon and the space.
    if (reason.startsWith (path + ": "))
        reason = reason.substring (path.length() + 2);
    return { nullptr, reason };
}

void* symbolIn (void* library, const char* name)
{
    return ::dlsym (library, name);
}

void closeLibrary (void* library)
{
    ::dlclose (library);
}
#endif

bool hasFeature (const clap::clap_plugin_descriptor_t& descriptor, const char* feature)
{
    // The list ends with a null pointer instead of carrying a count, and a null list counts as
    // having no features.
    if (descriptor.features != nullptr)
        for (auto* const* word = descriptor.features; *word != nullptr; ++word)
            if (std::strcmp (*word, feature) == 0)
                return true;
    return false;
}

// The modules loaded now, so that a second holder shares the first load:
// a module's entry is initialised once for all its users.
std::mutex loadedLock;
std::map<juce::String, std::weak_ptr<ClapModule>> loaded;
} // namespace

// The error text must be empty on entry: after the entry checks, any text in it is taken as a
// failure and the library is closed.
std::shared_ptr<ClapModule> ClapModule::open (const juce::File& file, juce::String& error)
{
    const auto path = file.getFullPathName();

    if (! file.exists())
    {
        error = "plug-in not found: " + path;
        return nullptr;
    }

    if (file.isDirectory())
    {
        error = "not a CLAP module: " + path + " is a folder";
        return nullptr;
    }

    // Held from the lookup until the new module is recorded, so two threads asking for one path
    // cannot both miss and load it.
    const std::lock_guard<std::mutex> lock (loadedLock);

    // A path not seen before gets an empty weak pointer here, and a module already released leaves
    // an expired one; both lock to null and lead to a fresh load.
    if (auto shared = loaded[path].lock())
        return shared;

    const auto library = openLibrary (file);

    if (library.handle == nullptr)
    {
        error = "not a CLAP module: " + path + " (" + library.error + ")";
        return nullptr;
    }

    const auto* entry = static_cast<const clap::clap_plugin_entry_t*> (symbolIn (library.handle, "clap_entry"));
    const auto version = entry != nullptr ? entry->clap_version : clap::clap_version_t{};

    // The order matters: the null test guards the reads of the entry, and the version and function
    // pointers are checked before init is called through them.
    if (entry == nullptr)
        error = "not a CLAP module: " + path + " has no clap_entry";
    else if (! clap::clap_version_is_compatible (version) || entry->init == nullptr || entry->deinit == nullptr ||
             entry->get_factory == nullptr)
        error = "not a CLAP module this host can load: " + path + " speaks CLAP " + juce::String (version.major) + "." +
                juce::String (version.minor) + "." + juce::String (version.revision);
    else if (! entry->init (path.toRawUTF8()))
        error = "the CLAP module " + path + " refused to initialise";

    if (error.isNotEmpty())
    {
        // No deinit here, because init was either not reached or returned false.
        closeLibrary (library.handle);
        return nullptr;
    }

    // The private constructor is out of reach of std::make_shared, hence the plain new.
    std::shared_ptr<ClapModule> module (new ClapModule (file, library.handle, *entry));
    loaded[path] = module;
    return module;
}

ClapModule::ClapModule (juce::File file, void* libraryIn, const clap::clap_plugin_entry_t& entryIn) :
    path (std::move (file)), library (libraryIn), entry (entryIn)
{
}

ClapModule::~ClapModule()
{
    // Not while another holder is loading the same file.
    const std::lock_guard<std::mutex> lock (loadedLock);
    // The code of deinit and the entry itself lie inside the library, so unloading has to come
    // last.
    entry.deinit();
    closeLibrary (library);
}

const void* ClapModule::factory (const char* id) const
{
    return entry.get_factory (id);
}

// Returns the first match in the factory's own order. The descriptor belongs to the library and is
// not copied.
const clap::clap_plugin_descriptor_t* ClapModule::effect (juce::String& error) const
{
    const auto* plugins = static_cast<const clap::clap_plugin_factory_t*> (factory (clap::CLAP_PLUGIN_FACTORY_ID));
    const auto where = path.getFullPathName();

    if (plugins == nullptr || plugins->get_plugin_count == nullptr || plugins->get_plugin_descriptor == nullptr ||
        plugins->create_plugin == nullptr)
    {
        error = "the CLAP module " + where + " has no plug-in factory";
        return nullptr;
    }

    const auto count = plugins->get_plugin_count (plugins);

    if (count == 0)
    {
        error = "no plug-in in the CLAP module " + where;
        return nullptr;
    }

    for (std::uint32_t i = 0; i < count; ++i)
        if (const auto* descriptor = plugins->get_plugin_descriptor (plugins, i);
            descriptor != nullptr && descriptor->id != nullptr &&
            hasFeature (*descriptor, clap::CLAP_PLUGIN_FEATURE_AUDIO_EFFECT))
            return descriptor;

    error = "no audio effect in the CLAP module " + where;
    return nullptr;
}
} // namespace hosting
