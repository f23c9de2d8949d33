#pragma once

#include <juce_core/juce_core.h>

// State files hold exactly what the hosted instance's getStateInformation
// returned, so they load back through setStateInformation unchanged.
struct StateFile
{
    juce::MemoryBlock data;
    juce::String error; // one line, empty when the file holds a saved state
};

StateFile readStateFile (const juce::File& file);

// Why a state could not be written there, or an empty string; checked before
// rendering so that a long render does not end in a failure.
juce::String stateOutputProblem (const juce::File& file);

// Returns an error line, or an empty string.
juce::String writeStateFile (const juce::File& file, const juce::MemoryBlock& data);
