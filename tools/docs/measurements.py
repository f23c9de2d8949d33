"""What the manual's pictures show, measured from renders through the module.

Each band's chorus is isolated as the difference of two renders that differ
only in that band's amount: everything else (the dry path, the other bands at
0) is the same arithmetic in both, so it cancels exactly and what is left is
the band's wet signal times the mix's wet gain."""
import numpy as np

from renders import RATE

BANDS = ["LOW", "BODY", "MIDS", "AIR"]
AMOUNTS = ["amtlow", "amtbody", "amtmids", "amtair"]
WET_GAIN_AT_HALF_MIX = 0.75  # the mix law's chorus gain at Mix 50 %
SETTLE = 1.0  # seconds for the set values to glide in before anything is measured


def only_band(band, settings):
    values = dict(settings)
    for index, amount in enumerate(AMOUNTS):
        values[amount] = 1.0 if index == band else 0.0
    return values


def no_band(settings):
    values = dict(settings)
    for amount in AMOUNTS:
        values[amount] = 0.0
    return values


def stereo(mono):
    return np.column_stack([mono, mono])


def band_wets(renderer, source, settings, what):
    """The four bands' wet signals (frames x 2) for one input and setting."""
    jobs = [(source, only_band(b, settings)) for b in range(4)] + [(source, no_band(settings))]
    outputs = renderer.render(jobs, what)
    null = outputs[-1]
    return [output - null for output in outputs[:-1]]


# Band responses ---------------------------------------------------------------

RESPONSE_SETTINGS = {"depth": 0.0, "lush": 0.0, "mix": 0.5, "bloomon": 0.0}
RESPONSE_LENGTH = 16384  # samples of the impulse response analysed (2.9 Hz bins)


def band_responses(renderer, splits):
    """Magnitude of each band's wet path, from an impulse.

    With Depth and Lush at 0 every voice reads the band 14 ms back and the
    voices' stereo weights cancel in their sum, so the wet path is the band's
    filter, delayed, times the chorus gain: dividing the mix's wet gain out
    leaves the band filter's magnitude."""
    length = int(SETTLE * RATE) + RESPONSE_LENGTH
    impulse = np.zeros(length)
    impulse[int(SETTLE * RATE)] = 1.0
    source = renderer.signal("impulse", stereo(impulse))
    settings = dict(RESPONSE_SETTINGS, **splits)
    label = ", ".join(f"{k} {v:g}" for k, v in splits.items())
    wets = band_wets(renderer, source, settings, f"band responses ({label})")
    start = int(SETTLE * RATE)
    frequencies = np.fft.rfftfreq(RESPONSE_LENGTH, 1.0 / RATE)
    spectra = []
    for wet in wets:
        mid = wet[start:start + RESPONSE_LENGTH].mean(axis=1) / WET_GAIN_AT_HALF_MIX
        spectra.append(np.fft.rfft(mid))
    magnitudes = [20 * np.log10(np.maximum(np.abs(s), 1e-12)) for s in spectra]
    total = 20 * np.log10(np.maximum(np.abs(sum(spectra)), 1e-12))
    return {"frequencies": frequencies, "bands": magnitudes, "sum": total, "splits": splits}


# Movement ---------------------------------------------------------------------

CLICK_SPACING = 0.04  # seconds between the clicks whose echoes locate the voices
MOVEMENT_SECONDS = 10.0
ECHO_WINDOW = 2048  # samples analysed after each click (43 ms)
ECHO_FLOOR = 1e-3  # the band filter's spectrum is divided out where it is above -60 dB of its peak
ECHO_THRESHOLD = 0.3  # an echo counts when it reaches 30 % of the strongest one after its click
BASE_DELAY_MS = 14.0


