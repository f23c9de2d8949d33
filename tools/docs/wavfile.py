"""32-bit float WAV files, the form ostrel-render reads and writes with --float."""
import struct

import numpy as np

FLOAT_FORMAT = 3
EXTENSIBLE_FORMAT = 0xFFFE


def write(path, samples, rate):
    """Writes samples (frames x channels, or one channel) as 32-bit float."""
    data = np.asarray(samples, dtype="<f4")
    if data.ndim == 1:
        data = data[:, None]
    channels = data.shape[1]
    payload = data.tobytes()
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(payload), b"WAVE", b"fmt ", 16,
                         FLOAT_FORMAT, channels, rate, rate * channels * 4, channels * 4, 32,
                         b"data", len(payload))
    with open(path, "wb") as out:
        out.write(header)
        out.write(payload)


def read(path):
    """Returns (frames x channels float array, sample rate) of a float WAV file."""
    with open(path, "rb") as source:
        blob = source.read()
    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    position, rate, channels, fmt, bits, frames = 12, None, None, None, None, None
    while position + 8 <= len(blob):
        kind, size = struct.unpack_from("<4sI", blob, position)
        body = position + 8
        if kind == b"fmt ":
            fmt, channels, rate = struct.unpack_from("<HHI", blob, body)
            bits = struct.unpack_from("<H", blob, body + 14)[0]
            if fmt == EXTENSIBLE_FORMAT:
                fmt = struct.unpack_from("<H", blob, body + 24)[0]
        elif kind == b"data":
            if fmt != FLOAT_FORMAT or bits != 32:
                raise ValueError(f"{path}: not 32-bit float samples")
            frames = np.frombuffer(blob, dtype="<f4", count=size // 4, offset=body)
            return frames.reshape(-1, channels).astype(np.float64), rate
        position = body + size + (size & 1)
    raise ValueError(f"{path}: no sample data")
