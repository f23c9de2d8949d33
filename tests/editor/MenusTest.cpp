/*
 * Works the editor's menus without putting them on screen. A test builds a menu, reads it as text
 * with describe or runs one item's action with choose, then looks at the parameters, the preset
 * library or the field, dialog or panel that opened. Ticks belong to the menu as it was built, so
 * menus are built again after a change. Fields and dialogs are asked for again through menus(),
 * where null means closed. Every test starts with a new processor and editor, no zoom setting and
 * a user preset folder of its own.
 */
#include "MenusFixture.h"

namespace
{
using namespace menus_test;

//==============================================================================
TEST_F (MenusFixture, aControlsMenuOffersTypingAndResetAndNoHostItemsWithoutAHost)
{
    // The whole list is compared, so an extra entry, such as one meant for a host, would fail here
    // just as a missing one would.
    const juce::StringArray expected{ "Enter value" + ellipsis, "Reset to default" };
    EXPECT_EQ (describe (menus().makeControlMenu (knobControl ("rate"))), expected);
    EXPECT_EQ (describe (menus().makeControlMenu (knobControl ("bloom"))), expected);
    // Element 1 is the middle split and element 5 the Mids amount, so both kinds of band display
    // element are covered as well as two knobs.
    EXPECT_EQ (describe (menus().makeControlMenu (elementControl (1))), expected);
    EXPECT_EQ (describe (menus().makeControlMenu (elementControl (5))), expected);
}

TEST_F (MenusFixture, theEditorsMenuHoldsItsItemsInOrder)
{
    const auto lines = describe (menus().makeEditorMenu());
    const juce::StringArray topLevel{ "> Presets",
                                      "Previous preset",
                                      "Next preset",
                                      "Save preset" + ellipsis,
                                      "Open presets folder",
                                      "---",
                                      "Copy settings",
                                      "Paste settings",
                                      "---",
                                      "> A/B compare",
                                      "---",
                                      "> Zoom",
                                      "---",
                                      "(off) Open the user's manual",
                                      "About Ostrel Veruri" };
    // describe indents a submenu's items by two spaces, so dropping the lines that start with a
    // space leaves the top level in its order.
    juce::StringArray top;
    for (const auto& line : lines)
        if (! line.startsWith (" "))
            top.add (line);
    EXPECT_EQ (top, topLevel);

    const auto zoomAt = lines.indexOf ("> Zoom");
    const juce::StringArray zooms{ "  75 %", "  [x] 100 %", "  125 %", "  150 %", "  175 %", "  200 %" };
    for (int i = 0; i < zooms.size(); ++i)
        EXPECT_EQ (lines[zoomAt + 1 + i], zooms[i]);

    const auto abAt = lines.indexOf ("> A/B compare");
    EXPECT_EQ (lines[abAt + 1], "  [x] Settings A");
    EXPECT_EQ (lines[abAt + 2], "  Settings B");
}

TEST_F (MenusFixture, thePresetsMenuListsCategoriesThenTheUsersPresetsAndTicksTheMatchingOne)
{
    // save answers with an empty string on success. The names are saved against their alphabetical
    // order, so the list order and the last one saved can be told apart below.
    ASSERT_EQ (processor.presetLibrary.save ("my sound"), "");
    ASSERT_EQ (processor.presetLibrary.save ("A Mine"), "");

    auto presetsMenu = [this]
    {
        const auto lines = describe (menus().makeEditorMenu());
        juce::StringArray inside;
        for (int i = 1; i < lines.size() && lines[i].startsWith (" "); ++i)
            inside.add (lines[i].trimStart());
        return inside;
    };

    auto lines = presetsMenu();
    EXPECT_EQ (lines[0], "> Doubling");
    EXPECT_EQ (lines[1], "Subtle Doubler");
    EXPECT_TRUE (lines.contains ("> Dynamic"));
    EXPECT_LT (lines.indexOf ("> Ensemble"), lines.indexOf ("> Movement"));
    EXPECT_LT (lines.indexOf ("> Movement"), lines.indexOf ("> Width"));
    // The two saved just now show the same settings: the one saved last is ticked.
    EXPECT_EQ (lines.joinIntoString ("|").fromLastOccurrenceOf ("---|", false, false), "[x] A Mine|my sound");

    // Loading a factory preset changes the settings, so the tick has to move from the user's
    // section to that preset.
    ASSERT_TRUE (choose (menus().makeEditorMenu(), "Slow Swirl"));
    EXPECT_EQ (shown ("rate"), "0.08 Hz");
    lines = presetsMenu();
    EXPECT_TRUE (lines.contains ("[x] Slow Swirl"));
    EXPECT_EQ (lines.joinIntoString ("|").fromLastOccurrenceOf ("---|", false, false), "A Mine|my sound");

    // A depth of 11% makes the settings differ from every listed preset, so no tick may remain
    // anywhere in the submenu.
    setPlain ("depth", 0.11f);
    lines = presetsMenu();
    EXPECT_FALSE (lines.joinIntoString ("|").contains ("[x]"));

    // Next goes on from the preset last loaded, even after the change.
    ASSERT_TRUE (choose (menus().makeEditorMenu(), "Next preset"));
    EXPECT_EQ (processor.presetLibrary.lastLoadedName(), "Tape Drift");
    ASSERT_TRUE (choose (menus().makeEditorMenu(), "Previous preset"));
    EXPECT_EQ (processor.presetLibrary.lastLoadedName(), "Slow Swirl");
}

//==============================================================================
struct TypedCase
{
    // The parameter's ID; "bloomon" makes the test take the path without a knob.
    const char* id;
    const char* text;
    const char* shownAfter; // null: refused
};

TEST_F (MenusFixture, aTypedValueSetsItsParameterAsOneGestureOrIsRefusedAndChangesNothing)
{
    // A number outside the range is limited, not refused: 12 becomes 4.0 Hz and +20 becomes +12.0
    // dB. Units may be left out, in another case or surrounded by spaces, and k multiplies by
    // 1000, so 0.001k is 1 Hz. Empty text, words, nan, inf, trailing letters and another
    // parameter's unit are refused.
    const TypedCase cases[] = {
        { "rate", "1.5", "1.5 Hz" },      { "rate", "0.2 hz", "0.20 Hz" }, { "rate", "12", "4.0 Hz" },
        { "rate", "0.001k", "1.0 Hz" },   { "depth", "75", "75%" },        { "depth", " 12 % ", "12%" },
        { "output", "-6 dB", "-6.0 dB" }, { "output", "+20", "+12.0 dB" }, { "bloomon", "on", "On" },
        { "rate", "", nullptr },          { "rate", "abc", nullptr },      { "rate", "nan", nullptr },
        { "rate", "inf", nullptr },       { "rate", "5abc", nullptr },     { "rate", "5 %", nullptr },
        { "depth", "5 dB", nullptr },     { "output", "3 Hz", nullptr },   { "bloomon", "maybe", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " <- '" + c.text + "'");
        // knobFor throws when no knob has the parameter, so the switch must not be looked up
        // there.
        auto* knob = juce::String (c.id) == "bloomon" ? nullptr : &knobFor (c.id);
        // The switch has no knob; its field is reached as any control's.
        EditorMenus::Control control{ &parameter (c.id),
                                      knob != nullptr ? static_cast<juce::Component*> (knob) : editor.get(),
                                      knob != nullptr ? knob->valueTextArea() : juce::Rectangle<int> (0, 0, 80, 20),
                                      {} };
        const auto before = shown (c.id);
        // Counting starts before the field opens, so an edit sent merely by opening it would be
        // noticed too.
        GestureCount count (parameter (c.id));

        menus().openValueField (control);
        auto* field = menus().valueField();
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), before);
        // The current value is selected in full, so the first key typed replaces it.
        EXPECT_EQ (field->getHighlightedText(), before);
        field->setText (c.text, true);
        field->keyPressed (returnKey);

