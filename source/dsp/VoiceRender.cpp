/*
 * Does the per-sample work of a band's voices: turns control values into depths and gains, steps
 * the drift generators, and reads and sums the modulated delay taps. Each job has an SSE2 version
 * that handles four samples or four voices per register, and a scalar version for other targets.
 * stepDrifts fills drift rows in the layout that renderVoices reads, one row per sample and one
 * column per voice. DriftGlides offers the same glide to outside loops: load() first, then step()
 * as many times as load() returned, then store(). Generator state lives in the voices between
 * calls and in registers during them.
 */
#include "dsp/VoiceRender.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define OSTREL_VOICES_SSE2 1
#endif

#if OSTREL_VOICES_SSE2

namespace
{
// Four consecutive samples per register, one voice after another, so the
// per-sample controls load whole and the voice sum keeps voice order. The
// voice count is a constant so the voice loop unrolls into registers.
// The ring positions of four lanes, as offsets from the ring's start. The
// positions are masked, so never negative: a 64-bit move carries two.
inline void ringOffsets (__m128i positions, std::size_t (&out)[4]) noexcept
{
#if defined(__x86_64__) || defined(_M_X64)
    // Lane 0 is the low half of the word and lane 1 the high half: positions 5 and 6 arrive as 6 *
    // 2^32 + 5 and split back into 5 and 6.
    const auto low = (std::uint64_t) _mm_cvtsi128_si64 (positions);
    const auto high = (std::uint64_t) _mm_cvtsi128_si64 (_mm_unpackhi_epi64 (positions, positions));
    out[0] = (std::size_t) (low & 0xffffffffu);
    out[1] = (std::size_t) (low >> 32);
    out[2] = (std::size_t) (high & 0xffffffffu);
    out[3] = (std::size_t) (high >> 32);
#else
    alignas (16) int lanes[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), positions);

    for (int k = 0; k < 4; ++k)
        out[k] = (std::size_t) lanes[k];
#endif
}

