/*
 * Turns a buffer into its multi-band chorus in place, working through it in short chunks.
 * prepare() must come first, as it sets up the delay lines and smoothers; renderBlock() then takes
 * in the parameters once, renders chunk by chunk and publishes phases, bloom and level. Within a
 * chunk each stage fills arrays in one shared store for all samples before a later stage reads
 * them: input, controls, bloom gains, band samples, phases, then voices and the final mix. The
 * voice loop has an SSE2 and a scalar form, and both carry their drift state on from chunk to
 * chunk.
 */
#include "dsp/ChorusEngine.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define OSTREL_VOICES_SSE2 1
#endif

namespace
{
// The largest float whose square is still finite. Anything beyond it (and any
// non-finite sample) would poison filter states and envelopes for good.
constexpr float largestSafeSample = 0x1.fffffep+63f;

// Finite samples beyond the limit are clamped with their sign kept, so -1e30 becomes about
// -1.8e19, while a NaN or an infinity fails the last comparison and comes out as zero.
inline float sanitise (float x) noexcept
{
    // Branch-free so the input loop vectorises: min (limit, NaN) is the
    // limit, and a NaN or infinite sample is then multiplied by 0.
    const auto magnitude = std::abs (x);
    const auto limited = std::copysign (std::min (largestSafeSample, magnitude), x);
    return limited * (float) (int) (magnitude <= 3.40282347e38f);
}

// Switched off counts as an amount of 0, so toggling bloom glides through smoothBloom instead of
// jumping.
inline float effectiveBloom (const EngineParameters& p) noexcept
{
    return p.bloomOn->load() > 0.5f ? p.bloom->load() : 0.0f;
}
} // namespace

ChorusEngine::ChorusEngine (const EngineParameters& parametersToUse, PublishedValues& publishedValues)
    : params (parametersToUse), published (publishedValues)
{
}

// The block size goes unused, since renderBlock() cuts a buffer of whatever length into chunks
// that fit the fixed arrays.
void ChorusEngine::prepare (double hostSampleRate, int)
{
    sampleRate = (float) hostSampleRate;

    const float splits[3] { params.split[0]->load(), params.split[1]->load(), params.split[2]->load() };
    bandSplit.prepare (sampleRate, splits);

    for (auto& band : delayLines)
        for (auto& line : band)
            line.prepare (sampleRate);

    const auto history = DelayLine::historySamples (sampleRate);
    // The cubic read also takes the sample just older than the delayed position. Stopping 4 short
    // of the history puts that oldest tap at history - 3, still inside it.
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

    modulation.reset();

    // reset() sets the ramp length and the second call jumps to the value, so the first block
    // starts at the current parameters instead of gliding in from old ones.
    const auto startAt = [this] (juce::SmoothedValue<float>& s, double seconds, float value) {
        s.reset ((double) sampleRate, seconds);
        s.setCurrentAndTargetValue (value);
    };

    startAt (smoothDepth, 0.05, params.depth->load());
    startAt (smoothWidth, 0.05, params.width->load());
    startAt (smoothMix, 0.05, params.mix->load());
    startAt (smoothOutput, 0.05, juce::Decibels::decibelsToGain (params.output->load()));
    startAt (smoothSwirl, 0.05, params.swirl->load());
    startAt (smoothLush, 0.05, params.lush->load());

    for (int b = 0; b < numBands; ++b)
        startAt (smoothAmount[b], 0.05, params.amount[b]->load());

    meter.reset();
    bloom.prepare (sampleRate);
    startAt (smoothBloom, 0.1, effectiveBloom (params));
}

// Counts the object plus the heap blocks of the delay lines, by capacity because that is what is
// really held, even where the size is smaller.
std::size_t ChorusEngine::stateBytes() const noexcept
{
    auto bytes = sizeof (*this);

    for (auto& band : delayLines)
        for (auto& line : band)
            bytes += line.buffer.capacity() * sizeof (float);

    return bytes;
}