        if (c.shownAfter == nullptr)
        {
            EXPECT_EQ (shown (c.id), before);
            // None of the counts can be negative, so a sum of 0 means the host heard nothing at
            // all.
            EXPECT_EQ (count.begun + count.values + count.ended, 0);
            // An assertion and not an expectation: if Return had closed the field, the lines below
            // would use a pointer to a field that is gone.
            ASSERT_EQ (menus().valueField(), field);
            EXPECT_TRUE (field->isVisible());
            EXPECT_TRUE (field->isRefused());
            // The refused text is selected again, ready to be typed over.
            EXPECT_EQ (field->getHighlightedText(), c.text);
            // Escape then closes it with nothing changed.
            field->keyPressed (escapeKey);
            EXPECT_EQ (menus().valueField(), nullptr);
            EXPECT_EQ (shown (c.id), before);
        }
        else
        {
            EXPECT_EQ (shown (c.id), c.shownAfter);
            EXPECT_EQ (count.begun, 1);
            EXPECT_EQ (count.values, 1);
            EXPECT_EQ (count.ended, 1);
            EXPECT_EQ (menus().valueField(), nullptr);
        }
        // Puts the default back so that each row starts from the same value, whatever the row
        // before it set. The counts are already checked, so this change does not disturb them.
        parameter (c.id).setValueNotifyingHost (parameter (c.id).getDefaultValue());
    }
}