// Four consecutive samples per register, one voice after another, so the
// per-sample controls load whole and the voice sum keeps voice order. The
// voice count is a constant so the voice loop unrolls into registers.
template <int numVoices, bool panned> void renderVoicesOf (const VoiceReadInput& in, int n, float* acc) noexcept
{
    // Held in locals, the pointers need not be read again through in after each store to acc.
    const auto& layout = *in.layout;
    const auto* const ring = in.ring;
    const auto* const slowSinIn = in.slowSin;
    const auto* const slowCosIn = in.slowCos;
    const auto* const fastSinIn = in.fastSin;
    const auto* const fastCosIn = in.fastCos;
    const auto* const spreadIn = in.spreadSamples;
    const auto* const slowDepthIn = in.slowDepth;
    const auto* const shimmerDepthIn = in.shimmerDepth;
    const auto* const driftDepthIn = in.driftDepth;
    const auto* const panIn = in.pan;
    const auto* const driftIn = in.drift;
    const auto firstPos = in.firstPos;

    const auto vMask = _mm_set1_epi32 (in.mask);
    const auto vIntOne = _mm_set1_epi32 (1);
    const auto vOne = _mm_set1_ps (1.0f);
    const auto vTwo = _mm_set1_ps (2.0f);
    const auto vHalf = _mm_set1_ps (0.5f);
    const auto vTwoAndHalf = _mm_set1_ps (2.5f);
    const auto vOneAndHalf = _mm_set1_ps (1.5f);
    const auto vBase = _mm_set1_ps (in.baseDelay);
    const auto vMaxDelay = _mm_set1_ps (in.maxDelaySamples);
    const auto vFastSign = _mm_set1_ps (in.fastSign);
    const auto steps = _mm_setr_epi32 (1, 2, 3, 4);

    constexpr auto voices = (std::size_t) numVoices;
    __m128 shareCos[voices], shareSin[voices], rot[voices], panSide[voices];

    for (int v = 0; v < numVoices; ++v)
    {
        shareCos[v] = _mm_set1_ps (layout.shareCos[v]);
        shareSin[v] = _mm_set1_ps (layout.shareSin[v]);
        rot[v] = _mm_set1_ps (layout.rot[v]);
        // side is -1 or +1, so a voice's pan offset has opposite signs in the two channels.
        panSide[v] = _mm_set1_ps (in.side * layout.pos[v]);
    }

    // The last pass may go beyond n: n = 5 reads and writes samples 0 to 7.
    for (int i = 0; i < n; i += 4)
    {
        const auto slowSin = _mm_loadu_ps (slowSinIn + i);
        const auto slowCos = _mm_loadu_ps (slowCosIn + i);

        // The sign is +-1, so applying it before the sum rounds the same.
        const auto fastSin = _mm_mul_ps (vFastSign, _mm_loadu_ps (fastSinIn + i));
        const auto fastCos = _mm_mul_ps (vFastSign, _mm_loadu_ps (fastCosIn + i));
        const auto spread = _mm_loadu_ps (spreadIn + i);
        const auto slowDepth = _mm_loadu_ps (slowDepthIn + i);
        const auto shimmerDepth = _mm_loadu_ps (shimmerDepthIn + i);
        const auto driftDepth = _mm_loadu_ps (driftDepthIn + i);

        // The position just written, as the ring's write index names it.
        const auto written = _mm_and_si128 (_mm_add_epi32 (_mm_set1_epi32 (firstPos + i), steps), vMask);
        // Subtracting after the mask lets newest be -1 when the write index has just wrapped to 0.
        // That is the ring's last position counted backwards, and the mask on the tap index below
        // brings it into range.
        const auto newest = _mm_cvtepi32_ps (_mm_sub_epi32 (written, vIntOne));

        // Each row holds one sample's values for four voices. After the transpose drift[v] holds
        // voice v over the four samples; columns beyond numVoices are loaded but not used.
        __m128 drift[maxVoicesPerBand] { _mm_loadu_ps (driftIn[i]), _mm_loadu_ps (driftIn[i + 1]),
                                        _mm_loadu_ps (driftIn[i + 2]), _mm_loadu_ps (driftIn[i + 3]) };
        _MM_TRANSPOSE4_PS (drift[0], drift[1], drift[2], drift[3]);

        auto sum = _mm_setzero_ps();

        for (int v = 0; v < numVoices; ++v)
        {
            // This has the form sin(a + b) = sin a cos b + cos a sin b, so a single sine and
            // cosine per sample serve all voices and no sine is computed per voice.
            const auto slow = _mm_add_ps (_mm_mul_ps (slowSin, shareCos[v]), _mm_mul_ps (slowCos, shareSin[v]));
            const auto fast = _mm_add_ps (_mm_mul_ps (fastSin, shareCos[v]), _mm_mul_ps (fastCos, shareSin[v]));

            // The terms are added in the same order as in the scalar version, since another order
            // could round differently.
            auto delay = _mm_add_ps (vBase, _mm_mul_ps (rot[v], spread));
            delay = _mm_add_ps (delay, _mm_mul_ps (slowDepth, slow));
            delay = _mm_add_ps (delay, _mm_mul_ps (shimmerDepth, fast));
            delay = _mm_add_ps (delay, _mm_mul_ps (driftDepth, drift[v]));
            // The lower limit of 2 keeps the last tap on written samples. With newest = 100 and
            // delay = 2 the read position is 98 and the taps are 97, 98, 99 and 100; a shorter
            // delay would reach past the newest sample.
            delay = _mm_max_ps (_mm_min_ps (delay, vMaxDelay), vTwo);

            const auto rp = _mm_sub_ps (newest, delay);
            auto index = _mm_cvttps_epi32 (rp);
            auto fl = _mm_cvtepi32_ps (index);
            // SSE2 has no floor, and truncation rounds negative positions up. With newest = -1 and
            // delay = 2.25, rp is -3.25 and truncates to -3; the comparison finds -3 above -3.25,
            // so index and fl become -4 and t is 0.75. The comparison mask is all ones, which as
            // an integer is -1.
            const auto above = _mm_cmpgt_ps (fl, rp);
            index = _mm_add_epi32 (index, _mm_castps_si128 (above)); // -1 where truncation rounded up
            fl = _mm_sub_ps (fl, _mm_and_ps (above, vOne));
            const auto t = _mm_sub_ps (rp, fl);

            // Each sample's four taps lie side by side (the ring repeats its
            // start past its end); a transpose turns them into tap vectors.
            std::size_t first[4];
            // The first tap lies one before index. Masking also wraps negative values: in a ring
            // of 8, index -4 gives -5 & 7 = 3, so the taps are 3 to 6. Only the first position is
            // masked, as the other three follow it in memory.
            ringOffsets (_mm_and_si128 (_mm_sub_epi32 (index, vIntOne), vMask), first);
            auto ym1 = _mm_loadu_ps (ring + first[0]);
            auto y0 = _mm_loadu_ps (ring + first[1]);
            auto y1 = _mm_loadu_ps (ring + first[2]);
            auto y2 = _mm_loadu_ps (ring + first[3]);
            _MM_TRANSPOSE4_PS (ym1, y0, y1, y2);

            // Coefficients of the Catmull-Rom cubic through the four taps: t = 0 gives y0 and t =
            // 1 gives y1. Taps 0, 1, 2, 3 give c1 = 1 and c2 = c3 = 0, so t = 0.75 yields 1.75, as
            // a straight line should.
            const auto c1 = _mm_mul_ps (vHalf, _mm_sub_ps (y1, ym1));
            auto c2 = _mm_sub_ps (ym1, _mm_mul_ps (vTwoAndHalf, y0));
            c2 = _mm_add_ps (c2, _mm_mul_ps (vTwo, y1));
            c2 = _mm_sub_ps (c2, _mm_mul_ps (vHalf, y2));
            const auto c3 = _mm_add_ps (_mm_mul_ps (vOneAndHalf, _mm_sub_ps (y0, y1)),
                                        _mm_mul_ps (vHalf, _mm_sub_ps (y2, ym1)));
            auto y = _mm_add_ps (_mm_mul_ps (c3, t), c2);
            y = _mm_add_ps (_mm_mul_ps (y, t), c1);
            y = _mm_add_ps (_mm_mul_ps (y, t), y0);

            // panned is a template constant, so the test costs nothing per sample. The two
            // channels' gains for a voice are 1 - p and 1 + p, which always add up to 2.
            if (panned)
                y = _mm_mul_ps (y, _mm_add_ps (vOne, _mm_mul_ps (_mm_loadu_ps (panIn + i), panSide[v])));

            // The first voice starts the sum directly, which spares adding it to zero.
            sum = v == 0 ? y : _mm_add_ps (sum, y);
        }

        _mm_storeu_ps (acc + i, sum);
    }
}
} // namespace

