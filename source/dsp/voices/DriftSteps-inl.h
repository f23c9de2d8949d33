// The drift generators' vector forms, compiled once per instruction set: a
// group's four voices in one 128-bit register, several groups side by side
// so their one-pole chains overlap.
#if defined(OSTREL_DSP_VOICES_DRIFTSTEPS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef OSTREL_DSP_VOICES_DRIFTSTEPS_INL_H_
#undef OSTREL_DSP_VOICES_DRIFTSTEPS_INL_H_
#else
#define OSTREL_DSP_VOICES_DRIFTSTEPS_INL_H_
#endif

#include "dsp/voices/VoiceRender.h"

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace kernels::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
namespace drift
{
static_assert (maxVoicesPerBand == 4, "one group's voices per 128-bit register");
constexpr int maxGroups = 2 * numBands;

using D4 = hn::Full128<float>;
using DI4 = hn::Full128<std::int32_t>;
using V4 = hn::Vec<D4>;
using VI4 = hn::Vec<DI4>;

// VeruriVoice::stepDrift's one-pole, lane by lane.
template <class V>
HWY_INLINE V glide (V value, V target, V coefficient)
{
    return hn::Add (value, hn::Mul (hn::Sub (target, value), coefficient));
}

// A group's generators, one voice per lane. Unused lanes never count down
// to a new target.
struct GroupState
{
    V4 value, target, coefficient;
    VI4 countdown;
};

inline GroupState loadGroup (const DriftGroup& group)
{
    HWY_ALIGN float value[4], target[4];
    HWY_ALIGN std::int32_t countdown[4];

    for (int k = 0; k < 4; ++k)
    {
        const auto used = k < group.numVoices;
        value[k] = used ? group.voices[k].value : 0.0f;
        target[k] = used ? group.voices[k].target : 0.0f;
        countdown[k] = used ? group.voices[k].countdown : 1 << 30;
    }

    return { hn::Load (D4(), value), hn::Load (D4(), target), hn::Set (D4(), group.voices[0].coefficient),
             hn::Load (DI4(), countdown) };
}

inline void storeGroup (const DriftGroup& group, const GroupState& state)
{
    HWY_ALIGN float v[4], t[4];
    HWY_ALIGN std::int32_t c[4];
    hn::Store (state.value, D4(), v);
    hn::Store (state.target, D4(), t);
    hn::Store (state.countdown, DI4(), c);

    for (int k = 0; k < group.numVoices; ++k)
    {
        auto& voice = group.voices[k];
        voice.value = v[k];
        voice.target = t[k];
        voice.countdown = c[k];
    }
}

inline int fewestLeft (VI4 countdown)
{
    HWY_ALIGN std::int32_t c[4];
    hn::Store (countdown, DI4(), c);
    return std::min (std::min (c[0], c[1]), std::min (c[2], c[3]));
}

// Groups that only glide through the chunk, a fixed count of them so their
// one-poles stay in registers.
template <int count>
void glideGroups (V4* value, const V4* target, const V4* coefficient, float (*const* out)[maxVoicesPerBand], int n)
{
    V4 v[count], t[count], k[count];

    for (int j = 0; j < count; ++j)
    {
        v[j] = value[j];
        t[j] = target[j];
        k[j] = coefficient[j];
    }

    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < count; ++j)
        {
            v[j] = glide (v[j], t[j], k[j]);
            hn::StoreU (v[j], D4(), out[j][i]);
        }
    }

    for (int j = 0; j < count; ++j)
        value[j] = v[j];
}
} // namespace drift

