#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A panel as a screen reader meets it: a group titled with the panel's title,
// over the panel's area. It paints nothing and lets the mouse through.
class PanelGroup final : public juce::Component
{
public:
    explicit PanelGroup (const juce::String& title)
    {
        setTitle (title);
        setInterceptsMouseClicks (false, false);
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler () override
    {
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
    }
};
