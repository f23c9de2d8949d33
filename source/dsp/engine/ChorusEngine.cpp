#include "dsp/engine/ChorusEngine.h"

#include "dsp/engine/SilentSteps.h"
#include "dsp/modulation/SineRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// A settled smoother gives its target at every step and changes nothing,
// so its chunk is a fill; a moving one steps as usual. Without an output
// array the smoother only takes its steps.
inline void fillSmoothed (juce::SmoothedValue<float>& s, float* out, int n) noexcept
{
    if (! s.isSmoothing())
    {
        if (out != nullptr)
            std::fill (out, out + n, s.getTargetValue());

        return;
    }

    if (out == nullptr)
        for (int i = 0; i < n; ++i)
            s.getNextValue();
    else
        for (int i = 0; i < n; ++i)
            out[i] = s.getNextValue();
}

inline float effectiveBloom (const EngineParameters& p, EngineParameterValues& last) noexcept
{
    const auto on = readFinite (p.bloomOn, last.bloomOn) > 0.5f;
    const auto amount = readFinite (p.bloom, last.bloom);
    return on ? amount : 0.0f;
}
} // namespace

ChorusEngine::ChorusEngine (const EngineParameters& parametersToUse, PublishedValues& publishedValues)
    : params (parametersToUse), published (publishedValues)
{
}

void ChorusEngine::readSplits (float (&splits)[3]) noexcept
{
    for (int i = 0; i < 3; ++i)
        splits[i] = readFinite (params.split[i], lastRead.split[i]);
}

// Every smoothed control with its ramp in seconds and the value it glides to.
template <typename Visit> void ChorusEngine::forEachSmoothedControl (Visit&& visit) noexcept
{
    visit (smoothDepth, 0.05, readFinite (params.depth, lastRead.depth));
    visit (smoothWidth, 0.05, readFinite (params.width, lastRead.width));
    visit (smoothMix, 0.05, readFinite (params.mix, lastRead.mix));
    visit (smoothOutput, 0.05, juce::Decibels::decibelsToGain (readFinite (params.output, lastRead.output)));
    visit (smoothSwirl, 0.05, readFinite (params.swirl, lastRead.swirl));
    visit (smoothLush, 0.05, readFinite (params.lush, lastRead.lush));

    for (int b = 0; b < numBands; ++b)
        visit (smoothAmount[b], 0.05, readFinite (params.amount[b], lastRead.amount[b]));

    visit (smoothBloom, 0.1, effectiveBloom (params, lastRead));
}

void ChorusEngine::prepare (double hostSampleRate, int)
{
    sampleRate = (float) hostSampleRate;

    float splits[3];
    readSplits (splits);
    bandSplit.prepare (sampleRate, splits);

    for (auto& band : delayLines)
        for (auto& line : band)
            line.prepare (sampleRate);

    const auto history = DelayLine::historySamples (sampleRate);
    maxDelaySamples = (float) (history - 4);

    // A chunk's band samples are all written before its voices read, so the
    // ring must still hold the oldest sample the chunk's first voice reads.
    chunkLength = std::clamp (DelayLine::ringSize (sampleRate) - history + 2, 1, maxChunk);

    for (int b = 0; b < numBands; ++b)
    {
        voiceLayouts[b] = makeVoiceLayout (b);

        for (int c = 0; c < 2; ++c)
            for (int v = 0; v < maxVoicesPerBand; ++v)
                voices[b][c][v].prepare (sampleRate, b, c, v);
    }

    forEachSmoothedControl ([this] (juce::SmoothedValue<float>& s, double rampSeconds, float) {
        s.reset ((double) sampleRate, rampSeconds);
    });

    bloom.prepare (sampleRate);
    reset();
}

void ChorusEngine::reset() noexcept
{
    float splits[3];
    readSplits (splits);
    bandSplit.reset (splits);

    for (auto& band : delayLines)
        for (auto& line : band)
            line.reset();

    for (auto& band : voices)
        for (auto& channel : band)
            for (auto& voice : channel)
                voice.reset();

    modulation.reset();

    forEachSmoothedControl ([] (juce::SmoothedValue<float>& s, double, float value) {
        s.setCurrentAndTargetValue (value);
    });

    meter.reset();
    bloom.reset();
    idle = false;
    quietSamples = 0;
}

