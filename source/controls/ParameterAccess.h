#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

// A parameter moved from the keyboard or by assistive technology: in steps of
// its normalised travel (so a skewed range moves evenly along its scale), and
// always as one host gesture, so undo and automation recording see it as they
// see a mouse edit.
namespace ParameterAccess
{
// Keeps a target normalised value within what the control allows (the splits
// keep their distance from their neighbours); the identity for most.
using Constraint = std::function<float (float normalised)>;

// Sets the normalised value as one gesture: begin, value, end.
void setAsGesture (juce::RangedAudioParameter& parameter, float normalised);

// Where a key moves the parameter: the arrows by 1/100 of the travel, Page Up
// and Page Down by 1/10, Home and End to the ends, Delete and Backspace to the
// default. Empty for any other key, or with a modifier held, so the key goes
// on to the host.
std::optional<float> valueForKey (const juce::RangedAudioParameter& parameter, const juce::KeyPress& key);

// Shift+F10, which asks for the menu of whatever holds the keyboard.
inline bool isMenuKey (const juce::KeyPress& key)
{
    return key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0);
}

// Applies a key to the parameter; false when the key is not one of those.
bool applyKey (juce::RangedAudioParameter& parameter, const juce::KeyPress& key, const Constraint& constraint = {});

// What a screen reader reads and sets: the normalised value in steps of
// 1/100, shown as the control shows it.
class ValueInterface final : public juce::AccessibilityValueInterface
{
public:
    ValueInterface (juce::RangedAudioParameter& parameterToShow, std::function<juce::String ()> textToShow,
                    Constraint constraintToUse = {});

    bool isReadOnly () const override { return false; }
    double getCurrentValue () const override;
    juce::String getCurrentValueAsString () const override;
    void setValue (double newValue) override;
    void setValueAsString (const juce::String& newValue) override;
    AccessibleValueRange getRange () const override;

private:
    juce::RangedAudioParameter& parameter;
    std::function<juce::String ()> text;
    Constraint constraint;
};
} // namespace ParameterAccess
