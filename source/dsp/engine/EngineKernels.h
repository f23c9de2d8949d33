#pragma once

#include "dsp/engine/BandSpecs.h"
#include "dsp/engine/ChunkSize.h"

#include <cstdint>

class BandSplit;
class Bloom;
class Modulation;
struct BandFrames;
struct DelayConstants;
struct DriftGroup;
struct SilenceRuns;
struct VoiceControlArrays;
struct VoiceReadInput;

// The engine's hot loops for one instruction set. Each kernel is written
// once with portable vector operations and compiled for every instruction
// set the build targets; the engine calls the set it was given, so tests and
// benchmarks can hold one engine to any set this processor runs.
struct EngineKernels
{
    const char* name;    // "avx3", "avx2", "sse4", "neon", or "plain"
    std::int64_t target; // the vector library's target bit; 0 for the plain C++ forms

    // Whether multiply-adds round once (the voices and sines use them).
    bool fusedMultiplyAdd;

    // Intake: a run of input samples made safe (see sanitiseRunPlain).
    bool (*sanitiseRun) (const float* in, float* out, int n) noexcept;

    // Band split: both channels of n samples (see BandSplit::splitSample).
    void (*splitChunk) (BandSplit&, const float* const* input, int channels, int n,
                        float* const (&bands)[numBands][2]) noexcept;

    // Bloom: detect() over n samples; gain[b][i] and smoothed[b][i] receive
    // band b's openness after sample i.
    void (*detectBloom) (Bloom&, const float* x, int n, float (*gain)[maxChunkSamples],
                         float (*smoothed)[maxChunkSamples]) noexcept;

    // Modulation: advancePhases() n times, recording each band's phases.
    void (*advancePhases) (Modulation&, int n, float (*lfoPhase)[maxChunkSamples],
                           float (*shimmerPhase)[maxChunkSamples]) noexcept;

    // sin and cos of 2 pi x[i] (see dspmath::sinCos2Pi).
    void (*sinCos2PiRun) (const float* x, float* sinOut, float* cosOut, int n) noexcept;

    // Voices: makeBandFrame per sample, the delay reads summed over voices,
    // and the drift generators.
    void (*makeBandFrames) (int band, float sqrtVoices, const VoiceControlArrays&, const DelayConstants&, int n,
                            const BandFrames&) noexcept;
    void (*renderVoices) (const VoiceReadInput&, int n, float* acc) noexcept;
    void (*stepDrifts) (const DriftGroup* groups, int numGroups, int n) noexcept;

    // Everything that moves on its own through n samples of silence.
    void (*stepSilence) (Modulation&, Bloom&, const DriftGroup* groups, int numGroups, int n,
                         const SilenceRuns&) noexcept;
};

// Kernels of whole vectors of samples read and write arrays rounded up to
// their vector width; the chunk arrays hold that much.
inline constexpr int maxKernelLanes = 16;
static_assert (maxChunkSamples % maxKernelLanes == 0, "chunk arrays hold whole vectors");

// A list of kernel sets, widest first; the last is always the plain C++
// form, which every processor runs.
struct KernelSetList
{
    const EngineKernels* sets[8];
    int count;

    const EngineKernels* const* begin() const noexcept { return sets; }
    const EngineKernels* const* end() const noexcept { return sets + count; }
};

// The sets this processor runs.
KernelSetList runnableKernels() noexcept;

// Every set the build compiled, whether this processor runs it or not.
KernelSetList compiledKernels() noexcept;

// The set the engine uses unless told otherwise: the widest this processor
// runs that pays (see EngineKernels.cpp).
const EngineKernels& bestKernels() noexcept;

// The set of that name if this processor runs it, else nullptr.
const EngineKernels* kernelsNamed (const char* name) noexcept;

// The plain C++ forms, for processors below the vector floor.
extern const EngineKernels plainKernels;