TEST_F (MenusFixture, theFieldAndTheDialogCarryScreenReaderNames)
{
    menus().openValueField (knobControl ("rate"));
    ASSERT_NE (menus().valueField(), nullptr);
    EXPECT_EQ (menus().valueField()->getTitle(), "Value of Rate");
    // The field is a child of the editor and not a window of its own; the name dialog is held to
    // the same rule in its own test.
    EXPECT_EQ (menus().valueField()->getParentComponent(), editor.get());
    menus().openSaveDialog();
    ASSERT_NE (menus().nameDialog(), nullptr);
    EXPECT_EQ (menus().nameDialog()->nameField().getTitle(), "Preset name");
}

TEST_F (MenusFixture, aTypedSplitKeepsItsDistanceFromItsNeighbours)
{
    // 100 Hz lies below the first split, yet it is accepted and moved to the nearest allowed place
    // instead of being refused.
    type (elementControl (1), "100 Hz");
    EXPECT_EQ (shown ("split2"), "300 Hz"); // 1.5 x split1 at 200 Hz
    // 5k is read as 5000 Hz and limited to 4000 / 1.5 = 2666.7 Hz, shown as 2.67 kHz.
    type (elementControl (1), "5k");
    EXPECT_EQ (shown ("split2"), "2.67 kHz"); // split3 at 4 kHz / 1.5
    type (elementControl (5), "40");
    EXPECT_EQ (shown ("amtmids"), "40%");
}

TEST_F (MenusFixture, resetToDefaultIsOneGesture)
{
    setPlain ("swirl", 0.9f);
    // Created after setPlain, so that the change made to prepare the test is not counted.
    GestureCount count (parameter ("swirl"));
    ASSERT_TRUE (choose (menus().makeControlMenu (knobControl ("swirl")), "Reset to default"));
    EXPECT_EQ (shown ("swirl"), "50%");
    // One begin, one value and one end add up to 3.
    EXPECT_EQ (count.begun + count.values + count.ended, 3);
}

