#pragma once

#include "dsp/bandsplit/BandSplit.h"
#include "dsp/engine/BandSpecs.h"
#include "dsp/engine/EngineKernels.h"
#include "dsp/bloom/Bloom.h"
#include "dsp/engine/EngineParameters.h"
#include "dsp/output/MixOutput.h"
#include "dsp/modulation/Modulation.h"
#include "dsp/engine/PublishedValues.h"
#include "dsp/voices/VeruriVoices.h"
#include "dsp/voices/VoiceRender.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>

// Turns one sub-block into the chorused signal, in place: four-band split,
// modulated delay voices per band, Bloom, dry/wet mix and output level.
//
// Each stage runs over a short chunk of samples at a time so that its loops
// stay simple and vectorise; every stage depends only on earlier stages of
// the same or earlier samples, so the result equals a sample-by-sample pass.
class ChorusEngine
{
public:
    ChorusEngine (const EngineParameters& parameters, PublishedValues& published);

    // Allocates all the engine needs, then reset(); nothing is allocated
    // afterwards.
    void prepare (double sampleRate, int maximumBlockSize);

    // Clears everything the chorus holds (filters, delay lines, drifts, LFO
    // phases, Bloom, the meter, the idle tracking) to where preparation leaves
    // it, the controls settled on the parameters' values, so that what follows
    // sounds exactly as after prepare(). Allocates nothing and takes no lock:
    // hosts call it on the audio thread.
    void reset() noexcept;

    // totalInputChannels / totalOutputChannels are the processor's channel
    // counts, which decide how a mono input is spread over two outputs.
    void renderBlock (juce::AudioBuffer<float>& buffer, int totalInputChannels, int totalOutputChannels) noexcept;

    // The longest chunk any stage works on.
    static constexpr int maxChunk = maxChunkSamples;

    // Whether the engine is skipping its filters and voices because the
    // input has long been silent.
    bool isIdle() const noexcept { return idle; }

    // Bytes of engine state, delay memory included.
    std::size_t stateBytes() const noexcept;

    // The vector code runs as wide as pays on this processor; any other set
    // it runs can be given (tests and benchmarks compare them).
    void useKernels (const EngineKernels& set) noexcept;
    const EngineKernels& getKernels() const noexcept { return *kernels; }

    int getDelayLineSize() const noexcept { return delayLines[0][0].mask + 1; }
    float getMaxDelaySamples() const noexcept { return maxDelaySamples; }

private:
    void readSplits (float (&splits)[3]) noexcept;
    template <typename Visit> void forEachSmoothedControl (Visit&& visit) noexcept;
    void intake() noexcept;
    void renderChunk (float* const* io, int channels, int numSamples, float& peak) noexcept;
    void renderBand (int band, int channels, int numSamples) noexcept;
    void stepControls (int numSamples, bool silent) noexcept;
    int gatherDriftGroups (int channels, int numSamples) noexcept;
    void renderSilentChunk (float* const* io, int channels, int numSamples) noexcept;
    void trackSilence (bool silent, int numSamples) noexcept;
    void publish (int numSamples, float peak) noexcept;

    EngineParameters params;
    EngineParameterValues lastRead;
    PublishedValues& published;

    float sampleRate = 48000.0f;
    const EngineKernels* kernels = &bestKernels();
    BandSplit bandSplit;
    DelayLine delayLines[numBands][2];
    VeruriVoice voices[numBands][2][maxVoicesPerBand];
    VoiceLayout voiceLayouts[numBands] {};
    Modulation modulation;
    float maxDelaySamples = 0.0f;
    int chunkLength = maxChunk;

    juce::SmoothedValue<float> smoothDepth, smoothWidth, smoothMix, smoothOutput, smoothSwirl, smoothLush;
    juce::SmoothedValue<float> smoothAmount[numBands];
    WetMeter meter;
    juce::SmoothedValue<float> smoothBloom;
    Bloom bloom;

    DelayConstants delayConstants {};

    // Idle: the input has been exactly silent long enough for the filters
    // and delay lines to hold nothing but negligible tails, which are zeroed.
    static constexpr float negligibleLevel = 1e-20f;
    bool idle = false;
    int quietSamples = 0;
    float swirlNow = 0.0f;

    // Per-chunk working arrays, one value per sample.
    struct Chunk
    {
        float input[2][maxChunk];
        float detector[maxChunk];
        float depth[maxChunk], width[maxChunk], mix[maxChunk], swirl[maxChunk], lush[maxChunk],
            output[maxChunk], bloom[maxChunk];
        float amount[numBands][maxChunk];
        float bloomGain[numBands][maxChunk];
        float bloomGainSmoothed[numBands][maxChunk];
        float bands[numBands][2][maxChunk];
        int newestPos[numBands][2];
        float lfoPhase[numBands][maxChunk];
        float shimmerPhase[numBands][maxChunk];
        float wet[2][maxChunk];
        bool active[numBands][maxChunk];
        bool amountSettled[numBands];
        bool bandActive[numBands];
        bool allActive[numBands];
        DriftGroup driftGroups[2 * numBands];
        float drift[numBands][2][maxChunk][maxVoicesPerBand];

        // Per band, reused band after band.
        float voiceGain[maxChunk], slowDepth[maxChunk], driftDepth[maxChunk], shimmerDepth[maxChunk],
            spreadSamples[maxChunk], pan[maxChunk];
        float slowSin[maxChunk], slowCos[maxChunk], fastSin[maxChunk], fastCos[maxChunk];
        float lfoShifted[maxChunk], angle[maxChunk], acc[maxChunk];
    };

    Chunk chunk {};
};
