"""The end-to-end run's machinery: its own X display, the local course service on free ports, the
player's process and window, input, screenshots, and waits that poll for an effect."""

import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
# Instrumented builds and busy machines run slower: every wait limit stretches by this factor.
WAIT_FACTOR = max(1.0, float(os.environ.get("KORVANE_TEST_WAIT_FACTOR") or 1))
POLL_S = 0.2  # how often a wait looks again; only the limits are generous
SCREEN = (1400, 900)


class Failure(Exception):
    """A step whose effect did not come: the message says which and what was seen."""


def step(text):
    print(f"e2e: {text}", file=sys.stderr, flush=True)


def wait_for(what, seconds, probe):
    """Polls probe() until it returns something true and returns that; fails naming what."""
    deadline = time.monotonic() + seconds * WAIT_FACTOR
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"{what}: not seen within {seconds * WAIT_FACTOR:.0f} s")
        time.sleep(POLL_S)


def settle(seconds):
    """Lets the player run for a stretch of media time (playback needs real time to pass)."""
    time.sleep(seconds)


class Run:
    """Everything the run starts: the display, the service, and the temporary folder."""

    def __init__(self, build, shots, keep=False):
        self.build = build
        self.shots = shots
        self.keep = keep
        self.tmp = Path(tempfile.mkdtemp(prefix="korvane-e2e."))
        self.procs = []  # ended in reverse order
        self.env = dict(os.environ)
        self.service = None  # the service's ready line
        self.media = build / "course-service"

    # --- start and stop ------------------------------------------------------------------------

    def start(self):
        if self.shots.exists():
            shutil.rmtree(self.shots)
        self.shots.mkdir(parents=True)
        self.start_sound()
        self.start_display()
        self.make_demo()
        self.start_service()

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=10 * WAIT_FACTOR)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        if not self.keep:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def start_sound(self):
        # A sound server of the run's own with one null sink: the player needs an audio device,
        # and the run must neither depend on nor disturb one that others share.
        folder = self.tmp / "pulse"
        (folder / "home").mkdir(parents=True)
        socket = folder / "native"
        env = dict(os.environ, HOME=str(folder / "home"), XDG_CONFIG_HOME=str(folder / "home"),
                   PULSE_RUNTIME_PATH=str(folder), XDG_RUNTIME_DIR=str(folder))
        env.pop("DISPLAY", None)
        out = open(folder / "out", "w")
        proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--load=module-null-sink sink_name=null",
             f"--load=module-native-protocol-unix auth-anonymous=1 socket={socket}"],
            env=env, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.procs.append(proc)
        self.env["PULSE_SERVER"] = f"unix:{socket}"
        self.env.pop("PULSE_COOKIE", None)

        def up():
            if proc.poll() is not None:
                raise Failure("the run's sound server ended: " + (folder / "out").read_text())
            return subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode == 0
        wait_for("the run's sound server", 20, up)

    def start_display(self):
        # -displayfd lets the server pick a free display number itself: no race with others.
        read, write = os.pipe()
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN,
             "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        self.procs.append(proc)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number.decode()
        self.env.pop("WAYLAND_DISPLAY", None)

        def answers():
            if proc.poll() is not None:
                raise Failure(f"Xvfb on {self.env['DISPLAY']} ended")
            return subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env,
                                  capture_output=True).returncode == 0
        wait_for(f"the display {self.env['DISPLAY']} to answer", 20, answers)
        step(f"display {self.env['DISPLAY']}")

    def make_demo(self):
        # The demo media are made once per build folder (minutes the first time); the run's
        # libraries are imported per language later.
        scratch = self.tmp / "scratch"
        env = dict(self.env, HOME=str(scratch), XDG_DATA_HOME=str(scratch))
        self.tool(["demo-course", "--build", str(self.build), "--service-dir", str(self.media)],
                  env)

    def tool(self, extra, env):
        result = subprocess.run([str(ROOT / "tools/demo-course" / extra[0]), *extra[1:]],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True)
        if result.returncode != 0:
            raise Failure(f"{extra[0]} failed:\n{result.stdout}")

    def start_service(self):
        conf = json.loads((self.media / "config.json").read_text())
        for key, default in (("contentDir", "content"), ("picturesDir", "pictures")):
            conf[key] = str(self.media / conf.get(key, default))
        for key in ("database", "log", "certificateFile"):
            conf.pop(key, None)
        # Free ports, so the run never meets another service (scripts/run, other tests).
        conf["servicePort"] = 0
        conf["downloadPort"] = 0
        folder = self.tmp / "service"
        folder.mkdir()
        (folder / "config.json").write_text(json.dumps(conf, indent=1))
        out = open(folder / "out", "w+")
        proc = subprocess.Popen([str(self.build / "bin/korvane-service"), "--die-with-parent",
                                 str(folder / "config.json")], stdout=out,
                                stderr=subprocess.STDOUT)
        self.procs.append(proc)

        def ready():
            if proc.poll() is not None:
                raise Failure("the course service ended: " + (folder / "out").read_text())
            for line in (folder / "out").read_text().splitlines():
                if '"ready":true' in line:
                    return json.loads(line)
            return None
        self.service = wait_for("the course service's ready line", 20, ready)
        self.log = folder / "requests.jsonl"
        self.uploads_db = folder / "uploads.db"
        self.env["KORVANE_SERVICE_HOST"] = self.service["service"]
        self.env["KORVANE_DOWNLOAD_PORT"] = str(self.service["downloadPort"])
        step(f"course service at {self.service['service']}, downloads on port "
             f"{self.service['downloadPort']}")

    # --- the service's side --------------------------------------------------------------------

    def requests(self):
        if not self.log.exists():
            return []
        out = []
        for line in self.log.read_text().splitlines():
            try:
                out.append(json.loads(line))
            except ValueError:
                pass  # a line being written
        return out

    def uploads(self):
        """The records the service stored: (kind, body bytes)."""
        if not self.uploads_db.exists():
            return []
        with sqlite3.connect(self.uploads_db) as db:
            try:
                return [(k, bytes(b)) for k, b in
                        db.execute("SELECT kind, body FROM uploads ORDER BY id")]
            except sqlite3.Error:
                return []


