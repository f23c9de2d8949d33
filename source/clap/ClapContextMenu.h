#pragma once

#include "clap/ClapParameters.h"
#include "clap/abi/Extensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ostrel_clap
{
// The host's own items for a parameter (automation, modulation, MIDI
// learn), read through clap.context-menu, for the editor's control menu to
// show after its own, as it shows a VST3 host's.
class HostContextMenus final : public juce::AudioProcessorEditorHostContext
{
public:
    HostContextMenus (const clap::clap_host_t& host, const ClapParameters& parameters);

    std::unique_ptr<juce::HostProvidedContextMenu>
    getContextMenuForParameter (const juce::AudioProcessorParameter* parameter) const override;

    // The kinds of item a host's builder may add, numbered as CLAP numbers them.
    enum ItemKind : std::uint32_t
    {
        entry = 0,
        checkEntry = 1,
        separator = 2,
        beginSubmenu = 3,
        endSubmenu = 4,
        title = 5,
    };

private:
    const clap::clap_host_t& host;
    const clap::clap_host_context_menu_t* menus;
    const ClapParameters& parameters;
    // Menus outlive this (a popup closing after the editor): their items
    // perform the host's actions only while it lives.
    const std::shared_ptr<const bool> alive = std::make_shared<const bool> (true);
};
} // namespace ostrel_clap
