#!/bin/sh
# An x86-64 processor below the engine's vector floor (qemu's "qemu64"
# model: SSE3, no SSSE3, no SSE4) loads the VST3 module and renders the demo
# phrase as this machine does, within 1e-5 per sample: the engine chooses
# its plain C++ forms at run time. The engine's own tests, on the same
# model, show that the floor's kernels are not run there.
# Usage: render-below-vector-floor.sh OSTREL-RENDER VST3-BUNDLE DSP-TESTS COMPARE-RENDERS
set -eu
render="$1" bundle="$2" dsp_tests="$3" compare="$4"
below="qemu-x86_64-static -cpu qemu64"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

listed="$($below "$dsp_tests" --gtest_filter='*ChunkedStages.intake*' 2>&1)"
echo "$listed" | grep -q 'SKIPPED \] .*/sse4' || { echo "the emulated processor runs the SSE4 kernels" >&2; exit 1; }
echo "$listed" | grep -q 'OK \] .*/plain' || { echo "the plain forms did not run" >&2; exit 1; }

"$render" --plugin "$bundle" --float -o "$work/native.wav"
$below "$render" --plugin "$bundle" --float -o "$work/below-floor.wav"
python3 "$compare" "$work/native.wav" "$work/below-floor.wav" 1e-5
