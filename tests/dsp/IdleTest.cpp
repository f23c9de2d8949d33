#include "EngineTestParameters.h"
#include "KernelSets.h"
#include "TestSignals.h"
#include "dsp/engine/ChorusEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

// An engine skips its filters and voices while the input has long been
// silent. These scripts of sound and silence compare it, sample for sample,
// with an engine kept awake: where the input is exactly 0 it is fed 1e-30,
// which never lets it idle and changes its output by far less than any
// tolerance here. (The awake engine's own distance from the straightforward
// evaluation is the reference tests' business.)
namespace
{
constexpr double rate = 48000.0;

int seconds (double s)
{
    return (int) (s * rate);
}

struct Script
{
    const char* name;
    int channels;
    int blockSize;
    int length;
    std::function<float (int channel, int sample)> input;
    std::function<void (EngineTestParameters&, int sample)> automate;
};

struct Difference
{
    float worst = 0.0f;
    int at = -1;

    void take (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels, int start)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const auto diff = std::abs (a.getSample (c, i) - b.getSample (c, i));

                if (! (diff <= worst))
                {
                    worst = diff;
                    at = start + i;
                }
            }
    }
};

struct Outcome
{
    Difference fromAwake;
    int idleBlocks = 0;
    int idleBlocksWithSound = 0;
};

// All bands on, so that every voice and the LOW band's mono sum take part.
void everyBandOn (EngineTestParameters& p)
{
    p.set (ParamIDs::amtLow, 0.8f);
    p.set (ParamIDs::amtBody, 1.0f);
    p.set (ParamIDs::amtMids, 0.6f);
    p.set (ParamIDs::amtAir, 1.0f);
    p.set (ParamIDs::bloomOn, 1.0f);
}

Outcome run (const Script& script, const EngineKernels& kernels)
{
    EngineTestParameters params;
    everyBandOn (params);
    PublishedValues published, awakePublished;
    ChorusEngine engine (params.pointers(), published), awake (params.pointers(), awakePublished);
    engine.useKernels (kernels);
    awake.useKernels (kernels);
    engine.prepare (rate, script.blockSize);
    awake.prepare (rate, script.blockSize);

    juce::AudioBuffer<float> a (script.channels, script.blockSize), w (script.channels, script.blockSize);
    Outcome outcome;

    for (int start = 0; start < script.length; start += script.blockSize)
    {
        if (script.automate)
            script.automate (params, start);

        auto sound = false;

        for (int c = 0; c < script.channels; ++c)
            for (int i = 0; i < script.blockSize; ++i)
            {
                a.setSample (c, i, script.input (c, start + i));
                sound |= a.getSample (c, i) != 0.0f;
            }

        w.makeCopyOf (a, true);

        for (int c = 0; c < script.channels; ++c)
            for (int i = 0; i < script.blockSize; ++i)
                if (w.getSample (c, i) == 0.0f)
                    w.setSample (c, i, i % 2 == 0 ? 1e-30f : -1e-30f);

        const auto wasIdle = engine.isIdle();
        engine.renderBlock (a, script.channels, script.channels);
        awake.renderBlock (w, script.channels, script.channels);
        EXPECT_FALSE (awake.isIdle());

        if (wasIdle || engine.isIdle())
            ++outcome.idleBlocks;

        if (engine.isIdle() && sound)
            ++outcome.idleBlocksWithSound;

        outcome.fromAwake.take (a, w, script.channels, start);
    }

    return outcome;
}

float chordWithGaps (int channel, int n, int silenceFrom, int silenceTo)
{
    return n >= silenceFrom && n < silenceTo ? 0.0f : chordSample (channel, n, rate);
}

// Silence falls and sound returns inside blocks and inside chunks: the
// odd offsets and block size keep the edges away from any boundary.
const Script scripts[] {
    { "silenceStartsAndEndsInsideBlocks", 2, 300, seconds (5.0),
      [] (int c, int n) { return chordWithGaps (c, n, seconds (1.0) + 77, seconds (4.0) + 131); }, nullptr },
    { "singleSampleDuringIdle", 2, 512, seconds (4.5),
      [] (int, int n) { return n < seconds (1.0) ? chordSample (0, n, rate) : (n == seconds (3.0) + 5 ? 0.5f : 0.0f); },
      nullptr },
    { "oneChannelStirsTheOther", 2, 512, seconds (4.0),
      [] (int c, int n) { return n < seconds (0.5) || (c == 1 && n == seconds (3.0) + 300) ? 0.25f : 0.0f; }, nullptr },
    // Long enough for Bloom's envelopes to empty and its swell to come to
    // rest (the slowest, LOW's, stalls on the float grid after about 9 s),
    // after which its steps are skipped.
    { "longSilence", 2, 512, seconds (34.0),
      [] (int c, int n) { return chordWithGaps (c, n, seconds (1.0), seconds (33.0) + 250); }, nullptr },
    { "monoWithTheLowBand", 1, 256, seconds (5.0),
      [] (int c, int n) { return chordWithGaps (c, n, seconds (1.0) + 19, seconds (4.0) + 200); }, nullptr },
    { "automationDuringSilence", 2, 512, seconds (6.0),
      [] (int c, int n) { return chordWithGaps (c, n, seconds (1.0), seconds (5.0) + 33); },
      [] (EngineTestParameters& p, int n) {
          const auto t = (float) n / (float) rate;

          if (t < 1.5f)
              return;

          // Every control moves while nothing sounds, some far, some back.
          p.set (ParamIDs::rate, 0.2f + 0.8f * t);
          p.set (ParamIDs::depth, 0.1f * t);
          p.set (ParamIDs::spread, t < 3.0f ? 0.01f : 0.6f);
          p.set (ParamIDs::swirl, 0.15f * t);
          p.set (ParamIDs::width, 1.0f - 0.1f * t);
          p.set (ParamIDs::mix, t < 3.5f ? 0.9f : 0.4f);
          p.set (ParamIDs::output, -3.0f * t);
          p.set (ParamIDs::split1, t < 2.5f ? 100.0f : 400.0f);
          p.set (ParamIDs::split2, 500.0f + 300.0f * t);
          p.set (ParamIDs::split3, t < 4.0f ? 9000.0f : 3000.0f);
          p.set (ParamIDs::amtLow, t < 3.0f ? 0.0f : 1.0f);
          p.set (ParamIDs::amtBody, t < 4.5f ? 0.0f : 0.5f);
          p.set (ParamIDs::amtMids, 0.2f * t);
          p.set (ParamIDs::bloomOn, t < 4.0f ? 0.0f : 1.0f);
          p.set (ParamIDs::bloom, 1.0f - 0.15f * t);
          p.set (ParamIDs::lush, 0.15f * t);
      } },
};