// Runs once per renderBlock(), before the first chunk: targets stay fixed for the whole block, and
// the smoothers spread each change over the samples that follow.
void ChorusEngine::intake() noexcept
{
    const float splits[3] { params.split[0]->load(), params.split[1]->load(), params.split[2]->load() };
    bandSplit.setTargets (splits);

    modulation.setRate (params.rate->load(), params.spread->load(), sampleRate);

    // Kept unsmoothed as well, because publish() shifts the band phases by this value and not by
    // the gliding one.
    swirlNow = params.swirl->load();
    smoothDepth.setTargetValue (params.depth->load());
    smoothWidth.setTargetValue (params.width->load());
    smoothMix.setTargetValue (params.mix->load());
    smoothOutput.setTargetValue (juce::Decibels::decibelsToGain (params.output->load()));
    smoothSwirl.setTargetValue (swirlNow);
    smoothLush.setTargetValue (params.lush->load());

    for (int b = 0; b < numBands; ++b)
        smoothAmount[b].setTargetValue (params.amount[b]->load());

    smoothBloom.setTargetValue (effectiveBloom (params));

    const auto ms = sampleRate / 1000.0f;
    // At 48 kHz ms is 48, so the first three values are 48, 672 and 384 samples, that is 1, 14 and
    // 8 ms.
    delayConstants = { ms, 14.0f * ms, 14.0f * ms - 6.0f * ms, maxDelaySamples };
}

void ChorusEngine::renderBlock (juce::AudioBuffer<float>& buffer, int totalInputChannels,
                                int totalOutputChannels) noexcept
{
    // Decaying filter and envelope states would otherwise sink into denormals, which many
    // processors handle very slowly.
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    // A mono input is chorused as identical left and right.
    if (totalInputChannels == 1 && totalOutputChannels == 2 && numSamples > 0 && ! buffer.hasBeenCleared()
        && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    const auto channels = std::min ({ totalOutputChannels, 2, buffer.getNumChannels() });

    // Leaving before intake() means that an empty call moves no smoother, phase or envelope. An
    // empty delay line has no memory to write to or read from.
    if (numSamples == 0 || channels <= 0 || delayLines[0][0].buffer.empty())
        return;

    intake();

    auto* const* io = buffer.getArrayOfWritePointers();
    float* chunkIo[2] {};
    auto peak = 0.0f;

    // Chunks of at most chunkLength keep the oldest needed sample in the ring. With a ring of 1024
    // and a history of 900 the limit is 126 (if maxChunk allows it): the first sample's voices
    // reach back 897 and the last write lies 125 ahead, a span of 1023 positions.
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        for (int c = 0; c < channels; ++c)
            chunkIo[c] = io[c] + start;

        renderChunk (chunkIo, channels, std::min (chunkLength, numSamples - start), peak);
    }

    // At most two channels are rendered, so further outputs are silenced instead of passing on
    // what they held.
    if (! buffer.hasBeenCleared())
        for (int c = channels; c < std::min (totalOutputChannels, buffer.getNumChannels()); ++c)
            buffer.clear (c, 0, numSamples);

    publish (numSamples, peak);
}

