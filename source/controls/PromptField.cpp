/*
 * A text editor that passes Return and Escape straight to its callbacks and shows a refusal until
 * the next edit: as its own listener it hears the text change and drops the mark.
 */
#include "controls/PromptField.h"

PromptField::PromptField()
{
    setEscapeAndReturnKeysConsumed (true);
    addListener (this);
}

PromptField::~PromptField()
{
    removeListener (this);
}

bool PromptField::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey && onReturn)
    {
        onReturn();
        return true;
    }
    if (key == juce::KeyPress::escapeKey && onEscape)
    {
        onEscape();
        return true;
    }
    // Return or Escape without a callback lands here too, and the base class consumes it.
    return juce::TextEditor::keyPressed (key);
}

void PromptField::markRefused()
{
    refused = true;
    selectAll();
    repaint();
}

bool PromptField::isRefused (const juce::TextEditor& field)
{
    const auto* prompt = dynamic_cast<const PromptField*> (&field);
    return prompt != nullptr && prompt->isRefused();
}

void PromptField::textEditorTextChanged (juce::TextEditor&)
{
    if (refused)
    {
        refused = false;
        repaint();
    }
}
