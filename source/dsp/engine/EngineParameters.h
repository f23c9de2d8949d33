#pragma once

#include <atomic>
#include <cmath>

// One field per parameter the engine reads, in whatever form a use needs.
template <typename Field> struct EngineParameterSet
{
    Field rate{};
    Field depth{};
    Field spread{};
    Field swirl{};
    Field width{};
    Field lush{};
    Field mix{};
    Field output{};
    Field bloom{};
    Field bloomOn{};
    Field split[3]{};
    Field amount[4]{};
};

// Raw (denormalised) parameter values the engine reads once per sub-block.
// The pointers come from the parameter tree and outlive the engine.
using EngineParameters = EngineParameterSet<std::atomic<float>*>;

// The last finite value the engine read from each parameter.
using EngineParameterValues = EngineParameterSet<float>;

// A raw value as the engine takes it: a non-finite one (whatever path brought
// it there) counts as the last finite value read, so a NaN can never enter a
// filter or smoother and stay there.
inline float readFinite (const std::atomic<float>* source, float& lastFinite) noexcept
{
    const auto value = source->load();

    if (std::isfinite (value))
        lastFinite = value;

    return lastFinite;
}
