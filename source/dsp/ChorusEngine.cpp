#include "dsp/ChorusEngine.h"

// Passes the audio through until the chorus is in place.
ChorusEngine::ChorusEngine (const EngineParameters& parametersToUse, PublishedValues& publishedValues)
    : params (parametersToUse), published (publishedValues)
{
}

void ChorusEngine::prepare (double, int)
{
}

void ChorusEngine::renderBlock (juce::AudioBuffer<float>&, int, int) noexcept
{
}