// Turns the run-time voice count and pan flag into template arguments, so the choice is made once
// per chunk and not inside the loops.
void renderVoices (const VoiceReadInput& in, int n, float* acc, SimdLevel level) noexcept
{
#if OSTREL_WIDE_KERNELS
    if (level == SimdLevel::avx2Fma)
        return renderVoicesWide (in, n, acc);
#endif

    switch (in.numVoices)
    {
    case 1:
        return in.panned ? renderVoicesOf<1, true> (in, n, acc) : renderVoicesOf<1, false> (in, n, acc);
    case 2:
        return in.panned ? renderVoicesOf<2, true> (in, n, acc) : renderVoicesOf<2, false> (in, n, acc);
    case 3:
        return in.panned ? renderVoicesOf<3, true> (in, n, acc) : renderVoicesOf<3, false> (in, n, acc);
    // Any count other than 1 to 3 runs as four voices, so numVoices has to lie between 1 and 4.
    default:
        return in.panned ? renderVoicesOf<4, true> (in, n, acc) : renderVoicesOf<4, false> (in, n, acc);
    }
}

namespace
{
constexpr int maxGroups = DriftGlides::maxGroups;

// A group's generators, one voice per lane. Unused lanes never count down
// to a new target.
struct GroupState
{
    __m128 value, target, coefficient;
    __m128i countdown;
};

// Lanes without a voice get value and target 0, so gliding leaves them at 0, and a countdown of
// 2^30, far above a chunk's length. The coefficient of voice 0 goes to all lanes, so a group needs
// at least one voice and its voices must share one coefficient.
GroupState loadGroup (const DriftGroup& group) noexcept
{
    // Built from scalars in registers: vector loads of just-written arrays
    // would wait for the stores to drain.
    const auto& v = group.voices;
    const auto used = group.numVoices;
    const auto value = [&] (int k) { return k < used ? v[k].value : 0.0f; };
    const auto target = [&] (int k) { return k < used ? v[k].target : 0.0f; };
    const auto countdown = [&] (int k) { return k < used ? v[k].countdown : 1 << 30; };

    return { _mm_setr_ps (value (0), value (1), value (2), value (3)),
             _mm_setr_ps (target (0), target (1), target (2), target (3)), _mm_set1_ps (v[0].coefficient),
             _mm_setr_epi32 (countdown (0), countdown (1), countdown (2), countdown (3)) };
}

// Writes back the lanes that belong to voices and drops the filler ones. The coefficient is left
// out because stepping does not change it.
void storeGroup (const DriftGroup& group, const GroupState& state) noexcept
{
    alignas (16) float v[4], t[4];
    alignas (16) int c[4];
    _mm_store_ps (v, state.value);
    _mm_store_ps (t, state.target);
    _mm_store_si128 (reinterpret_cast<__m128i*> (c), state.countdown);

    for (int k = 0; k < group.numVoices; ++k)
    {
        auto& voice = group.voices[k];
        voice.value = v[k];
        voice.target = t[k];
        voice.countdown = c[k];
    }
}

// A group that sounds throughout and reaches no new target in the next n
// samples only glides.
bool onlyGlides (const DriftGroup& group, __m128i countdown, int n) noexcept
{
    alignas (16) int c[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (c), countdown);
    // The comparison is strict because a target is due when the countdown falls to 0. With n = 64
    // a countdown of 65 ends at 1 and qualifies, while 64 would reach 0 on the last sample.
    return group.allActive && std::min (std::min (c[0], c[1]), std::min (c[2], c[3])) > n;
}

// Drift groups that only glide in this chunk, gathered so a fixed count of
// them keeps its one-poles in registers.
struct GlidingGroups
{
    __m128 value[maxGroups], target[maxGroups], coefficient[maxGroups];
    // Where each gathered group writes its rows, so the results land in the right place although
    // the groups have been renumbered.
    float (*drift[maxGroups])[maxVoicesPerBand];
};

// Works on local copies whose number is a compile-time constant, so the inner loop can unroll.
// Within a sample the groups do not depend on each other, whereas each group's next sample needs
// its last value. Only value changes, so only value is copied back.
template <int count> void glideGroups (GlidingGroups& glide, int n) noexcept
{
    constexpr auto size = (std::size_t) count;
    __m128 value[size], target[size], coefficient[size];

    for (int j = 0; j < count; ++j)
    {
        value[j] = glide.value[j];
        target[j] = glide.target[j];
        coefficient[j] = glide.coefficient[j];
    }

    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < count; ++j)
        {
            value[j] = DriftGlides::glide (value[j], target[j], coefficient[j]);
            _mm_storeu_ps (glide.drift[j][i], value[j]);
        }
    }

    for (int j = 0; j < count; ++j)
        glide.value[j] = value[j];
}
} // namespace

