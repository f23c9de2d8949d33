// The VST3 module's editor as a host shows it: attached to a real X window,
// the host's run loop turning on this thread. Keys are real key events sent
// through the X server (XTest, as xdotool sends them); what counts is what
// the host receives. Then the content scale a host sets on high-resolution
// displays: the sizes the view reports, and its picture at 2.0 against 1.0.
//
// GoogleTest before Xlib, whose macros (None, Bool) it would otherwise trip on.
#include <gtest/gtest.h>

#include "HostThreads.h"
#include "ModuleHost.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

using namespace Steinberg;
using namespace std::chrono_literals;

namespace
{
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

        ASSERT_EQ (module.load (OSTREL_VST3_MODULE), "");
        ids = module.parameterIds().automatable;
        ids.push_back (module.parameterIds().bypass);
        recorder = std::make_unique<GestureRecorder> (ids, std::this_thread::get_id());
        ASSERT_EQ (module.controller->setComponentHandler (recorder.get()), kResultOk);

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
    void clickAt (int x, int y)
    {
        int originX = 0, originY = 0;
        Window child = 0;
        XTranslateCoordinates (display, editorWindow(), DefaultRootWindow (display), x, y, &originX, &originY, &child);
        XTestFakeMotionEvent (display, -1, originX, originY, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSetInputFocus (display, editorWindow(), RevertToParent, CurrentTime);
        XFlush (display);
        frame->runFor (150ms);
    }

    // One key pressed and released, with Shift held when asked; the run loop
    // turns until the editor has taken it.
    void press (KeySym symbol, bool shift = false)
    {
        const auto shiftCode = XKeysymToKeycode (display, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent (display, shiftCode, True, CurrentTime);
        const auto code = XKeysymToKeycode (display, symbol);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent (display, shiftCode, False, CurrentTime);
        XFlush (display);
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

// The header, where nothing can be set.
constexpr int headerX = 300, headerY = 20;
} // namespace

// A click gives no control the keyboard: the editor holds the focus and the
// first Tab passes it to the first control. Every change from the keyboard
// reaches the host as one gesture around one value; Tab and Shift-Tab walk
// the controls; Space and Return press the Bloom switch.
TEST_F (EditorHost, keysFromTheXServerMoveParametersAsTheHostSeesThem)
{
    clickAt (headerX, headerY);
    forgetEdits();
    press (XK_Up);
    press (XK_Delete);
    EXPECT_EQ (recorder->edits(), 0) << "after a click no control takes keys";

    const auto split1 = normalised ("split1");
    press (XK_Tab); // into the first control, the lowest split
    press (XK_Up);
    const auto first = received ("split1");
    EXPECT_NEAR (first.value, split1 + 0.01, 1.0e-4);
    EXPECT_EQ (first.gestures, 1);

    for (int i = 0; i < 11; ++i) // the other six elements, the four band knobs, to Rate
        press (XK_Tab);
    forgetEdits();
    const auto rate = normalised ("rate");

    struct Step
    {
        KeySym key;
        bool shift;
        const char* id;
        std::function<double()> expected;
    };
    const auto depth = normalised ("depth");
    const auto split2 = normalised ("split2");
    const Step steps[] = {
        { XK_Up, false, "rate", [&] { return rate + 0.01; } },
        { XK_Page_Up, false, "rate", [&] { return rate + 0.11; } },
        { XK_Home, false, "rate", [] { return 0.0; } },
        { XK_End, false, "rate", [] { return 1.0; } },
        { XK_Delete, false, "rate", [&] { return rate; } },
        { XK_Tab, false, nullptr, {} }, // to Depth
        { XK_Down, false, "depth", [&] { return depth - 0.01; } },
        { XK_Tab, true, nullptr, {} }, // back to Rate
        { XK_Left, false, "rate", [&] { return rate - 0.01; } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (XKeysymToString (step.key));
        press (step.key, step.shift);
        if (step.id == nullptr)
        {
            EXPECT_EQ (received ("rate", false).gestures, 0) << "moving focus changes nothing";
            continue;
        }
        const auto got = received (step.id);
        EXPECT_NEAR (got.value, step.expected(), 1.0e-4);
        EXPECT_EQ (got.gestures, 1);
    }

    // Shift-Tab ten times from Rate: the band knobs, the band amounts, the
    // upper split, then the middle one.
    for (int i = 0; i < 10; ++i)
        press (XK_Tab, true);
    press (XK_Up);
    const auto moved = received ("split2");
    EXPECT_NEAR (moved.value, split2 + 0.01, 1.0e-4);
    EXPECT_EQ (moved.gestures, 1);

    // Forward past every knob to the Bloom switch.
    for (int i = 0; i < 10 + 9; ++i)
        press (XK_Tab);
    EXPECT_EQ (received ("rate", false).gestures, 0);
    press (XK_space);
    auto toggled = received ("bloomon");
    EXPECT_EQ (toggled.value, 1.0);
    EXPECT_EQ (toggled.gestures, 1);
    press (XK_Return);
    EXPECT_EQ (received ("bloomon").value, 0.0);

    // A key the editor does not use changes nothing.
    press (XK_a);
    EXPECT_EQ (received ("bloomon", false).gestures, 0);

    EXPECT_EQ (recorder->faults(), 0);
    EXPECT_EQ (recorder->unpaired(), 0);
}

// A host on a high-resolution display sets the content scale; the view then
// reports its size scaled and draws at that resolution, not a 996 × 570
// picture enlarged.
TEST_F (EditorHost, contentScaleGivesScaledSizesAndSharpPictures)
{
    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ (view->queryInterface (IPlugViewContentScaleSupport_iid, (void**) &scaling), kResultOk);
    ASSERT_NE (scaling, nullptr);

    Picture atOne, atTwo;
    for (const auto scale : { 1.0f, 1.25f, 1.5f, 2.0f, 1.2f, 1.25f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        ASSERT_EQ (scaling->setContentScaleFactor (scale), kResultTrue);
        frame->runFor (600ms);

        ViewRect size;
        ASSERT_EQ (view->getSize (&size), kResultOk);
        // The smallest whole-pixel size holding the scaled window, however
        // the scale got there.
        EXPECT_EQ (size.getWidth(), int (std::ceil (996.0f * scale - 1.0e-3f)));
        EXPECT_EQ (size.getHeight(), int (std::ceil (570.0f * scale - 1.0e-3f)));

        XWindowAttributes attributes;
        ASSERT_NE (XGetWindowAttributes (display, editorWindow(), &attributes), 0);
        EXPECT_EQ (attributes.width, size.getWidth());
        EXPECT_EQ (attributes.height, size.getHeight());

        if (scale == 1.0f)
            atOne = capture();
        if (scale == 2.0f)
            atTwo = capture();
    }
    scaling->release();

    ASSERT_EQ (atOne.width, 996);
    ASSERT_EQ (atTwo.width, 1992);
    ASSERT_EQ (atTwo.height, 1140);

    // The 2.0 picture halved (each 2 × 2 block averaged) against the 1.0
    // picture: the same picture, within rasterising differences.
    double difference = 0.0;
    for (int y = 0; y < atOne.height; ++y)
        for (int x = 0; x < atOne.width; ++x)
        {
            const auto halved = 0.25 * (atTwo.at (2 * x, 2 * y) + atTwo.at (2 * x + 1, 2 * y) +
                                        atTwo.at (2 * x, 2 * y + 1) + atTwo.at (2 * x + 1, 2 * y + 1));
            difference += std::abs (halved - atOne.at (x, y));
        }
    difference /= double (atOne.width * atOne.height) * 255.0;
    EXPECT_LT (difference, 0.01) << "mean difference as a share of full scale";

    // Detail finer than a 1.0 pixel: the grey-level variance within each
    // 2 × 2 block, averaged (squares weigh sharp edges over smooth shading). A
    // 1.0 picture enlarged by doubling each pixel has none; enlarged smoothly
    // (bilinear) it has some, spread over its soft edges, far less than a
    // picture drawn at 2.0.
    auto detailOf = [] (const std::function<double (int, int)>& grey, int width, int height)
    {
        double sum = 0.0;
        for (int y = 0; y + 1 < height; y += 2)
            for (int x = 0; x + 1 < width; x += 2)
            {
                const double block[] = { grey (x, y), grey (x + 1, y), grey (x, y + 1), grey (x + 1, y + 1) };
                const auto mean = 0.25 * (block[0] + block[1] + block[2] + block[3]);
                for (const auto v : block)
                    sum += 0.25 * (v - mean) * (v - mean);
            }
        return sum / double ((width / 2) * (height / 2));
    };
    const auto sharp = detailOf ([&] (int x, int y) { return atTwo.at (x, y); }, atTwo.width, atTwo.height);
    const auto doubled = detailOf ([&] (int x, int y) { return atOne.at (x / 2, y / 2); }, atTwo.width, atTwo.height);
    const auto smoothed = detailOf (
        [&] (int x, int y)
        {
            // Bilinear: the 2.0 pixel centre (x + 0.5) / 2 - 0.5 in 1.0 pixels.
            const auto fx = std::clamp ((x + 0.5) / 2.0 - 0.5, 0.0, double (atOne.width - 1));
            const auto fy = std::clamp ((y + 0.5) / 2.0 - 0.5, 0.0, double (atOne.height - 1));
            const auto x0 = int (fx), y0 = int (fy);
            const auto x1 = std::min (x0 + 1, atOne.width - 1), y1 = std::min (y0 + 1, atOne.height - 1);
            const auto tx = fx - x0, ty = fy - y0;
            return (1 - ty) * ((1 - tx) * atOne.at (x0, y0) + tx * atOne.at (x1, y0)) +
                   ty * ((1 - tx) * atOne.at (x0, y1) + tx * atOne.at (x1, y1));
        },
        atTwo.width, atTwo.height);

    EXPECT_LE (doubled, 2.0 * smoothed) << "the measure fails a picture enlarged by doubling";
    EXPECT_GT (sharp, 2.0 * smoothed) << "sharp " << sharp << ", smoothed " << smoothed;
    std::printf ("content scale: halved 2.0 differs from 1.0 by %.4f%%; variance within 2x2 blocks %.2f at 2.0, "
                 "%.2f for 1.0 enlarged smoothly\n",
                 100.0 * difference, sharp, smoothed);
}
