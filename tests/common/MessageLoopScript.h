#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

// Runs steps on the message thread inside the real dispatch loop, then stops
// it (the loop can run only once per process). A step returns false while it
// is still waiting for something and is tried again on the next beat, so the
// script waits for events, not for spans of time, and runs as well on a slow
// or busy machine; a generous limit ends a wait that never comes true.
class Script : private juce::Timer
{
public:
    using Step = std::function<bool()>;

    explicit Script (std::vector<Step> stepsToRun) : steps (std::move (stepsToRun)) {}

    // False when a step was still waiting after limitMs.
    bool run (int beatMs, int limitMs)
    {
        deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
        startTimer (beatMs);
        juce::MessageManager::getInstance()->runDispatchLoop();
        return next == steps.size();
    }

private:
    void timerCallback () override
    {
        while (next < steps.size() && steps[next]())
            ++next;

        if (next == steps.size() || juce::Time::getMillisecondCounter() > deadline)
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }

    std::vector<Step> steps;
    size_t next = 0;
    juce::uint32 deadline = 0;
};
