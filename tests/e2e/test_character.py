"""The character on the test desktop: it shows at the configured corner in its style's size while it speaks,
on top and with the configured opacity, and is gone when the utterance ends."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from quorp_desktop import (BINARY, MapEvents, Quorp, click_tray_icon, ensure_desktop, geometry, main, run,
                           wait_until)

GREETING = b"Good morning! I am the Quorp, and I am going to keep talking for a little while now, so look at me."


def character_window(pid):
    for window in run("xdotool", "search", "--pid", str(pid)).split():
        if run("xdotool", "getwindowname", window).strip() == "Quorp":
            return window
    return None


def top_level(window):
    """The child of the root window that holds `window` (its window manager frame)."""
    window = hex(int(window, 0))
    while True:
        info = run("xwininfo", "-id", window, "-children")
        parent = info.split("Parent window id:")[1].split()[0]
        if "(the root window)" in info.split("Parent window id:")[1].splitlines()[0]:
            return window
        window = parent


def stacking_order():
    """The root window's children from the top of the stack down."""
    return [line.split()[0] for line in run("xwininfo", "-root", "-children").splitlines()
            if line.strip().startswith("0x")]


def is_above(window, other):
    order = stacking_order()
    return order.index(top_level(window)) < order.index(top_level(other))


def screen_size():
    dimensions = run("xdpyinfo").split("dimensions:")[1].split()[0]
    width, height = dimensions.split("x")
    return int(width), int(height)


