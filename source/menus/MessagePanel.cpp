#include "menus/MessagePanel.h"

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
    setSize (360, 74 + lineHeight * lines.size());
}

void MessagePanel::dismiss()
{
    if (closed)
        return;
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
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette::panelDeep);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (Palette::bloom.withAlpha ((juce::uint8) 0x59));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    g.setColour (Palette::textBright);
    Typography::drawText (g, heading.toUpperCase(), Typography::makeFont (10.0f, Typography::medium, 0.16f), 16.0f,
                          26.0f, juce::Justification::left);

    g.setColour (Palette::text);
    g.setFont (Typography::makeFont (11.5f, Typography::regular, 0.0f));
    for (int i = 0; i < lines.size(); ++i)
        g.drawText (lines[i], 16, 36 + i * lineHeight, getWidth() - 32, lineHeight, juce::Justification::centredLeft);
}

std::unique_ptr<juce::AccessibilityHandler> MessagePanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::dialogWindow);
}
