/*
 * Keeps a typed value open until it is taken or given up. Return goes through submit(), which
 * closes the field only when takeText accepts the text, while Escape and loss of focus go straight
 * to finish().
 */
#include "menus/ValueField.h"

#include "editor/Typography.h"

ValueField::ValueField (const juce::String& parameterName, const juce::String& shownValue,
                        std::function<bool (const juce::String&)> take, std::function<void()> close) :
    takeText (std::move (take)),
    closeField (std::move (close))
{
    setTitle ("Value of " + parameterName);
    setDescription ("Type a value and press Return; Escape leaves it as it was.");
    setFont (Typography::makeFont (12.0f, Typography::regular, 0.0f));
    setJustification (juce::Justification::centred);
    setIndents (4, 3);
    setSelectAllWhenFocused (true);
    setText (shownValue, false);
    selectAll();

    onReturn = [this] { submit(); };
    onEscape = [this] { finish(); };
    onFocusLost = [this] { finish(); };
}

void ValueField::submit()
{
    if (finished)
        return;

    if (takeText (getText()))
        finish();
    else
        markRefused();
}

void ValueField::finish()
{
    if (finished)
        return;
    // Set before closeField, since removing a focused field can fire onFocusLost and come back
    // here.
    finished = true;
    closeField();
}
