#pragma once

#include "editor/Typography.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

// The knob's dial. The popup-menu click (the right button, or the
// framework's popup modifier) asks for the knob's menu instead of starting a
// drag; every other gesture is the slider's own.
class KnobSlider final : public juce::Slider
{
public:
    std::function<void (const juce::MouseEvent&)> onPopupMenuClick;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    bool inPopupClick = false;
};

// A rotary control for one host parameter: the knob itself (a child slider
// drawn by the look and feel), a caption above and the value text below.
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& caption,
          bool isLarge, juce::Colour accent);
    ~Knob () override;

    void paint (juce::Graphics& g) override;
    void resized () override;

    // The knob is what takes keyboard focus and what a screen reader meets:
    // a slider titled with the parameter's name, its tooltip as help, its
    // value as the knob shows it. The keys of ParameterAccess move it.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler () override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    // True while the knob has focus that came from the Tab key: then, and only
    // then, it shows a ring in the accent colour.
    bool showsFocusRing () const noexcept { return focusRing; }

    void updateValueText ();
    const juce::String& getValueText () const noexcept { return valueText; }

    KnobSlider slider;

    // Asked for the knob's menu: at the mouse's screen position after a popup
    // click, or without one for Shift+F10 while the knob has the keyboard.
    std::function<void (std::optional<juce::Point<int>> screenPosition)> onMenuRequest;
    void mouseDown (const juce::MouseEvent& e) override;

    juce::RangedAudioParameter* getParameter () const noexcept { return parameter; }
    // Where the value text is drawn, for a value field over it.
    juce::Rectangle<int> valueTextArea () const;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    juce::String label;
    juce::String valueText;
    juce::Colour labelColour;

public:
    // The owner may change it (then call resized); 25 large, 15 small.
    float radius = 15.0f;

private:
    // Caption and value laid out for the current bounds and value, so a
    // repaint only draws their glyphs.
    void layOutTexts ();

    bool large = false;
    Typography::TextLine captionLine;
    Typography::TextLine valueLine;
    bool focusRing = false;
    juce::Point<float> laidOutCentre{ -1.0f, -1.0f };
    float laidOutRadius = 0.0f;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
