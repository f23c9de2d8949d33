#pragma once

#include "controls/BandDisplay.h"

// One thing of the band display that the keyboard and a screen reader move:
// a split (index 0–2) or a band amount (3–6). It covers the display, paints
// nothing and lets every mouse event through to it.
class BandDisplay::Element final : public juce::Component
{
public:
    Element (BandDisplay& owner, int index);

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler () override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    juce::RangedAudioParameter& parameter () const;
    juce::String valueText () const;
    float constrain (float normalised) const;

    BandDisplay& display;
    const int index;
};
