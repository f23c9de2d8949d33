/*
 * Reads and writes the VST3 preset container and the data its chunks hold. writePresetFile() lays
 * down header, chunks and chunk list, then goes back to fill in the list's offset;
 * readPresetFile() follows that offset and checks every entry against the file's size before it
 * copies a chunk. componentStateOf() and stateBlockIn() add and remove the wrapper's data behind
 * the plug-in's own state block, and presetMetaInfo() and metaInfoAttribute() write and read the
 * XML of the Info chunk.
 */
#include "presets/PresetFile.h"

#include <juce_data_structures/juce_data_structures.h>

namespace presets
{
namespace
{
// The file's layout: "VST3", version 1, the class as 32 ASCII hex digits,
// the chunk list's offset; the chunks; then "List", a count, and per chunk
// its four-letter id, offset and size. Every number little-endian.
constexpr int classIdSize = 32;
// 48 bytes in all; the list's offset fills the last eight, from byte 40.
constexpr juce::int64 headerSize = 4 + 4 + classIdSize + 8;
constexpr juce::int64 entrySize = 4 + 8 + 8;
// The SDK reads no more entries than this.
constexpr int maxEntries = 128;

constexpr const char* wrapperDataIdentifier = "JUCEPrivateData";
constexpr juce::uint32 stateBlockMagic = 0x21324356;

// Offsets count from the start of the file. The id has no terminating zero, so it is compared as
// four raw bytes.
struct Entry
{
    char id[4];
    juce::int64 offset = 0;
    juce::int64 size = 0;
};

// Copies the chunk without checking it: the entry must already have been found to lie inside the
// bytes.
juce::MemoryBlock slice (const juce::MemoryBlock& bytes, const Entry& entry)
{
    return { static_cast<const char*> (bytes.getData()) + entry.offset, static_cast<size_t> (entry.size) };
}

// Digits of this set take one byte each in UTF-8, so a text that passes gives writePresetFile()
// exactly the 32 bytes it writes.
bool isClassId (const juce::String& text)
{
    return text.length() == classIdSize && text.containsOnly ("0123456789abcdefABCDEF");
}

// The file's bytes are outside input: only hexadecimal digits make a class.
bool isClassId (const char* bytes)
{
    for (int i = 0; i < classIdSize; ++i)
    {
        const auto c = bytes[i];
        if (! ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}
} // namespace

PresetFileContents readPresetFile (const juce::MemoryBlock& bytes)
{
    PresetFileContents contents;
    const auto fileSize = static_cast<juce::int64> (bytes.getSize());
    // Reads the caller's bytes in place; false means no copy is made.
    juce::MemoryInputStream in (bytes, false);

    char magic[4] = {};
    char classId[classIdSize + 1] = {};
    if (fileSize < headerSize || in.read (magic, 4) != 4 || std::memcmp (magic, "VST3", 4) != 0)
    {
        contents.error = "not a VST3 preset file";
        return contents;
    }
    in.readInt(); // the format's version: readers take any
    in.read (classId, classIdSize);
    const auto listOffset = in.readInt64();

    char listMagic[4] = {};
    // The last eight bytes must be left for "List" and the count, so in a 100-byte file the list
    // can start at 92 at the latest.
    if (listOffset < headerSize || listOffset > fileSize - 8 || ! in.setPosition (listOffset) ||
        in.read (listMagic, 4) != 4 || std::memcmp (listMagic, "List", 4) != 0)
    {
        contents.error = "not a VST3 preset file";
        return contents;
    }

    const auto count = in.readInt();
    // Compares the count with the number of whole 20-byte entries that fit behind it: in a
    // 200-byte file with the list at 132, 60 bytes remain, so a count of 4 is refused.
    if (count < 0 || count > maxEntries || (fileSize - listOffset - 8) / entrySize < count)
    {
        contents.error = "the preset file's list of chunks is damaged";
        return contents;
    }

    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i)
    {
        Entry entry{};
        in.read (entry.id, 4);
        entry.offset = in.readInt64();
        entry.size = in.readInt64();
        // The size is held against what remains after the offset, because adding the two could
        // overflow. In a 100-byte file, offset 60 allows a size of 40 but not 41. One bad entry
        // refuses the file, even if its id is never looked up.
        if (entry.offset < 0 || entry.size < 0 || entry.offset > fileSize || entry.size > fileSize - entry.offset)
        {
            contents.error = "the preset file's plug-in state lies outside the file";
            return contents;
        }
        entries.push_back (entry);
    }

    if (! isClassId (classId))
    {
        contents.error = "the preset file names no plug-in class";
        return contents;
    }
    contents.classId = juce::String (classId, classIdSize);

    // The first entry with the id wins. The pointer leads into entries, which must not grow while
    // it is in use.
    auto find = [&entries] (const char* id) -> const Entry*
    {
        for (const auto& entry : entries)
            if (std::memcmp (entry.id, id, 4) == 0)
                return &entry;
        return nullptr;
    };

    const auto* component = find ("Comp");
    if (component == nullptr)
    {
        contents.error = "the preset file holds no plug-in state";
        return contents;
    }
    contents.componentState = slice (bytes, *component);
    // An entry of size zero passes the range check above, so emptiness has to be caught here.
    if (contents.componentState.isEmpty())
    {
        contents.error = "the preset file's plug-in state is empty";
        return contents;
    }

    // Optional: without this chunk controllerState stays empty and no error is set.
    if (const auto* controller = find ("Cont"))
        contents.controllerState = slice (bytes, *controller);
    // The Info chunk is text for people; one that is not UTF-8 is left out.
    if (const auto* meta = find ("Info"); meta != nullptr && meta->size < (1 << 24))
    {
        // The test above admits less than 16 MiB, so the casts to int keep the size exact; a
        // larger Info chunk is passed over without an error.
        const auto* text = static_cast<const char*> (bytes.getData()) + meta->offset;
        if (juce::CharPointer_UTF8::isValidString (text, static_cast<int> (meta->size)))
            contents.metaInfo = juce::String::fromUTF8 (text, static_cast<int> (meta->size));
    }
    return contents;
}

juce::MemoryBlock writePresetFile (const juce::String& classId, const juce::MemoryBlock& componentState,
                                   const juce::MemoryBlock& controllerState, const juce::String& metaInfo)
{
    // An unusable class id gives an empty block instead of a file. componentState must not be
    // empty if readPresetFile() is to take the result back.
    if (! isClassId (classId))
        return {};

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (classId.toUpperCase().toRawUTF8(), classIdSize);
    out.writeInt64 (0); // the list's offset, known at the end

    std::vector<Entry> entries;
    auto addChunk = [&] (const char* id, const void* data, size_t size)
    {
        Entry entry{};
        std::memcpy (entry.id, id, 4);
        // Taken before the write, while the stream still stands where the chunk will begin.
        entry.offset = static_cast<juce::int64> (out.getPosition());
        entry.size = static_cast<juce::int64> (size);
        entries.push_back (entry);
        out.write (data, size);
    };

    addChunk ("Comp", componentState.getData(), componentState.getSize());
    if (! controllerState.isEmpty())
        addChunk ("Cont", controllerState.getData(), controllerState.getSize());
    // sizeInBytes() counts the terminating zero, hence the minus one: "<a/>" counts as 5 and is
    // stored as 4.
    const auto xml = metaInfo.toUTF8();
    if (metaInfo.isNotEmpty())
        addChunk ("Info", xml.getAddress(), xml.sizeInBytes() - 1);

    const auto listOffset = out.getPosition();
    out.write ("List", 4);
    out.writeInt (static_cast<int> (entries.size()));
    for (const auto& entry : entries)
    {
        out.write (entry.id, 4);
        out.writeInt64 (entry.offset);
        out.writeInt64 (entry.size);
    }

    auto file = out.getMemoryBlock();
    // copyFrom() moves raw bytes, so the number is put in little-endian order first. With a
    // component state of 100 bytes and nothing else, 148 goes into bytes 40 to 47.
    const auto offset = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint64> (listOffset));
    file.copyFrom (&offset, headerSize - 8, sizeof (offset));
    return file;
}

// Each word is padded to eight digits, so a small code keeps its leading zeros (0x1A becomes
// "0000001A") and the four always make the 32 that isClassId() demands.
juce::String processorClassId (juce::uint32 manufacturerCode, juce::uint32 pluginCode)
{
    // The framework's kind words for a component, then the two codes.
    return (juce::String::toHexString (static_cast<juce::int64> (0xABCDEF01)).paddedLeft ('0', 8) +
            juce::String::toHexString (static_cast<juce::int64> (0x9182FAEB)).paddedLeft ('0', 8) +
            juce::String::toHexString (static_cast<juce::int64> (manufacturerCode)).paddedLeft ('0', 8) +
            juce::String::toHexString (static_cast<juce::int64> (pluginCode)).paddedLeft ('0', 8))
        .toUpperCase();
}

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& stateBlock)
{
    // As the wrapper writes it: eight zero bytes, its own tree, that tree's
    // size, and the identifier last, so a reader finds it from the end.
    juce::MemoryOutputStream wrapperData;
    wrapperData.writeInt64 (0);
    juce::ValueTree tree (wrapperDataIdentifier);
    tree.setProperty ("Bypass", false, nullptr);
    tree.writeToStream (wrapperData);
    // The eight zero bytes in front are not part of the tree: 60 bytes written so far would give a
    // size of 52.
    const auto treeSize = static_cast<juce::int64> (wrapperData.getDataSize()) - 8;
    wrapperData.writeInt64 (treeSize);
    wrapperData << wrapperDataIdentifier;

    // The plug-in's block goes first, where stateBlockIn() looks for it.
    juce::MemoryBlock state (stateBlock);
    state.append (wrapperData.getData(), wrapperData.getDataSize());
    return state;
}

