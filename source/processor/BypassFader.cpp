#include "processor/BypassFader.h"

void BypassFader::prepare (double sampleRate, int maximumBlockSize)
{
    maxBlock = juce::jmax (1, maximumBlockSize);

    if (dry.getNumChannels() != 2 || dry.getNumSamples() != maxBlock)
        dry.setSize (2, maxBlock);

    const auto rampSamples = juce::jmax (1, juce::roundToInt (sampleRate * 0.02));
    step = 1.0f / (float) rampSamples;
    reset();
}

void BypassFader::crossfade (juce::AudioBuffer<float>& block, int fadeChannels) noexcept
{
    const auto numSamples = block.getNumSamples();
    const bool settled = gain == target;
    auto g = gain;

    for (int ch = 0; ch < fadeChannels; ++ch)
    {
        auto* out = block.getWritePointer (ch);
        const auto* d = dry.getReadPointer (ch);
        g = gain;

        if (settled)
        {
            if (g == 1.0f)
                continue;

            if (g == 0.0f)
            {
                juce::FloatVectorOperations::copy (out, d, numSamples);
                continue;
            }

            for (int n = 0; n < numSamples; ++n)
                out[n] = (out[n] - d[n]) * g + d[n];
        }
        else
        {
            for (int n = 0; n < numSamples; ++n)
            {
                g = g < target ? juce::jmin (g + step, target) : juce::jmax (g - step, target);
                out[n] = (out[n] - d[n]) * g + d[n];
            }
        }
    }

    gain = g;
}
