/*
 * Tests OstrelLookAndFeel directly, without a Knob or a window. Colour ids are read back as ARGB
 * values, the rotary slider and the pill button are drawn into small images whose pixels are
 * compared with computed colours, and tooltip bounds are checked as plain rectangles. Each test
 * builds its own look and feel, so no state passes between them.
 */
#include "common/ComponentTestHelpers.h"
#include "controls/OstrelLookAndFeel.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour grey{ 0xff404040 };
} // namespace

TEST (LookAndFeel, setsTheTooltipAndTextColours)
{
    OstrelLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId).getARGB (), 0xffeee7e3u);
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::textBoxOutlineColourId).getARGB (), 0x00000000u);
    EXPECT_EQ (lookAndFeel.findColour (juce::TooltipWindow::backgroundColourId).getARGB (), 0xf211141au);
    EXPECT_EQ (lookAndFeel.findColour (juce::TooltipWindow::outlineColourId).getARGB (), 0x73b7d5eau);
    EXPECT_EQ (lookAndFeel.findColour (juce::TooltipWindow::textColourId).getARGB (), 0xffeee7e3u);
}

TEST (LookAndFeel, sliderWithoutAccentDrawsInTheBloomColour)
{
    OstrelLookAndFeel lookAndFeel;
    juce::Slider slider;
    juce::Image image (juce::Image::ARGB, 60, 60, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // Full position: the value arc's top is at 1.16 r above the centre.
        lookAndFeel.drawRotarySlider (g, 0, 0, 60, 60, 1.0f, 1.2f * juce::MathConstants<float>::pi,
                                      2.8f * juce::MathConstants<float>::pi, slider);
    }

    // Half of 60 px is 30, so r = 30 / 1.42 = 21.13 and the arc's top lies at 30 - 24.51 = 5.49,
    // rounded to 5. Rows 4 to 6 are searched because the stroke may be brightest just beside that
    // row.
    const auto arcTop = juce::roundToInt (30.0f - 1.16f * 30.0f / 1.42f);
    auto best = image.getPixelAt (30, arcTop);
    for (int y = arcTop - 1; y <= arcTop + 1; ++y)
        if (image.getPixelAt (30, y).getBrightness () > best.getBrightness ())
            best = image.getPixelAt (30, y);

    const auto k = (float)best.getBlue () / (float)Palette::bloom.getBlue ();
    ASSERT_GT (k, 0.5f);
    EXPECT_NEAR (best.getRed (), Palette::bloom.getRed () * k, 8.0f);
    EXPECT_NEAR (best.getGreen (), Palette::bloom.getGreen () * k, 8.0f);
}

TEST (LookAndFeel, pillButtonBodyAndLampFollowTheToggleState)
{
    OstrelLookAndFeel lookAndFeel;
    juce::TextButton button ("On");
    button.setSize (68, 20);

    struct Case
    {
        bool on;
        bool highlighted;
        bool down;
        juce::Colour body; // at the pill's middle, right of the text
        juce::Colour lamp;
    };
    const auto white = [] (int alpha) { return juce::Colours::white.withAlpha ((juce::uint8)alpha); };
    // Layers build from the innermost call outwards. When off, white at alpha 13 lifts the grey
    // from 64 to about 74, and the lamp's alpha 36 lifts that to about 99. The lit lamp is plain
    // bloom even when pressed, so the overlay must not tint it.
    const Case cases[] = {
        { false, false, false, over (grey, white (0x0d)), over (over (grey, white (0x0d)), white (0x24)) },
        { false, true, false, over (over (grey, white (0x0d)), white (8)),
          over (over (over (grey, white (0x0d)), white (8)), white (0x24)) },
        { true, false, false, over (grey, Palette::bloom.withAlpha ((juce::uint8)0x29)), Palette::bloom },
        // Down wins over highlighted: one 0.06 overlay, not both.
        { true, true, true, over (over (grey, Palette::bloom.withAlpha ((juce::uint8)0x29)), white (15)),
          Palette::bloom },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 68, 20, true);
        {
            juce::Graphics g (image);
            g.fillAll (grey);
            // Red is part of none of the expected colours, so the test also fails if the passed
            // background colour is used.
            lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down);
        }
        const auto what = std::string ("on ") + (c.on ? "1" : "0") + " highlighted " + (c.highlighted ? "1" : "0");
        expectColourNear (image.getPixelAt (60, 10), c.body, 2, what + " body");
        // Lamp centre 12 px right of the shrunk bounds' left edge (x 1).
        expectColourNear (image.getPixelAt (13, 10), c.lamp, 3, what + " lamp");
    }
}

TEST (LookAndFeel, tooltipsOpenAwayFromTheNearerEdgesAndStayInside)
{
    OstrelLookAndFeel lookAndFeel;
    const juce::Rectangle<int> parent (0, 0, 1000, 600);
    const juce::String tip ("Speed of the chorus movement.");

    // The parent's centre is (500, 300). A pointer above and left of it gets the tip 24 px to the
    // right and 6 px below; a pointer past the centre both ways gets a tip that ends 12 px to the
    // left and 6 px above.
    const auto topLeft = lookAndFeel.getTooltipBounds (tip, { 100, 100 }, parent);
    EXPECT_EQ (topLeft.getPosition (), juce::Point<int> (124, 106));

    const auto bottomRight = lookAndFeel.getTooltipBounds (tip, { 900, 500 }, parent);
    EXPECT_EQ (bottomRight.getRight (), 900 - 12);
    EXPECT_EQ (bottomRight.getBottom (), 500 - 6);
    EXPECT_EQ (bottomRight.getWidth (), topLeft.getWidth ());

    // Near the right edge but left of the centre: constrained into the parent.
    const auto squeezed = lookAndFeel.getTooltipBounds (tip, { 490, 590 }, { 0, 0, 600, 600 });
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 600, 600).contains (squeezed));
}

TEST (LookAndFeel, longTooltipsWrapAt340PixelsWithWiderLineSpacing)
{
    OstrelLookAndFeel lookAndFeel;
    const juce::String shortTip ("Overall output level.");
    const juce::String longTip ("How much the chorus breathes with your playing. Note attacks pull it back; held "
                                "notes let it swell in, highs first. Works at any input level.");

    const auto oneLine = lookAndFeel.getTooltipBounds (shortTip, { 10, 10 }, { 0, 0, 2000, 2000 });
    const auto wrapped = lookAndFeel.getTooltipBounds (longTip, { 10, 10 }, { 0, 0, 2000, 2000 });

    // The text may be 340 px wide and the horizontal padding adds 24 px. The lower bound shows
    // that lines nearly fill that width before they break.
    EXPECT_LE (wrapped.getWidth (), 340 + 24);
    EXPECT_GT (wrapped.getWidth (), 300);

    // Each further line adds the font's line height plus 2 px.
    const auto lineHeight = (float)(oneLine.getHeight () - 14);
    // The line height comes from the one-line tip less its 14 px of vertical padding, so no font
    // metric is hard-coded. Since n lines take n * L + (n - 1) * 2, n is (height + 2) / (L + 2):
    // with L = 16 and a text height of 52, 54 / 18 = 3.
    const auto lines = juce::roundToInt ((float)(wrapped.getHeight () - 14 + 2) / (lineHeight + 2.0f));
    EXPECT_GE (lines, 2);
    EXPECT_NEAR ((float)(wrapped.getHeight () - 14), (float)lines * lineHeight + (float)(lines - 1) * 2.0f, 1.5f);
}
