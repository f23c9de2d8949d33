// The engine runs several stages a chunk at a time, some of them with several
// filters or bands side by side in one register. Each must give exactly what
// its per-sample form gives, whatever the chunk lengths, in every kernel set.
#include "KernelSets.h"
#include "dsp/bandsplit/BandSplit.h"
#include "dsp/engine/Intake.h"
#include "dsp/bloom/Bloom.h"
#include "dsp/modulation/Modulation.h"
#include "dsp/voices/VoiceRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Chunk lengths that cover every remainder of four, single samples and full chunks.
const int chunkLengths[] { 1, 64, 3, 17, 64, 2, 5, 64, 4, 63, 64, 7 };

// Depends only on the channel and the absolute sample number, so the signal runs on unbroken
// across chunk edges. A slow and a fast sine exercise low and high bands, and a step of 0.5 on
// every 97th sample adds clicks.
float testInput (int channel, int n)
{
    return 0.4f * std::sin (0.031f * (float) n + (float) channel) + 0.3f * std::sin (1.7f * (float) n)
           + (n % 97 == 0 ? 0.5f : 0.0f);
}

// The parameter is the name of a kernel set, so each test below runs once per set.
class ChunkedStages : public ::testing::TestWithParam<std::string>
{
};

TEST_P (ChunkedStages, bandSplitChunksEqualTheSampleBySampleSplitWhileGliding)
{
    OSTREL_KERNELS_OR_SKIP (kernels, GetParam());

    for (const auto channels : { 1, 2 })
    {
        BandSplit chunked, single;
        const float start[3] { 150.0f, 900.0f, 5000.0f };
        // The second target lies below the first, so the split must also apply its ordering rule
        // during the glide: the cutoff cases in EngineTest show a minimum ratio of 1.5, which
        // makes these 480, 720 and 12000 Hz.
        const float moved[3] { 480.0f, 300.0f, 12000.0f };
        chunked.prepare (48000.0f, start);
        single.prepare (48000.0f, start);

        std::vector<float> in[2], out[numBands][2];

        for (auto& band : out)
            for (auto& channel : band)
                channel.resize (maxChunkSamples);

        int n = 0;

        for (int round = 0; round < 8; ++round)
        {
            // One pass over chunkLengths is 358 samples, so the targets move at sample 716. That
            // is not a multiple of 16, the interval at which cutoffs are retuned, so the change
            // falls between two retunings.
            if (round == 2)
            {
                chunked.setTargets (moved);
                single.setTargets (moved);
            }

            for (const auto length : chunkLengths)
            {
                // Both channels are filled even in the mono run, because the pointer table below
                // names both.
                for (int c = 0; c < 2; ++c)
                {
                    in[c].resize ((size_t) length);

                    for (int i = 0; i < length; ++i)
                        in[c][(size_t) i] = testInput (c, n + i);
                }

                const float* input[2] { in[0].data(), in[1].data() };
                float* const bands[numBands][2] { { out[0][0].data(), out[0][1].data() },
                                                  { out[1][0].data(), out[1][1].data() },
                                                  { out[2][0].data(), out[2][1].data() },
                                                  { out[3][0].data(), out[3][1].data() } };
                kernels->splitChunk (chunked, input, channels, length, bands);

                for (int i = 0; i < length; ++i, ++n)
                {
                    // One tick serves both channels and comes before either is split, since the
                    // cutoffs are shared. A tick per channel would glide twice as fast in stereo.
                    single.tick();

                    for (int c = 0; c < channels; ++c)
                    {
                        float expected[numBands];
                        single.splitSample (c, in[c][(size_t) i], expected);

                        // Exact equality is intended: a kernel may not reorder float arithmetic in
                        // a way that changes rounding.
                        for (int b = 0; b < numBands; ++b)
                            ASSERT_EQ (out[b][c][(size_t) i], expected[b])
                                << channels << " channels, band " << b << ", channel " << c << ", sample " << n;
                    }
                }
            }
        }

        // About 45 ms have passed since the targets moved, so the glide is still under way here
        // and the cutoffs compared are intermediate values.
        for (int split = 0; split < 3; ++split)
            EXPECT_EQ (chunked.getCutoff (split), single.getCutoff (split));
    }
}

