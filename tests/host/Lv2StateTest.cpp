// The built LV2 plug-in loaded as an LV2 host loads it, its state saved and
// restored through the state extension with text a damaged session holds.
#include "Lv2Host.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The byte count in front of the text's dot, replaced.
std::string withDeclaredSize (const std::string& text, const std::string& size)
{
    return size + text.substr (text.find ('.'));
}
} // namespace

// The state text is the block's byte count, a dot and the bytes six bits to
// a character. A count the characters cannot hold marks a damaged session:
// the framework allocated whatever it said (and threw out of the host's
// restore call for a negative one). Such text is refused and changes
// nothing; an intact state from another instance still restores.
TEST (Lv2State, damagedSizesAreRefusedAndIntactStatesRestore)
{
    Lv2Host host, other;
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (other.ready());

    const auto own = host.save();
    ASSERT_NE (own.find ('.'), std::string::npos) << own;

    const std::string damaged[] = {
        withDeclaredSize (own, "-1"),
        withDeclaredSize (own, "-2147483648"),
        withDeclaredSize (own, "4294967295"),
        withDeclaredSize (own, "99999999999999999999"),
        withDeclaredSize (own, std::to_string (std::stoll (own.substr (0, own.find ('.'))) * 2 + 8)),
        withDeclaredSize (own, ""),
        withDeclaredSize (own, "+12"),
        "no dot at all",
    };

    for (const auto& text : damaged)
    {
        EXPECT_NE (host.restore (text), LV2_STATE_SUCCESS) << text.substr (0, 24);
        EXPECT_EQ (host.save(), own) << text.substr (0, 24);
    }

    // Intact text is accepted, by its own instance and by another (which
    // saves once to learn the key it keeps its state under).
    EXPECT_EQ (host.restore (own), LV2_STATE_SUCCESS);
    other.save();
    EXPECT_EQ (other.restore (own), LV2_STATE_SUCCESS);
    EXPECT_EQ (other.save(), own);
}

// The framework's state text: the byte count, a dot, then the bytes six bits
// to a character, lowest bits first.
std::string decodeStateText (const std::string& text)
{
    const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');
    std::string bytes (std::stoul (text.substr (0, dot)), '\0');
    size_t bit = 0;
    for (const auto c : text.substr (dot + 1))
        for (size_t value = alphabet.find (c), i = 0; i < 6; ++i, ++bit)
            if ((value >> i & 1) != 0 && bit / 8 < bytes.size())
                bytes[bit / 8] = char (bytes[bit / 8] | 1 << (bit % 8));
    return bytes;
}

// The parameter values of a state block: <PARAM id="rate" value="0.5"/>.
std::map<std::string, double> parameterValues (const std::string& block)
{
    std::map<std::string, double> values;
    for (auto at = block.find ("<PARAM id=\""); at != std::string::npos; at = block.find ("<PARAM id=\"", at + 1))
    {
        const auto id = block.substr (at + 11, block.find ('"', at + 11) - at - 11);
        const auto valueAt = block.find ("value=\"", at) + 7;
        values[id] = std::stod (block.substr (valueAt, block.find ('"', valueAt) - valueAt));
    }
    return values;
}

// The factory bank as the LV2 bundle carries it (factory-presets.ttl, listed
// in manifest.ttl): each preset's state string, restored as a host applies a
// preset, is taken, and the plug-in then holds that state's values (to the
// last place of its floats, which the framework's normalised round trip may
// move: 4000 Hz comes back as 3999.9998).
TEST (Lv2State, factoryPresetsRestoreTheirValues)
{
    std::ifstream file (OSTREL_LV2_BUNDLE "factory-presets.ttl");
    std::stringstream text;
    text << file.rdbuf();
    std::ifstream manifestFile (OSTREL_LV2_BUNDLE "manifest.ttl");
    std::stringstream manifest;
    manifest << manifestFile.rdbuf();

    // "<urn:…:factory:slow-swirl>", "rdfs:label \"Slow Swirl\"", "…:StateString> \"760.VMjL…\"".
    std::vector<std::pair<std::string, std::string>> presets; // label, state string
    std::string line, subject, label;
    while (std::getline (text, line))
    {
        if (line.rfind ("<", 0) == 0)
            subject = line.substr (1, line.find ('>') - 1);
        if (const auto at = line.find ("rdfs:label \""); at != std::string::npos)
            label = line.substr (at + 12, line.rfind ('"') - at - 12);
        if (const auto at = line.find (":StateString> \""); at != std::string::npos)
        {
            presets.emplace_back (label, line.substr (at + 15, line.rfind ('"') - at - 15));
            EXPECT_NE (manifest.str().find ("<" + subject + ">\n\ta pset:Preset"), std::string::npos)
                << subject << " is not in the manifest";
        }
    }
    ASSERT_GE (presets.size(), 12u);

    Lv2Host host;
    ASSERT_TRUE (host.ready());
    const auto defaults = host.save();
    for (const auto& [name, state] : presets)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (host.restore (state), LV2_STATE_SUCCESS);
        const auto wanted = parameterValues (decodeStateText (state));
        const auto held = parameterValues (decodeStateText (host.save()));
        ASSERT_EQ (wanted.size(), 17u);
        ASSERT_EQ (held.size(), wanted.size());
        for (const auto& [id, value] : wanted)
            EXPECT_NEAR (held.at (id), value, 1.0e-6 * std::max (1.0, std::abs (value))) << id;
        EXPECT_NE (parameterValues (decodeStateText (defaults)), wanted);
    }
}
