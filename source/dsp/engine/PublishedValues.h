#pragma once

#include <array>
#include <atomic>

// Values the audio thread publishes at the end of every sub-block for the
// editor to animate from. Each is independent; no consistency between them.
struct PublishedValues
{
    std::array<std::atomic<float>, 4> bandPhase { 0.0f, 0.0f, 0.0f, 0.0f };
    std::atomic<float> masterPhase { 0.0f };
    std::atomic<float> wetLevel { 0.0f };
    std::array<std::atomic<float>, 4> bandBloom { 1.0f, 1.0f, 1.0f, 1.0f };
};