// Expects n between 1 and chunkLength. io is read only in the first loop and overwritten in the
// last, so the dry signal is taken from the sanitised copy. peak is only ever raised, so it
// gathers the maximum over all chunks of a block.
void ChorusEngine::renderChunk (float* const* io, int channels, int n, float& peak) noexcept
{
    auto& k = chunk;

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            k.input[c][i] = sanitise (io[c][i]);

    // Every smoother advances exactly once per sample, whatever the channel count or the bands in
    // use, so that ramps keep their length in time.
    for (int i = 0; i < n; ++i)
    {
        k.depth[i] = smoothDepth.getNextValue();
        k.width[i] = smoothWidth.getNextValue();
        k.mix[i] = smoothMix.getNextValue();
        k.swirl[i] = smoothSwirl.getNextValue();
        k.lush[i] = smoothLush.getNextValue();
        k.output[i] = smoothOutput.getNextValue();
        k.bloom[i] = smoothBloom.getNextValue();
    }

    for (int b = 0; b < numBands; ++b)
        for (int i = 0; i < n; ++i)
            k.amount[b][i] = smoothAmount[b].getNextValue();

    // One detector serves both channels, fed with their average. Its gains change with every
    // sample, so they are copied out here for renderBand(), which runs after the whole chunk has
    // been detected.
    for (int i = 0; i < n; ++i)
    {
        bloom.detect (channels == 2 ? 0.5f * (k.input[0][i] + k.input[1][i]) : k.input[0][i]);

        for (int b = 0; b < numBands; ++b)
        {
            k.bloomGain[b][i] = bloom.bloomGain[b];
            k.bloomGainSmoothed[b][i] = bloom.bloomGainSmoothed[b];
        }
    }

    for (int i = 0; i < n; ++i)
    {
        // Ticked once per sample and not once per channel, so that left and right are split at the
        // same point of any change in the split frequencies.
        bandSplit.tick();

        for (int c = 0; c < channels; ++c)
        {
            float bands[numBands];
            bandSplit.splitSample (c, k.input[c][i], bands);

            for (int b = 0; b < numBands; ++b)
                k.bands[b][c][i] = bands[b];
        }

        // LOW stays mono; the filters keep their own channel states.
        if (channels == 2)
            k.bands[0][0][i] = k.bands[0][1][i] = (k.bands[0][0][i] + k.bands[0][1][i]) * 0.5f;
    }

    for (int b = 0; b < numBands; ++b)
    {
        for (int c = 0; c < channels; ++c)
        {
            // All lines are written, even those of bands that are turned down, so a band that
            // fades in again finds its recent past in place. The mask wraps the index, which needs
            // a ring size that is a power of two.
            auto& line = delayLines[b][c];
            auto* ring = line.buffer.data();
            const auto start = line.writePos;

            for (int i = 0; i < n; ++i)
                ring[(start + i) & line.mask] = k.bands[b][c][i];

            line.writePos = (start + n) & line.mask;
            // The position of the chunk's first sample, not its last: the voices add their sample
            // index to it.
            k.newestPos[b][c] = start;
        }
    }

    for (int i = 0; i < n; ++i)
    {
        // Advanced before being stored, so sample i uses the phase after its own step and
        // publish() later reports the phase of the last sample rendered.
        modulation.advancePhases();

        for (int b = 0; b < numBands; ++b)
        {
            k.lfoPhase[b][i] = modulation.bandLfoPhase[b];
            k.shimmerPhase[b][i] = modulation.shimmerPhase[b];
        }
    }

    // renderBand() adds into wet, so it has to start from zero. Both channels are cleared even for
    // a mono output.
    for (int c = 0; c < 2; ++c)
        std::fill (k.wet[c], k.wet[c] + n, 0.0f);

    for (int b = 0; b < numBands; ++b)
        renderBand (b, channels, n);

    for (int i = 0; i < n; ++i)
    {
        const auto gains = mixGains (k.mix[i]);

        for (int c = 0; c < channels; ++c)
        {
            io[c][i] = (gains.dry * k.input[c][i] + gains.wet * k.wet[c][i]) * k.output[i];
            // The level is taken from the wet signal before the mix and output gains, so neither
            // of them changes the published value.
            peak = std::max (peak, std::abs (k.wet[c][i]));
        }
    }
}

