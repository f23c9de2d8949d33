#pragma once

#include "dsp/SimdLevel.h"
#include "dsp/VeruriVoices.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

// Writes the voice sum of samples 0 ... n - 1 to acc. Works on n rounded up
// to a multiple of 8, so every array must hold that many samples.
void renderVoices (const VoiceReadInput& in, int n, float* acc, SimdLevel level) noexcept;

#if OSTREL_WIDE_KERNELS
// renderVoices with AVX2 and FMA; only for processors that have them.
void renderVoicesWide (const VoiceReadInput& in, int n, float* acc) noexcept;
#endif

// makeBandFrame for samples 0 ... n - 1, one array per field.
struct BandFrames
{
    float *voiceGain, *slowDepth, *driftDepth, *shimmerDepth, *spreadSamples, *pan;
};

struct VoiceControlArrays
{
    const float *depth, *width, *lush, *bloom, *amount, *bloomGain, *bloomGainSmoothed;
};

void makeBandFrames (int band, float sqrtVoices, const VoiceControlArrays& c, const DelayConstants& k, int n,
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

// Steps several groups side by side, so their one-pole chains overlap.
void stepDrifts (const DriftGroup* groups, int numGroups, int n) noexcept;

#if defined(__SSE2__) || defined(_M_X64)
// The drift generators of groups that sound throughout, for as long as they
// only glide (no new target due), one step() per sample, so that callers
// can interleave them with other work. step() takes every group side by
// side, unused ones as zeros, so their chains overlap.
class DriftGlides
{
public:
    static constexpr int maxGroups = 2 * numBands;

    // Returns for how many samples, up to maxSamples, every group only
    // glides from here: 0 where one reaches a new target at once or does
    // not sound throughout.
    int load (const DriftGroup* groups, int numGroups, int maxSamples) noexcept;

    [[gnu::always_inline]] void step() noexcept
    {
        for (int g = 0; g < maxGroups; ++g)
            value[g] = glide (value[g], target[g], coefficient[g]);
    }

    // The values to the generators, their countdowns as many samples on as
    // load() returned.
    void store() const noexcept;

    // VeruriVoice::stepDrift's one-pole on four voices.
    static __m128 glide (__m128 value, __m128 target, __m128 coefficient) noexcept
    {
        return _mm_add_ps (value, _mm_mul_ps (_mm_sub_ps (target, value), coefficient));
    }

    // One group's voices per register; wider code may step two at a time.
    alignas (32) __m128 value[maxGroups], target[maxGroups], coefficient[maxGroups];

private:
    const DriftGroup* groups = nullptr;
    int numGroups = 0, n = 0;
};
#endif
