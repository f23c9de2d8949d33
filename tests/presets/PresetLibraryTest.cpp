/*
 * Tests the preset library of a real processor against a scratch folder on disk, from listing and
 * loading to saving, refused names and failed writes. Parameters are set through the
 * host-notifying path, save() turns them into a file, and load() takes an index into the refreshed
 * list. Names are therefore turned into indices just before use, by a helper that refreshes first.
 * A second processor on the same folder shows what really went through the file, and a gesture log
 * shows what a host would hear of a load.
 */
#include "GestureLog.h"

#include "presets/FactoryBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetLibrary.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct LibraryFixture : ::testing::Test
{
    juce::TemporaryFile scratch;
    // Nothing creates this folder up front, so a test can tell from its existence whether save()
    // got as far as writing. It is built from scratch, which must stay declared before it.
    juce::File folder = scratch.getFile().getChildFile ("Tamrow Audio/Ostrel Veruri");
    OstrelVeruriProcessor processor;
    PresetLibrary& library = processor.presetLibrary;

    void SetUp () override { library.setUserFolder (folder); }
    // The scratch path has become a directory tree by the time presets are saved, so it is removed
    // recursively; deleting it as a single file would fail.
    void TearDown () override { scratch.getFile().deleteRecursively(); }

    juce::String shown (const char* id) { return processor.apvts.getParameter (id)->getCurrentValueAsText(); }
    void set (const char* id, float plain)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Refreshes the library as a side effect, so files a test has just written or spoilt are taken
    // into account.
    juce::StringArray names ()
    {
        juce::StringArray list;
        for (const auto& preset : library.refresh())
            list.add (preset.name);
        return list;
    }

    // The index fits the list as just refreshed; saving another preset may shift it. An unknown
    // name gives -1.
    int indexOf (const juce::String& name) { return names().indexOf (name); }
};

// Sixteen names, sorted by category first, which is why the alphabet starts again at "Blooming
// Pad" after "Vocal Double". Tests rely on the positions: "Slow Swirl" is 10, "Tape Drift" 11, and
// the first user preset comes at 16.
const juce::StringArray factoryOrder{ "Subtle Doubler",      "Tight Guitar Double", "Vocal Double",
                                      "Blooming Pad",        "Breathing Keys",      "Clean Attack Chorus",
                                      "Bass-Safe Ensemble",  "String Ensemble",     "Thick Ensemble",
                                      "Fast Warble",         "Slow Swirl",          "Tape Drift",
                                      "Vibrato (fully wet)", "Mids Spread",         "Stereo Widener",
                                      "Wide Air Shimmer" };

TEST_F (LibraryFixture, listsTheFactoryBankByCategoryAndNameThenTheUsersByName)
{
    EXPECT_EQ (names(), factoryOrder);

    // Saved out of alphabetical order, so the expected order can't come from the order of
    // creation.
    for (const auto* name : { "zebra", "Alpha", "beta" })
        ASSERT_EQ (library.save (name), "") << name;
    // A copy of a factory file in the user's folder is that factory preset.
    folder.getChildFile ("Slow Swirl.vstpreset").replaceWithText ("a copy");
    // Files that are no preset of this plug-in are not listed.
    folder.getChildFile ("Broken.vstpreset").replaceWithText ("not a preset");
    // The copy holds the bytes of a valid preset, so its extension alone has to keep it off the
    // list.
    folder.getChildFile ("Alpha.vstpreset").copyFileTo (folder.getChildFile ("Notes.txt"));

    auto expected = factoryOrder;
    expected.addArray ({ "Alpha", "beta", "zebra" });
    EXPECT_EQ (names(), expected);
    // Position 16 is the first after the factory bank: a user's preset, which has no category.
    EXPECT_TRUE (library.getPresets()[16].category.isEmpty());
    EXPECT_EQ (library.getPresets()[0].category, "Doubling");
}

