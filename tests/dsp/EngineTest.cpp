/*
 * Checks the chorus engine from its parts up to the complete processor, mostly by comparing output
 * samples with an independent expectation: a formula, the framework's own filters, or a second
 * instance that was treated differently. Engine tests set parameters on an EngineFixture, call
 * prepare(), and pass whole signals through render(), which cuts them into blocks. Values set
 * before prepare() hold from the first sample, while later changes glide, so the order of these
 * calls decides what a test measures. State carries over from one render() to the next until
 * prepare() or a reset.
 */
#include "EngineTestParameters.h"
#include "TestSignals.h"
#include "dsp/engine/ChorusEngine.h"
#include <juce_dsp/juce_dsp.h>
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Does not prepare the engine on construction, so that a test can set its parameters first;
// prepare() must be called before render().
struct EngineFixture
{
    explicit EngineFixture (double rate = 48000.0, int block = 512) : sampleRate (rate), blockSize (block) {}

    void prepare() { engine.prepare (sampleRate, blockSize); }

    // Renders `input` (one vector per channel) in blocks; returns the output.
    std::vector<std::vector<float>> render (const std::vector<std::vector<float>>& input, int totalIn, int totalOut)
    {
        // The first channel sets the length, so the input needs at least one channel and the
        // others must be no shorter.
        const auto numSamples = (int) input[0].size();
        // The buffer is wide enough for the input, the declared inputs and the declared outputs,
        // and all its channels are returned, including those beyond totalOut.
        const auto bufferChannels = std::max ({ totalIn, totalOut, (int) input.size() });
        std::vector<std::vector<float>> out ((size_t) bufferChannels, std::vector<float> ((size_t) numSamples));

        for (int start = 0; start < numSamples; start += blockSize)
        {
            // The last block is shorter when the length is not a multiple of the block size: 9600
            // samples in blocks of 512 end with one of 384.
            const auto len = std::min (blockSize, numSamples - start);
            juce::AudioBuffer<float> buffer (bufferChannels, len);
            // Channels without input start silent, so a mono signal can be rendered into a stereo
            // layout.
            buffer.clear();

            for (size_t c = 0; c < input.size(); ++c)
                buffer.copyFrom ((int) c, 0, input[c].data() + start, len);

            engine.renderBlock (buffer, totalIn, totalOut);

            for (int c = 0; c < bufferChannels; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + len, out[(size_t) c].begin() + start);
        }

        return out;
    }

    // Starts at sample 0 on every call, so two calls with the same length give identical signals,
    // which the comparisons between engines need.
    std::vector<std::vector<float>> chord (int channels, int numSamples) const
    {
        std::vector<std::vector<float>> in ((size_t) channels, std::vector<float> ((size_t) numSamples));
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < numSamples; ++n)
                in[(size_t) c][(size_t) n] = chordSample (c, n, sampleRate);
        return in;
    }

    double sampleRate;
    int blockSize;
    EngineTestParameters params;
    PublishedValues published;
    // Must stay the last member: it is built from the parameter pointers and the published values,
    // which have to exist before it and outlive it.
    ChorusEngine engine { params.pointers(), published };
};

void setAmounts (EngineTestParameters& p, float low, float body, float mids, float air)
{
    p.set (ParamIDs::amtLow, low);
    p.set (ParamIDs::amtBody, body);
    p.set (ParamIDs::amtMids, mids);
    p.set (ParamIDs::amtAir, air);
}

// The framework's own crossover, as an independent split of the input.
struct ReferenceSplit
{
    ReferenceSplit (double sampleRate, float f1, float f2, float f3)
    {
        for (int i = 0; i < 6; ++i)
        {
            filters[i].prepare ({ sampleRate, 512, 2 });
            filters[i].setType (i < 3 ? juce::dsp::LinkwitzRileyFilterType::lowpass
                                      : juce::dsp::LinkwitzRileyFilterType::allpass);
        }
        // Filter 0 splits at f1, 1 and 3 work at f2, and 2, 4 and 5 at f3. The first three split
        // the signal; the rest are all-passes that only turn phase.
        filters[0].setCutoffFrequency (f1);
        filters[1].setCutoffFrequency (f2);
        filters[3].setCutoffFrequency (f2);
        filters[2].setCutoffFrequency (f3);
        filters[4].setCutoffFrequency (f3);
        filters[5].setCutoffFrequency (f3);
    }

    void split (int c, float x, float (&bands)[4])
    {
        float l0, h0, l1, h1, l2, h2;
        filters[0].processSample (c, x, l0, h0);
        filters[1].processSample (c, h0, l1, h1);
        filters[2].processSample (c, h1, l2, h2);
        // The low band skipped the splits at f2 and f3, and the second band the one at f3. Passing
        // them through all-passes at those frequencies gives every band the same phase turn, so
        // that the four sum flat.
        bands[0] = filters[4].processSample (c, filters[3].processSample (c, l0));
        bands[1] = filters[5].processSample (c, l1);
        bands[2] = l2;
        bands[3] = h2;
    }

