#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text button that toggles (the Bloom switch): for screen readers a
// toggle button with its on/off state, and Space presses it as Return does.
// Its focus ring lies outside its bounds, so its owner draws it: told when
// focus from the Tab key comes and goes.
class SwitchButton final : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler () override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    bool showsFocusRing () const noexcept { return focusRing; }
    std::function<void ()> onFocusRingChange;

private:
    void setFocusRing (bool shown);

    bool focusRing = false;
};
