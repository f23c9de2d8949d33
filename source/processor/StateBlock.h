#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Checks on a saved state block that the framework's decoding leaves out.
namespace StateBlock
{
// The most XML elements a block may hold; a block the plug-in writes holds
// 18. The framework's XML parser recurses once per level of nesting, so a
// block of a hundred thousand nested elements (well under a megabyte) runs
// the host's thread off its stack. Counting every element start bounds the
// nesting without parsing anything.
inline constexpr int maxElements = 256;

// False when the block's XML text, taken as the framework's decoding takes
// it, is not well-formed UTF-8 (the framework's parser can then read past
// its end), holds more element starts than maxElements, or has a processing
// instruction inside its tree (the framework's parser never returns).
bool isSafeToParse (const void* data, int sizeInBytes);

// The parameter tree of a parsed block, each property once. A damaged block
// may repeat an attribute: the framework's tree then keeps both copies, reads
// the first and saves the last, so the project saved next would recall a
// value other than the one in use. The first copy, the one used, is kept.
juce::ValueTree treeFrom (const juce::XmlElement& xml);
} // namespace StateBlock