// Adds one band's voices to the wet signal. It relies on renderChunk() having filled the controls,
// phases and delay lines for all n samples.
void ChorusEngine::renderBand (int b, int channels, int n) noexcept
{
    auto& k = chunk;
    auto anyActive = false;

    // One active sample is enough to render the band. Inactive samples are skipped by the voice
    // loops, so drift stands still there and resumes where it stopped.
    for (int i = 0; i < n; ++i)
    {
        k.active[i] = k.amount[b][i] > 0.00001f;
        anyActive |= k.active[i];
    }

    if (! anyActive)
        return;

    const auto& spec = bandSpecs[(size_t) b];
    // With a swirl of 1 each band lags the one below by a quarter cycle: for band 2 a phase of 0.6
    // becomes 0.1.
    const auto swirlShift = 0.25f * (float) b;
    const auto sqrtVoices = voiceLayouts[b].sqrtVoices;

    for (int i = 0; i < n; ++i)
    {
        const VoiceControls controls { k.depth[i], k.width[i], k.lush[i], k.swirl[i], k.bloom[i], k.amount[b][i],
                                       k.bloomGain[b][i], k.bloomGainSmoothed[b][i] };
        k.frame[i] = makeBandFrame (b, sqrtVoices, controls, delayConstants);
        k.lfoShifted[i] = k.lfoPhase[b][i] - swirlShift * k.swirl[i];
    }

    // The shimmer of the right channel runs half a cycle from the left: the
    // same sines, negated.
    for (int i = 0; i < n; ++i)
        dspmath::sinCos2Pi (k.shimmerPhase[b][i], k.fastSin[i], k.fastCos[i]);

    // LOW is rendered once, from the left channel's line and generators.
    const auto bandChannels = b == 0 ? 1 : channels;

    for (int m = 0; m < bandChannels; ++m)
    {
        // Only the right channel's slow phase is moved, by half a cycle times width and
        // widthScale: a width of 1 and a scale of 0.5 give a shift of 0.25.
        const auto shiftScale = (float) m * 0.5f;

        for (int i = 0; i < n; ++i)
        {
            k.angle[i] = k.lfoShifted[i] + shiftScale * k.width[i] * spec.widthScale;
            dspmath::sinCos2Pi (k.angle[i], k.slowSin[i], k.slowCos[i]);
            // The scalar voice loop adds into acc, so the sums of the previous band or channel
            // must be gone before it runs.
            k.acc[i] = 0.0f;
        }

        renderChannelVoices (b, m, n);

        for (int i = 0; i < n; ++i)
        {
            if (! k.active[i])
                continue;

            const auto out = k.acc[i] * k.frame[i].voiceGain;

            // The single LOW render goes to both outputs at the same level, which keeps the lowest
            // band identical left and right.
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

// Hands the state after the block's last sample to the published atomics, so it must follow the
// chunks. Each value is stored on its own, so a reader may see some from this block and others
// from the one before.
void ChorusEngine::publish (int numSamples, float peak) noexcept
{
    for (int b = 0; b < numBands; ++b)
        published.bandPhase[(size_t) b].store (
            dspmath::frac (modulation.bandLfoPhase[b] - (float) b * swirlNow * 0.25f));

    published.masterPhase.store (modulation.masterLfoPhase);

    const auto bloomAmount = smoothBloom.getCurrentValue();

    // Fades between no effect and the full bloom gain: a gain of 0.4 at amount 0.5 gives 0.7, and
    // an amount of 0 gives 1 whatever the gain.
    for (int b = 0; b < numBands; ++b)
        published.bandBloom[(size_t) b].store (1.0f - (1.0f - bloom.bloomGain[b]) * bloomAmount);

    published.wetLevel.store (meter.update (peak, numSamples, sampleRate));
}

// Sums the voices of band b for channel m into acc, leaving inactive samples untouched. Each voice
// reads the same delay line at its own moving delay. Its drift state is taken from voices and left
// there for the next chunk.
void ChorusEngine::renderChannelVoices (int b, int m, int n) noexcept
{
    auto& k = chunk;
    const auto& layout = voiceLayouts[b];
    const auto numVoices = bandSpecs[(size_t) b].voiceCount;
    const auto fastSign = m == 0 ? 1.0f : -1.0f;
    const auto side = m == 0 ? -1.0f : 1.0f;
    const auto& line = delayLines[b][m];
    const auto* ring = line.buffer.data();
    const auto mask = line.mask;
    const auto firstPos = k.newestPos[b][m];
    const auto& dc = delayConstants;

#if OSTREL_VOICES_SSE2
    // The band's voices side by side, one per lane; unused lanes read but
    // never count down and are never stored back.
    alignas (16) float value[4] {}, target[4] {}, pos[4] {}, rot[4] {}, cv[4] {}, sv[4] {};
    // Four lanes are all there are, so a band may have at most four voices. The huge start value
    // keeps spare lanes from coming due.
    alignas (16) int countdown[4] { 1 << 30, 1 << 30, 1 << 30, 1 << 30 };

    for (int v = 0; v < numVoices; ++v)
    {
        const auto& voice = voices[b][m][v];
        value[v] = voice.value;
        target[v] = voice.target;
        countdown[v] = voice.countdown;
        pos[v] = b == 0 ? 0.0f : side * layout.pos[v];
        rot[v] = layout.rot[v];
        cv[v] = layout.shareCos[v];
        sv[v] = layout.shareSin[v];
    }

    auto vValue = _mm_load_ps (value);
    auto vTarget = _mm_load_ps (target);
    auto vCountdown = _mm_load_si128 (reinterpret_cast<const __m128i*> (countdown));
    const auto vPos = _mm_load_ps (pos);
    const auto vRot = _mm_load_ps (rot);
    const auto vCos = _mm_load_ps (cv);
    const auto vSin = _mm_load_ps (sv);
    // Every lane glides with voice 0's coefficient, so the voices of one band and channel must
    // share the same one.
    const auto vCoefficient = _mm_set1_ps (voices[b][m][0].coefficient);
    const auto vOne = _mm_set1_ps (1.0f);
    const auto vTwo = _mm_set1_ps (2.0f);
    const auto vMaxDelay = _mm_set1_ps (dc.maxDelaySamples);
    const auto vBase = _mm_set1_ps (dc.baseDelay);
    const auto vMask = _mm_set1_epi32 (mask);
    const auto vIntOne = _mm_set1_epi32 (1);
    const auto vIntTwo = _mm_set1_epi32 (2);
    const auto vFastSign = _mm_set1_ps (fastSign);
    const auto isLow = b == 0;

    for (int i = 0; i < n; ++i)
    {
        if (! k.active[i])
            continue;

        const auto& f = k.frame[i];

        // A lane counted down from 1 to 0 is due now, so a voice draws a new target once every
        // period active samples.
        vCountdown = _mm_sub_epi32 (vCountdown, vIntOne);
        const auto due = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmplt_epi32 (vCountdown, vIntOne)));

        // New targets are rare, so only then do the registers go out to memory and back. Both must
        // be stored first, or the lanes that are not due would be reloaded with stale values.
        if (due != 0)
        {
            _mm_store_si128 (reinterpret_cast<__m128i*> (countdown), vCountdown);
            _mm_store_ps (target, vTarget);

            for (int v = 0; v < numVoices; ++v)
            {
                if ((due & (1 << v)) != 0)
                {
                    auto& voice = voices[b][m][v];
                    countdown[v] = voice.period;
                    // Maps the random value from 0..1 to -1..1, so 0.25 becomes -0.5. Only a voice
                    // that is due draws, which keeps each generator's sequence tied to its own
                    // countdown.
                    target[v] = 2.0f * voice.random.nextFloat() - 1.0f;
                }
            }

            vCountdown = _mm_load_si128 (reinterpret_cast<const __m128i*> (countdown));
            vTarget = _mm_load_ps (target);
        }

        // Moves a fixed fraction of the way to the target, already using one drawn in this very
        // sample: from 0 toward 0.5 with a coefficient of 0.01 gives 0.005.
        vValue = _mm_add_ps (vValue, _mm_mul_ps (_mm_sub_ps (vTarget, vValue), vCoefficient));

        // The sum rule sin (a + s) = sin a cos s + cos a sin s, with cv and sv as cos s and sin s:
        // one sine and cosine per sample serve all voices.
        const auto slow = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (k.slowSin[i]), vCos),
                                      _mm_mul_ps (_mm_set1_ps (k.slowCos[i]), vSin));
        const auto fast = _mm_mul_ps (vFastSign, _mm_add_ps (_mm_mul_ps (_mm_set1_ps (k.fastSin[i]), vCos),
                                                             _mm_mul_ps (_mm_set1_ps (k.fastCos[i]), vSin)));

        auto delay = _mm_add_ps (vBase, _mm_mul_ps (vRot, _mm_set1_ps (f.spreadSamples)));
        delay = _mm_add_ps (delay, _mm_mul_ps (_mm_set1_ps (f.slowDepth), slow));
        delay = _mm_add_ps (delay, _mm_mul_ps (_mm_set1_ps (f.shimmerDepth), fast));
        delay = _mm_add_ps (delay, _mm_mul_ps (_mm_set1_ps (f.driftDepth), vValue));
        // The lower limit of 2 matters because the chunk's later samples are already in the ring:
        // the newest tap lies two past the whole position, so at a delay of 2 it is exactly the
        // current sample.
        delay = _mm_max_ps (_mm_min_ps (delay, vMaxDelay), vTwo);

        // Runs from -1 to mask - 1, so the read position can be negative and needs a true floor.
        // With mask 1023 and the sample at 1023, newest is -1; a delay of 2.5 gives -3.5,
        // truncated to -3 and corrected to -4 with t 0.5, and the taps wrap to 1019, 1020, 1021
        // and 1022.
        const auto newest = ((firstPos + i + 1) & mask) - 1;
        const auto rp = _mm_sub_ps (_mm_set1_ps ((float) newest), delay);
        auto index = _mm_cvttps_epi32 (rp);
        auto fl = _mm_cvtepi32_ps (index);
        const auto above = _mm_cmpgt_ps (fl, rp);
        index = _mm_add_epi32 (index, _mm_castps_si128 (above)); // -1 where truncation rounded up
        fl = _mm_sub_ps (fl, _mm_and_ps (above, vOne));
        const auto t = _mm_sub_ps (rp, fl);

        alignas (16) int tap0[4], tap1[4], tap2[4], tap3[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (tap0), _mm_and_si128 (_mm_sub_epi32 (index, vIntOne), vMask));
        _mm_store_si128 (reinterpret_cast<__m128i*> (tap1), _mm_and_si128 (index, vMask));
        _mm_store_si128 (reinterpret_cast<__m128i*> (tap2), _mm_and_si128 (_mm_add_epi32 (index, vIntOne), vMask));
        _mm_store_si128 (reinterpret_cast<__m128i*> (tap3), _mm_and_si128 (_mm_add_epi32 (index, vIntTwo), vMask));

        // SSE2 has no gather instruction, so the sixteen samples are fetched one at a time, each
        // register holding the same tap of all four voices.
        const auto ym1 = _mm_setr_ps (ring[tap0[0]], ring[tap0[1]], ring[tap0[2]], ring[tap0[3]]);
        const auto y0 = _mm_setr_ps (ring[tap1[0]], ring[tap1[1]], ring[tap1[2]], ring[tap1[3]]);
        const auto y1 = _mm_setr_ps (ring[tap2[0]], ring[tap2[1]], ring[tap2[2]], ring[tap2[3]]);
        const auto y2 = _mm_setr_ps (ring[tap3[0]], ring[tap3[1]], ring[tap3[2]], ring[tap3[3]]);

        const auto half = _mm_set1_ps (0.5f);
        // Catmull-Rom cubic through the four taps, evaluated by Horner's rule. It gives y0 at t =
        // 0 and y1 at t = 1, so the output stays continuous when the read position crosses a
        // sample.
        const auto c1 = _mm_mul_ps (half, _mm_sub_ps (y1, ym1));
        auto c2 = _mm_sub_ps (ym1, _mm_mul_ps (_mm_set1_ps (2.5f), y0));
        c2 = _mm_add_ps (c2, _mm_mul_ps (vTwo, y1));
        c2 = _mm_sub_ps (c2, _mm_mul_ps (half, y2));
        const auto c3 = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.5f), _mm_sub_ps (y0, y1)),
                                    _mm_mul_ps (half, _mm_sub_ps (y2, ym1)));
        auto y = _mm_add_ps (_mm_mul_ps (c3, t), c2);
        y = _mm_add_ps (_mm_mul_ps (y, t), c1);
        y = _mm_add_ps (_mm_mul_ps (y, t), y0);

        // side has already flipped the sign of vPos for the right channel: a pan of 0.5 and a
        // position of 0.4 weigh the voice 0.8 on the left and 1.2 on the right.
        if (! isLow)
            y = _mm_mul_ps (y, _mm_add_ps (vOne, _mm_mul_ps (_mm_set1_ps (f.pan), vPos)));

        // Summed in voice order, as one voice after another would.
        alignas (16) float weighted[4];
        _mm_store_ps (weighted, y);
        // Starts from lane 0, so the band needs at least one voice. Lanes beyond numVoices hold a
        // real read of the ring and must stay out of the sum.
        auto acc = weighted[0];

        for (int v = 1; v < numVoices; ++v)
            acc += weighted[v];

        k.acc[i] = acc;
    }

    // Without this write-back the next chunk would start from old drift values and the delays
    // would jump at the chunk border.
    _mm_store_ps (value, vValue);
    _mm_store_ps (target, vTarget);
    _mm_store_si128 (reinterpret_cast<__m128i*> (countdown), vCountdown);

    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = voices[b][m][v];
        voice.value = value[v];
        voice.target = target[v];
        voice.countdown = countdown[v];
    }
