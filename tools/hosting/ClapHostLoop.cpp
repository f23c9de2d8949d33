/*
 * Lets a hosted CLAP plug-in wait on file descriptors and timers through the framework's message
 * loop. Registrations are kept in two maps, and a callback brings back just the descriptor or
 * timer id, which is passed to the plug-in set by serve through an extension looked up at that
 * moment. Until serve is called, events are dropped. Changes are accepted on the message thread
 * only. Outside Linux and BSD descriptors are refused, while timers still work.
 */
#include "ClapHostLoop.h"

#if JUCE_LINUX || JUCE_BSD
#include <poll.h>
#endif

namespace hosting
{
using namespace clap;

class ClapHostLoop::PluginTimer final : public juce::Timer
{
public:
    PluginTimer (ClapHostLoop& ownerIn, clap_id idIn) : owner (ownerIn), id (idIn) {}

private:
    void timerCallback () override { owner.timerDue (id); }

    ClapHostLoop& owner;
    const clap_id id;
};

namespace
{
// Also false when there is no message manager; asking this way does not create one.
bool onMessageThread ()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

#if JUCE_LINUX || JUCE_BSD
// CLAP's error flag has no counterpart here, because poll reports errors without being asked.
short pollEventsOf (std::uint32_t flags)
{
    return (short) (((flags & CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0) |
                    ((flags & CLAP_POSIX_FD_WRITE) != 0 ? POLLOUT : 0));
}
#endif
} // namespace

ClapHostLoop::ClapHostLoop() = default;

ClapHostLoop::~ClapHostLoop()
{
#if JUCE_LINUX || JUCE_BSD
    // The callbacks hold a pointer to this object, so they must leave the loop before it goes.
    for (const auto& [fd, flags] : fds)
        juce::LinuxEventLoop::unregisterFdCallback (fd);
#endif
}

void ClapHostLoop::serve (const clap_plugin_t& pluginToServe) noexcept
{
    plugin = &pluginToServe;
}

bool ClapHostLoop::registerFd (int fd, std::uint32_t flags)
{
#if JUCE_LINUX || JUCE_BSD
    // The framework's loop keeps one callback a descriptor.
    if (! onMessageThread() || fd < 0 || fds.count (fd) > 0 ||
        (flags & (CLAP_POSIX_FD_READ | CLAP_POSIX_FD_WRITE)) == 0)
        return false;
    // Stored first, so that fdReady finds the flags as soon as the callback can run.
    fds[fd] = flags;
    juce::LinuxEventLoop::registerFdCallback (
        fd, [this] (int ready) { fdReady (ready); }, pollEventsOf (flags));
    return true;
#else
    juce::ignoreUnused (fd, flags);
    return false;
#endif
}

bool ClapHostLoop::modifyFd (int fd, std::uint32_t flags)
{
    if (! onMessageThread() || fds.count (fd) == 0)
        return false;
    // The old entry has to go first, since registerFd refuses a descriptor that is already known.
    return unregisterFd (fd) && registerFd (fd, flags);
}

bool ClapHostLoop::unregisterFd (int fd)
{
    if (! onMessageThread() || fds.erase (fd) == 0)
        return false;
#if JUCE_LINUX || JUCE_BSD
    juce::LinuxEventLoop::unregisterFdCallback (fd);
#endif
    return true;
}

void ClapHostLoop::fdReady (int fd)
{
#if JUCE_LINUX || JUCE_BSD
    // A descriptor unregistered by an earlier callback in the same round
    // may still be reported once.
    const auto found = fds.find (fd);
    if (found == fds.end() || plugin == nullptr)
        return;

    // The framework's loop says only that something is ready; the plug-in
    // is told what.
    pollfd watched{ fd, pollEventsOf (found->second), 0 };
    // The zero timeout keeps the message thread from blocking; if nothing is ready any more, the
    // plug-in is not called.
    if (::poll (&watched, 1, 0) <= 0)
        return;
    std::uint32_t flags = 0;
    if ((watched.revents & POLLIN) != 0)
        flags |= CLAP_POSIX_FD_READ;
    if ((watched.revents & POLLOUT) != 0)
        flags |= CLAP_POSIX_FD_WRITE;
    if ((watched.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        flags |= CLAP_POSIX_FD_ERROR;

    const auto* support = plugin->get_extension != nullptr
                              ? static_cast<const clap_plugin_posix_fd_support_t*> (
                                    plugin->get_extension (plugin, CLAP_EXT_POSIX_FD_SUPPORT))
                              : nullptr;
    if (support != nullptr && support->on_fd != nullptr)
        support->on_fd (plugin, fd, flags);
#else
    juce::ignoreUnused (fd);
#endif
}

// A period of 0 is raised to 1 ms.
bool ClapHostLoop::registerTimer (std::uint32_t periodMs, clap_id& id)
{
    if (! onMessageThread())
        return false;
    // Ids come from a counter and are not handed back on unregistering, so a stale id does not
    // name a newer timer.
    id = nextTimerId++;
    auto timer = std::make_unique<PluginTimer> (*this, id);
    // The framework's timers run at most once a millisecond.
    timer->startTimer ((int) juce::jlimit<std::uint32_t> (1, 1u << 30, periodMs));
    // The map owns the timer, so erasing its entry also stops it.
    timers[id] = std::move (timer);
    return true;
}

bool ClapHostLoop::unregisterTimer (clap_id id)
{
    // A timer may be unregistered from its own callback: the framework
    // allows a timer to be deleted there.
    return onMessageThread() && timers.erase (id) == 1;
}

void ClapHostLoop::timerDue (clap_id id)
{
    const auto* support =
        plugin != nullptr && plugin->get_extension != nullptr
            ? static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT))
            : nullptr;
    if (support != nullptr && support->on_timer != nullptr)
        support->on_timer (plugin, id);
}
} // namespace hosting
