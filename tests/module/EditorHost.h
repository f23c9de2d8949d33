#pragma once

// The VST3 module's editor as a host shows it: attached to a real X window,
// the host's run loop turning on this thread, real mouse and key events sent
// through the X server (XTest, as xdotool sends them).
//
// GoogleTest before Xlib, whose macros (None, Bool) it would otherwise trip on.
#include <gtest/gtest.h>

#include "HostThreads.h"
#include "ModuleHost.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

#include <X11/Xutil.h>

#include "common/XTestInput.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace editor_host
{
using namespace Steinberg;
using namespace std::chrono_literals;
using module_host::GestureRecorder;
using module_host::HostedModule;
using module_host::HostWindowFrame;
using module_host::vstId;

// A grey picture of a window, one value a pixel.
struct Picture
{
    int width = 0, height = 0;
    std::vector<double> grey;

    double at (int x, int y) const { return grey[size_t (y * width + x)]; }
};

class EditorHost : public ::testing::Test
{
protected:
    void SetUp () override
    {
        display = sharedDisplay();
        ASSERT_NE (display, nullptr) << "needs an X display";
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE (XTestQueryExtension (display, &event, &error, &major, &minor)) << "needs XTest";

        ASSERT_EQ (module.load (modulePath().c_str()), "");
        ids = module.parameterIds().automatable;
        ids.push_back (module.parameterIds().bypass);
        recorder = std::make_unique<GestureRecorder> (ids, std::this_thread::get_id());
        auto* handler = componentHandler();
        ASSERT_EQ (module.controller->setComponentHandler (handler != nullptr ? handler : recorder.get()), kResultOk);

        frame = std::make_unique<HostWindowFrame> (display, 996, 570);
        view = module.controller->createView (Vst::ViewType::kEditor);
        ASSERT_NE (view, nullptr);
        ASSERT_EQ (view->setFrame (frame.get()), kResultOk);
        ViewRect size;
        ASSERT_EQ (view->getSize (&size), kResultOk);
        frame->resizeView (view, &size);
        ASSERT_EQ (view->attached (reinterpret_cast<void*> (frame->window()), kPlatformTypeX11EmbedWindowID),
                   kResultTrue);
        ASSERT_TRUE (frame->runUntilEmbeddedWindowShows (10s));
        frame->runFor (200ms);
    }

    void TearDown () override
    {
        if (view != nullptr)
        {
            view->removed();
            view->setFrame (nullptr);
            view->release();
        }
        if (frame != nullptr)
            frame->runFor (50ms);
        frame.reset();
        if (module.controller != nullptr)
            module.controller->setComponentHandler (nullptr);
    }

    // The module the host loads.
    virtual std::string modulePath () const { return OSTREL_VST3_MODULE; }

    // The host's component handler, made once the recorder is there (it
    // passes edits on to the recorder); null for the recorder itself.
    virtual Vst::IComponentHandler* componentHandler () { return nullptr; }

    // One connection for the process, as a host keeps one.
    static Display* sharedDisplay ()
    {
        static Display* const shared = []
        {
            module_host::tolerateXErrors();
            return XOpenDisplay (nullptr);
        }();
        return shared;
    }

    Window editorWindow () const { return frame->embeddedWindow(); }

    size_t indexOf (const char* id) const
    {
        return size_t (std::find (ids.begin(), ids.end(), vstId (id)) - ids.begin());
    }

    double normalised (const char* id) const { return module.controller->getParamNormalized (vstId (id)); }

    // A click where a user clicks, then keyboard focus for the plug-in's
    // window, as a host gives it to the window the user clicked in.
    void clickAt (int x, int y, unsigned button = 1)
    {
        fakeClickAndFocus (display, editorWindow(), x, y, button);
        frame->runFor (150ms);
    }

    // One key pressed and released, with Shift held when asked; the run loop
    // turns until the editor has taken it.
    void press (KeySym symbol, bool shift = false)
    {
        fakeKeyPress (display, symbol, shift);
        frame->runFor (120ms);
    }

    // The value the host received for the parameter since the last look,
    // with the gestures that came around it.
    struct Received
    {
        double value;
        int gestures;
    };

    // Waits for the value when one is expected (the editor takes keys on the
    // host's run loop, in its own time); otherwise looks once.
    Received received (const char* id, bool valueExpected = true)
    {
        auto value = recorder->takeEdit (indexOf (id));
        for (int turn = 0; valueExpected && value < 0.0 && turn < 200; ++turn)
        {
            frame->runFor (10ms);
            value = recorder->takeEdit (indexOf (id));
        }
        const auto gestures = recorder->gestures() - gesturesSeen;
        gesturesSeen = recorder->gestures();
        return { value, gestures };
    }

    void forgetEdits ()
    {
        for (size_t i = 0; i < ids.size(); ++i)
            recorder->takeEdit (i);
        gesturesSeen = recorder->gestures();
    }

    Picture capture ()
    {
        XWindowAttributes attributes;
        XGetWindowAttributes (display, editorWindow(), &attributes);
        auto* image = XGetImage (display, editorWindow(), 0, 0, unsigned (attributes.width),
                                 unsigned (attributes.height), AllPlanes, ZPixmap);
        Picture picture;
        if (image == nullptr)
            return picture;
        picture.width = attributes.width;
        picture.height = attributes.height;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                picture.grey.push_back (0.299 * double ((pixel >> 16) & 0xff) + 0.587 * double ((pixel >> 8) & 0xff) +
                                        0.114 * double (pixel & 0xff));
            }
        XDestroyImage (image);
        return picture;
    }

    Display* display = nullptr;
    HostedModule module;
    std::vector<Vst::ParamID> ids;
    std::unique_ptr<GestureRecorder> recorder;
    std::unique_ptr<HostWindowFrame> frame;
    IPlugView* view = nullptr;
    int gesturesSeen = 0;
};

} // namespace editor_host