void ChorusEngine::useKernels (const EngineKernels& set) noexcept
{
    kernels = &set;
}

std::size_t ChorusEngine::stateBytes() const noexcept
{
    auto bytes = sizeof (*this);

    for (auto& band : delayLines)
        for (auto& line : band)
            bytes += line.buffer.capacity() * sizeof (float);

    return bytes;
}

void ChorusEngine::intake() noexcept
{
    float splits[3];
    readSplits (splits);
    bandSplit.setTargets (splits);

    modulation.setRate (readFinite (params.rate, lastRead.rate), readFinite (params.spread, lastRead.spread), sampleRate);

    forEachSmoothedControl ([] (juce::SmoothedValue<float>& s, double, float value) { s.setTargetValue (value); });
    swirlNow = smoothSwirl.getTargetValue();

    const auto ms = sampleRate / 1000.0f;
    delayConstants = { ms, 14.0f * ms, 14.0f * ms - 6.0f * ms, maxDelaySamples };
}

void ChorusEngine::renderBlock (juce::AudioBuffer<float>& buffer, int totalInputChannels,
                                int totalOutputChannels) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    // A mono input is chorused as identical left and right.
    if (totalInputChannels == 1 && totalOutputChannels == 2 && numSamples > 0 && ! buffer.hasBeenCleared()
        && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    const auto channels = std::min ({ totalOutputChannels, 2, buffer.getNumChannels() });

    if (numSamples == 0 || channels <= 0 || delayLines[0][0].buffer.empty())
        return;

    intake();

    auto* const* io = buffer.getArrayOfWritePointers();
    float* chunkIo[2] {};
    auto peak = 0.0f;

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        for (int c = 0; c < channels; ++c)
            chunkIo[c] = io[c] + start;

        renderChunk (chunkIo, channels, std::min (chunkLength, numSamples - start), peak);
    }

    if (! buffer.hasBeenCleared())
        for (int c = channels; c < std::min (totalOutputChannels, buffer.getNumChannels()); ++c)
            buffer.clear (c, 0, numSamples);

    publish (numSamples, peak);
}

void ChorusEngine::stepControls (int n, bool silent) noexcept
{
    auto& k = chunk;

    // Each smoother runs on its own, so one after another equals interleaved.
    // While idle only the amounts are read (for the drift generators).
    const auto into = [silent] (float* out) { return silent ? nullptr : out; };
    fillSmoothed (smoothDepth, into (k.depth), n);
    fillSmoothed (smoothWidth, into (k.width), n);
    fillSmoothed (smoothMix, into (k.mix), n);
    fillSmoothed (smoothSwirl, into (k.swirl), n);
    fillSmoothed (smoothLush, into (k.lush), n);
    fillSmoothed (smoothOutput, into (k.output), n);
    fillSmoothed (smoothBloom, into (k.bloom), n);

    for (int b = 0; b < numBands; ++b)
    {
        k.amountSettled[b] = ! smoothAmount[b].isSmoothing();
        fillSmoothed (smoothAmount[b], k.amount[b], n);
    }
}

int ChorusEngine::gatherDriftGroups (int channels, int n) noexcept
{
    auto& k = chunk;
    auto numGroups = 0;

    for (int b = 0; b < numBands; ++b)
    {
        auto anyActive = false, allActive = true;

        if (k.amountSettled[b])
        {
            anyActive = allActive = k.amount[b][0] > 0.00001f;
            std::fill (k.active[b], k.active[b] + n, anyActive);
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                k.active[b][i] = k.amount[b][i] > 0.00001f;
                anyActive |= k.active[b][i];
                allActive &= k.active[b][i];
            }
        }

        k.bandActive[b] = anyActive;
        k.allActive[b] = allActive;

        // LOW runs once, on the left channel's generators.
        if (anyActive)
            for (int c = 0; c < (b == 0 ? 1 : channels); ++c)
                k.driftGroups[numGroups++] = { voices[b][c], bandSpecs[(size_t) b].voiceCount, k.active[b], allActive,
                                               k.drift[b][c] };
    }

    return numGroups;
}

