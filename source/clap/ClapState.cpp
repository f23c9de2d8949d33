/*
 * Builds, takes apart and transports the plug-in's saved state. Saving joins the processor's block
 * and a bypass trailer in stateBytes, then writeWhole sends the result to the host's stream.
 * Loading runs the other way: readWhole collects the bytes and parseState finds the trailer from
 * the end, since the block in front carries no length here.
 */
#include "clap/ClapState.h"

#include "processor/PluginProcessor.h"

#include <cstring>

namespace ostrel_clap
{
namespace
{
// The framework's trailer: a zero, its private tree, the tree's size and this text.
constexpr const char* trailerMark = "JUCEPrivateData";
// 15 bytes: the text is stored without its terminating zero.
const size_t markSize = std::strlen (trailerMark);

// The tree in the one form the framework writes: "JUCEPrivateData" with
// the one property "Bypass", a bool.
std::optional<bool> bypassFrom (const char* data, size_t size)
{
    // Reads the caller's bytes in place, without a copy.
    juce::MemoryInputStream in (data, size, false);
    const auto type = in.readString();
    const auto properties = in.readCompressedInt();
    const auto name = in.readString();
    const auto valueSize = in.readCompressedInt();
    const auto marker = in.readByte();
    if (type != trailerMark || properties != 1 || name != "Bypass" || valueSize != 1 || (marker != 2 && marker != 3) ||
        in.readCompressedInt() != 0 || ! in.isExhausted())
        return {};
    return marker == 2;
}
} // namespace

juce::MemoryBlock stateBytes (juce::AudioProcessor& processor, bool bypassed)
{
    juce::MemoryBlock bytes;
    processor.getStateInformation (bytes);

    // As the framework's VST3 wrapper writes it, byte for byte.
    juce::MemoryOutputStream trailer;
    trailer.writeInt64 (0);
    juce::ValueTree privateData (trailerMark);
    privateData.setProperty ("Bypass", juce::var (bypassed), nullptr);
    privateData.writeToStream (trailer);
    // The stream holds the leading zero and the tree at this point, so taking off 8 leaves the
    // tree's size: 37 bytes written give 29.
    trailer.writeInt64 ((juce::int64) (trailer.getDataSize() - sizeof (juce::int64)));
    trailer << trailerMark;
    bytes.append (trailer.getData(), trailer.getDataSize());
    return bytes;
}

std::optional<ParsedState> parseState (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > largestState)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    ParsedState parsed;
    auto blockSize = size;
    // All of the trailer except its tree: 15 + 2 * 8 = 31 bytes.
    const auto fixedPart = markSize + 2 * sizeof (juce::uint64);

    // The length is checked first so that neither the mark nor the size before it is read from
    // ahead of the buffer. Bytes without the mark are treated as a block with no trailer.
    if (size >= markSize + sizeof (juce::uint64) && std::memcmp (bytes + size - markSize, trailerMark, markSize) == 0)
    {
        juce::uint64 declared;
        std::memcpy (&declared, bytes + size - markSize - sizeof (declared), sizeof (declared));
        declared = juce::ByteOrder::swapIfBigEndian (declared);
        // Comparing with what is left avoids adding to `declared`, which could overflow; the first
        // test keeps the subtraction from wrapping.
        if (size < fixedPart || declared > size - fixedPart)
            return {};
        // Of 100 bytes with a 29-byte tree, the tree starts at 100 - 15 - 8 - 29 = 48 and the
        // block is the first 40.
        const auto treeStart = size - markSize - sizeof (declared) - declared;
        // A tree in another form just leaves bypass empty; the block can still load.
        parsed.bypass = bypassFrom (bytes + treeStart, declared);
        blockSize = treeStart - sizeof (juce::uint64);
    }

    // The cast to int cannot overflow, as size is at most largestState.
    if (blockSize == 0 || OstrelVeruriProcessor::restorableState (bytes, (int) blockSize) == nullptr)
        return {};
    parsed.block.append (bytes, blockSize);
    return parsed;
}

std::optional<juce::MemoryBlock> readWhole (const clap::clap_istream_t& stream)
{
    if (stream.read == nullptr)
        return {};

    juce::MemoryBlock bytes;
    char chunk[4096];
    for (;;)
    {
        const auto got = stream.read (&stream, chunk, sizeof (chunk));
        if (got == 0)
            return bytes;
        // The range of `got` is checked before it is used as a size. A state of exactly 1048576
        // bytes passes; one more byte fails.
        if (got < 0 || got > (std::int64_t) sizeof (chunk) || bytes.getSize() + (size_t) got > largestState)
            return {};
        bytes.append (chunk, (size_t) got);
    }
}

bool writeWhole (const clap::clap_ostream_t& stream, const juce::MemoryBlock& bytes)
{
    if (stream.write == nullptr)
        return false;

    // A host may take fewer bytes than offered at a time.
    const auto* data = static_cast<const char*> (bytes.getData());
    for (size_t done = 0; done < bytes.getSize();)
    {
        const auto written = stream.write (&stream, data + done, bytes.getSize() - done);
        // Zero counts as failure too, or a stream that takes nothing would keep this loop running
        // for ever.
        if (written <= 0 || (std::uint64_t) written > bytes.getSize() - done)
            return false;
        done += (size_t) written;
    }
    return true;
}
} // namespace ostrel_clap
