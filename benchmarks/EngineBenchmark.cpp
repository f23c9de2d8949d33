#include "EngineTestParameters.h"
#include "ReferenceChorus.h"
#include "dsp/engine/ChorusEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
template <typename Renderer>
Renderer makeRenderer (EngineTestParameters& parameters, PublishedValues& published)
{
    if constexpr (std::is_same_v<Renderer, ChorusEngine>)
        return ChorusEngine (parameters.pointers(), published);
    else
        return ReferenceChorus (parameters.pointers());
}

enum class Setting
{
    defaults,
    allBandsFull,
    mono,
    silent,
    silentAllBandsFull
};

// Renders 512-sample blocks of a -6 dBFS chord and reports the real-time
// factor: seconds of audio rendered per CPU second. The straightforward
// evaluation the tests compare against runs too, so one run shows the
// optimised engine's speed-up as a ratio.
template <typename Renderer>
void render (benchmark::State& state, Setting setting, double sampleRate, const EngineKernels* kernels = &bestKernels())
{
    constexpr int blockSize = 512;
    const auto channels = setting == Setting::mono ? 1 : 2;

    EngineTestParameters parameters;

    const auto silent = setting == Setting::silent || setting == Setting::silentAllBandsFull;

    if (setting == Setting::allBandsFull || setting == Setting::silentAllBandsFull)
    {
        for (auto* id : { ParamIDs::amtLow, ParamIDs::amtBody, ParamIDs::amtMids, ParamIDs::amtAir, ParamIDs::depth,
                          ParamIDs::lush, ParamIDs::bloom, ParamIDs::bloomOn })
            parameters.set (id, 1.0f);
    }

    if (kernels == nullptr)
    {
        state.SkipWithError ("this processor does not run these kernels");
        return;
    }

    PublishedValues published;
    auto engine = makeRenderer<Renderer> (parameters, published);
    if constexpr (std::is_same_v<Renderer, ChorusEngine>)
    {
        engine.useKernels (*kernels);
        engine.prepare (sampleRate, blockSize);
    }
    else
        engine.prepare (sampleRate);

    const auto sourceLength = (int) sampleRate;
    std::vector<float> source ((size_t) sourceLength);

    for (int i = 0; i < sourceLength; ++i)
    {
        const auto t = (double) i / sampleRate;
        source[(size_t) i] = (float) (0.125 * (std::sin (2.0 * M_PI * 110.0 * t) + std::sin (2.0 * M_PI * 440.0 * t)
                                               + std::sin (2.0 * M_PI * 1760.0 * t)
                                               + std::sin (2.0 * M_PI * 7040.0 * t)));
    }

    juce::AudioBuffer<float> block (channels, blockSize);
    int position = 0;

    // Silence: the chord plays for a second and stops; the timed blocks are
    // those after the engine has had five seconds to fall idle.
    if (silent)
    {
        for (int start = 0; start < (int) (6.0 * sampleRate); start += blockSize)
        {
            block.clear();

            if (start < sourceLength - blockSize)
                for (int c = 0; c < channels; ++c)
                    block.copyFrom (c, 0, source.data() + start, blockSize);

            engine.renderBlock (block, channels, channels);
        }

        if constexpr (std::is_same_v<Renderer, ChorusEngine>)
            if (! engine.isIdle())
                state.SkipWithError ("the engine did not fall idle in five seconds of silence");
    }

    for (auto _ : state)
    {
        for (int c = 0; c < channels; ++c)
        {
            if (silent)
                block.clear (c, 0, blockSize);
            else
                block.copyFrom (c, 0, source.data() + position, blockSize);
        }

        position = (position + blockSize) % (sourceLength - blockSize);
        engine.renderBlock (block, channels, channels);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.counters["realtime_x"] =
        benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}
// The engine with the kernels it chooses for this processor.
void engine (benchmark::State& state, Setting setting, double sampleRate)
{
    render<ChorusEngine> (state, setting, sampleRate);
}

// The engine held to one kernel set: x86-64's floor (SSE4), AVX2 and
// AVX-512, and the plain C++ forms that serve below the floor.
void engine_sse4 (benchmark::State& state, Setting setting, double sampleRate)
{
    render<ChorusEngine> (state, setting, sampleRate, kernelsNamed ("sse4"));
}

void engine_avx2 (benchmark::State& state, Setting setting, double sampleRate)
{
    render<ChorusEngine> (state, setting, sampleRate, kernelsNamed ("avx2"));
}

void engine_avx3 (benchmark::State& state, Setting setting, double sampleRate)
{
    render<ChorusEngine> (state, setting, sampleRate, kernelsNamed ("avx3"));
}

void engine_plain (benchmark::State& state, Setting setting, double sampleRate)
{
    render<ChorusEngine> (state, setting, sampleRate, &plainKernels);
}

void straightforward (benchmark::State& state, Setting setting, double sampleRate)
{
    render<ReferenceChorus> (state, setting, sampleRate);
}
} // namespace

