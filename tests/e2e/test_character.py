"""The character on the test desktop: it shows at the configured corner in its style's size while it speaks,
on top and with the configured opacity, and is gone when the utterance ends."""
import os
import subprocess
import tempfile
import time
import unittest

from quorp_desktop import Quorp, ensure_desktop, geometry, run, wait_until

GREETING = b"Good morning! I am the Quorp, and I am going to keep talking for a little while now, so look at me."


def character_window(pid):
    for window in run("xdotool", "search", "--pid", str(pid)).split():
        if run("xdotool", "getwindowname", window).strip() == "Quorp":
            return window
    return None


def top_level(window):
    """The child of the root window that holds `window` (its window manager frame)."""
    window = hex(int(window))
    while True:
        info = run("xwininfo", "-id", window, "-children")
        parent = info.split("Parent window id:")[1].split()[0]
        if "(the root window)" in info.split("Parent window id:")[1].splitlines()[0]:
            return window
        window = parent


def screen_size():
    dimensions = run("xdpyinfo").split("dimensions:")[1].split()[0]
    width, height = dimensions.split("x")
    return int(width), int(height)


class Character(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()

    def speak_with(self, settings):
        program = Quorp()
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

    def check_corner(self, settings, expected_size, corner):
        program = self.speak_with(settings)
        window = self.visible_character(program)
        x, y, width, height, _ = geometry(window)
        self.assertEqual((width, height), expected_size)
        screen_width, screen_height = screen_size()
        expected_x = {"left": 0, "right": screen_width - width}[corner[1]]
        expected_y = {"upper": 0, "lower": screen_height - height - 28}[corner[0]]
        self.assertLessEqual(abs(x - expected_x), 1, (x, y))
        self.assertLessEqual(abs(y - expected_y), 1, (x, y))
        return program, window

    def test_big_style_lower_right_on_top_with_opacity_then_hidden(self):
        xterm = subprocess.Popen(["xterm", "-geometry", "160x50+0+0"])
        self.addCleanup(xterm.kill)
        wait_until(lambda: run("xdotool", "search", "--pid", str(xterm.pid)).split(), 10, "the xterm")
        program, window = self.check_corner(
            "[Quorp Style]\nStyle=BIG\nTransparency=200\n[Screen Position]\nQuorpPos=LOWERRIGHT\n",
            (317, 225), ("lower", "right"))
        # On top: above the ordinary window (its window manager frame) in X's stacking order, which xwininfo
        # lists from the top down.
        order = [line.split()[0] for line in run("xwininfo", "-root", "-children").splitlines()
                 if line.strip().startswith("0x")]
        xterm_frame = top_level(run("xdotool", "search", "--pid", str(xterm.pid)).split()[0])
        self.assertLess(order.index(hex(int(window))), order.index(xterm_frame))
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
    unittest.main(verbosity=2)