// Loads all groups, lets those without a due target glide through the whole chunk, then takes the
// others sample by sample, and stores everything at the end. Because state is held in copies
// meanwhile, two groups must not share voices: the later store would overwrite the earlier one.
// numGroups may be at most maxGroups, the size of the local arrays.
void stepDrifts (const DriftGroup* groups, int numGroups, int n) noexcept
{
    __m128 value[maxGroups], target[maxGroups], coefficient[maxGroups];
    __m128i countdown[maxGroups];
    const auto vIntOne = _mm_set1_epi32 (1);

    for (int g = 0; g < numGroups; ++g)
    {
        const auto state = loadGroup (groups[g]);
        value[g] = state.value;
        target[g] = state.target;
        coefficient[g] = state.coefficient;
        countdown[g] = state.countdown;
    }

    // Those that only glide do so side by side without the countdown work.
    int gliding[maxGroups], numGliding = 0;
    // Remembers which groups the fast path has finished, so that the sample loop below does not
    // step them a second time.
    bool glides[maxGroups];

    for (int g = 0; g < numGroups; ++g)
    {
        glides[g] = onlyGlides (groups[g], countdown[g], n);

        if (glides[g])
            gliding[numGliding++] = g;
    }

    if (numGliding > 0)
    {
        GlidingGroups glide;

        for (int j = 0; j < numGliding; ++j)
        {
            const auto g = gliding[j];
            glide.value[j] = value[g];
            glide.target[j] = target[g];
            glide.coefficient[j] = coefficient[g];
            glide.drift[j] = groups[g].drift;
        }

        // The default case handles exactly eight groups, so raising maxGroups above eight would
        // need more cases here.
        switch (numGliding)
        {
        case 1: glideGroups<1> (glide, n); break;
        case 2: glideGroups<2> (glide, n); break;
        case 3: glideGroups<3> (glide, n); break;
        case 4: glideGroups<4> (glide, n); break;
        case 5: glideGroups<5> (glide, n); break;
        case 6: glideGroups<6> (glide, n); break;
        case 7: glideGroups<7> (glide, n); break;
        default: glideGroups<8> (glide, n); break;
        }

        for (int j = 0; j < numGliding; ++j)
            value[gliding[j]] = glide.value[j];
    }

    // One subtraction replaces n single ones, which is valid because onlyGlides made sure that no
    // lane falls below 1: a countdown of 100 after 64 samples is 36.
    for (int j = 0; j < numGliding; ++j)
        countdown[gliding[j]] = _mm_sub_epi32 (countdown[gliding[j]], _mm_set1_epi32 (n));

    // Skipped altogether when all groups have glided.
    for (int i = 0; i < n && numGliding < numGroups; ++i)
    {
        for (int g = 0; g < numGroups; ++g)
        {
            const auto& group = groups[g];

            // On an inactive sample the generator stands still: no countdown, no glide, no random
            // draw, and its row in drift keeps what it held.
            if (glides[g] || ! group.active[i])
                continue;

            // Counting comes before the test, so a countdown of 3 goes 2, 1, 0 and is due on the
            // third step. Bit k of due stands for lane k.
            countdown[g] = _mm_sub_epi32 (countdown[g], vIntOne);
            const auto due = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmplt_epi32 (countdown[g], vIntOne)));

            if (due != 0)
            {
                // Drawing random numbers is scalar work, so the lanes go through memory, but only
                // on samples where a target is due.
                alignas (16) float t[4];
                alignas (16) int c[4];
                _mm_store_ps (t, target[g]);
                _mm_store_si128 (reinterpret_cast<__m128i*> (c), countdown[g]);

                for (int k = 0; k < group.numVoices; ++k)
                {
                    if ((due & (1 << k)) != 0)
                    {
                        auto& voice = group.voices[k];
                        // Restarts the count, so the next target comes period active samples after
                        // this one.
                        c[k] = voice.period;
                        // Maps a draw between 0 and 1 to the range from -1 to 1; 0.75 becomes 0.5.
                        t[k] = 2.0f * voice.random.nextFloat() - 1.0f;
                    }
                }

                target[g] = _mm_load_ps (t);
                countdown[g] = _mm_load_si128 (reinterpret_cast<const __m128i*> (c));
            }

            // Runs after the new target is in place, so the glide turns towards it on the very
            // sample where it was drawn.
            value[g] = DriftGlides::glide (value[g], target[g], coefficient[g]);
            _mm_storeu_ps (group.drift[i], value[g]);
        }
    }

    for (int g = 0; g < numGroups; ++g)
        storeGroup (groups[g], { value[g], target[g], coefficient[g], countdown[g] });
}

