"""The real program in a Wayland session: a headless sway with Xwayland, QT_QPA_PLATFORM left unset so that
the program makes its own choice (the X platform through Xwayland, its character an override-redirect X
window). It runs as the compositor's user (`nobody` under root), without a sound server of its own (it then
speaks silently): what it says is judged by its character window being mapped.

    corner placement, the focus left with the native window, the character not made a tiled window
    idle time from the compositor: no random phrase while keys are typed, one once they stop
    a native full-screen window holding a random phrase back until it leaves full screen
    a native window's title announced, an unlisted one not
    the tray menu on swaybar

The two waits for a random phrase run side by side, each in a sway session of its own.
"""
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

from headless_sway import HeadlessSway
from quorp_desktop import QUIET_HOUR_START, MapEvents, Quorp, clock_from, geometry, main, run, wait_until

GREETING = b"Good morning! I am the Quorp, and I am going to keep talking for a little while now, so look at me."
OUTPUT = (1024, 768)  # sway's headless output (headless_sway.CONFIG)
TASKBAR_ROOM = 28  # left free below a lower corner, as on X11
TYPED = "the quick brown fox jumps over the lazy dog " * 2 + "and so on, and on"  # 105 keys
SWAYBAR = "bar {\n  position bottom\n  status_command echo\n  tray_output *\n}\n"
QUIET = "[Quorp Settings]\r\nQuorpOn=OFF\r\nTimeAnnounce=OFF\r\nSpeakWindows=OFF\r\n"
RANDOM_PHRASES = QUIET.replace("QuorpOn=OFF", "QuorpOn=ON") + "IdleTime=1 Minute\r\n"