class Character(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()

    def speak_with(self, settings, env=None):
        program = Quorp(env=env)
        with open(program.path("quorp.ini"), "w") as ini:
            ini.write(settings)
        with open(program.path("phrases.phraseFile"), "wb") as phrases:
            phrases.write(b"PHRASES\r\nHELLO\r\n" + GREETING + b"\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n")
        self.addCleanup(program.kill)
        return program.start()

    def visible_character(self, program):
        def shown():
            window = character_window(program.process.pid)
            return window if window and geometry(window)[4] else None
        return wait_until(shown, 15, "the character window")

    def check_corner(self, settings, expected_size, corner, env=None, scale=1):
        """The window is at `corner` in X's own pixels; at a scale other than 1 its size and the room left
        for the taskbar grow with the scale (within a pixel of rounding)."""
        program = self.speak_with(settings, env)
        window = self.visible_character(program)
        x, y, width, height, _ = geometry(window)
        self.assertLessEqual(abs(width - expected_size[0] * scale), 1, (width, height))
        self.assertLessEqual(abs(height - expected_size[1] * scale), 1, (width, height))
        screen_width, screen_height = screen_size()
        expected_x = {"left": 0, "right": screen_width - width}[corner[1]]
        expected_y = {"upper": 0, "lower": screen_height - height - 28 * scale}[corner[0]]
        self.assertLessEqual(abs(x - expected_x), 1.5, (x, y))
        self.assertLessEqual(abs(y - expected_y), 1.5, (x, y))
        return program, window

    def test_four_corners_at_every_scale(self):
        # The toolkit's scale factor, and screens of more than 96 dots per inch: with the toolkit's scaling
        # switched off, and with the scale rounded to a whole number.
        scales = [
            ({}, 1),
            ({"QT_SCALE_FACTOR": "1.5"}, 1.5),
            ({"QT_SCALE_FACTOR": "2"}, 2),
            ({"QT_FONT_DPI": "120", "QT_ENABLE_HIGHDPI_SCALING": "0"}, 1),
            ({"QT_FONT_DPI": "144", "QT_SCALE_FACTOR_ROUNDING_POLICY": "Round"}, 2),
        ]
        corners = {"UPPERLEFT": ("upper", "left"), "UPPERRIGHT": ("upper", "right"),
                   "LOWERLEFT": ("lower", "left"), "LOWERRIGHT": ("lower", "right")}
        for env, scale in scales:
            for position, corner in corners.items():
                with self.subTest(env=env, position=position):
                    program, _ = self.check_corner(f"[Screen Position]\nQuorpPos={position}\n", (82, 59),
                                                   corner, env, scale)
                    program.kill()

    def test_big_style_lower_right_on_top_with_opacity_then_hidden(self):
        xterm = subprocess.Popen(["xterm", "-geometry", "160x50+0+0"])
        self.addCleanup(xterm.kill)
        wait_until(lambda: run("xdotool", "search", "--pid", str(xterm.pid)).split(), 10, "the xterm")
        program, window = self.check_corner(
            "[Quorp Style]\nStyle=BIG\nTransparency=200\n[Screen Position]\nQuorpPos=LOWERRIGHT\n",
            (317, 225), ("lower", "right"))
        # On top: above the ordinary window (its window manager frame) in X's stacking order.
        self.assertTrue(is_above(window, run("xdotool", "search", "--pid", str(xterm.pid)).split()[0]))
        opacity = run("xprop", "-id", window, "_NET_WM_WINDOW_OPACITY")
        self.assertIn(str(round(200 / 255 * 0xFFFFFFFF)), opacity)

        # What a person sees: the character's face, not the desktop, in the window's area.
        shot = os.path.join(tempfile.mkdtemp(prefix="quorp-shot-"), "speaking.png")
        x, y, width, height, _ = geometry(window)
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", shot], check=True)
        colours = int(run("identify", "-format", "%k", shot) or 0)
        self.assertGreater(colours, 50, "the window shows a picture")

        wait_until(lambda: not geometry(window)[4], 30, "the character to hide after the greeting")

    def test_normal_style_upper_right_with_caption(self):
        self.check_corner("[Quorp Settings]\nCaptionOn=ON\n[Screen Position]\nQuorpPos=UPPERRIGHT\n",
                          (82, 80), ("upper", "right"))

    def test_pictures_are_drawn_finely_at_twice_the_scale(self):
        # At scale 2 the frames drawn at twice their size are shown pixel for pixel, with sharp outlines:
        # many neighbouring pixels differ by a full step from dark outline to light colour. A frame of the
        # plain size blown up to twice its size spreads each such step over two pixels.
        program = self.speak_with("[Screen Position]\nQuorpPos=UPPERLEFT\n", {"QT_SCALE_FACTOR": "2"})
        window = self.visible_character(program)
        self.assertEqual(geometry(window)[:2], (0, 0))
        width, height = 156, 110  # the 78 x 55 frame
        raw = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+0+0", "-depth", "8",
                              "rgb:-"], capture_output=True, check=True).stdout
        pixel = lambda px, py: raw[3 * (py * width + px):3 * (py * width + px) + 3]
        step = lambda a, b: sum(abs(p - q) for p, q in zip(a, b))
        sharp = sum(1 for py in range(height) for px in range(width - 1)
                    if step(pixel(px, py), pixel(px + 1, py)) > 360)
        # Measured: about 400 such steps in the finer drawing, none in the blown-up one.
        self.assertGreater(sharp, 100, "the picture is the small one blown up")

    def x_window(self, *arguments):
        """A bare window of x_window.py (a desktop window or a popup); its id."""
        helper = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "x_window.py"),
                                   *map(str, arguments)], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

        def close():
            helper.stdin.close()
            helper.wait(5)
            helper.stdout.close()
        self.addCleanup(close)
        return helper.stdout.readline().strip()

    def xterm(self):
        xterm = subprocess.Popen(["xterm", "-geometry", "100x30+0+0"], stderr=subprocess.DEVNULL)
        self.addCleanup(xterm.wait)
        self.addCleanup(xterm.kill)
        return wait_until(lambda: run("xdotool", "search", "--pid", str(xterm.pid)).split(), 10, "the xterm")[0]

    def test_on_top_keeps_the_character_above_windows_raised_while_it_speaks(self):
        terminal = self.xterm()
        window = self.visible_character(self.speak_with("[Quorp Settings]\nQuorpOnTop=ON\n"))
        self.assertTrue(is_above(window, terminal))
        x, y, width, height, _ = geometry(window)
        popup = self.x_window("popup", x, y, width, height)  # raised over the character, like a notification
        wait_until(lambda: is_above(window, popup), 2, "the character to come back over the popup")
        subprocess.run(["xdotool", "windowactivate", "--sync", terminal], check=True)
        time.sleep(0.3)
        self.assertTrue(geometry(window)[4], "the greeting is still being spoken")
        self.assertTrue(is_above(window, terminal) and is_above(window, popup))

    def test_not_on_top_shows_the_character_below_ordinary_windows_above_the_desktop(self):
        desktop = self.x_window("desktop")  # where a desktop shows its icons
        terminal = self.xterm()
        window = self.visible_character(self.speak_with("[Quorp Settings]\nQuorpOnTop=OFF\n"))
        self.assertTrue(is_above(window, desktop), "hidden below the desktop window")
        self.assertTrue(is_above(terminal, window))
        x, y, width, height, _ = geometry(window)
        popup = self.x_window("popup", x, y, width, height)
        subprocess.run(["xdotool", "windowactivate", "--sync", terminal], check=True)
        time.sleep(0.5)
        self.assertTrue(geometry(window)[4], "the greeting is still being spoken")
        self.assertTrue(is_above(popup, window) and is_above(terminal, window) and is_above(window, desktop))

    def quiet_character(self, settings=""):
        """The program with quorp-say beside it and a short greeting, once the greeting is over."""
        program = Quorp()
        shutil.copy2(os.path.join(os.path.dirname(BINARY), "quorp-say"), program.path("quorp-say"))
        with open(program.path("quorp.ini"), "w") as ini:
            ini.write(settings)
        with open(program.path("phrases.phraseFile"), "wb") as phrases:
            phrases.write(b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n")
        self.addCleanup(program.kill)
        program.start()
        window = self.visible_character(program)
        wait_until(lambda: not geometry(window)[4], 15, "the greeting to end")
        program.wait_for_tray()
        return program, window

    def test_queued_texts_keep_the_character_up_between_them(self):
        program, window = self.quiet_character()
        watch = MapEvents(window)
        for text in ("One.", "Two.", "Three."):
            result = subprocess.run([program.path("quorp-say"), text], env=program.env, capture_output=True)
            self.assertEqual(result.returncode, 0, result.stderr)
        wait_until(lambda: watch.events[-1:] == ["UnmapNotify"], 20, "the character to hide")
        time.sleep(0.5)
        self.assertEqual(watch.stop(), ["MapNotify", "UnmapNotify"])

    def test_nothing_to_say_shows_nothing(self):
        # Shift+click repeats the last random phrase; before the first there is none, and the empty text
        # must not show the character even for a moment. A plain click (a random phrase) then does.
        program, window = self.quiet_character()
        watch = MapEvents(window)
        click_tray_icon(program.process.pid, keys="shift")
        time.sleep(1.5)
        self.assertEqual(watch.events, [])
        click_tray_icon(program.process.pid)
        wait_until(lambda: watch.events[-1:] == ["UnmapNotify"], 20, "the random phrase to end")
        self.assertEqual(watch.stop(), ["MapNotify", "UnmapNotify"])

    def test_animation_off_never_shows_the_character(self):
        program = self.speak_with("[Quorp Settings]\nAnimationOn=OFF\n")
        program.wait_for_tray()
        window = character_window(program.process.pid)
        self.assertTrue(window is None or not geometry(window)[4])

    def test_a_less_than_sign_is_read_not_taken_for_a_broken_tag(self):
        program = Quorp()
        with open(program.path("phrases.phraseFile"), "wb") as phrases:
            phrases.write(b"PHRASES\r\nHELLO\r\nIs 1 < 2? Yes.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n")
        self.addCleanup(program.kill)
        program.start()
        program.wait_for_tray()  # the greeting has been said, or has failed
        self.assertFalse(os.path.exists(program.path("quorperr.log")), "the greeting failed")
        window = character_window(program.process.pid)
        wait_until(lambda: window is None or not geometry(window)[4], 15, "the character to hide")


if __name__ == "__main__":
    main()