BENCHMARK_CAPTURE (engine, defaults_48k_stereo, Setting::defaults, 48000.0);
BENCHMARK_CAPTURE (engine, all_bands_full_48k_stereo, Setting::allBandsFull, 48000.0);
BENCHMARK_CAPTURE (engine, defaults_48k_mono, Setting::mono, 48000.0);
BENCHMARK_CAPTURE (engine, defaults_96k_stereo, Setting::defaults, 96000.0);
BENCHMARK_CAPTURE (engine, silent_48k_stereo, Setting::silent, 48000.0);
BENCHMARK_CAPTURE (engine, silent_all_bands_full_48k_stereo, Setting::silentAllBandsFull, 48000.0);
BENCHMARK_CAPTURE (engine_sse4, defaults_48k_stereo, Setting::defaults, 48000.0);
BENCHMARK_CAPTURE (engine_sse4, all_bands_full_48k_stereo, Setting::allBandsFull, 48000.0);
BENCHMARK_CAPTURE (engine_sse4, silent_48k_stereo, Setting::silent, 48000.0);
BENCHMARK_CAPTURE (engine_avx2, defaults_48k_stereo, Setting::defaults, 48000.0);
BENCHMARK_CAPTURE (engine_avx2, all_bands_full_48k_stereo, Setting::allBandsFull, 48000.0);
BENCHMARK_CAPTURE (engine_avx2, silent_48k_stereo, Setting::silent, 48000.0);
BENCHMARK_CAPTURE (engine_avx3, defaults_48k_stereo, Setting::defaults, 48000.0);
BENCHMARK_CAPTURE (engine_avx3, all_bands_full_48k_stereo, Setting::allBandsFull, 48000.0);
BENCHMARK_CAPTURE (engine_avx3, silent_48k_stereo, Setting::silent, 48000.0);
BENCHMARK_CAPTURE (engine_plain, defaults_48k_stereo, Setting::defaults, 48000.0);
BENCHMARK_CAPTURE (straightforward, defaults_48k_stereo, Setting::defaults, 48000.0);
BENCHMARK_CAPTURE (straightforward, all_bands_full_48k_stereo, Setting::allBandsFull, 48000.0);

BENCHMARK_MAIN();

// Fixed counts of blocks for counting instructions under callgrind (which
// runs no AVX-512): two runs of one form that differ only in their counts
// differ by exactly the cost of the extra blocks, setup and warm-up aside.
//   valgrind --tool=callgrind --toggle-collect='ChorusEngine::renderBlock*' \
//       build/benchmarks/ostrel_engine_benchmark --benchmark_filter='counted/avx2/defaults/iterations:400$'
namespace
{
[[maybe_unused]] const bool countedRegistered = [] {
    const struct
    {
        const char* name;
        Setting setting;
    } settings[] { { "defaults", Setting::defaults }, { "all_bands_full", Setting::allBandsFull },
                   { "silent", Setting::silent } };

    for (const auto* set : { "sse4", "avx2", "plain" })
        for (const auto& s : settings)
            for (const auto blocks : { 200, 400 })
                benchmark::RegisterBenchmark ((std::string ("counted/") + set + "/" + s.name).c_str(),
                                              [set, setting = s.setting] (benchmark::State& state) {
                                                  render<ChorusEngine> (state, setting, 48000.0, kernelsNamed (set));
                                              })
                    ->Iterations (blocks);

    return true;
}();
} // namespace
