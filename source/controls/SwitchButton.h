#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text button that toggles (the Bloom switch): for screen readers a
// toggle button with its on/off state, and Space presses it as Return does.
class SwitchButton final : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler () override;
    bool keyPressed (const juce::KeyPress& key) override;
};
