#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A text field of the editor's menus. Return and Escape act at once, not
// through a posted message, so what they do happens before any other event
// reaches the plug-in. Text the plug-in refused is outlined in the warning
// colour (the look and feel asks isRefused) until it is edited.
class PromptField : public juce::TextEditor, private juce::TextEditor::Listener
{
public:
    PromptField();
    ~PromptField() override;

    std::function<void()> onReturn, onEscape;

    bool keyPressed (const juce::KeyPress& key) override;

    // Outlines the field and selects its text, for typing again.
    void markRefused ();
    bool isRefused () const noexcept { return refused; }
    static bool isRefused (const juce::TextEditor& field);

private:
    void textEditorTextChanged (juce::TextEditor&) override;

    bool refused = false;
};