    juce::dsp::LinkwitzRileyFilter<float> filters[6];
};
} // namespace

TEST (BandSplit, fourBandsSumToAnAllPassForSeveralSplits)
{
    // The last row is deliberately out of order, 500 before 300, so the sum must also hold for
    // cutoffs that the splitter has to rearrange.
    const float settings[][3] { { 200, 1000, 4000 }, { 60, 300, 1500 }, { 500, 3000, 12000 }, { 500, 300, 1000 } };

    for (auto& s : settings)
    {
        BandSplit split;
        split.prepare (48000.0f, s);

        for (double freq : { 40.0, 250.0, 1100.0, 5000.0, 15000.0 })
        {
            double inEnergy = 0.0, sumEnergy = 0.0;
            for (int n = 0; n < 48000; ++n)
            {
                // Called once per sample, before the split, because it advances the cutoff glide.
                split.tick();
                float bands[4];
                const auto x = (float) std::sin (2.0 * juce::MathConstants<double>::pi * freq * n / 48000.0);
                split.splitSample (0, x, bands);
                const double sum = bands[0] + bands[1] + bands[2] + bands[3];
                // The first half second is left out so that the filters can settle, also from the
                // previous frequency, as the splitter is shared by the whole row. The remaining
                // 24000 samples hold whole cycles of every test tone, such as 20 at 40 Hz.
                if (n >= 24000)
                {
                    inEnergy += (double) x * x;
                    sumEnergy += sum * sum;
                }
            }
            // An all-pass shifts phase, so the sum differs from the input sample by sample; only
            // the energies can be compared.
            EXPECT_NEAR (std::sqrt (sumEnergy / inEnergy), 1.0, 2e-3) << s[0] << "/" << s[1] << "/" << s[2] << " at " << freq << " Hz";
        }
    }
}

TEST (BandSplit, cutoffsAreOrderedAndClampedBelowNyquist)
{
    struct Case
    {
        float rate, s1, s2, s3, f1, f2, f3;
    };
    // Each cutoff is at least 1.5 times the one below, starting from 20 Hz: 500, 300, 1000 becomes
    // 500, 750, 1125. The highest may reach 0.45 of the sample rate, and each lower one half of
    // the next, so at 8 kHz the limits are 900, 1800 and 3600.
    const Case cases[] {
        { 48000, 500, 300, 1000, 500, 750, 1125 },
        { 44100, 500, 3000, 12000, 500, 3000, 12000 },
        { 44100, 1e5f, 1e5f, 1e5f, 0.25f * 0.45f * 44100, 0.5f * 0.45f * 44100, 0.45f * 44100 },
        { 8000, 500, 3000, 12000, 500, 1800, 3600 },
        { 8000, 1e4f, 1e4f, 1e4f, 900, 1800, 3600 },
        { 48000, 5, 10, 20, 20, 30, 45 },
    };

    for (auto& c : cases)
    {
        BandSplit split;
        split.prepare (c.rate, { c.s1, c.s2, c.s3 });
        EXPECT_NEAR (split.getCutoff (0), c.f1, 0.01f) << c.rate;
        EXPECT_NEAR (split.getCutoff (1), c.f2, 0.01f) << c.rate;
        // Indices 3 to 5 are the compensating all-passes. They must carry the same cutoffs as the
        // splits they make up for, or the bands no longer sum flat.
        EXPECT_NEAR (split.getCutoff (3), c.f2, 0.01f) << c.rate;
        EXPECT_NEAR (split.getCutoff (2), c.f3, 0.01f) << c.rate;
        EXPECT_NEAR (split.getCutoff (4), c.f3, 0.01f) << c.rate;
        EXPECT_NEAR (split.getCutoff (5), c.f3, 0.01f) << c.rate;
    }

    // 44.1 kHz ceilings quoted by the design: about 4961, 9922 and 19845 Hz.
    BandSplit split;
    split.prepare (44100.0f, { 1e5f, 1e5f, 1e5f });
    EXPECT_NEAR (split.getCutoff (0), 4961.25f, 0.01f);
    EXPECT_NEAR (split.getCutoff (1), 9922.5f, 0.01f);
    EXPECT_NEAR (split.getCutoff (2), 19845.0f, 0.01f);
}

