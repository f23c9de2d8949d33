/*
 * Listens to the processor's parameter callbacks and turns them into CLAP output events. Each
 * callback goes through push, which translates the index and value to the host's terms, stores the
 * edit in a ring buffer and wakes the host. Later deliver empties the ring from its oldest edit;
 * it must not run on two threads at once, as the queue allows one reader.
 */
#include "clap/ClapHostEdits.h"

namespace ostrel_clap
{
using namespace clap;

HostEdits::HostEdits (juce::AudioProcessor& processorIn, const ClapParameters& parametersIn,
                      std::function<void()> wakeIn) :
    processor (processorIn),
    parameters (parametersIn), wake (std::move (wakeIn))
{
    // Registered last, once the queue is built, since callbacks may start at once.
    processor.addListener (this);
}

HostEdits::~HostEdits()
{
    processor.removeListener (this);
}

void HostEdits::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    // A value the host has just set is the host's already.
    if (! parameters.applyingHostValueHere())
        push (CLAP_EVENT_PARAM_VALUE, index, value);
}

void HostEdits::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    push (CLAP_EVENT_PARAM_GESTURE_BEGIN, index, 0.0f);
}

void HostEdits::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    push (CLAP_EVENT_PARAM_GESTURE_END, index, 0.0f);
}

void HostEdits::push (std::uint16_t type, int index, float value)
{
    Edit edit{ type, CLAP_INVALID_ID, 0.0 };
    // Gestures pass 0 merely to obtain the id; deliver sends no value for them.
    if (! parameters.hostChangeOf (index, type == CLAP_EVENT_PARAM_VALUE ? value : 0.0f, edit.id, edit.value))
        return;
    {
        const std::lock_guard<std::mutex> lock (writing);
        // The last places are kept for gestures' ends, so a queue filled by
        // values never leaves a gesture open at the host.
        if (type != CLAP_EVENT_PARAM_GESTURE_END && queue.getFreeSpace() <= reservedForEnds)
            return;
        // With 65 places free a value still fits; with 64 only ends do. The scope publishes the
        // slot when it closes, after the edit is stored.
        const auto scope = queue.write (1);
        if (scope.blockSize1 < 1)
            return;
        edits[(size_t) scope.startIndex1] = edit;
    }
    // Called after the lock is released and the edit is readable, so a prompt deliver finds it.
    if (wake)
        wake();
}

void HostEdits::deliver (const clap_output_events_t* events) noexcept
{
    if (events == nullptr || events->try_push == nullptr)
        return;

    while (queue.getNumReady() > 0)
    {
        int start1, size1, start2, size2;
        queue.prepareToRead (1, start1, size1, start2, size2);
        const auto& edit = edits[(size_t) start1];

        bool taken = false;
        if (edit.type == CLAP_EVENT_PARAM_VALUE)
        {
            clap_event_param_value_t event{};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = edit.id;
            // Here -1 is CLAP's wildcard: the value applies to the whole parameter, not to one
            // note.
            event.note_id = -1;
            event.port_index = event.channel = event.key = -1;
            event.value = edit.value;
            taken = events->try_push (events, &event.header);
        }
        else
        {
            clap_event_param_gesture_t event{};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, edit.type, 0 };
            event.param_id = edit.id;
            taken = events->try_push (events, &event.header);
        }
        if (! taken)
            return;
        // The slot is freed only once the host has taken the edit, so a refused one is offered
        // first next time.
        queue.finishedRead (1);
    }
}
} // namespace ostrel_clap
