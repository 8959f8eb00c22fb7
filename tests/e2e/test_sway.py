"""The real program in a Wayland session: a headless sway with Xwayland, QT_QPA_PLATFORM left unset so that
the program makes its own choice (the X platform through Xwayland, its character an override-redirect X
window). It runs as the compositor's user (`nobody` under root), without a sound server of its own (it then
speaks silently): what it says is judged by its character window being mapped.

    corner placement, the focus left with the native window, the character not made a tiled window
    idle time from the compositor: no random phrase while keys are typed, one once they stop
    a native window's title announced, an unlisted one not
    a native full-screen window holding a random phrase back until it leaves full screen
"""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from headless_sway import HeadlessSway
from quorp_desktop import MapEvents, Quorp, geometry, main, run, wait_until

GREETING = b"Good morning! I am the Quorp, and I am going to keep talking for a little while now, so look at me."
OUTPUT = (1024, 768)  # sway's headless output (headless_sway.CONFIG)
TASKBAR_ROOM = 28  # left free below a lower corner, as on X11
TYPED = "the quick brown fox jumps over the lazy dog " * 2 + "and so on, and on"  # 105 keys
SWAYBAR = "bar {\n  position bottom\n  status_command echo\n  tray_output *\n}\n"
QUIET = "[Quorp Settings]\r\nQuorpOn=OFF\r\nTimeAnnounce=OFF\r\nSpeakWindows=OFF\r\n"


def character_window(pid):
    for window in run("xdotool", "search", "--pid", str(pid)).split():
        if run("xdotool", "getwindowname", window).strip() == "Quorp":
            return window
    return None


