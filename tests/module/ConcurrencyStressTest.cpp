// GoogleTest before Xlib, whose macros (None, Bool) it would otherwise trip on.
#include <gtest/gtest.h>

#include "BufferStream.h"
#include "HostThreads.h"
#include "ModuleHost.h"
#include "SlowFeedServer.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace std::chrono_literals;

namespace
{
using module_host::BufferStream;
using module_host::GestureRecorder;
using module_host::HostedModule;
using module_host::HostWindowFrame;
using module_host::ParameterChanges;
using module_host::SlowFeedServer;

std::chrono::milliseconds stressSpan ()
{
    const auto* text = std::getenv ("OSTREL_STRESS_SECONDS");
    const auto seconds = text != nullptr ? std::atof (text) : 3.0;
    return std::chrono::milliseconds (long (std::clamp (seconds, 0.5, 600.0) * 1000.0));
}

constexpr int32 maxBlock = 512;
constexpr double sampleRate = 48000.0;

// Where the editor's controls lie in its 996 × 570 window.
struct Drag
{
    int fromX, fromY, toX, toY;
};
constexpr Drag bandDisplayDrag{ 500, 190, 620, 214 };
constexpr Drag rateKnobDrag{ 490, 359, 490, 305 };

// One instance of the product's module, set up as a host sets it up for
// playback, and the threads a host runs against it at once.
class StressedHost
{
public:
    StressedHost()
    {
        setenv ("TESSEL_UPDATE_URL", feed.url().c_str(), 1);
        module_host::tolerateXErrors();
    }

    ~StressedHost()
    {
        frame.reset();
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void setUp ()
    {
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr) << "needs an X display";
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE (XTestQueryExtension (display, &event, &error, &major, &minor)) << "needs XTest";

        ASSERT_EQ (module.load (OSTREL_VST3_MODULE), "");
        const auto ids = module.parameterIds();
        ASSERT_TRUE (ids.hasBypass);
        ASSERT_EQ (ids.automatable.size(), 17u);
        allIds = ids.automatable;
        allIds.push_back (ids.bypass);
        bypassIndex = allIds.size() - 1;

        recorder = std::make_unique<GestureRecorder> (allIds, std::this_thread::get_id());
        ASSERT_EQ (module.controller->setComponentHandler (recorder.get()), kResultOk);
        frame = std::make_unique<HostWindowFrame> (display, 996, 570);

        automationSlots = std::vector<std::atomic<double>> (allIds.size());
        for (auto& slot : automationSlots)
            slot.store (-1.0);

        Vst::SpeakerArrangement in = Vst::SpeakerArr::kStereo, out = Vst::SpeakerArr::kStereo;
        ASSERT_EQ (module.processor->setBusArrangements (&in, 1, &out, 1), kResultTrue);
        ASSERT_EQ (module.component->activateBus (Vst::kAudio, Vst::kInput, 0, true), kResultTrue);
        ASSERT_EQ (module.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true), kResultTrue);
        Vst::ProcessSetup setup{ Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate };
        ASSERT_EQ (module.processor->setupProcessing (setup), kResultTrue);

        // States of other settings for the state thread to restore, then
        // back to the defaults.
        savedStates.push_back (componentState());
        for (const auto value : { 0.15, 0.85 })
        {
            for (size_t i = 0; i < bypassIndex; ++i)
                module.controller->setParamNormalized (allIds[i], value);
            savedStates.push_back (componentState());
        }
        restoreComponentState (savedStates.front());
        controllerStates.push_back (controllerState());

        ASSERT_EQ (module.component->setActive (true), kResultOk);
        ASSERT_EQ (module.processor->setProcessing (true), kResultTrue);
        active = true;
    }

    void tearDown ()
    {
        if (active)
        {
            module.processor->setProcessing (false);
            module.component->setActive (false);
        }
    }

    // The host's threads for the given span: audio, automation and state on
    // threads of their own, the editor on this one, the message thread.
    void stress (std::chrono::milliseconds span)
    {
        std::thread audio ([this] { audioThread(); });
        std::thread automation ([this] { automationThread(); });
        std::thread state ([this] { stateThread(); });

        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end || openings < 2)
            openAndPlayWithEditor();