class Session:
    """A headless sway with Xwayland for one test, ended by the test's cleanup, and the program in it. The
    test's X tools (xdotool, xwininfo, xev) reach its Xwayland through `x_env`."""

    def __init__(self, test, **options):
        self.test = test
        self.sway = HeadlessSway(xwayland=True, **options).start()
        test.addCleanup(self.sway.stop)
        self.x_env = dict(os.environ, DISPLAY=self.sway.x_display())
        self.x_env.pop("XAUTHORITY", None)

    def run(self, *command):
        return run(*command, env=self.x_env)

    def geometry(self, window):
        return geometry(window, env=self.x_env)

    def shown(self, window):
        return self.geometry(window)[4]

    def watch(self, window):
        """The maps of the character window from now on (MapEvents)."""
        watch = MapEvents(window, env=self.x_env)
        self.test.addCleanup(watch.stop)
        return watch

    def character_window(self, pid):
        for window in self.run("xdotool", "search", "--pid", str(pid)).split():
            if self.run("xdotool", "getwindowname", window).strip() == "Quorp":
                return window
        return None

    def program(self, settings, greeting=b"Hi.", files=()):
        """The program in the session, as its user, with the session's variables and nothing that would
        choose the platform for it, and `files` (name, content) in its folder; started, and its character
        window once the greeting has mapped it."""
        program = Quorp(runtime=self.sway.runtime, as_user=True)
        for name in ("QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "PULSE_SERVER"):
            program.env.pop(name, None)
        program.env.update(self.sway.env)
        # No hold-back of the scheduler's in the way. The clock is set after the change of user: a faked
        # clock in root's setpriv would hand the program root's shared memory, which it may not open.
        program.prefix += ["env", *(f"{name}={value}" for name, value in clock_from(QUIET_HOUR_START).items())]
        with open(program.path("quorp.ini"), "w") as ini:
            ini.write(settings)
        with open(program.path("phrases.phraseFile"), "wb") as phrases:
            phrases.write(b"PHRASES\r\nHELLO\r\n" + greeting + b"\r\nGOODBYE\r\nBye.\r\n"
                          b"PAUSE\r\nWhat a fine day for a little chat, is it not?\r\n")
        for name, content in files:
            with open(program.path(name), "wb") as file:
                file.write(content)
        self.test.addCleanup(program.kill)
        program.start()

        def shown():
            window = self.character_window(program.process.pid)
            return window if window and self.shown(window) else None
        return program, wait_until(shown, 60, "the character greeting")

    def after_greeting(self, window):
        wait_until(lambda: not self.shown(window), 60, "the greeting to end")
        return self.watch(window)

    def terminal(self, title, *command):
        """A native Wayland window (foot) with that title, once sway lists it; its tree node."""
        self.sway.spawn("foot", "--title", title, *command)
        return wait_until(lambda: self.window(title), 30, f"the window {title!r}")

    def window(self, title):
        found = [node for node in self.sway.windows() if node.get("name") == title]
        return found[0] if found else None

    def focused(self):
        return [node["id"] for node in self.sway.windows() if node.get("focused")]


def timed(name, scenario):
    """Runs a scenario and prints how long it took."""
    started = time.monotonic()
    try:
        scenario()
    finally:
        print(f"\n{name}: {time.monotonic() - started:.1f} s", flush=True)


class Sway(unittest.TestCase):
    def setUp(self):
        if not shutil.which("sway") or not shutil.which("Xwayland"):
            self.skipTest("sway or Xwayland is not installed")

    def run(self, result=None):
        started = time.monotonic()
        try:
            return super().run(result)
        finally:
            print(f"\n{self.id().rsplit('.', 1)[-1]}: {time.monotonic() - started:.1f} s", flush=True)

    def test_character_at_its_corner_without_the_focus_and_not_tiled(self):
        session = Session(self)
        typed = os.path.join(session.sway.runtime, "typed")
        editor = session.terminal("Editor", "sh", "-c", f"cat > {typed}")
        self.assertEqual(session.focused(), [editor["id"]])
        program, window = session.program("[Screen Position]\r\nQuorpPos=LOWERRIGHT\r\n", GREETING)

        x, y, width, height, _ = session.geometry(window)
        self.assertEqual((width, height), (82, 59))
        self.assertEqual((x, y), (OUTPUT[0] - width, OUTPUT[1] - height - TASKBAR_ROOM))
        # Not one of sway's windows (tiled or floating), and the native window keeps the focus: keys typed
        # now reach it. (wtype may lose the first key of a run: the text is looked for without it.)
        self.assertEqual([node for node in session.sway.windows() if node.get("pid") == program.process.pid], [])
        self.assertEqual(session.focused(), [editor["id"]])
        session.sway.run("wtype", "xxtyped while it speaks\n")

        # What a person sees: the character's face in that corner of the output, over the terminal.
        shot = os.path.join(tempfile.mkdtemp(prefix="quorp-shot-"), "sway.png")
        grim = subprocess.run(["grim", "-g", f"{x},{y} {width}x{height}", shot],
                              env=dict(os.environ, WAYLAND_DISPLAY=session.sway.socket), capture_output=True)
        self.assertEqual(grim.returncode, 0, grim.stderr)
        print(f"\nthe character on sway: {shot}", flush=True)
        self.assertGreater(int(run("identify", "-format", "%k", shot) or 0), 50, "the corner shows a picture")
        self.assertTrue(session.shown(window), "the greeting is still being spoken")

        wait_until(lambda: not session.shown(window), 60, "the character to hide after the greeting")
        wait_until(lambda: os.path.exists(typed) and b"typed while it speaks\n" in open(typed, "rb").read(), 10,
                   "the keys typed during the greeting in the terminal")
        self.assertEqual(session.focused(), [editor["id"]])
        self.assertTrue(program.alive())

    def test_idle_time_and_full_screen_hold_random_phrases_back(self):
        # Each waits a minute or two for a random phrase, in a session of its own: side by side.
        scenarios = {"keys typed": self.keys_typed, "full screen": self.full_screen}
        errors = {}

        def attempt(name):
            try:
                timed(name, scenarios[name])
            except BaseException as error:  # reported below, in the test's own thread
                errors[name] = error
        threads = [threading.Thread(target=attempt, args=(name,)) for name in scenarios]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for name in scenarios:
            with self.subTest(name):
                if name in errors:
                    raise errors[name]

    def keys_typed(self):
        """With IdleOn: no random phrase while keys are typed into a native window, one once they stop."""
        session = Session(self)
        session.terminal("Typist", "sh", "-c", "cat > /dev/null")
        program, window = session.program(RANDOM_PHRASES + "IdleOn=ON\r\n")
        watch = session.after_greeting(window)
        # A key every 0.7 s for some 75 s, one wtype run: a phrase would be due a minute after the greeting.
        typing_from = time.monotonic()
        typist = session.sway.spawn("wtype", "-d", "700", TYPED)
        wait_until(lambda: typist.poll() is not None, 200, "the typing to end", interval=0.5)
        typed_until = time.monotonic()
        self.assertEqual(typist.returncode, 0)
        self.assertGreater(typed_until - typing_from, 70)
        self.assertEqual(watch.maps_between(0, typed_until), [], "a random phrase while keys were typed")
        wait_until(lambda: watch.maps_between(typed_until), 120, "a random phrase once the keys stopped",
                   interval=0.5)
        print(f"\nphrase {watch.maps_between(typed_until)[0] - typed_until:.1f} s after the last key", flush=True)
        self.assertFalse(os.path.exists(program.path("quorperr.log")), "no idle time")

    def full_screen(self):
        """With QuietWhenBusy: no random phrase while a native window is full screen, one once it is not."""
        session = Session(self)
        session.terminal("Film")
        program, window = session.program(RANDOM_PHRASES + "IdleOn=OFF\r\nQuietWhenBusy=ON\r\n")
        started = time.monotonic()  # the first phrase falls due about a minute from here
        session.sway.command('[title="^Film$"] fullscreen enable')
        self.assertTrue(session.window("Film")["fullscreen_mode"])
        watch = session.after_greeting(window)
        # Due at about 60 s, the phrase waits (at most a minute more) while the film is in front.
        time.sleep(max(0.0, 100 - (time.monotonic() - started)))
        session.sway.command('[title="^Film$"] fullscreen disable')
        left = time.monotonic()
        self.assertEqual(watch.maps_between(0, left), [], "a random phrase over the full-screen window")
        wait_until(lambda: watch.maps_between(left), 90, "the random phrase once the film left full screen",
                   interval=0.5)
        print(f"\nphrase {watch.maps_between(left)[0] - left:.1f} s after full screen ended", flush=True)
        self.assertTrue(program.alive())

    def test_a_listed_native_window_is_announced_an_unlisted_one_is_not(self):
        session = Session(self)
        _, window = session.program(QUIET.replace("SpeakWindows=OFF", "SpeakWindows=ON"),
                                    files=[("QuorpWin.CfgFile", b'"Quorp Test Notes"\r\n')])
        watch = session.after_greeting(window)
        # The control first: an unlisted title leaves the character hidden.
        session.terminal("Quorp Test Notes, unlisted")
        time.sleep(8)
        self.assertEqual(watch.events, [], "an unlisted window announced")
        opened = time.monotonic()
        session.terminal("Quorp Test Notes")
        wait_until(lambda: watch.maps_between(opened), 30, "the listed window announced")
        print(f"\nannounced {watch.maps_between(opened)[0] - opened:.1f} s after the window opened", flush=True)

    def test_the_menu_opens_when_swaybar_asks_for_it(self):
        # swaybar is the tray host (and the StatusNotifierWatcher) on the session's bus; it draws the icon and,
        # on a right click, asks the item for its menu with ContextMenu(x, y) (it shows no exported menu).
        # The seat has no pointer here, so the test sends what swaybar sends on that click.
        session = Session(self, session_bus=True, extra_config=SWAYBAR)
        program, window = session.program(QUIET)

        def bus(*arguments):
            return session.sway.run("dbus-send", "--session", "--print-reply", *arguments).stdout.decode()

        def registered():
            reply = bus("--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                        "org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierWatcher",
                        "string:RegisteredStatusNotifierItems")
            return re.findall(r'string "([^"/]+)(/[^"]*)"', reply)
        (service, path), = wait_until(registered, 30, "the icon in swaybar's tray")
        owner = bus("--dest=org.freedesktop.DBus", "/", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                    f"string:{service}")
        self.assertIn(f"uint32 {program.process.pid}", owner)
        wait_until(lambda: not session.shown(window), 60, "the greeting to end")

        def visible():
            return set(session.run("xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid)).split())
        before = visible()
        self.assertIn("method return", bus(f"--dest={service}", path, "org.kde.StatusNotifierItem.ContextMenu",
                                           "int32:1010", "int32:750"))
        menu, = wait_until(lambda: visible() - before, 20, "the tray menu")
        x, y, width, height, _ = session.geometry(menu)
        print(f"\nthe menu at {x},{y} {width}x{height}", flush=True)
        self.assertTrue(0 <= x and x + width <= OUTPUT[0] and 0 <= y and y + height <= OUTPUT[1], (x, y))
        self.assertGreater(height, 100, "a menu of several entries")
        self.assertTrue(program.alive())


if __name__ == "__main__":
    main()
