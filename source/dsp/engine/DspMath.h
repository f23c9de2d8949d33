#pragma once

#include <algorithm>
#include <cmath>

namespace dspmath
{
// floor for the small magnitudes the engine works with (phases, ring
// positions); exact like std::floor but without a library call.
inline float floorSmall (float x) noexcept
{
    // Integer arithmetic on the comparison keeps loops over this branch-free.
    auto truncated = (int) x;
    truncated -= (int) ((float) truncated > x);
    return (float) truncated;
}

inline float frac (float x) noexcept
{
    return x - floorSmall (x);
}

// The one-pole coefficient of a time constant, in single precision.
inline float onePoleCoefficient (float sampleRate, float seconds) noexcept
{
    return 1.0f - std::exp (-1.0f / (sampleRate * seconds));
}

// sin and cos of 2 pi x for x in cycles, absolute error below 2e-7.
// Written branch-free so loops over arrays of angles vectorise.
inline void sinCos2Pi (float x, float& sinOut, float& cosOut) noexcept
{
    const auto wrapped = x - floorSmall (x + 0.5f); // [-0.5, 0.5)

    // Fold into [-0.25, 0.25] where the Taylor series converge quickly:
    // sin (pi - a) = sin a, cos (pi - a) = -cos a.
    const auto magnitude = std::abs (wrapped);
    const auto folded = std::min (magnitude, 0.5f - magnitude);
    const auto r = std::copysign (folded, wrapped);
    const auto cosSign = 1.0f - 2.0f * (float) (int) (magnitude > 0.25f);

    const auto y = r * 6.28318530717958647692f;
    const auto y2 = y * y;

    const auto s = y * (1.0f + y2 * (-1.66666666666666666667e-1f + y2 * (8.33333333333333333333e-3f
                   + y2 * (-1.98412698412698412698e-4f + y2 * (2.75573192239858906526e-6f
                   + y2 * (-2.50521083854417187751e-8f + y2 * 1.60590438368216145994e-10f))))));
    const auto c = 1.0f + y2 * (-0.5f + y2 * (4.16666666666666666667e-2f + y2 * (-1.38888888888888888889e-3f
                   + y2 * (2.48015873015873015873e-5f + y2 * (-2.75573192239858906526e-7f
                   + y2 * 2.08767569878680989792e-9f)))));

    sinOut = s;
    cosOut = c * cosSign;
}
} // namespace dspmath