// Finds the longest run that stops short of the nearest new target, and keeps the registers for
// it. With maxSamples = 64 and lowest countdowns of 10 and 40 in two groups, samples drops to 9
// and stays there.
int DriftGlides::load (const DriftGroup* groupsToStep, int count, int maxSamples) noexcept
{
    // step() runs over all maxGroups registers, so the unused ones need defined contents; zeros
    // glide to zero.
    for (int g = count; g < maxGroups; ++g)
        value[g] = target[g] = coefficient[g] = _mm_setzero_ps();

    auto samples = maxSamples;

    for (int g = 0; g < count; ++g)
    {
        const auto state = loadGroup (groupsToStep[g]);

        // A countdown of c reaches its new target on the c-th step.
        alignas (16) int c[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (c), state.countdown);
        samples = std::min ({ samples, c[0] - 1, c[1] - 1, c[2] - 1, c[3] - 1 });

        // Returning here leaves groups, numGroups and n unset for this run and the registers
        // partly filled, so step() and store() may follow only a positive result.
        if (! groupsToStep[g].allActive || samples <= 0)
            return 0;

        value[g] = state.value;
        target[g] = state.target;
        coefficient[g] = state.coefficient;
    }

    // Only the pointer is kept, so the caller's group array has to stay in place until store().
    groups = groupsToStep;
    numGroups = count;
    n = samples;
    return samples;
}

