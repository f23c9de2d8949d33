/*
 * Plays a Linux host to a plug-in's editor. The frame owns an X window for the editor to sit in,
 * and registered descriptors and timers are served when runFor() polls them on the calling thread.
 * One mutex guards both registration lists and is released before a handler runs, because handlers
 * may change the lists. The gesture recorder is independent of the window: it counts edit calls,
 * refuses misplaced ones and parks the latest value per parameter in an atomic slot for another
 * thread to take.
 */
#include "HostThreads.h"

#include <poll.h>

#include <algorithm>

namespace module_host
{
namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void tolerateXErrors ()
{
    // XInitThreads() has to come before other Xlib calls; the error handler set next applies to
    // the whole process, not to one display.
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}

HostWindowFrame::HostWindowFrame (Display* d, int width, int height) : display (d)
{
    const auto screen = DefaultScreen (display);
    parent = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, (unsigned) width, (unsigned) height, 0,
                                  BlackPixel (display, screen), BlackPixel (display, screen));
    XMapWindow (display, parent);
    // Waits until the server has handled the requests, so that another connection can already use
    // the window as a parent.
    XSync (display, False);
}

HostWindowFrame::~HostWindowFrame()
{
    // The server destroys child windows along with their parent, so an editor still embedded here
    // loses its window too.
    XDestroyWindow (display, parent);
    XSync (display, False);
}

tresult PLUGIN_API HostWindowFrame::queryInterface (const TUID iid, void** obj)
{
    // FUnknown is reachable through both bases, so one path is picked for it. The casts matter
    // because the two base pointers differ.
    if (FUnknownPrivate::iidEqual (iid, FUnknown_iid) || FUnknownPrivate::iidEqual (iid, IPlugFrame_iid))
    {
        *obj = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }

    if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop_iid))
    {
        *obj = static_cast<Linux::IRunLoop*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API HostWindowFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;

    // X rejects a width or height of 0, so an empty or inverted rectangle becomes 1 pixel in that
    // direction.
    XResizeWindow (display, parent, (unsigned) std::max (newSize->getWidth(), 1),
                   (unsigned) std::max (newSize->getHeight(), 1));
    XSync (display, False);
    return view->onSize (newSize);
}

tresult PLUGIN_API HostWindowFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;

    std::lock_guard<std::mutex> guard (lock);
    watches.push_back ({ handler, fd });
    return kResultTrue;
}

tresult PLUGIN_API HostWindowFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    std::lock_guard<std::mutex> guard (lock);
    // Drops every descriptor the handler watches. Succeeds even when there was none.
    watches.erase (std::remove_if (watches.begin(), watches.end(), [&] (auto& w) { return w.handler == handler; }),
                   watches.end());
    return kResultTrue;
}

tresult PLUGIN_API HostWindowFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // An interval of 0 would be due again on every pass of the loop.
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;

    std::lock_guard<std::mutex> guard (lock);
    const std::chrono::milliseconds interval (milliseconds);
    // The first call comes one full interval after registration, not at once.
    alarms.push_back ({ handler, interval, Clock::now() + interval });
    return kResultTrue;
}

tresult PLUGIN_API HostWindowFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    std::lock_guard<std::mutex> guard (lock);
    alarms.erase (std::remove_if (alarms.begin(), alarms.end(), [&] (auto& a) { return a.handler == handler; }),
                  alarms.end());
    return kResultTrue;
}

Window HostWindowFrame::embeddedWindow () const
{
    Window root = 0, parentOfOurs = 0, found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Children come in stacking order, so with several this takes the bottommost one.
    if (XQueryTree (display, parent, &root, &parentOfOurs, &children, &count) != 0 && count > 0)
        found = children[0];
    if (children != nullptr)
        XFree (children);
    return found;
}

bool HostWindowFrame::runUntilEmbeddedWindowShows (std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;

    for (;;)
    {
        // Looked at before the deadline is tested, so a limit of 0 still gets one check. The
        // window may vanish between the two queries, hence the test of the second result.
        XWindowAttributes attributes;
        const auto embedded = embeddedWindow();
        if (embedded != 0 && XGetWindowAttributes (display, embedded, &attributes) != 0 &&
            attributes.map_state == IsViewable)
            return true;
        if (Clock::now() >= end)
            return false;
        runFor (std::chrono::milliseconds (10));
    }
}