TEST (BandSplit, glidesEvery16SamplesWith30msApproachAndSnaps)
{
    const auto rate = 48000.0;
    BandSplit split;
    split.prepare ((float) rate, { 200, 1000, 4000 });
    split.setTargets ({ 400, 1000, 4000 });

    // One step covers 16 samples of a 1440-sample time constant, so the coefficient is about 0.011
    // and the first step goes from 200 to about 202.2 Hz.
    const auto coefficient = 1.0 - std::exp (-16.0 / (0.03 * rate));
    double expected = 200.0;
    int landedAt = -1;

    for (int n = 1; n <= 48000; ++n)
    {
        const auto before = split.getCutoff (0);
        split.tick();
        const auto after = split.getCutoff (0);

        if (n % 16 != 0)
        {
            ASSERT_EQ (before, after) << "retuned off the 16-sample rhythm at " << n;
            continue;
        }

        if (expected != 400.0)
        {
            expected += (400.0 - expected) * coefficient;
            // The approach would never quite arrive, so it lands once less than 0.01 Hz is left.
            // From 200 Hz away that takes 892 steps, about 0.3 s.
            if (std::abs (400.0 - expected) < 0.01)
                expected = 400.0;
        }

        // The tolerance grows with the distance still to go, as rounding errors add up over the
        // glide, and never falls below 0.001 Hz.
        ASSERT_NEAR (after, expected, 1e-3 * std::max (1.0, std::abs (400.0 - expected))) << n;
        if (after == 400.0f && landedAt < 0)
            landedAt = n;
    }

    // After 30 ms (1440 samples) about 63 % of the way; lands exactly, later.
    ASSERT_GT (landedAt, 0);
    EXPECT_EQ (split.getSmoother (0).current, 400.0f);
}

// With no modulation the wet path reduces to a fixed delay, so the whole output can be predicted
// from the reference split, the four amounts and the two gains at full mix.
TEST (Engine, depthAndLushZeroGiveEachBandDelayed14msTimesItsAmount)
{
    EngineFixture f;
    f.params.set (ParamIDs::depth, 0.0f);
    f.params.set (ParamIDs::lush, 0.0f);
    f.params.set (ParamIDs::mix, 1.0f);
    setAmounts (f.params, 0.3f, 0.75f, 1.0f, 0.5f);
    f.prepare();

    const int numSamples = 9600;
    const auto in = f.chord (2, numSamples);
    const auto out = f.render (in, 2, 2);

    ReferenceSplit split (48000.0, 200.0f, 1000.0f, 4000.0f);
    const int delay = 672; // 14 ms at 48 kHz
    const float amounts[4] { 0.3f, 0.75f, 1.0f, 0.5f };
    std::vector<std::array<float, 4>> bands[2];

    for (int n = 0; n < numSamples; ++n)
    {
        float b[2][4];
        for (int c = 0; c < 2; ++c)
            split.split (c, in[(size_t) c][(size_t) n], b[c]);
        // The low band is averaged over both channels before the delay, and both sides receive the
        // same result.
        const auto lowMono = (b[0][0] + b[1][0]) * 0.5f;
        for (int c = 0; c < 2; ++c)
            bands[c].push_back ({ lowMono, b[c][1], b[c][2], b[c][3] });
    }

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < numSamples; ++n)
        {
            float wet = 0.0f;
            if (n >= delay)
                for (int b = 0; b < 4; ++b)
                    wet += amounts[b] * bands[c][(size_t) (n - delay)][(size_t) b];
            // At full mix the dry gain is 0.7 and the wet gain 0.75. For the first 672 samples the
            // delay line has nothing to give, so only the dry part is expected.
            const auto expected = 0.7f * in[(size_t) c][(size_t) n] + 0.75f * wet;
            ASSERT_NEAR (out[(size_t) c][(size_t) n], expected, 2e-6f) << "channel " << c << " sample " << n;
        }
}

TEST (Engine, lowBandIsMonoAndIdenticalInBothChannels)
{
    EngineFixture f;
    f.params.set (ParamIDs::mix, 1.0f);
    setAmounts (f.params, 1.0f, 0.0f, 0.0f, 0.0f);
    f.prepare();

    auto in = f.chord (2, 24000);
    // With the right input silent, the right output is purely wet. The left one needs its dry
    // share of 0.7 removed before the two can be compared.
    std::fill (in[1].begin(), in[1].end(), 0.0f); // left only

    const auto out = f.render (in, 2, 2);
    float wetPeak = 0.0f;

    for (size_t n = 0; n < in[0].size(); ++n)
    {
        const auto wetLeft = out[0][n] - 0.7f * in[0][n];
        const auto wetRight = out[1][n];
        ASSERT_NEAR (wetLeft, wetRight, 1e-6f) << n;
        wetPeak = std::max (wetPeak, std::abs (wetRight));
    }

    // Without this, an engine with no wet signal at all would pass the comparison above.
    EXPECT_GT (wetPeak, 0.03f); // the left-only bass reaches the right side
}

