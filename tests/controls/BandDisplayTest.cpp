#include "common/ComponentTestHelpers.h"
#include "controls/BandDisplay.h"
#include "editor/Palette.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <string_view>

#include <algorithm>
#include <cmath>
#include <set>
#include <memory>
#include <vector>

namespace
{
using Point = juce::Point<float>;

// At the editor's size the plot is 892 x 104 px, from x 8 to 900 and y 38 to 142.
constexpr int displayWidth = 908;
constexpr int displayHeight = 162;
constexpr float plotWidth = 892.0f;
constexpr float plotHeight = 104.0f;
constexpr float plotBottom = 142.0f;
constexpr float fullAmountTravel = plotHeight * 0.68f;

float expectedX (float hz)
{
    return 8.0f + std::log (hz / 20.0f) / std::log (1000.0f) * plotWidth;
}

const std::array<const char*, 7> displayedIds{ ParamIDs::split1,  ParamIDs::split2,  ParamIDs::split3, ParamIDs::amtLow,
                                               ParamIDs::amtBody, ParamIDs::amtMids, ParamIDs::amtAir };

// Drives a component through its mouse callbacks with real positions, the way
// the framework's mouse source would.
class Mouse
{
public:
    explicit Mouse (juce::Component& target) : component (target) {}

    void move (Point p) { component.mouseMove (event (p, p, 0, false)); }
    void exit (Point p) { component.mouseExit (event (p, p, 0, false)); }

    void press (Point p, int clicks = 1)
    {
        downAt = p;
        component.mouseDown (event (p, p, clicks, false));
    }

    void dragTo (Point p) { component.mouseDrag (event (p, downAt, 1, true)); }
    void release (Point p, int clicks = 1) { component.mouseUp (event (p, downAt, clicks, p != downAt)); }

    // The event sequence of a real double-click: two clicks, the second one
    // reporting the double-click between its press and release.
    void doubleClick (Point p)
    {
        press (p);
        release (p);
        press (p, 2);
        component.mouseDoubleClick (event (p, p, 2, false));
        release (p, 2);
    }

private:
    juce::MouseEvent event (Point p, Point down, int clicks, bool dragged)
    {
        return makeMouseEvent (component, p, down, {}, clicks, dragged);
    }

    juce::Component& component;
    Point downAt;
};

// Records what the host would see of the band display's parameters.
struct HostWatcher : juce::AudioProcessorParameter::Listener
{
    struct Entry
    {
        int parameter;
        enum Kind
        {
            begin,
            value,
            end
        } kind;
    };

    void parameterValueChanged (int index, float) override { log.push_back ({ index, Entry::value }); }
    void parameterGestureChanged (int index, bool starting) override
    {
        log.push_back ({ index, starting ? Entry::begin : Entry::end });
    }

    int count (int parameter, Entry::Kind kind) const
    {
        return (int)std::count_if (log.begin (), log.end (),
                                   [&] (const Entry& e) { return e.parameter == parameter && e.kind == kind; });
    }

    int countAll (Entry::Kind kind) const
    {
        return (int)std::count_if (log.begin (), log.end (), [&] (const Entry& e) { return e.kind == kind; });
    }

    std::vector<Entry> log;
};

class BandDisplayTest : public ::testing::Test
{
protected:
    BandDisplayTest ()
    {
        display.setBounds (0, 0, displayWidth, displayHeight);

        for (auto* id : displayedIds)
            param (id).addListener (&watcher);
    }

    ~BandDisplayTest () override
    {
        for (auto* id : displayedIds)
            param (id).removeListener (&watcher);
    }

    juce::RangedAudioParameter& param (const char* id) { return *processor.apvts.getParameter (id); }
    int indexOf (const char* id) { return param (id).getParameterIndex (); }
    float plain (const char* id) { return processor.apvts.getRawParameterValue (id)->load (); }

    void setPlain (const char* id, float value)
    {
        param (id).setValueNotifyingHost (param (id).convertTo0to1 (value));
        watcher.log.clear ();
    }

