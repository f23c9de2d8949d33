// Compiles the kernels once per instruction set (the vector library
// re-includes this file for each) and chooses among them at run time.
//
// The sets: on x86-64 SSE4 (the floor: SSE4.1 and 4.2, every x86-64
// processor since 2008-2011), AVX2 and AVX-512; on arm64 NEON. SSSE3 is left
// out: without SSE4.1's floor and blend instructions its kernels ran no
// faster than the floor must. Arm's SVE sets are left out too: no SVE
// processor was at hand to show they pay, and each adds a full compile of
// every kernel. Below the floor the plain C++ forms run, not the library's
// one-lane scalar set.
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_AVX3_DL | HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128)

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/engine/EngineKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "dsp/bandsplit/BandSplitChunk-inl.h"
#include "dsp/bloom/BloomChunk-inl.h"
#include "dsp/engine/EngineKernels.h"
#include "dsp/engine/Intake-inl.h"
#include "dsp/engine/SilentSteps-inl.h"
#include "dsp/modulation/ModulationChunk-inl.h"
#include "dsp/voices/DriftSteps-inl.h"
#include "dsp/voices/VoiceRenderChunk-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kernels::HWY_NAMESPACE
{
#if HWY_TARGET != HWY_SCALAR
constexpr const char* name = HWY_TARGET == HWY_AVX3    ? "avx3"
                             : HWY_TARGET == HWY_AVX2  ? "avx2"
                             : HWY_TARGET == HWY_SSE4  ? "sse4"
                             : HWY_TARGET == HWY_NEON  ? "neon"
                                                       : "other";

extern const EngineKernels table;
const EngineKernels table { name,
                            HWY_TARGET,
                            HWY_NATIVE_FMA != 0,
                            &sanitiseRun,
                            &splitChunk,
                            &detectBloom,
                            &advancePhases,
                            &sinCos2PiRun,
                            &makeBandFrames,
                            &renderVoices,
                            &stepDrifts,
                            &stepSilence };
#endif
} // namespace kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "dsp/bandsplit/BandSplit.h"
#include "dsp/bloom/Bloom.h"
#include "dsp/modulation/SineRuns.h"

#include <cstring>

const EngineKernels plainKernels { "plain",
                                   0,
                                   false,
                                   &sanitiseRunPlain,
                                   &splitChunkPlain,
                                   &detectBloomPlain,
                                   &advancePhasesPlain,
                                   &sinCos2PiRunPlain,
                                   &makeBandFramesPlain,
                                   &renderVoicesPlain,
                                   &stepDriftsPlain,
                                   &stepSilencePlain };

namespace kernels
{
namespace
{
// Every compiled vector set, widest first; the scalar target's slot holds
// nothing, since the plain C++ forms serve below the vector floor.
const EngineKernels* const compiled[] { HWY_CHOOSE_AVX3 (table), HWY_CHOOSE_AVX2 (table), HWY_CHOOSE_SSE4 (table),
                                        HWY_CHOOSE_NEON (table) };
} // namespace
} // namespace kernels

namespace
{
KernelSetList listKernels (std::int64_t targets) noexcept
{
    KernelSetList result {};

    for (const auto* set : kernels::compiled)
        if (set != nullptr && (set->target & targets) != 0)
            result.sets[result.count++] = set;

    result.sets[result.count++] = &plainKernels;
    return result;
}
} // namespace

KernelSetList runnableKernels() noexcept
{
    // What this processor and its system run (the operating system must
    // save the wide registers too).
    return listKernels (hwy::SupportedTargets());
}

KernelSetList compiledKernels() noexcept
{
    return listKernels (~std::int64_t { 0 });
}

const EngineKernels& bestKernels() noexcept
{
    static const EngineKernels* const best = runnableKernels().sets[0];
    return *best;
}

const EngineKernels* kernelsNamed (const char* name) noexcept
{
    for (const auto* set : runnableKernels())
        if (std::strcmp (set->name, name) == 0)
            return set;

    return nullptr;
}

#endif