TEST (Engine, mixLawAndOutputGainWithSilentBands)
{
    struct Case
    {
        float mix, outputDb, gain;
    };
    // The dry gain stays at 1 up to a mix of 0.5 and then falls in a line to 0.7, which gives 1 -
    // 0.3 * 0.5 = 0.85 at 0.75. The output gain multiplies it: 1.0 at -6 dB gives 0.7 * 0.501,
    // about 0.35.
    const Case cases[] { { 0.0f, 0.0f, 1.0f }, { 0.25f, 0.0f, 1.0f }, { 0.5f, 0.0f, 1.0f },
                         { 0.75f, 0.0f, 0.85f }, { 1.0f, 0.0f, 0.7f }, { 0.0f, -24.0f, 0.0630957f },
                         { 0.0f, 12.0f, 3.9810717f }, { 1.0f, -6.0f, 0.7f * 0.5011872f } };

    for (auto& c : cases)
    {
        EngineFixture f;
        // All band amounts are zero, so what remains is the dry path alone.
        setAmounts (f.params, 0, 0, 0, 0);
        f.params.set (ParamIDs::mix, c.mix);
        f.params.set (ParamIDs::output, c.outputDb);
        f.prepare();

        const auto in = f.chord (2, 2048);
        const auto out = f.render (in, 2, 2);

        for (int ch = 0; ch < 2; ++ch)
            for (size_t n = 0; n < in[0].size(); ++n)
                ASSERT_NEAR (out[(size_t) ch][n], in[(size_t) ch][n] * c.gain, 1e-6f) << c.mix << " " << c.outputDb;
    }

    // mix 0 at 0 dB returns the input bit for bit, whatever the bands do.
    EngineFixture f;
    f.params.set (ParamIDs::mix, 0.0f);
    f.prepare();
    const auto in = f.chord (2, 4096);
    // Compares exactly, with no tolerance, so even a harmless-looking multiplication or addition
    // on this path has to be neutral.
    EXPECT_EQ (f.render (in, 2, 2)[0], in[0]);
}

TEST (Engine, parameterChangesRampOver50msAndPreparationNeverRamps)
{
    EngineFixture f (44100.0, 512);
    setAmounts (f.params, 0, 0, 0, 0);
    f.params.set (ParamIDs::mix, 0.0f);
    f.params.set (ParamIDs::output, -12.0f);
    f.prepare();

    std::vector<std::vector<float>> ones (2, std::vector<float> (4410, 1.0f));
    const auto target = std::pow (10.0f, -12.0f / 20.0f);
    // The first sample already has the full -12 dB, about 0.251, which a ramp starting from any
    // other gain would miss.
    EXPECT_FLOAT_EQ (f.render ({ ones[0] }, 1, 1)[0][0], target); // set at once by preparation

    f.params.set (ParamIDs::output, 0.0f);
    const auto out = f.render (ones, 2, 2)[0];

    // 50 ms at 44.1 kHz is 2205 samples. Sample 0 has already moved by one step, and sample 2204
    // reaches the target. The tolerance is smaller than one step, so a ramp shifted by a single
    // sample fails.
    for (int n = 0; n < 2205; ++n)
        ASSERT_NEAR (out[(size_t) n], target + (1.0f - target) * (float) (n + 1) / 2205.0f, 1e-4f) << n; // one step is 3.4e-4

    // After the ramp the gain must be exactly 1, not merely close, so leftover rounding from the
    // steps is not allowed.
    for (int n = 2205; n < 4410; ++n)
        ASSERT_EQ (out[(size_t) n], 1.0f) << n;
}

TEST (Engine, bloomSwitchOffRampsOver100msAndPublishesOpenBands)
{
    EngineFixture f (48000.0, 480);
    f.params.set (ParamIDs::bloomOn, 1.0f);
    f.params.set (ParamIDs::bloom, 1.0f);
    f.prepare();

    // Quiet then loud: an attack closes the bands.
    auto in = f.chord (2, 48000);
    // A factor of 0.05 is about 26 dB down, so the jump to full level at half a second acts as the
    // attack.
    for (size_t n = 0; n < 24000; ++n)
        for (auto& ch : in)
            ch[n] *= 0.05f;
    f.render (in, 2, 2);
    EXPECT_LT (f.published.bandBloom[1].load(), 0.95f);

    f.params.set (ParamIDs::bloomOn, 0.0f);
    // 4800 samples are 100 ms, just the length of the switch-off ramp, so the bands must have
    // arrived at exactly 1 by the last block.
    const auto quiet = f.chord (2, 4800);
    f.render (quiet, 2, 2);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (f.published.bandBloom[(size_t) b].load(), 1.0f);
}

