#pragma once

// The longest run of samples the engine's stages work on at a time.
inline constexpr int maxChunkSamples = 64;