class Player:
    """One run of the player executable, its window, and input to it."""

    def __init__(self, run, env, name):
        self.run = run
        self.env = env
        self.name = name
        self.proc = None
        self.window = None
        self.geometry = None
        self.out = run.tmp / f"player-{name}.out"

    def start(self):
        out = open(self.out, "a")
        self.proc = subprocess.Popen([str(self.run.build / "korvane")], env=self.env,
                                     stdout=out, stderr=subprocess.STDOUT)
        self.run.procs.append(self.proc)

        def window():
            if self.proc.poll() is not None:
                raise Failure(f"the player ended at start: {self.out.read_text()}")
            found = self.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid),
                                 check=False).split()
            return found[0] if found else None
        self.window = wait_for("the player's window", 30, window)
        # The learner gives the window the whole screen, so the exam fits without scrolling.
        # There is no window manager to maximise it: the window is sized directly.
        self.xdotool("windowmove", self.window, "0", "0")
        self.xdotool("windowsize", self.window, str(SCREEN[0]), str(SCREEN[1]))
        wait_for("the player's window at the screen's size", 10,
                 lambda: self.window_geometry()[2:] == SCREEN)
        self.geometry = self.window_geometry()

    def window_geometry(self):
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", self.window).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.isdigit() else value
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def click(self, x, y, button=1):
        """Clicks at a point of the window (x from the left edge)."""
        wx, wy, _, _ = self.geometry
        self.xdotool("mousemove", "--sync", str(wx + x), str(wy + y))
        self.xdotool("click", str(button))

    def move_away(self, x, y):
        """Moves the pointer where it starts no hover effect (before a screenshot)."""
        wx, wy, _, _ = self.geometry
        self.xdotool("mousemove", "--sync", str(wx + x), str(wy + y))

    def key(self, *keys):
        self.xdotool("key", "--window", self.window, *keys)

    def wait_end(self, seconds=30):
        wait_for(f"the player ({self.name}) to end", seconds, lambda: not self.alive())
