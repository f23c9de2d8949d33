#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Opening the plug-in's own editor in a real window and saving what it drew.

// Makes sure there is a display to open the editor on and sets the process up
// for it. Call before JUCE starts; returns an error line, or an empty string.
juce::String prepareDisplayForEditor ();

// Why a screenshot could not be written there, or an empty string; checked
// before the plug-in is loaded.
juce::String screenshotOutputProblem (const juce::File& file);

// Opens the editor through the host-side editor interface in a top-level
// window, lets it animate for a few of its timer ticks and writes the window's
// pixels to a PNG file. Call on the message thread, after
// prepareDisplayForEditor succeeded. Returns an error line, or an empty string.
// Before reading the window it right-clicks at `rightClick` (the editor's
// pixels) and presses `keys`, each through the X server as a user would.
juce::String saveEditorScreenshot (juce::AudioPluginInstance& plugin, const juce::File& file,
                                   std::optional<juce::Point<int>> rightClick = {}, const juce::StringArray& keys = {});
