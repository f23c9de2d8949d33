#pragma once

#include <pluginterfaces/base/ibstream.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace module_host
{
using namespace Steinberg;

// A host's state stream over bytes it owns. `sizeable` offers the stream's
// size as most hosts do; without it the module must read until the end.
class BufferStream final : public IBStream, public ISizeableStream
{
public:
    explicit BufferStream (std::vector<char> initial = {}, bool offerSize = true) :
        bytes (std::move (initial)), sizeable (offerSize)
    {
    }

    const std::vector<char>& data () const { return bytes; }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown_iid) || FUnknownPrivate::iidEqual (iid, IBStream_iid))
        {
            *obj = static_cast<IBStream*> (this);
            return kResultOk;
        }

        if (sizeable && FUnknownPrivate::iidEqual (iid, ISizeableStream_iid))
        {
            *obj = static_cast<ISizeableStream*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef () override { return 1; }
    uint32 PLUGIN_API release () override { return 1; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto available = int64 (bytes.size()) - position;
        const auto count = int32 (std::clamp<int64> (numBytes, 0, std::max<int64> (available, 0)));
        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, size_t (count));
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = count;
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        if (size_t (position) + size_t (numBytes) > bytes.size())
            bytes.resize (size_t (position) + size_t (numBytes));
        std::memcpy (bytes.data() + position, buffer, size_t (numBytes));
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : int64 (bytes.size());
        if (base + pos < 0)
            return kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;
        return kResultTrue;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = int64 (bytes.size());
        return kResultTrue;
    }

    tresult PLUGIN_API setStreamSize (int64 size) override
    {
        bytes.resize (size_t (std::max<int64> (size, 0)));
        return kResultTrue;
    }

private:
    std::vector<char> bytes;
    bool sizeable;
    int64 position = 0;
};
} // namespace module_host