// Cuts the plug-in's block from the front: four bytes of magic, four of length, the text and one
// closing byte. A length of 100 returns the first 109 bytes and drops what follows; a wrong magic
// or a block cut short returns nothing.
juce::MemoryBlock stateBlockIn (const juce::MemoryBlock& componentState)
{
    if (componentState.getSize() < 9)
        return {};
    const auto* bytes = static_cast<const juce::uint8*> (componentState.getData());
    // Widened to 64 bits before 9 is added, since 0xFFFFFFFF plus 9 would wrap to 8 in 32 bits and
    // pass the size test.
    const auto length = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (juce::ByteOrder::littleEndianInt (bytes) != stateBlockMagic || length + 9u > componentState.getSize())
        return {};
    return { bytes, static_cast<size_t> (length + 9u) };
}

juce::String presetMetaInfo (const juce::String& presetName, const juce::String& presetCategory,
                             const juce::String& pluginName, const juce::String& vendor,
                             const juce::String& pluginCategory)
{
    juce::XmlElement info ("MetaInfo");
    // Each new element belongs to info, so nothing here has to be freed.
    auto add = [&info] (const char* id, const juce::String& value, bool writeProtected)
    {
        auto* attribute = info.createNewChildElement ("Attr");
        attribute->setAttribute ("id", id);
        attribute->setAttribute ("value", value);
        attribute->setAttribute ("type", "string");
        attribute->setAttribute ("flags", writeProtected ? "writeProtected" : "");
    };
    add ("MediaType", "VstPreset", true);
    add ("Name", presetName, false);
    add ("MusicalCategory", presetCategory, false);
    add ("PlugInName", pluginName, true);
    add ("PlugInVendor", vendor, true);
    add ("PlugInCategory", pluginCategory, true);
    return info.toString();
}

// Gives the first match. Text that does not parse, another root tag and an absent id all give an
// empty string, the same as an attribute whose value is empty.
juce::String metaInfoAttribute (const juce::String& metaInfo, const juce::String& id)
{
    if (const auto xml = juce::parseXML (metaInfo); xml != nullptr && xml->hasTagName ("MetaInfo"))
        for (auto* attribute : xml->getChildWithTagNameIterator ("Attr"))
            if (attribute->getStringAttribute ("id") == id)
                return attribute->getStringAttribute ("value");
    return {};
}
} // namespace presets
