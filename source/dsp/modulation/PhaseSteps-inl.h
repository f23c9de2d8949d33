// Modulation::advancePhases() on registers, compiled once per instruction
// set: the four bands side by side (one lane each), the master phase in a
// register of its own. One step() per sample, the scalar step's arithmetic.
#if defined(OSTREL_DSP_MODULATION_PHASESTEPS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef OSTREL_DSP_MODULATION_PHASESTEPS_INL_H_
#undef OSTREL_DSP_MODULATION_PHASESTEPS_INL_H_
#else
#define OSTREL_DSP_MODULATION_PHASESTEPS_INL_H_
#endif

#include "dsp/modulation/Modulation.h"

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kernels::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
struct PhaseSteps
{
    static_assert (numBands == 4, "one band per lane");
    using D4 = hn::Full128<float>;
    using V4 = hn::Vec<D4>;

    explicit PhaseSteps (const Modulation& m) :
        band (hn::LoadU (D4(), m.bandLfoPhase)), fast (hn::LoadU (D4(), m.shimmerPhase)),
        master (hn::Set (D4(), m.masterLfoPhase)), bandInc (hn::LoadU (D4(), m.bandInc)),
        shimmerInc (hn::LoadU (D4(), m.shimmerInc)), masterInc (hn::Set (D4(), m.masterInc)),
        coupling (hn::Set (D4(), m.coupling)), coupled (m.coupling != 0.0f)
    {
    }

    // Floor is one exact instruction on every set compiled.
    HWY_INLINE static V4 frac (V4 x) { return hn::Sub (x, hn::Floor (x)); }

    HWY_INLINE void step()
    {
        // Every lane of master holds the master phase.
        master = frac (hn::Add (master, masterInc));
        auto next = hn::Add (band, bandInc);

        // Pulled toward the master the shorter way round. Without coupling
        // the pull is +-0, which adds nothing.
        if (coupled)
        {
            const auto d = hn::Sub (master, band);
            const auto shortest = hn::Sub (d, hn::Floor (hn::Add (d, hn::Set (D4(), 0.5f))));
            next = hn::Add (next, hn::Mul (coupling, shortest));
        }

        band = frac (next);
        fast = frac (hn::Add (fast, shimmerInc));
    }

    void storeInto (Modulation& m) const
    {
        hn::StoreU (band, D4(), m.bandLfoPhase);
        hn::StoreU (fast, D4(), m.shimmerPhase);
        m.masterLfoPhase = hn::GetLane (master);
    }

    V4 band, fast, master;
    const V4 bandInc, shimmerInc, masterInc, coupling;
    const bool coupled;
};
#endif
} // namespace kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
