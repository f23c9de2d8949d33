#pragma once

#include "clap/abi/Extensions.h"
#include "clap/abi/PresetDiscovery.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The factory presets as CLAP hosts' browsers find and load them: a preset
// discovery factory whose one location is inside the plug-in (a .clap has
// no resources folder), each preset keyed by its name; and loading one by
// that key.
namespace ostrel_clap
{
const clap::clap_preset_discovery_factory_t& presetDiscoveryFactory () noexcept;

// Sets the processor's parameters to the factory preset named `loadKey`;
// false, changing nothing, for any other location or key.
bool loadFactoryPreset (juce::AudioProcessor& processor, std::uint32_t locationKind, const char* location,
                        const char* loadKey);
} // namespace ostrel_clap
