#include "controls/KeyboardFocus.h"

namespace KeyboardFocus
{
namespace
{
// Message thread only, set just around one focus change.
bool passingOnFromTab = false;
} // namespace

bool cameFromKeyboard (juce::Component::FocusChangeType cause)
{
    return cause == juce::Component::focusChangedByTabKey || passingOnFromTab;
}

void giveAsIfTabbed (juce::Component& component)
{
    const juce::ScopedValueSetter<bool> tabbing (passingOnFromTab, true);
    component.grabKeyboardFocus ();
}
} // namespace KeyboardFocus
