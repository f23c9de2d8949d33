/*
 * Moves whole parameter sets between two slots and the live state. A slot goes stale as the user
 * edits, so switching and copying both call keepActive() before they read or overwrite one.
 */
#include "presets/ABCompare.h"

void ABCompare::keepActive()
{
    slotValues (activeSlot) = ParameterSnapshot::capture (state);
    // Happens once, so later switches leave B's own edits alone.
    if (! bMade)
    {
        slotValues (Slot::b) = slotValues (Slot::a);
        bMade = true;
    }
}

void ABCompare::select (Slot slot)
{
    if (slot == activeSlot)
        return;
    keepActive();
    activeSlot = slot;
    ParameterSnapshot::apply (state, slotValues (slot));
}

void ABCompare::copyAToB()
{
    keepActive();
    slotValues (Slot::b) = slotValues (Slot::a);
    if (activeSlot == Slot::b)
        ParameterSnapshot::apply (state, slotValues (Slot::b));
}

void ABCompare::copyBToA()
{
    keepActive();
    slotValues (Slot::a) = slotValues (Slot::b);
    if (activeSlot == Slot::a)
        ParameterSnapshot::apply (state, slotValues (Slot::a));
}
