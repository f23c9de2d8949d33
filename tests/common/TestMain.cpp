#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE's message manager and leak detector expect to be set up once per
// process; every test binary runs inside one.
int main (int argc, char** argv)
{
    const IsolatedTestEnvironment environment;
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
