#!/usr/bin/env python3
"""Compares two renders of the same material sample by sample.

Usage: compare_renders.py REFERENCE CANDIDATE TOLERANCE [--expect-apart]

Both are WAV files (integer PCM or 32-bit float) of the same channel count,
rate and length. Prints the largest difference and where it lies; exits 0
when it is within TOLERANCE, 1 when it is not, 2 when the files cannot be
compared (unreadable, different shapes, or a silent reference, which would
match anything). With --expect-apart the test is reversed: the files must
differ by more than a hundred times TOLERANCE, which shows that a change
the comparison is meant to see is seen.
"""
import struct
import sys


class Render:
    def __init__(self, path):
        with open(path, "rb") as file:
            data = file.read()
        if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
            raise ValueError(f"{path}: not a WAV file")
        fmt = samples = None
        at = 12
        while at + 8 <= len(data):
            kind, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
            body = data[at + 8:at + 8 + size]
            if kind == b"fmt ":
                fmt = body
            elif kind == b"data":
                samples = body
            at += 8 + size + (size & 1)
        if fmt is None or samples is None or len(fmt) < 16:
            raise ValueError(f"{path}: no format or no data")
        code, self.channels, self.rate = struct.unpack_from("<HHI", fmt, 0)
        bits = struct.unpack_from("<H", fmt, 14)[0]
        if code == 0xFFFE and len(fmt) >= 26:  # extensible: the real code opens the subformat
            code = struct.unpack_from("<H", fmt, 24)[0]
        self.values = decode(samples, code, bits, path)
        self.frames = len(self.values) // self.channels


def decode(samples, code, bits, path):
    if code == 3 and bits == 32:
        return struct.unpack(f"<{len(samples) // 4}f", samples[:len(samples) // 4 * 4])
    if code == 1 and bits in (16, 24, 32):
        width = bits // 8
        scale = float(1 << (bits - 1))
        return [int.from_bytes(samples[i:i + width], "little", signed=True) / scale
                for i in range(0, len(samples) - width + 1, width)]
    raise ValueError(f"{path}: format {code} with {bits} bits is not read here")


def main(argv):
    if len(argv) not in (4, 5) or (len(argv) == 5 and argv[4] != "--expect-apart"):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    try:
        reference, candidate = Render(argv[1]), Render(argv[2])
    except (OSError, ValueError) as error:
        print(f"compare_renders: {error}", file=sys.stderr)
        return 2
    tolerance = float(argv[3])

    shape = lambda r: (r.channels, r.rate, r.frames)
    if shape(reference) != shape(candidate):
        print(f"compare_renders: channels, rate and frames differ: {shape(reference)} and {shape(candidate)}",
              file=sys.stderr)
        return 2
    peak = max((abs(v) for v in reference.values), default=0.0)
    if peak < 0.01:
        print(f"compare_renders: {argv[1]} is silent (peak {peak:.3g})", file=sys.stderr)
        return 2

    worst, worst_at = 0.0, 0
    for i, (a, b) in enumerate(zip(reference.values, candidate.values)):
        difference = abs(a - b)
        if difference > worst or difference != difference:  # NaN counts as the worst
            worst, worst_at = (float("inf") if difference != difference else difference), i

    frame, channel = divmod(worst_at, reference.channels)
    print(f"largest difference {worst:.3g} at frame {frame}, channel {channel} "
          f"(peak {peak:.3g}, {reference.frames} frames, tolerance {tolerance:g})")
    if len(argv) == 5:
        return 0 if worst > 100 * tolerance else 1
    return 0 if worst <= tolerance else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
