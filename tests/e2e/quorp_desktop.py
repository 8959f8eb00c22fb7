"""Running the real quorp binary on the test desktop: X, the tray host and the recorded sound sink."""
import atexit
import http.server
import os
import re
import shutil
import signal
import subprocess
import tempfile
import sys
import threading
import time
import unittest

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BINARY = os.environ.get("QUORP_BINARY", os.path.join(TOP, "build", "quorp"))


def serve_on_port_80(handler):
    """An HTTP server on 127.0.0.1:80 (the program always fetches from port 80) answering with `handler`, in
    a thread of its own; the test case skips where the port needs root. Shut it down with stop_serving."""
    try:
        server = http.server.HTTPServer(("127.0.0.1", 80), handler)
    except PermissionError:
        raise unittest.SkipTest("port 80 needs root here")
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def stop_serving(server):
    server.shutdown()
    server.server_close()


class _ReportingResult(unittest.TextTestResult):
    """Writes each skipped test to the file named by QUORP_SKIP_REPORT, so the test run can list them by name
    and fail on one that was not expected to skip (scripts/check-skips.py)."""

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        report = os.environ.get("QUORP_SKIP_REPORT")
        if report:
            script = os.path.splitext(os.path.basename(sys.argv[0]))[0]
            with open(report, "a") as skips:
                skips.write(f"{script}: {test.id().split('.', 1)[-1]}: {reason}\n")


def main():
    """Runs the test script's test cases, as unittest.main does, reporting skipped ones by name."""
    unittest.main(verbosity=2, testRunner=unittest.TextTestRunner(verbosity=2, resultclass=_ReportingResult))


def wait_until(predicate, timeout, what, interval=0.05):
    """Polls a condition of the outside world (a window, a file) until it holds or the time is up."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
# A wall clock far from the scheduler's hold-backs (the minutes before the quarters and around the hour),
# which would otherwise push a random phrase back by a minute and a half, depending on when the test runs.
QUIET_HOUR_START = "2026-06-03 10:02:00"


def clock_from(clock):
    """The environment that starts a program's wall clock at `clock` ("YYYY-MM-DD HH:MM:SS") and lets it run
    on from there; its monotonic clock (the scheduler's ticks) stays the real one."""
    return {"LD_PRELOAD": FAKETIME, "FAKETIME": "@" + clock, "FAKETIME_DONT_FAKE_MONOTONIC": "1",
            "FAKETIME_NO_CACHE": "1"}


def ensure_desktop():
    """Uses the desktop that scripts/test.sh started, or starts one for this test run."""
    state = os.environ.get("QUORP_DESKTOP_STATE")
    if not state or not os.path.exists(os.path.join(state, "env")):
        state = tempfile.mkdtemp(prefix="quorp-desktop-")
        subprocess.run([os.path.join(TOP, "scripts", "desktop.sh"), "start", state], check=True)
        atexit.register(subprocess.run, [os.path.join(TOP, "scripts", "desktop.sh"), "stop", state])
    ensure_desktop_at(state)
    return state


def start_desktop(tray=True):
    """Starts a desktop of this test run's own, whatever desktop there is already; `tray=False` leaves the
    tray host out. It is stopped when the run ends."""
    state = tempfile.mkdtemp(prefix="quorp-desktop-")
    env = dict(os.environ, QUORP_DESKTOP_TRAY="tint2" if tray else "none")
    subprocess.run([os.path.join(TOP, "scripts", "desktop.sh"), "start", state], check=True, env=env)
    atexit.register(subprocess.run, [os.path.join(TOP, "scripts", "desktop.sh"), "stop", state])
    ensure_desktop_at(state)
    return state


def ensure_desktop_at(state):
    """Points this process (and the programs it starts) at the desktop whose state folder is `state`."""
    with open(os.path.join(state, "env")) as env:
        for line in env:
            match = re.match(r"export (\w+)=(.*)", line.strip())
            if match:
                os.environ[match.group(1)] = match.group(2)


def run(*command, env=None):
    """A command's standard output; `env`: its environment, where not this process's own."""
    return subprocess.run(command, capture_output=True, text=True, env=env).stdout


def window_tree():
    return run("xwininfo", "-root", "-tree")


def windows_of(pid):
    return run("xdotool", "search", "--pid", str(pid)).split()


def tray_holds_icon_of(pid):
    """True when one of the process's windows sits inside the tray host's window tree (XEmbed)."""
    return tray_icon_window(pid) is not None


def tray_icon_window(pid):
    """The process's window inside the tray host's window tree (XEmbed), or None."""
    ours = {hex(int(w)) for w in windows_of(pid)}
    inside, depth = False, None
    for line in window_tree().splitlines():
        indent = len(line) - len(line.lstrip())
        if inside and indent <= depth:
            inside = False
        if '"tint2"' in line:
            inside, depth = True, indent
            continue
        if inside:
            match = re.match(r"\s*(0x[0-9a-f]+)", line)
            if match and hex(int(match.group(1), 16)) in ours:
                return match.group(1)
    return None


def click_tray_icon(pid, button=1, keys=None):
    """Clicks the program's tray icon, optionally holding modifier keys (e.g. "ctrl")."""
    icon = tray_icon_window(pid)
    assert icon, "no tray icon"
    x, y, width, height, _ = geometry(icon)
    subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2)], check=True)
    if keys:
        subprocess.run(["xdotool", "keydown", keys], check=True)
    subprocess.run(["xdotool", "click", str(button)], check=True)
    if keys:
        subprocess.run(["xdotool", "keyup", keys], check=True)


