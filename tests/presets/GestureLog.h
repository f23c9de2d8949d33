/*
 * Counts, per parameter identifier, the gesture begins, gesture ends and values a processor's
 * parameters send while the log exists. Construction registers it as a listener on the parameters
 * and destruction takes it off, so the processor must outlive the log. Callbacks bring a parameter
 * index, which becomes the identifier that keys the counts.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// What a host hears of a processor's parameters: per parameter identifier,
// gestures begun and ended and values sent.
class GestureLog final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    struct Counts
    {
        int begun = 0, ended = 0, values = 0;
    };

    // Looks up with find, not operator[], so asking about an unheard parameter gives zeros and
    // adds no entry.
    Counts of (const juce::String& id) const
    {
        const auto found = counts.find (id);
        return found == counts.end() ? Counts{} : found->second;
    }

    // Parameters that were moved, each as exactly one gesture with one value.
    int singleGestureEdits () const
    {
        int edits = 0;
        for (const auto& [id, c] : counts)
            edits += (c.begun == 1 && c.ended == 1 && c.values == 1) ? 1 : 0;
        return edits;
    }

    int anything () const
    {
        int total = 0;
        for (const auto& [id, c] : counts)
            total += c.begun + c.ended + c.values;
        return total;
    }

    void clear () { counts.clear(); }

private:
    juce::String idOf (int index) const
    {
        // The unchecked cast holds as long as the processor's parameters are
        // RangedAudioParameters, the type that carries a text identifier.
        return static_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->getParameterID();
    }

    void parameterValueChanged (int index, float) override { ++counts[idOf (index)].values; }
    void parameterGestureChanged (int index, bool starting) override
    {
        auto& c = counts[idOf (index)];
        ++(starting ? c.begun : c.ended);
    }

    juce::AudioProcessor& processor;
    std::map<juce::String, Counts> counts;
};
