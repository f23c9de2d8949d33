#pragma once

#include <array>

// The voicing of the four bands. The engine, the editor and the band display
// all read this one table; band order is LOW, BODY, MIDS, AIR everywhere.
struct BandSpec
{
    const char* name;
    float depthMs;    // slow LFO depth at depth 0.5 (twice this at depth 1)
    int voiceCount;
    float rateScale;  // LFO rate multiplier, raised to the power 2 * spread
    float widthScale; // share of the width control the band receives
    float driftMs;    // random drift depth, scaled up by lush
    float spreadMs;   // time spread of the voices at lush 1
    float shimmerHz;
    float shimmerMs;  // shimmer depth at lush 1
};

inline constexpr int numBands = 4;
inline constexpr int maxVoicesPerBand = 4;

inline constexpr std::array<BandSpec, numBands> bandSpecs { {
    { "LOW", 0.9f, 2, 0.5f, 0.0f, 0.05f, 0.8f, 4.1f, 0.05f },
    { "BODY", 3.0f, 3, 0.7f, 0.7f, 0.15f, 3.0f, 5.3f, 0.14f },
    { "MIDS", 2.2f, 3, 1.0f, 0.9f, 0.2f, 2.5f, 6.1f, 0.12f },
    { "AIR", 1.4f, 4, 1.6f, 1.0f, 0.3f, 2.0f, 7.3f, 0.08f },
} };