// Assumes that step() has run exactly n times since load(). Targets are not written, as none can
// have changed in a run that only glides.
void DriftGlides::store() const noexcept
{
    for (int g = 0; g < numGroups; ++g)
    {
        alignas (16) float v[4];
        _mm_store_ps (v, value[g]);

        for (int k = 0; k < groups[g].numVoices; ++k)
        {
            auto& voice = groups[g].voices[k];
            voice.value = v[k];
            // Cannot fall below 1, since load() limited n to one less than the smallest countdown.
            voice.countdown -= n;
        }
    }
}

#else

// The scalar version handles exactly n samples, without rounding up, and has just one code path,
// so it ignores the level.
void renderVoices (const VoiceReadInput& in, int n, float* acc, SimdLevel) noexcept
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
            // The same limits as in the SSE2 version: at least 2 samples, so that the read stays
            // behind the newest sample.
            delay = delay < 2.0f ? 2.0f : std::min (delay, in.maxDelaySamples);

            const auto y = readDelayLine (in.ring, in.mask, newest, delay);
            sum += in.panned ? y * (1.0f + in.pan[i] * (in.side * layout.pos[v])) : y;
        }

        acc[i] = sum;
    }
}

// Goes voice by voice through the whole chunk, which is possible because each voice carries its
// own state. Rows of inactive samples stay unwritten, as in the SSE2 version.
void stepDrifts (const DriftGroup* groups, int numGroups, int n) noexcept
{
    for (int g = 0; g < numGroups; ++g)
        for (int k = 0; k < groups[g].numVoices; ++k)
            for (int i = 0; i < n; ++i)
                if (groups[g].active[i])
                    groups[g].drift[i][k] = groups[g].voices[k].stepDrift();
}

#endif

#if OSTREL_VOICES_SSE2

