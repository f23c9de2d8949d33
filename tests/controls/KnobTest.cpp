/*
 * Drives the knob control the way a user and a host would and checks layout, gestures, value text
 * and painted colours. Each test builds a knob on the fixture's processor, then either sends
 * synthetic mouse events to its slider and reads the parameter back, or sets the parameter and
 * reads the knob's text or pixels. Gesture tests therefore cover the link between slider and
 * parameter as well as the slider. The knob borrows the fixture's look and feel, so a test ends by
 * detaching it through release().
 */
#include "common/ComponentTestHelpers.h"
#include "controls/Knob.h"
#include "controls/OstrelLookAndFeel.h"
#include "editor/Palette.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Point = juce::Point<float>;

// Sends the framework's mouse callbacks to a slider with real positions.
class SliderMouse
{
public:
    explicit SliderMouse (juce::Slider& target) : slider (target) {}

    // One drag event carries the whole distance, and the press position stays the same in all
    // three events, so the resulting value depends on the total offset and not on intermediate
    // steps.
    void drag (Point from, Point to)
    {
        slider.mouseDown (event (from, from, {}, 1, false));
        slider.mouseDrag (event (to, from, {}, 1, true));
        slider.mouseUp (event (to, from, {}, 1, true));
    }

    // The click count goes from 1 to 2 with the second press, and the double-click callback is
    // sent while that press is still held.
    void doubleClick (Point p)
    {
        slider.mouseDown (event (p, p, {}, 1, false));
        slider.mouseUp (event (p, p, {}, 1, false));
        slider.mouseDown (event (p, p, {}, 2, false));
        slider.mouseDoubleClick (event (p, p, {}, 2, false));
        slider.mouseUp (event (p, p, {}, 2, false));
    }

    void altClick (Point p)
    {
        // The press carries both Alt and the left button, while the release carries Alt alone,
        // because the button is no longer down by then.
        const juce::ModifierKeys mods (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
        slider.mouseDown (event (p, p, mods, 1, false));
        slider.mouseUp (event (p, p, juce::ModifierKeys::altModifier, 1, false));
    }

private:
    juce::MouseEvent event (Point p, Point down, juce::ModifierKeys mods, int clicks, bool dragged)
    {
        return makeMouseEvent (slider, p, down, mods, clicks, dragged);
    }

    juce::Slider& slider;
};

// A fresh processor comes with every test, so parameter values set in one test cannot leak into
// another.
struct KnobFixture : ::testing::Test
{
    OstrelVeruriProcessor processor;
    OstrelLookAndFeel lookAndFeel;

    // The id must name an existing parameter, since the lookup yields null for an unknown one and
    // the result is dereferenced at once.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    std::unique_ptr<Knob> makeKnob (const char* id, const juce::String& caption, bool large, juce::Colour accent,
                                    juce::Rectangle<int> bounds = { 0, 0, 92, 94 })
    {
        auto knob = std::make_unique<Knob> (processor.apvts, id, caption, large, accent);
        knob->setLookAndFeel (&lookAndFeel);
        knob->setBounds (bounds);
        return knob;
    }

    static void release (Knob& knob) { knob.setLookAndFeel (nullptr); }
};

// Throws for an unknown id, so the returned reference is valid and the test framework reports the
// mistake as a failure of that test.
const ParameterInfo& infoFor (const char* id)
{
    if (const auto* info = findParameterInfo (id))
        return *info;
    throw std::runtime_error ("no such parameter");
}

// The knob with its children, painted on black.
juce::Image paintKnob (Knob& knob)
{
    juce::Image image (juce::Image::ARGB, knob.getWidth (), knob.getHeight (), true);
    juce::Graphics g (image);
    // An opaque black ground makes partly covered pixels plain scaled-down versions of the drawn
    // colour, which expectHue() relies on.
    g.fillAll (juce::Colours::black);
    knob.paintEntireComponent (g, false);
    return image;
}

// Picks the pixel closest to full coverage, so antialiased edges do not decide the result. Right
// and bottom edges are exclusive, and an entirely black area gives back the default colour, which
// has zero brightness.
juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best;
    for (int y = area.getY (); y < area.getBottom (); ++y)
        for (int x = area.getX (); x < area.getRight (); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getBrightness () > best.getBrightness ())
                best = c;
        }
    return best;
}

// A colour scaled down by coverage on black keeps its channel ratios.
void expectHue (juce::Colour seen, juce::Colour expected, const char* what)
{
    // The ratio below is meaningless for a nearly black pixel, so this also catches an area where
    // nothing was drawn. The assertion leaves this helper, not the calling test.
    ASSERT_GT (seen.getBlue (), 60) << what;
    // For the accent 9cc0e0, that is (156, 192, 224), a pixel with blue 112 gives k = 0.5, so red
    // should be near 78 and green near 96.
    const auto k = (float)seen.getBlue () / (float)expected.getBlue ();
    EXPECT_NEAR (seen.getRed (), expected.getRed () * k, 8.0f) << what;
    EXPECT_NEAR (seen.getGreen (), expected.getGreen () * k, 8.0f) << what;
}
} // namespace

