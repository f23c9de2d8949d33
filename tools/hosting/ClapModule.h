#pragma once

#include "clap/abi/Core.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace hosting
{
// A CLAP module file loaded as a CLAP host loads it: the library opened
// (dlopen with RTLD_NOW | RTLD_LOCAL, LoadLibraryW on Windows), its
// clap_entry found and initialised with the module's path. One load per
// file while anyone holds it; the last holder deinitialises and unloads it.
class ClapModule
{
public:
    // The module, or null with a one-line reason in `error`.
    static std::shared_ptr<ClapModule> open (const juce::File& file, juce::String& error);

    ~ClapModule();

    const juce::File& file () const noexcept { return path; }

    // The module's factory of this id, or null.
    const void* factory (const char* id) const;

    // The first audio effect the plug-in factory offers, as the VST3 side
    // takes a bundle's first effect class; null with a reason in `error`.
    const clap::clap_plugin_descriptor_t* effect (juce::String& error) const;

    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

private:
    ClapModule (juce::File, void* library, const clap::clap_plugin_entry_t& entry);

    juce::File path;
    void* library;
    const clap::clap_plugin_entry_t& entry;
};
} // namespace hosting
