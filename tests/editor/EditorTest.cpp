/*
 * Runs the real editor against a real processor without a window or a running timer. The tests
 * change parameters or the values in processor.published, call timerCallback() by hand as one
 * tick, and then look at child bounds, getters, painted pixels or recorded repaint requests. The
 * editor's constructor already runs one tick, so published values that matter from the start are
 * set before it is built, and expected values begin one step in.
 */
#include "common/ComponentTestHelpers.h"
#include "controls/BandDisplay.h"
#include "controls/Knob.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "tessel/VersionTag.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Looks at direct children only and keeps their order in the parent. The tests pick knobs by
// index, so adding or reordering children in the editor shifts those indices.
template <typename Type> std::vector<Type*> childrenOfType (juce::Component& parent)
{
    std::vector<Type*> found;
    for (auto* child : parent.getChildren ())
        if (auto* typed = dynamic_cast<Type*> (child))
            found.push_back (typed);
    return found;
}

// Records what the component asks to repaint, without a window.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll () override
    {
        // A request for the whole component is stored as an area larger than the editor, so
        // touched() reports it for any part of it.
        areas.push_back ({ 0, 0, 100000, 100000 });
        // False tells JUCE that the request has been dealt with here and need not be passed on to
        // a window.
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources () override {}

    // Any overlap counts, so this shows that an area was hit, not that it was repainted exactly or
    // alone.
    bool touched (juce::Rectangle<int> area) const
    {
        return std::any_of (areas.begin (), areas.end (), [&] (auto a) { return a.intersects (area); });
    }

    std::vector<juce::Rectangle<int>> areas;
};

// Each test gets a new processor with default parameters. The editors are locals of the test
// bodies, so they are gone before the processor they refer to is destroyed.
struct EditorFixture : ::testing::Test
{
    OstrelVeruriProcessor processor;

    // Takes the value in the parameter's own unit and converts it to the 0 to 1 form that hosts
    // send, so listeners are told just as they are for a host change. The id must belong to an
    // existing parameter.
    void setPlain (const char* id, float value)
    {
        auto& p = *processor.apvts.getParameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // Paints the editor together with its children. The false argument keeps component alpha in
    // effect, as it would be on screen.
    static juce::Image paintWhole (juce::Component& editor)
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth (), editor.getHeight (), true);
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
        return image;
    }
};

// Estimates the gradient on a row hidden by a rule from the rows directly above and below it.
juce::Colour average (juce::Colour a, juce::Colour b)
{
    return a.interpolatedWith (b, 0.5f);
}
} // namespace

TEST_F (EditorFixture, childrenSitOnTheFixedGrid)
{
    OstrelVeruriEditor editor (processor);
    EXPECT_EQ (editor.getBounds (), juce::Rectangle<int> (0, 0, 996, 570));

    const auto knobs = childrenOfType<Knob> (editor);
    // An assertion rather than an expectation, because the code below indexes up to knob 12.
    ASSERT_EQ (knobs.size (), 13u);

    // Band knobs, then rate, depth, spread, swirl, lush, width, mix, output, bloom.
    const juce::Rectangle<int> expected[] = {
        { 48, 324, 89, 160 },   { 137, 324, 89, 160 }, { 226, 324, 89, 160 }, { 315, 324, 89, 160 },
        { 444, 312, 92, 94 },   { 536, 312, 92, 94 },  { 628, 312, 92, 94 },  { 720, 312, 92, 94 },
        { 444, 404, 92, 94 },   { 536, 404, 92, 94 },  { 628, 404, 92, 94 },  { 720, 404, 92, 94 },
        { 846, 311, 108, 112 },
    };
    for (size_t i = 0; i < knobs.size (); ++i)
        EXPECT_EQ (knobs[i]->getBounds (), expected[i]) << "knob " << i;

    // The Bloom amount dial is large at radius 20: a 60 px square.
    EXPECT_EQ (knobs[12]->radius, 20.0f);
    // An x of 24 centres the 60 px square in the 108 px wide knob: (108 - 60) / 2.
    EXPECT_EQ (knobs[12]->slider.getBounds (), juce::Rectangle<int> (24, 27, 60, 60));

    const auto buttons = childrenOfType<juce::TextButton> (editor);
    ASSERT_EQ (buttons.size (), 1u);
    EXPECT_EQ (buttons[0]->getBounds (), juce::Rectangle<int> (866, 428, 68, 20));
    EXPECT_EQ (buttons[0]->getButtonText (), "On");

    const auto displays = childrenOfType<BandDisplay> (editor);
    ASSERT_EQ (displays.size (), 1u);
    EXPECT_EQ (displays[0]->getBounds (), juce::Rectangle<int> (44, 108, 908, 162));

    const auto tags = childrenOfType<tessel::VersionTag> (editor);
    ASSERT_EQ (tags.size (), 1u);
    // The right edge, 660 + 300 = 960, lines up with the end of the footer rule, 36 px in from the
    // editor's width of 996.
    EXPECT_EQ (tags[0]->getBounds (), juce::Rectangle<int> (660, 548, 300, 14));

    // Every child draws with the editor's look and feel.
    for (auto* knob : knobs)
        EXPECT_EQ (&knob->slider.getLookAndFeel (), &editor.getLookAndFeel ());
    // The loop above would also pass with a look and feel shared by default, so the type is
    // checked as well.
    EXPECT_NE (dynamic_cast<OstrelLookAndFeel*> (&editor.getLookAndFeel ()), nullptr);
}

