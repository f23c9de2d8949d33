"""The manual's pictures, drawn from the measurements in the editor's own
colours (read from its palette), each PNG stamped with the run that made it."""
import re

import matplotlib

matplotlib.use("Agg")
import matplotlib.image as mpimg  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import measurements  # noqa: E402


def palette(path):
    """The editor's named colours, as '#rrggbb', from its palette source."""
    with open(path, encoding="utf-8") as source:
        text = source.read()
    named = {name: "#" + value[2:] for name, value in
             re.findall(r"juce::Colour (\w+)\{ 0x([0-9a-fA-F]{8}) \}", text)}
    bands = re.search(r"bandColours\{(.*?)\};", text, re.S).group(1)
    named["bands"] = ["#" + value[2:] for value in re.findall(r"0x([0-9a-fA-F]{8})", bands)]
    for needed in ("background", "panel", "text", "textDim", "accent", "bloom"):
        if needed not in named:
            raise ValueError(f"the palette has no colour '{needed}'")
    if len(named["bands"]) != 4:
        raise ValueError("the palette does not hold four band colours")
    return named


def frequency_text(hz):
    return f"{hz / 1000:g} kHz" if hz >= 1000 else f"{hz:g} Hz"


class Figures:
    def __init__(self, colours, run_id):
        self.colours = colours
        self.run_id = run_id
        plt.rcParams.update({
            "figure.facecolor": colours["background"], "axes.facecolor": colours["panel"],
            "axes.edgecolor": colours["textDim"], "axes.labelcolor": colours["text"],
            "text.color": colours["text"], "xtick.color": colours["textDim"], "ytick.color": colours["textDim"],
            "grid.color": colours["textDim"], "grid.alpha": 0.25, "font.size": 10,
            "legend.facecolor": colours["panel"], "legend.edgecolor": colours["textDim"],
        })

    def save(self, figure, path):
        # The run's identity travels inside the PNG, so a test can tell a
        # picture of this run from one left over by another.
        figure.savefig(path, dpi=110, metadata={"Description": self.run_id})
        plt.close(figure)

    @staticmethod
    def shown(screenshot):
        """A figure holding the screenshot at its own size, pixel for pixel."""
        image = mpimg.imread(screenshot)
        height, width = image.shape[:2]
        figure = plt.figure(figsize=(width / 100, height / 100), dpi=100)
        axes = figure.add_axes([0, 0, 1, 1])
        axes.imshow(image, interpolation="nearest")
        axes.set_axis_off()
        return figure, axes

    def editor(self, screenshot, parts, path):
        """The screenshot at its own size with a numbered marker on each part."""
        figure, axes = self.shown(screenshot)
        for number, part in enumerate(parts, start=1):
            x, y, w, h = part["box"]
            axes.add_patch(plt.Rectangle((x, y), w, h, fill=False, edgecolor="#f0c24a", linewidth=1.2,
                                         linestyle=(0, (4, 3))))
            # Inside the top-right corner of a large part, left of a small one.
            if w >= 100 and h >= 60:
                mx, my = x + w - 16, y + 16
            else:
                mx, my = x - 16, y + h / 2
            axes.add_patch(plt.Circle((mx, my), 11, color="#f0c24a", zorder=3))
            axes.text(mx, my, str(number), ha="center", va="center", color="#11141a", fontsize=10,
                      fontweight="bold", zorder=4)
        figure.savefig(path, dpi=100, metadata={"Description": self.run_id})
        plt.close(figure)

    def screenshot(self, screenshot, path):
        """A screenshot at its own size, as the editor drew it."""
        figure, _ = self.shown(screenshot)
        figure.savefig(path, dpi=100, metadata={"Description": self.run_id})
        plt.close(figure)

    def bands(self, responses, path):
        figure, rows = plt.subplots(len(responses), 1, figsize=(8, 3.0 * len(responses)), sharex=True)
        for axes, response in zip(np.atleast_1d(rows), responses):
            f = response["frequencies"]
            shown = (f >= 20) & (f <= 20000)
            for band, magnitude in enumerate(response["bands"]):
                axes.semilogx(f[shown], magnitude[shown], color=self.colours["bands"][band], linewidth=1.8,
                              label=measurements.BANDS[band])
            axes.semilogx(f[shown], response["sum"][shown], color=self.colours["textDim"], linewidth=1.0,
                          linestyle="--", label="sum")
            for split in response["splits"].values():
                axes.axvline(split, color=self.colours["accent"], linewidth=0.6, alpha=0.6)
            axes.set_ylim(-60, 6)
            axes.set_ylabel("level (dB)")
            axes.grid(True, which="both")
            names = {"split1": "Low/Body", "split2": "Body/Mids", "split3": "Mids/Air"}
            axes.set_title("Splits: " + ", ".join(f"{names[k]} {frequency_text(v)}" for k, v in response["splits"].items()),
                           fontsize=10)
        axes.set_xlabel("frequency")
        axes.set_xlim(20, 20000)
        ticks = [20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000]
        axes.set_xticks(ticks, [f"{t // 1000:g} kHz" if t >= 1000 else f"{t} Hz" for t in ticks])
        axes.minorticks_off()
        np.atleast_1d(rows)[0].legend(loc="lower center", ncol=5, fontsize=8)
        figure.tight_layout()
        self.save(figure, path)

    def movement(self, cases, path):
        figure, grid = plt.subplots(len(cases), 4, figsize=(11, 2.0 * len(cases)), sharex=True, sharey=True)
        for row, case in enumerate(cases):
            for band, points in enumerate(case["bands"]):
                axes = grid[row, band]
                if points:
                    t, delay, strength = np.array(points).T
                    axes.scatter(t, delay, s=2.5, color=self.colours["bands"][band], alpha=np.clip(strength, 0.3, 1))
                axes.grid(True)
                if row == 0:
                    axes.set_title(measurements.BANDS[band], color=self.colours["bands"][band])
                if band == 0:
                    axes.set_ylabel(f"{case['label']}\ndelay (ms)", fontsize=9)
        for axes in grid[-1]:
            axes.set_xlabel("time (s)")
        grid[0, 0].set_ylim(4, 24)
        figure.tight_layout()
        self.save(figure, path)

    def bloom(self, result, path):
        figure, axes = plt.subplots(figsize=(8, 3.6))
        floor = -50
        axes.plot(result["time"], np.maximum(result["input"], floor), color=self.colours["textDim"], linewidth=1.0,
                  label="input")
        shades = [self.colours["accent"], self.colours["bands"][0], "#f0c24a"]
        for (label, level), colour in zip(result["cases"], shades):
            axes.plot(result["time"], np.maximum(level, floor), color=colour, linewidth=1.5, label=f"chorus, {label}")
        axes.axvline(measurements.BLOOM_HIT, color=self.colours["textDim"], linewidth=0.6, linestyle=":")
        axes.axvline(measurements.BLOOM_CHORD, color=self.colours["textDim"], linewidth=0.6, linestyle=":")
        axes.set_ylim(floor, 0)
        axes.set_xlim(0.8, 4.5)
        axes.set_xlabel("time (s)")
        axes.set_ylabel("level (dB)")
        axes.grid(True)
        axes.legend(loc="lower right", fontsize=8)
        figure.tight_layout()
        self.save(figure, path)

    def stereo(self, result, path):
        figure, (left, right) = plt.subplots(1, 2, figsize=(10, 3.6))
        widths = np.array(result["widths"]) * 100
        for band, values in enumerate(result["bands"]):
            left.plot(widths, values, marker="o", color=self.colours["bands"][band],
                      label=f"{measurements.BANDS[band]} chorus")
        left.plot(widths, result["output"], marker="s", color=self.colours["text"], label="whole output")
        left.set_ylim(-0.3, 1.05)
        left.set_xlabel("Width (%)")
        left.set_ylabel("left/right correlation")
        left.grid(True)
        left.legend(fontsize=8, loc="center right")
        right.plot(widths, result["output_side"], marker="s", color=self.colours["text"])
        right.set_xlabel("Width (%)")
        right.set_ylabel("side level against mid (dB)")
        right.set_title("whole output", fontsize=10)
        right.grid(True)
        figure.tight_layout()
        self.save(figure, path)
