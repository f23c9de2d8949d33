// Which changes the CLAP module reports to its host as the user's: never
// those the host makes itself, whichever of its threads makes them.
#include "clap/ClapParameters.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using HostChange = ostrel_clap::ClapParameters::HostChange;

// A host's events on its audio thread while its main thread loads a state:
// the events' end leaves the load still the host's doing, and the user's
// change after the load is the user's again.
TEST (HostChanges, aHostsEventsAndItsLoadsOverlapWithoutTakingEachOthersPlace)
{
    OstrelVeruriProcessor processor;
    ostrel_clap::ClapParameters parameters (processor);
    EXPECT_FALSE (parameters.applyingHostValueHere());
    {
        const HostChange loading (parameters, HostChange::loading);
        EXPECT_TRUE (parameters.applyingHostValueHere());

        bool eventsSeenAsTheHosts = false, loadSeenOnTheAudioThread = true;
        std::thread audio (
            [&]
            {
                loadSeenOnTheAudioThread = parameters.applyingHostValueHere();
                const HostChange events (parameters, HostChange::events);
                eventsSeenAsTheHosts = parameters.applyingHostValueHere();
            });
        audio.join();
        EXPECT_TRUE (eventsSeenAsTheHosts);
        EXPECT_FALSE (loadSeenOnTheAudioThread) << "the load is the main thread's only";
        EXPECT_TRUE (parameters.applyingHostValueHere()) << "the events' end took the load's mark";

        // Nested on one thread, the inner end restores the outer mark.
        {
            const HostChange again (parameters, HostChange::loading);
        }
        EXPECT_TRUE (parameters.applyingHostValueHere());
    }
    EXPECT_FALSE (parameters.applyingHostValueHere());
}
} // namespace