// For radius 15, 1.42 r is 21.3, rounded up to 22, which makes the side 46. In a 92 x 94 knob, 63
// pixels remain between the strips, so the top is 16 + (63 - 46) / 2 = 24.5.
TEST_F (KnobFixture, sliderIsACentredSquareSizedByTheRadius)
{
    struct Case
    {
        const char* what;
        bool large;
        float radius;
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> expectedSlider;
    };

    // Strips 16/15 (small) or 20/18 (large); side 2 * ceil (1.42 r) + 2.
    const Case cases[] = {
        { "small", false, 15.0f, { 0, 0, 92, 94 }, { 23, 24, 46, 46 } }, // y 24.5 rounds to even
        { "large", true, 25.0f, { 0, 0, 89, 160 }, { 8, 44, 74, 74 } },
        { "large at radius 20", true, 20.0f, { 0, 0, 108, 112 }, { 24, 27, 60, 60 } },
        { "small and too short", false, 15.0f, { 0, 0, 50, 30 }, { 2, -7, 46, 46 } },
    };

    for (const auto& c : cases)
    {
        auto knob = makeKnob (ParamIDs::depth, "Depth", c.large, Palette::accent, c.bounds);
        knob->radius = c.radius;
        // The bounds were already set in makeKnob(), before the radius changed, so the layout has
        // to be run again by hand.
        knob->resized ();
        EXPECT_EQ (knob->slider.getBounds (), c.expectedSlider) << c.what;
        release (*knob);
    }
}

TEST_F (KnobFixture, sliderIsARotaryDragWithoutTextBoxOrPopup)
{
    auto knob = makeKnob (ParamIDs::rate, "Rate", false, Palette::accent);
    EXPECT_EQ (knob->slider.getSliderStyle (), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob->slider.getTextBoxPosition (), juce::Slider::NoTextBox);
    EXPECT_FALSE (knob->slider.getVelocityBasedMode ());

    // The sweep is 1.6 pi, or 288 degrees, and its middle lies at 2 pi, straight up. The painting
    // tests depend on that midpoint.
    const auto rotary = knob->slider.getRotaryParameters ();
    EXPECT_NEAR (rotary.startAngleRadians, 1.2 * juce::MathConstants<double>::pi, 1.0e-5);
    EXPECT_NEAR (rotary.endAngleRadians, 2.8 * juce::MathConstants<double>::pi, 1.0e-5);
    EXPECT_TRUE (rotary.stopAtEnd);
    // The colour is stored as a signed int, negative here because the alpha byte is ff. The cast
    // to unsigned restores the bit pattern.
    EXPECT_EQ ((juce::uint32) (int)knob->slider.getProperties ()["accent"], 0xff9cc0e0u);
    release (*knob);
}

TEST_F (KnobFixture, dragOf220PixelsCoversTheWholeRange)
{
    // Rate is skewed: the drag moves evenly through the normalised range.
    auto knob = makeKnob (ParamIDs::rate, "Rate", false, Palette::accent);
    auto& rate = parameter (ParamIDs::rate);
    SliderMouse mouse (knob->slider);
    const Point centre{ 23.0f, 23.0f };
    const auto start = rate.getValue ();

    mouse.drag (centre, centre.translated (0.0f, -55.0f));
    EXPECT_NEAR (rate.getValue (), start + 0.25f, 2.0e-3f) << "55 px up";

    // Both directions add up: 27.5 px left and 27.5 px down make 55 px, a quarter of 220, which
    // undoes the first drag.
    mouse.drag (centre, centre.translated (-27.5f, 27.5f));
    EXPECT_NEAR (rate.getValue (), start, 2.0e-3f) << "left and down both decrease";

    // 400 px is more than the full travel, so the value must stop exactly at the minimum, from
    // which the next drag measures the full range.
    mouse.drag (centre, centre.translated (0.0f, 400.0f));
    EXPECT_EQ (rate.getValue (), 0.0f);

    mouse.drag (centre, centre.translated (220.0f, 0.0f));
    EXPECT_NEAR (rate.getValue (), 1.0f, 1.0e-6f) << "220 px right from the minimum";
    release (*knob);
}

