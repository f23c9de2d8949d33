/*
 * Keeps parameter values a test can look up and change by ID, and hands their addresses to the
 * engine. pointers() goes through the same lookup as set(), so a value set later is seen through
 * pointers given out earlier. The object must therefore outlive whatever holds those pointers.
 */
#pragma once

#include "dsp/engine/EngineParameters.h"
#include "processor/Parameters.h"

#include <array>
#include <atomic>
#include <cstring>

// Seventeen raw parameter values at their defaults, standing in for the
// parameter tree so the engine runs without a processor.
struct EngineTestParameters
{
    EngineTestParameters()
    {
        for (size_t i = 0; i < parameterTable.size(); ++i)
            values[i].store (parameterTable[i].defaultValue);
    }

    std::atomic<float>& operator[] (const char* id)
    {
        for (size_t i = 0; i < parameterTable.size(); ++i)
            if (std::strcmp (parameterTable[i].id, id) == 0)
                return values[i];

        // Every ID that is not in the table shares this one atomic, so a value stored under one
        // unknown ID is read back under another, even from a different instance.
        static std::atomic<float> unknown { 0.0f };
        return unknown;
    }

    void set (const char* id, float value) { (*this)[id].store (value); }

    EngineParameters pointers()
    {
        EngineParameters p;
        p.rate = &(*this)[ParamIDs::rate];
        p.depth = &(*this)[ParamIDs::depth];
        p.spread = &(*this)[ParamIDs::spread];
        p.swirl = &(*this)[ParamIDs::swirl];
        p.width = &(*this)[ParamIDs::width];
        p.lush = &(*this)[ParamIDs::lush];
        p.mix = &(*this)[ParamIDs::mix];
        p.output = &(*this)[ParamIDs::output];
        p.bloom = &(*this)[ParamIDs::bloom];
        p.bloomOn = &(*this)[ParamIDs::bloomOn];
        p.split[0] = &(*this)[ParamIDs::split1];
        p.split[1] = &(*this)[ParamIDs::split2];
        p.split[2] = &(*this)[ParamIDs::split3];
        p.amount[0] = &(*this)[ParamIDs::amtLow];
        p.amount[1] = &(*this)[ParamIDs::amtBody];
        p.amount[2] = &(*this)[ParamIDs::amtMids];
        p.amount[3] = &(*this)[ParamIDs::amtAir];
        return p;
    }

    std::array<std::atomic<float>, parameterTable.size()> values;
};
