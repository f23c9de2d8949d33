#pragma once

#include <juce_core/juce_core.h>

namespace tessel
{
// The deepest nesting of arrays and objects a feed document may have. The
// framework's JSON parser recurses once per level, so a document nested a few
// hundred thousand levels deep runs the parsing thread off its stack; a feed
// needs two levels.
inline constexpr int maxFeedNesting = 64;

// True when no array or object in the text opens more than maxDepth levels
// deep. Brackets inside strings do not count. The text is read character by
// character exactly as the framework's parser reads it (its UTF-8 decoding,
// both quote characters, backslash escapes), so the two cannot disagree on
// where a string starts or ends. One pass, no allocation.
bool nestsNoDeeperThan (const juce::String& text, int maxDepth);

// The document parsed by the framework, or a void value when it nests deeper
// than maxFeedNesting (it is then never handed to the parser).
juce::var parseFeedDocument (const juce::String& text);
} // namespace tessel
