#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A short message over the editor (the About box, what a paste found), read
// by screen readers as a dialog; OK, Return or Escape closes it.
class MessagePanel final : public juce::Component
{
public:
    MessagePanel (const juce::String& title, const juce::StringArray& lines, std::function<void()> close);

    void paint (juce::Graphics& g) override;
    void resized () override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler () override;

    const juce::StringArray& getLines () const noexcept { return lines; }
    juce::Button& okButton () noexcept { return ok; }
    void dismiss ();

private:
    juce::String heading;
    juce::StringArray lines;
    std::function<void()> closePanel;
    juce::TextButton ok{ "OK" };
    bool closed = false;
};
