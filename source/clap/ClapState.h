#pragma once

#include "clap/abi/Core.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The CLAP's state: exactly the bytes the VST3 module's component saves (the
// plug-in's block, then the framework's trailer holding the host's bypass),
// so a project moves between formats by copying them.
namespace ostrel_clap
{
// The most a state may hold; the plug-in writes about a kilobyte.
inline constexpr size_t largestState = 1 << 20;

juce::MemoryBlock stateBytes (juce::AudioProcessor& processor, bool bypassed);

struct ParsedState
{
    juce::MemoryBlock block;    // the plug-in's own block
    std::optional<bool> bypass; // from the trailer, when it has one in the form written
};

// The parts of saved bytes, or nothing when they are damaged: a trailer
// that does not fit, or a block the plug-in does not restore.
std::optional<ParsedState> parseState (const void* data, size_t size);

// A host's stream read to its end, however few bytes it gives at a time;
// nothing on a stream error or past largestState.
std::optional<juce::MemoryBlock> readWhole (const clap::clap_istream_t& stream);

bool writeWhole (const clap::clap_ostream_t& stream, const juce::MemoryBlock& bytes);
} // namespace ostrel_clap