TEST_F (LibraryFixture, ticksThePresetWhoseEveryParameterShowsAsNow)
{
    library.refresh();
    library.load (indexOf ("Tape Drift"));
    EXPECT_EQ (library.matchingPreset(), indexOf ("Tape Drift"));
    EXPECT_EQ (shown ("rate"), "0.15 Hz");

    // A change too small to show keeps the tick; one that shows loses it.
    set ("mix", 0.7001f);
    // Matching goes by shown text: 0.7001 still reads 70%, as the preset's mix does, while 0.72
    // below reads 72%.
    EXPECT_EQ (library.matchingPreset(), indexOf ("Tape Drift"));
    set ("mix", 0.72f);
    EXPECT_EQ (library.matchingPreset(), -1);
}

TEST_F (LibraryFixture, loadingSendsEachChangedParameterAsOneGesture)
{
    library.refresh();
    GestureLog log (processor);
    library.load (indexOf ("Vibrato (fully wet)"));
    // Vibrato keeps the defaults of output, bloom, bloomon, the splits and amtmids.
    EXPECT_EQ (log.singleGestureEdits(), 10);
    EXPECT_EQ (log.of ("split1").values, 0);
    EXPECT_EQ (log.of ("amtmids").values, 0);
    // Three events per changed parameter: begin, value, end. Of 17 parameters 7 keep their
    // defaults, leaving 10 and so 30 events; any stray message from an unchanged one would raise
    // the total.
    EXPECT_EQ (log.anything(), 10 * 3);
}

TEST_F (LibraryFixture, nextAndPreviousGoFromTheLastLoadedAndWrap)
{
    ASSERT_EQ (library.save ("Mine"), "");
    const auto count = names().size();
    ASSERT_EQ (count, 17);

    // With nothing loaded yet, next goes to the first preset and previous, tried on another new
    // instance below, to the last. Neither instance is refreshed here, so stepping has to work
    // without that call.
    OstrelVeruriProcessor fresh;
    fresh.presetLibrary.setUserFolder (folder);
    fresh.presetLibrary.loadNext();
    EXPECT_EQ (fresh.presetLibrary.lastLoadedName(), "Subtle Doubler");

    OstrelVeruriProcessor other;
    other.presetLibrary.setUserFolder (folder);
    other.presetLibrary.loadPrevious();
    EXPECT_EQ (other.presetLibrary.lastLoadedName(), "Mine");
    // Wraps from 16, the last of 17, to 0; the previous step after it wraps back to 16.
    other.presetLibrary.loadNext();
    EXPECT_EQ (other.presetLibrary.lastLoadedName(), "Subtle Doubler");
    other.presetLibrary.loadPrevious();
    EXPECT_EQ (other.presetLibrary.lastLoadedName(), "Mine");

    // After changes, the steps still go from the preset last loaded.
    other.presetLibrary.load (factoryOrder.indexOf ("Slow Swirl"));
    // The edit makes the settings differ from "Slow Swirl", so a step based on the matching preset
    // would have no place to start from. The 0.01 is already normalised, unlike the plain values
    // set() takes.
    other.apvts.getParameter ("depth")->setValueNotifyingHost (0.01f);
    other.presetLibrary.loadNext();
    EXPECT_EQ (other.presetLibrary.lastLoadedName(), "Tape Drift");
    // The name alone could change without a load; the rate shows that the preset's values arrived
    // too.
    EXPECT_EQ (other.apvts.getParameter ("rate")->getCurrentValueAsText(), "0.15 Hz");
}

