#pragma once

#include <string>
#include <vector>

// Interleaved 32-bit float WAV files, the format ostrel-render writes with
// --float; enough of the format to write test input and read the renders.
struct FloatWav
{
    int channels = 2;
    int sampleRate = 48000;
    std::vector<float> samples; // interleaved
};

bool writeFloatWav (const std::string& path, const FloatWav& wav);
FloatWav readFloatWav (const std::string& path); // no samples when unreadable