// Works in steps of four, so inputs and outputs must hold n rounded up to a multiple of 4.
void makeBandFrames (int band, float sqrtVoices, const VoiceControlArrays& c, const DelayConstants& k, int n,
                     const BandFrames& out) noexcept
{
    // makeBandFrame's arithmetic, operation for operation, four samples at a time.
    const auto& spec = bandSpecs[(size_t) band];
    const auto one = _mm_set1_ps (1.0f);
    const auto zero = _mm_setzero_ps();
    const auto two = _mm_set1_ps (2.0f);
    const auto ms = _mm_set1_ps (k.ms);
    const auto ceiling = _mm_set1_ps (k.slowCeiling);
    // The operands are swapped on purpose: the instruction returns its second operand when neither
    // is smaller, which matches the expression at the right for equal values and NaN too.
    const auto lesser = [] (__m128 a, __m128 b) { return _mm_min_ps (b, a); };  // b < a ? b : a
    const auto greater = [] (__m128 a, __m128 b) { return _mm_max_ps (b, a); }; // a < b ? b : a
    const auto m = [] (__m128 a, __m128 b) { return _mm_mul_ps (a, b); };
    const auto s = [] (float x) { return _mm_set1_ps (x); };

    for (int i = 0; i < n; i += 4)
    {
        const auto depth = _mm_loadu_ps (c.depth + i);
        const auto width = _mm_loadu_ps (c.width + i);
        const auto lush = _mm_loadu_ps (c.lush + i);
        const auto bloom = _mm_loadu_ps (c.bloom + i);
        const auto amount = _mm_loadu_ps (c.amount + i);

        // The more bloom is turned up, the more a low bloomGain pulls the level down: bloom = 1
        // and bloomGain = 0.2 give 1 - 0.5 * 0.8 = 0.6. With bloom = 0 the factor is 1.
        const auto gainDyn =
            _mm_sub_ps (one, m (m (s (0.5f), bloom), _mm_sub_ps (one, _mm_loadu_ps (c.bloomGain + i))));
        const auto depthDyn =
            _mm_sub_ps (one, m (m (s (0.45f), bloom), _mm_sub_ps (one, _mm_loadu_ps (c.bloomGainSmoothed + i))));
        // Reaches 1 at depth = 0.5, so drift and shimmer have their full depth from there on while
        // the slow depth keeps growing up to its ceiling.
        const auto d2 = lesser (m (two, depth), one);
        const auto slow = m (m (m (two, depth), s (spec.depthMs)), ms);

        // The ceiling comes before depthDyn, so Bloom still reduces a depth that has hit the
        // ceiling.
        _mm_storeu_ps (out.slowDepth + i, m (lesser (slow, ceiling), depthDyn));
        _mm_storeu_ps (out.driftDepth + i,
                       m (m (m (m (_mm_add_ps (one, m (two, lush)), s (spec.driftMs)), ms), d2), depthDyn));
        _mm_storeu_ps (out.spreadSamples + i, m (m (lush, s (spec.spreadMs)), ms));
        _mm_storeu_ps (out.shimmerDepth + i, m (m (m (m (lush, s (spec.shimmerMs)), d2), ms), depthDyn));
        // At lush = 0 the pan keeps 35 percent of its width and reaches all of it at lush = 1.
        _mm_storeu_ps (out.pan + i, m (m (width, s (spec.widthScale)), _mm_add_ps (s (0.35f), m (s (0.65f), lush))));

        // Reaches 1 at depth = 0.25 even without lush.
        const auto blend = lesser (greater (_mm_add_ps (m (depth, s (4.0f)), lush), zero), one);
        // Equal voices add up to N times one voice, voices moved apart only to about sqrt(N), so
        // the gain rises as they separate. For four voices, sqrtVoices = 2 and blend = 1 give 1.85
        // / 4 = 0.4625, against 0.25 at blend = 0, before amount and gainDyn.
        const auto gain = m (m (_mm_add_ps (one, m (m (s (0.85f), blend), s (sqrtVoices - 1.0f))), amount), gainDyn);
        _mm_storeu_ps (out.voiceGain + i, _mm_div_ps (gain, s ((float) spec.voiceCount)));
    }
}

#else

void makeBandFrames (int band, float sqrtVoices, const VoiceControlArrays& c, const DelayConstants& k, int n,
                     const BandFrames& out) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // The initialisers go by position; the fourth member has no array in VoiceControlArrays
        // and is set to 0.
        const VoiceControls controls{ c.depth[i], c.width[i],  c.lush[i],      0.0f,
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

#endif