def band_filters(renderer):
    """Each band's wet path at Depth and Lush 0 (every voice 14 ms back), as a spectrum."""
    length = int(SETTLE * RATE) + ECHO_WINDOW
    impulse = np.zeros(length)
    impulse[int(SETTLE * RATE)] = 1.0
    source = renderer.signal("impulse-short", stereo(impulse))
    wets = band_wets(renderer, source, dict(RESPONSE_SETTINGS), "band filters for the echo analysis")
    start = int(SETTLE * RATE)
    return [np.fft.rfft(wet[start:start + ECHO_WINDOW, 0]) for wet in wets]


def echoes(segment, band_filter):
    """The voices' echoes of one click, each as a peak at its delay relative to
    14 ms: the band filter divided out of the segment's spectrum (where it is
    strong enough), tapered, and turned back into time."""
    magnitude = np.abs(band_filter)
    usable = np.nonzero(magnitude > magnitude.max() * ECHO_FLOOR)[0]
    taper = np.zeros_like(magnitude)
    # A half window for a band that starts at 0 Hz, a whole one otherwise.
    if usable[0] <= 1:
        taper[usable] = np.hanning(2 * len(usable) + 2)[len(usable) + 1:-1]
    else:
        taper[usable] = np.hanning(len(usable) + 2)[1:-1]
    spectrum = np.fft.rfft(segment) * np.conj(band_filter) / np.maximum(magnitude ** 2, 1e-30) * taper
    envelope = np.abs(np.roll(np.fft.irfft(spectrum, ECHO_WINDOW), ECHO_WINDOW // 2))
    peaks = np.nonzero((envelope[1:-1] > envelope[:-2]) & (envelope[1:-1] >= envelope[2:]) &
                       (envelope[1:-1] > ECHO_THRESHOLD * envelope.max()))[0] + 1
    found = []
    for peak in peaks:
        # A parabola through the peak and its neighbours places it between samples.
        a, b, c = envelope[peak - 1], envelope[peak], envelope[peak + 1]
        offset = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c != 0 else 0.0
        delay = (peak + offset - ECHO_WINDOW // 2) / RATE * 1000 + BASE_DELAY_MS
        found.append((delay, b / envelope.max()))
    return found


def movement(renderer, filters, settings, label):
    """Every voice's delay over time, in each band: a click every 40 ms, each
    band's chorus of it isolated, and its echoes located one by one."""
    clicks = np.arange(int(SETTLE * RATE), int((SETTLE + MOVEMENT_SECONDS) * RATE), int(CLICK_SPACING * RATE))
    train = np.zeros(clicks[-1] + ECHO_WINDOW)
    train[clicks] = 1.0
    source = renderer.signal("clicks", stereo(train))
    wets = band_wets(renderer, source, settings, f"chorus movement ({label})")
    result = {"label": label, "settings": settings, "bands": []}
    for band, wet in enumerate(wets):
        points = []
        for click in clicks:
            for delay, strength in echoes(wet[click:click + ECHO_WINDOW, 0], filters[band]):
                points.append((click / RATE - SETTLE, delay, strength))
        result["bands"].append(points)
    return result


MOVEMENT_CASES = [("Defaults", {}), ("Spread 0 %", {"spread": 0.0}), ("Spread 100 %", {"spread": 1.0}),
                  ("Swirl 0 %, Spread 0 %", {"swirl": 0.0, "spread": 0.0}),
                  ("Swirl 100 %, Spread 0 %", {"swirl": 1.0, "spread": 0.0})]


def movements(renderer):
    filters = band_filters(renderer)
    return [movement(renderer, filters, settings, label) for label, settings in MOVEMENT_CASES]


# Bloom ------------------------------------------------------------------------

BLOOM_HIT = 1.0  # seconds: the drum hit
BLOOM_CHORD = 1.25  # the chord starts and is held to the end
BLOOM_SECONDS = 6.0
LEVEL_WINDOW = 0.01  # seconds per level reading


def drum_and_chord():
    length = int(BLOOM_SECONDS * RATE)
    t = np.arange(length) / RATE
    signal = np.zeros(length)
    rng = np.random.default_rng(5)
    hit = t >= BLOOM_HIT
    since = np.where(hit, t - BLOOM_HIT, 0)
    body = np.sin(2 * np.pi * (55 * since + 40 * (1 - np.exp(-since / 0.03)) * 0.03))
    signal += hit * 0.8 * np.exp(-since / 0.12) * body
    signal += hit * 0.5 * np.exp(-since / 0.015) * rng.uniform(-1, 1, length)
    chord = t >= BLOOM_CHORD
    held = np.where(chord, t - BLOOM_CHORD, 0)
    swell = chord * np.minimum(held / 0.01, 1)
    for note in (220.0, 277.18, 329.63, 440.0):
        for harmonic in range(1, 7):
            signal += swell * 0.05 / harmonic * np.sin(2 * np.pi * note * harmonic * t)
    return signal


def levels(signal):
    """RMS in consecutive 10 ms windows, in dB relative to full scale."""
    size = int(LEVEL_WINDOW * RATE)
    count = len(signal) // size
    blocks = signal[:count * size].reshape(count, size, -1)
    rms = np.sqrt((blocks ** 2).mean(axis=(1, 2)))
    return (np.arange(count) + 0.5) * LEVEL_WINDOW, 20 * np.log10(np.maximum(rms, 1e-9))


BLOOM_CASES = [("Bloom off", {"bloomon": 0.0}), ("Bloom on, 50 %", {"bloomon": 1.0, "bloom": 0.5}),
               ("Bloom on, 100 %", {"bloomon": 1.0, "bloom": 1.0})]


def bloom(renderer):
    """The chorus's level over a drum hit and a held chord, Bloom off and on,
    at the default settings otherwise: each wet signal is a render minus the
    same render with every band amount at 0."""
    signal = stereo(drum_and_chord())
    source = renderer.signal("drum-and-chord", signal)
    jobs = [(source, settings) for _, settings in BLOOM_CASES] + [(source, no_band({}))]
    outputs = renderer.render(jobs, "Bloom")
    null = outputs[-1]
    time, input_level = levels(signal)
    result = {"time": time, "input": input_level, "cases": []}
    for (label, _), output in zip(BLOOM_CASES, outputs):
        result["cases"].append((label, levels(output - null)[1]))
    return result


# Stereo -----------------------------------------------------------------------

WIDTHS = [0.0, 0.2, 0.4, 0.6, 0.8, 1.0]
STEREO_SECONDS = 3.0


def correlation(left, right):
    return float(np.dot(left, right) / np.sqrt(np.dot(left, left) * np.dot(right, right)))


def side_to_mid(signal):
    mid = (signal[:, 0] + signal[:, 1]) / 2
    side = (signal[:, 0] - signal[:, 1]) / 2
    return float(10 * np.log10(max(np.dot(side, side), 1e-30) / np.dot(mid, mid)))


def stereo_picture(renderer):
    """Left/right correlation of each band's chorus, and of the whole output
    at default settings, against Width, for a mono noise input."""
    length = int((SETTLE + STEREO_SECONDS) * RATE)
    rng = np.random.default_rng(11)
    noise = 0.25 * rng.standard_normal(length)
    source = renderer.signal("noise", stereo(noise))
    jobs = []
    for width in WIDTHS:
        jobs += [(source, only_band(b, {"width": width})) for b in range(4)]
        jobs.append((source, {"width": width}))
    jobs.append((source, no_band({})))
    outputs = renderer.render(jobs, "stereo picture")
    null = outputs[-1]
    start = int(SETTLE * RATE)
    result = {"widths": WIDTHS, "bands": [[] for _ in range(4)], "output": [], "output_side": []}
    for index, _ in enumerate(WIDTHS):
        group = outputs[index * 5:(index + 1) * 5]
        for band in range(4):
            wet = (group[band] - null)[start:]
            result["bands"][band].append(correlation(wet[:, 0], wet[:, 1]))
        whole = group[4][start:]
        result["output"].append(correlation(whole[:, 0], whole[:, 1]))
        result["output_side"].append(side_to_mid(whole))
    return result