        stopping = true;
        audio.join();
        automation.join();
        state.join();
    }

    // With every other thread stopped: the state the component saves holds
    // exactly the values its parameters have, and brings them back after
    // they were moved elsewhere. The controller reads the processor's values
    // on setComponentState, which is how the host sees them here.
    void expectStateMatchesParameters ()
    {
        const auto saved = componentState();
        BufferStream forController (saved);
        ASSERT_TRUE (answered (module.controller->setComponentState (&forController)));

        std::vector<double> live;
        for (auto id : allIds)
            live.push_back (module.controller->getParamNormalized (id));

        for (size_t i = 0; i < allIds.size(); ++i)
            module.controller->setParamNormalized (allIds[i], i == bypassIndex ? 1.0 - std::round (live[i]) : 0.5);
        restoreComponentState (saved);

        for (size_t i = 0; i < allIds.size(); ++i)
        {
            EXPECT_TRUE (std::isfinite (live[i])) << "parameter " << allIds[i];
            EXPECT_NEAR (module.controller->getParamNormalized (allIds[i]), live[i], 1.0e-6)
                << "parameter " << allIds[i];
        }
    }

    Display* display = nullptr;
    SlowFeedServer feed{ R"({"Ostrel Veruri": "9.9.9", "download": "https://tamrow-audio.example/downloads"})" };
    // The host's objects outlive the module, which releases them on terminate.
    std::unique_ptr<GestureRecorder> recorder;
    std::unique_ptr<HostWindowFrame> frame;
    HostedModule module;
    std::vector<Vst::ParamID> allIds;
    size_t bypassIndex = 0;

    std::atomic<bool> stopping{ false };
    std::atomic<long> blocks{ 0 }, nonFiniteSamples{ 0 };
    // Calls the module answered with a failure, by kind.
    enum Call
    {
        processCall,
        componentGetState,
        componentSetState,
        controllerSetComponentState,
        controllerGetState,
        controllerSetState,
        calls
    };
    static constexpr const char* callNames[calls]{ "process",
                                                   "IComponent::getState",
                                                   "IComponent::setState",
                                                   "IEditController::setComponentState",
                                                   "IEditController::getState",
                                                   "IEditController::setState" };
    std::array<std::atomic<long>, calls> failedCalls{};
    std::atomic<int> automationRounds{ 0 }, stateRounds{ 0 };
    int openings = 0;

private:
    // The framework's controller keeps no state of its own: it answers its
    // state calls "not implemented" after doing what they need, which a host
    // takes as an answer, not a failure.
    static bool answered (tresult result) { return result == kResultOk || result == kNotImplemented; }

    std::vector<char> componentState ()
    {
        BufferStream stream;
        if (module.component->getState (&stream) != kResultOk)
            ++failedCalls[componentGetState];
        return stream.data();
    }

    std::vector<char> controllerState ()
    {
        BufferStream stream;
        if (! answered (module.controller->getState (&stream)))
            ++failedCalls[controllerGetState];
        return stream.data();
    }

    void restoreComponentState (const std::vector<char>& bytes)
    {
        BufferStream forComponent (bytes), forController (bytes);
        if (module.component->setState (&forComponent) != kResultOk)
            ++failedCalls[componentSetState];
        if (! answered (module.controller->setComponentState (&forController)))
            ++failedCalls[controllerSetComponentState];
    }

    // Odd block sizes, the edits of the editor and of the automation thread
    // as the host forwards them, points of its own inside each block, and
    // the bypass toggled now and then.
    void audioThread ()
    {
        constexpr std::array<int32, 9> sizes{ 512, 1, 7, 333, 64, 511, 97, 2, 128 };
        std::vector<float> inL (maxBlock), inR (maxBlock), outL (maxBlock), outR (maxBlock);
        Vst::Sample32* inPointers[2]{ inL.data(), inR.data() };
        Vst::Sample32* outPointers[2]{ outL.data(), outR.data() };
        Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inPointers;
        outBus.channelBuffers32 = outPointers;
        ParameterChanges inputChanges, outputChanges;
        Vst::ProcessContext context{};
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
        context.sampleRate = sampleRate;
        context.tempo = 120.0;
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &inputChanges;
        data.outputParameterChanges = &outputChanges;
        data.processContext = &context;

        std::minstd_rand random (7);
        bool bypassed = false;

        struct Point
        {
            size_t index;
            int32 offset;
            double value;
        };
        std::vector<Point> points;

        for (long block = 0; ! stopping.load(); ++block)
        {
            const auto samples = sizes[size_t (block) % sizes.size()];
            for (int32 i = 0; i < samples; ++i)
            {
                const auto t = double (context.projectTimeSamples + i) / sampleRate;
                inL[size_t (i)] = float (0.5 * std::sin (2.0 * M_PI * 220.0 * t));
                inR[size_t (i)] = float (0.4 * std::sin (2.0 * M_PI * 331.0 * t));
            }

            points.clear();
            for (size_t index = 0; index < allIds.size(); ++index)
            {
                if (const auto edit = recorder->takeEdit (index); edit >= 0.0)
                    points.push_back ({ index, 0, edit });
                if (const auto automated = automationSlots[index].exchange (-1.0); automated >= 0.0)
                    points.push_back ({ index, samples / 2, automated });
            }
            for (int lane = 0; lane < int (block % 3); ++lane)
            {
                const auto index = size_t (random() % bypassIndex);
                for (int point = 0; point < 3; ++point)
                    points.push_back (
                        { index, std::max (samples - 1, 0) * point / 2, double (random() % 1001) / 1000.0 });
            }
            if (block % 40 == 20)
            {
                bypassed = ! bypassed;
                points.push_back ({ bypassIndex, std::max (samples - 1, 0), bypassed ? 1.0 : 0.0 });
            }

            std::stable_sort (points.begin(), points.end(),
                              [] (const Point& a, const Point& b)
                              { return a.index != b.index ? a.index < b.index : a.offset < b.offset; });
            inputChanges.clear();
            outputChanges.clear();
            for (const auto& p : points)
            {
                int32 queueIndex = 0, pointIndex = 0;
                if (auto* queue = inputChanges.addParameterData (allIds[p.index], queueIndex))
                    queue->addPoint (p.offset, p.value, pointIndex);
            }

            data.numSamples = samples;
            if (module.processor->process (data) != kResultTrue)
                ++failedCalls[processCall];

            for (int32 i = 0; i < samples; ++i)
                if (! std::isfinite (outL[size_t (i)]) || ! std::isfinite (outR[size_t (i)]))
                    ++nonFiniteSamples;

            context.projectTimeSamples += samples;
            context.continousTimeSamples += samples;
            ++blocks;
        }
    }

    // Every parameter and the bypass set from the controller side, as
    // automation read by the host and a control surface do, and forwarded
    // to the processor with the next block.
    void automationThread ()
    {
        std::minstd_rand random (11);

        while (! stopping.load())
        {
            for (size_t index = 0; index < allIds.size() && ! stopping.load(); ++index)
            {
                const auto value = index == bypassIndex ? double (random() % 2) : double (random() % 1001) / 1000.0;
                module.controller->setParamNormalized (allIds[index], value);
                automationSlots[index].store (value);
                std::this_thread::sleep_for (200us);
            }
            ++automationRounds;
        }
    }

    // Saving and restoring while audio plays, as autosave and undo do:
    // component and controller, with states of this and of other settings.
    void stateThread ()
    {
        std::minstd_rand random (13);

        for (int round = 0; ! stopping.load(); ++round)
        {
            switch (round % 4)
            {
            case 0:
                savedStates.push_back (componentState());
                if (savedStates.size() > 8)
                    savedStates.erase (savedStates.begin() + 1);
                break;
            case 1:
                restoreComponentState (savedStates[random() % savedStates.size()]);
                break;
            case 2:
                controllerStates.push_back (controllerState());
                if (controllerStates.size() > 4)
                    controllerStates.erase (controllerStates.begin());
                break;
            default:
            {
                BufferStream stream (controllerStates[random() % controllerStates.size()]);
                if (! answered (module.controller->setState (&stream)))
                    ++failedCalls[controllerSetState];
                break;
            }
            }

            ++stateRounds;
            std::this_thread::sleep_for (3ms);
        }
    }

    IPlugView* openEditor ()
    {
        auto* view = module.controller->createView (Vst::ViewType::kEditor);
        if (view == nullptr)
        {
            ADD_FAILURE() << "the controller made no editor";
            return nullptr;
        }

        EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
        EXPECT_EQ (view->setFrame (frame.get()), kResultOk);
        ViewRect size;
        if (view->getSize (&size) == kResultOk)
            frame->resizeView (view, &size);
        EXPECT_EQ (view->attached (reinterpret_cast<void*> (frame->window()), kPlatformTypeX11EmbedWindowID),
                   kResultTrue);
        ++openings;
        return view;
    }

    void closeEditor (IPlugView* view)
    {
        view->removed();
        view->setFrame (nullptr);
        view->release();
    }

    // The pointer moved, pressed, dragged in steps and released, as a user's
    // hand does, with the host's run loop turning in between.
    void drag (const Drag& d)
    {
        auto moveTo = [&] (int x, int y)
        {
            XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
            XFlush (display);
            frame->runFor (15ms);
        };

        moveTo (d.fromX, d.fromY);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XFlush (display);
        frame->runFor (15ms);
        for (int step = 1; step <= 6; ++step)
            moveTo (d.fromX + (d.toX - d.fromX) * step / 6, d.fromY + (d.toY - d.fromY) * step / 6);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
        frame->runFor (15ms);
    }

    // Opened, its timers left to run, the band display and a knob dragged,
    // closed again; the update check it starts is cancelled or finishes.
    void openAndPlayWithEditor ()
    {
        auto* view = openEditor();
        if (view == nullptr)
            return;

        if (! frame->runUntilEmbeddedWindowShows (10s))
            ADD_FAILURE() << "the editor's window did not show inside the host's";
        frame->runFor (40ms);
        drag (bandDisplayDrag);
        drag (rateKnobDrag);
        frame->runFor (std::chrono::milliseconds (40 + 60 * (openings % 4)));
        closeEditor (view);
        frame->runFor (10ms);
    }

    bool active = false;
    std::vector<std::atomic<double>> automationSlots;
    std::vector<std::vector<char>> savedStates, controllerStates;
};
} // namespace