TEST_F (EditorFixture, knobsCarryTheirTooltips)
{
    OstrelVeruriEditor editor (processor);
    const auto knobs = childrenOfType<Knob> (editor);
    ASSERT_EQ (knobs.size (), 13u);
    EXPECT_EQ (knobs[0]->slider.getTooltip (),
               "Veruri on the lowest band. Usually best off, to keep the bass solid. Always mono.");
    EXPECT_EQ (knobs[3]->slider.getTooltip (), "Veruri on the highs: a quicker, brighter shimmer.");
    EXPECT_EQ (knobs[4]->slider.getTooltip (), "Speed of the chorus movement.");
    EXPECT_EQ (knobs[10]->slider.getTooltip (),
               "Blend of dry and chorus. 50% = about equal; the dry signal is untouched up to 50%.");
    EXPECT_EQ (childrenOfType<juce::TextButton> (editor)[0]->getTooltip (),
               "Turn Bloom on or off. Off = a steady chorus, exactly as before.");
    // Covers the knobs whose wording is not spelt out above.
    for (auto* knob : knobs)
        EXPECT_TRUE (knob->slider.getTooltip ().isNotEmpty ());
}

TEST_F (EditorFixture, rangeCaptionsDropASharedUnit)
{
    // An en dash between spaces, given as UTF-8 bytes through CharPointer_UTF8 because a plain
    // literal passed to juce::String is expected to be ASCII.
    const auto dash = juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x93 "));
    struct Case
    {
        float s1, s2, s3;
        std::array<juce::String, 4> captions;
    };
    const Case cases[] = {
        { 200.0f, 1000.0f, 4000.0f, { "< 200 Hz", "200 Hz" + dash + "1 kHz", "1" + dash + "4 kHz", "> 4 kHz" } },
        // 999.6 Hz reads as 1000 Hz but lies below 1 kHz, so both units stay.
        { 300.0f,
          999.6f,
          1500.0f,
          { "< 300 Hz", "300" + dash + "1000 Hz", "1000 Hz" + dash + "1.5 kHz", "> 1.5 kHz" } },
        // Out of order splits are shown as they are.
        { 450.0f, 300.0f, 1500.0f, { "< 450 Hz", "450" + dash + "300 Hz", "300 Hz" + dash + "1.5 kHz", "> 1.5 kHz" } },
    };

    // The unit is dropped from the first number only when both are shown in the same one: 1000 and
    // 4000 both read in kHz, while 999.6 stays in Hz next to 1.2 kHz.
    EXPECT_EQ (OstrelVeruriEditor::makeRangeText (999.6f, 1200.0f), "1000 Hz" + dash + "1.2 kHz");
    EXPECT_EQ (OstrelVeruriEditor::makeRangeText (300.0f, 450.0f), "300" + dash + "450 Hz");
    EXPECT_EQ (OstrelVeruriEditor::makeRangeText (1000.0f, 4000.0f), "1" + dash + "4 kHz");

    OstrelVeruriEditor editor (processor);
    for (const auto& c : cases)
    {
        setPlain (ParamIDs::split1, c.s1);
        setPlain (ParamIDs::split2, c.s2);
        setPlain (ParamIDs::split3, c.s3);
        // The captions are brought up to date by the tick, so one call after all three splits are
        // set is enough.
        editor.timerCallback ();
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (editor.getBandRangeText (b), c.captions[(size_t)b]) << c.s1 << " " << c.s2 << " " << c.s3;
    }
}

