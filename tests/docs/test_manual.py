"""The user's manual as scripts/docs made it from this build: it describes
every parameter and every factory preset the built plug-in has, every picture
in it was drawn by this run, and every number its text states about a picture
holds in the data behind that picture.

    OSTREL_BUILD_DIR=build OSTREL_MANUAL_DIR=build/manual OSTREL_DOCS_RUN_ID=ID \
        /usr/bin/python3 tests/docs/test_manual.py

The numbers are read from the Markdown source's marked phrases,
[...]{#claim-NAME}, and checked here with this file's own arithmetic on the
saved curves and points, not with the code that drew them."""
import base64
import glob
import html.parser
import json
import os
import re
import subprocess
import tempfile
import unittest
import zlib

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("OSTREL_BUILD_DIR", os.path.join(ROOT, "build"))
MANUAL = os.environ.get("OSTREL_MANUAL_DIR", os.path.join(BUILD, "manual"))
RUN_ID = os.environ.get("OSTREL_DOCS_RUN_ID", "")
SOURCE = os.path.join(ROOT, "docs", "manual", "manual.md")
RENDER = os.path.join(BUILD, "tools", "ostrel-render")
BANDS = ["LOW", "BODY", "MIDS", "AIR"]

SPLIT_TOLERANCE = 0.03  # a crossing within 3 % (half a semitone) of the split named for it
PERIOD_TOLERANCE = 0.05  # a voice cycle within 5 % of the time the text gives


# The plug-in runs here with a throw-away home and a loopback update address.
HOME = tempfile.mkdtemp(prefix="ostrel-docs-test-")
ENVIRONMENT = dict(os.environ, HOME=HOME, XDG_CONFIG_HOME=os.path.join(HOME, ".config"),
                   TESSEL_UPDATE_URL="http://127.0.0.1:9/versions.json")


def tool(*arguments):
    return subprocess.run(list(arguments), capture_output=True, text=True, check=True, env=ENVIRONMENT).stdout


def load(name):
    with open(os.path.join(MANUAL, "data", name), encoding="utf-8") as source:
        return json.load(source)


def hertz(text):
    """"200 Hz, 1 kHz and 4 kHz" -> [200, 1000, 4000]."""
    return [float(number) * (1000 if unit == "kHz" else 1) for number, unit in re.findall(r"([\d.]+) (k?Hz)", text)]


class Page(html.parser.HTMLParser):
    """The parts of the rendered page the tests look at."""

    def __init__(self):
        super().__init__()
        self.images, self.figures, self.captions, self.ids, self.external = [], 0, [], {}, []
        self.text_after = {}
        self._caption, self._open_id = None, None

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        if tag == "img":
            self.images.append(attributes)
        if tag == "figure":
            self.figures += 1
        if tag == "figcaption":
            self._caption = ""
        if "id" in attributes:
            self.ids[attributes["id"]] = tag
            self._open_id = attributes["id"]
            self.text_after[self._open_id] = ""
        for key in ("src", "href"):
            value = attributes.get(key, "")
            if tag in ("img", "script", "link", "iframe", "source") and value and not value.startswith(("data:", "#")):
                self.external.append(value)

    def handle_endtag(self, tag):
        if tag == "figcaption":
            self.captions.append(self._caption.strip())
            self._caption = None

    def handle_data(self, data):
        if self._caption is not None:
            self._caption += data
        if self._open_id is not None:
            self.text_after[self._open_id] += data


def png_description(data):
    """The PNG's tEXt/zTXt/iTXt "Description", or None."""
    position = 8
    while position < len(data):
        length = int.from_bytes(data[position:position + 4], "big")
        kind = data[position + 4:position + 8]
        body = data[position + 8:position + 8 + length]
        if kind == b"tEXt" and body.startswith(b"Description\0"):
            return body.split(b"\0", 1)[1].decode("latin-1")
        if kind == b"zTXt" and body.startswith(b"Description\0"):
            return zlib.decompress(body.split(b"\0", 1)[1][1:]).decode("latin-1")
        if kind == b"iTXt" and body.startswith(b"Description\0"):
            return body.split(b"\0", 4)[4].decode("utf-8")
        position += 12 + length
    return None