TEST_F (LibraryFixture, aSavedPresetIsAFileHostsReadWithTheSettingsItWasSavedWith)
{
    set ("rate", 1.7f);
    set ("split2", 1234.0f);
    set ("bloomon", 1.0f);
    // Captured before saving, to compare with what another instance reads back from the file.
    const auto saved = ParameterSnapshot::capture (processor.apvts);
    ASSERT_EQ (library.save ("Warm Keys"), "");
    EXPECT_EQ (library.lastLoadedName(), "Warm Keys");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (folder.getChildFile ("Warm Keys.vstpreset").loadFileAsData (bytes));
    const auto contents = presets::readPresetFile (bytes);
    ASSERT_EQ (contents.error, "");
    // A VST3 host uses the class identifier to tell which plug-in a preset belongs to, so a change
    // to it would cut users off from presets already saved.
    EXPECT_EQ (contents.classId, "ABCDEF019182FAEB5473736C4F73746C");
    EXPECT_EQ (presets::metaInfoAttribute (contents.metaInfo, "Name"), "Warm Keys");
    EXPECT_EQ (presets::metaInfoAttribute (contents.metaInfo, "PlugInName"), "Ostrel Veruri");

    // The component state is the processor's own block and the wrapper's trailer.
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    EXPECT_EQ (contents.componentState, presets::componentStateOf (block));

    // Another instance loads it back to the same shown settings.
    OstrelVeruriProcessor other;
    other.presetLibrary.setUserFolder (folder);
    // Sixteen factory presets and the one saved, which therefore sits at index 16.
    ASSERT_EQ (other.presetLibrary.refresh().size(), 17u);
    other.presetLibrary.load (16);
    EXPECT_EQ (other.presetLibrary.lastLoadedName(), "Warm Keys");
    // Compares the settings as text shown to the user, so rounding below the displayed digits is
    // no failure: 1234 Hz has to read 1.23 kHz again.
    EXPECT_TRUE (ParameterSnapshot::showsSame (other.apvts, saved));
    EXPECT_EQ (other.apvts.getParameter ("split2")->getCurrentValueAsText(), "1.23 kHz");
}

