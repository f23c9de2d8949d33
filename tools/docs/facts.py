"""What the product says about itself: its parameters as a host sees them
(ostrel-render --info), its factory presets (--list-presets), what its editor
shows and announces (ostrel-editor-facts), and the presets' one-line
descriptions from docs/parameters-and-presets.md, the one place they are
written."""
import json
import re
import subprocess


class FactsError(RuntimeError):
    pass


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise FactsError(f"{' '.join(command)} failed ({done.returncode}):\n{done.stderr}")
    return done.stdout


def plugin_info(render_tool, plugin):
    """Identity and parameters: rows "Index  Identifier  Name  Minimum  Maximum  Default  Current",
    columns two or more spaces apart."""
    text = run([render_tool, "--plugin", plugin, "--info"])
    identity = dict(re.findall(r"^(Name|Vendor|Version|Category):\s+(.+)$", text, re.MULTILINE))
    parameters = []
    header = None
    for line in text.splitlines():
        cells = re.split(r"\s{2,}", line.strip())
        if cells[:2] == ["Index", "Identifier"]:
            header = cells
        elif header and cells and cells[0].isdigit():
            if len(cells) != len(header):
                raise FactsError(f"unexpected --info row: {line!r}")
            parameters.append(dict(zip(header, cells)))
    if not parameters or set(identity) != {"Name", "Vendor", "Version", "Category"}:
        raise FactsError("ostrel-render --info did not list the plug-in's identity and parameters")
    return identity, parameters


def factory_presets(render_tool, plugin):
    """[(category, name)] in the order the plug-in lists them."""
    text = run([render_tool, "--plugin", plugin, "--list-presets"])
    presets = []
    for line in text.splitlines():
        cells = re.split(r"\s{2,}", line.strip())
        if len(cells) == 2 and cells != ["Category", "Name"]:
            presets.append((cells[0], cells[1]))
    if not presets:
        raise FactsError("ostrel-render --list-presets listed no presets")
    return presets


def preset_descriptions(page_path):
    """{name: (category, line)} from the page's "- **Name** (Category): line." list
    under "## Factory presets"."""
    with open(page_path, encoding="utf-8") as page:
        text = page.read()
    section = text.split("## Factory presets\n", 1)[1].split("\n## ", 1)[0]
    return {name: (category, line.strip())
            for name, category, line in re.findall(r"^- \*\*(.+?)\*\* \((.+?)\): (.+)$", section, re.MULTILINE)}


def editor_facts(facts_tool, output):
    run([facts_tool, output])
    with open(output, encoding="utf-8") as source:
        return json.load(source)


def flatten(elements):
    for element in elements:
        yield element
        yield from flatten(element.get("children", []))
