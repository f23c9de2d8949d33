// Register transposes and whole-number conversions the kernels share. Included
// once per instruction set
// (no include guard of the usual kind: each set compiles its own copy).
#if defined(OSTREL_DSP_ENGINE_VECTORHELPERS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef OSTREL_DSP_ENGINE_VECTORHELPERS_INL_H_
#undef OSTREL_DSP_ENGINE_VECTORHELPERS_INL_H_
#else
#define OSTREL_DSP_ENGINE_VECTORHELPERS_INL_H_
#endif

#include "dsp/engine/ChunkSize.h"

#include <hwy/highway.h>

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace kernels::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
// 1.5 * 2^23: added to a float of magnitude below 2^22, it leaves the
// nearest integer in the low bits of the sum.
inline constexpr float roundingOffset = 12582912.0f;
inline constexpr std::int32_t roundingOffsetBits = 0x4b400000;

// The integer of a whole-number float of magnitude below 2^22, minus one,
// from the bits of its sum with the rounding offset: two steps, where a
// conversion guarding against overflow takes four.
template <class D, class V = hn::Vec<D>>
HWY_INLINE hn::Vec<hn::RebindToSigned<D>> wholeNumberLessOne (D d, V whole)
{
    const hn::RebindToSigned<D> di;
    return hn::Sub (hn::BitCast (di, hn::Add (whole, hn::Set (d, roundingOffset))),
                    hn::Set (di, roundingOffsetBits + 1));
}

// Transposes each 128-bit block of four rows: lane k of row r becomes lane r
// of row k. Blocks stay where they are.
template <class D, class V = hn::Vec<D>>
HWY_INLINE void transposeBlocks (D d, V& r0, V& r1, V& r2, V& r3)
{
    const hn::Repartition<double, D> dd;
    const auto t0 = hn::BitCast (dd, hn::InterleaveLower (d, r0, r1)); // a0 b0 a1 b1
    const auto t1 = hn::BitCast (dd, hn::InterleaveLower (d, r2, r3)); // c0 d0 c1 d1
    const auto t2 = hn::BitCast (dd, hn::InterleaveUpper (d, r0, r1)); // a2 b2 a3 b3
    const auto t3 = hn::BitCast (dd, hn::InterleaveUpper (d, r2, r3)); // c2 d2 c3 d3
    r0 = hn::BitCast (d, hn::InterleaveLower (dd, t0, t1));
    r1 = hn::BitCast (d, hn::InterleaveUpper (dd, t0, t1));
    r2 = hn::BitCast (d, hn::InterleaveLower (dd, t2, t3));
    r3 = hn::BitCast (d, hn::InterleaveUpper (dd, t2, t3));
}

// Four values of four bands per step, gathered over four steps and written
// as four runs: rows[j] holds step j's bands; out[b] + start receives band
// b's four steps.
template <class D4>
HWY_INLINE void storeBandRuns (D4 d4, hn::Vec<D4> (&rows)[4], float (*out)[maxChunkSamples], int start)
{
    transposeBlocks (d4, rows[0], rows[1], rows[2], rows[3]);

    for (int b = 0; b < 4; ++b)
        hn::StoreU (rows[b], d4, out[b] + start);
}
#endif
} // namespace kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