//==============================================================================
TEST_F (MenusFixture, theNameDialogSavesRefusesAndAsksBeforeReplacing)
{
    menus().openSaveDialog();
    auto* dialog = menus().nameDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getParentComponent(), editor.get());
    EXPECT_EQ (dialog->getTitle(), "Save preset");

    // Refused: the reason, the dialog still open.
    dialog->nameField().setText ("Slow Swirl", true);
    // submit is called directly here and Return is pressed further down, so both ways of
    // confirming are used.
    dialog->submit();
    EXPECT_EQ (menus().nameDialog(), dialog);
    EXPECT_EQ (dialog->message(),
               juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9cSlow Swirl\xe2\x80\x9d is a factory preset.")));

    dialog->nameField().setText ("Wide Keys", true);
    dialog->nameField().keyPressed (returnKey);
    EXPECT_EQ (menus().nameDialog(), nullptr);
    // The file is named after the preset and lies directly in the user folder, which the save had
    // to create first.
    const auto file = processor.presetLibrary.getUserFolder().getChildFile ("Wide Keys.vstpreset");
    EXPECT_TRUE (file.existsAsFile());

    // The same name again asks first; a second Return replaces.
    setPlain ("mix", 0.9f);
    menus().openSaveDialog();
    // The earlier dialog closed when it saved, so the old pointer must not be used and the new
    // dialog is fetched.
    dialog = menus().nameDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->nameField().getText(), "Wide Keys");
    // The first submit only puts the same dialog into its asking state; the file is replaced by
    // the second.
    dialog->submit();
    EXPECT_TRUE (dialog->isAskingToReplace());
    EXPECT_EQ (menus().nameDialog(), dialog);
    dialog->submit();
    EXPECT_EQ (menus().nameDialog(), nullptr);
    // Reads the file back, because a closed dialog alone does not prove that the new settings were
    // written.
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto values =
        ParameterSnapshot::valuesInStateBlock (presets::stateBlockIn (presets::readPresetFile (bytes).componentState));
    ASSERT_TRUE (values.has_value());
    // Entry 6 is the mix. It was set to 0.9 after the first save, so a file left as it was would
    // hold the earlier value.
    EXPECT_FLOAT_EQ ((*values)[6], 0.9f);

    // Escape cancels.
    menus().openSaveDialog();
    dialog = menus().nameDialog();
    dialog->nameField().setText ("Never", true);
    dialog->nameField().keyPressed (escapeKey);
    EXPECT_EQ (menus().nameDialog(), nullptr);
    EXPECT_FALSE (processor.presetLibrary.getUserFolder().getChildFile ("Never.vstpreset").exists());
}

TEST_F (MenusFixture, abCompareFromTheMenu)
{
    // Depth is 30% in A and 70% in B. Returning to A must bring back 30%, and copying B to A while
    // A is active must show 70% at once.
    setPlain ("depth", 0.3f);
    ASSERT_TRUE (choose (menus().makeEditorMenu(), "Settings B"));
    setPlain ("depth", 0.7f);
    ASSERT_TRUE (choose (menus().makeEditorMenu(), "Settings A"));
    EXPECT_EQ (shown ("depth"), "30%");
    EXPECT_TRUE (describe (menus().makeEditorMenu()).contains ("  [x] Settings A"));
    ASSERT_TRUE (choose (menus().makeEditorMenu(), "Copy B to A"));
    EXPECT_EQ (shown ("depth"), "70%");
}

TEST_F (MenusFixture, aboutNamesTheProductItsLicenceAndVectorCode)
{
    ASSERT_TRUE (choose (menus().makeEditorMenu(), "About Ostrel Veruri"));
    ASSERT_NE (menus().messagePanel(), nullptr);
    const auto lines = menus().messagePanel()->getLines();
    // The version is written out here, so this line has to change together with the product's
    // version.
    EXPECT_EQ (lines[0], "Ostrel Veruri 0.5.2");
    EXPECT_EQ (lines[1], "by Tamrow Audio");
    EXPECT_EQ (lines[2], "Licence: GPL-3.0-or-later");
    EXPECT_TRUE (lines[3].startsWith ("Vector code: "));
    // Which name appears depends on the machine, so the part after ": " need only be one of the
    // five.
    EXPECT_TRUE (juce::StringArray ({ "AVX-512", "AVX2", "SSE4", "NEON", "plain C++" })
                     .contains (lines[3].fromFirstOccurrenceOf (": ", false, false)));
    menus().messagePanel()->keyPressed (escapeKey);
    EXPECT_EQ (menus().messagePanel(), nullptr);
}

