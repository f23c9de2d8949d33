#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "processor/Parameters.h"
#include "processor/StateBlock.h"

#include <cmath>
#include <optional>
#include <vector>

OstrelVeruriProcessor::OstrelVeruriProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createLayout()),
      engine (fetchParameterPointers(), published)
{
}

EngineParameters OstrelVeruriProcessor::fetchParameterPointers()
{
    auto raw = [this] (const char* id) { return apvts.getRawParameterValue (id); };

    EngineParameters p;
    p.rate = raw (ParamIDs::rate);
    p.depth = raw (ParamIDs::depth);
    p.spread = raw (ParamIDs::spread);
    p.swirl = raw (ParamIDs::swirl);
    p.width = raw (ParamIDs::width);
    p.lush = raw (ParamIDs::lush);
    p.mix = raw (ParamIDs::mix);
    p.output = raw (ParamIDs::output);
    p.bloom = raw (ParamIDs::bloom);
    p.bloomOn = raw (ParamIDs::bloomOn);
    p.split[0] = raw (ParamIDs::split1);
    p.split[1] = raw (ParamIDs::split2);
    p.split[2] = raw (ParamIDs::split3);
    p.amount[0] = raw (ParamIDs::amtLow);
    p.amount[1] = raw (ParamIDs::amtBody);
    p.amount[2] = raw (ParamIDs::amtMids);
    p.amount[3] = raw (ParamIDs::amtAir);
    return p;
}

void OstrelVeruriProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    bypassFader.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    engine.prepare (sampleRate, bypassFader.getMaxBlock());
    prepared = true;
}

void OstrelVeruriProcessor::reset() noexcept
{
    bypassFader.reset();
    engine.reset();
}

bool OstrelVeruriProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return in == out || (in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo());
}

void OstrelVeruriProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    bypassFader.target = 1.0f;
    processSubBlocks (buffer);
}

void OstrelVeruriProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    bypassFader.target = 0.0f;
    processSubBlocks (buffer);
}

void OstrelVeruriProcessor::processSubBlocks (juce::AudioBuffer<float>& buffer) noexcept
{
    // Hosts prepare before processing; a block that arrives earlier has
    // nothing to render into, so it is passed through untouched.
    if (! prepared || buffer.getNumSamples() == 0)
        return;

    const auto mainIn = getMainBusNumInputChannels();
    const auto mainOut = getMainBusNumOutputChannels();
    const auto totalIn = getTotalNumInputChannels();
    const auto totalOut = getTotalNumOutputChannels();

    bypassFader.processInSubBlocks (buffer, mainIn, mainOut, [&] (juce::AudioBuffer<float>& subBlock) noexcept {
        engine.renderBlock (subBlock, totalIn, totalOut);
    });
}

juce::AudioProcessorEditor* OstrelVeruriProcessor::createEditor()
{
    return new OstrelVeruriEditor (*this);
}

void OstrelVeruriProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto copy = apvts.copyState();

    if (const auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> OstrelVeruriProcessor::restorableState (const void* data, int sizeInBytes)
{
    if (! StateBlock::isSafeToParse (data, sizeInBytes))
        return {};

    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType))
        return {};

    return xml;
}

void OstrelVeruriProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = restorableState (data, sizeInBytes);

    if (xml == nullptr)
        return;

    // A root spelled in other letter case is accepted, but the tree keeps its
    // own type so every block saved afterwards has the root projects expect.
    juce::ValueTree restored (apvts.state.getType());
    restored.copyPropertiesAndChildrenFrom (StateBlock::treeFrom (*xml), nullptr);

    // A parameter missing from the block keeps its value. The framework would
    // add an empty child for it and so reset it to its default. A value that
    // is not a number (the framework itself writes "nan" for a NaN) counts as
    // missing: it must never reach a parameter. Infinities are brought into
    // the range like any value outside it.
    for (auto* parameter : getParameters())
    {
        const auto& id = static_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        const auto current = apvts.getRawParameterValue (id)->load();
        auto child = restored.getChildWithProperty ("id", id);

        if (! child.isValid())
            restored.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", current } }), nullptr);
        else if (child.hasProperty ("value") && std::isnan ((float) child.getProperty ("value")))
            child.setProperty ("value", current, nullptr);
    }

    // Read before the framework takes the tree, which it then writes to.
    std::vector<SavedValue> saved;
    for (auto* parameter : getParameters())
        if (auto* floatParameter = dynamic_cast<FiniteFloatParameter*> (parameter))
            if (const auto child = restored.getChildWithProperty ("id", floatParameter->getParameterID());
                child.hasProperty ("value"))
                saved.push_back ({ floatParameter, (float) (double) child.getProperty ("value") });

    apvts.replaceState (restored);
    holdSavedValuesExactly (saved);
}

namespace
{
// The normalised value whose plain value is exactly `plain`, a few float
// steps either side of the range's own conversion, if there is one.
std::optional<float> normalisedGiving (const juce::NormalisableRange<float>& range, float plain)
{
    auto below = range.convertTo0to1 (plain), above = below;
    if (range.convertFrom0to1 (below) == plain)
        return below;
    for (int step = 0; step < 8; ++step)
    {
        below = std::nextafter (below, 0.0f);
        above = std::nextafter (above, 1.0f);
        if (range.convertFrom0to1 (below) == plain)
            return below;
        if (range.convertFrom0to1 (above) == plain)
            return above;
    }
    return std::nullopt;
}
} // namespace

void OstrelVeruriProcessor::holdSavedValuesExactly (const std::vector<SavedValue>& saved)
{
    // The framework restores a value through its normalised form, and on a
    // skewed range that trip can end one float step away from the saved
    // value, so the project saved again would differ from the one loaded.
    for (const auto& [parameter, value] : saved)
    {
        const auto& range = parameter->getNormalisableRange();
        if (parameter->get() == value || ! (value >= range.start && value <= range.end))
            continue;
        if (const auto exact = normalisedGiving (range, value))
            parameter->setValueNotifyingHost (*exact);
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OstrelVeruriProcessor();
}