// Runs the chunked and the single-step phases side by side, comparing the phases after every step.
TEST_P (ChunkedStages, modulationChunksEqualPerSampleSteps)
{
    OSTREL_KERNELS_OR_SKIP (kernels, GetParam());

    // Small spread couples the bands to the master; large spread does not.
    // Instruction sets compute the floors differently but must agree exactly.
    for (const auto spread : { 0.0f, 0.02f, 0.8f })
    {
        Modulation chunked, single;
        chunked.reset();
        single.reset();
        float lfo[numBands][maxChunkSamples], shimmer[numBands][maxChunkSamples];
        int n = 0;

        for (int round = 0; round < 20; ++round)
        {
            // A fast rate so the phases wrap many times.
            const auto rate = round % 2 == 0 ? 400.0f : 37.0f;
            // The rate changes between rounds without a reset, so phases carry over. At 400 Hz a
            // cycle lasts about 110 samples, so one round of 358 samples wraps the master more
            // than three times.
            chunked.setRate (rate, spread, 44100.0f);
            single.setRate (rate, spread, 44100.0f);

            for (const auto length : chunkLengths)
            {
                kernels->advancePhases (chunked, length, lfo, shimmer);

                for (int i = 0; i < length; ++i, ++n)
                {
                    // Advance first, then compare: entry i of the kernel's output holds the phases
                    // after step i, not before it.
                    single.advancePhases();

                    for (int b = 0; b < numBands; ++b)
                    {
                        ASSERT_EQ (lfo[b][i], single.bandLfoPhase[b]) << "band " << b << ", sample " << n;
                        ASSERT_EQ (shimmer[b][i], single.shimmerPhase[b]) << "band " << b << ", sample " << n;
                    }
                }
            }
        }

        // The kernel hands out only band phases, so the master is compared through its final
        // state.
        EXPECT_EQ (chunked.masterLfoPhase, single.masterLfoPhase);
    }
}

// Feeds the same bursts to a chunked and a per-sample detector and compares the raw and the
// smoothed gain of every band.
TEST_P (ChunkedStages, bloomChunksEqualPerSampleDetection)
{
    OSTREL_KERNELS_OR_SKIP (kernels, GetParam());

    Bloom chunked, single;
    chunked.prepare (48000.0f);
    single.prepare (48000.0f);
    float gain[numBands][maxChunkSamples], smoothed[numBands][maxChunkSamples];
    float x[maxChunkSamples];
    // Starts at 1, the gain of a fully open band, and tracks how far the first band closes.
    auto lowest = 1.0f;
    int n = 0;

    // Bursts 20 dB up every 4000 samples close the bands; the quiet between lets them swell back.
    for (int round = 0; round < 40; ++round)
    {
        for (const auto length : chunkLengths)
        {
            for (int i = 0; i < length; ++i)
                x[i] = ((n + i) % 4000 < 600 ? 1.0f : 0.1f) * std::sin (0.05f * (float) (n + i));

            kernels->detectBloom (chunked, x, length, gain, smoothed);

            for (int i = 0; i < length; ++i, ++n)
            {
                single.detect (x[i]);
                lowest = std::min (lowest, single.bloomGain[0]);

                for (int b = 0; b < numBands; ++b)
                {
                    ASSERT_EQ (gain[b][i], single.bloomGain[b]) << "band " << b << ", sample " << n;
                    ASSERT_EQ (smoothed[b][i], single.bloomGainSmoothed[b]) << "band " << b << ", sample " << n;
                }
            }
        }
    }

    // The bursts did close the bands, so the comparison covered attacks.
    EXPECT_LT (lowest, 0.9f);
}

