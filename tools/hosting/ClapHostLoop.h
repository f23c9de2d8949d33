#pragma once

#include "clap/abi/Extensions.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>

namespace hosting
{
// This process's message loop serving one CLAP plug-in on Linux, where a
// plug-in has no loop of its own: the file descriptors it registers are
// watched by the framework's loop and reported to its on_fd, its timers run
// as the framework's timers and call its on_timer, both on the message
// thread. Whatever the plug-in leaves registered goes when this does.
// Main thread only; a call from any other is refused.
class ClapHostLoop
{
public:
    ClapHostLoop();
    ~ClapHostLoop();

    // The plug-in whose callbacks are called, once it exists.
    void serve (const clap::clap_plugin_t& plugin) noexcept;

    bool registerFd (int fd, std::uint32_t flags);
    bool modifyFd (int fd, std::uint32_t flags);
    bool unregisterFd (int fd);

    bool registerTimer (std::uint32_t periodMs, clap::clap_id& id);
    bool unregisterTimer (clap::clap_id id);

    ClapHostLoop (const ClapHostLoop&) = delete;
    ClapHostLoop& operator= (const ClapHostLoop&) = delete;

private:
    class PluginTimer;

    void fdReady (int fd);
    void timerDue (clap::clap_id id);

    const clap::clap_plugin_t* plugin = nullptr;
    std::map<int, std::uint32_t> fds; // the flags each was registered with
    std::map<clap::clap_id, std::unique_ptr<PluginTimer>> timers;
    clap::clap_id nextTimerId = 1;
};
} // namespace hosting