#else
    // One voice at a time over the whole chunk, each adding to acc on top of the voices before it.
    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = voices[b][m][v];
        const auto cv = layout.shareCos[v];
        const auto sv = layout.shareSin[v];
        const auto rot = layout.rot[v];
        const auto sidePos = layout.pos[v];

        for (int i = 0; i < n; ++i)
        {
            if (! k.active[i])
                continue;

            const auto& f = k.frame[i];
            const auto r = voice.stepDrift();
            const auto slow = k.slowSin[i] * cv + k.slowCos[i] * sv;
            const auto fast = fastSign * (k.fastSin[i] * cv + k.fastCos[i] * sv);

            auto delay = dc.baseDelay + rot * f.spreadSamples + f.slowDepth * slow + f.shimmerDepth * fast
                         + f.driftDepth * r;
            // The same limits as in the SSE2 form: at least 2 so that no later sample is read, and
            // at most maxDelaySamples so that the oldest tap is still in the ring.
            delay = delay < 2.0f ? 2.0f : std::min (delay, dc.maxDelaySamples);

            // The position just written, as the ring's write index names it.
            const auto newest = ((firstPos + i + 1) & mask) - 1;
            const auto y = readDelayLine (ring, mask, newest, delay);
            k.acc[i] += b == 0 ? y : y * (1.0f + side * f.pan * sidePos);
        }
    }
#endif
}
