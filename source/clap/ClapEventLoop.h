#pragma once

#include "clap/abi/Extensions.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace ostrel_clap
{
// The framework's message loop inside a CLAP host. A plug-in has no loop of
// its own: on Linux the framework's messages, timers and windows wait on file
// descriptors, which a host with clap.posix-fd-support watches for us and
// reports to an instance; a host with timers alone gets the queue polled; a
// host with neither gets the framework's own message thread, as the VST3
// wrapper has until a host's run loop appears. Every instance of the module
// shares the one loop, and the first instance whose host can drive it does:
// the framework's descriptors are registered with that host only. On Windows
// the framework's message window lives on the host's main thread, whose
// message pump serves it, and none of this is needed.
//
// Everything here is called on the host's main thread.
class HostEventLoop
{
public:
    HostEventLoop();
    ~HostEventLoop();

    // From init until destroy: the instance's host may drive the loop, and
    // the host's main thread becomes the framework's message thread.
    void join (const clap::clap_plugin_t& plugin, const clap::clap_host_t& host);
    void leave (const clap::clap_plugin_t& plugin);

    // Whether this host drives the loop on its main thread, which an editor
    // needs on Linux.
    static bool canBeDrivenBy (const clap::clap_host_t& host);

    // While the framework's own thread serves the loop, the host's main
    // thread must hold the framework's lock to touch what that thread runs
    // (a processor's timers, its state); null when this is the loop's thread.
    std::unique_ptr<juce::MessageManagerLock> lockWhenServedElsewhere () const;

    // The host's reports, to whichever instance they came.
    void onFd (int fd);
    void onTimer ();

private:
    struct Member;
    class Attachment;
    class FallbackThread;

    void reattach ();

    std::vector<std::unique_ptr<Member>> members;
    std::unique_ptr<Attachment> attachment;
    std::unique_ptr<FallbackThread> fallback;

    JUCE_DECLARE_NON_COPYABLE (HostEventLoop)
};
} // namespace ostrel_clap
