#include "common/ComponentTestHelpers.h"
#include "controls/BandDisplay.h"
#include "controls/Knob.h"
#include "editor/PluginEditor.h"
#include "editor/ZoomSetting.h"
#include "presets/PresetFile.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

// Menus shown for real need the displays a window system reports: these
// run under a virtual X display.

namespace
{
// A menu as text: an item per line, "---" for a separator, "> name" for a
// submenu with its items indented, "[x] " before a ticked item and "(off) "
// before a disabled one.
juce::StringArray describe (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add (indent + "---");
        else if (item.subMenu != nullptr)
        {
            lines.add (indent + "> " + item.text);
            lines.addArray (describe (*item.subMenu, indent + "  "));
        }
        else
            lines.add (indent + (item.isTicked ? "[x] " : "") + (item.isEnabled ? "" : "(off) ") + item.text);
    }
    return lines;
}

// Chooses an item by its text, searching submenus, as a click on it would.
bool choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (const auto& item = it.getItem(); item.text == text && item.action != nullptr && item.isEnabled)
        {
            item.action();
            return true;
        }
    return false;
}

class GestureCount final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCount (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCount() override { parameter.removeListener (this); }
    int begun = 0, ended = 0, values = 0;

private:
    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
    juce::AudioProcessorParameter& parameter;
};

const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey);
const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

struct MenusFixture : ::testing::Test
{
    juce::TemporaryFile scratch;
    OstrelVeruriProcessor processor;
    std::unique_ptr<OstrelVeruriEditor> editor;
    juce::StringArray opened;

    void SetUp () override
    {
        ZoomSetting::file().deleteFile();
        processor.presetLibrary.setUserFolder (scratch.getFile().getChildFile ("presets"));
        openEditor();
    }

    void TearDown () override
    {
        editor.reset();
        ZoomSetting::file().deleteFile();
        scratch.getFile().deleteRecursively();
    }

    void openEditor ()
    {
        editor = std::make_unique<OstrelVeruriEditor> (processor);
        editor->getMenus().openInSystem = [this] (const juce::File& f)
        {
            opened.add (f.getFullPathName());
            return true;
        };
    }

    EditorMenus& menus () { return editor->getMenus(); }
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
    juce::String shown (const char* id) { return parameter (id).getCurrentValueAsText(); }
    void setPlain (const char* id, float value)
    {
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
    }

    template <typename Type> std::vector<Type*> all ()
    {
        std::vector<Type*> found;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (auto* typed = dynamic_cast<Type*> (&c))
                found.push_back (typed);
            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (*editor);
        return found;
    }

    Knob& knobFor (const char* id)
    {
        for (auto* knob : all<Knob>())
            if (knob->getParameter() == &parameter (id))
                return *knob;
        throw std::logic_error ("no knob");
    }

    BandDisplay& display () { return *all<BandDisplay>().front(); }

    EditorMenus::Control knobControl (const char* id)
    {
        auto& knob = knobFor (id);
        return { knob.getParameter(), &knob, knob.valueTextArea(), {} };
    }

    EditorMenus::Control elementControl (int index)
    {
        auto& d = display();
        return { d.elementParameter (index), &d.element (index), d.element (index).getLocalBounds(),
                 [&d, index] (float v) { return d.limitElementValue (index, v); } };
    }

    // The value field of a control, typed into and confirmed with Return.
    ValueField& type (const EditorMenus::Control& control, const juce::String& text)
    {
        menus().openValueField (control);
        auto* field = menus().valueField();
        if (field == nullptr)
            throw std::logic_error ("no value field");
        field->setText (text, true);
        field->keyPressed (returnKey);
        return *field;
    }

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
TEST_F (MenusFixture, thePopupClickOpensAMenuInsteadOfADragAndShiftF10Too)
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

TEST_F (MenusFixture, copyAndPasteRoundTripThroughTheClipboard)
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

} // namespace
