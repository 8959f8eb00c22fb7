"""KWin's windows as the program follows them through a KWin script of its own, on a headless kwin_wayland:
native Wayland windows come and go in the titles with their captions, the program's own windows stay out, a
full-screen window in front makes the user busy, a script left behind by a copy that was killed does not stop
the next, and without KWin there is nothing."""
import json
import os
import signal
import subprocess
import unittest

from quorp_desktop import main, wait_until
from wayland_desktops import CompositorUnavailable, KdeDesktop

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, "..", "..", "build", "tests", "e2e")
PROBE = os.environ.get("QUORP_KWIN_WINDOWS_PROBE", os.path.join(BUILD, "quorp_kwin_windows_probe"))
FOCUS_WINDOW = os.environ.get("QUORP_FOCUS_WINDOW", os.path.join(BUILD, "quorp_focus_window"))
TIMEOUT = 60  # seconds for a window to reach the list, on a machine at load 10


class Probe:
    """The window list as KWinScriptWindowTitles sees it (KWinWindowsProbe.cpp): its last state line."""

    def __init__(self, desktop):
        self.path = os.path.join(desktop.folder, f"probe-{id(self)}.txt")
        with open(self.path, "wb") as out:
            self.process = subprocess.Popen([PROBE], env=desktop.env, stdin=subprocess.PIPE, stdout=out,
                                            stderr=subprocess.DEVNULL)

    def state(self):
        with open(self.path) as out:
            lines = out.read().splitlines()
        return json.loads(lines[-1]) if lines else {"available": False, "busy": False, "titles": []}

    def wait(self, what, predicate):
        return wait_until(lambda: predicate(self.state()), TIMEOUT, f"{what}; last seen {self.state()}")

    def end(self):
        """Ends the probe as the program ends, closing its input."""
        self.process.stdin.close()
        return self.process.wait(30)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Window:
    """A native Wayland window (FocusWindow.cpp) with a title of the test's choice."""

    def __init__(self, desktop, title, *options, app_id="quorp-test-window"):
        env = dict(desktop.env, QT_QPA_PLATFORM="wayland", QT_WAYLAND_SHELL_INTEGRATION="xdg-shell")
        env.pop("DISPLAY")
        self.process = subprocess.Popen([FOCUS_WINDOW, "--title", title, "--app-id", app_id,
                                         *options], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(30)


class KWinWindows(unittest.TestCase):
    def setUp(self):
        self.desktop = KdeDesktop()
        self.addCleanup(self.desktop.stop)
        try:
            self.desktop.start()
        except CompositorUnavailable as reason:
            raise unittest.SkipTest(str(reason))

    def probe(self):
        probe = Probe(self.desktop)
        self.addCleanup(probe.kill)
        return probe

    def window(self, title, *options, **named):
        window = Window(self.desktop, title, *options, **named)
        self.addCleanup(window.close)
        return window

    def test_windows_come_and_go_and_full_screen_in_front_is_busy(self):
        before = self.window("opened before the program")
        probe = self.probe()
        probe.wait("the window opened before", lambda s: s["available"] and "opened before the program" in s["titles"])
        self.assertFalse(probe.state()["busy"])

        own = self.window("the program's own", app_id="quorp")
        later = self.window("opened later")
        probe.wait("the later window", lambda s: "opened later" in s["titles"])
        self.assertNotIn("the program's own", probe.state()["titles"])

        full = self.window("full screen", "--fullscreen")
        probe.wait("the full-screen window in front", lambda s: s["busy"] and "full screen" in s["titles"])
        full.close()
        probe.wait("the full-screen window gone", lambda s: not s["busy"] and "full screen" not in s["titles"])

        later.close()
        probe.wait("the later window gone", lambda s: "opened later" not in s["titles"])
        self.assertIn("opened before the program", probe.state()["titles"])
        before.close()
        own.close()
        self.assertEqual(probe.end(), 0)

    def test_a_script_left_by_a_killed_copy_does_not_stop_the_next_and_kwin_gone_is_unavailable(self):
        self.window("still here")
        first = self.probe()
        first.wait("the window", lambda s: "still here" in s["titles"])
        first.process.send_signal(signal.SIGKILL)  # its script stays loaded in KWin
        first.process.wait()

        second = self.probe()
        second.wait("the window, told the second copy", lambda s: s["available"] and "still here" in s["titles"])
        self.assertEqual(second.end(), 0)
        third = self.probe()
        third.wait("the window, told a copy after one that ended", lambda s: "still here" in s["titles"])

        os.killpg(self.desktop.compositor.pid, signal.SIGTERM)
        third.wait("KWin gone", lambda s: not s["available"] and not s["titles"])


if __name__ == "__main__":
    main()