void ChorusEngine::renderSilentChunk (float* const* io, int channels, int n) noexcept
{
    // Nothing reaches the voices: the filters and delay lines hold zeros and
    // the input adds none. Everything that moves on its own (smoothers, split
    // glides, LFOs, drifts, Bloom) takes the same steps as when sounding, so
    // sound returns to exactly the state it would have found.
    stepControls (n, true);
    kernels->stepSilence (modulation, bloom, chunk.driftGroups, gatherDriftGroups (channels, n), n,
                 { chunk.lfoPhase, chunk.shimmerPhase });
    bandSplit.tickSilently (n);

    for (int b = 0; b < numBands; ++b)
        for (int c = 0; c < channels; ++c)
            delayLines[b][c].writePos = (delayLines[b][c].writePos + n) & delayLines[b][c].mask;

    for (int c = 0; c < channels; ++c)
        std::fill (io[c], io[c] + n, 0.0f);
}

void ChorusEngine::trackSilence (bool silent, int n) noexcept
{
    // Silence lets the filters ring down towards zero; once their states are
    // negligible for a whole ring's length, every delayed sample the voices
    // could read is negligible too, and zero stands in for all of them.
    quietSamples = silent && bandSplit.statesWithin (negligibleLevel) ? std::min (quietSamples + n, 1 << 30) : 0;

    if (quietSamples < delayLines[0][0].mask + 1 || ! (bloom.envFast <= Bloom::attackFloor))
        return;

    bandSplit.clearStates();

    for (auto& band : delayLines)
        for (auto& line : band)
            std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);

    idle = true;
}

void ChorusEngine::renderChunk (float* const* io, int channels, int n, float& peak) noexcept
{
    auto& k = chunk;
    auto heard = false;

    for (int c = 0; c < channels; ++c)
        heard |= kernels->sanitiseRun (io[c], k.input[c], n);

    // Subnormal input is below anything the engine keeps, so it counts as
    // silence.
    const auto silent = ! heard;

    if (idle && silent)
        return renderSilentChunk (io, channels, n);

    idle = false;

    stepControls (n, false);
    const auto numGroups = gatherDriftGroups (channels, n);

    if (channels == 2)
        for (int i = 0; i < n; ++i)
            k.detector[i] = 0.5f * (k.input[0][i] + k.input[1][i]);

    kernels->detectBloom (bloom, channels == 2 ? k.detector : k.input[0], n, k.bloomGain, k.bloomGainSmoothed);

    const float* input[2] { k.input[0], k.input[1] };
    float* const bands[numBands][2] { { k.bands[0][0], k.bands[0][1] }, { k.bands[1][0], k.bands[1][1] },
                                      { k.bands[2][0], k.bands[2][1] }, { k.bands[3][0], k.bands[3][1] } };
    kernels->splitChunk (bandSplit, input, channels, n, bands);

    // LOW stays mono; the filters keep their own channel states.
    if (channels == 2)
        for (int i = 0; i < n; ++i)
            k.bands[0][0][i] = k.bands[0][1][i] = (k.bands[0][0][i] + k.bands[0][1][i]) * 0.5f;

    for (int b = 0; b < numBands; ++b)
    {
        for (int c = 0; c < channels; ++c)
        {
            auto& line = delayLines[b][c];
            auto* ring = line.buffer.data();
            const auto start = line.writePos;

            // At most two runs: up to the ring's end, then from its start.
            const auto* band = k.bands[b][c];
            const auto firstRun = std::min (n, line.mask + 1 - start);
            std::copy (band, band + firstRun, ring + start);
            std::copy (band + firstRun, band + n, ring);

            line.copyGuard();
            line.writePos = (start + n) & line.mask;
            k.newestPos[b][c] = start;
        }
    }

    kernels->advancePhases (modulation, n, k.lfoPhase, k.shimmerPhase);

    for (int c = 0; c < 2; ++c)
        std::fill (k.wet[c], k.wet[c] + n, 0.0f);

    kernels->stepDrifts (k.driftGroups, numGroups, n);

    for (int b = 0; b < numBands; ++b)
        if (k.bandActive[b])
            renderBand (b, channels, n);

    for (int c = 0; c < channels; ++c)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto gains = mixGains (k.mix[i]);
            io[c][i] = (gains.dry * k.input[c][i] + gains.wet * k.wet[c][i]) * k.output[i];
        }

        // The largest magnitude, whatever order it is searched in.
        float peaks[4] { peak, 0.0f, 0.0f, 0.0f };
        auto i = 0;

        for (; i + 4 <= n; i += 4)
            for (int j = 0; j < 4; ++j)
                peaks[j] = std::max (peaks[j], std::abs (k.wet[c][i + j]));

        for (; i < n; ++i)
            peaks[0] = std::max (peaks[0], std::abs (k.wet[c][i]));

        peak = std::max (std::max (peaks[0], peaks[1]), std::max (peaks[2], peaks[3]));
    }

    trackSilence (silent, n);
}

