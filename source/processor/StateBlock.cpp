#include "processor/StateBlock.h"

#include "processor/Utf8.h"

#include <cstring>

namespace StateBlock
{
namespace
{
// The framing of AudioProcessor::copyXmlToBinary: magic, length, text.
constexpr juce::uint32 blockMagic = 0x21324356;

juce::ValueTree withEachPropertyOnce (const juce::ValueTree& source)
{
    juce::ValueTree clean (source.getType());

    for (int i = 0; i < source.getNumProperties(); ++i)
    {
        const auto name = source.getPropertyName (i);

        if (! clean.hasProperty (name))
            clean.setProperty (name, source.getProperty (name), nullptr);
    }

    for (const auto& child : source)
        clean.appendChild (withEachPropertyOnce (child), nullptr);

    return clean;
}
} // namespace

bool isSafeToParse (const void* data, int sizeInBytes)
{
    // Blocks the framework's decoding refuses never reach its parser.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != blockMagic)
        return true;

    const auto* bytes = static_cast<const char*> (data);
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return true;

    const auto text = juce::String::fromUTF8 (bytes + 8, juce::jmin (sizeInBytes - 8, length));

    if (! isValidUtf8 (text.toRawUTF8(), std::strlen (text.toRawUTF8())))
        return false;

    int starts = 0;
    bool inTree = false;

    // Every element the parser enters begins at a "<" that is not a closing
    // tag's; anything else so counted (a declaration, a comment) only makes
    // the count larger. A processing instruction ("<?") inside the tree,
    // followed by text, sends the framework's parser round in circles for
    // ever; only the declaration before the root may have that form.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (p.getAndAdvance() != '<' || *p == '/')
            continue;

        if (*p == '?' && inTree)
            return false;

        inTree = inTree || (*p != '?' && *p != '!');

        if (++starts > maxElements)
            return false;
    }

    return true;
}

juce::ValueTree treeFrom (const juce::XmlElement& xml)
{
    return withEachPropertyOnce (juce::ValueTree::fromXml (xml));
}
} // namespace StateBlock
