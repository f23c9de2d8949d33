/*
 * Carries parameter values between the live state, arrays in plain units, saved state blocks and
 * text. In each array, position i belongs to row i of parameterTable. Changes to live parameters
 * pass through setAsGesture(), and apply() and applySettingsText() count the times it reports a
 * real change.
 */
#include "presets/ParameterSnapshot.h"

#include "processor/PluginProcessor.h"
#include "processor/StateBlock.h"
#include "processor/TypedValue.h"

#include <cmath>

namespace ParameterSnapshot
{
namespace
{
// Every id in parameterTable must be registered with the state, because the pointer is
// dereferenced here.
juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& state, size_t index)
{
    auto* parameter = state.getParameter (parameterTable[index].id);
    jassert (parameter != nullptr);
    return *parameter;
}

// getValue() is normalised to 0..1; the parameter's own range turns it back into plain units.
float plainValueOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}
} // namespace

ParameterValues capture (juce::AudioProcessorValueTreeState& state)
{
    ParameterValues values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = plainValueOf (parameterOf (state, i));
    return values;
}

ParameterValues defaults ()
{
    ParameterValues values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameterTable[i].defaultValue;
    return values;
}

bool setAsGesture (juce::RangedAudioParameter& parameter, float plainValue)
{
    const auto& range = parameter.getNormalisableRange();
    // Clamped and snapped first, so the comparison is with the value the parameter would really
    // take. The tolerance is a millionth of the range's span: 0.0001 for a range of 0 to 100.
    const auto target = range.snapToLegalValue (juce::jlimit (range.start, range.end, plainValue));

    // Plain values are compared: a normalised value taken there and back can
    // differ in its last bit, which is no change the user made.
    if (std::abs (plainValueOf (parameter) - target) <= (range.end - range.start) * 1.0e-6f)
        return false;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (target));
    parameter.endChangeGesture();
    return true;
}

int apply (juce::AudioProcessorValueTreeState& state, const ParameterValues& values)
{
    int changed = 0;
    for (size_t i = 0; i < values.size(); ++i)
        changed += setAsGesture (parameterOf (state, i), values[i]) ? 1 : 0;
    return changed;
}

// Compares what the user reads, not the numbers: where a control shows two decimals, 0.499 and
// 0.501 both read 0.50 and count as the same.
bool showsSame (juce::AudioProcessorValueTreeState& state, const ParameterValues& values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto& parameter = parameterOf (state, i);
        const auto& range = parameter.getNormalisableRange();
        // Clamped and snapped as setAsGesture() does it, so this is the text the control would
        // show after apply().
        const auto shown = parameter.getText (
            parameter.convertTo0to1 (range.snapToLegalValue (juce::jlimit (range.start, range.end, values[i]))), 64);
        if (shown != parameter.getText (parameter.getValue(), 64))
            return false;
    }
    return true;
}

std::optional<ParameterValues> valuesInStateBlock (const juce::MemoryBlock& block)
{
    const auto size = static_cast<int> (block.getSize());
    // The size limit is tested first: the int size is used only for blocks of at most 1 MiB, where
    // the cast cannot have changed it.
    if (block.getSize() > 1u << 20 || ! StateBlock::isSafeToParse (block.getData(), size))
        return std::nullopt;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), size);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (OstrelVeruriProcessor::stateType))
        return std::nullopt;

    const auto tree = StateBlock::treeFrom (*xml);
    // Starting from the defaults lets each skip below simply leave the entry as it is.
    auto values = defaults();
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto& info = parameterTable[i];
        // Without a match this is an invalid tree, which has no properties, so a missing parameter
        // is skipped by the next test.
        const auto child = tree.getChildWithProperty ("id", info.id);
        if (! child.hasProperty ("value"))
            continue;
        // Only a number is a value; anything else leaves the default.
        // (The framework's own reader, which no locale changes.)
        const auto text = child.getProperty ("value").toString().trim();
        auto rest = text.getCharPointer();
        // Moves rest past what it read, so anything left over means the text was more than a
        // number: "12abc" leaves "abc". NaN needs its own test because it compares false with both
        // limits and would pass through jlimit.
        const auto number = juce::CharacterFunctions::readDoubleValue (rest);
        if (text.isEmpty() || ! rest.isEmpty() || std::isnan (number))
            continue;
        values[i] = juce::jlimit (info.minimum, info.maximum, static_cast<float> (number));
    }
    return values;
}

juce::String settingsText (juce::AudioProcessorValueTreeState& state)
{
    juce::String text;
    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& parameter = parameterOf (state, i);
        text << parameterTable[i].id << "=" << parameter.getText (parameter.getValue(), 64) << "\n";
    }
    return text;
}

PasteResult applySettingsText (juce::AudioProcessorValueTreeState& state, const juce::String& text)
{
    PasteResult result;
    juce::StringArray lines;
    lines.addLines (text);

    for (const auto& line : lines)
    {
        if (! line.containsChar ('='))
            continue;
        // Trimmed and lowered before the lookup, so " Rate =0.50 Hz" still finds "rate". Lines
        // apply in order, so the last valid one for a parameter decides its value.
        const auto id = line.upToFirstOccurrenceOf ("=", false, false).trim().toLowerCase();
        const auto* info = findParameterInfo (id);
        if (info == nullptr)
            continue;
        const auto value = TypedValue::parseClamped (*info, line.fromFirstOccurrenceOf ("=", false, false));
        if (! value.has_value())
            continue;

        // Counted before the write, so a line repeating the present value adds to validLines but
        // not to changed.
        ++result.validLines;
        if (auto* parameter = state.getParameter (info->id); parameter != nullptr && setAsGesture (*parameter, *value))
            ++result.changed;
    }
    return result;
}
} // namespace ParameterSnapshot
