#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Noise up to +-gain / 2, the same from the same generator.
void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float gain = 1.6f)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            buffer.setSample (ch, n, gain * (random.nextFloat() - 0.5f));
}

void setPlain (OstrelVeruriProcessor& p, const char* id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

std::vector<float> parameterValues (OstrelVeruriProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace

TEST (Processor, fixedAnswersToTheHost)
{
    OstrelVeruriProcessor p;
    EXPECT_EQ (p.getName(), "Ostrel Veruri");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.05);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_FALSE (p.supportsMPE());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());
}

TEST (Processor, busLayouts)
{
    using Set = juce::AudioChannelSet;
    const std::tuple<Set, Set, bool> cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::stereo(), Set::create5point1(), false },
        { Set::createLCR(), Set::createLCR(), false },
    };

    OstrelVeruriProcessor p;
    for (const auto& [in, out, accepted] : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), accepted) << in.getDescription() << " -> " << out.getDescription();
    }
}

TEST (Processor, processingBeforePreparationLeavesTheBlockUntouched)
{
    OstrelVeruriProcessor p;
    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 64; ++n)
            buffer.setSample (ch, n, 0.01f * (float) (n + ch));
    const auto original = buffer;

    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    p.processBlockBypassed (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 64; ++n)
            ASSERT_EQ (buffer.getSample (ch, n), original.getSample (ch, n));
}

TEST (Processor, hostBypassSettlesOnTheInputExactly)
{
    OstrelVeruriProcessor p;
    p.setPlayConfigDetails (2, 2, 44100.0, 256);
    p.prepareToPlay (44100.0, 256);

    juce::Random random (3);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 256; ++n)
                buffer.setSample (ch, n, random.nextFloat() - 0.5f);
        const auto input = buffer;
        p.processBlockBypassed (buffer, midi);

        if (i < 4) // 20 ms = 882 samples have to pass first
            continue;

        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 256; ++n)
                ASSERT_EQ (buffer.getSample (ch, n), input.getSample (ch, n));
    }
}

TEST (Processor, bypassAroundAnIdleEngineSoundsAsAroundAnAwakeOne)
{
    // The engine falls idle in exact silence. The same script with 1e-30 in
    // place of the silence keeps a second one awake; bypass goes on while
    // idle, the chord returns bypassed, and bypass comes off again.
    OstrelVeruriProcessor idle, awake;
    juce::MidiBuffer midi;

    for (auto* p : { &idle, &awake })
    {
        p->setPlayConfigDetails (2, 2, 48000.0, 512);
        p->prepareToPlay (48000.0, 512);
    }

    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    auto worst = 0.0f, worstBypassed = 0.0f;

    for (int block = 0; block < 340; ++block)
    {
        const auto sounding = block < 47 || block >= 250;
        const auto bypassed = block >= 150 && block < 290;

        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 512; ++n)
            {
                const auto t = (double) (block * 512 + n) / 48000.0;
                const auto x = sounding ? (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t)) : 0.0f;
                a.setSample (ch, n, x);
                b.setSample (ch, n, x != 0.0f ? x : 1e-30f);
            }

        const auto input = a;

        if (bypassed)
        {
            idle.processBlockBypassed (a, midi);
            awake.processBlockBypassed (b, midi);
        }
        else
        {
            idle.processBlock (a, midi);
            awake.processBlock (b, midi);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 512; ++n)
            {
                worst = std::max (worst, std::abs (a.getSample (ch, n) - b.getSample (ch, n)));

                // Bypass settled (20 ms in): the input exactly.
                if (bypassed && block >= 152)
                    worstBypassed = std::max (worstBypassed, std::abs (a.getSample (ch, n) - input.getSample (ch, n)));
            }
    }

    // An ulp where the awake one's 1e-30 tips a fused multiply-add's rounding.
    EXPECT_LE (worst, 1e-7f);
    EXPECT_EQ (worstBypassed, 0.0f);
}

TEST (Processor, resetSilencesTheChorusTailAtOnce)
{
    // Both play the same loud passage, then silence; only one is reset. The
    // other still rings from its delay lines.
    OstrelVeruriProcessor wasReset, ringing;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);

    for (auto* p : { &wasReset, &ringing })
    {
        p->prepareToPlay (48000.0, 512);
        juce::Random random (7);

        for (int block = 0; block < 20; ++block)
        {
            fillNoise (buffer, random);
            p->processBlock (buffer, midi);
        }
    }

    wasReset.reset();
    float peaks[2] {};

    for (int i = 0; i < 2; ++i)
        for (int block = 0; block < 4; ++block)
        {
            buffer.clear();
            (i == 0 ? wasReset : ringing).processBlock (buffer, midi);
            peaks[i] = std::max ({ peaks[i], buffer.getMagnitude (0, 0, 512), buffer.getMagnitude (1, 0, 512) });
        }

    EXPECT_EQ (peaks[0], 0.0f);
    EXPECT_GT (peaks[1], 0.01f);
}