class IdleEngine : public ::testing::TestWithParam<std::tuple<Script, std::string>>
{
};

TEST_P (IdleEngine, fallsIdleInSilenceAndSoundsAsTheFullComputation)
{
    const auto [script, kernelsName] = GetParam();
    OSTREL_KERNELS_OR_SKIP (kernels, kernelsName);

    const auto outcome = run (script, *kernels);

    EXPECT_GT (outcome.idleBlocks, 0) << "the engine never fell idle";
    EXPECT_EQ (outcome.idleBlocksWithSound, 0) << "the engine stayed idle while the input sounded";
    // Zeroing tails below 1e-20 moves nothing a float output can show; but
    // where a fused multiply-add's exact product lies on a rounding tie, the
    // awake engine's 1e-30 tips it, so the wide code may differ by an ulp.
    EXPECT_LE (outcome.fromAwake.worst, kernels->fusedMultiplyAdd ? 1e-7f : 1e-12f)
        << "worst difference at sample " << outcome.fromAwake.at;
}

INSTANTIATE_TEST_SUITE_P (Scripts, IdleEngine,
                          ::testing::Combine (::testing::ValuesIn (scripts),
                                              ::testing::ValuesIn (compiledKernelNames())),
                          [] (const auto& testInfo) {
                              return std::string (std::get<0> (testInfo.param).name) + "_"
                                     + std::get<1> (testInfo.param);
                          });

// An engine that has played a second of the chord and then fallen idle in
// the silence after it.
class IdleAfterAChord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        everyBandOn (params);
        engine.prepare (rate, 512);

        for (int start = 0; start < seconds (1.0); start += block.getNumSamples())
        {
            fillChord (block, 2, start, rate);
            engine.renderBlock (block, 2, 2);
        }

        for (int blocks = 0; blocks < 1000 && ! engine.isIdle(); ++blocks)
        {
            block.clear();
            engine.renderBlock (block, 2, 2);
        }

        ASSERT_TRUE (engine.isIdle()) << "not idle after 1000 blocks of silence";
    }

    // A second of the chord sounds bit for bit as from an engine freshly
    // prepared at the given rate.
    void expectToSoundAsFreshlyPrepared (double freshRate)
    {
        PublishedValues freshPublished;
        ChorusEngine fresh (params.pointers(), freshPublished);
        fresh.prepare (freshRate, 512);
        juce::AudioBuffer<float> freshBlock (2, 512);

        for (int start = 0; start < (int) freshRate; start += 512)
        {
            fillChord (block, 2, start, freshRate);
            freshBlock.makeCopyOf (block, true);
            engine.renderBlock (block, 2, 2);
            fresh.renderBlock (freshBlock, 2, 2);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (block.getSample (c, i), freshBlock.getSample (c, i)) << "sample " << start + i;
        }
    }

    EngineTestParameters params;
    PublishedValues published;
    ChorusEngine engine { params.pointers(), published };
    juce::AudioBuffer<float> block { 2, 512 };
};

TEST_F (IdleAfterAChord, denormalInputKeepsItIdleAndSilent)
{
    // Below the smallest normal float: flushed to zero as the engine reads it.
    for (int i = 0; i < 512; ++i)
        for (int c = 0; c < 2; ++c)
            block.setSample (c, i, (i % 2 == 0 ? 1.0f : -1.0f) * 1e-40f * (float) (1 + i % 100));

    engine.renderBlock (block, 2, 2);
    EXPECT_TRUE (engine.isIdle());
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
}

TEST_F (IdleAfterAChord, displayValuesKeepMovingWhileIdle)
{
    const auto phase = published.bandPhase[1].load();
    const auto master = published.masterPhase.load();
    const auto bloomShown = published.bandBloom[0].load();

    for (int i = 0; i < 40; ++i)
    {
        block.clear();
        engine.renderBlock (block, 2, 2);
    }

    ASSERT_TRUE (engine.isIdle());
    EXPECT_NE (published.bandPhase[1].load(), phase);
    EXPECT_NE (published.masterPhase.load(), master);
    EXPECT_GT (published.bandBloom[0].load(), bloomShown) << "Bloom swells back while nothing plays";
}

TEST_F (IdleAfterAChord, preparingAgainWhileIdleStartsAfresh)
{
    engine.prepare (44100.0, 512);
    EXPECT_FALSE (engine.isIdle());
    expectToSoundAsFreshlyPrepared (44100.0);
}

TEST_F (IdleAfterAChord, resetWhileIdleStartsAfresh)
{
    engine.reset();
    EXPECT_FALSE (engine.isIdle());
    expectToSoundAsFreshlyPrepared (rate);
}
} // namespace