class Manual(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(MANUAL, "manual.html"), encoding="utf-8") as page:
            cls.html = page.read()
        cls.page = Page()
        cls.page.feed(cls.html)
        with open(SOURCE, encoding="utf-8") as source:
            cls.source = source.read()
        cls.claims = dict((name, text) for text, name in re.findall(r"\[([^\]]+)\]\{#(claim-[\w-]+)\}", cls.source))

    def test_describes_every_parameter_the_plugin_has(self):
        info = tool(RENDER, "--info")
        rows = [re.split(r"\s{2,}", line.strip()) for line in info.splitlines()]
        parameters = [(row[1], row[2]) for row in rows if row and row[0].isdigit()]
        # The wrapper's bypass is listed by its number: not ours to describe.
        ours = [(identifier, name) for identifier, name in parameters if not identifier.isdigit()]
        self.assertEqual(len(ours), 17, info)
        for identifier, name in ours:
            with self.subTest(identifier):
                anchor = f"parameter-{identifier}"
                self.assertIn(anchor, self.page.ids, "no section")
                section = self.html.split(f'id="{anchor}"', 1)[1].split("</h3>", 1)[1].split("<h", 1)[0]
                self.assertIn(name, self.page.text_after[anchor][:len(name) + 2])
                # Its facts line and at least a sentence of what it does to the sound.
                self.assertRegex(section, r"Range <strong>.+ … .+</strong>")
                self.assertIn("default <strong>", section)
                words = re.sub(r"<[^>]+>", " ", section)
                self.assertGreater(len(words.split()), 30, "no description of what it does")

    def test_describes_every_factory_preset(self):
        listing = tool(RENDER, "--list-presets")
        presets = [re.split(r"\s{2,}", line.strip())[1] for line in listing.splitlines()[1:] if line.strip()]
        self.assertGreaterEqual(len(presets), 12)
        section = self.html.split('id="factory-presets"', 1)[1].split("<h1", 1)[0]
        for name in presets:
            with self.subTest(name):
                match = re.search(r"<strong>" + re.escape(html_escape(name)) + r"</strong>: ([^<]{20,})", section)
                self.assertIsNotNone(match, "missing, or without its line")

    def test_every_picture_was_drawn_by_this_run_and_is_described(self):
        self.assertTrue(RUN_ID, "OSTREL_DOCS_RUN_ID names the run that made the manual")
        figures = re.findall(r"^\{\{figure ([\w-]+)\}\}$", self.source, re.M)
        self.assertGreaterEqual(len(figures), 5)
        self.assertEqual(self.page.figures, len(figures))
        self.assertEqual(len(self.page.images), len(figures))
        for image in self.page.images:
            with self.subTest(alt=image.get("alt", "")[:40]):
                self.assertTrue(image["src"].startswith("data:image/png;base64,"), "not inside the page")
                picture = base64.b64decode(image["src"].split(",", 1)[1])
                self.assertEqual(png_description(picture), RUN_ID, "drawn by another run")
                self.assertGreater(len(image.get("alt", "").split()), 15, "no alternative text")
        for caption in self.page.captions:
            self.assertIn("built plug-in", " ".join(caption.split()), "a caption that does not say what the picture was made from")
        self.assertEqual(self.page.external, [], "the page loads something from outside itself")
        stale = [path for path in glob.glob(os.path.join(MANUAL, "figures", "*.png"))
                 if png_description(open(path, "rb").read()) != RUN_ID]
        self.assertEqual(stale, [])

    def test_every_marked_number_is_known_here(self):
        checked = {"claim-crossings-default", "claim-crossings-moved", "claim-sum-flat", "claim-low-mono",
                   "claim-bloom-dip", "claim-bloom-recovers", "claim-periods-default", "claim-periods-spread0",
                   "claim-periods-spread1"}
        self.assertEqual(set(self.claims), checked, "a marked number this file does not check, or one gone")

    def test_splits_named_lie_where_the_plotted_bands_cross(self):
        responses = load("bands.json")
        for claim, response in (("claim-crossings-default", responses[0]), ("claim-crossings-moved", responses[1])):
            with self.subTest(claim):
                named = hertz(self.claims[claim])
                self.assertEqual(named, list(response["splits"].values()), "the text names other splits than set")
                f = np.array(response["frequencies"])
                curves = [np.array(band) for band in response["bands"]]
                for index, split in enumerate(named):
                    lower, upper = curves[index], curves[index + 1]
                    near = (f > split / 1.5) & (f < split * 1.5)
                    # Where the two curves are closest in that octave-wide window.
                    crossing = f[near][np.argmin(np.abs(lower[near] - upper[near]))]
                    self.assertLess(abs(crossing / split - 1), SPLIT_TOLERANCE, f"{split} Hz: crossed at {crossing}")
                    if claim == "claim-crossings-default":  # "each pair 6 dB down where they cross"
                        self.assertAlmostEqual(np.interp(split, f, lower), -6.0, delta=0.5)

    def test_the_bands_add_up_flat(self):
        limit = float(re.search(r"([\d.]+) dB", self.claims["claim-sum-flat"]).group(1))
        for response in load("bands.json"):
            f = np.array(response["frequencies"])
            audible = (f >= 20) & (f <= 20000)
            self.assertLess(np.abs(np.array(response["sum"])[audible]).max(), limit)

    def test_low_stays_mono_at_every_width(self):
        stated = float(re.search(r"([\d.]+)", self.claims["claim-low-mono"]).group(1))
        for value in load("stereo.json")["bands"][0]:
            self.assertEqual(round(value, 2), stated)

    def test_bloom_dips_after_the_attack_and_recovers(self):
        bloom = load("bloom.json")
        time = np.array(bloom["time"])
        cases = {label: np.array(level) for label, level in bloom["cases"]}
        chord = 1.25  # the chord's start in the signal (the caption says so)
        self.assertIn(f"{chord:g} s", self.source.split("{{figure bloom}}", 1)[1].split("{{end}}", 1)[0])

        def mean(label, start, end):
            return cases[label][(time >= start) & (time < end)].mean()

        dip = float(re.search(r"([\d.]+) dB", self.claims["claim-bloom-dip"]).group(1))
        self.assertIn("more than", self.claims["claim-bloom-dip"])
        self.assertGreater(mean("Bloom off", chord, chord + 0.2) - mean("Bloom on, 100 %", chord, chord + 0.2), dip)
        within = float(re.search(r"([\d.]+) dB", self.claims["claim-bloom-recovers"]).group(1))
        self.assertLess(abs(mean("Bloom off", chord + 2, chord + 2.25) - mean("Bloom on, 100 %", chord + 2, chord + 2.25)),
                        within)

    def test_voice_cycles_are_as_the_text_says(self):
        cases = {case["label"]: case for case in load("movement.json")}
        expected = {
            ("Defaults", band): seconds
            for band, seconds in band_times(self.claims["claim-periods-default"])}
        spread0 = float(re.search(r"([\d.]+) s in every band", self.claims["claim-periods-spread0"]).group(1))
        expected.update({("Spread 0 %", band): spread0 for band in BANDS})
        expected.update({("Spread 100 %", band): seconds
                         for band, seconds in band_times(self.claims["claim-periods-spread1"])})
        self.assertGreaterEqual(len(expected), 10)
        for (label, band), seconds in expected.items():
            with self.subTest(case=label, band=band):
                found = voice_cycle(cases[label]["bands"][BANDS.index(band)])
                self.assertIsNotNone(found, "no repeating pattern")
                self.assertLess(abs(found / seconds - 1), PERIOD_TOLERANCE, f"repeats every {found} s")


