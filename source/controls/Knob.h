#pragma once

#include "editor/Typography.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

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

    void updateValueText ();
    const juce::String& getValueText () const noexcept { return valueText; }

    juce::Slider slider;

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
    juce::Point<float> captionCentre;
    float captionRadius = 0.0f;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
