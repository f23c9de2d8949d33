// The VST3 module's editor as a host shows it: attached to a real X window,
// the host's run loop turning on this thread. Keys are real key events sent
// through the X server (XTest, as xdotool sends them); what counts is what
// the host receives. Then the content scale a host sets on high-resolution
// displays: the sizes the view reports, and its picture at 2.0 against 1.0.
#include "EditorHost.h"

namespace
{
using namespace editor_host;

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

// Mouse work on a knob's dial leaves the keys where they went: the knob
// takes none.
TEST_F (EditorHost, aClickOnAKnobGivesItNoKeys)
{
    clickAt (490, 356); // the Rate dial
    forgetEdits();
    const auto editsBefore = recorder->edits();
    press (XK_Up);
    press (XK_Home);
    EXPECT_EQ (recorder->edits(), editsBefore);
    const auto rate = received ("rate", false);
    EXPECT_LT (rate.value, 0.0) << "no value sent";
    EXPECT_EQ (rate.gestures, 0);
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
