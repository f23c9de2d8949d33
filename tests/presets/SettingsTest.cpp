/*
 * Tests the ways settings travel outside preset files: as text for the clipboard, as a saved state
 * block, and between the A and B slots. Values are set on a real processor and compared mostly as
 * the text its controls show, so display rounding is part of what is checked. A gesture log,
 * attached after the starting values are set, counts what a host would hear of each operation.
 */
#include "GestureLog.h"

#include "presets/ABCompare.h"
#include "presets/ParameterSnapshot.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct SettingsFixture : ::testing::Test
{
    OstrelVeruriProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.apvts;

    juce::String shown (const char* id) { return state.getParameter (id)->getCurrentValueAsText(); }
    void set (const char* id, float plain)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
};

TEST_F (SettingsFixture, copiedSettingsAreALinePerParameterAsTheControlsShowThem)
{
    // trimEnd() drops a closing line break, which would otherwise count as an extra empty line.
    // The positions checked below follow the order of parameterTable.
    const auto lines = juce::StringArray::fromLines (ParameterSnapshot::settingsText (state).trimEnd());
    ASSERT_EQ (lines.size(), (int) parameterTable.size());
    EXPECT_EQ (lines[0], "rate=0.50 Hz");
    EXPECT_EQ (lines[7], "output=0.0 dB");
    EXPECT_EQ (lines[9], "bloomon=Off");
    EXPECT_EQ (lines[11], "split2=1 kHz");
    EXPECT_EQ (lines[16], "amtair=80%");
}

TEST_F (SettingsFixture, pastedSettingsComeBackAsTheyWereShownEachChangeOneGesture)
{
    set ("rate", 2.2f);
    set ("output", -7.5f);
    set ("bloomon", 1.0f);
    set ("split3", 6300.0f);
    set ("amtlow", 0.33f);
    const auto copied = ParameterSnapshot::settingsText (state);
    const auto shownBefore = ParameterSnapshot::capture (state);

    OstrelVeruriProcessor other;
    GestureLog log (other);
    const auto result = ParameterSnapshot::applySettingsText (other.apvts, copied);
    // All 17 lines can be read, but 12 of them state what the new instance already shows. Only the
    // five set above count as changed and send a gesture.
    EXPECT_EQ (result.validLines, 17);
    EXPECT_EQ (result.changed, 5);
    EXPECT_EQ (log.singleGestureEdits(), 5);
    EXPECT_EQ (ParameterSnapshot::settingsText (other.apvts), copied);
    EXPECT_TRUE (ParameterSnapshot::showsSame (other.apvts, shownBefore));
}

TEST_F (SettingsFixture, pasteTakesAnyOrderAndSubsetAndSkipsWhatItCannotRead)
{
    GestureLog log (processor);
    const auto result = ParameterSnapshot::applySettingsText (state, "  Mix = 90 %\n"
                                                                     "speed=3 Hz\n"
                                                                     "rate=fast\n"
                                                                     "just a line\n"
                                                                     "split1=300 dB\n"
                                                                     "rate=1.5\r\n");
    // The two are "Mix", despite its capital and spaces, and the final rate. The rest fail on an
    // unknown name, a value without a number, a missing "=" and a unit that doesn't suit a
    // frequency. The bad rate line doesn't stop the later good one.
    EXPECT_EQ (result.validLines, 2);
    EXPECT_EQ (result.changed, 2);
    EXPECT_EQ (shown ("mix"), "90%");
    EXPECT_EQ (shown ("rate"), "1.5 Hz");
    // Still the default, as the line in dB was skipped.
    EXPECT_EQ (shown ("split1"), "200 Hz");
    EXPECT_EQ (log.singleGestureEdits(), 2);
}

TEST_F (SettingsFixture, aClipboardWithNothingToReadChangesNothing)
{
    GestureLog log (processor);
    // The last text is readable, but it gives the rate already shown, so it too must change
    // nothing and send nothing.
    for (const auto* text : { "", "hello", "rate=", "=0.5", "rate=abc\nmix=nan", "rate=0.50 Hz" })
    {
        const auto result = ParameterSnapshot::applySettingsText (state, text);
        EXPECT_EQ (result.changed, 0) << text;
    }
    EXPECT_EQ (log.anything(), 0);
}

