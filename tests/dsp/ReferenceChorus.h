#pragma once

#include "dsp/engine/BandSpecs.h"
#include "dsp/engine/EngineParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The chorus evaluated the plain way: one sample at a time, every formula as
// written, the framework's own filters, smoothers and random generators, and
// a sine per voice. The optimised engine is compared against it.
class ReferenceChorus
{
public:
    explicit ReferenceChorus (const EngineParameters& p) : params (p) {}

    void prepare (double hostSampleRate);
    void renderBlock (juce::AudioBuffer<float>& buffer, int totalInputChannels, int totalOutputChannels);

private:
    struct Voice
    {
        juce::Random random;
        int period = 1, countdown = 0;
        float coefficient = 0, value = 0, target = 0;
    };

    struct Smoother
    {
        float current = 0, target = 0, coefficient = 1, snap = 0.0001f;
    };

    void updateCrossovers();

    EngineParameters params;
    float sampleRate = 48000.0f;
    std::array<juce::dsp::LinkwitzRileyFilter<float>, 6> crossover;
    std::array<Smoother, 3> splitSmoothers;
    int splitTick = 0;
    std::vector<float> delay[4][2];
    int writePos[4][2] {};
    int mask = 0;
    Voice voices[4][2][4];
    float bandLfoPhase[4] {}, shimmerPhase[4] {}, masterLfoPhase = 0, maxDelaySamples = 0;
    juce::SmoothedValue<float> smoothDepth, smoothWidth, smoothMix, smoothOutput, smoothSwirl, smoothLush;
    juce::SmoothedValue<float> smoothAmount[4];
    float meterLevel = 0;
    juce::SmoothedValue<float> smoothBloom;
    float envFast = 0, envSlow = 0, c8 = 0, c250 = 0, c60 = 0, c12 = 0, c150 = 0;
    float bloomGain[4] {}, bloomGainSmoothed[4] {}, swellCoef[4] {};
};
