#include "clap/ClapEventLoop.h"

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD
namespace juce
{
// The framework's own: dispatches what is pending on its descriptors.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace ostrel_clap
{
using namespace clap;

namespace
{
// How often a host with timers alone has the queue polled: the editor's
// own timers run at 40 Hz, so this keeps them on time.
constexpr std::uint32_t pollPeriodMs = 10;

template <typename Extension> const Extension* hostExtension (const clap_host_t& host, const char* id)
{
    return host.get_extension != nullptr ? static_cast<const Extension*> (host.get_extension (&host, id)) : nullptr;
}

const clap_host_posix_fd_support_t* fdSupportOf (const clap_host_t& host)
{
    const auto* fds = hostExtension<clap_host_posix_fd_support_t> (host, CLAP_EXT_POSIX_FD_SUPPORT);
    return fds != nullptr && fds->register_fd != nullptr && fds->unregister_fd != nullptr ? fds : nullptr;
}

const clap_host_timer_support_t* timerSupportOf (const clap_host_t& host)
{
    const auto* timers = hostExtension<clap_host_timer_support_t> (host, CLAP_EXT_TIMER_SUPPORT);
    return timers != nullptr && timers->register_timer != nullptr && timers->unregister_timer != nullptr ? timers
                                                                                                         : nullptr;
}
} // namespace

struct HostEventLoop::Member
{
    const clap_plugin_t* plugin;
    const clap_host_t* host;
    const clap_host_posix_fd_support_t* fds;
    const clap_host_timer_support_t* timers;

    bool drives () const noexcept { return fds != nullptr || timers != nullptr; }
};

#if JUCE_LINUX || JUCE_BSD
// The framework's descriptors registered with one host (or its timer, when
// it watches no descriptors), for as long as this lives.
class HostEventLoop::Attachment final : private juce::LinuxEventLoopInternal::Listener
{
public:
    explicit Attachment (const Member& memberIn) : member (memberIn)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
        registerAll();
    }

    ~Attachment() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        unregisterAll();
    }

    const clap_plugin_t* plugin () const noexcept { return member.plugin; }

private:
    // The framework opened or closed a descriptor (a window's display, say):
    // the host watches the new set.
    void fdCallbacksChanged () override
    {
        unregisterAll();
        registerAll();
    }

    void registerAll ()
    {
        const auto& host = *member.host;
        if (member.fds != nullptr)
        {
            bool refused = false;
            for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                if (member.fds->register_fd (&host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
                    registeredFds.push_back (fd);
                else
                    refused = true;
            // A descriptor the host will not watch would never be served:
            // the queue is polled instead, where the host has timers.
            if (! refused || member.timers == nullptr)
                return;
            for (const auto fd : registeredFds)
                member.fds->unregister_fd (&host, fd);
            registeredFds.clear();
        }
        if (member.timers != nullptr && member.timers->register_timer (&host, pollPeriodMs, &timerId))
            timerRegistered = true;
    }

    void unregisterAll ()
    {
        const auto& host = *member.host;
        for (const auto fd : registeredFds)
            member.fds->unregister_fd (&host, fd);
        registeredFds.clear();
        if (timerRegistered)
            member.timers->unregister_timer (&host, timerId);
        timerRegistered = false;
    }

    const Member& member;
    std::vector<int> registeredFds;
    clap_id timerId = CLAP_INVALID_ID;
    bool timerRegistered = false;
};

// The framework's own message thread, for hosts that drive no loop.
class HostEventLoop::FallbackThread final : public juce::Thread
{
public:
    FallbackThread() : juce::Thread ("Ostrel Veruri messages")
    {
        startThread (juce::Thread::Priority::normal);
        started.wait (10000);
    }

    ~FallbackThread() override
    {
        signalThreadShouldExit();
        stopThread (-1);
    }

private:
    void run () override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();
        while (! threadShouldExit())
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    juce::WaitableEvent started;
};

namespace
{
void adoptThisThreadAsMessageThread ()
{
    auto* messages = juce::MessageManager::getInstance();
    if (! messages->isThisTheMessageThread())
        messages->setCurrentThreadAsMessageThread();
}
} // namespace
#else
class HostEventLoop::Attachment
{
public:
    explicit Attachment (const Member& memberIn) : member (memberIn) {}
    const clap_plugin_t* plugin () const noexcept { return member.plugin; }

private:
    const Member& member;
};

class HostEventLoop::FallbackThread
{
};
#endif

HostEventLoop::HostEventLoop() = default;

HostEventLoop::~HostEventLoop()
{
    attachment.reset();
    fallback.reset();
}

bool HostEventLoop::canBeDrivenBy (const clap_host_t& host)
{
#if JUCE_LINUX || JUCE_BSD
    return fdSupportOf (host) != nullptr || timerSupportOf (host) != nullptr;
#else
    juce::ignoreUnused (host);
    return true;
#endif
}

void HostEventLoop::join (const clap_plugin_t& plugin, const clap_host_t& host)
{
    members.push_back (std::make_unique<Member> (Member{ &plugin, &host, fdSupportOf (host), timerSupportOf (host) }));
    reattach();
}

void HostEventLoop::leave (const clap_plugin_t& plugin)
{
    const auto found =
        std::find_if (members.begin(), members.end(), [&] (const auto& member) { return member->plugin == &plugin; });
    if (found == members.end())
        return;
    // The registrations go while their host is still there to take them back.
    if (attachment != nullptr && attachment->plugin() == &plugin)
        attachment.reset();
    members.erase (found);
    reattach();
}

void HostEventLoop::reattach()
{
#if JUCE_LINUX || JUCE_BSD
    // Hosts that watch descriptors come first; a timer only polls.
    const auto best = [this] () -> const Member*
    {
        for (const auto& member : members)
            if (member->fds != nullptr)
                return member.get();
        for (const auto& member : members)
            if (member->timers != nullptr)
                return member.get();
        return nullptr;
    }();

    if (best != nullptr && attachment != nullptr && attachment->plugin() == best->plugin)
        return;
    attachment.reset();

    if (best == nullptr)
    {
        if (fallback == nullptr && ! members.empty())
            fallback = std::make_unique<FallbackThread>();
        if (members.empty())
            fallback.reset();
        return;
    }

    fallback.reset();
    adoptThisThreadAsMessageThread();
    attachment = std::make_unique<Attachment> (*best);
#else
    attachment.reset();
    if (! members.empty())
        attachment = std::make_unique<Attachment> (*members.front());
#endif
}

std::unique_ptr<juce::MessageManagerLock> HostEventLoop::lockWhenServedElsewhere() const
{
#if JUCE_LINUX || JUCE_BSD
    if (fallback != nullptr && ! juce::MessageManager::getInstance()->isThisTheMessageThread())
        return std::make_unique<juce::MessageManagerLock>();
#endif
    return nullptr;
}

void HostEventLoop::onFd (int fd)
{
#if JUCE_LINUX || JUCE_BSD
    if (attachment == nullptr)
        return;
    adoptThisThreadAsMessageThread();
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
#else
    juce::ignoreUnused (fd);
#endif
}

void HostEventLoop::onTimer()
{
#if JUCE_LINUX || JUCE_BSD
    if (attachment == nullptr)
        return;
    adoptThisThreadAsMessageThread();
    // What is pending now, not a queue that refills itself: the host's
    // main thread has its own work.
    for (int batch = 0; batch < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++batch)
    {
    }
#endif
}
} // namespace ostrel_clap
