/*
 * Renders the same moving chord through ChorusEngine and ReferenceChorus and limits their largest
 * difference to 1e-5. Both read the same parameter object, which moveParameters rewrites before
 * each block, so they always see equal settings. The cases vary sample rate, channel count and
 * block size, and each is combined with every compiled kernel set.
 */
#include "EngineTestParameters.h"
#include "KernelSets.h"
#include "ReferenceChorus.h"
#include "TestSignals.h"
#include "dsp/engine/ChorusEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace
{
struct ReferenceCase
{
    // Becomes part of the test name, so only letters and digits are used.
    const char* name;
    double sampleRate;
    int channels;
    int blockSize;
    // When false, bloom stays off for the whole run; lowOn likewise holds the low band's amount at
    // zero.
    bool bloomOn;
    bool lowOn;
};

// Moves every parameter while the audio runs: slow sweeps plus steps.
void moveParameters (EngineTestParameters& p, double seconds, const ReferenceCase& rc)
{
    // A sine shifted into the range 0 to 1, so each line below reads as minimum plus span times
    // wave.
    const auto wave = [seconds] (double hz, double phase) {
        return (float) (0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * seconds + phase));
    };

    p.set (ParamIDs::rate, 0.05f + 3.9f * wave (0.11, 0.0));
    p.set (ParamIDs::depth, wave (0.23, 1.0));
    // For one second in four the spread sits at 0.02, low enough for the bands to be coupled to
    // the master phase.
    p.set (ParamIDs::spread, std::fmod (seconds, 4.0) < 1.0 ? 0.02f : wave (0.07, 2.0));
    p.set (ParamIDs::swirl, wave (0.31, 0.5));
    p.set (ParamIDs::lush, wave (0.19, 2.5));
    p.set (ParamIDs::width, wave (0.13, 3.0));
    p.set (ParamIDs::mix, wave (0.17, 1.5));
    p.set (ParamIDs::output, -24.0f + 24.0f * wave (0.09, 0.2));
    p.set (ParamIDs::bloom, wave (0.29, 0.7));
    p.set (ParamIDs::bloomOn, rc.bloomOn && std::fmod (seconds, 3.0) < 2.0 ? 1.0f : 0.0f);
    p.set (ParamIDs::split1, std::fmod (seconds, 2.0) < 1.0 ? 120.0f : 480.0f);
    p.set (ParamIDs::split2, 300.0f + 2700.0f * wave (0.05, 0.0));
    // During the ten seconds split2 moves between 1650 and 3000 Hz, so the 1500 Hz step always
    // lies below it and the engine's ordering of cutoffs has to step in.
    p.set (ParamIDs::split3, std::fmod (seconds, 2.5) < 1.2 ? 1500.0f : 11000.0f);
    p.set (ParamIDs::amtLow, rc.lowOn ? wave (0.21, 0.0) : 0.0f);
    // Dropping to exactly zero and coming back tests a band that falls silent and starts again.
    p.set (ParamIDs::amtBody, std::fmod (seconds, 1.5) < 0.4 ? 0.0f : 0.75f);
    p.set (ParamIDs::amtMids, wave (0.27, 1.1));
    p.set (ParamIDs::amtAir, 1.0f);
}

// Every case runs with each kernel set the build compiled and this processor
// runs, the plain C++ forms included.
class EngineMatchesReference : public ::testing::TestWithParam<std::tuple<ReferenceCase, std::string>>
{
};

TEST_P (EngineMatchesReference, everySampleWithin1e5OverTenSecondsOfMovingParameters)
{
    const auto [rc, kernelsName] = GetParam();
    OSTREL_KERNELS_OR_SKIP (kernels, kernelsName);

    EngineTestParameters params;
    // Set before preparation, which takes over the current values at once instead of ramping to
    // them.
    moveParameters (params, 0.0, rc);

    PublishedValues published;
    ChorusEngine engine (params.pointers(), published);
    ReferenceChorus reference (params.pointers());
    engine.useKernels (*kernels);
    ASSERT_EQ (&engine.getKernels(), kernels);
    engine.prepare (rc.sampleRate, rc.blockSize);
    reference.prepare (rc.sampleRate);

    juce::AudioBuffer<float> a (rc.channels, rc.blockSize), b (rc.channels, rc.blockSize);
    const auto total = (int) (10.0 * rc.sampleRate);
    float worst = 0.0f;
    int worstAt = -1;

    // Blocks are always full, so the last one may run past the total: 480000 samples in blocks of
    // 512 take 938 blocks.
    for (int start = 0; start < total; start += rc.blockSize)
    {
        moveParameters (params, start / rc.sampleRate, rc);
        fillChord (a, rc.channels, start, rc.sampleRate);
        // Rendering works in place, so the input must be copied before the engine overwrites it.
        b.makeCopyOf (a, true);

        engine.renderBlock (a, rc.channels, rc.channels);
        reference.renderBlock (b, rc.channels, rc.channels);

        for (int c = 0; c < rc.channels; ++c)
            for (int n = 0; n < rc.blockSize; ++n)
            {
                const auto diff = std::abs (a.getSample (c, n) - b.getSample (c, n));
                if (! (diff <= worst))
                {
                    worst = diff;
                    worstAt = start + n;
                }
            }
    }

    EXPECT_LE (worst, 1e-5f) << "worst difference at sample " << worstAt;
}

// Block size 300 is not a multiple of the 16-sample retuning interval, so block edges fall between
// retunings. At 51 kHz, 40 ms are 2040 samples, just under 2048.
INSTANTIATE_TEST_SUITE_P (
    Cases, EngineMatchesReference,
    ::testing::Combine (::testing::Values (ReferenceCase { "stereo48k", 48000.0, 2, 512, true, true },
                                           ReferenceCase { "stereo44k1OddBlocks", 44100.0, 2, 300, false, true },
                                           ReferenceCase { "mono96k", 96000.0, 1, 512, true, true },
                                           ReferenceCase { "stereo51kSmallRing", 51000.0, 2, 256, true, false }),
                        ::testing::ValuesIn (compiledKernelNames())),
    [] (const auto& testInfo) {
        return std::string (std::get<0> (testInfo.param).name) + "_" + std::get<1> (testInfo.param);
    });
} // namespace