TEST_F (KnobFixture, doubleClickAndAltClickReturnToTheDefault)
{
    for (const char* id : { ParamIDs::rate, ParamIDs::output, ParamIDs::amtBody, ParamIDs::split2 })
    {
        auto knob = makeKnob (id, "x", false, Palette::accent);
        auto& param = parameter (id);
        const auto defaultValue = infoFor (id).defaultValue;
        SliderMouse mouse (knob->slider);

        param.setValueNotifyingHost (0.93f);
        // Proves the parameter really left its default; otherwise a reset that does nothing would
        // pass.
        ASSERT_GT (std::abs (param.convertFrom0to1 (param.getValue ()) - defaultValue), 1.0e-3f) << id;
        mouse.doubleClick ({ 23.0f, 23.0f });
        EXPECT_NEAR (param.convertFrom0to1 (param.getValue ()), defaultValue, defaultValue * 1.0e-4f + 1.0e-4f) << id;

        param.setValueNotifyingHost (0.07f);
        mouse.altClick ({ 23.0f, 23.0f });
        EXPECT_NEAR (param.convertFrom0to1 (param.getValue ()), defaultValue, defaultValue * 1.0e-4f + 1.0e-4f) << id;
        release (*knob);
    }
}

TEST_F (KnobFixture, valueTextFollowsTheHost)
{
    auto knob = makeKnob (ParamIDs::output, "Output", false, Palette::accent);
    auto& output = parameter (ParamIDs::output);
    EXPECT_EQ (knob->getValueText (), output.getText (output.getValue (), 32));

    output.setValueNotifyingHost (output.convertTo0to1 (-6.0f));
    // The expected text is built from the value that was asked for, not from the parameter's
    // present one, so a lost update shows up. No message loop runs in between.
    EXPECT_EQ (knob->getValueText (), output.getText (output.convertTo0to1 (-6.0f), 32));
    EXPECT_TRUE (knob->getValueText ().contains ("-6")) << knob->getValueText ();

    auto mix = makeKnob (ParamIDs::mix, "Mix", false, Palette::accent);
    parameter (ParamIDs::mix).setValueNotifyingHost (0.25f);
    EXPECT_EQ (mix->getValueText (), "25%");
    release (*knob);
    release (*mix);
}

TEST_F (KnobFixture, captionAndArcTakeTheirColours)
{
    struct Case
    {
        const char* id;
        juce::Colour accent;
        juce::Colour caption;
    };
    const Case cases[] = {
        { ParamIDs::depth, Palette::accent, Palette::text },
        { ParamIDs::amtBody, Palette::bandColours[1], Palette::bandColours[1] },
        { ParamIDs::bloom, Palette::bloom, Palette::text },
    };

    for (const auto& c : cases)
    {
        auto knob = makeKnob (c.id, "BODY", false, c.accent);
        // At the maximum the value arc runs the full sweep and so covers the top, where the pixels
        // are sampled.
        parameter (c.id).setValueNotifyingHost (1.0f);
        const auto image = paintKnob (*knob);

        // Caption strip above the slider; arc top at 1.16 r above the centre.
        const auto caption = brightestIn (image, { 20, 0, 52, 24 });
        const auto arcTop = brightestIn (image, { 44, 28, 5, 4 });
        if (c.caption == Palette::text)
        {
            // The plain text colour is checked as bright and nearly neutral instead of by its
            // exact channel ratios.
            EXPECT_GT (caption.getRed (), 150) << c.id;
            EXPECT_NEAR (caption.getRed (), caption.getBlue (), 16) << c.id;
        }
        else
        {
            expectHue (caption, c.caption, c.id);
        }
        expectHue (arcTop, c.accent, c.id);
        release (*knob);
    }
}

TEST_F (KnobFixture, knobAtMinimumShowsOnlyTheTrack)
{
    auto knob = makeKnob (ParamIDs::depth, "Depth", false, Palette::accent);
    auto& depth = parameter (ParamIDs::depth);

    // r = 23 / 1.42; the arc's top lies at y 25 + 23 - 1.16 r = 29.2.
    depth.setValueNotifyingHost (0.0f);
    const auto atMinimum = brightestIn (paintKnob (*knob), { 44, 27, 5, 5 });
    // White at alpha 0x1a on black gives about 26 per channel, below the limit of 40.
    EXPECT_LT (atMinimum.getBlue (), 40) << "white track at alpha 0x1a only";
    EXPECT_NEAR (atMinimum.getRed (), atMinimum.getBlue (), 3);

    // 1.2 pi + 0.6 * 1.6 pi = 2.16 pi, just past the top, so the value arc now covers the sampled
    // pixels.
    depth.setValueNotifyingHost (0.6f);
    const auto pastTop = brightestIn (paintKnob (*knob), { 44, 27, 5, 5 });
    expectHue (pastTop, Palette::accent, "value arc");
    release (*knob);
}