TEST (Engine, publishedPhasesFollowRateSpreadAndSwirl)
{
    EngineFixture f (48000.0, 480);
    f.params.set (ParamIDs::rate, 0.5f);
    f.params.set (ParamIDs::spread, 1.0f);
    f.params.set (ParamIDs::swirl, 0.0f);
    f.prepare();

    const int numSamples = 48000;
    f.render (f.chord (2, numSamples), 2, 2);

    // The rate of each band relative to the master at full spread. After one second at 0.5 Hz the
    // master stands at 0.5 and the bands at 0.125, 0.245, 0.5 and 1.28, which wraps to 0.28.
    const double scale[4] { 0.25, 0.49, 1.0, 2.56 };
    // Distance between two phases on a circle of length 1: 0.99 and 0.01 differ by 0.98 - 1, so by
    // 0.02.
    const auto wrapDiff = [] (double a, double b) { return std::abs (a - b - std::round (a - b)); };

    EXPECT_LT (wrapDiff (f.published.masterPhase.load(), 0.5 * numSamples / 48000.0), 1e-3);
    for (int b = 0; b < 4; ++b)
        EXPECT_LT (wrapDiff (f.published.bandPhase[(size_t) b].load(), scale[b] * 0.5 * numSamples / 48000.0), 1e-3) << b;

    // Swirl shifts the published phases back by a quarter cycle per band step.
    EngineFixture g (48000.0, 480);
    g.params.set (ParamIDs::spread, 0.0f);
    g.params.set (ParamIDs::swirl, 1.0f);
    g.prepare();
    g.render (g.chord (2, 4800), 2, 2);
    // Read back from the engine instead of calculated, because this fixture leaves the rate at its
    // default.
    const auto master = (double) g.published.masterPhase.load();
    for (int b = 0; b < 4; ++b)
        EXPECT_LT (wrapDiff (g.published.bandPhase[(size_t) b].load(), master - 0.25 * b), 1e-4) << b;
}

TEST (Modulation, couplingFallsToZeroAtSpread5PercentAndPullsTowardTheMaster)
{
    // The coupling falls in a line from 0.0004 at zero spread to nothing at 0.05, so 0.025 gives
    // half, and it stays at zero beyond.
    const float spreads[][2] { { 0.0f, 0.0004f }, { 0.025f, 0.0002f }, { 0.05f, 0.0f }, { 0.5f, 0.0f } };
    for (auto& s : spreads)
    {
        Modulation m;
        m.setRate (1.0f, s[0], 48000.0f);
        EXPECT_NEAR (m.coupling, s[1], 1e-9f) << s[0];
    }

    // A band half a cycle minus a bit behind catches up the short way.
    Modulation m;
    m.reset();
    m.setRate (0.0f, 0.0f, 48000.0f);
    // With the rate at zero the master rests at phase 0, so any movement comes from the coupling.
    // From 0.6 the way up to 1 is 0.4 long and the way down 0.6, so it has to rise.
    m.bandLfoPhase[1] = 0.6f;
    for (int n = 0; n < 20000; ++n)
        m.advancePhases();
    EXPECT_GT (m.bandLfoPhase[1], 0.9f); // moved up toward 1 == 0, not down
    // The gap shrinks by the factor exp (-0.0004) per sample. After 20000 samples, exp (-8) leaves
    // about 0.00013 of the original 0.4.
    EXPECT_LT (std::abs (m.bandLfoPhase[1] - 1.0f), 0.4f * std::exp (-20000 * 0.0004f) + 1e-4f);
}

TEST (Modulation, driftIsSeededAndDrawsItsFirstTargetOnTheFirstStep)
{
    VeruriVoice voice;
    voice.prepare (48000.0f, 2, 1, 3);

    // The seed is 1000 + 194 + 31 + 21 = 1246. This generator must be drawn from in the same order
    // as the voice does it, period first and then the targets, or every later comparison shifts.
    juce::Random expected (1000 + 97 * 2 + 31 * 1 + 7 * 3);
    const auto period = (int) ((expected.nextFloat() * 0.3f + 0.35f) * 48000.0f);
    EXPECT_EQ (voice.period, period);
    EXPECT_GE (period, (int) (0.35f * 48000));
    EXPECT_LE (period, (int) (0.65f * 48000));

    const auto coefficient = 1.0f - std::exp (-1.0f / (48000.0f * 0.4f));
    const auto firstTarget = 2.0f * expected.nextFloat() - 1.0f;
    // The drift starts from 0, so its first step is the target times the coefficient of a 0.4 s
    // smoother.
    EXPECT_FLOAT_EQ (voice.stepDrift(), firstTarget * coefficient);

    // One step was taken above, so the loop brings the total to exactly one period, during which
    // the first target must hold.
    for (int n = 1; n < period; ++n)
        voice.stepDrift();
    EXPECT_EQ (voice.target, firstTarget);
    voice.stepDrift(); // period samples after the first
    EXPECT_EQ (voice.target, 2.0f * expected.nextFloat() - 1.0f);
}

