#pragma once

#include "ClapHostLoop.h"

#include "clap/abi/Core.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace hosting
{
// The host as one CLAP plug-in sees it: its clap_host_t and the extensions
// offered through it (log, thread check, parameters, state, preset load,
// the editor's window, and on Linux this process's loop for its descriptors
// and timers); any other is refused. The plug-in may call it from any
// thread, so what it asks for is recorded here and answered by the
// instance on the main thread.
class ClapHostSide
{
public:
    explicit ClapHostSide (juce::String pluginName);

    clap::clap_host_t host{};

    // Recorded requests, taken by the instance.
    std::atomic<bool> restartRequested{ false }, processRequested{ false }, callbackRequested{ false },
        flushRequested{ false }, rescanRequested{ false }, stateChanged{ false };

    // Woken when the plug-in asks for a main-thread callback; null when
    // nobody is listening.
    std::atomic<juce::AsyncUpdater*> wake{ nullptr };

    // The plug-in's last word on a preset it failed to load (main thread).
    juce::String presetError;

    // The open editor's answer to the plug-in asking for a size in physical
    // pixels (main thread); empty while no editor is open.
    std::function<bool (std::uint32_t width, std::uint32_t height)> resizeEditor;
    // A size asked for from another thread, as width << 32 | height, for
    // the instance to apply on the main thread; 0 for none.
    std::atomic<std::uint64_t> resizeRequested{ 0 };

    // Serves the plug-in's descriptors and timers; told the plug-in once it
    // is created, before its init registers them.
    ClapHostLoop loop;

    const juce::String pluginName;

    // Marks the calling thread as the audio thread for as long as it lives:
    // a host that renders offline on its main thread makes the audio
    // thread's calls there too, and tells the plug-in so for those calls.
    class AudioThreadScope
    {
    public:
        AudioThreadScope() noexcept;
        ~AudioThreadScope();

    private:
        bool wasInside;
    };
};
} // namespace hosting