def band_times(text):
    """"in LOW every 3.5 s, ..." or "BODY's cycle to 4.1 s" -> [(band, seconds)]."""
    return [(band, float(seconds)) for band, seconds in re.findall(r"(LOW|BODY|MIDS|AIR)\D*?([\d.]+) s", text)]


def voice_cycle(points, spacing=0.04, shortest=0.3, longest=6.0):
    """How long the band's voices take to come back to the same delays: the
    first strong peak of the time autocorrelation of the dots, drawn as a
    picture of delay against time (slightly blurred in delay, so the random
    drift does not hide the sweep)."""
    dots = np.array(points)
    column = np.round(dots[:, 0] / spacing).astype(int)
    row = np.round((dots[:, 1] - 4) / 0.1).astype(int)
    inside = (row >= 0) & (row < 201)
    picture = np.zeros((column.max() + 1, 201))
    np.add.at(picture, (column[inside], row[inside]), dots[inside, 2])
    blur = np.exp(-0.5 * (np.arange(-15, 16) / 5.0) ** 2)
    picture = np.array([np.convolve(line, blur, "same") for line in picture])
    picture -= picture.mean(axis=0)
    lags = np.arange(int(shortest / spacing), int(longest / spacing))
    alike = np.array([(picture[:-lag] * picture[lag:]).sum() /
                      np.sqrt((picture[:-lag] ** 2).sum() * (picture[lag:] ** 2).sum()) for lag in lags])
    peaks = [i for i in range(1, len(alike) - 1) if alike[i] >= alike[i - 1] and alike[i] >= alike[i + 1]]
    if not peaks or max(alike[i] for i in peaks) < 0.2:
        return None
    best = max(alike[i] for i in peaks)
    return float(lags[next(i for i in peaks if alike[i] >= 0.8 * best)] * spacing)


def html_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class MakerRefusesABuildWithoutThePlugin(unittest.TestCase):
    def test_says_so_in_one_line(self):
        done = subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tools", "docs", "make_manual.py"),
                               "--build", "/nonexistent-build", "--out", "/nonexistent-build/manual",
                               "--run-id", "x"], capture_output=True, text=True, env=ENVIRONMENT)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(len(done.stderr.strip().splitlines()), 1, done.stderr)
        self.assertIn("build first", done.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
