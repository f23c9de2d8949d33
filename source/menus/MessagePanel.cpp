/*
 * Shows a title and lines of text above a button, and closes through a callback supplied by its
 * owner. The button, Escape and Return all lead to dismiss, which runs that callback once at most.
 */
#include "menus/MessagePanel.h"
#include "menus/OverlayPanel.h"

#include "editor/Palette.h"
#include "editor/Typography.h"

namespace
{
constexpr int lineHeight = 17;
}

MessagePanel::MessagePanel (const juce::String& title, const juce::StringArray& linesToShow,
                            std::function<void()> close) :
    heading (title),
    lines (linesToShow), closePanel (std::move (close))
{
    setTitle (title);
    setDescription (lines.joinIntoString (" "));
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    ok.setWantsKeyboardFocus (true);
    ok.onClick = [this] { dismiss(); };
    addAndMakeVisible (ok);
    // The 74 is 36 above the text, 22 for the button and 16 below it. Two lines give 108: the text
    // ends at 70, exactly where resized puts the button's top.
    setSize (360, 74 + lineHeight * lines.size());
}

void MessagePanel::dismiss()
{
    if (closed)
        return;
    // Set before the call, so a dismiss arriving while the callback runs returns early.
    closed = true;
    closePanel();
}

bool MessagePanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey || key == juce::KeyPress::returnKey)
    {
        dismiss();
        return true;
    }
    return false;
}

void MessagePanel::resized()
{
    ok.setBounds (getWidth() - 16 - 76, getHeight() - 16 - 22, 76, 22);
}

void MessagePanel::paint (juce::Graphics& g)
{
    paintOverlayPanel (g, getLocalBounds().toFloat(), heading);

    g.setColour (Palette::text);
    g.setFont (Typography::makeFont (11.5f, Typography::regular, 0.0f));
    for (int i = 0; i < lines.size(); ++i)
        g.drawText (lines[i], 16, 36 + i * lineHeight, getWidth() - 32, lineHeight, juce::Justification::centredLeft);
}

std::unique_ptr<juce::AccessibilityHandler> MessagePanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::dialogWindow);
}
