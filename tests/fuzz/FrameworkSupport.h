#pragma once

#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

// A harness on the plug-in's own code: an isolated home, then the framework
// started once and never shut down (its own statics may go before ours at
// exit, and the harness's objects live until then).
inline void startFramework()
{
    isolateHome();
    static auto* const framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);
}