TEST_F (EditorFixture, activityLightEasesTowardThePulse)
{
    const auto twoPi = 6.2831855;
    auto pulse = [&] (double mix, double phase, double level)
    {
        // The phase moves the first part between 0.55 and 0.8, the level adds up to 0.35, and the
        // mix scales the sum by 0.25 to 1. At full mix and level the peak is 1.15, which is why
        // the clamp matters.
        return std::clamp (((std::sin (twoPi * phase) * 0.5 + 0.5) * 0.25 + 0.55 + level * 0.35) * (mix * 0.75 + 0.25),
                           0.0, 1.0);
    };

    processor.published.masterPhase = 0.0f;
    processor.published.wetLevel = 0.0f;
    OstrelVeruriEditor editor (processor);

    // The constructor runs one tick from dark with the default mix of 0.5.
    double expected = 0.35 * pulse (0.5, 0.0, 0.0);
    // With mix 0.5, phase 0 and level 0 the pulse is 0.675 * 0.625 = 0.421875, and one step of
    // 0.35 from dark gives about 0.1477.
    EXPECT_NEAR (editor.getActivityGlow (), expected, 1.0e-6);

    struct Step
    {
        float mix, phase, level;
    };
    const Step steps[] = { { 1.0f, 0.25f, 0.5f }, { 0.0f, 0.75f, 0.0f }, { 0.0f, 0.25f, 1.0f }, { 1.0f, 0.3f, 1.0f } };
    for (const auto& s : steps)
    {
        setPlain (ParamIDs::mix, s.mix);
        processor.published.masterPhase = s.phase;
        processor.published.wetLevel = s.level;
        editor.timerCallback ();
        // Each tick covers 35 % of the distance left, so the result depends on all earlier steps
        // and their order. The first one goes from 0.1477 toward 0.975 and lands at about 0.437.
        expected += (pulse (s.mix, s.phase, s.level) - expected) * 0.35;
        EXPECT_NEAR (editor.getActivityGlow (), expected, 1.0e-5) << s.mix << " " << s.phase << " " << s.level;
    }

    // Full mix, phase and level overshoot 1 and are clamped there.
    for (int i = 0; i < 80; ++i)
        editor.timerCallback ();
    // After 80 ticks the distance left has shrunk by 0.65 to the power of 80, far below the
    // tolerance, so only a missing clamp could keep the glow away from 1.
    EXPECT_NEAR (editor.getActivityGlow (), 1.0f, 1.0e-5f);
}

TEST_F (EditorFixture, bloomMeterStartsFullAndHalvesItsDistanceEachTick)
{
    // Set before the editor exists, because the tick in its constructor already reads them. Band 0
    // then goes from 1 to 0.6 and on to 0.4, band 3 from 1 to 0.5 and 0.25.
    processor.published.bandBloom[0] = 0.2f;
    processor.published.bandBloom[3] = 0.0f;
    OstrelVeruriEditor editor (processor);

    // One tick already ran in the constructor.
    EXPECT_FLOAT_EQ (editor.getShownBandBloom (0), 0.6f);
    // Band 1 keeps the processor's initial value, so this also requires that value to be 1, fully
    // open.
    EXPECT_FLOAT_EQ (editor.getShownBandBloom (1), 1.0f);
    EXPECT_FLOAT_EQ (editor.getShownBandBloom (3), 0.5f);

    editor.timerCallback ();
    EXPECT_FLOAT_EQ (editor.getShownBandBloom (0), 0.4f);
    EXPECT_FLOAT_EQ (editor.getShownBandBloom (3), 0.25f);
}

TEST_F (EditorFixture, reopenedEditorStartsDarkAndFull)
{
    processor.published.masterPhase = 0.25f;
    processor.published.wetLevel = 1.0f;
    setPlain (ParamIDs::mix, 1.0f);

    // The second round shows that the glow and meter start anew with each editor: the first one
    // ends bright with band 2 empty, and none of that may carry over.
    for (int round = 0; round < 2; ++round)
    {
        processor.published.bandBloom[2] = 1.0f;
        auto editor = std::make_unique<OstrelVeruriEditor> (processor);
        EXPECT_NEAR (editor->getActivityGlow (), 0.35f, 1.0e-6f) << "one step from dark toward 1";
        processor.published.bandBloom[2] = 0.0f;
        for (int i = 0; i < 30; ++i)
            editor->timerCallback ();
        EXPECT_NEAR (editor->getActivityGlow (), 1.0f, 1.0e-4f);
        EXPECT_NEAR (editor->getShownBandBloom (2), 0.0f, 1.0e-6f);
        editor.reset ();
        EXPECT_EQ (processor.getActiveEditor (), nullptr);
    }
}

