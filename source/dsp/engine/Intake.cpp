#include "dsp/engine/Intake.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool sanitiseRunPlain (const float* in, float* out, int n) noexcept
{
    auto heard = false;

    for (int i = 0; i < n; ++i)
    {
        // min (limit, NaN) is the limit, and a NaN or infinite sample is
        // then multiplied by 0.
        const auto magnitude = std::abs (in[i]);
        const auto limited = std::copysign (std::min (largestSafeSample, magnitude), in[i]);
        out[i] = limited * (float) (int) (magnitude <= 3.40282347e38f);
        heard |= std::abs (out[i]) >= std::numeric_limits<float>::min();
    }

    return heard;
}
