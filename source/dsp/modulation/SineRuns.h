#pragma once

// sin and cos of 2 pi x[i] for a run of phases in cycles (see
// dspmath::sinCos2Pi). The plain C++ form; the vector form
// (SineRuns-inl.h) evaluates the same polynomials.
void sinCos2PiRunPlain (const float* x, float* sinOut, float* cosOut, int n) noexcept;
