/*
 * Paints each drawing function onto a 300 by 200 image with a flat opaque background, then reads
 * single pixels back and compares them with colours worked out by hand. The expected colours stack
 * the same translucent layers with over(), bottom layer first, so a wrong alpha, edge or drawing
 * order shows up as a colour difference. Functions that place text are checked by where pixels
 * change or by the x position they return.
 */
#include "common/ComponentTestHelpers.h"
#include "editor/EditorPainting.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

namespace
{
using namespace EditorPainting;

const Theme theme{ Palette::panel, Palette::panelDeep, Palette::bloom,     Palette::textBright,
                   Palette::text,  Palette::textDim,   Palette::textBright };

// Mid grey leaves room in both directions, so black shadows and white highlights both show.
const juce::Colour grey{ 0xff808080 };

// Each layer is blended onto the result of the last, so the alphas do not simply add: shadow 0x1e
// on grey 128 gives about 113, 100 and 88 for one, two and three layers.
juce::Colour overTimes (juce::Colour under, juce::Colour top, int times)
{
    for (int i = 0; i < times; ++i)
        under = over (under, top);
    return under;
}

template <typename Paint> juce::Image paintedOn (juce::Colour background, Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, 300, 200, true);
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}
} // namespace

TEST (EditorPainting, panelHasAStackedShadowARimAndATopLight)
{
    const juce::Rectangle<float> r (50.0f, 40.0f, 200.0f, 100.0f);
    const auto image = paintedOn (grey, [&] (juce::Graphics& g) { drawPanel (g, r, theme, {}, 10.0f); });
    const auto shadow = juce::Colours::black.withAlpha ((juce::uint8)0x1e);

    // Below the panel the three layers reach down 5.5, 7.5 and 9.5 px.
    expectColourNear (image.getPixelAt (150, 142), overTimes (grey, shadow, 3), 1, "three shadow layers");
    // The panel ends at y 140, so the layers end at 145.5, 147.5 and 149.5. Rows 146 and 148 lie
    // clear of those edges and hold whole layers only.
    expectColourNear (image.getPixelAt (150, 146), overTimes (grey, shadow, 2), 1, "two shadow layers");
    expectColourNear (image.getPixelAt (150, 148), overTimes (grey, shadow, 1), 1, "one shadow layer");
    expectColourNear (image.getPixelAt (150, 151), grey, 0, "beyond the shadow");

    // The rim adds white at 0x1c over the 0.9 px it covers in the edge column.
    const auto inside = image.getPixelAt (60, 90);
    // Both pixels are on row 90 because the body gradient changes with y; only the rim then
    // separates them.
    const auto rim = image.getPixelAt (50, 90);
    const auto rimWhite = juce::Colours::white.withAlpha ((juce::uint8)juce::roundToInt (0x1c * 0.9f));
    expectColourNear (rim, over (inside, rimWhite), 2, "rim");

    // Top light: white at 0x1a on row y + 1, over the shadows (the top one
    // only half covers that row) and the body gradient there.
    auto bodyWhite = [] (float y)
    { return juce::Colours::white.withAlpha ((float)(0x16 - (0x16 - 0x0a) * (y - 40.0f) / 100.0f) / 255.0f); };
    // Two whole layers plus the top one at half strength, 30 / 255 * 0.5. The body white is taken
    // at the row's centre, 41.5, where it is 22 - 12 * 0.015 = 21.82 out of 255.
    const auto underRow41 = over (overTimes (grey, shadow, 2), juce::Colours::black.withAlpha (30.0f / 255.0f * 0.5f));
    expectColourNear (image.getPixelAt (150, 41),
                      over (over (underRow41, bodyWhite (41.5f)), juce::Colours::white.withAlpha ((juce::uint8)0x1a)),
                      2, "top light");
    expectColourNear (image.getPixelAt (150, 43), over (overTimes (grey, shadow, 3), bodyWhite (43.5f)), 2,
                      "body below the top light");
}

TEST (EditorPainting, panelTitleIsDrawnOnlyWhenGiven)
{
    const juce::Rectangle<float> r (50.0f, 40.0f, 200.0f, 100.0f);
    const auto plain = paintedOn (grey, [&] (juce::Graphics& g) { drawPanel (g, r, theme, {}, 10.0f); });
    const auto titled = paintedOn (grey, [&] (juce::Graphics& g) { drawPanel (g, r, theme, "MOTION", 10.0f); });

    // The two images differ only in the title, so every differing pixel inside the panel belongs
    // to it.
    int changed = 0;
    for (int y = 40; y < 140; ++y)
        for (int x = 50; x < 250; ++x)
            if (plain.getPixelAt (x, y) != titled.getPixelAt (x, y))
            {
                ++changed;
                // Title sits left-aligned at x + 14 above the baseline y + 18.
                EXPECT_GE (x, 63);
                EXPECT_LE (y, 60);
            }
    // The bounds above are tested only on changed pixels and would pass if no title were drawn;
    // this count rules that out.
    EXPECT_GT (changed, 20);
}

TEST (EditorPainting, activityLightAtZeroGlowShowsRingAndDimCoreOnly)
{
    // The half pixel puts the centre in the middle of pixel (100, 100), so pixels 106 and 109 lie
    // exactly 6 and 9 px away.
    const juce::Point<float> c (100.5f, 100.5f);
    const auto dark = paintedOn (juce::Colours::black, [&] (juce::Graphics& g) { drawActivityLight (g, c, 0.0f); });
    const auto full = paintedOn (juce::Colours::black, [&] (juce::Graphics& g) { drawActivityLight (g, c, 1.0f); });

    // Core at 35 % and 100 % opacity.
    expectColourNear (dark.getPixelAt (100, 100), over (juce::Colours::black, Palette::bloom.withAlpha (0.35f)), 1,
                      "dim core");
    expectColourNear (full.getPixelAt (100, 100), Palette::bloom, 1, "full core");

    // Between core and ring only the glow: none at 0, bloom at 0.18 at 1.
    expectColourNear (dark.getPixelAt (106, 100), juce::Colours::black, 0, "no glow");
    expectColourNear (full.getPixelAt (106, 100), over (juce::Colours::black, Palette::bloom.withAlpha (0.18f)), 1,
                      "glow");

    // The ring at radius 9 is there either way.
    EXPECT_EQ (dark.getPixelAt (109, 100), full.getPixelAt (109, 100));
    // Two black pixels would also be equal, so the ring must be visibly there.
    EXPECT_GT (dark.getPixelAt (109, 100).getBlue (), 40);
}

TEST (EditorPainting, titleRunsAdvanceByTheirTrackedWidthAndAGap)
{
    juce::Image image (juce::Image::ARGB, 600, 80, true);
    juce::Graphics g (image);
    const auto end =
        drawTitle (g, 40.0f, 48.0f, { { "OSTREL", Palette::textBright }, { "VERURI", Palette::bloom } }, 34.0f);
    const auto oneRun = drawTitle (g, 40.0f, 48.0f, { { "OSTREL", Palette::textBright } }, 34.0f);
    const auto secondAlone = drawTitle (g, 0.0f, 48.0f, { { "VERURI", Palette::bloom } }, 34.0f);

    // A run started at x 0 returns its own advance, so it can be added to the end of the first run
    // and the gap of 0.41 * 34 = 13.94 px.
    EXPECT_NEAR (end, oneRun + 0.41f * 34.0f + secondAlone, 1.0e-3f);
    EXPECT_NEAR (drawTitle (g, 10.0f, 48.0f, {}, 34.0f), 10.0f, 0.0f);
}