TEST_F (MenusFixture, openPresetsFolderMakesItAndHandsItToTheFileManager)
{
    // SetUp only names the folder. Checking that it is absent makes sure the menu item is what
    // creates it.
    const auto folder = processor.presetLibrary.getUserFolder();
    ASSERT_FALSE (folder.exists());
    ASSERT_TRUE (choose (menus().makeEditorMenu(), "Open presets folder"));
    EXPECT_TRUE (folder.isDirectory());
    // The fixture replaces openInSystem with a recorder, so no file manager starts; equality with
    // a one-entry list also means it was called exactly once.
    EXPECT_EQ (opened, juce::StringArray (folder.getFullPathName()));
}

//==============================================================================
TEST_F (MenusFixture, zoomScalesTheWindowSharplyAndIsRememberedForEveryEditor)
{
    EXPECT_EQ (editor->getZoom(), 1.0f);
    EXPECT_TRUE (editor->getTransform().isIdentity());

    ASSERT_TRUE (choose (menus().makeEditorMenu(), "150 %"));
    EXPECT_EQ (editor->getZoom(), 1.5f);
    EXPECT_EQ (editor->getBounds().getWidth(), 996); // laid out as always, drawn larger
    // getBounds leaves the transform out and getBoundsInParent includes it: 996 x 1.5 = 1494 and
    // 570 x 1.5 = 855.
    EXPECT_EQ (editor->getBoundsInParent(), juce::Rectangle<int> (0, 0, 1494, 855));
    EXPECT_TRUE (describe (menus().makeEditorMenu()).contains ("  [x] 150 %"));

    // The host's content scale multiplies it.
    editor->setScaleFactor (2.0f);
    // 1.5 x 2 = 3, so 996 by 570 becomes 2988 by 1710.
    EXPECT_EQ (editor->getBoundsInParent(), juce::Rectangle<int> (0, 0, 2988, 1710));

    // A new editor, of this instance or another, opens at it.
    OstrelVeruriProcessor other;
    OstrelVeruriEditor otherEditor (other);
    EXPECT_EQ (otherEditor.getZoom(), 1.5f);
    // The host's factor of 2 belonged to the first editor alone; what is remembered is the zoom of
    // 1.5.
    EXPECT_EQ (otherEditor.getBoundsInParent(), juce::Rectangle<int> (0, 0, 1494, 855));

    // Its picture is drawn at that resolution, not enlarged: more detail
    // than the 100 % picture holds.
    juce::Image picture (juce::Image::ARGB, 1494, 855, true);
    {
        juce::Graphics g (picture);
        // paintEntireComponent draws in the editor's own coordinates without its transform, so the
        // transform is added here; otherwise the drawing would fill only 996 by 570 of the
        // picture.
        g.addTransform (otherEditor.getTransform());
        otherEditor.paintEntireComponent (g, false);
    }
    juce::Image plain (juce::Image::ARGB, 996, 570, true);
    {
        OstrelVeruriProcessor third;
        // Has to come before the editor is made, since an editor takes its zoom from the setting
        // when it opens.
        ZoomSetting::save (1.0f);
        OstrelVeruriEditor unzoomed (third);
        juce::Graphics g (plain);
        unzoomed.paintEntireComponent (g, false);
    }
    const auto enlarged = plain.rescaled (1494, 855, juce::Graphics::highResamplingQuality);
    int differing = 0;
    // Every third pixel each way gives 498 x 285 = 141930 samples, of which more than 1000 must
    // differ.
    for (int y = 0; y < 855; y += 3)
        for (int x = 0; x < 1494; x += 3)
            differing += picture.getPixelAt (x, y) != enlarged.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 1000);
}

