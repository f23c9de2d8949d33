#pragma once

// The largest float whose square is still finite. Anything beyond it (and any
// non-finite sample) would poison filter states and envelopes for good.
inline constexpr float largestSafeSample = 0x1.fffffep+63f;

// Copies a run of input samples, each held within +-largestSafeSample and
// NaN or infinity made 0; returns whether any sample is at least the
// smallest normal float in magnitude (subnormal input counts as silence).
// The plain C++ form; the vector form (Intake-inl.h) gives the same run.
bool sanitiseRunPlain (const float* in, float* out, int n) noexcept;
