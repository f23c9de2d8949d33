#include "controls/ParameterAccess.h"

namespace ParameterAccess
{
namespace
{
constexpr float arrowStep = 0.01f;
constexpr float pageStep = 0.1f;

float constrained (const Constraint& constraint, float normalised)
{
    normalised = juce::jlimit (0.0f, 1.0f, normalised);
    return constraint != nullptr ? juce::jlimit (0.0f, 1.0f, constraint (normalised)) : normalised;
}
} // namespace

void setAsGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture ();
    parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    parameter.endChangeGesture ();
}

std::optional<float> valueForKey (const juce::RangedAudioParameter& parameter, const juce::KeyPress& key)
{
    if (key.getModifiers ().isAnyModifierKeyDown ())
        return {};

    const auto now = parameter.getValue ();
    const auto code = key.getKeyCode ();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        return now + arrowStep;
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        return now - arrowStep;
    if (code == juce::KeyPress::pageUpKey)
        return now + pageStep;
    if (code == juce::KeyPress::pageDownKey)
        return now - pageStep;
    if (code == juce::KeyPress::homeKey)
        return 0.0f;
    if (code == juce::KeyPress::endKey)
        return 1.0f;
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        return parameter.getDefaultValue ();

    return {};
}

bool applyKey (juce::RangedAudioParameter& parameter, const juce::KeyPress& key, const Constraint& constraint)
{
    const auto target = valueForKey (parameter, key);
    if (! target.has_value ())
        return false;

    // The default is where a double-click puts the control: no constraint.
    // A key that changes nothing (Up at the top) sends no empty edit.
    const auto isReset = key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey);
    const auto value = isReset ? *target : constrained (constraint, *target);
    if (value != parameter.getValue ())
        setAsGesture (parameter, value);
    return true;
}

ValueInterface::ValueInterface (juce::RangedAudioParameter& parameterToShow, std::function<juce::String ()> textToShow,
                                Constraint constraintToUse) :
    parameter (parameterToShow), text (std::move (textToShow)), constraint (std::move (constraintToUse))
{
}

double ValueInterface::getCurrentValue () const
{
    return parameter.getValue ();
}

juce::String ValueInterface::getCurrentValueAsString () const
{
    return text != nullptr ? text () : parameter.getCurrentValueAsText ();
}

void ValueInterface::setValue (double newValue)
{
    setAsGesture (parameter, constrained (constraint, (float) newValue));
}

void ValueInterface::setValueAsString (const juce::String& newValue)
{
    // Text without a number is no value (it would read as the minimum).
    if (newValue.containsAnyOf ("0123456789"))
        setValue (parameter.getValueForText (newValue));
}

juce::AccessibilityValueInterface::AccessibleValueRange ValueInterface::getRange () const
{
    return { { 0.0, 1.0 }, arrowStep };
}
} // namespace ParameterAccess
