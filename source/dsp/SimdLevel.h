#pragma once

// Which vector code the engine's kernels run. The wide kernels exist only
// where the compiler can emit them for one function at a time; the SSE2 code
// is the baseline every x86-64 processor runs.
enum class SimdLevel
{
    sse2,
    avx2Fma
};

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define OSTREL_WIDE_KERNELS 1
#define OSTREL_TARGET_AVX2_FMA __attribute__ ((target ("avx2,fma")))
// For code whose results must equal the SSE2 code's bit for bit: no fused
// multiply-adds, only exact instructions such as floor, and wider registers.
#define OSTREL_TARGET_SSE41 __attribute__ ((target ("sse4.1")))
#define OSTREL_TARGET_AVX __attribute__ ((target ("avx")))
#else
#define OSTREL_WIDE_KERNELS 0
#endif

// The widest level this processor and its operating system support.
SimdLevel widestSimdLevel() noexcept;

inline const char* simdLevelName (SimdLevel level) noexcept
{
    return level == SimdLevel::sse2 ? "sse2" : "avx2fma";
}
