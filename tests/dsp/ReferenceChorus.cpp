/*
 * Computes a four-band chorus sample by sample in plain scalar code. prepare() has to run first:
 * it sizes the delay rings, seeds the voices' random drift and starts the smoothers at the current
 * parameter values. renderBlock() reads the parameters once per block, then for each sample moves
 * the smoothers and Bloom envelopes, splits the input into bands, writes them to the rings,
 * advances the LFOs and sums the voices that read the rings back. Filters, rings, phases and
 * envelopes carry over from block to block.
 */
#include "ReferenceChorus.h"

#include <cmath>

namespace
{
// Rounds down, not towards zero, so a negative phase wraps to a positive one: -0.25 gives 0.75.
float frac (float x) { return x - std::floor (x); }
// Per-sample step of a one-pole smoother that covers about 63% of a jump in the given time. At
// 48000 Hz, 0.008 s gives 1 - exp(-1/384), about 0.0026.
float coef (float sampleRate, float seconds) { return 1.0f - std::exp (-1.0f / (sampleRate * seconds)); }
float bloomTarget (const EngineParameters& p) { return p.bloomOn->load() > 0.5f ? p.bloom->load() : 0.0f; }
} // namespace

void ReferenceChorus::prepare (double hostSampleRate)
{
    sampleRate = (float) hostSampleRate;

    for (int i = 0; i < 6; ++i)
    {
        crossover[(size_t) i].prepare ({ (double) sampleRate, 512, 2 });
        crossover[(size_t) i].reset();
        crossover[(size_t) i].setType (i < 3 ? juce::dsp::LinkwitzRileyFilterType::lowpass
                                             : juce::dsp::LinkwitzRileyFilterType::allpass);
    }

    // The splits move only every 16th sample, so one step covers 16 samples of a 30 ms time
    // constant: at 48000 Hz, 1 - exp(-16/1440), about 0.011.
    const auto splitCoef = (float) (1.0 - std::exp (-16.0 / (0.03 * (double) sampleRate)));

    for (int i = 0; i < 3; ++i)
        splitSmoothers[(size_t) i] = { params.split[i]->load(), params.split[i]->load(), splitCoef, 0.01f };

    splitTick = 0;
    updateCrossovers();

    // At 48000 Hz, 40 ms is 1920 samples, which gives a longest delay of 1916 and a ring of 2048,
    // the first power of two not below 1928. The power of two lets "& mask" wrap any index,
    // negative ones too.
    const auto n = (int) std::ceil (sampleRate * 40.0f / 1000.0f);
    maxDelaySamples = (float) (n - 4);
    int size = 1;
    while (size < n + 8)
        size *= 2;
    mask = size - 1;

    for (int b = 0; b < 4; ++b)
        for (int c = 0; c < 2; ++c)
        {
            delay[b][c].assign ((size_t) size, 0.0f);
            writePos[b][c] = 0;

            for (int v = 0; v < 4; ++v)
            {
                auto& voice = voices[b][c][v];
                // The seeds differ for every voice and are fixed, so each prepare() replays the
                // same drift. The period takes the first draw, 0.35 to 0.65 s, and the targets
                // take the later ones, so the order of draws matters.
                voice.random.setSeed (1000 + 97 * b + 31 * c + 7 * v);
                voice.period = (int) ((voice.random.nextFloat() * 0.3f + 0.35f) * sampleRate);
                voice.coefficient = 1.0f - std::exp (-1.0f / (sampleRate * 0.4f));
                // Zero makes the voice draw its first target on the first sample it plays.
                voice.countdown = 0;
                voice.value = voice.target = 0.0f;
            }
        }

    for (int b = 0; b < 4; ++b)
        bandLfoPhase[b] = shimmerPhase[b] = 0.0f;
    masterLfoPhase = 0.0f;

    auto start = [this] (juce::SmoothedValue<float>& s, double seconds, float value) {
        s.reset ((double) sampleRate, seconds);
        s.setCurrentAndTargetValue (value);
    };
    start (smoothDepth, 0.05, params.depth->load());
    start (smoothWidth, 0.05, params.width->load());
    start (smoothMix, 0.05, params.mix->load());
    // Converted before smoothing, so the ramp is linear in gain, not in decibels.
    start (smoothOutput, 0.05, juce::Decibels::decibelsToGain (params.output->load()));
    start (smoothSwirl, 0.05, params.swirl->load());
    start (smoothLush, 0.05, params.lush->load());
    for (int b = 0; b < 4; ++b)
        start (smoothAmount[b], 0.05, params.amount[b]->load());

    meterLevel = 0.0f;
    c8 = coef (sampleRate, 0.008f);
    c250 = coef (sampleRate, 0.25f);
    c60 = coef (sampleRate, 0.06f);
    c12 = coef (sampleRate, 0.012f);
    c150 = coef (sampleRate, 0.15f);
    const float swell[4] { 1.4f, 1.0f, 0.65f, 0.4f };
    for (int b = 0; b < 4; ++b)
    {
        swellCoef[b] = coef (sampleRate, swell[b]);
        bloomGain[b] = bloomGainSmoothed[b] = 1.0f;
    }
    envFast = envSlow = 0.0f;
    start (smoothBloom, 0.1, bloomTarget (params));
}

