#pragma once

#include "presets/ParameterSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The factory presets (built in) and the user's (read from their folder) as
// one ordered list: the factory bank by category, then name, then the user's
// by name, case aside. It knows the preset last loaded, whether the settings
// still match a preset, and saves and loads files. Owned by the processor and
// used on the message thread only; the editor asks it and shows what it says.
class PresetLibrary
{
public:
    struct Preset
    {
        juce::String name;
        juce::String category; // empty for a user's preset
        bool isFactory = false;
        juce::File file; // a user's preset's file
        ParameterValues values{};
    };

    PresetLibrary (juce::AudioProcessor& processorToServe, juce::AudioProcessorValueTreeState& stateToServe);

    // Where VST3 hosts' browsers look for this plug-in's user presets.
    static juce::File defaultUserFolder ();
    void setUserFolder (const juce::File& folder);
    const juce::File& getUserFolder () const noexcept { return userFolder; }

    // Reads the user's folder anew (the list is empty until then); files that are no preset of this
    // plug-in, and files named as a factory preset (a copy of the factory
    // file), are left out.
    const std::vector<Preset>& refresh ();
    const std::vector<Preset>& getPresets () const noexcept { return presets; }

    // The preset whose every parameter shows the same text as now, or -1.
    int matchingPreset () const;

    // Loads a preset of the list (each changed parameter one gesture).
    void load (int index);
    // Through the list from the preset last loaded, wrapping; with none
    // loaded yet, next loads the first and previous the last.
    void loadNext ();
    void loadPrevious ();
    const juce::String& lastLoadedName () const noexcept { return lastLoaded; }

    // Why a name cannot be saved, in a sentence; empty when it can.
    juce::String nameProblem (const juce::String& name) const;
    bool isUserPresetName (const juce::String& name) const;

    // Writes NAME.vstpreset of the current settings into the user's folder,
    // through a temporary file moved over any earlier one in one step.
    // Empty when saved, else the reason. It replaces an existing file: ask first.
    juce::String save (const juce::String& name);

private:
    void step (int direction);
    int indexOfLastLoaded () const;

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    juce::File userFolder;
    std::vector<Preset> presets;
    juce::String lastLoaded;
    bool lastLoadedIsFactory = false;
};
