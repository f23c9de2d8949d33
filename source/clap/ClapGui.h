#pragma once

#include "clap/ClapContextMenu.h"
#include "clap/abi/Extensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ostrel_clap
{
// The editor embedded in a host's window ("x11" on Linux, "win32" on
// Windows; never floating): sized by the host's scale times the zoom the
// user chose in the editor's menu, and the host asked to resize its window
// whenever that changes. The editor keeps its size otherwise. Main thread.
class ClapGui
{
public:
    // The window system this build embeds in.
    static const char* windowApi () noexcept;

    ClapGui (juce::AudioProcessor& processor, const clap::clap_host_t& host, const ClapParameters& parameters,
             double scale);
    ~ClapGui();

    // A scale the plug-in has checked.
    void setScale (double scale);
    bool size (std::uint32_t& width, std::uint32_t& height) const;
    bool setSize (std::uint32_t width, std::uint32_t height) const;
    bool setParent (const clap::clap_window_t& window);
    bool show ();
    bool hide ();

    juce::AudioProcessorEditor* editor () const noexcept;

private:
    class Frame;

    HostContextMenus contextMenus;
    std::unique_ptr<Frame> frame;

    JUCE_DECLARE_NON_COPYABLE (ClapGui)
};
} // namespace ostrel_clap
