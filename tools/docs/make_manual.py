"""Makes the user's manual from the build: the facts the product holds about
itself, pictures measured through the built VST3 module, and the Markdown
source in docs/manual, rendered by pandoc into one self-contained HTML page.

    make_manual.py --build BUILD --out FOLDER --run-id ID

Needs an X display for the editor's screenshot and facts (run it under
xvfb-run). Writes FOLDER/manual.html and, beside it, what it was made from:
manual.md (the filled-in source), figures/*.png, data/*.json (the numbers
behind every picture) and run.json."""
import argparse
import html
import json
import os
import re
import shutil
import subprocess
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import facts  # noqa: E402
import figures  # noqa: E402
import measurements  # noqa: E402
from renders import Renderer, RenderError  # noqa: E402

VST3_FOLDER = "source/OstrelVeruri_artefacts/Release/VST3"
SOURCE = os.path.join(ROOT, "docs", "manual", "manual.md")
STYLE = os.path.join(ROOT, "docs", "manual", "manual.css")
PRESET_DESCRIPTIONS = os.path.join("docs", "parameters-and-presets.md")  # under ROOT


class ManualError(RuntimeError):
    pass


def say(text):
    print(f"docs: {text}", file=sys.stderr, flush=True)


def plain(value):
    """Measurement results as JSON-ready lists and numbers."""
    if isinstance(value, dict):
        return {key: plain(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(item) for item in value]
    if isinstance(value, np.ndarray):
        return plain(value.tolist())
    if isinstance(value, (np.floating, np.integer)):
        return value.item()
    return value


def write_json(path, value):
    with open(path, "w", encoding="utf-8") as out:
        json.dump(plain(value), out)


# The source's directives ------------------------------------------------------

BLOCK = re.compile(r"^\{\{(figure|editor-parts) ?([\w-]*)\}\}\n(.*?)^\{\{end\}\}\n", re.M | re.S)


def fields(body):
    """'key: text' lines; a line without a key continues the one before."""
    found, key = {}, None
    for line in body.splitlines():
        match = re.match(r"^([\w .-]+): (.*)$", line)
        if match:
            key = match.group(1)
            found[key] = match.group(2)
        elif key and line.strip():
            found[key] += " " + line.strip()
    return found


def figure_html(name, number, body):
    parts = fields(body)
    if set(parts) != {"alt", "caption"}:
        raise ManualError(f"figure {name}: needs exactly an 'alt:' and a 'caption:' line")
    return (f'<figure id="figure-{name}">\n'
            f'<img src="figures/{name}.png" alt="{html.escape(parts["alt"], quote=True)}" />\n'
            f"<figcaption>\n\n**Figure {number}.** {parts['caption']}\n\n</figcaption>\n</figure>\n")


def editor_parts(editor, body):
    """The numbered parts of the editor: where each is (from the editor's own
    report of its elements) and the source's line about it, in the source's order."""
    elements = {element["title"]: element for element in editor["elements"]}
    version = next((e for e in editor["elements"] if e["role"] in ("text", "link") and e["title"].startswith("v")),
                   None)
    parts, legend = [], []
    for key, text in fields(body).items():
        if key == "header":
            band_display = elements["Bands"]["bounds"]
            box = [0, 0, editor["width"], band_display[1]]
        elif key == "version":
            if version is None:
                raise ManualError("the editor reports no version tag")
            box = version["bounds"]
        elif key in elements:
            box = elements[key]["bounds"]
        else:
            raise ManualError(f"the editor has no element '{key}' to point at")
        parts.append({"key": key, "box": box})
        legend.append(f"{len(parts)}. {text}")
    return parts, "\n".join(legend) + "\n"


class Source:
    """The Markdown source with its directives filled in from the facts."""

    def __init__(self, text, identity, parameters, presets, descriptions, editor):
        self.text = text
        self.identity = identity
        self.parameters = {p["Identifier"]: p for p in parameters}
        self.presets = presets
        self.descriptions = descriptions
        self.editor = editor
        self.figures = []
        self.parts = []

    def fill(self):
        text = self.text
        for key, value in (("product", self.identity["Name"]), ("vendor", self.identity["Vendor"]),
                           ("version", self.identity["Version"]), ("preset-count", str(len(self.presets)))):
            text = text.replace("{{" + key + "}}", value)

        def block(match):
            kind, name, body = match.groups()
            if kind == "figure":
                self.figures.append(name)
                return figure_html(name, len(self.figures), body)
            self.parts, legend = editor_parts(self.editor, body)
            return legend

        text = BLOCK.sub(block, text)
        text = re.sub(r"^\{\{parameter (\w+)\}\}$", lambda m: self.parameter(m.group(1)), text, flags=re.M)
        text = text.replace("{{presets}}", self.preset_list())
        text = text.replace("{{tab-order}}", self.tab_order())
        text = text.replace("{{screen-reader}}", self.screen_reader())
        left = re.findall(r"\{\{[^}]*\}\}", text)
        if left:
            raise ManualError(f"directives the manual's maker does not know: {', '.join(sorted(set(left)))}")
        return text

    def control_of(self, name):
        """The editor element that sets a parameter, and the panel it sits in."""
        elements = self.editor["elements"]
        for element in elements:
            if element["title"] == name and element["role"] in ("slider", "toggle button"):
                panel = next((p for p in elements if p["role"] == "group" and p["title"] != "Bands"
                              and contains(p["bounds"], element["bounds"])), None)
                return element, panel["title"] if panel else None
        for element in facts.flatten(elements):
            if element["title"] == name:
                return element, "Bands"
        return None, None

    def parameter(self, identifier):
        if identifier not in self.parameters:
            raise ManualError(f"the manual describes '{identifier}', which the plug-in does not have")
        p = self.parameters[identifier]
        element, panel = self.control_of(p["Name"])
        where = ("the band display" if panel == "Bands"
                 else f"the {panel} panel" if panel else "the host's parameter list only")
        if panel not in (None, "Bands") and any(e["title"] == p["Name"] for e in self.band_display_elements()):
            where += " and the band display"
        lines = [f"### {p['Name']} {{#parameter-{identifier}}}", "",
                 f"Range **{p['Minimum']} … {p['Maximum']}** · default **{p['Default']}** · "
                 f"in {where} · host identifier `{identifier}`", ""]
        if element and element.get("help"):
            lines += [f"> “{element['help']}”", ""]
        return "\n".join(lines)

    def band_display_elements(self):
        for element in self.editor["elements"]:
            if element["title"] == "Bands":
                return element.get("children", [])
        return []

    def preset_list(self):
        lines = []
        for category in sorted({category for category, _ in self.presets}):
            lines += [f"**{category}**", ""]
            for preset_category, name in self.presets:
                if preset_category != category:
                    continue
                if name not in self.descriptions:
                    raise ManualError(f"the factory preset '{name}' has no description in {PRESET_DESCRIPTIONS}")
                lines.append(f"- **{name}**: {self.descriptions[name][1]}")
            lines.append("")
        return "\n".join(lines)

    def tab_order(self):
        groups = {"Bands": "in the band display"}
        lines = []
        for index, stop in enumerate(self.editor["tabOrder"], start=1):
            within = groups.get(stop["within"], "")
            lines.append(f"{index}. {stop['title']}" + (f" ({within})" if within else ""))
        return "\n".join(lines) + "\n"

    def screen_reader(self):
        rows = ["| Element | Role | Value at the defaults |", "|---|---|---|"]

        def add(element, depth):
            value = element.get("value", "")
            if element["role"] == "toggle button":
                value = "on" if element.get("checked") else "off"
            indent = "&emsp;" * depth
            rows.append(f"| {indent}{element['title']} | {element['role']} | {value} |")
            for child in element.get("children", []):
                add(child, depth + 1)

        for element in self.editor["elements"]:
            add(element, 0)
        return "\n".join(rows) + "\n"


def contains(outer, inner):
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    return ox <= ix and oy <= iy and ix + iw <= ox + ow and iy + ih <= oy + oh


# The run ---------------------------------------------------------------------


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--build", required=True, help="the build folder (with ostrel-render and the VST3 bundle)")
    arguments.add_argument("--out", required=True, help="the folder to write the manual into")
    arguments.add_argument("--run-id", required=True, help="stamped into every picture of this run")
    options = arguments.parse_args()

    started = time.time()
    render_tool = os.path.join(options.build, "tools", "ostrel-render")
    facts_tool = os.path.join(options.build, "tools", "ostrel-editor-facts")
    for tool in (render_tool, facts_tool):
        if not os.access(tool, os.X_OK):
            raise ManualError(f"{tool} is missing: build first (scripts/build)")

    out = options.out
    shutil.rmtree(out, ignore_errors=True)
    for folder in ("figures", "data", "work"):
        os.makedirs(os.path.join(out, folder))
    data = os.path.join(out, "data")

    say("reading what the plug-in says about itself")
    folder = os.path.join(options.build, VST3_FOLDER)
    bundles = [name for name in os.listdir(folder) if name.endswith(".vst3")] if os.path.isdir(folder) else []
    if len(bundles) != 1:
        raise ManualError(f"{folder} holds no single VST3 bundle: build first (scripts/build)")
    plugin = os.path.join(folder, bundles[0])
    identity, parameters = facts.plugin_info(render_tool, plugin)
    presets = facts.factory_presets(render_tool, plugin)
    descriptions = facts.preset_descriptions(os.path.join(ROOT, PRESET_DESCRIPTIONS))
    editor = facts.editor_facts(facts_tool, os.path.join(data, "editor.json"))
    write_json(os.path.join(data, "plugin.json"), {"identity": identity, "parameters": parameters,
                                                    "presets": presets})

    say("capturing the editor")
    screenshot = os.path.join(out, "work", "editor.png")
    facts.run([render_tool, "--plugin", plugin, "--screenshot", screenshot])

    # The menus, opened as a user opens them: a right click on the Rate knob
    # (where the editor reports it) and on the header, where no control is,
    # then keys through the menu.
    say("capturing the menus")
    elements = list(facts.flatten(editor["elements"]))
    rate = next(e for e in elements if e["title"] == "Rate")["bounds"]
    on_rate = f"{rate[0] + rate[2] // 2},{rate[1] + rate[3] // 2}"
    header = (editor["width"] * 3 // 10, 20)
    if any(contains(e["bounds"], [header[0], header[1], 1, 1]) for e in elements):
        raise ManualError(f"the header point {header} lies on a control")
    menu_shots = {
        "control-menu": ["--right-click", on_rate],
        "editor-menu": ["--right-click", f"{header[0]},{header[1]}", "--keys", "down,right"],
        "value-field": ["--right-click", on_rate, "--keys", "down,return"],
    }
    for name, gestures in menu_shots.items():
        facts.run([render_tool, "--plugin", plugin, "--screenshot", os.path.join(out, "work", name + ".png")] + gestures)

    renderer = Renderer(render_tool, plugin, os.path.join(out, "work"))
    responses = [measurements.band_responses(renderer, {"split1": 200.0, "split2": 1000.0, "split3": 4000.0}),
                 measurements.band_responses(renderer, {"split1": 200.0, "split2": 2000.0, "split3": 4000.0})]
    write_json(os.path.join(data, "bands.json"), responses)
    movement = measurements.movements(renderer)
    write_json(os.path.join(data, "movement.json"), movement)
    bloom = measurements.bloom(renderer)
    write_json(os.path.join(data, "bloom.json"), bloom)
    stereo = measurements.stereo_picture(renderer)
    write_json(os.path.join(data, "stereo.json"), stereo)

    say("filling in the manual")
    with open(SOURCE, encoding="utf-8") as source_file:
        source = Source(source_file.read(), identity, parameters, presets, descriptions, editor)
    text = source.fill()
    with open(os.path.join(out, "manual.md"), "w", encoding="utf-8") as filled:
        filled.write(text)

    say("drawing the pictures")
    drawing = figures.Figures(figures.palette(os.path.join(ROOT, "source", "editor", "Palette.h")), options.run_id)
    figure_folder = os.path.join(out, "figures")
    drawing.editor(screenshot, source.parts, os.path.join(figure_folder, "editor.png"))
    for name in menu_shots:
        drawing.screenshot(os.path.join(out, "work", name + ".png"), os.path.join(figure_folder, name + ".png"))
    drawing.bands(responses, os.path.join(figure_folder, "bands.png"))
    drawing.movement(movement, os.path.join(figure_folder, "movement.png"))
    drawing.bloom(bloom, os.path.join(figure_folder, "bloom.png"))
    drawing.stereo(stereo, os.path.join(figure_folder, "stereo.png"))
    drawn = sorted(name[:-4] for name in os.listdir(figure_folder))
    if drawn != sorted(source.figures):
        raise ManualError(f"the manual shows {sorted(source.figures)} but {drawn} were drawn")

    say("rendering the page with pandoc")
    subprocess.run(["pandoc", os.path.join(out, "manual.md"), "--from", "markdown", "--to", "html5",
                    "--standalone", "--self-contained", "--toc", "--toc-depth", "2", "--css", STYLE,
                    "--resource-path", out, "--output", os.path.join(out, "manual.html")], check=True)
    shutil.rmtree(os.path.join(out, "work"))
    write_json(os.path.join(out, "run.json"), {"run_id": options.run_id, "started": started,
                                               "renders": renderer.count, "figures": source.figures})
    say(f"wrote {os.path.join(out, 'manual.html')} ({renderer.count} renders, {time.time() - started:.0f} s)")


if __name__ == "__main__":
    try:
        main()
    except (ManualError, facts.FactsError, RenderError, subprocess.CalledProcessError, OSError) as problem:
        print(f"docs: {problem}", file=sys.stderr)
        sys.exit(1)
