"""Desktops without a tray: a second start opens the running copy's menu at the pointer, and the desktop
entry's actions (quorp --action NAME) reach the running copy."""
import configparser
import os
import re
import subprocess
import unittest

from quorp_desktop import TOP, Quorp, find_window, main, run, start_desktop, wait_until

DESKTOP_ENTRY = os.path.join(TOP, "core", "quorp.desktop")
PANEL = "Quorp Control Panel"


def visible_windows(pid):
    return set(run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split())


def wait_until_listening(program, timeout=60):
    """The running copy takes commands once it is up (greeting said): its socket is then there."""
    socket = os.path.join(program.runtime, "quorp.socket")
    wait_until(lambda: os.path.exists(socket), timeout, "the running copy's command socket")


class NoTray(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_desktop(tray=False)  # a desktop of its own: the shared one has a tray host

    def setUp(self):
        self.first = Quorp().start()
        self.addCleanup(self.first.kill)

    def test_a_second_start_opens_the_menu_and_its_entries_work(self):
        first = self.first
        wait_until_listening(first)
        before = visible_windows(first.process.pid)

        second = Quorp(folder=first.folder, runtime=first.runtime).start()
        self.addCleanup(second.kill)
        self.assertEqual(second.process.wait(30), 0)  # ends by itself: no box waits for a click
        self.assertFalse(find_window("Already running!"))
        wait_until(lambda: visible_windows(first.process.pid) - before, 20, "the running copy's menu")

        # The menu has the keyboard: the third entry is "Control Panel".
        subprocess.run(["xdotool", "key", "--delay", "100", "Down", "Down", "Down", "Return"], check=True)
        panel = wait_until(lambda: find_window(PANEL), 20, "the control panel")
        self.assertEqual(run("xdotool", "getwindowpid", panel).strip(), str(first.process.pid))
        self.assertTrue(first.alive())

    def test_desktop_entry_actions_reach_the_running_copy(self):
        first = self.first
        wait_until_listening(first)

        opened = first.command("--action", "control-panel")
        self.assertEqual((opened.returncode, opened.stderr), (0, ""))
        panel = wait_until(lambda: find_window(PANEL), 20, "the control panel")
        self.assertEqual(run("xdotool", "getwindowpid", panel).strip(), str(first.process.pid))
        self.assertFalse(find_window("Already running!"))

        # A wrong option is refused before anything else happens.
        wrong = first.command("--action", "format-disk")
        self.assertEqual(wrong.returncode, 2)
        self.assertIn('unknown action "format-disk"', wrong.stderr)
        self.assertEqual(first.command("--frobnicate").returncode, 2)
        self.assertTrue(first.alive())

        # "Exit" ends the running copy as its menu entry does (after the goodbye).
        ended = first.command("--action", "exit")
        self.assertEqual(ended.returncode, 0)
        self.assertEqual(first.process.wait(60), 0)

    def test_an_action_with_no_copy_running_starts_the_program_and_does_it(self):
        self.first.kill()
        program = Quorp().start("--action", "control-panel")
        self.addCleanup(program.kill)
        panel = wait_until(lambda: find_window(PANEL), 60, "the control panel")
        self.assertEqual(run("xdotool", "getwindowpid", panel).strip(), str(program.process.pid))
        self.assertTrue(program.alive())


class DesktopEntry(unittest.TestCase):
    def test_the_entry_is_valid_and_offers_the_programs_actions(self):
        checked = subprocess.run(["desktop-file-validate", DESKTOP_ENTRY], capture_output=True, text=True)
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))
        entry = configparser.ConfigParser(interpolation=None, strict=True)
        entry.optionxform = str
        entry.read(DESKTOP_ENTRY)
        actions = [name for name in entry["Desktop Entry"]["Actions"].split(";") if name]
        self.assertEqual(actions, ["say-it", "control-panel", "phrases", "quiet-hour", "exit"])
        # Each action runs the program with its own name, which the program takes (its help lists it).
        usage = subprocess.run([os.environ.get("QUORP_BINARY", os.path.join(TOP, "build", "quorp")), "--help"],
                               capture_output=True, text=True, timeout=30,
                               env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        self.assertEqual(usage.returncode, 0)
        for action in actions:
            self.assertEqual(entry[f"Desktop Action {action}"]["Exec"], f"quorp --action {action}")
            self.assertRegex(usage.stdout, rf"\b{re.escape(action)}\b")


if __name__ == "__main__":
    main()
