#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace
{
using Values = std::map<juce::String, float>;

// Every parameter away from its default; `offset` picks a different set.
Values valuesAwayFromDefaults (float offset)
{
    Values v;
    for (const auto& info : parameterTable)
    {
        if (info.text == ParameterText::toggle)
            v[info.id] = offset < 0.5f ? 1.0f : 0.0f;
        else
            v[info.id] = info.minimum + (info.maximum - info.minimum) * (0.2f + offset);
    }
    return v;
}

void setValues (OstrelVeruriProcessor& p, const Values& values)
{
    for (const auto& [id, value] : values)
    {
        auto* param = p.apvts.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }
}

Values currentValues (OstrelVeruriProcessor& p)
{
    Values v;
    for (const auto& info : parameterTable)
        v[info.id] = p.apvts.getRawParameterValue (info.id)->load();
    return v;
}

void expectValues (OstrelVeruriProcessor& p, const Values& expected)
{
    for (const auto& [id, value] : currentValues (p))
        EXPECT_NEAR (value, expected.at (id), std::abs (expected.at (id)) * 1e-5f + 1e-6f) << id;
}

juce::MemoryBlock stateOf (OstrelVeruriProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

juce::MemoryBlock blockFromXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

void setLengthField (juce::MemoryBlock& block, juce::uint32 length)
{
    const auto le = juce::ByteOrder::swapIfBigEndian (length);
    std::memcpy (static_cast<char*> (block.getData()) + 4, &le, 4);
}

juce::String repeated (const juce::String& part, int times)
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < times; ++i)
        text << part;
    return text.toString();
}

juce::String nested (int levels)
{
    return repeated ("<a>", levels) + repeated ("</a>", levels);
}

juce::String unknownChildren (int count)
{
    return repeated ("<PARAM id=\"nosuch\" value=\"1\"/>", count);
}

void restore (OstrelVeruriProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

TEST (StateBlock, formatIsMagicLengthSingleLineXmlAndTrailingZero)
{
    OstrelVeruriProcessor p;
    setValues (p, { { "output", -6.0f }, { "split1", 250.0f }, { "bloomon", 1.0f } });
    const auto block = stateOf (p);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = xmlTextOf (block);
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml;
    EXPECT_FALSE (xml.containsAnyOf ("\r\n"));

    const auto element = juce::parseXML (xml);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "OstrelVeruri");
    EXPECT_EQ (element->getNumAttributes(), 0);
    EXPECT_EQ (element->getNumChildElements(), 17);

    // Values are stored in their own units, not normalised.
    std::map<juce::String, double> stored;
    for (auto* child : element->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        stored[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
    }
    EXPECT_EQ (stored.size(), 17u);
    EXPECT_NEAR (stored["output"], -6.0, 1e-5);
    EXPECT_NEAR (stored["split1"], 250.0, 1e-3);
    EXPECT_EQ (stored["bloomon"], 1.0);
    EXPECT_NEAR (stored["rate"], 0.5, 1e-6);
}

TEST (StateBlock, roundTripIntoAFreshInstance)
{
    OstrelVeruriProcessor source;
    const auto values = valuesAwayFromDefaults (0.37f);
    setValues (source, values);

    OstrelVeruriProcessor fresh;
    restore (fresh, stateOf (source));
    expectValues (fresh, values);
    EXPECT_EQ (currentValues (fresh), currentValues (source));
}

// Saving what was loaded gives the block that was loaded, at any values: a
// project opened and saved again is the same project. On the skewed split
// ranges a value's trip through the normalised form can land a float step
// away, which a normalised value from a host (here a sweep of them) finds.
TEST (StateBlock, aLoadedBlockIsSavedBackByteForByte)
{
    int drifting = 0;
    for (int draw = 0; draw < 40; ++draw)
    {
        SCOPED_TRACE (draw);
        OstrelVeruriProcessor source;
        for (auto* parameter : source.getParameters())
        {
            const auto spread = 0.05f * (float) parameter->getParameterIndex();
            const auto normalised = std::fmod (0.1373f * (float) (draw + 1) + spread, 1.0f);
            parameter->setValueNotifyingHost (normalised);
            // Values whose trip through the normalised form ends elsewhere
            // are among the draws (the case this is about).
            const auto& ranged = static_cast<juce::RangedAudioParameter&> (*parameter);
            const auto plain = ranged.convertFrom0to1 (normalised);
            drifting += ranged.convertFrom0to1 (ranged.convertTo0to1 (plain)) != plain ? 1 : 0;
        }
        const auto saved = stateOf (source);

        OstrelVeruriProcessor fresh;
        restore (fresh, saved);
        EXPECT_EQ (stateOf (fresh), saved);
    }
    EXPECT_GT (drifting, 0);
}

// Each rejected block is a damaged copy of a valid block holding yet other
// values; the undamaged copy is shown to apply, so only the damage is refused.
TEST (StateBlock, rejectedBlocksChangeNothing)
{
    OstrelVeruriProcessor donor;
    const auto donorValues = valuesAwayFromDefaults (0.61f);
    setValues (donor, donorValues);
    const auto valid = stateOf (donor);
    const auto validXml = xmlTextOf (valid);

    auto damaged = [&] (auto&& damage) {
        auto copy = valid;
        damage (copy);
        return copy;
    };

    const std::pair<const char*, juce::MemoryBlock> rejected[] = {
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "empty", juce::MemoryBlock() },
        { "wrong magic", damaged ([] (juce::MemoryBlock& b) { static_cast<char*> (b.getData())[0] ^= 1; }) },
        { "length zero", damaged ([] (juce::MemoryBlock& b) { setLengthField (b, 0); }) },
        { "length with top bit", damaged ([] (juce::MemoryBlock& b) { setLengthField (b, 0x80000010u); }) },
        { "not xml", damaged ([] (juce::MemoryBlock& b) { std::memset (static_cast<char*> (b.getData()) + 8, '#', 40); }) },
        { "other root", blockFromXml (validXml.replace ("<OstrelVeruri>", "<OstrelVerury>")
                                              .replace ("</OstrelVeruri>", "</OstrelVerury>")) },
        // Nesting this deep ran the host's thread off its stack in the
        // framework's XML parser; no block the plug-in writes has more than
        // a few dozen elements.
        // A byte that is not UTF-8 in a value, where the framework's XML
        // parser could step past the end of the text.
        { "not UTF-8", damaged ([] (juce::MemoryBlock& b) {
              auto* bytes = static_cast<char*> (b.getData());
              const auto end = std::string (bytes, b.getSize()).find ("\"/>");
              bytes[end - 1] = '\xFF';
          }) },
        // Text after a processing instruction inside the tree kept the
        // framework's parser going round for ever.
        { "processing instruction in the tree",
          blockFromXml (validXml.replace ("</OstrelVeruri>", "<?a?>x</OstrelVeruri>")) },
        { "100000 nested elements", blockFromXml (validXml.replace ("</OstrelVeruri>", nested (100000) + "</OstrelVeruri>")) },
        // The declaration, the root and 17 parameters are 19 of them.
        { "257 elements", blockFromXml (validXml.replace ("</OstrelVeruri>", unknownChildren (257 - 19) + "</OstrelVeruri>")) },
    };

    for (const auto& [what, block] : rejected)
    {
        OstrelVeruriProcessor p;
        const auto own = valuesAwayFromDefaults (0.13f);
        setValues (p, own);
        restore (p, block);
        SCOPED_TRACE (what);
        expectValues (p, own);
    }

    OstrelVeruriProcessor p;
    setValues (p, valuesAwayFromDefaults (0.13f));
    restore (p, valid);
    expectValues (p, donorValues);
}

