/*
 * Takes a name from the field and hands it to the three library callbacks, staying open until a
 * save succeeds or the user cancels. Button clicks and the field's Return and Escape all end in
 * submit() or cancel(), which share the closed flag so that closeDialog runs once at most. A name
 * that already exists needs a second submit(); askingToReplace carries the open question from the
 * first call to the next.
 */
#include "menus/NameDialog.h"
#include "menus/OverlayPanel.h"

#include "editor/Palette.h"
#include "editor/Typography.h"

namespace
{
juce::String quoted (const juce::String& name)
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name +
           juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
}
} // namespace

NameDialog::NameDialog (Library libraryToUse, std::function<void()> close) :
    library (std::move (libraryToUse)), closeDialog (std::move (close))
{
    setTitle ("Save preset");
    setDescription ("Name the preset and press Return to save it; Escape cancels.");
    setWantsKeyboardFocus (false);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    field.setTitle ("Preset name");
    field.setFont (Typography::makeFont (13.0f, Typography::regular, 0.0f));
    field.setIndents (6, 5);
    field.onReturn = [this] { submit(); };
    field.onEscape = [this] { cancel(); };
    // An edit withdraws a pending question, because consent to replace one name must not pass to
    // another: if "Bass" has asked and the text becomes "Lead", the next Return checks "Lead" from
    // the start.
    field.onTextChange = [this]
    {
        askingToReplace = false;
        saveButton.setButtonText ("Save");
        showMessage ({}, false);
    };
    addAndMakeVisible (field);

    for (auto* button : { &saveButton, &cancelButton })
    {
        button->setWantsKeyboardFocus (true);
        addAndMakeVisible (*button);
    }
    saveButton.onClick = [this] { submit(); };
    cancelButton.onClick = [this] { cancel(); };
    field.setExplicitFocusOrder (1);
    saveButton.setExplicitFocusOrder (2);
    cancelButton.setExplicitFocusOrder (3);

    setSize (width, height);
}

void NameDialog::showMessage (const juce::String& text, bool isWarning)
{
    messageText = text;
    messageIsWarning = isWarning;
    repaint();
    // JUCE gives no handler while the component has no window. Empty text only clears the line, so
    // it is not announced.
    if (auto* handler = getAccessibilityHandler(); handler != nullptr && text.isNotEmpty())
        handler->postAnnouncement (text, juce::AccessibilityHandler::AnnouncementPriority::high);
}

void NameDialog::submit()
{
    if (closed)
        return;
    const auto name = field.getText();

    // Runs on every press, including the one that confirms a replacement.
    if (const auto problem = library.problemWith (name); problem.isNotEmpty())
    {
        field.markRefused();
        showMessage (problem, true);
        return;
    }

    if (! askingToReplace && library.exists (name))
    {
        askingToReplace = true;
        saveButton.setButtonText ("Replace");
        showMessage (quoted (name) + " exists. Press Replace (or Return) to overwrite it.", true);
        return;
    }

    // A failed save drops the consent too, so the next press asks again if the name still exists.
    if (const auto failure = library.save (name); failure.isNotEmpty())
    {
        askingToReplace = false;
        saveButton.setButtonText ("Save");
        showMessage (failure, true);
        return;
    }

    // Set before the call, so a submit() or cancel() arriving while it runs returns at once.
    closed = true;
    closeDialog();
}

void NameDialog::cancel()
{
    if (closed)
        return;
    closed = true;
    closeDialog();
}

// JUCE passes keys a focused button does not use up to its parent, so Escape on a button arrives
// here; the field reports its own through onEscape.
bool NameDialog::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        cancel();
        return true;
    }
    return false;
}

void NameDialog::resized()
{
    field.setBounds (16, 40, getWidth() - 32, 26);
    // Placed from the bottom right corner: at 340 by 150, Cancel starts at x 248 and Save at 162,
    // both at y 112, just below the message box that ends at 106.
    cancelButton.setBounds (getWidth() - 16 - 76, getHeight() - 16 - 22, 76, 22);
    saveButton.setBounds (cancelButton.getX() - 10 - 76, cancelButton.getY(), 76, 22);
}

void NameDialog::paint (juce::Graphics& g)
{
    paintOverlayPanel (g, getLocalBounds().toFloat(), getTitle());

    if (messageText.isNotEmpty())
    {
        g.setColour (messageIsWarning ? Palette::warning : Palette::textDim);
        g.setFont (Typography::makeFont (11.0f, Typography::regular, 0.0f));
        g.drawFittedText (messageText, juce::Rectangle<int> (16, 72, getWidth() - 32, 34), juce::Justification::topLeft,
                          2, 1.0f);
    }
}

std::unique_ptr<juce::AccessibilityHandler> NameDialog::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::dialogWindow);
}