def choose_from_tray_menu(pid, *keys):
    """Opens the program's tray menu and chooses an entry by keys ("Down", "Down" is the second entry)."""
    def visible_windows():
        return set(run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split())
    before = visible_windows()
    click_tray_icon(pid, button=3)
    wait_until(lambda: visible_windows() - before, 10, "the menu")
    time.sleep(0.2)
    subprocess.run(["xdotool", "key", *keys, "Return"], check=True)


def find_window(name):
    ids = run("xdotool", "search", "--name", f"^{re.escape(name)}$").split()
    return ids[0] if ids else None


def geometry(window_id, env=None):
    """Position and size of a window as X has it: (x, y, width, height, mapped); `env` names another X display
    than this process's own (DISPLAY)."""
    info = run("xwininfo", "-id", str(window_id), env=env)
    value = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"),
            "IsViewable" in info)


class MapEvents:
    """Records when X maps and unmaps a window, as X reports it (xev), however briefly it happens: `events`
    in order, `timed` as (event, time.monotonic() when it was read). `env`: as for geometry()."""

    def __init__(self, window, env=None):
        self.events = []
        self.timed = []
        self.process = subprocess.Popen(["stdbuf", "-oL", "xev", "-id", str(window), "-event", "structure"],
                                        stdout=subprocess.PIPE, text=True, env=env)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        time.sleep(0.3)  # xev has selected the events

    def _read(self):
        for line in self.process.stdout:
            kind = line.split(" ", 1)[0]
            if kind in ("MapNotify", "UnmapNotify"):
                self.events.append(kind)
                self.timed.append((kind, time.monotonic()))

    def stop(self):
        self.process.kill()
        self.process.wait()
        self.reader.join(5)
        self.process.stdout.close()
        return list(self.events)

    def maps_between(self, start, end=float("inf")):
        """The times at which the window was mapped from `start` to `end` (time.monotonic())."""
        return [at for kind, at in self.timed if kind == "MapNotify" and start <= at < end]


def give_to_nobody(path):
    """Hands a folder made by the test to the user `nobody`, and opens the folders above it to everyone."""
    import pwd
    nobody = pwd.getpwnam("nobody")
    os.chown(path, nobody.pw_uid, nobody.pw_gid)
    parent = os.path.dirname(path)
    while parent not in ("/", ""):
        os.chmod(parent, os.stat(parent).st_mode | 0o011)  # may be passed through, not listed
        parent = os.path.dirname(parent)


class Quorp:
    """One copy of the program, copied into a folder of its own so that its files land there."""

    def __init__(self, folder=None, runtime=None, env=None, prefix=None, as_user=False):
        """`as_user`: run as an ordinary user even when the test runs as root (who may write everywhere);
        the program's folder and runtime folder then belong to `nobody`, and the program runs as it."""
        self.folder = folder or tempfile.mkdtemp(prefix="quorp-e2e-")
        self.runtime = runtime or tempfile.mkdtemp(prefix="quorp-run-")
        os.chmod(self.runtime, 0o700)
        self.binary = os.path.join(self.folder, "quorp")
        if not os.path.exists(self.binary):
            shutil.copy2(BINARY, self.binary)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, QT_QPA_PLATFORM="xcb")
        self.env.update(env or {})
        self.prefix = prefix or []
        if as_user and os.geteuid() == 0:
            for path in (self.folder, self.runtime):
                give_to_nobody(path)
            self.env["HOME"] = self.runtime
            self.env.pop("PULSE_SERVER", None)  # the sound server is root's: this copy speaks silently
            self.prefix = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + self.prefix
        self.process = None

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self, *args):
        self.log = open(self.path("e2e-output.log"), "ab")
        self.process = subprocess.Popen(self.prefix + [self.binary, *args], env=self.env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        return self

    def command(self, *args, timeout=30):
        """Runs the program once more, as a second start beside this copy, and returns its completed process
        (exit status, standard error)."""
        return subprocess.run(self.prefix + [self.binary, *args], env=self.env, capture_output=True, text=True,
                              timeout=timeout)

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def wait_for_tray(self, timeout=20):
        wait_until(lambda: tray_holds_icon_of(self.process.pid), timeout, "the tray icon")

    def start_and_hear_greeting(self):
        """Starts the program and waits for its tray icon and, where there is sound, for its greeting to be
        over: on a busy machine the greeting can start well after the icon shows, and would otherwise be taken
        for the first thing a test listens for."""
        if not os.environ.get("PULSE_SERVER"):
            self.start().wait_for_tray()
            return self
        with Recording(os.path.join(self.runtime, "greeting.raw")) as sound:
            self.start().wait_for_tray()
            sound.heard()
        return self

    def terminate(self, timeout=30):
        if self.alive():
            self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(timeout)
        self.log.close()
        return code

    def kill(self):
        if self.alive():
            self.process.kill()
            self.process.wait()
        if self.process is not None:
            self.log.close()


def keys(*names):
    """Presses keys on the focused window, one after another."""
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def clipboard():
    return subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True).stdout


