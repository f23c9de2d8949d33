#include "MenusFixture.h"

// Menus shown for real need the displays a window system reports: these
// run under a virtual X display.
namespace
{
using namespace menus_test;

struct ShownMenusFixture : MenusFixture
{
    // Whether a menu is open as a child of the editor (it is then closed).
    bool closeShownMenu ()
    {
        const auto childrenWithMenu = editor->getNumChildComponents();
        const auto closed = juce::PopupMenu::dismissAllActiveMenus();
        return closed && childrenWithMenu > childrenBefore;
    }
    int childrenBefore = 0;

    void reopen ()
    {
        openEditor();
        childrenBefore = editor->getNumChildComponents();
    }
};

//==============================================================================
TEST_F (ShownMenusFixture, thePopupClickOpensAMenuInsteadOfADragAndShiftF10Too)
{
    childrenBefore = editor->getNumChildComponents();
    auto& knob = knobFor ("depth");
    GestureCount count (parameter ("depth"));
    const auto centre = knob.slider.getLocalBounds().getCentre().toFloat();
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    knob.slider.mouseDown (makeMouseEvent (knob.slider, centre, centre, right));
    knob.slider.mouseDrag (makeMouseEvent (knob.slider, centre.translated (0, -40), centre, right, 1, true));
    knob.slider.mouseUp (makeMouseEvent (knob.slider, centre.translated (0, -40), centre, right));
    EXPECT_EQ (count.begun + count.values + count.ended, 0);
    EXPECT_TRUE (closeShownMenu());

    // A left drag still drags.
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    knob.slider.mouseDown (makeMouseEvent (knob.slider, centre, centre, left));
    knob.slider.mouseDrag (makeMouseEvent (knob.slider, centre.translated (0, -40), centre, left, 1, true));
    knob.slider.mouseUp (makeMouseEvent (knob.slider, centre.translated (0, -40), centre, left));
    EXPECT_EQ (count.begun, 1);
    EXPECT_EQ (count.ended, 1);

    // Each check on an editor of its own: a closed menu's window goes later.
    reopen();
    EXPECT_TRUE (
        knobFor ("depth").keyPressed (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (closeShownMenu());

    // On the band display: a split's menu on the divider, no drag; the
    // scale strip below the plot gives the editor's menu.
    reopen();
    auto& d = display();
    GestureCount splitCount (parameter ("split1"));
    const juce::Point<float> onDivider (d.xForFrequency (200.0f), d.plotArea().getCentreY());
    EXPECT_EQ (d.elementAt (onDivider), 0);
    EXPECT_EQ (d.elementAt ({ d.xForFrequency (2000.0f), d.plotArea().getCentreY() }), 5);
    EXPECT_EQ (d.elementAt ({ d.xForFrequency (200.0f), d.plotArea().getBottom() + 5.0f }), -1);
    d.mouseDown (makeMouseEvent (d, onDivider, onDivider, right));
    d.mouseDrag (makeMouseEvent (d, onDivider.translated (50, 0), onDivider, right, 1, true));
    d.mouseUp (makeMouseEvent (d, onDivider.translated (50, 0), onDivider, right));
    EXPECT_EQ (splitCount.begun + splitCount.values + splitCount.ended, 0);
    EXPECT_TRUE (closeShownMenu());

    // Where no control is, the editor's own menu.
    reopen();
    const juce::Point<float> inHeader (300.0f, 40.0f);
    editor->mouseDown (makeMouseEvent (*editor, inHeader, inHeader, right));
    EXPECT_TRUE (closeShownMenu());
}

TEST_F (ShownMenusFixture, copyAndPasteRoundTripThroughTheClipboard)
{
    setPlain ("rate", 2.5f);
    setPlain ("split3", 7000.0f);
    ASSERT_TRUE (choose (menus().makeEditorMenu(), "Copy settings"));
    const auto copied = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (copied.contains ("rate=2.5 Hz\n"));

    OstrelVeruriProcessor other;
    OstrelVeruriEditor otherEditor (other);
    ASSERT_TRUE (choose (otherEditor.getMenus().makeEditorMenu(), "Paste settings"));
    EXPECT_EQ (ParameterSnapshot::settingsText (other.apvts), copied);
    EXPECT_EQ (otherEditor.getMenus().messagePanel(), nullptr);

    juce::SystemClipboard::copyTextToClipboard ("nothing useful");
    ASSERT_TRUE (choose (otherEditor.getMenus().makeEditorMenu(), "Paste settings"));
    ASSERT_NE (otherEditor.getMenus().messagePanel(), nullptr);
    EXPECT_EQ (otherEditor.getMenus().messagePanel()->getLines()[0], "The clipboard holds no settings to paste.");
}

TEST_F (ShownMenusFixture, theKeyboardGoesBackToTheControlThatHeldIt)
{
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& knob = knobFor ("depth");
    knob.grabKeyboardFocus();
    ASSERT_TRUE (knob.hasKeyboardFocus (false));

    menus().openValueField (knobControl ("depth"));
    ASSERT_NE (menus().valueField(), nullptr);
    EXPECT_TRUE (menus().valueField()->hasKeyboardFocus (false));
    menus().valueField()->keyPressed (returnKey); // the shown value, taken as it is
    EXPECT_EQ (menus().valueField(), nullptr);
    EXPECT_TRUE (knob.hasKeyboardFocus (false));

    menus().openSaveDialog();
    EXPECT_TRUE (menus().nameDialog()->nameField().hasKeyboardFocus (false));
    // Tab walks the dialog: the field, Save, Cancel (through the window, as keys come).
    ASSERT_NE (editor->getPeer(), nullptr);
    editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    auto* onButton = dynamic_cast<juce::TextButton*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (onButton, nullptr);
    EXPECT_EQ (onButton->getButtonText(), "Save");
    EXPECT_TRUE (menus().nameDialog()->isParentOf (onButton));
    menus().nameDialog()->nameField().grabKeyboardFocus();
    menus().nameDialog()->nameField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (knob.hasKeyboardFocus (false));
    editor->removeFromDesktop();
}
} // namespace