void ReferenceChorus::updateCrossovers()
{
    const auto limit = 0.45f * sampleRate;
    // Each split is held at least 1.5 times above the one below: with 400 and 500 Hz asked for,
    // the second becomes 600. Capping the first two at a quarter and half of the limit leaves room
    // for that ratio higher up.
    const auto c1 = splitSmoothers[0].current, c2 = splitSmoothers[1].current, c3 = splitSmoothers[2].current;
    const auto f1 = c1 < 20.0f ? 20.0f : std::min (c1, 0.25f * limit);
    const auto f2 = c2 < 1.5f * f1 ? 1.5f * f1 : std::min (c2, 0.5f * limit);
    const auto f3 = c3 < 1.5f * f2 ? 1.5f * f2 : std::min (c3, limit);
    crossover[0].setCutoffFrequency (f1);
    crossover[1].setCutoffFrequency (f2);
    crossover[3].setCutoffFrequency (f2);
    crossover[2].setCutoffFrequency (f3);
    crossover[4].setCutoffFrequency (f3);
    crossover[5].setCutoffFrequency (f3);
}

void ReferenceChorus::renderBlock (juce::AudioBuffer<float>& buffer, int totalIn, int totalOut)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    // Mono into stereo: both channels then process the same input. A buffer flagged as cleared is
    // already zero and needs no copy.
    if (totalIn == 1 && totalOut == 2 && numSamples > 0 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    const auto channels = std::min (totalOut, 2);
    if (numSamples == 0 || channels == 0)
        return;

    for (int i = 0; i < 3; ++i)
        splitSmoothers[(size_t) i].target = params.split[i]->load();

    const auto rate = params.rate->load(), spread = params.spread->load();
    const auto masterInc = rate / sampleRate;
    float bandInc[4], shimmerInc[4];
    for (int b = 0; b < 4; ++b)
    {
        // With spread at 0 the power is 0 and all bands run at the plain rate; at 0.5 the band's
        // scale applies once, at 1 squared.
        bandInc[b] = std::pow (bandSpecs[(size_t) b].rateScale, 2.0f * spread) * rate / sampleRate;
        shimmerInc[b] = bandSpecs[(size_t) b].shimmerHz / sampleRate;
    }
    // Pulls the band LFOs towards the master only near zero spread: 0.0004 per sample at 0, 0.0002
    // at 0.025 and nothing from 0.05 up.
    const auto coupling = std::max (0.0f, 1.0f - 20.0f * spread) * 0.0004f;

    smoothDepth.setTargetValue (params.depth->load());
    smoothWidth.setTargetValue (params.width->load());
    smoothMix.setTargetValue (params.mix->load());
    smoothOutput.setTargetValue (juce::Decibels::decibelsToGain (params.output->load()));
    smoothSwirl.setTargetValue (params.swirl->load());
    smoothLush.setTargetValue (params.lush->load());
    for (int b = 0; b < 4; ++b)
        smoothAmount[b].setTargetValue (params.amount[b]->load());
    smoothBloom.setTargetValue (bloomTarget (params));

    const auto ms = sampleRate / 1000.0f;
    const auto baseDelay = 14.0f * ms;
    const auto ceiling = 14.0f * ms - 6.0f * ms;
    float peak = 0.0f;

    for (int n = 0; n < numSamples; ++n)
    {
        // The count runs on across blocks, so the 16-sample steps don't restart at a block's edge.
        if (++splitTick >= 16)
        {
            splitTick = 0;
            bool changed = false;
            for (auto& s : splitSmoothers)
            {
                if (s.current == s.target)
                    continue;
                s.current = s.current + (s.target - s.current) * s.coefficient;
                // Snapping ends the exponential approach, so that the equality test above can skip
                // a settled split.
                if (std::abs (s.target - s.current) < s.snap)
                    s.current = s.target;
                changed = true;
            }
            if (changed)
                updateCrossovers();
        }

        const auto D = smoothDepth.getNextValue(), W = smoothWidth.getNextValue(), M = smoothMix.getNextValue();
        const auto S = smoothSwirl.getNextValue(), L = smoothLush.getNextValue(), G = smoothOutput.getNextValue();
        const auto B = smoothBloom.getNextValue();

        float in[2];
        for (int c = 0; c < channels; ++c)
            in[c] = buffer.getSample (c, n);

        const auto x = channels == 2 ? 0.5f * (in[0] + in[1]) : in[0];
        envFast = envFast + (x * x - envFast) * c8;
        // The slow envelope takes 0.25 s to rise but 0.06 s to fall, so an onset makes the fast
        // one outrun it, while a steady sound lets it catch up.
        envSlow = envSlow + (envFast - envSlow) * (envFast > envSlow ? c250 : c60);
        float t = 0.0f;
        if (envFast > 1e-9f)
        {
            // Squared levels, hence 10 and not 20: a lead of 1.5 dB or less gives 0, 4.5 dB gives
            // 0.5, and 7.5 dB or more gives 1.
            const auto r = 10.0f * std::log10 ((envFast + 1e-12f) / (envSlow + 1e-12f));
            t = juce::jlimit (0.0f, 1.0f, (r - 1.5f) / 6.0f);
        }
        for (int b = 0; b < 4; ++b)
        {
            // The gain swells towards 1 at the band's own pace while an onset pulls it down. Both
            // steps keep it between 0 and 1.
            bloomGain[b] = bloomGain[b] + (1.0f - bloomGain[b]) * swellCoef[b];
            bloomGain[b] = bloomGain[b] - bloomGain[b] * t * c12;
            bloomGainSmoothed[b] = bloomGainSmoothed[b] + (bloomGain[b] - bloomGainSmoothed[b]) * c150;
        }

        float band[4][2];
        for (int c = 0; c < channels; ++c)
        {
            float low0, high0, low1, high1, low2, high2;
            crossover[0].processSample (c, in[c], low0, high0);
            crossover[1].processSample (c, high0, low1, high1);
            crossover[2].processSample (c, high1, low2, high2);
            // Band 0 bypassed the second and third splits and band 1 the third. The allpasses at
            // those frequencies give them the matching phase shift.
            band[0][c] = crossover[4].processSample (c, crossover[3].processSample (c, low0));
            band[1][c] = crossover[5].processSample (c, low1);
            band[2][c] = low2;
            band[3][c] = high2;
        }
        if (channels == 2)
            band[0][0] = band[0][1] = (band[0][0] + band[0][1]) * 0.5f;

        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < channels; ++c)
            {
                // Written before the voices read, so writePos - 1 is the current sample.
                delay[b][c][(size_t) writePos[b][c]] = band[b][c];
                writePos[b][c] = (writePos[b][c] + 1) & mask;
            }

        masterLfoPhase = frac (masterLfoPhase + masterInc);
        for (int b = 0; b < 4; ++b)
        {
            // Subtracting the nearest whole number below leaves the shorter way round the cycle:
            // master 0.1 and band 0.9 give -0.8, which becomes 0.2 forwards.
            const auto d = masterLfoPhase - bandLfoPhase[b];
            bandLfoPhase[b] = frac (bandLfoPhase[b] + bandInc[b] + coupling * (d - std::floor (d + 0.5f)));
            shimmerPhase[b] = frac (shimmerPhase[b] + shimmerInc[b]);
        }

        float wet[2] { 0.0f, 0.0f };
        for (int b = 0; b < 4; ++b)
        {
            // The ramp must advance even for a band that is then skipped. Skipping freezes the
            // band's random drift, but its ring and LFO phases have already moved on.
            const auto A = smoothAmount[b].getNextValue();
            if (! (A > 0.00001f))
                continue;

            const auto& spec = bandSpecs[(size_t) b];
            const auto g = bloomGain[b], s = bloomGainSmoothed[b];
            const auto gainDyn = 1.0f - 0.5f * B * (1.0f - g);
            const auto depthDyn = 1.0f - 0.45f * B * (1.0f - s);
            const auto d2 = std::min (2.0f * D, 1.0f);
            const auto slowDepth = std::min (2.0f * D * spec.depthMs * ms, ceiling) * depthDyn;
            const auto driftDepth = (1.0f + 2.0f * L) * spec.driftMs * ms * d2 * depthDyn;
            const auto spreadSamples = L * spec.spreadMs * ms;
            const auto shimmerDepth = L * spec.shimmerMs * d2 * ms * depthDyn;
            const auto pan = W * spec.widthScale * (0.35f + 0.65f * L);
            const auto phase = bandLfoPhase[b] - 0.25f * (float) b * S;
            const auto blend = juce::jlimit (0.0f, 1.0f, D * 4.0f + L);
            const auto N = spec.voiceCount;
            // Dividing by N alone averages the voices. As blend grows they drift apart and add up
            // more like powers, so the gain is raised towards the square root of N: four voices at
            // full blend get 1.85 / 4 each.
            const auto voiceGain = (1.0f + 0.85f * blend * (std::sqrt ((float) N) - 1.0f)) * A * gainDyn / (float) N;
            const auto bandChannels = b == 0 ? 1 : channels;

            for (int m = 0; m < bandChannels; ++m)
            {
                float acc = 0.0f;
                const auto chShift = (float) m * 0.5f * W * spec.widthScale;
                const auto side = m == 0 ? -1.0f : 1.0f;

                for (int v = 0; v < N; ++v)
                {
                    const auto pos = N > 1 ? 2.0f * (float) v / (float) (N - 1) - 1.0f : 0.0f;
                    // Same positions as pos, shifted by half the voices, so that delay order and
                    // pan order differ: of four voices, the last is panned furthest at 1 but has a
                    // rot of -1/3.
                    const auto rot = N > 1 ? 2.0f * (float) ((v + N / 2) % N) / (float) (N - 1) - 1.0f : 0.0f;

                    auto& voice = voices[b][m][v];
                    if (--voice.countdown <= 0)
                    {
                        voice.countdown = voice.period;
                        voice.target = 2.0f * voice.random.nextFloat() - 1.0f;
                    }
                    voice.value = voice.value + (voice.target - voice.value) * voice.coefficient;
                    const auto r = voice.value;

                    const auto twoPi = juce::MathConstants<float>::twoPi;
                    const auto slow = std::sin (twoPi * ((float) v / (float) N + phase + chShift));
                    const auto fast = std::sin (twoPi * ((float) v / (float) N + shimmerPhase[b] + 0.5f * (float) m));
                    auto dl = baseDelay + rot * spreadSamples + slowDepth * slow + shimmerDepth * fast + driftDepth * r;
                    // At least 2 samples, because the interpolation reads up to two samples newer
                    // than y0 and must not pass the newest one written.
                    dl = dl < 2.0f ? 2.0f : std::min (dl, maxDelaySamples);
                    const auto w = b == 0 ? 1.0f : 1.0f + side * pan * pos;

                    // May go negative. With writePos 0 and a delay of 2.25 it is -3.25, and floor
                    // gives index -4 and fraction 0.75.
                    const auto rp = (float) (writePos[b][m] - 1) - dl;
                    const auto i = (int) std::floor (rp);
                    const auto frac_ = rp - (float) i;
                    const auto& ring = delay[b][m];
                    const auto ym1 = ring[(size_t) ((i - 1) & mask)], y0 = ring[(size_t) (i & mask)];
                    const auto y1 = ring[(size_t) ((i + 1) & mask)], y2 = ring[(size_t) ((i + 2) & mask)];
                    // Cubic through four neighbours (Catmull-Rom) that meets y0 at fraction 0 and
                    // y1 at fraction 1, so there is no jump when the index steps.
                    const auto k1 = 0.5f * (y1 - ym1);
                    const auto k2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
                    const auto k3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
                    const auto y = ((k3 * frac_ + k2) * frac_ + k1) * frac_ + y0;
                    acc += y * w;
                }

                if (b == 0)
                {
                    wet[0] += acc * voiceGain;
                    if (channels == 2)
                        wet[1] += acc * voiceGain;
                }
                else
                {
                    wet[m] += acc * voiceGain;
                }
            }
        }

        // Up to half mix the dry signal stays full while the wet rises to 0.75; beyond that the
        // wet holds and the dry falls to 0.7.
        const auto dryGain = M <= 0.5f ? 1.0f : 1.0f - 0.6f * (M - 0.5f);
        const auto wetGain = 0.75f * std::min (2.0f * M, 1.0f);
        for (int c = 0; c < channels; ++c)
        {
            buffer.setSample (c, n, (dryGain * in[c] + wetGain * wet[c]) * G);
            // Measured before wetGain and G, so mix and output don't move the meter.
            peak = std::max (peak, std::abs (wet[c]));
        }
    }

    for (int c = channels; c < totalOut; ++c)
        buffer.clear (c, 0, numSamples);

    const auto level = std::min (2.0f * peak, 1.0f);
    // Rises faster than it falls. The step follows the block's duration, so the speed doesn't hang
    // on block size: 512 samples at 48000 Hz cover about 30% of a rise.
    const auto T = level > meterLevel ? 0.03f : 0.3f;
    meterLevel = meterLevel + (level - meterLevel) * (1.0f - std::exp (-((float) numSamples / sampleRate) / T));
}
