"""Audio through the built VST3 module, the way a host runs it: every render
is one ostrel-render run on a WAV file, two at a time (the machine's cores)."""
import concurrent.futures
import hashlib
import os
import subprocess
import sys

import wavfile

RATE = 48000


class RenderError(RuntimeError):
    pass


class Renderer:
    def __init__(self, render_tool, plugin, work_folder):
        self.render_tool = render_tool
        self.plugin = plugin
        self.work = work_folder
        self.count = 0
        os.makedirs(self.work, exist_ok=True)

    def signal(self, name, samples):
        """Writes a test signal once and returns its path."""
        path = os.path.join(self.work, name + ".wav")
        wavfile.write(path, samples, RATE)
        return path

    def _run(self, source, settings):
        arguments = [f"{key}={value:g}" for key, value in sorted(settings.items())]
        key = hashlib.sha1("|".join([source] + arguments).encode()).hexdigest()[:16]
        output = os.path.join(self.work, f"out-{key}.wav")
        command = [self.render_tool, "--plugin", self.plugin, source, "-o", output, "--float"]
        for argument in arguments:
            command += ["--set", argument]
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            raise RenderError(f"ostrel-render failed ({done.returncode}): {' '.join(command)}\n{done.stderr}")
        samples, rate = wavfile.read(output)
        os.remove(output)
        if rate != RATE:
            raise RenderError(f"rendered at {rate} Hz, not {RATE}")
        return samples

    def render(self, jobs, what):
        """Renders [(signal path, {parameter: value})] and returns the outputs in order."""
        print(f"docs: {what}: {len(jobs)} renders", file=sys.stderr, flush=True)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            outputs = list(pool.map(lambda job: self._run(*job), jobs))
        self.count += len(jobs)
        return outputs
