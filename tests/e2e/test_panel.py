"""The control panel of the real program on the test desktop: opened from the tray, changed with the keyboard
and applied; the character then speaks in the new corner, quorp.ini holds the keys in their order, and ticking
start-up leaves a desktop entry that starts this very program."""
import os
import subprocess
import tempfile
import time
import unittest

from quorp_desktop import (Quorp, choose_from_tray_menu, click_tray_icon, ensure_desktop, find_window, geometry,
                           main, run, wait_until)

PHRASES = (b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\n"
           b"I am saying a long random phrase now, so that there is time to see where I am.\r\n")
TITLE = "Quorp Control Panel"

# The keys of quorp.ini in the order they are written.
WRITING_ORDER = [
    "[Quorp Settings]", "QuorpOn", "SpeakWindows", "AnimationOn", "FollowMouse", "Interrupt", "QuorpOnTop",
    "TimeAnnounce", "QuorpStartup", "Volume", "Pitch", "IdleTime", "QuorpRate", "BackColor", "IdleOn",
    "CaptionOn", "QuietWhenBusy", "[Quorp Voice]", "QuorpVoice", "[Quorp Style]", "Style", "Transparency",
    "[Screen Position]", "QuorpPos", "[Weather]", "WQuorpStyle", "ZipCode", "Temperature", "Wind", "Pressure",
    "Humidity", "DewPoint", "Visibility", "WIdle",
]


def character_window(pid):
    for window in run("xdotool", "search", "--pid", str(pid)).split():
        if run("xdotool", "getwindowname", window).strip() == "Quorp":
            return window
    return None


def screen_size():
    width, height = run("xdpyinfo").split("dimensions:")[1].split()[0].split("x")
    return int(width), int(height)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "80", *names], check=True)


class Panel(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()

    def setUp(self):
        self.shots = tempfile.mkdtemp(prefix="quorp-panel-shots-")

    def shoot(self, window, name):
        shot = os.path.join(self.shots, name + ".png")
        subprocess.run(["import", "-window", window, shot], capture_output=True)
        print(f"{name}: {shot}")

    def test_position_applied_from_the_tray_and_start_up_entry(self):
        program = Quorp(as_user=True)
        config = os.path.join(program.runtime, "config")
        program.env["XDG_CONFIG_HOME"] = config
        # No settings file: the first "Apply" writes one from nothing, every key in its place.
        with open(program.path("phrases.phraseFile"), "wb") as file:
            file.write(PHRASES)
        self.addCleanup(program.kill)
        program.start()
        program.wait_for_tray()
        time.sleep(1)  # the greeting is over
        pid = program.process.pid
        running = os.readlink(f"/proc/{pid}/exe")

        choose_from_tray_menu(pid, "Down", "Down", "Down")  # "&Control Panel", the third entry
        panel = wait_until(lambda: find_window(TITLE), 10, "the control panel")
        subprocess.run(["xdotool", "windowactivate", "--sync", panel], capture_output=True)
        time.sleep(0.5)
        # The tab strip has the focus: the arrow keys go from tab to tab.
        tabs = ["settings", "voice", "animation", "position", "weather"]
        for index, tab in enumerate(tabs):
            if index:
                keys("Right")
            time.sleep(0.4)
            self.shoot(panel, f"panel-{index + 1}-{tab}")

        # "Animation": the style list is the third control; "Original" is previewed over its closed mouth.
        keys("Left", "Left", "Tab", "Tab", "Tab", "Down")
        time.sleep(0.5)
        self.shoot(panel, "panel-3-animation-original")
        keys("shift+Tab", "shift+Tab", "shift+Tab")
        # Back to "Quorp Settings": the eighth control after the tab strip is the start-up box.
        keys("Left", "Left")
        keys(*["Tab"] * 8, "space")
        autostart = os.path.join(config, "autostart", "quorp.desktop")
        wait_until(lambda: os.path.exists(autostart), 5, "the start-up entry")
        with open(autostart) as entry:
            lines = entry.read().splitlines()
        self.assertIn(f'Exec="{running}"', lines)
        self.assertEqual(running, program.binary)

        # "Screen Position": into the corners with Tab, then the arrow keys move the choice.
        keys(*["shift+Tab"] * 8)  # back on the tab strip
        keys("Right", "Right", "Right")
        time.sleep(0.3)
        keys("Tab", "Right", "Down")  # upper left, upper right, lower right
        time.sleep(0.3)
        self.shoot(panel, "panel-position-chosen")
        keys("Return")  # "Apply" is the default button
        wait_until(lambda: not find_window(TITLE), 10, "the panel to close")

        with open(program.path("quorp.ini")) as ini:
            text = ini.read()
        written = [line.split("=", 1)[0] for line in text.splitlines() if line]
        self.assertEqual(written, WRITING_ORDER)
        self.assertIn("QuorpPos=LOWERRIGHT\n", text)
        self.assertIn("QuorpStartup=ON\n", text)
        self.assertIn("Style=BW\n", text)

        time.sleep(3)  # the acknowledgement is over
        click_tray_icon(pid)  # a random phrase

        def shown():
            window = character_window(pid)
            return window if window and geometry(window)[4] else None
        window = wait_until(shown, 15, "the character")
        x, y, width, height, _ = geometry(window)
        screen_width, screen_height = screen_size()
        self.assertLessEqual(abs(x - (screen_width - width)), 1.5, (x, y, width, height))
        self.assertLessEqual(abs(y - (screen_height - height - 28)), 1.5, (x, y, width, height))
        self.assertEqual(program.terminate(), 0)

    def test_disabled_by_the_security_section(self):
        program = Quorp(as_user=True)
        with open(program.path("quorp.ini"), "wb") as ini:
            ini.write(b"[Quorp Settings]\nQuorpOn=OFF\nTimeAnnounce=OFF\n[Security]\nDisablePanel=ON\n")
        with open(program.path("phrases.phraseFile"), "wb") as file:
            file.write(PHRASES)
        self.addCleanup(program.kill)
        program.start()
        program.wait_for_tray()
        time.sleep(1)
        choose_from_tray_menu(program.process.pid, "Down", "Down", "Down")
        time.sleep(2)
        self.assertIsNone(find_window(TITLE))
        keys("Escape")
        self.assertEqual(program.terminate(), 0)


if __name__ == "__main__":
    main()
