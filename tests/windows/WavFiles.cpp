#include "WavFiles.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
void put32 (std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back (static_cast<char> ((v >> (8 * i)) & 0xff));
}

void put16 (std::string& out, std::uint16_t v)
{
    out.push_back (static_cast<char> (v & 0xff));
    out.push_back (static_cast<char> (v >> 8));
}

std::uint32_t get32 (const std::string& in, size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char> (in[at + static_cast<size_t> (i)]);
    return v;
}

std::uint16_t get16 (const std::string& in, size_t at)
{
    return static_cast<std::uint16_t> (static_cast<unsigned char> (in[at]) | static_cast<unsigned char> (in[at + 1])
                                                                                 << 8);
}
} // namespace

bool writeFloatWav (const std::string& path, const FloatWav& wav)
{
    const auto dataBytes = static_cast<std::uint32_t> (wav.samples.size() * sizeof (float));
    std::string out = "RIFF";
    put32 (out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32 (out, 16);
    put16 (out, 3); // IEEE float
    put16 (out, static_cast<std::uint16_t> (wav.channels));
    put32 (out, static_cast<std::uint32_t> (wav.sampleRate));
    put32 (out, static_cast<std::uint32_t> (wav.sampleRate * wav.channels * 4));
    put16 (out, static_cast<std::uint16_t> (wav.channels * 4));
    put16 (out, 32);
    out += "data";
    put32 (out, dataBytes);
    out.append (reinterpret_cast<const char*> (wav.samples.data()), dataBytes);

    std::ofstream file (path, std::ios::binary);
    file.write (out.data(), static_cast<std::streamsize> (out.size()));
    return file.good();
}

FloatWav readFloatWav (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    const std::string in ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    FloatWav wav;

    if (in.size() < 12 || in.compare (0, 4, "RIFF") != 0 || in.compare (8, 4, "WAVE") != 0)
        return wav;

    bool isFloat32 = false;

    for (size_t at = 12; at + 8 <= in.size();)
    {
        const auto size = get32 (in, at + 4);
        const auto body = at + 8;

        if (body + size > in.size())
            break;

        if (in.compare (at, 4, "fmt ") == 0 && size >= 16)
        {
            auto format = get16 (in, body);
            if (format == 0xFFFE && size >= 40) // extensible: the sub-format's first two bytes
                format = get16 (in, body + 24);
            wav.channels = get16 (in, body + 2);
            wav.sampleRate = static_cast<int> (get32 (in, body + 4));
            isFloat32 = format == 3 && get16 (in, body + 14) == 32;
        }
        else if (in.compare (at, 4, "data") == 0 && isFloat32)
        {
            wav.samples.resize (size / sizeof (float));
            std::memcpy (wav.samples.data(), in.data() + body, wav.samples.size() * sizeof (float));
        }

        at = body + size + (size & 1);
    }

    return wav;
}
