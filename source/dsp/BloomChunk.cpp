/*
 * Runs the bloom gain detector over a whole run of samples, on input or on silence; the input form
 * also writes every band's gain and smoothed gain per sample. Both forms carry on from the state
 * in the Bloom object and leave the updated state there, so calls must follow the signal's order.
 * With SSE2, silenceSettled links them: a silent run sets it once nothing moves any more, later
 * silent runs then return at once, and a run of input clears it.
 */
#include "dsp/Bloom.h"

#if defined(__SSE2__) || defined(_M_X64)
#include "dsp/BloomSilence.h"

// The four bands side by side, one lane each: detect()'s arithmetic.
void Bloom::detectChunk (const float* x, int n, float (*gain)[maxChunkSamples],
                         float (*smoothed)[maxChunkSamples]) noexcept
{
    static_assert (numBands == 4, "one band per lane");
    silenceSettled = false;
    const auto one = _mm_set1_ps (1.0f);
    const auto swell = _mm_loadu_ps (swellCoef);
    const auto attack = _mm_set1_ps (coef12ms);
    const auto smoothing = _mm_set1_ps (coef150ms);
    auto g = _mm_loadu_ps (bloomGain);
    auto s = _mm_loadu_ps (bloomGainSmoothed);

    __m128 gainRun[4], smoothedRun[4];

    for (int i = 0; i < n; i += 4)
    {
        for (int j = 0; j < 4; ++j)
        {
            // Past n the registers repeat the last sample, yet four are still stored, so the
            // arrays need room for n rounded up to a multiple of 4.
            if (i + j < n)
            {
                const auto t = _mm_set1_ps (followEnvelopes (x[i + j]));
                // The swell comes before the attack: g 0.5 with swell 0.1, t 1 and attack 0.2 goes
                // to 0.55, then 0.44, and s follows that 0.44.
                g = _mm_add_ps (g, _mm_mul_ps (_mm_sub_ps (one, g), swell));
                g = _mm_sub_ps (g, _mm_mul_ps (_mm_mul_ps (g, t), attack));
                s = _mm_add_ps (s, _mm_mul_ps (_mm_sub_ps (g, s), smoothing));
            }

            gainRun[j] = g;
            smoothedRun[j] = s;
        }

        _MM_TRANSPOSE4_PS (gainRun[0], gainRun[1], gainRun[2], gainRun[3]);
        _MM_TRANSPOSE4_PS (smoothedRun[0], smoothedRun[1], smoothedRun[2], smoothedRun[3]);

        for (int b = 0; b < numBands; ++b)
        {
            _mm_storeu_ps (gain[b] + i, gainRun[b]);
            _mm_storeu_ps (smoothed[b] + i, smoothedRun[b]);
        }
    }

    _mm_storeu_ps (bloomGain, g);
    _mm_storeu_ps (bloomGainSmoothed, s);
}

void Bloom::detectSilence (int n) noexcept
{
    if (silenceSettled)
        return;

    // Holds only while the fast envelope is at most attackFloor, since these steps leave the
    // attack out.
    BloomSilence steps (*this);

    for (int i = 0; i < n && ! steps.settled(); ++i)
        steps.step();

    steps.storeInto (*this);
}

#else

void Bloom::detectChunk (const float* x, int n, float (*gain)[maxChunkSamples],
                         float (*smoothed)[maxChunkSamples]) noexcept
{
    silenceSettled = false;

    for (int i = 0; i < n; ++i)
    {
        detect (x[i]);

        for (int b = 0; b < numBands; ++b)
        {
            gain[b][i] = bloomGain[b];
            smoothed[b][i] = bloomGainSmoothed[b];
        }
    }
}

void Bloom::detectSilence (int n) noexcept
{
    for (int i = 0; i < n; ++i)
        detect (0.0f);
}

#endif
