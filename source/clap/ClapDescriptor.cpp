#include "clap/ClapDescriptor.h"

// The name, vendor, version and description come from the plug-in's
// definitions, which the build gives every target made from its code.

namespace ostrel_clap
{
const clap::clap_plugin_descriptor_t& descriptor () noexcept
{
    static const char* const features[] = { clap::CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, clap::CLAP_PLUGIN_FEATURE_CHORUS,
                                            clap::CLAP_PLUGIN_FEATURE_STEREO, clap::CLAP_PLUGIN_FEATURE_MONO, nullptr };
    static const clap::clap_plugin_descriptor_t described{
        clap::CLAP_VERSION,
        pluginId,
        JucePlugin_Name,
        JucePlugin_Manufacturer,
        "", // url
        "", // manual url
        "", // support url
        JucePlugin_VersionString,
        JucePlugin_Desc,
        features,
    };
    return described;
}
} // namespace ostrel_clap
