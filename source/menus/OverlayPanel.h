#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The face every overlay of the editor's menus shares: a deep panel with a
// faint outline and its title in capitals.
void paintOverlayPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title);
