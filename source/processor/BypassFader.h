#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Keeps a dry copy of each sub-block and crossfades between the rendered and
// the dry signal over 20 ms whenever the host's bypass state changes. The
// renderer keeps running while bypassed, so leaving bypass fades back into a
// chorus that never stopped.
class BypassFader
{
public:
    // Allocates the dry copy for the block size, then reset().
    void prepare (double sampleRate, int maximumBlockSize);

    // Ends any fade where it is heading; the audio thread may call it.
    void reset() noexcept { gain = target; }

    // Renders the host block in pieces of at most maxBlock samples; the
    // pieces refer to the host's channel memory, nothing is copied or allocated.
    template <typename Render>
    void processInSubBlocks (juce::AudioBuffer<float>& buffer, int mainInputChannels, int mainOutputChannels,
                             Render&& render) noexcept
    {
        const auto numSamples = buffer.getNumSamples();
        buffer.setNotClear();

        for (int start = 0; start < numSamples; start += maxBlock)
        {
            juce::AudioBuffer<float> subBlock (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                               juce::jmin (maxBlock, numSamples - start));
            subBlock.setNotClear();
            process (subBlock, mainInputChannels, mainOutputChannels, render);
        }
    }

    template <typename Render>
    void process (juce::AudioBuffer<float>& block, int mainInputChannels, int mainOutputChannels, Render&& render) noexcept
    {
        const auto numSamples = block.getNumSamples();
        const auto fadeChannels = juce::jmin (block.getNumChannels(), mainOutputChannels, 2);
        const auto dryChannels = juce::jmin (block.getNumChannels(), mainInputChannels, 2);

        for (int ch = 0; ch < fadeChannels; ++ch)
        {
            if (dryChannels > 0)
                dry.copyFrom (ch, 0, block, juce::jmin (ch, dryChannels - 1), 0, numSamples);
            else
                dry.clear (ch, 0, numSamples);
        }

        render (block);
        crossfade (block, fadeChannels);
    }

    float target = 1.0f;

    float getGain() const noexcept { return gain; }
    int getMaxBlock() const noexcept { return maxBlock; }
    float getStep() const noexcept { return step; }

private:
    void crossfade (juce::AudioBuffer<float>& block, int fadeChannels) noexcept;

    juce::AudioBuffer<float> dry;
    int maxBlock = 512;
    float gain = 1.0f;
    float step = 0.001f;
};
