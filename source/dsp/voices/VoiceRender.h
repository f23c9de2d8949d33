#pragma once

#include "dsp/voices/VeruriVoices.h"

// One band and channel's delay reads for a chunk, summed over its voices in
// voice order. The per-sample inputs are arrays indexed by sample; the ring
// must repeat its first three samples after its end (see DelayLine).
struct VoiceReadInput
{
    const float* ring;
    int mask;
    int firstPos; // ring position of the chunk's first sample
    int numVoices;
    const VoiceLayout* layout;
    float side;     // -1 left, +1 right
    float fastSign; // the right channel's shimmer runs half a cycle later
    bool panned;    // LOW is not panned
    float baseDelay, maxDelaySamples;

    const float *slowSin, *slowCos, *fastSin, *fastCos;
    const float *spreadSamples, *slowDepth, *shimmerDepth, *driftDepth, *pan;
    const float (*drift)[maxVoicesPerBand]; // per sample, one value per voice
};

// Writes the voice sum of samples 0 ... n - 1 to acc. The plain C++ form;
// the vector form (VoiceRenderChunk-inl.h) works on n rounded up to whole
// vectors, so every array must hold maxChunkSamples.
void renderVoicesPlain (const VoiceReadInput& in, int n, float* acc) noexcept;

// makeBandFrame for samples 0 ... n - 1, one array per field.
struct BandFrames
{
    float *voiceGain, *slowDepth, *driftDepth, *shimmerDepth, *spreadSamples, *pan;
};

struct VoiceControlArrays
{
    const float *depth, *width, *lush, *bloom, *amount, *bloomGain, *bloomGainSmoothed;
};

void makeBandFramesPlain (int band, float sqrtVoices, const VoiceControlArrays& c, const DelayConstants& k, int n,
                          const BandFrames& out) noexcept;

// The drift generators of one band and channel over a chunk.
struct DriftGroup
{
    VeruriVoice* voices;
    int numVoices;
    const bool* active;               // the generators step only where the band sounds
    bool allActive;                   // active holds only true
    float (*drift)[maxVoicesPerBand]; // receives voice v's value at sample i in drift[i][v]
};

// VeruriVoice::stepDrift() of every voice of the groups where they sound.
// The plain C++ form; the vector form (DriftSteps-inl.h) steps the groups
// side by side, so their one-pole chains overlap.
void stepDriftsPlain (const DriftGroup* groups, int numGroups, int n) noexcept;