TEST (Engine, preparationAndResetRestartTheChorusExactly)
{
    // Both ways of restarting have to give the same result. The lambdas capture nothing, so they
    // convert to the plain function pointers stored here.
    const std::pair<const char*, void (*) (EngineFixture&)> restarts[] {
        { "prepare", [] (EngineFixture& f) { f.prepare(); } },
        { "reset", [] (EngineFixture& f) { f.engine.reset(); } },
    };

    for (const auto& [name, restart] : restarts)
    {
        SCOPED_TRACE (name);
        EngineFixture f;
        f.params.set (ParamIDs::lush, 1.0f);
        f.params.set (ParamIDs::bloomOn, 1.0f);
        f.prepare();
        const auto in = f.chord (2, 48000);
        const auto first = f.render (in, 2, 2);
        f.render (in, 2, 2); // move everything on
        restart (f);
        // Exact equality across a full second means that no delay memory, phase, drift or filter
        // state of the two earlier passes may survive the restart.
        EXPECT_EQ (f.render (in, 2, 2), first);
    }
}

TEST (Bloom, stepOf20dBClosesBandsAndAirReopensFirst)
{
    const auto rate = 48000.0f;
    const auto sine = [rate] (int n, float amp) { return amp * std::sin (2.0f * 3.14159265f * 220.0f * (float) n / rate); };

    // Records the four band gains for one second before and one second after the step, and in
    // tRiseAt how many samples after the step the low band first begins to close.
    const auto run = [&] (float level, std::vector<std::array<float, 4>>& gains, std::vector<int>& tRiseAt) {
        Bloom bloom;
        bloom.prepare (rate);
        // Six seconds quiet let even LOW reopen after the start, then +20 dB.
        for (int n = 0; n < 6 * 48000; ++n)
            bloom.detect (sine (n, 0.01f * level));
        for (int n = 0; n < 96000; ++n)
        {
            // The amplitude goes from 0.01 to 0.1, which is 20 dB. At 220 Hz the step falls on a
            // whole number of cycles, so the sine passes through zero there and no click is added.
            bloom.detect (sine (n, n < 48000 ? 0.01f * level : 0.1f * level));
            std::array<float, 4> g {};
            for (int b = 0; b < 4; ++b)
                g[(size_t) b] = bloom.bloomGain[b];
            gains.push_back (g);
            // Only the first fall is kept. The small margin ignores rounding noise, and the start
            // at 48000 makes sure that a previous entry exists.
            if (n >= 48000 && tRiseAt.empty() && g[0] < gains[(size_t) n - 1][0] - 1e-7f)
                tRiseAt.push_back (n - 48000);
        }
    };

    std::vector<std::array<float, 4>> loud, quiet;
    std::vector<int> riseLoud, riseQuiet;
    run (1.0f, loud, riseLoud);
    run (0.0316228f, quiet, riseQuiet); // 30 dB down

    // Settled on the quiet sine: every band open (to float resolution).
    for (int b = 0; b < 4; ++b)
        EXPECT_GT (loud[47999][(size_t) b], 0.99f);

    // The attack bites within a few milliseconds and pulls every band down.
    ASSERT_FALSE (riseLoud.empty());
    EXPECT_LT (riseLoud[0], 5 * 48);
    // The lowest point is searched by the gain of band 1, the one compared with 0.9 below.
    const auto lowest = *std::min_element (loud.begin() + 48000, loud.end(),
                                           [] (auto& a, auto& b) { return a[1] < b[1]; });
    EXPECT_LT (lowest[1], 0.9f);

    // Reopening: AIR ahead of MIDS ahead of BODY ahead of LOW.
    const auto& later = loud[48000 + 24000];
    EXPECT_GT (later[3], later[2]);
    EXPECT_GT (later[2], later[1]);
    EXPECT_GT (later[1], later[0]);

    // Level independence: 30 dB quieter, the same course.
    for (size_t n = 0; n < loud.size(); n += 97)
        for (int b = 0; b < 4; ++b)
            ASSERT_NEAR (loud[n][(size_t) b], quiet[n][(size_t) b], 2e-3f) << n;
}

TEST (WetMeter, risesWith30msAndFallsWith300ms)
{
    WetMeter meter;
    meter.reset();
    // An input of 0.5 aims at a full reading of 1: after one time constant the meter shows 0.632
    // and not half of that.
    EXPECT_NEAR (meter.update (0.5f, 1440, 48000.0f), 1.0f - std::exp (-1.0f), 1e-5f); // 30 ms to 63 %
    meter.meterLevel = 1.0f;
    // 30 updates of 480 samples make 14400, or 0.3 s, so the fall must also come out right when it
    // is spread over many blocks.
    for (int i = 0; i < 30; ++i)
        meter.update (0.0f, 480, 48000.0f); // 0.3 s of silence
    EXPECT_NEAR (meter.meterLevel, std::exp (-1.0f), 1e-4f);
}

