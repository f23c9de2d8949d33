#include "processor/BypassFader.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A renderer whose output differs from any dry input: every sample becomes 1.
// With a silent input the output then shows the processed-signal weight itself.
auto writeOnes = [] (juce::AudioBuffer<float>& block) noexcept {
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (block.getWritePointer (ch), 1.0f, block.getNumSamples());
};

std::vector<float> runSilence (BypassFader& fader, int numSamples, int blockSize)
{
    std::vector<float> gains;
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int done = 0; done < numSamples; done += blockSize)
    {
        buffer.clear();
        fader.processInSubBlocks (buffer, 2, 2, writeOnes);
        EXPECT_EQ (buffer.getSample (0, 0), buffer.getSample (1, 0)) << "channels follow one ramp";
        for (int n = 0; n < blockSize; ++n)
            gains.push_back (buffer.getSample (1, n));
    }
    return gains;
}
} // namespace

TEST (BypassFader, fadesLinearlyOverTwentyMilliseconds)
{
    for (const auto& [rate, ramp] : { std::pair { 44100.0, 882 }, std::pair { 48000.0, 960 } })
    {
        SCOPED_TRACE (rate);
        BypassFader fader;
        fader.prepare (rate, 256);
        EXPECT_FLOAT_EQ (fader.getStep(), 1.0f / (float) ramp);

        fader.target = 0.0f;
        const auto out = runSilence (fader, 4 * 256 + 256, 256);

        for (int n = 0; n < ramp; ++n)
            ASSERT_NEAR (out[(size_t) n], 1.0 - (n + 1.0) / ramp, 1e-5) << n;
        for (size_t n = (size_t) ramp + 1; n < out.size(); ++n)
            ASSERT_EQ (out[n], 0.0f) << n;

        fader.target = 1.0f;
        const auto back = runSilence (fader, 4 * 256 + 256, 256);
        for (int n = 0; n < ramp; ++n)
            ASSERT_NEAR (back[(size_t) n], (n + 1.0) / ramp, 1e-5) << n;
        EXPECT_EQ (back.back(), 1.0f);
    }
}

TEST (BypassFader, reversalMidFadeContinuesFromTheReachedGain)
{
    BypassFader fader;
    fader.prepare (44100.0, 100);
    fader.target = 0.0f;
    auto out = runSilence (fader, 300, 100);
    fader.target = 1.0f;
    const auto back = runSilence (fader, 300, 100);
    out.insert (out.end(), back.begin(), back.end());

    const auto step = 1.0f / 882.0f;
    for (size_t n = 1; n < out.size(); ++n)
        ASSERT_NEAR (std::abs (out[n] - out[n - 1]), step, 1e-6f) << "no jump at " << n;

    EXPECT_NEAR (out[299], 1.0f - 300 * step, 1e-5f);
    EXPECT_NEAR (out[300], 1.0f - 299 * step, 1e-5f);
    EXPECT_NEAR (out.back(), 1.0f, 1e-5f);
}

TEST (BypassFader, fullyBypassedOutputIsTheInputExactly)
{
    BypassFader fader;
    fader.prepare (48000.0, 512);
    fader.target = 0.0f;

    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, 512), input (2, 512);
    auto scramble = [&] (juce::AudioBuffer<float>& block) noexcept {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int n = 0; n < block.getNumSamples(); ++n)
                block.setSample (ch, n, block.getSample (ch, n) * 0.3f + random.nextFloat());
    };

    for (int i = 0; i < 4; ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 512; ++n)
                input.setSample (ch, n, random.nextFloat() * 2.0f - 1.0f);
        buffer.makeCopyOf (input);
        fader.processInSubBlocks (buffer, 2, 2, scramble);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 512; ++n)
            ASSERT_EQ (buffer.getSample (ch, n), input.getSample (ch, n));
}

TEST (BypassFader, firstCallAlreadyBypassedFadesOutWhileReprepareDuringBypassStartsBypassed)
{
    BypassFader fresh;
    fresh.prepare (44100.0, 512);
    fresh.target = 0.0f;
    const auto out = runSilence (fresh, 1024, 512);
    EXPECT_NEAR (out[0], 1.0f - 1.0f / 882.0f, 1e-6f);
    EXPECT_EQ (out[900], 0.0f);

    BypassFader reprepared;
    reprepared.prepare (44100.0, 512);
    reprepared.target = 0.0f;
    runSilence (reprepared, 100, 100); // part-way through the fade
    reprepared.prepare (44100.0, 512);
    EXPECT_EQ (reprepared.getGain(), 0.0f);
    EXPECT_EQ (runSilence (reprepared, 512, 512)[0], 0.0f);
}

TEST (BypassFader, resetEndsAFadeWhereItIsHeading)
{
    for (const auto target : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (target);
        BypassFader fader;
        fader.target = 1.0f - target;
        fader.prepare (44100.0, 512);
        fader.target = target;
        runSilence (fader, 100, 100); // part-way through the fade
        ASSERT_NE (fader.getGain(), target);

        fader.reset();
        EXPECT_EQ (fader.getGain(), target);
        EXPECT_EQ (runSilence (fader, 512, 512), std::vector<float> (512, target));
    }
}

TEST (BypassFader, cutsHostBlocksIntoSubBlocksOfThePreparedSize)
{
    const std::tuple<int, int, std::vector<int>> cases[] = {
        { 512, 700, { 512, 188 } },
        { 512, 1536, { 512, 512, 512 } },
        { 512, 512, { 512 } },
        { 512, 3, { 3 } },
        { 0, 3, { 1, 1, 1 } }, // a prepared size of 0 means one-sample sub-blocks
        { 512, 0, {} },
    };

    for (const auto& [prepared, hostBlock, expected] : cases)
    {
        BypassFader fader;
        fader.prepare (48000.0, prepared);
        juce::AudioBuffer<float> buffer (2, hostBlock);
        buffer.clear();

        std::vector<int> lengths;
        std::vector<const float*> starts;
        fader.processInSubBlocks (buffer, 2, 2, [&] (juce::AudioBuffer<float>& block) noexcept {
            lengths.push_back (block.getNumSamples());
            starts.push_back (block.getReadPointer (0));
        });

        EXPECT_EQ (lengths, expected) << prepared << " / " << hostBlock;
        for (size_t i = 0; i < starts.size(); ++i)
            EXPECT_EQ (starts[i], buffer.getReadPointer (0) + (size_t) juce::jmax (1, prepared) * i) << "sub-blocks refer to the host buffer";
    }
}

TEST (BypassFader, monoInputGivesTheSameDryOnBothChannelsAndNoInputGivesSilence)
{
    for (const int inputs : { 1, 0 })
    {
        BypassFader fader;
        fader.prepare (48000.0, 64);
        fader.target = 0.0f;
        fader.prepare (48000.0, 64); // settled in bypass

        juce::AudioBuffer<float> buffer (2, 64);
        for (int n = 0; n < 64; ++n)
        {
            buffer.setSample (0, n, 0.25f + (float) n);
            buffer.setSample (1, n, -9.0f);
        }

        fader.processInSubBlocks (buffer, inputs, 2, writeOnes);
        for (int n = 0; n < 64; ++n)
        {
            const auto expected = inputs == 1 ? 0.25f + (float) n : 0.0f;
            ASSERT_EQ (buffer.getSample (0, n), expected);
            ASSERT_EQ (buffer.getSample (1, n), expected);
        }
    }
}
