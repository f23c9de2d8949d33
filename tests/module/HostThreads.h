#pragma once

#include "ModuleHost.h"

#include <pluginterfaces/gui/iplugview.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// What a Linux host's message thread gives a plug-in's editor: a window to
// live in, a frame that resizes it, and a run loop that watches the
// plug-in's file descriptors and fires its timers. The run loop turns only
// while the host calls runFor(), on the thread that calls it.
namespace module_host
{
// Sets Xlib up for a host's threads and has it tolerate X errors, before the
// first display is opened. Under a bare virtual display (no window manager)
// the editor's first window property change raises a harmless BadAtom, which
// Xlib's default handler would turn into an exit; a host tolerates it.
void tolerateXErrors ();

class HostWindowFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    HostWindowFrame (Display* display, int width, int height);
    ~HostWindowFrame();

    Window window () const noexcept { return parent; }

    // The plug-in's window inside ours, or 0 while there is none.
    Window embeddedWindow () const;

    // Waits for the plug-in's descriptors and timers for this long, calling
    // its handlers on this thread.
    void runFor (std::chrono::milliseconds span);

    // Turns the run loop until the plug-in's window inside ours is mapped;
    // false when it was not after limit.
    bool runUntilEmbeddedWindowShows (std::chrono::milliseconds limit);

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef () override { return 1; }
    uint32 PLUGIN_API release () override { return 1; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override;

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override;
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override;
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override;

private:
    using Clock = std::chrono::steady_clock;

    struct Watch
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };

    struct Alarm
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };

    Display* display;
    Window parent = 0;

    // The plug-in may register and unregister from inside a callback, so
    // callbacks run on copies and are checked against the current lists.
    std::mutex lock;
    std::vector<Watch> watches;
    std::vector<Alarm> alarms;
};

// The host's controller side: receives the edits the editor's gestures make,
// checks they come from the message thread in begin–perform–end order, and
// hands the values to the audio thread as a host forwards them to the
// processor.
class GestureRecorder final : public HostObject<Vst::IComponentHandler>
{
public:
    GestureRecorder (const std::vector<Vst::ParamID>& ids, std::thread::id messageThread);

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override;
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue valueNormalized) override;
    tresult PLUGIN_API endEdit (Vst::ParamID id) override;
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }

    // The last value performed for parameter index, once; negative when none is waiting.
    double takeEdit (size_t index) noexcept { return pending[index].exchange (-1.0); }

    int gestures () const noexcept { return finishedGestures.load(); }
    int edits () const noexcept { return performedEdits.load(); }
    // Calls made off the message thread, for unknown parameters or with
    // values outside 0 … 1.
    int faults () const noexcept { return misplacedCalls.load(); }
    // Edits and ends of gestures whose beginning never came. The framework
    // skips a gesture's beginning while a restore runs on another thread, so
    // only a host that restores off its message thread sees these.
    int unpaired () const noexcept { return unpairedCalls.load(); }

private:
    int indexOf (Vst::ParamID id) const;

    const std::vector<Vst::ParamID> ids;
    const std::thread::id messageThread;
    std::vector<std::atomic<double>> pending;
    std::vector<int> openGestures; // message thread only
    std::atomic<int> finishedGestures{ 0 };
    std::atomic<int> performedEdits{ 0 };
    std::atomic<int> misplacedCalls{ 0 };
    std::atomic<int> unpairedCalls{ 0 };
};
} // namespace module_host
