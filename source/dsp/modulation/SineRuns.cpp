#include "dsp/modulation/SineRuns.h"

#include "dsp/engine/DspMath.h"

void sinCos2PiRunPlain (const float* x, float* sinOut, float* cosOut, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dspmath::sinCos2Pi (x[i], sinOut[i], cosOut[i]);
}
