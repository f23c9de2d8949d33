#pragma once

#include "clap/abi/Core.h"

// What CLAP hosts list: the plug-in's permanent id, its name, vendor and
// version (the project's), and the features hosts sort it by.
namespace ostrel_clap
{
inline constexpr const char* pluginId = "com.tamrow-audio.ostrel-veruri";

const clap::clap_plugin_descriptor_t& descriptor () noexcept;
} // namespace ostrel_clap