class Sway(unittest.TestCase):
    def setUp(self):
        if not shutil.which("sway") or not shutil.which("Xwayland"):
            self.skipTest("sway or Xwayland is not installed")
        self.started = time.monotonic()

    def session(self, **options):
        """A sway session of the test's own, with Xwayland."""
        self.sway = HeadlessSway(xwayland=True, **options).start()
        self.addCleanup(self.sway.stop)
        # The X tools of the test (xdotool, xwininfo, xev) look at sway's Xwayland.
        saved = {name: os.environ.get(name) for name in ("DISPLAY", "XAUTHORITY")}
        os.environ["DISPLAY"] = self.sway.x_display()
        os.environ.pop("XAUTHORITY", None)
        self.addCleanup(lambda: [os.environ.pop(name, None) if value is None else os.environ.update({name: value})
                                 for name, value in saved.items()])

    def tearDown(self):
        print(f"\n{self.id().rsplit('.', 1)[-1]}: {time.monotonic() - self.started:.1f} s", flush=True)

    def program(self, settings, greeting=b"Hi.", files=()):
        """The program in the sway session, as its user, with the session's variables and nothing that would
        choose the platform for it, and `files` (name, content) in its folder; started, its character window
        once the greeting has mapped it."""
        program = Quorp(runtime=self.sway.runtime, as_user=True)
        for name in ("QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "PULSE_SERVER"):
            program.env.pop(name, None)
        program.env.update(self.sway.env)
        with open(program.path("quorp.ini"), "w") as ini:
            ini.write(settings)
        with open(program.path("phrases.phraseFile"), "wb") as phrases:
            phrases.write(b"PHRASES\r\nHELLO\r\n" + greeting + b"\r\nGOODBYE\r\nBye.\r\n"
                          b"PAUSE\r\nWhat a fine day for a little chat, is it not?\r\n")
        for name, content in files:
            with open(program.path(name), "wb") as file:
                file.write(content)
        self.addCleanup(program.kill)
        program.start()

        def shown():
            window = character_window(program.process.pid)
            return window if window and geometry(window)[4] else None
        return program, wait_until(shown, 60, "the character greeting")

    def terminal(self, title, *command):
        """A native Wayland window (foot) with that title, once sway lists it; its tree node."""
        self.sway.spawn("foot", "--title", title, *command)
        return wait_until(lambda: [node for node in self.sway.windows() if node.get("name") == title], 30,
                          f"the window {title!r}")[0]

    def focused(self):
        return [node for node in self.sway.windows() if node.get("focused")]

    def test_character_at_its_corner_without_the_focus_and_not_tiled(self):
        self.session()
        typed = os.path.join(self.sway.runtime, "typed")
        editor = self.terminal("Editor", "sh", "-c", f"cat > {typed}")
        self.assertEqual([node["id"] for node in self.focused()], [editor["id"]])
        program, window = self.program("[Screen Position]\r\nQuorpPos=LOWERRIGHT\r\n", GREETING)

        x, y, width, height, _ = geometry(window)
        self.assertEqual((width, height), (82, 59))
        self.assertEqual((x, y), (OUTPUT[0] - width, OUTPUT[1] - height - TASKBAR_ROOM))
        # Not one of sway's windows (tiled or floating), and the native window keeps the focus: keys typed
        # now reach it. (wtype may lose the first key of a run: the text is looked for without it.)
        self.assertEqual([node for node in self.sway.windows() if node.get("pid") == program.process.pid], [])
        self.assertEqual([node["id"] for node in self.focused()], [editor["id"]])
        self.sway.run("wtype", "xxtyped while it speaks\n")

        # What a person sees: the character's face in that corner of the output, over the terminal.
        shot = os.path.join(tempfile.mkdtemp(prefix="quorp-shot-"), "sway.png")
        grim = subprocess.run(["grim", "-g", f"{x},{y} {width}x{height}", shot],
                              env=dict(os.environ, WAYLAND_DISPLAY=self.sway.socket), capture_output=True)
        self.assertEqual(grim.returncode, 0, grim.stderr)
        print(f"\nthe character on sway: {shot}", flush=True)
        self.assertGreater(int(run("identify", "-format", "%k", shot) or 0), 50, "the corner shows a picture")
        self.assertTrue(geometry(window)[4], "the greeting is still being spoken")

        wait_until(lambda: not geometry(window)[4], 60, "the character to hide after the greeting")
        wait_until(lambda: os.path.exists(typed) and b"typed while it speaks\n" in open(typed, "rb").read(), 10,
                   "the keys typed during the greeting in the terminal")
        self.assertEqual([node["id"] for node in self.focused()], [editor["id"]])
        self.assertTrue(program.alive())

    def test_no_random_phrase_while_keys_are_typed_one_once_they_stop(self):
        self.session()
        self.terminal("Typist", "sh", "-c", "cat > /dev/null")
        program, window = self.program(QUIET.replace("QuorpOn=OFF", "QuorpOn=ON") +
                                       "IdleOn=ON\r\nIdleTime=1 Minute\r\n")
        wait_until(lambda: not geometry(window)[4], 60, "the greeting to end")
        watch = MapEvents(window)
        self.addCleanup(watch.stop)
        # A key every 0.7 s for some 75 s, one wtype run: a phrase would be due a minute after the greeting.
        typing_from = time.monotonic()
        typist = self.sway.spawn("wtype", "-d", "700", TYPED)
        wait_until(lambda: typist.poll() is not None, 200, "the typing to end", interval=0.5)
        typed_until = time.monotonic()
        self.assertEqual(typist.returncode, 0)
        self.assertGreater(typed_until - typing_from, 70)
        self.assertEqual(watch.maps_between(0, typed_until), [], "a random phrase while keys were typed")
        wait_until(lambda: watch.maps_between(typed_until), 120, "a random phrase once the keys stopped",
                   interval=0.5)
        print(f"\nphrase {watch.maps_between(typed_until)[0] - typed_until:.1f} s after the last key", flush=True)
        self.assertFalse(os.path.exists(program.path("quorperr.log")), "no idle time")

    def test_a_listed_native_window_is_announced_an_unlisted_one_is_not(self):
        self.session()
        program, window = self.program(QUIET.replace("SpeakWindows=OFF", "SpeakWindows=ON"),
                                       files=[("QuorpWin.CfgFile", b'"Quorp Test Notes"\r\n')])
        # The control first: an unlisted title leaves the character hidden.
        wait_until(lambda: not geometry(window)[4], 60, "the greeting to end")
        watch = MapEvents(window)
        self.addCleanup(watch.stop)
        self.terminal("Quorp Test Notes, unlisted")
        time.sleep(8)
        self.assertEqual(watch.events, [], "an unlisted window announced")
        opened = time.monotonic()
        self.terminal("Quorp Test Notes")
        wait_until(lambda: watch.maps_between(opened), 30, "the listed window announced")
        print(f"\nannounced {watch.maps_between(opened)[0] - opened:.1f} s after the window opened", flush=True)

    def test_a_native_full_screen_window_holds_a_random_phrase_back(self):
        self.session()
        self.terminal("Film")
        program, window = self.program(QUIET.replace("QuorpOn=OFF", "QuorpOn=ON") +
                                       "IdleOn=OFF\r\nIdleTime=1 Minute\r\nQuietWhenBusy=ON\r\n")
        started = time.monotonic()  # the first phrase falls due about a minute from here
        self.sway.command('[title="^Film$"] fullscreen enable')
        self.assertTrue([node for node in self.sway.windows() if node.get("name") == "Film"][0]["fullscreen_mode"])
        wait_until(lambda: not geometry(window)[4], 60, "the greeting to end")
        watch = MapEvents(window)
        self.addCleanup(watch.stop)
        # Due at about 60 s, the phrase waits (at most a minute more) while the film is in front.
        time.sleep(max(0.0, 100 - (time.monotonic() - started)))
        self.sway.command('[title="^Film$"] fullscreen disable')
        left = time.monotonic()
        self.assertEqual(watch.maps_between(0, left), [], "a random phrase over the full-screen window")
        wait_until(lambda: watch.maps_between(left), 90, "the random phrase once the film left full screen",
                   interval=0.5)
        print(f"\nphrase {watch.maps_between(left)[0] - left:.1f} s after full screen ended", flush=True)

    def test_the_menu_opens_when_swaybar_asks_for_it(self):
        # swaybar is the tray host (and the StatusNotifierWatcher) on the session's bus; it draws the icon and,
        # on a right click, asks the item for its menu with ContextMenu(x, y) (it shows no exported menu).
        # The seat has no pointer here, so the test sends what swaybar sends on that click.
        self.session(session_bus=True, extra_config=SWAYBAR)
        program, window = self.program(QUIET)

        def registered():
            reply = self.sway.run("dbus-send", "--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher",
                                  "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                                  "string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems")
            return re.findall(r'string "([^"/]+)(/[^"]*)"', reply.stdout.decode())
        (service, path), = wait_until(registered, 30, "the icon in swaybar's tray")
        owner = self.sway.run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                              "org.freedesktop.DBus.GetConnectionUnixProcessID", f"string:{service}")
        self.assertIn(f"uint32 {program.process.pid}", owner.stdout.decode())
        wait_until(lambda: not geometry(window)[4], 60, "the greeting to end")

        def visible():
            return set(run("xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid)).split())
        before = visible()
        asked = self.sway.run("dbus-send", "--session", "--print-reply", f"--dest={service}", path,
                              "org.kde.StatusNotifierItem.ContextMenu", "int32:1010", "int32:750")
        self.assertEqual(asked.returncode, 0, asked.stderr)
        menu, = wait_until(lambda: visible() - before, 20, "the tray menu")
        x, y, width, height, _ = geometry(menu)
        print(f"\nthe menu at {x},{y} {width}x{height}", flush=True)
        self.assertTrue(0 <= x and x + width <= OUTPUT[0] and 0 <= y and y + height <= OUTPUT[1], (x, y))
        self.assertGreater(height, 100, "a menu of several entries")
        self.assertTrue(program.alive())


if __name__ == "__main__":
    main()