TEST (Processor, resetKeepsTheParametersAndSoundsAsAFreshlyPreparedProcessor)
{
    struct Case
    {
        double rate;
        int blockSize;
        float bloomOn;
        bool bypassedFirst; // reset mid-fade as bypass comes off
        bool idleFirst;     // reset while the chorus rests after a long silence
    };
    const Case cases[] { { 44100.0, 250, 0.0f, false, false },
                         { 96000.0, 512, 1.0f, true, false },
                         { 48000.0, 480, 1.0f, false, true } };

    // Changed in the block before the reset, so the controls and the splits
    // are gliding when it comes.
    const std::pair<const char*, float> changes[] {
        { ParamIDs::rate, 1.7f },    { ParamIDs::depth, 0.8f },    { ParamIDs::mix, 0.7f },
        { ParamIDs::output, -3.0f }, { ParamIDs::split1, 300.0f }, { ParamIDs::split3, 6000.0f },
        { ParamIDs::amtAir, 0.3f },  { ParamIDs::bloom, 0.9f },    { ParamIDs::lush, 0.6f },
        { ParamIDs::swirl, 0.4f },
    };

    for (const auto& [rate, blockSize, bloomOn, bypassedFirst, idleFirst] : cases)
    {
        SCOPED_TRACE (juce::String (rate) + " Hz, Bloom " + juce::String (bloomOn)
                      + (bypassedFirst ? ", bypassed" : "") + (idleFirst ? ", idle" : ""));
        OstrelVeruriProcessor used, fresh;
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (11);

        setPlain (used, ParamIDs::bloomOn, bloomOn);
        used.prepareToPlay (rate, blockSize);

        for (int block = 0; block < 40; ++block)
        {
            fillNoise (buffer, random);

            if (bypassedFirst)
                used.processBlockBypassed (buffer, midi);
            else
                used.processBlock (buffer, midi);
        }

        for (int block = 0; idleFirst && block < 1000 && ! used.isResting(); ++block)
        {
            buffer.clear();
            used.processBlock (buffer, midi);
        }

        ASSERT_EQ (used.isResting(), idleFirst);

        for (const auto& [id, value] : changes)
            setPlain (used, id, value);

        fillNoise (buffer, random, idleFirst ? 0.0f : 1.6f);
        used.processBlock (buffer, midi);

        const auto before = parameterValues (used);
        used.reset();
        EXPECT_EQ (parameterValues (used), before);

        setPlain (fresh, ParamIDs::bloomOn, bloomOn);
        for (const auto& [id, value] : changes)
            setPlain (fresh, id, value);
        fresh.prepareToPlay (rate, blockSize);
        EXPECT_EQ (used.isResting(), fresh.isResting());

        // After an idle reset a moment of silence, in which neither may fall
        // idle yet; then bursts of noise, so that Bloom hears attacks, and a
        // split that glides on the same samples only if both count alike.
        // The editor is shown the same too.
        juce::Random signal (5);
        juce::AudioBuffer<float> freshBuffer (2, blockSize);

        for (int block = 0; block * blockSize < (int) rate; ++block)
        {
            if (block == 8)
                for (auto* p : { &used, &fresh })
                    setPlain (*p, ParamIDs::split2, 2500.0f);

            fillNoise (buffer, signal, idleFirst && block < 4 ? 0.0f : block % 8 < 2 ? 1.6f : 0.1f);
            freshBuffer.makeCopyOf (buffer, true);
            used.processBlock (buffer, midi);
            fresh.processBlock (freshBuffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < blockSize; ++n)
                    ASSERT_EQ (buffer.getSample (ch, n), freshBuffer.getSample (ch, n))
                        << "block " << block << ", channel " << ch << ", sample " << n;

            ASSERT_EQ (used.isResting(), fresh.isResting()) << "block " << block;
            ASSERT_EQ (used.published.wetLevel.load(), fresh.published.wetLevel.load()) << "block " << block;
            ASSERT_EQ (used.published.masterPhase.load(), fresh.published.masterPhase.load()) << "block " << block;

            for (size_t b = 0; b < 4; ++b)
            {
                ASSERT_EQ (used.published.bandPhase[b].load(), fresh.published.bandPhase[b].load())
                    << "block " << block;
                ASSERT_EQ (used.published.bandBloom[b].load(), fresh.published.bandBloom[b].load())
                    << "block " << block;
            }
        }
    }
}
