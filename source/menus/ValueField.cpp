#include "menus/ValueField.h"

#include "editor/Typography.h"

ValueField::ValueField (const juce::String& parameterName, const juce::String& shownValue,
                        std::function<bool (const juce::String&)> take, std::function<void()> close) :
    juce::TextEditor ("value"),
    takeText (std::move (take)), closeField (std::move (close))
{
    setTitle ("Value of " + parameterName);
    setDescription ("Type a value and press Return; Escape leaves it as it was.");
    setFont (Typography::makeFont (12.0f, Typography::regular, 0.0f));
    setJustification (juce::Justification::centred);
    setIndents (4, 3);
    setSelectAllWhenFocused (true);
    setEscapeAndReturnKeysConsumed (true);
    setText (shownValue, false);
    selectAll();

    onFocusLost = [this] { finish(); };
    onTextChange = [this]
    {
        if (isRefused())
        {
            getProperties().set ("refused", false);
            repaint();
        }
    };
}

bool ValueField::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
    {
        submit();
        return true;
    }
    if (key == juce::KeyPress::escapeKey)
    {
        finish();
        return true;
    }
    return juce::TextEditor::keyPressed (key);
}

bool ValueField::isRefused() const
{
    return (bool) getProperties()["refused"];
}

void ValueField::submit()
{
    if (finished)
        return;

    if (takeText (getText()))
    {
        finish();
        return;
    }

    getProperties().set ("refused", true);
    selectAll();
    repaint();
}

void ValueField::finish()
{
    if (finished)
        return;
    finished = true;
    closeField();
}