TEST (Engine, channelLayouts)
{
    // Mono in, stereo out: the same as stereo with identical sides, and a stereo chorus.
    EngineFixture monoToStereo, stereo;
    monoToStereo.prepare();
    stereo.prepare();
    const auto mono = monoToStereo.chord (1, 24000);
    // The second channel is handed over silent, so the match with identical sides below holds only
    // if the engine feeds both of them from the single input.
    const auto a = monoToStereo.render ({ mono[0], std::vector<float> (mono[0].size(), 0.0f) }, 1, 2);
    const auto b = stereo.render ({ mono[0], mono[0] }, 2, 2);
    EXPECT_EQ (a, b);
    EXPECT_NE (a[0], a[1]);

    // Mono in, mono out renders one channel, with a chorus.
    EngineFixture m;
    m.prepare();
    const auto out = m.render (mono, 1, 1);
    EXPECT_NE (out[0], mono[0]);

    // Extra output channels are cleared.
    EngineFixture extra;
    extra.prepare();
    auto three = extra.chord (2, 2048);
    // Filled with 0.5 so that a channel merely left alone would be noticed.
    three.push_back (std::vector<float> (2048, 0.5f));
    const auto cleared = extra.render (three, 3, 3);
    EXPECT_EQ (cleared[2], std::vector<float> (2048, 0.0f));
}

TEST (Engine, delayMemoryAndStateSize)
{
    const std::pair<double, int> sizes[] { { 44100.0, 2048 }, { 48000.0, 2048 }, { 96000.0, 4096 } };
    for (auto& [rate, ring] : sizes)
    {
        EngineFixture f (rate);
        f.prepare();
        EXPECT_EQ (f.engine.getDelayLineSize(), ring) << rate;
        // The longest delay is 40 ms less 4 samples: 1920 - 4 = 1916 at 48 kHz, which fits the
        // ring of 2048, and 3836 at 96 kHz, which fits 4096.
        EXPECT_EQ (f.engine.getMaxDelaySamples(), std::ceil (rate * 0.04) - 4) << rate;
    }

    EngineFixture f (96000.0);
    f.prepare();
    EXPECT_LT (f.engine.stateBytes(), 256u * 1024u);
}

TEST (Engine, extremeInputNeverPoisonsTheEngine)
{
    const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), 1e20f, -3e38f };

    for (auto bloomOn : { 0.0f, 1.0f })
        for (auto value : bad)
        {
            EngineFixture hit, clean;
            for (auto* fx : { &hit, &clean })
            {
                fx->params.set (ParamIDs::bloomOn, bloomOn);
                fx->params.set (ParamIDs::amtLow, 1.0f);
                fx->prepare();
            }

            const int total = 48000 * 12;
            auto in = hit.chord (2, total);
            // Copied before the burst is written, so the second engine gets the same chord without
            // it.
            const auto good = in;
            // The burst lasts 64 samples and reaches the right channel 7 samples later, so there
            // are moments when only one side is hit.
            for (int n = 24000; n < 24000 + 64; ++n)
                in[0][(size_t) n] = in[1][(size_t) (n + 7)] = value;

            const auto out = hit.render (in, 2, 2);
            const auto reference = clean.render (good, 2, 2);

            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < total; ++n)
                    ASSERT_TRUE (std::isfinite (out[(size_t) c][(size_t) n]))
                        << value << " bloom " << bloomOn << " at " << n;

            // Converges to the instance that never saw the burst.
            float late = 0.0f;
            // Compares the last 100 ms, more than eleven seconds after the burst, since feedback
            // and level followers need time to forget it.
            for (int c = 0; c < 2; ++c)
                for (int n = total - 4800; n < total; ++n)
                    late = std::max (late, std::abs (out[(size_t) c][(size_t) n] - reference[(size_t) c][(size_t) n]));
            EXPECT_LT (late, 1e-3f) << value << " bloom " << bloomOn;
            // A smoothed meter that once took in a NaN would keep it forever, so the published
            // level is checked too.
            EXPECT_TRUE (std::isfinite (hit.published.wetLevel.load()));
        }
}

