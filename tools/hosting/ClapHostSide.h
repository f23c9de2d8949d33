#pragma once

#include "ClapHostLoop.h"

#include "clap/abi/Core.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace hosting
{
// The host as one CLAP plug-in sees it: its clap_host_t and the extensions
// offered through it (log, thread check, parameters, state, preset load,
// and on Linux this process's loop for its descriptors and timers); any
// other is refused. The plug-in may call it from any
// thread, so what it asks for is recorded here and answered by the instance
// on the main thread.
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
