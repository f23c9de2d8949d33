#pragma once

#include "clap/ClapParameters.h"
#include "clap/abi/Core.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>

namespace ostrel_clap
{
// The user's edits in the editor (and the preset and A/B changes made
// there), on their way to the host: each gesture's begin, values and end,
// queued on the thread that made them and handed to the host as output
// events by the next process call or flush. The audio thread only reads the
// queue: no lock, no allocation there.
class HostEdits final : private juce::AudioProcessorListener
{
public:
    // `wake` asks the host for a process call or a flush; it is called on the
    // editing thread after each queued edit.
    HostEdits (juce::AudioProcessor& processor, const ClapParameters& parameters, std::function<void()> wake);
    ~HostEdits() override;

    // Hands the queued edits to the host, in order; those the host's list
    // does not take stay for the next call.
    void deliver (const clap::clap_output_events_t* events) noexcept;

    bool pending () const noexcept { return queue.getNumReady() > 0; }

private:
    struct Edit
    {
        std::uint16_t type;
        clap::clap_id id;
        double value;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void push (std::uint16_t type, int index, float value);

    // Far more than one editing frame can make: a full queue drops an edit
    // rather than block the editor until the host next calls.
    static constexpr int capacity = 4096;
    static constexpr int reservedForEnds = 64;

    juce::AudioProcessor& processor;
    const ClapParameters& parameters;
    std::function<void()> wake;
    std::mutex writing; // between editing threads only; the reader takes none
    juce::AbstractFifo queue{ capacity };
    std::array<Edit, capacity> edits{};

    JUCE_DECLARE_NON_COPYABLE (HostEdits)
};
} // namespace ostrel_clap
