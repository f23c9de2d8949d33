// The render tool's message loop serving a CLAP plug-in's descriptors and
// timers, with a plug-in of the test's own that records what it is told:
// the Ostrel Veruri module registers descriptors only, so its timers are
// shown here.
#include "ClapHostLoop.h"

#include "../common/MessageLoopScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
using namespace clap;
using hosting::ClapHostLoop;

struct FdReport
{
    int fd;
    std::uint32_t flags;
    bool onMessageThread;
};

// A plug-in that offers the two callbacks and records each call; what it
// does in them is up to the test.
class RecordingPlugin
{
public:
    RecordingPlugin()
    {
        plugin.plugin_data = this;
        plugin.get_extension = [] (const clap_plugin_t*, const char* id) -> const void*
        {
            if (std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
                return &fdSupport;
            if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
                return &timerSupport;
            return nullptr;
        };
    }

    clap_plugin_t plugin{};
    std::vector<FdReport> fds;
    std::vector<clap_id> ticks;
    std::function<void (int fd, std::uint32_t flags)> onFd;
    std::function<void (clap_id)> onTimer;

    size_t reportsFor (int fd) const
    {
        return (size_t) std::count_if (fds.begin(), fds.end(), [fd] (const auto& r) { return r.fd == fd; });
    }

    const FdReport* lastFor (int fd) const
    {
        for (auto r = fds.rbegin(); r != fds.rend(); ++r)
            if (r->fd == fd)
                return &*r;
        return nullptr;
    }

private:
    static RecordingPlugin& of (const clap_plugin_t* p) { return *static_cast<RecordingPlugin*> (p->plugin_data); }

    static void fdReady (const clap_plugin_t* p, int fd, std::uint32_t flags)
    {
        auto& self = of (p);
        self.fds.push_back ({ fd, flags, juce::MessageManager::existsAndIsCurrentThread() });
        if (self.onFd)
            self.onFd (fd, flags);
    }

    static void timerDue (const clap_plugin_t* p, clap_id id)
    {
        auto& self = of (p);
        self.ticks.push_back (id);
        if (self.onTimer)
            self.onTimer (id);
    }

    static const clap_plugin_posix_fd_support_t fdSupport;
    static const clap_plugin_timer_support_t timerSupport;
};

const clap_plugin_posix_fd_support_t RecordingPlugin::fdSupport{ RecordingPlugin::fdReady };
const clap_plugin_timer_support_t RecordingPlugin::timerSupport{ RecordingPlugin::timerDue };

struct Pipe
{
    Pipe() { EXPECT_EQ (::pipe (ends), 0); }
    ~Pipe()
    {
        for (auto fd : ends)
            if (fd >= 0)
                ::close (fd);
    }

    void closeWriter ()
    {
        ::close (ends[1]);
        ends[1] = -1;
    }

    int reader () const { return ends[0]; }
    int writer () const { return ends[1]; }

    int ends[2]{ -1, -1 };
};

// A step that waits this many beats: for what must not happen in them.
Script::Step beats (int count)
{
    return [count, seen = 0] () mutable { return ++seen > count; };
}
} // namespace