void HostWindowFrame::runFor (std::chrono::milliseconds span)
{
    const auto end = Clock::now() + span;

    for (auto now = Clock::now(); now < end; now = Clock::now())
    {
        // Entry i here and entry i of fds describe the same watch, which lets the results be
        // matched by index after the poll.
        std::vector<Watch> watching;
        auto wakeAt = end;
        {
            std::lock_guard<std::mutex> guard (lock);
            watching = watches;
            for (const auto& alarm : alarms)
                wakeAt = std::min (wakeAt, alarm.due);
        }

        std::vector<pollfd> fds;
        for (const auto& w : watching)
            fds.push_back ({ w.fd, POLLIN, 0 });

        // Rounded up: a wait cut to 0 ms would spin through the last millisecond.
        const auto timeout = std::chrono::ceil<std::chrono::milliseconds> (wakeAt - now).count();
        ::poll (fds.data(), fds.size(), int (std::clamp<long long> (timeout, 0, 20)));

        for (size_t i = 0; i < fds.size(); ++i)
        {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;

            // A handler called earlier in this pass may have unregistered this one, which may no
            // longer exist. The lock is dropped before the call because std::mutex is not
            // recursive.
            bool stillWatched = false;
            {
                std::lock_guard<std::mutex> guard (lock);
                stillWatched =
                    std::any_of (watches.begin(), watches.end(),
                                 [&] (auto& w) { return w.handler == watching[i].handler && w.fd == watching[i].fd; });
            }

            if (stillWatched)
                watching[i].handler->onFDIsSet (watching[i].fd);
        }

        std::vector<Linux::ITimerHandler*> due;
        {
            std::lock_guard<std::mutex> guard (lock);
            const auto firing = Clock::now();
            for (auto& alarm : alarms)
            {
                if (alarm.due <= firing)
                {
                    due.push_back (alarm.handler);
                    // Counted from now, not from the missed due time: a 10 ms timer that is 35 ms
                    // late fires once, then 10 ms later, with no burst to catch up.
                    alarm.due = firing + alarm.interval;
                }
            }
        }

        for (auto* handler : due)
        {
            bool stillRegistered = false;
            {
                std::lock_guard<std::mutex> guard (lock);
                stillRegistered =
                    std::any_of (alarms.begin(), alarms.end(), [&] (auto& a) { return a.handler == handler; });
            }

            if (stillRegistered)
                handler->onTimer();
        }
    }
}

GestureRecorder::GestureRecorder (const std::vector<Vst::ParamID>& parameterIds, std::thread::id message) :
    HostObject (Vst::IComponentHandler_iid), ids (parameterIds), messageThread (message), pending (parameterIds.size()),
    openGestures (parameterIds.size(), 0)
{
    // Accepted values lie in 0 to 1, so -1 can mark an empty slot.
    for (auto& value : pending)
        value.store (-1.0);
}

int GestureRecorder::indexOf (Vst::ParamID id) const
{
    // The position found also indexes pending and openGestures, so both have the length of ids.
    const auto found = std::find (ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : int (found - ids.begin());
}

tresult PLUGIN_API GestureRecorder::beginEdit (Vst::ParamID id)
{
    const auto index = indexOf (id);

    // The thread is checked before openGestures is touched, since those are plain ints without a
    // lock.
    if (std::this_thread::get_id() != messageThread || index < 0)
    {
        ++misplacedCalls;
        return kResultFalse;
    }

    ++openGestures[size_t (index)];
    return kResultOk;
}

tresult PLUGIN_API GestureRecorder::performEdit (Vst::ParamID id, Vst::ParamValue valueNormalized)
{
    const auto index = indexOf (id);

    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (std::this_thread::get_id() != messageThread || index < 0 ||
        ! (valueNormalized >= 0.0 && valueNormalized <= 1.0))
    {
        ++misplacedCalls;
        return kResultFalse;
    }

    if (openGestures[size_t (index)] <= 0)
        ++unpairedCalls;

    // A host takes the value either way.
    pending[size_t (index)].store (valueNormalized);
    ++performedEdits;
    return kResultOk;
}

tresult PLUGIN_API GestureRecorder::endEdit (Vst::ParamID id)
{
    const auto index = indexOf (id);

    if (std::this_thread::get_id() != messageThread || index < 0)
    {
        ++misplacedCalls;
        return kResultFalse;
    }

    if (openGestures[size_t (index)] <= 0)
    {
        ++unpairedCalls;
        return kResultOk;
    }

    // Begins may nest: two begins and two ends count as two finished gestures.
    --openGestures[size_t (index)];
    ++finishedGestures;
    return kResultOk;
}
} // namespace module_host
