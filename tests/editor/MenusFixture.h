#pragma once

// The editor of a processor with its menus, for tests: menus as text, items
// chosen as a click chooses them, and what the host hears of a parameter.
#include "common/ComponentTestHelpers.h"
#include "common/ParameterGestures.h"
#include "controls/BandDisplay.h"
#include "controls/Knob.h"
#include "editor/PluginEditor.h"
#include "editor/ZoomSetting.h"
#include "presets/PresetFile.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace menus_test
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

    // As the editor hands them to its menus.
    EditorMenus::Control knobControl (const char* id) { return editor->controlOf (knobFor (id)); }
    EditorMenus::Control elementControl (int index) { return editor->controlOfElement (index); }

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
};
} // namespace menus_test