TEST_F (EditorFixture, hostSwitchOfBloomMovesTheButtonAndDimsTheDialWithinATick)
{
    OstrelVeruriEditor editor (processor);
    auto* button = childrenOfType<juce::TextButton> (editor)[0];
    auto* bloomKnob = childrenOfType<Knob> (editor)[12];

    EXPECT_FALSE (button->getToggleState ());
    // 0.45 * 255 is 114.75, so the stored byte reads back as 115 / 255 = 0.451 or 114 / 255 =
    // 0.447; the tolerance accepts either.
    EXPECT_NEAR (bloomKnob->getAlpha (), 0.45f, 0.003f); // stored as a byte

    setPlain (ParamIDs::bloomOn, 1.0f);
    // The button has to follow the parameter at once, before any tick, whereas the dial's alpha is
    // checked after one.
    EXPECT_TRUE (button->getToggleState ());
    editor.timerCallback ();
    EXPECT_FLOAT_EQ (bloomKnob->getAlpha (), 1.0f);

    // And the other way: toggling the button switches the parameter.
    button->setToggleState (false, juce::sendNotificationSync);
    // The synchronous notification means the parameter has already changed when setToggleState
    // returns.
    EXPECT_EQ (processor.apvts.getParameter (ParamIDs::bloomOn)->getValue (), 0.0f);
    editor.timerCallback ();
    EXPECT_NEAR (bloomKnob->getAlpha (), 0.45f, 0.003f); // stored as a byte
}

TEST_F (EditorFixture, unchangedCaptionsDoNotRepaintTheBandAmountPanel)
{
    OstrelVeruriEditor editor (processor);
    editor.setVisible (true); // hidden components ask for no repaints
    // The editor takes ownership of the recorder, so it is not deleted here and the pointer is
    // good only while the editor holds it. Repaints of child components reach it too, converted to
    // the editor's coordinates.
    auto* recorder = new RepaintRecorder ();
    editor.setCachedComponentImage (recorder);
    const juce::Rectangle<int> bandAmountPanel (36, 294, 380, 222);

    // The first tick settles the caption at 200 Hz. 200.4 then rounds to the same text, so the
    // value changes but the caption does not.
    setPlain (ParamIDs::split1, 200.2f);
    editor.timerCallback ();
    setPlain (ParamIDs::split1, 200.4f);
    // Cleared after the parameter change, so that only requests made by the tick itself are
    // counted.
    recorder->areas.clear ();
    editor.timerCallback ();
    EXPECT_FALSE (recorder->touched (bandAmountPanel));

    // Each tick repaints the light, the meter and the band display.
    EXPECT_TRUE (recorder->touched ({ 925, 33, 30, 30 }));
    EXPECT_TRUE (recorder->touched ({ 865, 460, 70, 40 }));
    EXPECT_TRUE (recorder->touched ({ 44, 108, 908, 162 }));

    setPlain (ParamIDs::split1, 250.0f);
    recorder->areas.clear ();
    editor.timerCallback ();
    // Looks for the exact rectangle, not just an overlap: a changed caption must repaint the whole
    // panel in one request.
    EXPECT_TRUE (std::find (recorder->areas.begin (), recorder->areas.end (), bandAmountPanel) !=
                 recorder->areas.end ());
}