def memory_kb(pid, field):
    """A memory figure of a process from /proc, in kB: "VmRSS" (resident now) or "VmHWM" (resident at peak)."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise AssertionError(f"no {field}")


def spoken_seconds(text):
    """How long espeak-ng itself takes to say a text, for comparing lengths heard."""
    with tempfile.NamedTemporaryFile(suffix=".wav") as wav:
        subprocess.run(["espeak-ng", "-v", "en-us", "-w", wav.name, text], check=True)
        return (os.path.getsize(wav.name) - 44) / 2 / 22050


class Recording:
    """Records what the test desktop's sound sink plays, as 16-bit mono samples."""

    RATE = 22050

    def __init__(self, path):
        self.path = path
        self.process = None

    def __enter__(self):
        sink = os.environ.get("QUORP_SINK", "quorp_sink")
        self.process = subprocess.Popen(
            ["parecord", f"--device={sink}.monitor", "--raw", "--format=s16le", f"--rate={self.RATE}",
             "--channels=1", "--latency-msec=10", self.path])
        # Nothing we want to hear may start before the recorder does: on a busy machine it can take a second
        # or more to connect. The sink's monitor sends silence all the time, so its first samples say it runs.
        wait_until(lambda: os.path.exists(self.path) and os.path.getsize(self.path) > 0, 20,
                   "the recorder to start")
        self.started = time.monotonic() - os.path.getsize(self.path) / 2 / self.RATE
        return self

    def __exit__(self, *exc):
        self.process.send_signal(signal.SIGINT)
        self.process.wait(10)

    def now(self):
        """Seconds into the recording, give or take the recorder's start (a little less than this)."""
        return time.monotonic() - self.started

    def heard(self, timeout=60, quiet=1.5):
        """Waits until something was heard and then `quiet` seconds of silence; the span heard, in seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.5)
            recorded = os.path.getsize(self.path) / 2 / self.RATE
            bursts = self.bursts()
            if bursts and recorded - bursts[-1][1] >= quiet:
                return bursts[-1][1] - bursts[0][0]
        raise AssertionError(f"nothing heard, or no end to it, within {timeout} s")

    # The longest silence one utterance may hold: espeak-ng pauses about 0.3 s between sentences, and on a
    # busy machine the sound may come late by a little more. Separate utterances the tests count are seconds
    # apart.
    UTTERANCE_GAP_MS = 700

    def utterances(self):
        """What was said, as (start, end) seconds of each utterance: stretches of sound, a silence inside one
        utterance included."""
        return self.bursts(gap_ms=self.UTTERANCE_GAP_MS)

    def bursts(self, window_ms=10, threshold=300, gap_ms=250):
        """Stretches of sound, as (start, end) seconds; pauses shorter than gap_ms belong to one stretch."""
        import array
        samples = array.array("h")
        with open(self.path, "rb") as raw:
            data = raw.read()
        samples.frombytes(data[: len(data) // 2 * 2])
        step = self.RATE * window_ms // 1000
        loud = []
        for start in range(0, len(samples) - step, step):
            chunk = samples[start:start + step]
            rms = (sum(s * s for s in chunk) / len(chunk)) ** 0.5
            loud.append(rms > threshold)
        found, begin, quiet = [], None, 0
        for index, is_loud in enumerate(loud):
            if is_loud:
                if begin is None:
                    begin = index
                quiet = 0
            elif begin is not None:
                quiet += 1
                if quiet * window_ms >= gap_ms:
                    found.append((begin * window_ms / 1000, (index - quiet + 1) * window_ms / 1000))
                    begin, quiet = None, 0
        if begin is not None:
            found.append((begin * window_ms / 1000, (len(loud) - quiet) * window_ms / 1000))
        return found


class AccessibilityBus:
    """A session bus of its own on which the program offers its windows to screen readers (AT-SPI), read
    through the system's Python (tests/e2e/accessible.py). Give `env` to the program."""

    READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "accessible.py")

    def __enter__(self):
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = self.daemon.stdout.readline().strip()
        self.env = {"DBUS_SESSION_BUS_ADDRESS": address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        return self

    def __exit__(self, *exc):
        self.daemon.terminate()
        self.daemon.wait()

    def _reader(self, *args):
        return subprocess.run(["/usr/bin/python3", self.READER, *args], env=dict(os.environ, **self.env),
                              capture_output=True, text=True, timeout=60)

    def names(self, pid):
        """Every accessible object's name, with whether it shows (a name may stand more than once)."""
        result = self._reader("names", str(pid))
        return [(name, showing == "1") for name, _, showing in
                (line.rpartition("\t") for line in result.stdout.splitlines())]

    def showing(self, pid):
        return {name for name, shows in self.names(pid) if shows}

    def focus(self, pid, name):
        return self._reader("focus", str(pid), name).returncode == 0