// A host's threads all at once on one instance: audio with automation and
// bypass inside odd blocks, the controller set from another thread, state
// saved and restored every few milliseconds, the editor opened, dragged and
// closed on the message thread, and the update check on a slow feed. Under
// the thread sanitizer this is where races between those paths show.
TEST (ModuleUnderConcurrentHost, survivesEveryHostThreadAtOnceAndKeepsItsState)
{
    StressedHost host;
    host.setUp();
    ASSERT_FALSE (HasFatalFailure());

    host.stress (stressSpan());
    host.expectStateMatchesParameters();
    host.tearDown();

    std::printf ("[ stress ] %ld blocks, %d automation rounds, %d state rounds, %d editor openings, "
                 "%d gestures (%d edits, %d edits or ends without a beginning), %d feed requests\n",
                 host.blocks.load(), host.automationRounds.load(), host.stateRounds.load(), host.openings,
                 host.recorder->gestures(), host.recorder->edits(), host.recorder->unpaired(), host.feed.requests());

    EXPECT_EQ (host.nonFiniteSamples.load(), 0);
    for (int call = 0; call < StressedHost::calls; ++call)
        EXPECT_EQ (host.failedCalls[size_t (call)].load(), 0) << StressedHost::callNames[call] << " failed";
    EXPECT_GT (host.blocks.load(), 100);
    EXPECT_GT (host.automationRounds.load(), 1);
    EXPECT_GT (host.stateRounds.load(), 8);
    // The synthesized hand reached the editor: its drags came back as
    // gestures with edits, all from the message thread.
    EXPECT_GE (host.recorder->gestures(), 1);
    EXPECT_GE (host.recorder->edits(), 1);
    EXPECT_EQ (host.recorder->faults(), 0);
    EXPECT_GE (host.feed.requests(), 1);
}