    OstrelVeruriProcessor processor;
    BandDisplay display{ processor };
    Mouse mouse{ display };
    HostWatcher watcher;
};

// Defaults: dividers at 200 Hz, 1 kHz and 4 kHz.
const float x200 = expectedX (200.0f);
const float x1k = expectedX (1000.0f);
const float x4k = expectedX (4000.0f);

const juce::String lowBodyTip = "Drag to move the split between LOW and BODY. Double-click to reset.";
const juce::String bodyMidsTip = "Drag to move the split between BODY and MIDS. Double-click to reset.";
const juce::String midsAirTip = "Drag to move the split between MIDS and AIR. Double-click to reset.";

juce::String bandTip (const char* name)
{
    return juce::String ("Drag up or down to set how much chorus ") + name + " gets. Double-click to reset.";
}

struct HoverCase
{
    const char* what;
    Point position;
    juce::MouseCursor::StandardCursorType cursor;
    juce::String tooltip;
};

TEST_F (BandDisplayTest, hovering_shows_the_cursor_and_tooltip_of_what_lies_under_the_mouse)
{
    const auto lr = juce::MouseCursor::LeftRightResizeCursor;
    const auto ud = juce::MouseCursor::UpDownResizeCursor;
    const auto normal = juce::MouseCursor::NormalCursor;

    const std::vector<HoverCase> cases{
        { "divider within 8 px to the right", { x200 + 7.5f, 80.0f }, lr, lowBodyTip },
        { "divider within 8 px to the left", { x200 - 7.5f, 80.0f }, lr, lowBodyTip },
        { "just beyond a divider's reach is the band", { x200 + 8.5f, 80.0f }, ud, bandTip ("BODY") },
        { "just before a divider's reach is the band", { x200 - 8.5f, 80.0f }, ud, bandTip ("LOW") },
        { "a divider at the very top", { x1k, 1.0f }, lr, bodyMidsTip },
        { "a divider in the scale strip", { x4k + 3.0f, 155.0f }, lr, midsAirTip },
        { "the scale strip away from dividers", { 400.0f, 155.0f }, normal, {} },
        { "the last row of the plot", { 400.0f, plotBottom - 0.5f }, ud, bandTip ("BODY") },
        { "the first row of the scale strip", { 400.0f, plotBottom }, normal, {} },
        { "the caption strip", { 100.0f, 5.0f }, ud, bandTip ("LOW") },
        { "MIDS", { 600.0f, 80.0f }, ud, bandTip ("MIDS") },
        { "the right end of the plot", { 899.5f, 80.0f }, ud, bandTip ("AIR") },
        { "the right margin", { 900.0f, 80.0f }, normal, {} },
        { "the left edge of the plot", { 8.0f, 80.0f }, ud, bandTip ("LOW") },
        { "the left margin", { 7.5f, 80.0f }, normal, {} },
    };

    for (const auto& c : cases)
    {
        mouse.move (c.position);
        EXPECT_TRUE (display.getMouseCursor () == c.cursor) << c.what;
        EXPECT_EQ (display.getTooltip (), c.tooltip) << c.what;
    }

    EXPECT_TRUE (watcher.log.empty ()) << "hovering must not touch any parameter";
}

TEST_F (BandDisplayTest, the_nearer_divider_wins_and_the_lower_one_on_a_tie)
{
    // 400 and 420 Hz lie about 6 px apart, so both are within reach between them.
    setPlain (ParamIDs::split1, 400.0f);
    setPlain (ParamIDs::split2, 420.0f);
    const auto x400 = expectedX (400.0f);
    const auto x420 = expectedX (420.0f);
    ASSERT_LT (x420 - x400, 8.0f);

    mouse.move ({ x400 + 2.0f, 80.0f });
    EXPECT_EQ (display.getTooltip (), lowBodyTip);
    mouse.move ({ x420 - 1.0f, 80.0f });
    EXPECT_EQ (display.getTooltip (), bodyMidsTip);

    // Two dividers at exactly the same frequency: find the normalised value of
    // split2 that lands on split1's frequency, then hover either side.
    setPlain (ParamIDs::split1, 500.0f);
    const auto target = display.splitFrequency (0);
    auto normalised = param (ParamIDs::split2).convertTo0to1 (target);

    for (int step = 0; step < 200 && display.splitFrequency (1) != target; ++step)
    {
        param (ParamIDs::split2).setValueNotifyingHost (normalised);
        normalised = std::nextafter (normalised, display.splitFrequency (1) < target ? 1.0f : 0.0f);
    }

    ASSERT_EQ (display.splitFrequency (1), target);

    for (auto offset : { -3.0f, 0.0f, 3.0f })
    {
        mouse.move ({ expectedX (500.0f) + offset, 80.0f });
        EXPECT_EQ (display.getTooltip (), lowBodyTip) << "offset " << offset;
    }
}

struct DividerCase
{
    const char* what;
    const char* id;
    float split1, split2, split3; // set before the drag
    float dragToX;
    float expectedHz;
};

TEST_F (BandDisplayTest, divider_drags_keep_a_factor_of_1_5_to_the_neighbours_and_stay_in_range)
{
    const std::vector<DividerCase> cases{
        { "free drag", ParamIDs::split2, 200, 1000, 4000, expectedX (700.0f), 700.0f },
        { "split2 stops at split3 / 1.5", ParamIDs::split2, 200, 1000, 4000, expectedX (3500.0f), 4000.0f / 1.5f },
        { "split2 stops at 1.5 x split1", ParamIDs::split2, 250, 1000, 4000, expectedX (320.0f), 375.0f },
        { "split1 stops at split2 / 1.5", ParamIDs::split1, 200, 450, 4000, expectedX (450.0f), 300.0f },
        { "split3 stops at 1.5 x split2", ParamIDs::split3, 200, 2500, 4000, expectedX (2000.0f), 3750.0f },
        { "past the left edge gives 20 Hz, then the range start", ParamIDs::split1, 200, 1000, 4000, -40.0f, 60.0f },
        { "past the right edge gives 20 kHz, then the range end", ParamIDs::split3, 200, 1000, 4000, 950.0f, 12000.0f },
        { "neighbour limit below the range start", ParamIDs::split2, 60, 1000, 4000, expectedX (50.0f), 300.0f },
        { "neighbour limit above the range end", ParamIDs::split2, 200, 1000, 12000, 950.0f, 3000.0f },
    };

    for (const auto& c : cases)
    {
        setPlain (ParamIDs::split1, c.split1);
        setPlain (ParamIDs::split2, c.split2);
        setPlain (ParamIDs::split3, c.split3);

        const std::string_view id (c.id);
        const auto split = id == ParamIDs::split1 ? 0 : id == ParamIDs::split2 ? 1 : 2;
        const float startHz[] = { c.split1, c.split2, c.split3 };
        const Point start{ expectedX (startHz[split]) + 1.0f, 90.0f };

        mouse.press (start);
        mouse.dragTo ({ (start.x + c.dragToX) / 2.0f, 60.0f });
        mouse.dragTo ({ c.dragToX, 60.0f });
        mouse.release ({ c.dragToX, 60.0f });

        EXPECT_NEAR (plain (c.id), c.expectedHz, c.expectedHz * 1.0e-4f) << c.what;
        EXPECT_EQ (watcher.count (indexOf (c.id), HostWatcher::Entry::begin), 1) << c.what;
        EXPECT_EQ (watcher.count (indexOf (c.id), HostWatcher::Entry::end), 1) << c.what;
        watcher.log.clear ();
    }
}

struct BandDragCase
{
    const char* what;
    float startAmount;
    float dy; // positive is downwards
    float expectedAmount;
};

TEST_F (BandDisplayTest, band_drags_move_the_amount_by_the_plot_height_times_0_68_per_full_amount)
{
    const std::vector<BandDragCase> cases{
        { "up by the full travel raises 0 to 1", 0.0f, -fullAmountTravel, 1.0f },
        { "up 10 px", 0.75f, -10.0f, 0.75f + 10.0f / fullAmountTravel },
        { "down 35 px", 0.75f, 35.0f, 0.75f - 35.0f / fullAmountTravel },
        { "the distance is rounded to whole pixels", 0.5f, -10.4f, 0.5f + 10.0f / fullAmountTravel },
        { "saturates at 1", 0.75f, -100.0f, 1.0f },
        { "saturates at 0", 0.3f, 300.0f, 0.0f },
    };

    const Point inBody{ 400.0f, 100.0f };

    for (const auto& c : cases)
    {
        setPlain (ParamIDs::amtBody, c.startAmount);

        mouse.press (inBody);
        // Sideways motion into another band still drags the band first pressed.
        mouse.dragTo ({ 650.0f, inBody.y + c.dy * 0.5f });
        mouse.dragTo ({ 650.0f, inBody.y + c.dy });
        mouse.release ({ 650.0f, inBody.y + c.dy });

        EXPECT_NEAR (plain (ParamIDs::amtBody), c.expectedAmount, 1.0e-5f) << c.what;
        EXPECT_EQ (watcher.count (indexOf (ParamIDs::amtBody), HostWatcher::Entry::begin), 1) << c.what;
        EXPECT_EQ (watcher.count (indexOf (ParamIDs::amtMids), HostWatcher::Entry::value), 0) << c.what;
        watcher.log.clear ();
    }
}

TEST_F (BandDisplayTest, one_gesture_brackets_every_change_of_a_drag)
{
    mouse.press ({ x1k - 2.0f, 70.0f });
    for (auto x : { 480.0f, 470.0f, 460.0f, 450.0f })
        mouse.dragTo ({ x, 70.0f });
    mouse.release ({ 450.0f, 70.0f });

    const auto split2 = indexOf (ParamIDs::split2);
    ASSERT_GE (watcher.log.size (), 3u);
    EXPECT_EQ (watcher.log.front ().kind, HostWatcher::Entry::begin);
    EXPECT_EQ (watcher.log.back ().kind, HostWatcher::Entry::end);
    EXPECT_EQ (watcher.count (split2, HostWatcher::Entry::begin), 1);
    EXPECT_EQ (watcher.count (split2, HostWatcher::Entry::end), 1);
    EXPECT_EQ (watcher.count (split2, HostWatcher::Entry::value), 4);

    for (const auto& e : watcher.log)
        EXPECT_EQ (e.parameter, split2);

    // A press on nothing opens no gesture, and later drags change nothing.
    watcher.log.clear ();
    mouse.press ({ 400.0f, 155.0f });
    mouse.dragTo ({ 400.0f, 60.0f });
    mouse.release ({ 400.0f, 60.0f });
    EXPECT_TRUE (watcher.log.empty ());
}

TEST_F (BandDisplayTest, closing_the_display_during_a_drag_still_ends_the_gesture)
{
    auto closing = std::make_unique<BandDisplay> (processor);
    closing->setBounds (0, 0, displayWidth, displayHeight);
    Mouse closingMouse { *closing };
    closingMouse.press ({ x1k - 2.0f, 70.0f });
    closingMouse.dragTo ({ 470.0f, 70.0f });
    closing.reset();

    const auto split2 = indexOf (ParamIDs::split2);
    EXPECT_EQ (watcher.count (split2, HostWatcher::Entry::begin), 1);
    EXPECT_EQ (watcher.count (split2, HostWatcher::Entry::end), 1);
}

TEST_F (BandDisplayTest, a_drag_goes_on_outside_the_component_until_the_mouse_is_released)
{
    mouse.move ({ x200, 80.0f });
    mouse.press ({ x200, 80.0f });
    mouse.exit ({ -20.0f, 80.0f });
    EXPECT_TRUE (display.getMouseCursor () == juce::MouseCursor::LeftRightResizeCursor) << "leaving keeps the cursor";

    mouse.dragTo ({ expectedX (150.0f), 300.0f });
    EXPECT_NEAR (plain (ParamIDs::split1), 150.0f, 0.05f);
    EXPECT_EQ (display.getTooltip (), juce::String ()) << "no tooltip while dragging";

    mouse.dragTo ({ -60.0f, 300.0f });
    EXPECT_NEAR (plain (ParamIDs::split1), 60.0f, 1.0e-3f);
    EXPECT_EQ (watcher.countAll (HostWatcher::Entry::end), 0);

    // Released outside: the gesture ends and nothing is hovered any more.
    mouse.release ({ -60.0f, 300.0f });
    EXPECT_EQ (watcher.count (indexOf (ParamIDs::split1), HostWatcher::Entry::begin), 1);
    EXPECT_EQ (watcher.count (indexOf (ParamIDs::split1), HostWatcher::Entry::end), 1);
    EXPECT_EQ (display.getTooltip (), juce::String ());

    // The same for a band dragged far above the component.
    watcher.log.clear ();
    setPlain (ParamIDs::amtAir, 0.2f);
    mouse.press ({ 800.0f, 120.0f });
    mouse.exit ({ 800.0f, -1.0f });
    mouse.dragTo ({ 800.0f, -400.0f });
    mouse.release ({ 800.0f, -400.0f });
    EXPECT_FLOAT_EQ (plain (ParamIDs::amtAir), 1.0f);
    EXPECT_EQ (watcher.count (indexOf (ParamIDs::amtAir), HostWatcher::Entry::end), 1);
}

TEST_F (BandDisplayTest, releasing_over_a_band_hovers_it)
{
    mouse.press ({ x200, 80.0f });
    mouse.dragTo ({ expectedX (150.0f), 80.0f });
    mouse.release ({ 600.0f, 80.0f });
    EXPECT_TRUE (display.getMouseCursor () == juce::MouseCursor::UpDownResizeCursor);
    EXPECT_EQ (display.getTooltip (), bandTip ("MIDS"));
}

TEST_F (BandDisplayTest, double_click_resets_the_item_under_the_mouse_and_nothing_else)
{
    setPlain (ParamIDs::split2, 2000.0f);
    setPlain (ParamIDs::amtAir, 0.2f);

    mouse.doubleClick ({ expectedX (2000.0f) + 3.0f, 150.0f });
    EXPECT_NEAR (plain (ParamIDs::split2), 1000.0f, 0.01f);
    // Each click brings its own gesture, the reset one more.
    EXPECT_EQ (watcher.count (indexOf (ParamIDs::split2), HostWatcher::Entry::begin), 3);
    EXPECT_EQ (watcher.count (indexOf (ParamIDs::split2), HostWatcher::Entry::end), 3);

    mouse.doubleClick ({ 800.0f, 20.0f });
    EXPECT_NEAR (plain (ParamIDs::amtAir), 0.8f, 1.0e-6f);

    // Empty space: the margins and the scale strip away from a divider.
    setPlain (ParamIDs::amtLow, 0.5f);
    setPlain (ParamIDs::split1, 100.0f);
    for (auto p : { Point{ 3.0f, 80.0f }, Point{ 150.0f, 155.0f }, Point{ 904.0f, 20.0f } })
        mouse.doubleClick (p);

    EXPECT_TRUE (watcher.log.empty ());
    EXPECT_FLOAT_EQ (plain (ParamIDs::amtLow), 0.5f);
    EXPECT_NEAR (plain (ParamIDs::split1), 100.0f, 0.01f);
}

TEST_F (BandDisplayTest, leaving_clears_the_hover_state)
{
    mouse.move ({ 600.0f, 80.0f });
    ASSERT_EQ (display.getTooltip (), bandTip ("MIDS"));
    mouse.exit ({ 600.0f, -5.0f });
    EXPECT_EQ (display.getTooltip (), juce::String ());
    EXPECT_TRUE (display.getMouseCursor () == juce::MouseCursor::UpDownResizeCursor) << "leaving keeps the cursor";
}

TEST_F (BandDisplayTest, a_display_without_plot_height_ignores_band_drags)
{
    // 50 px high leaves the caption strip but no plot: no travel to scale by.
    display.setSize (100, 50);
    setPlain (ParamIDs::amtLow, 0.4f);

    mouse.press ({ 20.0f, 20.0f });
    mouse.dragTo ({ 20.0f, 20.0f });
    mouse.dragTo ({ 20.0f, 5.0f });
    mouse.release ({ 20.0f, 5.0f });

    EXPECT_FLOAT_EQ (plain (ParamIDs::amtLow), 0.4f);
    EXPECT_EQ (watcher.count (indexOf (ParamIDs::amtLow), HostWatcher::Entry::begin), 1);
    EXPECT_EQ (watcher.count (indexOf (ParamIDs::amtLow), HostWatcher::Entry::end), 1);

    juce::Image image (juce::Image::ARGB, 100, 50, true);
    juce::Graphics g (image);
    display.paint (g);
}

class BandDisplayPaintTest : public BandDisplayTest
{
protected:
    juce::Image paintDisplay ()
    {
        juce::Image image (juce::Image::ARGB, displayWidth, displayHeight, true);
        juce::Graphics g (image);
        // The editor's background, so that translucent layers give opaque pixels.
        g.fillAll (Palette::panelDeep);
        display.paint (g);
        return image;
    }
};

TEST_F (BandDisplayPaintTest, a_band_at_amount_0_draws_a_flat_line_4_px_above_the_plot_bottom)
{
    // LOW defaults to 0. Make everything that could give the line height as
    // large as possible: full depth, full Lush, Bloom fully open.
    setPlain (ParamIDs::depth, 1.0f);
    setPlain (ParamIDs::lush, 1.0f);
    processor.published.bandPhase[0] = 0.3f;
    ASSERT_EQ (plain (ParamIDs::amtLow), 0.0f);

    const auto image = paintDisplay ();
    const auto lineRow = (int)plotBottom - 4; // the 1.6 px line covers rows 137 and 138
    const auto emptyPlot = image.getPixelAt (170, 60);

    // Columns of LOW away from the grid (x 126, 216) and the divider's pill.
    for (auto x : { 30, 60, 100, 150, 170, 190, 240, 270 })
    {
        for (auto y : { lineRow - 1, lineRow })
        {
            const auto pixel = image.getPixelAt (x, y);
            EXPECT_EQ (pixel, image.getPixelAt (30, y)) << "x " << x << " y " << y;
            EXPECT_GT (pixel.getBlue (), emptyPlot.getBlue () + 40) << "x " << x << " y " << y;
        }

        // Above the line there is nothing of the band at all.
        for (auto y : { 60, 100, lineRow - 4, lineRow - 3 })
            EXPECT_EQ (image.getPixelAt (x, y), emptyPlot) << "x " << x << " y " << y;
    }
}

TEST_F (BandDisplayPaintTest, an_active_band_draws_a_wave)
{
    const auto image = paintDisplay ();

    // MIDS at amount 1 and the default depth: the main line runs around
    // 142 - 4 - 104 * 0.68 = 67.3 with an amplitude of 8.5 px; columns about a
    // quarter wavelength (15 px) apart have their brightest pixel in different rows.
    auto brightestRow = [&] (int x)
    {
        int best = 40;
        for (int y = 40; y < 100; ++y)
            if (image.getPixelAt (x, y).getBrightness () > image.getPixelAt (x, best).getBrightness ())
                best = y;
        return best;
    };

    std::set<int> rows;
    for (auto x : { 540, 557, 574, 591 })
        rows.insert (brightestRow (x));

    EXPECT_GE (rows.size (), 3u);
    for (auto row : rows)
        EXPECT_NEAR (row, 67, 10);
}

TEST_F (BandDisplayPaintTest, a_divider_pill_is_drawn_over_its_line_and_brightens_when_hovered)
{
    // Pill of the 200 Hz divider: x from x200 - 26, y 116 to 133.
    const auto insideLeft = juce::roundToInt (x200 - 22.0f);
    const auto overLine = juce::roundToInt (x200 - 0.5f);
    const auto pillTopRow = (int)plotBottom - 26;

    auto expectOutline = [&] (const juce::Image& image, float alpha, const char* what)
    {
        const auto pixel = image.getPixelAt (overLine, pillTopRow);
        const auto expected = Palette::panelDeep.interpolatedWith (Palette::text, alpha);
        EXPECT_NEAR (pixel.getRed (), expected.getRed (), 3) << what;
        EXPECT_NEAR (pixel.getGreen (), expected.getGreen (), 3) << what;
        EXPECT_NEAR (pixel.getBlue (), expected.getBlue (), 3) << what;
    };

    auto image = paintDisplay ();
    EXPECT_EQ (image.getPixelAt (insideLeft, pillTopRow + 8).getARGB (), Palette::panelDeep.getARGB ());
    EXPECT_EQ (image.getPixelAt (overLine, pillTopRow + 2).getARGB (), Palette::panelDeep.getARGB ())
        << "the pill covers the divider line";
    EXPECT_NE (image.getPixelAt (overLine, 60).getARGB (), image.getPixelAt (overLine - 6, 60).getARGB ())
        << "the line is there above the pill";
    expectOutline (image, 0.35f, "idle outline");

    mouse.move ({ x200, 80.0f });
    image = paintDisplay ();
    expectOutline (image, 0.85f, "hovered outline");
}
} // namespace