TEST (StateBlock, acceptedVariations)
{
    const auto own = valuesAwayFromDefaults (0.13f);
    OstrelVeruriProcessor donor;
    const auto donorValues = valuesAwayFromDefaults (0.61f);
    setValues (donor, donorValues);
    const auto valid = stateOf (donor);
    const auto xml = xmlTextOf (valid);

    auto withBloomChild = [&] (const juce::String& replacement) {
        const auto start = xml.indexOf ("<PARAM id=\"bloom\"");
        const auto end = xml.indexOf (start, "/>") + 2;
        return blockFromXml (xml.replaceSection (start, end - start, replacement));
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        float expectedBloom; // every other parameter comes from the donor
    };

    auto longLength = valid;
    setLengthField (longLength, (juce::uint32) valid.getSize() * 4);

    const Case cases[] = {
        { "length larger than the data", longLength, donorValues.at ("bloom") },
        { "missing bloom child keeps the current value", withBloomChild (""), own.at ("bloom") },
        { "bloom child without value sets the default", withBloomChild ("<PARAM id=\"bloom\"/>"), 0.5f },
        { "unknown identifier ignored", withBloomChild ("<PARAM id=\"bloom\" value=\"0.25\"/><PARAM id=\"nosuch\" value=\"3\"/>"), 0.25f },
        { "out of range brought into range", withBloomChild ("<PARAM id=\"bloom\" value=\"7\"/>"), 1.0f },
        { "256 elements", blockFromXml (xml.replace ("</OstrelVeruri>", unknownChildren (256 - 19) + "</OstrelVeruri>")),
          donorValues.at ("bloom") },
        { "repeated value takes the first", withBloomChild ("<PARAM id=\"bloom\" value=\"0.25\" value=\"0.75\"/>"), 0.25f },
        { "below range brought into range", withBloomChild ("<PARAM id=\"bloom\" value=\"-2\"/>"), 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OstrelVeruriProcessor p;
        setValues (p, own);
        restore (p, c.block);

        auto expected = donorValues;
        expected["bloom"] = c.expectedBloom;
        expectValues (p, expected);

        // The block saved next recalls exactly what is in use.
        OstrelVeruriProcessor echo;
        restore (echo, stateOf (p));
        expectValues (echo, expected);
    }
}

TEST (StateBlock, rootInOtherLetterCaseIsAcceptedAndSavedBackUnderTheRealRoot)
{
    OstrelVeruriProcessor donor;
    const auto donorValues = valuesAwayFromDefaults (0.61f);
    setValues (donor, donorValues);
    const auto xml = xmlTextOf (stateOf (donor)).replace ("OstrelVeruri>", "OSTRELVERURI>");
    ASSERT_TRUE (xml.contains ("<OSTRELVERURI>"));

    OstrelVeruriProcessor p;
    restore (p, blockFromXml (xml));
    expectValues (p, donorValues);

    const auto saved = juce::parseXML (xmlTextOf (stateOf (p)));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "OstrelVeruri");
    EXPECT_EQ (saved->getNumChildElements(), 17);

    // And the tree still drives the parameters after the swap.
    setValues (p, { { "mix", 0.9f } });
    const auto again = juce::parseXML (xmlTextOf (stateOf (p)));
    EXPECT_NEAR (again->getChildByAttribute ("id", "mix")->getDoubleAttribute ("value"), 0.9, 1e-6);
}
