// Each vector kernel alone, AVX2 beside AVX-512 (and the floor), over one
// 64-sample chunk of the engine's busiest form: what decides, kernel by
// kernel, whether the wider registers pay.
#include "dsp/bandsplit/BandSplit.h"
#include "dsp/engine/EngineKernels.h"
#include "dsp/engine/Intake.h"
#include "dsp/voices/VoiceRender.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int n = maxChunkSamples;

struct VoiceChunk
{
    VoiceChunk()
    {
        ring.resize ((size_t) (4096 + 3));

        for (size_t i = 0; i < ring.size(); ++i)
            ring[i] = std::sin (0.01f * (float) i);

        layout = makeVoiceLayout (3);

        for (int i = 0; i < n; ++i)
        {
            const auto x = (float) i / (float) n;
            slowSin[i] = std::sin (x);
            slowCos[i] = std::cos (x);
            fastSin[i] = std::sin (3.0f * x);
            fastCos[i] = std::cos (3.0f * x);
            spread[i] = 40.0f;
            slowDepth[i] = 200.0f;
            shimmer[i] = 3.0f;
            driftDepth[i] = 20.0f;
            pan[i] = 0.5f;
            phase[i] = 7.3f * x - 2.0f;

            for (int v = 0; v < maxVoicesPerBand; ++v)
                drift[i][v] = 0.1f * (float) v;
        }
    }

    VoiceReadInput input() const
    {
        return { ring.data(), 4095, 1000, 4, &layout, 1.0f, -1.0f, true, 672.0f, 1900.0f, slowSin, slowCos, fastSin,
                 fastCos, spread, slowDepth, shimmer, driftDepth, pan, drift };
    }

    std::vector<float> ring;
    VoiceLayout layout {};
    float slowSin[n], slowCos[n], fastSin[n], fastCos[n], spread[n], slowDepth[n], shimmer[n], driftDepth[n], pan[n];
    float phase[n];
    float drift[n][maxVoicesPerBand];
    float out[n], out2[n];
};

const EngineKernels* setOrSkip (benchmark::State& state, const char* name)
{
    const auto* set = kernelsNamed (name);

    if (set == nullptr)
        state.SkipWithError ("this processor does not run these kernels");

    return set;
}

void voices (benchmark::State& state, const char* name)
{
    const auto* set = setOrSkip (state, name);
    VoiceChunk chunk;
    const auto in = chunk.input();

    for (auto _ : state)
        if (set != nullptr)
        {
            set->renderVoices (in, n, chunk.out);
            benchmark::DoNotOptimize (chunk.out);
        }
}

void sines (benchmark::State& state, const char* name)
{
    const auto* set = setOrSkip (state, name);
    VoiceChunk chunk;

    for (auto _ : state)
        if (set != nullptr)
        {
            set->sinCos2PiRun (chunk.phase, chunk.out, chunk.out2, n);
            benchmark::DoNotOptimize (chunk.out);
        }
}

void bandFrames (benchmark::State& state, const char* name)
{
    const auto* set = setOrSkip (state, name);
    VoiceChunk c;
    const VoiceControlArrays controls { c.pan, c.pan, c.pan, c.pan, c.pan, c.pan, c.pan };
    const DelayConstants constants { 48.0f, 672.0f, 384.0f, 1900.0f };
    float a[n], b[n], d[n], e[n], f[n], g[n];

    for (auto _ : state)
        if (set != nullptr)
        {
            set->makeBandFrames (2, 1.7f, controls, constants, n, { a, b, d, e, f, g });
            benchmark::DoNotOptimize (a);
        }
}

void intake (benchmark::State& state, const char* name)
{
    const auto* set = setOrSkip (state, name);
    VoiceChunk c;

    for (auto _ : state)
        if (set != nullptr)
            benchmark::DoNotOptimize (set->sanitiseRun (c.slowSin, c.out, n));
}
} // namespace

#define OSTREL_KERNEL_BENCHMARKS(kernel)                  \
    BENCHMARK_CAPTURE (kernel, sse4, "sse4");             \
    BENCHMARK_CAPTURE (kernel, avx2, "avx2");             \
    BENCHMARK_CAPTURE (kernel, avx3, "avx3")

OSTREL_KERNEL_BENCHMARKS (voices);
OSTREL_KERNEL_BENCHMARKS (sines);
OSTREL_KERNEL_BENCHMARKS (bandFrames);
OSTREL_KERNEL_BENCHMARKS (intake);
