"""Wayland desktops for the end-to-end tests, started headless by the test itself: GNOME's compositor (mutter)
and KDE's (kwin_wayland), each with Xwayland for X clients, in a runtime folder and on a session bus of its
own. The programs a test starts reach the desktop through `desktop.env`.

    with GnomeDesktop() as desktop:             # or KdeDesktop(); raises CompositorUnavailable when the
        desktop.run("xdotool", "search", ...)   # compositor does not start on this machine

Both run as whoever runs the test (root in CI): neither refuses root. The session command each compositor
starts writes the environment it hands to its clients (DISPLAY, WAYLAND_DISPLAY, XAUTHORITY) to a file; that
is how the test learns which X display Xwayland took. The compositor ends with that command."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 1280, 800
START_TIMEOUT = 90  # seconds; a compositor with Xwayland takes a few on an idle machine, far more at load 10


class CompositorUnavailable(Exception):
    """The compositor could not start here (missing, or refused by the machine); says why."""


def _wait(predicate, timeout, interval=0.2):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    return predicate()


class WaylandDesktop:
    name = ""
    session_type = "wayland"
    current_desktop = ""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix=f"quorp-{self.name.lower()}-")
        self.runtime = os.path.join(self.folder, "runtime")
        self.home = os.path.join(self.folder, "home")
        os.mkdir(self.runtime, 0o700)
        os.mkdir(self.home, 0o700)
        self.bus = self.compositor = None
        self.log_path = os.path.join(self.folder, "compositor.log")

    # What the compositor needs besides its command line, and its command line around the session command.
    def compositor_env(self):
        return {}

    def command(self, session):
        raise NotImplementedError

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def base_env(self):
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "PULSE_SERVER",
                              "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP")}
        env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   XDG_STATE_HOME=os.path.join(self.home, ".local", "state"),
                   XDG_SESSION_TYPE=self.session_type, XDG_CURRENT_DESKTOP=self.current_desktop)
        return env

    def start(self):
        env = self.base_env()
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        if not env["DBUS_SESSION_BUS_ADDRESS"]:
            raise CompositorUnavailable("the session bus did not start")
        # The session command: writes what the compositor gives its clients, then stays as long as the test.
        handed = os.path.join(self.folder, "session.env")
        session = os.path.join(self.folder, "session.sh")
        with open(session, "w") as script:
            script.write(f"#!/bin/sh\nenv -0 > '{handed}.part' && mv '{handed}.part' '{handed}'\n"
                         "exec sleep 100000\n")
        os.chmod(session, 0o755)
        env.update(self.compositor_env())
        with open(self.log_path, "wb") as log:
            try:
                self.compositor = subprocess.Popen(self.command(session), env=env, stdout=log,
                                                   stderr=subprocess.STDOUT, start_new_session=True)
            except OSError as error:
                raise CompositorUnavailable(f"{self.name} cannot be run: {error}")
        if not _wait(lambda: os.path.exists(handed) or self.compositor.poll() is not None, START_TIMEOUT):
            raise CompositorUnavailable(f"{self.name} started no session within {START_TIMEOUT} s: {self.log()}")
        if not os.path.exists(handed):
            raise CompositorUnavailable(f"{self.name} ended with {self.compositor.returncode}: {self.log()}")
        with open(handed) as given:
            session_env = dict(item.split("=", 1) for item in given.read().split("\0") if "=" in item)
        self.env = env
        for key in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
            if session_env.get(key):
                self.env[key] = session_env[key]
        for key in self.compositor_env():
            self.env.pop(key, None)
        if not self.env.get("DISPLAY"):
            raise CompositorUnavailable(f"{self.name} started no Xwayland: {self.log()}")
        if not _wait(lambda: subprocess.run(["xdpyinfo"], env=self.env, capture_output=True).returncode == 0,
                     START_TIMEOUT):
            raise CompositorUnavailable(f"Xwayland on {self.env['DISPLAY']} does not answer: {self.log()}")

    def stop(self):
        if self.compositor is not None and self.compositor.poll() is None:
            # The compositor leads a process group of its own: Xwayland and the session command go with it.
            os.killpg(self.compositor.pid, signal.SIGTERM)
            try:
                self.compositor.wait(30)
            except subprocess.TimeoutExpired:
                os.killpg(self.compositor.pid, signal.SIGKILL)
                self.compositor.wait()
        if self.compositor is not None:
            try:
                os.killpg(self.compositor.pid, signal.SIGKILL)  # whatever of the group outlived it
            except ProcessLookupError:
                pass
        if self.bus is not None:
            self.bus.terminate()
            self.bus.wait()
            self.bus.stdout.close()
        self.bus = self.compositor = None
        self.cleanup()

    def cleanup(self):
        """Removes what the compositor needed only while it ran; the log and the pictures stay."""

    def log(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode(errors="replace")[-2000:]

    # Reading the X side (Xwayland) as the end-to-end tests on X11 do.
    def run(self, *command):
        return subprocess.run(command, env=self.env, capture_output=True, text=True).stdout

    def screen_size(self):
        width, height = self.run("xdpyinfo").split("dimensions:")[1].split()[0].split("x")
        return int(width), int(height)

    def windows_of(self, pid):
        return self.run("xdotool", "search", "--pid", str(pid)).split()

    def window_named(self, pid, name):
        for window in self.windows_of(pid):
            if self.run("xdotool", "getwindowname", window).strip() == name:
                return window
        return None

    def window_info(self, window):
        """What X says of a window: position, size, whether it shows and whether it bypasses the window
        manager (override-redirect)."""
        info = self.run("xwininfo", "-id", str(window))
        if not info:
            return None
        value = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
        return {"x": value("Absolute upper-left X"), "y": value("Absolute upper-left Y"),
                "width": value("Width"), "height": value("Height"), "viewable": "IsViewable" in info,
                "override_redirect": "Override Redirect State: yes" in info}

    def x_focus(self):
        """The X input focus as a window id (decimal), or "" when X has none to give (a Wayland window
        holds the keyboard)."""
        return self.run("xdotool", "getwindowfocus").strip()

    def window_picture(self, window, path):
        """The window's content as X has it, written to `path`; the number of its colours."""
        subprocess.run(["import", "-window", str(window), path], env=self.env, check=True, capture_output=True)
        return int(self.run("identify", "-format", "%k", path) or 0)

    def screenshot(self, path):
        """A picture of what the compositor shows, written to `path`; None where this compositor offers the
        tests no way to take one."""
        return None

    def focus_holder(self):
        return FocusHolder(self)


