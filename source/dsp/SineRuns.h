#pragma once

#include "dsp/SimdLevel.h"

// sin and cos of 2 pi x[i] for a run of phases in cycles (see
// dspmath::sinCos2Pi), vectorised as wide as the level allows.
void sinCos2PiRun (const float* x, float* sinOut, float* cosOut, int n, SimdLevel level) noexcept;
