#pragma once

#include "presets/ParameterSnapshot.h"

// Two sets of settings to compare, A and B, held while the processor lives
// (not in the saved state). A is active first; B starts as a copy of A at the
// first switch. Edits go to the active slot: it is the current settings.
class ABCompare
{
public:
    enum class Slot
    {
        a,
        b
    };

    explicit ABCompare (juce::AudioProcessorValueTreeState& stateToServe) : state (stateToServe) {}

    Slot active () const noexcept { return activeSlot; }

    // Keeps the current settings in the active slot and loads the other's.
    void select (Slot slot);
    void copyAToB ();
    void copyBToA ();

private:
    ParameterValues& slotValues (Slot slot) { return slots[slot == Slot::a ? 0 : 1]; }
    void keepActive ();

    juce::AudioProcessorValueTreeState& state;
    std::array<ParameterValues, 2> slots{};
    bool bMade = false;
    Slot activeSlot = Slot::a;
};