// Steps several groups of voices in one kernel call and checks each against voices stepped alone,
// including samples in which a group is inactive and must stand still.
TEST_P (ChunkedStages, driftGroupsEqualEachVoiceStepping)
{
    OSTREL_KERNELS_OR_SKIP (kernels, GetParam());

    // A low rate gives periods of a few hundred samples, so new targets fall
    // both inside chunks and exactly on their edges.
    constexpr float sampleRate = 1000.0f;
    constexpr int numGroups = 3;
    // Different voice counts leave different numbers of places unused next to each other in one
    // call.
    const int voiceCounts[numGroups] { 2, 3, 4 };
    VeruriVoice grouped[numGroups][maxVoicesPerBand], single[numGroups][maxVoicesPerBand];

    for (int g = 0; g < numGroups; ++g)
        for (int v = 0; v < voiceCounts[g]; ++v)
        {
            // The arguments seed each voice's random generator, so both copies must get the same
            // ones to draw the same periods and targets.
            grouped[g][v].prepare (sampleRate, g, g % 2, v);
            single[g][v].prepare (sampleRate, g, g % 2, v);
        }

    // Indexed by group, sample, then voice, so the voices of one sample lie next to each other.
    float drift[numGroups][maxChunkSamples][maxVoicesPerBand];
    bool active[numGroups][maxChunkSamples];
    int n = 0;

    for (int round = 0; round < 60; ++round)
    {
        for (const auto length : chunkLengths)
        {
            DriftGroup groups[numGroups];

            for (int g = 0; g < numGroups; ++g)
            {
                // Group 0 always sounds; group 1 falls silent now and then;
                // group 2 only sounds in some samples.
                auto all = true;

                for (int i = 0; i < length; ++i)
                {
                    // Group 1 is silent for whole rounds (0, 3, 6 and so on), group 2 in every
                    // fifth sample. Chunks shorter than five can therefore find group 2 active
                    // throughout.
                    active[g][i] = g == 0 || (g == 1 ? round % 3 != 0 : (n + i) % 5 != 0);
                    all &= active[g][i];
                }

                // The flag `all` must agree with the array beside it; it tells the kernel that no
                // sample of this chunk is inactive.
                groups[g] = { grouped[g], voiceCounts[g], active[g], all, drift[g] };
            }

            kernels->stepDrifts (groups, numGroups, length);

            for (int i = 0; i < length; ++i, ++n)
                for (int g = 0; g < numGroups; ++g)
                {
                    // The single voice is not stepped either, so a kernel that moved its countdown
                    // in an inactive sample would differ from here on. The drift values of
                    // inactive samples are not looked at.
                    if (! active[g][i])
                        continue;

                    for (int v = 0; v < voiceCounts[g]; ++v)
                        ASSERT_EQ (drift[g][i][v], single[g][v].stepDrift())
                            << "group " << g << ", voice " << v << ", sample " << n;
                }
        }
    }

    for (int g = 0; g < numGroups; ++g)
        for (int v = 0; v < voiceCounts[g]; ++v)
        {
            // Catches a difference in state that has not yet reached the output, such as a
            // countdown that is off by one.
            EXPECT_EQ (grouped[g][v].countdown, single[g][v].countdown);
            EXPECT_EQ (grouped[g][v].target, single[g][v].target);
        }
}
TEST_P (ChunkedStages, intakeRunsEqualThePlainFormAndHearOnlyNormalSamples)
{
    OSTREL_KERNELS_OR_SKIP (kernels, GetParam());

    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto tiny = std::numeric_limits<float>::denorm_min();
    const auto smallest = std::numeric_limits<float>::min();

    // Whether each run is heard, and where it lies: every vector width's
    // whole vectors and the samples after them.
    const struct
    {
        std::vector<float> run;
        // True when the run holds at least one finite sample of normal size. Zeros, denormals, NaN
        // and infinities do not count, while the smallest normal number alone is enough.
        bool heard;
    } cases[] {
        { { 0.0f, -0.0f, tiny, -tiny, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, tiny },
          false },
        { std::vector<float> (33, 0.0f), false },
        { { nan, -inf, inf, 0.0f, 0.0f }, false },
        { { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
            -smallest },
          true },
        { { 0.25f, -1e30f, 3e38f, -nan, 1e-30f, 0.0f, 0.0f, 0.0f }, true },
    };

    for (const auto& c : cases)
    {
        const auto n = (int) c.run.size();
        // Filled with 1 rather than 0, so that a sample the kernel forgot to write shows up where
        // silence is expected.
        std::vector<float> vector ((size_t) n, 1.0f), plain ((size_t) n, 1.0f);
        EXPECT_EQ (kernels->sanitiseRun (c.run.data(), vector.data(), n), c.heard) << n << " samples";
        EXPECT_EQ (sanitiseRunPlain (c.run.data(), plain.data(), n), c.heard) << n << " samples";

        // A non-finite sample may become either zero: both are silence.
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ (vector[(size_t) i], plain[(size_t) i]) << "sample " << i;
            // Holds for the huge finite inputs as well: whatever comes in, what goes on to the
            // filters stays within largestSafeSample.
            EXPECT_TRUE (std::isfinite (vector[(size_t) i]) && std::abs (vector[(size_t) i]) <= largestSafeSample);
        }
    }
}

// The kernel set's name becomes the end of the test name, so it may contain only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P (KernelSets, ChunkedStages, ::testing::ValuesIn (compiledKernelNames()),
                          [] (const auto& testInfo) { return testInfo.param; });
} // namespace
