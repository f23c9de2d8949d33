#pragma once

#include "controls/PromptField.h"

#include <functional>

// A text field over a control for typing its value, holding the value as the
// control shows it, all selected. Return hands the text to `take`: when it is
// no value the field stays, outlined in the warning colour with its text
// selected; else it closes. Escape, or the field losing the keyboard, closes
// it with nothing changed.
class ValueField final : public PromptField
{
public:
    ValueField (const juce::String& parameterName, const juce::String& shownValue,
                std::function<bool (const juce::String& text)> take, std::function<void()> close);

private:
    void submit ();
    void finish ();

    std::function<bool (const juce::String&)> takeText;
    std::function<void()> closeField;
    bool finished = false;
};
