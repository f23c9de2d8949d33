#include "TestEnvironment.h"

#include <gtest/gtest.h>

#if __has_include(<juce_events/juce_events.h>)
 #include <juce_events/juce_events.h>
 #define OSTREL_TESTS_USE_JUCE 1
#endif

int main (int argc, char** argv)
{
    const IsolatedTestEnvironment environment;
    ::testing::InitGoogleTest (&argc, argv);

#if OSTREL_TESTS_USE_JUCE
    // JUCE's message manager and leak detector expect to be set up once per
    // process; hosting and editor tests run on its message thread.
    juce::ScopedJuceInitialiser_GUI juce;
#endif

    return RUN_ALL_TESTS();
}
