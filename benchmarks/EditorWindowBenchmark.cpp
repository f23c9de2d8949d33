// What an open editor costs, measured as a host sees it: the built VST3
// module's view opened through the raw VST3 interfaces in a real X window,
// the host's run loop turning on this (the message) thread while another
// thread plays audio through the module in real time. Reported per content
// scale: the message thread's CPU time per second of wall time, and the
// frames the plug-in put into its window per second (counted by the X
// server's damage reports on that window, so from outside the module).
// Runs under a virtual display: xvfb-run -a -s "-screen 0 2560x1440x24".
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "HostThreads.h"
#include "ModuleHost.h"
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#pragma GCC diagnostic pop

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
using namespace module_host;
using namespace std::chrono_literals;

constexpr double sampleRate = 48000.0;
constexpr int32 blockSize = 512;

double threadCpuSeconds ()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return double (t.tv_sec) + double (t.tv_nsec) * 1.0e-9;
}

// How long each scale is measured, after a settling second; the issue of
// an open window is its steady cost, so ten seconds by default.
std::chrono::milliseconds measuredSpan ()
{
    if (const auto* text = std::getenv ("OSTREL_WINDOW_SECONDS"))
        if (const auto seconds = std::atof (text); seconds > 0.0)
            return std::chrono::milliseconds (long (seconds * 1000.0));
    return 10s;
}

// The host's audio thread, paced to real time: a chord struck twice a
// second and left to decay, so Bloom, the meter and the light all move.
class PlayingAudio
{
public:
    explicit PlayingAudio (StereoProcessor& processorToDrive) : host (processorToDrive)
    {
        thread = std::thread ([this] { play(); });
    }

    ~PlayingAudio()
    {
        quit = true;
        thread.join();
    }

    double cpuSeconds () const noexcept { return cpu.load(); }

private:
    void play ()
    {
        auto due = std::chrono::steady_clock::now();
        long sample = 0;

        while (! quit)
        {
            for (int32 i = 0; i < blockSize; ++i, ++sample)
            {
                const auto t = double (sample) / sampleRate;
                const auto sinceStrike = std::fmod (t, 0.5);
                const auto envelope = std::exp (-6.0 * sinceStrike);
                const auto v = 0.2 * envelope *
                               (std::sin (2.0 * M_PI * 110.0 * t) + std::sin (2.0 * M_PI * 440.0 * t) +
                                std::sin (2.0 * M_PI * 1760.0 * t) + std::sin (2.0 * M_PI * 7040.0 * t));
                host.inL[size_t (i)] = host.inR[size_t (i)] = float (v);
            }

            host.changes.clear();
            host.outputChanges.clear();
            host.module.processor->process (host.data);
            host.context.projectTimeSamples += blockSize;
            host.context.continousTimeSamples += blockSize;
            cpu.store (threadCpuSeconds());

            due += std::chrono::microseconds (long (1.0e6 * blockSize / sampleRate));
            std::this_thread::sleep_until (due);
        }
    }

    StereoProcessor& host;
    std::atomic<bool> quit{ false };
    std::atomic<double> cpu{ 0.0 };
    std::thread thread;
};

// Damage reports from the X server on the plug-in's window. One frame may
// put several rectangles at once; reports closer than a few milliseconds
// together are one frame (frames come 25 ms apart).
class FrameCounter
{
public:
    FrameCounter (Display* d, Window window) : display (d)
    {
        int error = 0;
        if (XDamageQueryExtension (display, &eventBase, &error) == 0)
            return;
        damage = XDamageCreate (display, window, XDamageReportRawRectangles);
        XSync (display, False);
    }

    ~FrameCounter()
    {
        if (damage != 0)
            XDamageDestroy (display, damage);
        XSync (display, False);
    }

    bool valid () const noexcept { return damage != 0; }

    void drain ()
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type != eventBase + XDamageNotify)
                continue;

            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&> (event);
            if (frames == 0 || notify.timestamp - lastReport > 4)
                ++frames;
            pixels += long (notify.area.width) * long (notify.area.height);
            lastReport = notify.timestamp;
        }
    }

    long frames = 0;
    long pixels = 0;

private:
    Display* display;
    int eventBase = 0;
    Damage damage = 0;
    Time lastReport = 0;
};

// The module's editor open in a window of the display, measured at one scale.
void measureOpenEditor (benchmark::State& state, Display* display, float scale)
{
    StereoProcessor host (OSTREL_VST3_MODULE, sampleRate, blockSize);
    if (! host.error.empty())
    {
        state.SkipWithError (host.error.c_str());
        return;
    }

    HostWindowFrame frame (display, 996, 570);
    auto* view = host.module.controller->createView (Vst::ViewType::kEditor);
    if (view == nullptr)
    {
        state.SkipWithError ("the controller made no editor");
        return;
    }

    view->setFrame (&frame);
    ViewRect size;
    if (view->getSize (&size) == kResultOk)
        frame.resizeView (view, &size);
    view->attached (reinterpret_cast<void*> (frame.window()), kPlatformTypeX11EmbedWindowID);
    frame.runUntilEmbeddedWindowShows (10s);

    // As a host on a high-resolution display does once the view is open;
    // the view asks the frame for its new size.
    IPlugViewContentScaleSupport* scaling = nullptr;
    if (view->queryInterface (IPlugViewContentScaleSupport_iid, (void**) &scaling) == kResultOk && scaling != nullptr)
    {
        scaling->setContentScaleFactor (scale);
        scaling->release();
    }
    else if (scale != 1.0f)
    {
        state.SkipWithError ("the view does not take a content scale");
    }

    {
        PlayingAudio audio (host);
        FrameCounter counter (display, frame.embeddedWindow());
        if (! counter.valid())
            state.SkipWithError ("the X server has no DAMAGE extension");

        frame.runFor (1s);
        const auto span = measuredSpan();

        for (auto _ : state)
        {
            counter.drain();
            const auto framesBefore = counter.frames;
            const auto pixelsBefore = counter.pixels;
            const auto audioBefore = audio.cpuSeconds();
            const auto cpuBefore = threadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();

            for (auto end = start + span; std::chrono::steady_clock::now() < end;)
            {
                frame.runFor (5ms);
                counter.drain();
            }

            const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            const auto cpu = threadCpuSeconds() - cpuBefore;
            state.SetIterationTime (wall);
            state.counters["message_thread_cores"] = cpu / wall;
            state.counters["frames_per_second"] = double (counter.frames - framesBefore) / wall;
            state.counters["ms_per_frame"] = 1000.0 * cpu / std::max (1.0, double (counter.frames - framesBefore));
            state.counters["pixels_per_frame"] =
                double (counter.pixels - pixelsBefore) / std::max (1.0, double (counter.frames - framesBefore));
            state.counters["audio_thread_cores"] = (audio.cpuSeconds() - audioBefore) / wall;
        }
    }

    view->removed();
    view->setFrame (nullptr);
    view->release();
    frame.runFor (50ms);
}

void openEditor (benchmark::State& state)
{
    const auto scale = float (state.range (0)) / 100.0f;

    tolerateXErrors();
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        state.SkipWithError ("needs an X display (xvfb-run)");
        return;
    }

    measureOpenEditor (state, display, scale);
    XCloseDisplay (display);
}
} // namespace

// The scale in hundredths: 100 is a plain display, 200 a 4K display at 200 %.
BENCHMARK (openEditor)
    ->ArgName ("scale_percent")
    ->Arg (100)
    ->Arg (200)
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kSecond);

BENCHMARK_MAIN();
