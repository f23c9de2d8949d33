#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Whether a control's focus came from the keyboard, which is when it shows
// its focus ring: the Tab key moved it there, or the editor, holding the
// focus itself, passed it on at the first Tab.
namespace KeyboardFocus
{
bool cameFromKeyboard (juce::Component::FocusChangeType cause);

// Gives the component focus as the Tab key would.
void giveAsIfTabbed (juce::Component& component);
} // namespace KeyboardFocus