TEST (ClapHostLoop, servesThePluginsDescriptorsAndTimersOnTheMessageThread)
{
    RecordingPlugin recorder;
    auto loop = std::make_unique<ClapHostLoop>();
    loop->serve (recorder.plugin);
    Pipe data, leftover;
    clap_id timer = CLAP_INVALID_ID, leftoverTimer = CLAP_INVALID_ID;
    size_t reportsBefore = 0, ticksBefore = 0;

    // As the plug-in does: a descriptor that hangs up is unregistered in its
    // own callback, and a timer that has ticked three times in its own.
    recorder.onFd = [&] (int fd, std::uint32_t flags)
    {
        if ((flags & CLAP_POSIX_FD_ERROR) != 0 && loop != nullptr)
        {
            EXPECT_TRUE (loop->unregisterFd (fd));
        }
    };
    recorder.onTimer = [&] (clap_id id)
    {
        if (std::count (recorder.ticks.begin(), recorder.ticks.end(), id) == 3 && loop != nullptr)
        {
            EXPECT_TRUE (loop->unregisterTimer (id));
        }
    };

    std::vector<Script::Step> steps{
        [&]
        {
            EXPECT_TRUE (loop->registerFd (data.reader(), CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR));
            EXPECT_FALSE (loop->registerFd (data.reader(), CLAP_POSIX_FD_READ)) << "registered twice";
            EXPECT_EQ (::write (data.writer(), "x", 1), 1);
            return true;
        },
        // Readable, and told so on the message thread.
        [&] { return recorder.reportsFor (data.reader()) > 0; },
        [&]
        {
            const auto& report = *recorder.lastFor (data.reader());
            EXPECT_EQ (report.flags, CLAP_POSIX_FD_READ);
            EXPECT_TRUE (report.onMessageThread);
            char byte = 0;
            EXPECT_EQ (::read (data.reader(), &byte, 1), 1);

            // Watched for reading, then for writing, which a pipe's empty
            // writing end always is.
            EXPECT_TRUE (loop->registerFd (data.writer(), CLAP_POSIX_FD_READ));
            EXPECT_TRUE (loop->modifyFd (data.writer(), CLAP_POSIX_FD_WRITE));
            return true;
        },
        [&] { return recorder.reportsFor (data.writer()) > 0; },
        [&]
        {
            EXPECT_EQ (recorder.lastFor (data.writer())->flags, CLAP_POSIX_FD_WRITE);
            EXPECT_TRUE (loop->unregisterFd (data.writer()));
            EXPECT_FALSE (loop->unregisterFd (data.writer())) << "unregistered twice";
            EXPECT_FALSE (loop->modifyFd (data.writer(), CLAP_POSIX_FD_READ));
            data.closeWriter();
            return true;
        },
        // The reading end hangs up; the plug-in lets it go.
        [&]
        {
            const auto* last = recorder.lastFor (data.reader());
            return last != nullptr && (last->flags & CLAP_POSIX_FD_ERROR) != 0;
        },
        [&]
        {
            reportsBefore = recorder.fds.size();
            EXPECT_TRUE (loop->registerTimer (5, timer));
            return true;
        },
        [&] { return recorder.ticks.size() >= 3; },
        beats (10),
        [&]
        {
            // Nothing more from the descriptor let go, and the timer stopped
            // where the plug-in unregistered it.
            EXPECT_EQ (recorder.fds.size(), reportsBefore);
            EXPECT_EQ (recorder.ticks, std::vector<clap_id> (3, timer));
            EXPECT_FALSE (loop->unregisterTimer (timer));

            // What the plug-in leaves registered goes with the loop.
            EXPECT_TRUE (loop->registerFd (leftover.reader(), CLAP_POSIX_FD_READ));
            EXPECT_TRUE (loop->registerTimer (1, leftoverTimer));
            EXPECT_NE (leftoverTimer, timer);
            loop.reset();
            EXPECT_EQ (::write (leftover.writer(), "x", 1), 1);
            reportsBefore = recorder.fds.size();
            ticksBefore = recorder.ticks.size();
            return true;
        },
        beats (10),
        [&]
        {
            EXPECT_EQ (recorder.fds.size(), reportsBefore);
            EXPECT_EQ (recorder.ticks.size(), ticksBefore);
            return true;
        },
    };

    EXPECT_TRUE (Script (std::move (steps)).run (5, 10000)) << "a step waited in vain";
}

TEST (ClapHostLoop, refusesCallsOffTheMessageThreadAndDescriptorsWithNothingToWatch)
{
    RecordingPlugin recorder;
    ClapHostLoop loop;
    loop.serve (recorder.plugin);
    Pipe pipe;

    std::thread (
        [&]
        {
            clap_id id = CLAP_INVALID_ID;
            EXPECT_FALSE (loop.registerFd (pipe.reader(), CLAP_POSIX_FD_READ));
            EXPECT_FALSE (loop.registerTimer (10, id));
        })
        .join();

    EXPECT_FALSE (loop.registerFd (pipe.reader(), CLAP_POSIX_FD_ERROR));
    EXPECT_FALSE (loop.registerFd (-1, CLAP_POSIX_FD_READ));
    ASSERT_TRUE (loop.registerFd (pipe.reader(), CLAP_POSIX_FD_READ));
    std::thread ([&] { EXPECT_FALSE (loop.unregisterFd (pipe.reader())); }).join();
    EXPECT_TRUE (loop.unregisterFd (pipe.reader()));
}