TEST_F (MenusFixture, aMissingOrDamagedZoomSettingMeansOneHundredPercent)
{
    // An empty file, text that is not XML, a number that is not one of the menu's six zooms, and a
    // value that is not a number.
    for (const auto* contents :
         { "", "garbage", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"3.7\"/></PROPERTIES>",
           "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"nan\"/></PROPERTIES>" })
    {
        // SetUp removed the file and its folder may not exist yet, so the folder is made before
        // writing.
        ZoomSetting::file().getParentDirectory().createDirectory();
        ZoomSetting::file().replaceWithText (contents);
        OstrelVeruriProcessor other;
        OstrelVeruriEditor fresh (other);
        EXPECT_EQ (fresh.getZoom(), 1.0f) << contents;
        EXPECT_TRUE (fresh.getTransform().isIdentity());
    }

    // The same XML with a zoom the menu offers is accepted, which shows that 3.7 and nan were
    // turned down for their value and not for the file's form.
    ZoomSetting::file().replaceWithText (
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"1.75\"/></PROPERTIES>");
    EXPECT_EQ (ZoomSetting::load(), 1.75f);
}
TEST_F (MenusFixture, anItemChosenAsTheEditorClosesDoesNothing)
{
    // The action comes as a message, which may arrive after the host closed the window.
    const auto menu = menus().makeEditorMenu();
    // Both menus are built while the editor lives and are kept past its end, so their actions have
    // to notice by themselves that it has gone.
    const auto controlMenu = menus().makeControlMenu (elementControl (1));
    editor.reset();
    // choose returns true once it has found an enabled item and run its action, so these lines
    // show that the actions ran and returned.
    EXPECT_TRUE (choose (menu, "Next preset"));
    EXPECT_TRUE (choose (menu, "About Ostrel Veruri"));
    EXPECT_TRUE (choose (controlMenu, "Reset to default"));
    // The name is still empty, so "Next preset" loaded nothing into the processor, which outlives
    // the editor.
    EXPECT_EQ (processor.presetLibrary.lastLoadedName(), "");
}

TEST_F (MenusFixture, theManualIsFoundBesideTheBundleOrProgramItCameWith)
{
    const auto folder = scratch.getFile().getChildFile ("Ostrel Veruri 0.5.2");
    const auto manual = folder.getChildFile ("Ostrel Veruri Manual.html");
    ASSERT_TRUE (folder.getChildFile ("Ostrel Veruri.vst3/Contents/x86_64-linux").createDirectory());
    ASSERT_TRUE (manual.replaceWithText ("<html></html>"));

    // None of these modules exists on disk, so the search has to go by the path. The manual lies
    // beside the bundle: three folders up from the VST3 binaries, one up from the LV2 library, and
    // in the program's own folder.
    for (const auto* module : { "Ostrel Veruri.vst3/Contents/x86_64-linux/Ostrel Veruri.so",
                                "Ostrel Veruri.vst3/Contents/x86_64-win/Ostrel Veruri.vst3",
                                "Ostrel Veruri.lv2/libOstrel Veruri.so", "Ostrel Veruri" })
        EXPECT_EQ (EditorMenus::manualFor (folder.getChildFile (module)), manual) << module;

    // Without it only the package's copy, where one is installed, is found.
    manual.deleteFile();
    // The result depends on whether the package is installed on the machine, so both outcomes are
    // accepted.
    const auto found = EditorMenus::manualFor (folder.getChildFile ("Ostrel Veruri.lv2/libOstrel Veruri.so"));
    EXPECT_TRUE (found == juce::File() || found == juce::File ("/usr/share/doc/ostrel-veruri/manual.html"))
        << found.getFullPathName();
}
} // namespace
