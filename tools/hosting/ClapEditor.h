#pragma once

#include "ClapHostSide.h"

#include "clap/abi/Extensions.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace hosting
{
// Whether the plug-in offers an editor this host can show: clap.gui,
// embedded in an X11 window (Linux only, for now).
bool clapEditorOffered (const clap::clap_plugin_t& plugin, const clap::clap_plugin_gui_t* gui);

// The plug-in's editor embedded in a window of ours, as the framework's
// editor of the instance `owner`, sized as the plug-in asks (get_size, and
// request_resize through `host`); null with a one-line reason in `error`.
// When the editor goes, the plug-in's is hidden and destroyed. Main thread.
std::unique_ptr<juce::AudioProcessorEditor> openClapEditor (juce::AudioProcessor& owner,
                                                            const clap::clap_plugin_t& plugin,
                                                            const clap::clap_plugin_gui_t* gui, ClapHostSide& host,
                                                            juce::String& error);
} // namespace hosting