TEST_F (SettingsFixture, aPresetsStateBlockGivesItsNumbersAndDefaultsForTheRest)
{
    juce::MemoryBlock block;
    // One entry for each way a stored value can go: good, not a number, out of range, number with
    // trailing characters, and no value. Parameters left out altogether are the sixth.
    const auto xml =
        juce::parseXML ("<OstrelVeruri><PARAM id=\"mix\" value=\"0.9\"/><PARAM id=\"depth\" value=\"abc\"/>"
                        "<PARAM id=\"rate\" value=\"7\"/><PARAM id=\"width\" value=\"0.3x\"/>"
                        "<PARAM id=\"swirl\"/></OstrelVeruri>");
    ASSERT_NE (xml, nullptr);
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    const auto values = ParameterSnapshot::valuesInStateBlock (block);
    ASSERT_TRUE (values.has_value());
    EXPECT_FLOAT_EQ ((*values)[6], 0.9f);  // mix
    // An out-of-range number is clamped, 7 to the maximum of 4, whereas unreadable text falls back
    // to the default.
    EXPECT_FLOAT_EQ ((*values)[0], 4.0f);  // rate, brought into its range
    EXPECT_FLOAT_EQ ((*values)[1], 0.5f);  // depth: no number, its default
    EXPECT_FLOAT_EQ ((*values)[5], 0.8f);  // width: not wholly a number
    EXPECT_FLOAT_EQ ((*values)[3], 0.5f);  // swirl: no value
    EXPECT_FLOAT_EQ ((*values)[16], 0.8f); // amtair: missing

    // No values at all come back for bytes that aren't a state block, nor for a well-formed block
    // whose root tag is another one.
    EXPECT_FALSE (ParameterSnapshot::valuesInStateBlock (juce::MemoryBlock ("not a block", 11)).has_value());
    juce::MemoryBlock other;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomethingElse"), other);
    EXPECT_FALSE (ParameterSnapshot::valuesInStateBlock (other).has_value());
}

//==============================================================================
TEST_F (SettingsFixture, abSlotsKeepTheirOwnSettingsAndSwitchAsGestures)
{
    auto& ab = processor.abCompare;
    EXPECT_EQ (ab.active(), ABCompare::Slot::a);
    set ("depth", 0.2f);

    // B starts as a copy of A: switching changes nothing.
    GestureLog log (processor);
    ab.select (ABCompare::Slot::b);
    EXPECT_EQ (ab.active(), ABCompare::Slot::b);
    EXPECT_EQ (log.anything(), 0);

    // Edits go to B; A comes back as it was.
    set ("depth", 0.9f);
    set ("mix", 0.1f);
    // Forgets the two edits just made, so the count below covers the switch alone: depth and mix,
    // one gesture apiece.
    log.clear();
    ab.select (ABCompare::Slot::a);
    EXPECT_EQ (shown ("depth"), "20%");
    EXPECT_EQ (shown ("mix"), "50%");
    EXPECT_EQ (log.singleGestureEdits(), 2);

    ab.select (ABCompare::Slot::b);
    EXPECT_EQ (shown ("depth"), "90%");
    EXPECT_EQ (shown ("mix"), "10%");

    // Copy A to B while B is active loads A's settings.
    ab.copyAToB();
    EXPECT_EQ (shown ("depth"), "20%");
    // Changes B after the copy. A still showing 0.50 Hz proves that copying doesn't tie the slots
    // together.
    set ("rate", 3.0f);
    ab.select (ABCompare::Slot::a);
    EXPECT_EQ (shown ("rate"), "0.50 Hz");

    // Copy B to A while A is active loads B's.
    ab.copyBToA();
    EXPECT_EQ (shown ("rate"), "3.0 Hz");
    EXPECT_EQ (ab.active(), ABCompare::Slot::a);
}

TEST_F (SettingsFixture, abSlotsAreNotPartOfTheSavedState)
{
    juce::MemoryBlock before, after;
    processor.getStateInformation (before);
    // Both slots hold the same settings, so the parameters stay as they were and any difference
    // between the blocks would come from the slots themselves.
    processor.abCompare.select (ABCompare::Slot::b);
    processor.abCompare.copyAToB();
    processor.getStateInformation (after);
    EXPECT_EQ (before, after);
}
} // namespace
