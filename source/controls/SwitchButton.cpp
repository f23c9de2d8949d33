#include "controls/SwitchButton.h"

namespace
{
class SwitchState final : public juce::AccessibilityTextValueInterface
{
public:
    explicit SwitchState (juce::Button& switchToShow) : button (switchToShow) {}

    bool isReadOnly () const override { return true; }
    juce::String getCurrentValueAsString () const override { return button.getToggleState () ? "On" : "Off"; }
    void setValueAsString (const juce::String&) override {}

private:
    juce::Button& button;
};

class SwitchAccessibility final : public juce::AccessibilityHandler
{
public:
    explicit SwitchAccessibility (juce::Button& switchToShow) :
        juce::AccessibilityHandler (
            switchToShow, juce::AccessibilityRole::toggleButton,
            juce::AccessibilityActions ()
                .addAction (juce::AccessibilityActionType::press, [&switchToShow] { switchToShow.triggerClick (); })
                .addAction (juce::AccessibilityActionType::toggle,
                            [&switchToShow] {
                                switchToShow.setToggleState (! switchToShow.getToggleState (), juce::sendNotification);
                            }),
            { std::make_unique<SwitchState> (switchToShow) }),
        button (switchToShow)
    {
    }

    juce::AccessibleState getCurrentState () const override
    {
        const auto state = juce::AccessibilityHandler::getCurrentState ().withCheckable ();
        return button.getToggleState () ? state.withChecked () : state;
    }

    juce::String getTitle () const override
    {
        const auto title = juce::AccessibilityHandler::getTitle ();
        return title.isNotEmpty () ? title : button.getButtonText ();
    }

    juce::String getHelp () const override { return button.getTooltip (); }

private:
    juce::Button& button;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> SwitchButton::createAccessibilityHandler ()
{
    return std::make_unique<SwitchAccessibility> (*this);
}

bool SwitchButton::keyPressed (const juce::KeyPress& key)
{
    // Plain Space or Return only; anything else goes on to the host.
    if (! key.getModifiers ().isAnyModifierKeyDown () &&
        (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey)))
    {
        triggerClick ();
        return true;
    }
    return false;
}

void SwitchButton::focusGained (FocusChangeType cause)
{
    juce::TextButton::focusGained (cause);
    setFocusRing (cause == focusChangedByTabKey);
}

void SwitchButton::focusLost (FocusChangeType cause)
{
    juce::TextButton::focusLost (cause);
    setFocusRing (false);
}

void SwitchButton::setFocusRing (bool shown)
{
    if (shown != focusRing)
    {
        focusRing = shown;
        if (onFocusRingChange != nullptr)
            onFocusRingChange ();
    }
}