void ChorusEngine::renderBand (int b, int channels, int n) noexcept
{
    auto& k = chunk;
    const auto& spec = bandSpecs[(size_t) b];
    const auto swirlShift = 0.25f * (float) b;
    const auto sqrtVoices = voiceLayouts[b].sqrtVoices;
    kernels->makeBandFrames (
        b, sqrtVoices, { k.depth, k.width, k.lush, k.bloom, k.amount[b], k.bloomGain[b], k.bloomGainSmoothed[b] },
        delayConstants, n, { k.voiceGain, k.slowDepth, k.driftDepth, k.shimmerDepth, k.spreadSamples, k.pan });

    for (int i = 0; i < n; ++i)
        k.lfoShifted[i] = k.lfoPhase[b][i] - swirlShift * k.swirl[i];

    // The shimmer of the right channel runs half a cycle from the left: the
    // same sines, negated.
    kernels->sinCos2PiRun (k.shimmerPhase[b], k.fastSin, k.fastCos, n);

    // LOW is rendered once, from the left channel's line and generators.
    const auto bandChannels = b == 0 ? 1 : channels;

    for (int m = 0; m < bandChannels; ++m)
    {
        const auto shiftScale = (float) m * 0.5f;

        for (int i = 0; i < n; ++i)
            k.angle[i] = k.lfoShifted[i] + shiftScale * k.width[i] * spec.widthScale;

        kernels->sinCos2PiRun (k.angle, k.slowSin, k.slowCos, n);

        const auto& line = delayLines[b][m];
        const VoiceReadInput in{ line.buffer.data(),
                                 line.mask,
                                 k.newestPos[b][m],
                                 spec.voiceCount,
                                 &voiceLayouts[b],
                                 m == 0 ? -1.0f : 1.0f,
                                 m == 0 ? 1.0f : -1.0f,
                                 b != 0,
                                 delayConstants.baseDelay,
                                 delayConstants.maxDelaySamples,
                                 k.slowSin,
                                 k.slowCos,
                                 k.fastSin,
                                 k.fastCos,
                                 k.spreadSamples,
                                 k.slowDepth,
                                 k.shimmerDepth,
                                 k.driftDepth,
                                 k.pan,
                                 k.drift[b][m] };
        kernels->renderVoices (in, n, k.acc);

        // A band sounding throughout adds every sample.
        if (k.allActive[b])
        {
            for (int i = 0; i < n; ++i)
                k.acc[i] *= k.voiceGain[i];

            for (int c = (b == 0 ? 0 : m); c < (b == 0 ? channels : m + 1); ++c)
                for (int i = 0; i < n; ++i)
                    k.wet[c][i] += k.acc[i];

            continue;
        }

        for (int i = 0; i < n; ++i)
        {
            if (! k.active[b][i])
                continue;

            const auto out = k.acc[i] * k.voiceGain[i];

            if (b == 0)
            {
                k.wet[0][i] += out;

                if (channels == 2)
                    k.wet[1][i] += out;
            }
            else
            {
                k.wet[m][i] += out;
            }
        }
    }
}

void ChorusEngine::publish (int numSamples, float peak) noexcept
{
    for (int b = 0; b < numBands; ++b)
        published.bandPhase[(size_t) b].store (
            dspmath::frac (modulation.bandLfoPhase[b] - (float) b * swirlNow * 0.25f));

    published.masterPhase.store (modulation.masterLfoPhase);

    const auto bloomAmount = smoothBloom.getCurrentValue();

    for (int b = 0; b < numBands; ++b)
        published.bandBloom[(size_t) b].store (1.0f - (1.0f - bloom.bloomGain[b]) * bloomAmount);

    published.wetLevel.store (meter.update (peak, numSamples, sampleRate));
}
