#pragma once

#include "clap/abi/Extensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace ostrel_clap
{
// The plug-in's parameters as CLAP shows them: each with a permanent id
// (the one the VST3 module gives it, so automation keeps its meaning across
// formats), plain values in the parameter's own units, and the texts the
// VST3 module shows and reads; plus the host's bypass, which plays the
// processor's bypassed path as the VST3 module's bypass does.
class ClapParameters
{
public:
    // The VST3 module's id of its own bypass parameter, kept for the CLAP's.
    static constexpr clap::clap_id bypassId = 0x62797073;

    explicit ClapParameters (juce::AudioProcessor& processor);

    std::uint32_t count () const noexcept { return (std::uint32_t) entries.size(); }
    bool info (std::uint32_t index, clap::clap_param_info_t& info) const;
    bool value (clap::clap_id id, double& plain) const;
    bool toText (clap::clap_id id, double plain, char* text, std::uint32_t capacity) const;
    bool fromText (clap::clap_id id, const char* text, double& plain) const;

    // A host's event, from its process call or a flush: parameter values of
    // the core event space are applied, anything else is ignored. Allocates
    // nothing and takes no lock of its own; a changed value reaches the
    // parameter's listeners through the framework, under its listener locks,
    // as in every framework wrapper.
    void apply (const clap::clap_event_header_t& event) noexcept;

    // The host's id of one of the processor's parameters, as its listeners
    // name it, and the plain value of a normalised one; false for others.
    bool hostIdOf (const juce::AudioProcessorParameter& parameter, clap::clap_id& id) const noexcept;
    bool hostChangeOf (int parameterIndex, float normalised, clap::clap_id& id, double& plain) const noexcept;

    // Whether the calling thread is applying a host's value right now: a
    // change it causes came from the host and is not reported back to it.
    bool applyingHostValueHere () const noexcept
    {
        const auto here = juce::Thread::getCurrentThreadId();
        return eventsThread.load (std::memory_order_relaxed) == here ||
               loadingThread.load (std::memory_order_relaxed) == here;
    }

    // While this lives, what the calling thread changes is the host's doing.
    // A host applies its events (process or flush, never both at once) and
    // loads states and presets (main thread) at the same time, so each has a
    // slot of its own, which only its one thread writes.
    class HostChange
    {
    public:
        enum Kind
        {
            events,
            loading
        };

        HostChange (ClapParameters& parameters, Kind kind) noexcept :
            slot (kind == events ? parameters.eventsThread : parameters.loadingThread),
            previous (slot.exchange (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed))
        {
        }
        ~HostChange() { slot.store (previous, std::memory_order_relaxed); }

    private:
        std::atomic<juce::Thread::ThreadID>& slot;
        const juce::Thread::ThreadID previous;
        JUCE_DECLARE_NON_COPYABLE (HostChange)
    };

    bool bypassed () const noexcept { return bypass.load (std::memory_order_relaxed); }
    void setBypassed (bool on) noexcept { bypass.store (on, std::memory_order_relaxed); }

private:
    struct Entry
    {
        clap::clap_id id;
        juce::RangedAudioParameter* parameter;
    };

    const Entry* find (clap::clap_id id, const void* cookie) const noexcept;

    juce::AudioParameterBool bypassParameter{ juce::ParameterID{ "byps", 1 }, "Bypass", false };
    juce::AudioProcessor& processor;
    std::vector<Entry> entries;
    std::atomic<bool> bypass{ false };
    std::atomic<juce::Thread::ThreadID> eventsThread{ nullptr }, loadingThread{ nullptr };
};
} // namespace ostrel_clap
