#pragma once

#include "controls/PromptField.h"

#include <functional>

// The dialog that names a preset to save. Its name field holds the keyboard
// when it opens; Return saves, Escape cancels, Tab walks field and buttons. A
// name the library refuses leaves the dialog open with the reason; an
// existing user preset's name asks before replacing.
class NameDialog final : public juce::Component
{
public:
    struct Library
    {
        std::function<juce::String (const juce::String& name)> problemWith; // empty when the name can be saved
        std::function<bool (const juce::String& name)> exists;
        std::function<juce::String (const juce::String& name)> save; // empty when saved, else why not
    };

    NameDialog (Library library, std::function<void()> close);

    void paint (juce::Graphics& g) override;
    void resized () override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler () override;

    // Press Save (or Return in the field).
    void submit ();
    void cancel ();

    PromptField& nameField () noexcept { return field; }
    const juce::String& message () const noexcept { return messageText; }
    bool isAskingToReplace () const noexcept { return askingToReplace; }

    static constexpr int width = 340;
    static constexpr int height = 150;

private:
    void showMessage (const juce::String& text, bool isWarning);

    Library library;
    std::function<void()> closeDialog;
    PromptField field;
    juce::TextButton saveButton{ "Save" };
    juce::TextButton cancelButton{ "Cancel" };
    juce::String messageText;
    bool messageIsWarning = false;
    bool askingToReplace = false;
    bool closed = false;
};