TEST_F (EditorFixture, headerAndFooterRulesAreDrawnOverTheBackground)
{
    OstrelVeruriEditor editor (processor);
    const auto image = paintWhole (editor);

    // Rows either side are plain gradient; the rule blends the accent over it.
    for (const auto x : { 10, 500, 990 })
    {
        // The background is a gradient, so the colour under the rule is taken from rows 83 and 85
        // at the same x.
        const auto background = average (image.getPixelAt (x, 83), image.getPixelAt (x, 85));
        expectColourNear (image.getPixelAt (x, 84), over (background, Palette::bloom.withAlpha ((juce::uint8)0x59)), 2,
                          "header rule at x " + std::to_string (x));
    }

    // Footer rule: 36 px in from each side at y 536, accent at 0x35.
    const auto footerBackground = average (image.getPixelAt (500, 535), image.getPixelAt (500, 537));
    expectColourNear (image.getPixelAt (500, 536),
                      over (footerBackground, Palette::bloom.withAlpha ((juce::uint8)0x35)), 2, "footer rule");
    // x 30 lies outside the 36 px inset, so row 536 must look like plain gradient there.
    expectColourNear (image.getPixelAt (30, 536), average (image.getPixelAt (30, 535), image.getPixelAt (30, 537)), 1,
                      "left of the footer rule");

    // The background runs from the panel colour to the darkened deep panel colour.
    expectColourNear (image.getPixelAt (5, 0), Palette::panel, 2, "top");
    expectColourNear (image.getPixelAt (5, 569), juce::Colour (0xff0f1118), 2, "bottom");
}

TEST_F (EditorFixture, bloomMeterFillsFromTheBottomWithOnAndOffAlphas)
{
    // Band 0 closed, band 1 open, band 2 half open; band 3 pushed below 0.
    const float targets[] = { 0.0f, 1.0f, 0.5f, -1.0f };
    for (size_t b = 0; b < 4; ++b)
        processor.published.bandBloom[b] = targets[b];

    OstrelVeruriEditor editor (processor);
    // The distance to each target halves per tick, so after 40 ticks the meter has settled: band 2
    // at half height and band 3 below zero, where it must draw no fill.
    for (int i = 0; i < 40; ++i)
        editor.timerCallback ();

    for (const auto on : { false, true })
    {
        // No tick follows before painting, so the on and off alphas must already match the switch.
        setPlain (ParamIDs::bloomOn, on ? 1.0f : 0.0f);
        const auto image = paintWhole (editor);
        const auto fill = on ? 0x38 : 0x14;

        // Meter area (867, 462, 66, 36); pills 12 wide at a pitch of 18.
        for (int b = 0; b < 4; ++b)
        {
            // Four pills of 12 px with gaps of 6 px fill the 66 px width: 3 * 18 + 12. An offset
            // of 6 is the middle of a pill and 15 the middle of the gap after it.
            const auto colour = Palette::bandColours[(size_t)b];
            const auto x = 867 + 18 * b + 6;
            for (const auto y : { 470, 490 })
            {
                const auto background = image.getPixelAt (867 + 18 * b + 15, y); // the gap between pills
                const auto track = over (background, colour.withAlpha ((juce::uint8)0x0f));
                // The area runs from y 462 to 498, so half open fills from 480 down. Of the two
                // sampled rows, band 2 covers 490 but not 470.
                const auto filled = b == 1 || (b == 2 && y > 480);
                expectColourNear (image.getPixelAt (x, y),
                                  filled ? over (track, colour.withAlpha ((juce::uint8)fill)) : track, 2,
                                  "band " + std::to_string (b) + " y " + std::to_string (y) + (on ? " on" : " off"));
            }

            // The outline on the pill's left edge, over track and fill.
            const auto inside = image.getPixelAt (x, 470);
            // Sampled on the same row as the inside pixel, so the outline lies over the same
            // track, plus the fill in band 1, which reaches up to this row.
            const auto outlineAlpha = on ? 0x80 : 0x33;
            expectColourNear (image.getPixelAt (867 + 18 * b, 470),
                              over (inside, colour.withAlpha ((juce::uint8)outlineAlpha)), 3,
                              "outline " + std::to_string (b) + (on ? " on" : " off"));
        }
    }
}

TEST_F (EditorFixture, processorOpensThisEditor)
{
    // The processor hands out a raw pointer that the caller must delete, so the unique_ptr takes
    // the host's place as owner.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded ());
    EXPECT_NE (dynamic_cast<OstrelVeruriEditor*> (editor.get ()), nullptr);
    EXPECT_EQ (processor.getActiveEditor (), editor.get ());

    // As a host closes it: the processor is told first.
    processor.editorBeingDeleted (editor.get ());
    // Deleted only after the processor has dropped its pointer; in the other order
    // getActiveEditor() would for a moment refer to an editor already being destroyed.
    editor.reset ();
    EXPECT_EQ (processor.getActiveEditor (), nullptr);
}