TEST (Processor, hostBlockThreeTimesPreparedSizeEqualsThreeBlocks)
{
    OstrelVeruriProcessor one, three;
    one.prepareToPlay (48000.0, 256);
    three.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> big (2, 768);
    fillChord (big, 2, 0, 48000.0);
    juce::MidiBuffer midi;

    for (int pass = 0; pass < 20; ++pass)
    {
        fillChord (big, 2, pass * 768, 48000.0);
        juce::AudioBuffer<float> pieces;
        // Copied before processing, because processBlock() overwrites its buffer in place.
        pieces.makeCopyOf (big);
        one.processBlock (big, midi);

        for (int p = 0; p < 3; ++p)
        {
            // Refers to the samples of pieces without copying them, so the processed thirds end up
            // side by side there, ready for the comparison.
            juce::AudioBuffer<float> piece (pieces.getArrayOfWritePointers(), 2, p * 256, 256);
            three.processBlock (piece, midi);
        }

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 768; ++n)
                ASSERT_EQ (big.getSample (c, n), pieces.getSample (c, n)) << pass << " " << n;
    }
}

TEST (Processor, bypassedOutputIsTheInputAsItIsEvenWhenNotFinite)
{
    OstrelVeruriProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);

    for (int block = 0; block < 10; ++block) // past the 20 ms fade
    {
        fillChord (buffer, 2, block * 512, 48000.0);
        buffer.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
        juce::AudioBuffer<float> input;
        input.makeCopyOf (buffer);
        processor.processBlockBypassed (buffer, midi);

        // Two blocks are 1024 samples, about 21.3 ms, so from here on the fade is over and the
        // output has to match exactly.
        if (block >= 2)
        {
            for (int n = 0; n < 512; ++n)
            {
                // This sample is NaN, which compares unequal even to itself.
                if (n == 100)
                    continue;
                ASSERT_EQ (buffer.getSample (0, n), input.getSample (0, n));
            }
        }
    }

    // Leaving bypass: the chorus that kept running is clean.
    for (int block = 0; block < 10; ++block)
    {
        fillChord (buffer, 2, block * 512, 48000.0);
        processor.processBlock (buffer, midi);
    }
    for (int n = 0; n < 512; ++n)
        ASSERT_TRUE (std::isfinite (buffer.getSample (1, n)));
}

// Whatever path puts a non-finite value into a raw parameter, the engine
// reads it as the last finite value: the output is exactly that of an engine
// that never saw it, during the fault and after a finite value returns.
TEST (Engine, nonFiniteRawValuesReadAsTheLastFiniteOne)
{
    const float faults[]{ std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    // Goes through the whole parameter table, so a newly added parameter is covered without a
    // change here.
    for (const auto& info : parameterTable)
    {
        for (const auto fault : faults)
        {
            SCOPED_TRACE (juce::String (info.id) + " = " + juce::String (fault));
            EngineFixture undisturbed, faulty;

            for (auto* fixture : { &undisturbed, &faulty })
            {
                fixture->params.set (ParamIDs::bloomOn, 1.0f);
                setAmounts (fixture->params, 0.6f, 0.75f, 1.0f, 0.8f);
                fixture->prepare();
            }

            const auto input = undisturbed.chord (2, 4096);
            // Cuts the range from `from` up to but not including `to` out of both channels, so
            // that both engines receive the same three consecutive parts.
            const auto head = [&] (int from, int to)
            {
                std::vector<std::vector<float>> part (2);
                for (int c = 0; c < 2; ++c)
                    part[(size_t) c].assign (input[(size_t) c].begin() + from, input[(size_t) c].begin() + to);
                return part;
            };

            // Before, during and after the fault; the finite value that ends
            // it differs from the one before, so both engines move alike.
            const auto finiteAfter = info.minimum + 0.3f * (info.maximum - info.minimum);
            std::vector<std::vector<float>> expected[3], actual[3];
            expected[0] = undisturbed.render (head (0, 1024), 2, 2);
            actual[0] = faulty.render (head (0, 1024), 2, 2);
            // Only one engine sees the fault; the other keeps its last finite value, which is what
            // the faulty one is expected to do.
            faulty.params.set (info.id, fault);
            expected[1] = undisturbed.render (head (1024, 2048), 2, 2);
            actual[1] = faulty.render (head (1024, 2048), 2, 2);
            faulty.params.set (info.id, finiteAfter);
            undisturbed.params.set (info.id, finiteAfter);
            expected[2] = undisturbed.render (head (2048, 4096), 2, 2);
            actual[2] = faulty.render (head (2048, 4096), 2, 2);

            for (int part = 0; part < 3; ++part)
                for (int c = 0; c < 2; ++c)
                    for (size_t n = 0; n < expected[part][(size_t) c].size(); ++n)
                    {
                        // Checked before the comparison so that a NaN is reported as such and not
                        // as a mere mismatch.
                        ASSERT_TRUE (std::isfinite (actual[part][(size_t) c][n])) << "part " << part << " sample " << n;
                        ASSERT_EQ (actual[part][(size_t) c][n], expected[part][(size_t) c][n]) << "part " << part;
                    }
        }
    }
}