class GnomeDesktop(WaylandDesktop):
    """mutter --headless with one virtual monitor: GNOME's compositor without its shell. It starts Xwayland
    at once and ends with the session command."""
    name = "GNOME"
    current_desktop = "GNOME"

    def command(self, session):
        if not shutil.which("mutter"):
            raise CompositorUnavailable("mutter is not installed")
        return ["mutter", "--headless", "--wayland", "--virtual-monitor", f"{WIDTH}x{HEIGHT}",
                "--wayland-display", "quorp-gnome", "--", session]


class KdeDesktop(WaylandDesktop):
    """kwin_wayland on a virtual framebuffer with a rootless Xwayland. Debian gives kwin_wayland a file
    capability (CAP_SYS_RESOURCE) that a container may hold back, in which case the kernel refuses to run
    it at all; a copy without the capability runs, with the same plugins and data."""
    name = "KDE"
    current_desktop = "KDE"

    def compositor_env(self):
        # The screenshot interface otherwise serves only programs whose desktop entry allows it; no crash
        # handler.
        return {"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1", "KDE_DEBUG": "1"}

    def command(self, session):
        installed = shutil.which("kwin_wayland")
        if not installed:
            raise CompositorUnavailable("kwin_wayland is not installed")
        binary = os.path.join(self.folder, "kwin_wayland")
        shutil.copyfile(installed, binary)
        os.chmod(binary, 0o755)
        return [binary, "--virtual", "--xwayland", "--width", str(WIDTH), "--height", str(HEIGHT),
                "--socket", "quorp-kde", "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities",
                "--exit-with-session", session]

    def cleanup(self):
        binary = os.path.join(self.folder, "kwin_wayland")
        if os.path.exists(binary):
            os.remove(binary)

    def screenshot(self, path):
        result = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "kwin_screenshot.py"), path],
                                env=self.env, capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise AssertionError(f"KWin took no screenshot: {result.stderr[-1000:]}")
        return path


class FocusHolder:
    """A native Wayland window (FocusWindow.cpp, under Qt's Wayland platform) that tells when the compositor
    makes it the active window and when it takes that away."""

    BINARY = os.environ.get("QUORP_FOCUS_WINDOW",
                            os.path.join(os.path.dirname(os.environ.get("QUORP_BINARY", os.path.join(
                                HERE, "..", "..", "build", "quorp"))), "tests", "e2e", "quorp_focus_window"))

    def __init__(self, desktop):
        self.path = os.path.join(desktop.folder, f"focus-{time.monotonic_ns()}.txt")
        env = dict(desktop.env, QT_QPA_PLATFORM="wayland")
        env.pop("DISPLAY")  # a Wayland client only
        with open(self.path, "wb") as report:
            self.process = subprocess.Popen([self.BINARY], env=env, stdout=report, stderr=subprocess.DEVNULL)

    def reports(self):
        with open(self.path) as report:
            return report.read().split()

    def has_focus(self):
        return self.reports()[-1:] == ["in"]

    def settled(self, quiet=2.0, timeout=60):
        """Waits until the window holds the focus and its reports have stayed the same for `quiet` seconds
        (a compositor may take the focus away and give it back once while it settles a new window); the
        reports so far."""
        deadline = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while True:
            now = self.reports()
            if now != last:
                last, since = now, time.monotonic()
            elif self.has_focus() and time.monotonic() - since >= quiet:
                return now
            if time.monotonic() > deadline:
                raise AssertionError(f"the native window did not settle with the focus: {now}")
            time.sleep(0.1)

    def close(self):
        self.process.terminate()
        self.process.wait(30)
