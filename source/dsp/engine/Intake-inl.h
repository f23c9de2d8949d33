// The intake's vector form, compiled once per instruction set.
#if defined(OSTREL_DSP_ENGINE_INTAKE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef OSTREL_DSP_ENGINE_INTAKE_INL_H_
#undef OSTREL_DSP_ENGINE_INTAKE_INL_H_
#else
#define OSTREL_DSP_ENGINE_INTAKE_INL_H_
#endif

#include "dsp/engine/Intake.h"

#include <hwy/highway.h>

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace kernels::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
// sanitiseRunPlain's samples a vector at a time; the rest one by one.
inline bool sanitiseRun (const float* in, float* out, int n) noexcept
{
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype (d)> di;
    const auto lanes = (int) hn::Lanes (d);
    const auto limit = hn::Set (d, largestSafeSample);
    const auto largestFinite = hn::Set (d, 3.40282347e38f);

    // The bits of the smallest normal float's magnitude, less one: a
    // magnitude's bits above it are a normal float or more.
    const auto subnormalBits = hn::Set (di, 0x007fffff);
    auto loud = hn::Zero (di);
    auto i = 0;

    for (; i + lanes <= n; i += lanes)
    {
        const auto x = hn::LoadU (d, in + i);
        const auto magnitude = hn::Abs (x);
        const auto finite = hn::Le (magnitude, largestFinite); // false for NaN and infinity
        const auto y = hn::IfThenElseZero (finite, hn::CopySignToAbs (hn::Min (magnitude, limit), x));
        hn::StoreU (y, d, out + i);
        loud = hn::Or (loud, hn::VecFromMask (di, hn::Gt (hn::BitCast (di, hn::Abs (y)), subnormalBits)));
    }

    auto heard = ! hn::AllTrue (di, hn::Eq (loud, hn::Zero (di)));

    if (i < n)
        heard |= sanitiseRunPlain (in + i, out + i, n - i);

    return heard;
}
#endif
} // namespace kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
