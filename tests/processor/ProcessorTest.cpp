#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
