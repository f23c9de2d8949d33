#include "dsp/voices/VoiceRender.h"

#include <algorithm>

void renderVoicesPlain (const VoiceReadInput& in, int n, float* acc) noexcept
{
    const auto& layout = *in.layout;

    for (int i = 0; i < n; ++i)
    {
        // The position just written, as the ring's write index names it.
        const auto newest = ((in.firstPos + i + 1) & in.mask) - 1;
        auto sum = 0.0f;

        for (int v = 0; v < in.numVoices; ++v)
        {
            const auto cv = layout.shareCos[v];
            const auto sv = layout.shareSin[v];
            const auto slow = in.slowSin[i] * cv + in.slowCos[i] * sv;
            const auto fast = in.fastSign * (in.fastSin[i] * cv + in.fastCos[i] * sv);

            auto delay = in.baseDelay + layout.rot[v] * in.spreadSamples[i] + in.slowDepth[i] * slow +
                         in.shimmerDepth[i] * fast + in.driftDepth[i] * in.drift[i][v];
            delay = delay < 2.0f ? 2.0f : std::min (delay, in.maxDelaySamples);

            const auto y = readDelayLine (in.ring, in.mask, newest, delay);
            sum += in.panned ? y * (1.0f + in.pan[i] * (in.side * layout.pos[v])) : y;
        }

        acc[i] = sum;
    }
}

void makeBandFramesPlain (int band, float sqrtVoices, const VoiceControlArrays& c, const DelayConstants& k, int n,
                          const BandFrames& out) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const VoiceControls controls { c.depth[i], c.width[i],  c.lush[i],      0.0f,
                                       c.bloom[i], c.amount[i], c.bloomGain[i], c.bloomGainSmoothed[i] };
        const auto f = makeBandFrame (band, sqrtVoices, controls, k);
        out.voiceGain[i] = f.voiceGain;
        out.slowDepth[i] = f.slowDepth;
        out.driftDepth[i] = f.driftDepth;
        out.shimmerDepth[i] = f.shimmerDepth;
        out.spreadSamples[i] = f.spreadSamples;
        out.pan[i] = f.pan;
    }
}

void stepDriftsPlain (const DriftGroup* groups, int numGroups, int n) noexcept
{
    for (int g = 0; g < numGroups; ++g)
        for (int k = 0; k < groups[g].numVoices; ++k)
            for (int i = 0; i < n; ++i)
                if (groups[g].active[i])
                    groups[g].drift[i][k] = groups[g].voices[k].stepDrift();
}
