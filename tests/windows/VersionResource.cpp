#include "VersionResource.h"

namespace
{
// One node of the resource: a length, a key in UTF-16, a value, and children,
// each aligned to four bytes from the start of the resource.
struct Node
{
    std::string key;
    std::uint16_t type = 0; // 1: text value, 0: binary
    std::string value;      // raw value bytes
    std::vector<Node> children;
};

struct Reader
{
    const std::string& bytes;
    bool ok = true;

    std::uint16_t u16 (size_t at)
    {
        if (at + 2 > bytes.size())
        {
            ok = false;
            return 0;
        }
        return static_cast<std::uint16_t> (static_cast<unsigned char> (bytes[at]) |
                                           static_cast<unsigned char> (bytes[at + 1]) << 8);
    }

    static size_t align (size_t at) { return (at + 3) & ~size_t (3); }

    // The resource's keys and strings are ASCII; other characters become '?'.
    std::string text (size_t at, size_t characters, size_t* end)
    {
        std::string result;
        size_t i = 0;

        for (; characters == 0 || i < characters; ++i)
        {
            const auto c = u16 (at + 2 * i);
            if (! ok || c == 0)
                break;
            result.push_back (c < 128 ? static_cast<char> (c) : '?');
        }

        if (end != nullptr)
            *end = at + 2 * (i + 1);
        return result;
    }

    Node node (size_t at, size_t limit)
    {
        Node n;
        const size_t length = u16 (at);
        const size_t valueLength = u16 (at + 2);
        n.type = u16 (at + 4);
        const size_t end = at + length;

        if (! ok || length < 6 || end > limit)
        {
            ok = false;
            return n;
        }

        size_t afterKey = 0;
        n.key = text (at + 6, 0, &afterKey);
        size_t cursor = align (afterKey);
        const size_t valueBytes = n.type == 1 ? 2 * valueLength : valueLength;

        if (cursor + valueBytes > end)
        {
            ok = false;
            return n;
        }

        n.value = bytes.substr (cursor, valueBytes);
        cursor = align (cursor + valueBytes);

        while (ok && cursor + 6 <= end)
        {
            n.children.push_back (node (cursor, end));
            cursor = align (cursor + u16 (cursor));
        }

        return n;
    }
};

std::uint32_t u32 (const std::string& b, size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char> (b[at + static_cast<size_t> (i)]);
    return v;
}

std::string utf16Value (const std::string& raw)
{
    std::string result;
    for (size_t i = 0; i + 1 < raw.size(); i += 2)
    {
        const auto c = static_cast<unsigned char> (raw[i]) | static_cast<unsigned char> (raw[i + 1]) << 8;
        if (c == 0)
            break;
        result.push_back (c < 128 ? static_cast<char> (c) : '?');
    }
    return result;
}
} // namespace

VersionResource parseVersionResource (const std::string& bytes)
{
    VersionResource result;
    Reader reader{ bytes };
    const auto root = reader.node (0, bytes.size());

    if (! reader.ok || root.key != "VS_VERSION_INFO" || root.value.size() != 52 || u32 (root.value, 0) != 0xFEEF04BDu)
        return result;

    result.fileVersionMS = u32 (root.value, 8);
    result.fileVersionLS = u32 (root.value, 12);
    result.productVersionMS = u32 (root.value, 16);
    result.productVersionLS = u32 (root.value, 20);

    for (const auto& child : root.children)
    {
        if (child.key == "StringFileInfo")
            for (const auto& table : child.children)
                for (const auto& entry : table.children)
                    result.strings[table.key][entry.key] = utf16Value (entry.value);

        if (child.key == "VarFileInfo")
            for (const auto& var : child.children)
                if (var.key == "Translation")
                    for (size_t i = 0; i + 4 <= var.value.size(); i += 4)
                        result.translations.emplace_back (static_cast<std::uint16_t> (u32 (var.value, i) & 0xffff),
                                                          static_cast<std::uint16_t> (u32 (var.value, i) >> 16));
    }

    result.valid = true;
    return result;
}
