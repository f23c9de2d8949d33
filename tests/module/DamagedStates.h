#pragma once

#include <pluginterfaces/base/ftypes.h>

#include <cstring>
#include <string>
#include <vector>

// Component states as a damaged project file holds them, built from a real
// state the module saved. Shared by the module tests and the fuzzers' seeds.
namespace module_host
{
using Steinberg::uint64;

// A component state whose trailer size is damaged so that the unmended
// wrapper reads its private data from a terabyte before the block, with a
// small positive length, as a bit-flipped project file can make it do.
inline std::vector<char> withDamagedTrailerSize (std::vector<char> state)
{
    const std::string magic = "JUCEPrivateData";
    const uint64 damagedSize = (uint64 (1) << 40) + 64;
    if (state.size() < magic.size() + 8)
        return state;
    std::memcpy (state.data() + state.size() - magic.size() - 8, &damagedSize, 8);
    return state;
}

// The state with its trailer's private data replaced (sizes kept right).
inline std::vector<char> withPrivateData (const std::vector<char>& state, const std::string& privateData)
{
    const std::string magic = "JUCEPrivateData";
    uint64 size = 0;
    std::memcpy (&size, state.data() + state.size() - magic.size() - 8, 8);
    const auto dataStart = state.size() - magic.size() - 8 - size_t (size);
    std::vector<char> result (state.begin(), state.begin() + long (dataStart));
    const uint64 newSize = privateData.size();
    result.insert (result.end(), privateData.begin(), privateData.end());
    result.insert (result.end(), reinterpret_cast<const char*> (&newSize),
                   reinterpret_cast<const char*> (&newSize) + 8);
    result.insert (result.end(), magic.begin(), magic.end());
    return result;
}

// Private data the wrapper would read with the framework's tree reader,
// which trusts its counts: the tree with a bool "Bypass" (as written), then
// with a child count of two billion, a property count of two billion, and
// "Bypass" an array nested a hundred thousand deep.
inline const std::string privateHead ("JUCEPrivateData\0", 16);
inline const std::string bypassOn ("\x01\x01"
                                   "Bypass\0"
                                   "\x01\x01\x02",
                                   12);

inline std::string nestedArrays (int levels)
{
    std::string value;
    for (int i = 0; i < levels; ++i)
        value += std::string ("\x01\x05\x07\x01\x01", 5); // 5 bytes, an array, of one element
    return value;
}

inline const std::string damagedPrivateData[] = {
    privateHead + bypassOn + std::string ("\x04\xff\xff\xff\x7f", 5),
    privateHead + std::string ("\x04\xff\xff\xff\x7f", 5) + std::string ("Bypass\0\x01\x01\x02\0", 11),
    privateHead +
        std::string ("\x01\x01"
                     "Bypass\0",
                     9) +
        nestedArrays (100000) + std::string (1, '\0'),
};

} // namespace module_host