TEST_F (LibraryFixture, refusesNamesNoFileOrHostCouldKeepSayingWhy)
{
    // Pairs of a name and the exact message expected. Some literals are split after \x9c or before
    // \x9d's neighbours because a hex escape takes in every hex digit that follows: the C of "CON"
    // would become part of it. The entries "nul.txt", "Com7" and "slow swirl" check that case is
    // ignored, and the last also that the message uses the factory spelling.
    const std::pair<const char*, const char*> refused[] = {
        { "", "Type a name for the preset." },
        { "a/b", "A name cannot hold / or \\." },
        { "a\\b", "A name cannot hold / or \\." },
        { "tab\there", "A name cannot hold control characters." },
        { "bell\x07", "A name cannot hold control characters." },
        { " lead", "A name cannot begin or end with a space or a dot." },
        { "trail ", "A name cannot begin or end with a space or a dot." },
        { ".hidden", "A name cannot begin or end with a space or a dot." },
        { "dot.", "A name cannot begin or end with a space or a dot." },
        { "what?", "A name cannot hold any of < > : \" | ? *." },
        { "a:b", "A name cannot hold any of < > : \" | ? *." },
        { "CON", "\xe2\x80\x9c"
                 "CON\xe2\x80\x9d is a name Windows keeps for itself." },
        { "nul.txt", "\xe2\x80\x9cnul.txt\xe2\x80\x9d is a name Windows keeps for itself." },
        { "Com7", "\xe2\x80\x9c"
                  "Com7\xe2\x80\x9d is a name Windows keeps for itself." },
        { "lpt1.preset", "\xe2\x80\x9clpt1.preset\xe2\x80\x9d is a name Windows keeps for itself." },
        { "slow swirl", "\xe2\x80\x9cSlow Swirl\xe2\x80\x9d is a factory preset." },
    };
    for (const auto& [name, reason] : refused)
    {
        // The names and messages hold UTF-8 bytes, which juce::String's plain char constructor
        // does not accept, hence fromUTF8 on both sides.
        EXPECT_EQ (library.save (juce::String::fromUTF8 (name)), juce::String::fromUTF8 (reason)) << name;
    }
    // A refused name must be turned down before the folder is made.
    EXPECT_FALSE (folder.exists());

    // Near misses are fine names.
    for (const auto* name : { "CONSOLE", "COM10", "LPT", "Slow Swirl 2", "a.b", "Ünïcode ♪" })
        EXPECT_EQ (library.save (juce::String::fromUTF8 (name)), "") << name;
    EXPECT_EQ (library.save (juce::String::repeatedString ("x", 101)), "A name can have at most 100 characters.");
    // File systems count bytes: 90 notes are 270 of them.
    EXPECT_EQ (library.save (juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x99\xaa"), 90)),
               "The name is too long for a file name.");
    // The same 90 characters at two bytes apiece make 180 bytes, which fits. Both names are under
    // the 100 character limit, so only the byte count separates them.
    EXPECT_EQ (library.save (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xbc"), 90)), "");
}

TEST_F (LibraryFixture, replacingAPresetMovesTheNewFileOverTheOldInOneStep)
{
    set ("depth", 0.1f);
    ASSERT_EQ (library.save ("Mine"), "");
    EXPECT_TRUE (library.isUserPresetName ("Mine"));
    EXPECT_FALSE (library.isUserPresetName ("Yours"));
    set ("depth", 0.9f);
    ASSERT_EQ (library.save ("Mine"), "");

    // One file, holding the new settings, and no temporary file left.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 1);
    // A third value, neither the old file's 0.1 nor the replacement's 0.9, so the 90% below can
    // only come from loading the new file.
    set ("depth", 0.5f);
    library.load (indexOf ("Mine"));
    EXPECT_EQ (shown ("depth"), "90%");
}

TEST_F (LibraryFixture, aFolderBlockedByAFileGivesTheReasonAndKeepsEarlierFiles)
{
    ASSERT_EQ (library.save ("Earlier"), "");
    juce::MemoryBlock earlier;
    // Keeps the bytes of a good preset, to check at the end that the failed saves left it
    // untouched.
    folder.getChildFile ("Earlier.vstpreset").loadFileAsData (earlier);

    // The presets folder's own path taken by a file.
    const auto blocked = scratch.getFile().getChildFile ("Blocked");
    blocked.replaceWithText ("a file where a folder should be");
    // The parent of the new folder is a file, so creating the folder fails, and the message has to
    // name that file rather than the folder asked for.
    library.setUserFolder (blocked.getChildFile ("Ostrel Veruri"));
    EXPECT_EQ (library.save ("New"), "The presets folder cannot be made: " + blocked.getFullPathName() + " is a file.");

    // The move fails (a folder holding a file stands where the preset
    // goes): the reason, and nothing left behind.
    library.setUserFolder (folder);
    ASSERT_TRUE (folder.getChildFile ("Stuck.vstpreset").createDirectory());
    // The file inside matters: an empty directory might be cleared out of the way, one with
    // contents can't be replaced by moving a file onto it.
    ASSERT_TRUE (folder.getChildFile ("Stuck.vstpreset/inside").replaceWithText ("kept"));
    EXPECT_EQ (library.save ("Stuck"), "The preset could not be written to " +
                                           folder.getChildFile ("Stuck.vstpreset").getFullPathName() +
                                           " (is the disk full, or the folder read-only?).");
    EXPECT_TRUE (folder.getChildFile ("Stuck.vstpreset").isDirectory());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.tmp", juce::File::FollowSymlinks::no).size(), 0);

    juce::MemoryBlock still;
    folder.getChildFile ("Earlier.vstpreset").loadFileAsData (still);
    EXPECT_EQ (still, earlier);
}

TEST (PresetLibraryFolder, isWhereVst3HostsLookForTheUsersPresets)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Spells out the Linux location for VST3 presets, so the test expects that layout wherever it
    // runs. It compares paths and creates nothing.
    EXPECT_EQ (PresetLibrary::defaultUserFolder(), home.getChildFile (".vst3/presets/Tamrow Audio/Ostrel Veruri"));
}
} // namespace
