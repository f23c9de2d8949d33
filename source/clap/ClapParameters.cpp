/*
 * Maps the processor's ranged parameters, plus a bypass of its own, to the ids, plain values and
 * texts a CLAP host works with. The constructor builds a table of ids and parameters that the
 * other methods search, by id, by cookie or by parameter pointer. Values from the host are clamped
 * to the parameter's range and normalised before use, and values to the host are converted back to
 * plain units. The bypass state lives in an atomic flag rather than in its parameter object, which
 * serves for name, range and texts.
 */
#include "clap/ClapParameters.h"

#include <cmath>
#include <cstring>

namespace ostrel_clap
{
using namespace clap;

namespace
{
// The VST3 module's id of a parameter: the hash of its identifier with the
// top bit cleared.
clap_id vst3IdOf (const juce::RangedAudioParameter& parameter)
{
    // The cast comes first, so a negative hash is masked as its unsigned bit pattern: -1 becomes
    // 0x7fffffff.
    return (clap_id) parameter.getParameterID().hashCode() & 0x7fffffffu;
}

double plainOf (const juce::RangedAudioParameter& parameter, float normalised)
{
    return (double) parameter.convertFrom0to1 (normalised);
}

// A host's value brought into the range before it becomes a float, which
// could not hold every double.
float inRange (const juce::NormalisableRange<float>& range, double value)
{
    // Clamped while still a double: 1e300 becomes the range's end instead of overflowing in the
    // cast. NaN has no place in a range, so callers test for finite values first.
    return (float) juce::jlimit ((double) range.start, (double) range.end, value);
}

void copyText (const juce::String& text, char* destination, size_t capacity)
{
    // Cut at a whole character, as the field's size allows.
    text.copyToUTF8 (destination, capacity);
}
} // namespace

ClapParameters::ClapParameters (juce::AudioProcessor& processorIn) : processor (processorIn)
{
    // Fills the table once. Hosts receive the addresses of its entries as cookies, so it must not
    // grow or be reordered after construction.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            entries.push_back ({ vst3IdOf (*ranged), ranged });
    entries.push_back ({ bypassId, &bypassParameter });

    // Two identifiers with one hash would be one parameter to a host.
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
            jassert (entries[i].id != entries[j].id);
}

// The cookie is only compared, never dereferenced, so a stale or foreign pointer does no harm and
// the search falls back to the id. A matching cookie wins over the id.
const ClapParameters::Entry* ClapParameters::find (clap_id id, const void* cookie) const noexcept
{
    // A cookie is one of ours only if it points at one of the entries.
    for (const auto& entry : entries)
        if (&entry == cookie)
            return &entry;
    for (const auto& entry : entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

bool ClapParameters::info (std::uint32_t index, clap_param_info_t& info) const
{
    if (index >= entries.size())
        return false;

    const auto& entry = entries[index];
    const auto& parameter = *entry.parameter;
    const auto& range = parameter.getNormalisableRange();
    // Clears the fields not set below, so the module path stays an empty string.
    info = {};
    info.id = entry.id;
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (parameter.isBoolean())
        info.flags |= CLAP_PARAM_IS_STEPPED;
    if (entry.id == bypassId)
        info.flags |= CLAP_PARAM_IS_BYPASS;
    info.cookie = const_cast<Entry*> (&entry);
    copyText (parameter.getName (CLAP_NAME_SIZE - 1), info.name, CLAP_NAME_SIZE);
    info.min_value = range.start;
    info.max_value = range.end;
    // The framework keeps defaults normalised, while the host expects them in the same units as
    // the minimum and maximum.
    info.default_value = plainOf (parameter, parameter.getDefaultValue());
    return true;
}

bool ClapParameters::value (clap_id id, double& plain) const
{
    const auto* entry = find (id, nullptr);
    if (entry == nullptr)
        return false;
    // Bypass is read from the atomic flag, because a host's bypass event changes that flag and
    // leaves the parameter object's value alone.
    plain =
        entry->id == bypassId ? (bypassed() ? 1.0 : 0.0) : plainOf (*entry->parameter, entry->parameter->getValue());
    return true;
}

bool ClapParameters::toText (clap_id id, double plain, char* text, std::uint32_t capacity) const
{
    const auto* entry = find (id, nullptr);
    if (entry == nullptr || text == nullptr || capacity == 0 || ! std::isfinite (plain))
        return false;
    const auto& range = entry->parameter->getNormalisableRange();
    const auto normalised = range.convertTo0to1 (inRange (range, plain));
    copyText (entry->parameter->getText (normalised, 128), text, capacity);
    return true;
}

bool ClapParameters::fromText (clap_id id, const char* text, double& plain) const
{
    const auto* entry = find (id, nullptr);
    if (entry == nullptr || text == nullptr)
        return false;
    const auto normalised = entry->parameter->getValueForText (juce::String::fromUTF8 (text));
    if (! std::isfinite (normalised))
        return false;
    // A parsed text can land outside 0 to 1, so it is clamped before the conversion to plain
    // units.
    plain = plainOf (*entry->parameter, juce::jlimit (0.0f, 1.0f, normalised));
    return true;
}

void ClapParameters::apply (const clap_event_header_t& event) noexcept
{
    // The size is tested before the cast below, since a shorter event would be read past its end.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE ||
        event.size < sizeof (clap_event_param_value_t))
        return;

    const auto& change = reinterpret_cast<const clap_event_param_value_t&> (event);
    const auto* entry = find (change.param_id, change.cookie);
    if (entry == nullptr || ! std::isfinite (change.value))
        return;

    const auto& range = entry->parameter->getNormalisableRange();
    const auto normalised = range.convertTo0to1 (inRange (range, change.value));

    if (entry->id == bypassId)
    {
        // The switch flips at the middle of the range: 0.7 turns bypass on, 0.3 turns it off.
        bypass.store (normalised >= 0.5f, std::memory_order_relaxed);
        return;
    }

    // As the framework's wrappers apply a host's value.
    auto& parameter = *entry->parameter;
    // A repeated value stops here, so listeners hear of real changes only.
    if (parameter.getValue() == normalised)
        return;
    parameter.setValue (normalised);
    // Lives to the end of the function, so a listener called by the next line on this thread finds
    // applyingHostValueHere() true.
    const HostChange fromHost (*this, HostChange::events);
    parameter.sendValueChangedMessageToListeners (normalised);
}

bool ClapParameters::hostIdOf (const juce::AudioProcessorParameter& parameter, clap_id& id) const noexcept
{
    for (const auto& entry : entries)
        if (entry.parameter == &parameter)
        {
            id = entry.id;
            return true;
        }
    return false;
}

bool ClapParameters::hostChangeOf (int parameterIndex, float normalised, clap_id& id, double& plain) const noexcept
{
    const auto& parameters = processor.getParameters();
    // The index counts the processor's own parameters, which do not include bypass, so bypass is
    // never named here.
    if (! juce::isPositiveAndBelow (parameterIndex, parameters.size()) || ! std::isfinite (normalised))
        return false;
    const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (parameters[parameterIndex]);
    if (parameter == nullptr || ! hostIdOf (*parameter, id))
        return false;
    plain = plainOf (*parameter, juce::jlimit (0.0f, 1.0f, normalised));
    return true;
}
} // namespace ostrel_clap