inline void stepDrifts (const DriftGroup* groups, int numGroups, int n) noexcept
{
    using namespace drift;
    const DI4 di4;
    V4 value[maxGroups], target[maxGroups], coefficient[maxGroups];
    VI4 countdown[maxGroups];

    for (int g = 0; g < numGroups; ++g)
    {
        const auto state = loadGroup (groups[g]);
        value[g] = state.value;
        target[g] = state.target;
        coefficient[g] = state.coefficient;
        countdown[g] = state.countdown;
    }

    // A group that sounds throughout and reaches no new target in the chunk
    // only glides; those glide side by side without the countdown work.
    int gliding[maxGroups], numGliding = 0;
    bool glides[maxGroups];

    for (int g = 0; g < numGroups; ++g)
    {
        glides[g] = groups[g].allActive && fewestLeft (countdown[g]) > n;

        if (glides[g])
            gliding[numGliding++] = g;
    }

    if (numGliding > 0)
    {
        V4 v[maxGroups], t[maxGroups], k[maxGroups];
        float (*out[maxGroups])[maxVoicesPerBand];

        for (int j = 0; j < numGliding; ++j)
        {
            const auto g = gliding[j];
            v[j] = value[g];
            t[j] = target[g];
            k[j] = coefficient[g];
            out[j] = groups[g].drift;
        }

        switch (numGliding)
        {
        case 1: glideGroups<1> (v, t, k, out, n); break;
        case 2: glideGroups<2> (v, t, k, out, n); break;
        case 3: glideGroups<3> (v, t, k, out, n); break;
        case 4: glideGroups<4> (v, t, k, out, n); break;
        case 5: glideGroups<5> (v, t, k, out, n); break;
        case 6: glideGroups<6> (v, t, k, out, n); break;
        case 7: glideGroups<7> (v, t, k, out, n); break;
        default: glideGroups<8> (v, t, k, out, n); break;
        }

        for (int j = 0; j < numGliding; ++j)
        {
            value[gliding[j]] = v[j];
            countdown[gliding[j]] = hn::Sub (countdown[gliding[j]], hn::Set (di4, n));
        }
    }

    const auto intOne = hn::Set (di4, 1);

    for (int i = 0; i < n && numGliding < numGroups; ++i)
    {
        for (int g = 0; g < numGroups; ++g)
        {
            const auto& group = groups[g];

            if (glides[g] || ! group.active[i])
                continue;

            countdown[g] = hn::Sub (countdown[g], intOne);

            if (! hn::AllFalse (di4, hn::Lt (countdown[g], intOne)))
            {
                HWY_ALIGN float t[4];
                HWY_ALIGN std::int32_t c[4];
                hn::Store (target[g], D4(), t);
                hn::Store (countdown[g], di4, c);

                for (int k = 0; k < group.numVoices; ++k)
                {
                    if (c[k] < 1)
                    {
                        auto& voice = group.voices[k];
                        c[k] = voice.period;
                        t[k] = 2.0f * voice.random.nextFloat() - 1.0f;
                    }
                }

                target[g] = hn::Load (D4(), t);
                countdown[g] = hn::Load (di4, c);
            }

            value[g] = glide (value[g], target[g], coefficient[g]);
            hn::StoreU (value[g], D4(), group.drift[i]);
        }
    }

    for (int g = 0; g < numGroups; ++g)
        storeGroup (groups[g], { value[g], target[g], coefficient[g], countdown[g] });
}

// The drift generators of groups that sound throughout, for as long as they
// only glide (no new target due), one step() per sample, so that callers
// can interleave them with other work. Every group's voices take four lanes
// of one array; unused groups glide zeros, so the arrays step as whole
// vectors of any width.
class DriftGlides
{
public:
    static constexpr int floats = drift::maxGroups * 4;

    // Returns for how many samples, up to maxSamples, every group only
    // glides from here: 0 where one reaches a new target at once or does
    // not sound throughout.
    int load (const DriftGroup* groupsToStep, int count, int maxSamples)
    {
        std::fill (value, value + floats, 0.0f);
        std::fill (target, target + floats, 0.0f);
        std::fill (coefficient, coefficient + floats, 0.0f);
        auto samples = maxSamples;

        for (int g = 0; g < count; ++g)
        {
            const auto& group = groupsToStep[g];

            // A countdown of c reaches its new target on the c-th step.
            for (int k = 0; k < group.numVoices; ++k)
                samples = std::min (samples, group.voices[k].countdown - 1);

            if (! group.allActive || samples <= 0)
                return 0;

            for (int k = 0; k < group.numVoices; ++k)
            {
                value[4 * g + k] = group.voices[k].value;
                target[4 * g + k] = group.voices[k].target;
                coefficient[4 * g + k] = group.voices[k].coefficient;
            }
        }

        groups = groupsToStep;
        numGroups = count;
        n = samples;
        return samples;
    }

    // The values to the generators, their countdowns as many samples on as
    // load() returned.
    void store() const
    {
        for (int g = 0; g < numGroups; ++g)
        {
            for (int k = 0; k < groups[g].numVoices; ++k)
            {
                auto& voice = groups[g].voices[k];
                voice.value = value[4 * g + k];
                voice.countdown -= n;
            }
        }
    }

    HWY_ALIGN float value[floats];
    HWY_ALIGN float target[floats];
    HWY_ALIGN float coefficient[floats];

private:
    const DriftGroup* groups = nullptr;
    int numGroups = 0, n = 0;
};

// DriftGlides' arrays in registers, as wide as the instruction set goes.
struct GlideRegisters
{
    using D = hn::ScalableTag<float>;
    static_assert (! HWY_HAVE_SCALABLE, "a fixed count of registers");
    static constexpr int vectors = DriftGlides::floats / (int) hn::MaxLanes (D());

    explicit GlideRegisters (DriftGlides& d) : glides (d)
    {
        const D tag;

        for (int p = 0; p < vectors; ++p)
        {
            const auto at = p * (int) hn::Lanes (tag);
            value[p] = hn::Load (tag, d.value + at);
            target[p] = hn::Load (tag, d.target + at);
            coefficient[p] = hn::Load (tag, d.coefficient + at);
        }
    }

    HWY_INLINE void step()
    {
        for (int p = 0; p < vectors; ++p)
            value[p] = drift::glide (value[p], target[p], coefficient[p]);
    }

    void store()
    {
        const D tag;

        for (int p = 0; p < vectors; ++p)
            hn::Store (value[p], tag, glides.value + p * (int) hn::Lanes (tag));
    }

    DriftGlides& glides;
    hn::Vec<D> value[vectors], target[vectors], coefficient[vectors];
};
#endif
} // namespace kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
