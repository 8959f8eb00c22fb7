"""The window announcer and the about box of the real program, heard on the recorded sound sink."""
import os
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

from quorp_desktop import Quorp, Recording, choose_from_tray_menu, ensure_desktop, find_window, main, wait_until

# No random phrases and no hourly time: what is heard is what the test does.
SETTINGS = b"[Quorp Settings]\r\nQuorpOn=OFF\r\nTimeAnnounce=OFF\r\nSpeakWindows=ON\r\nInterrupt=ON\r\n"
PHRASES = b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n"


def quiet_program():
    program = Quorp()
    for name, content in (("quorp.ini", SETTINGS), ("phrases.phraseFile", PHRASES)):
        with open(program.path(name), "wb") as file:
            file.write(content)
    return program


class Announcer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()
        if not os.environ.get("PULSE_SERVER"):
            raise unittest.SkipTest("the test desktop has no sound server")
        if not shutil.which("xterm"):
            raise unittest.SkipTest("the test desktop has no xterm")

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="quorp-announcer-")
        self.audio = os.path.join(self.folder, "sound.raw")

    def open_xterm(self, title):
        terminal = subprocess.Popen(["xterm", "-T", title, "-e", "sleep", "600"])
        wait_until(lambda: find_window(title), 10, f"the window {title!r}")
        return terminal

    def close_xterm(self, terminal, title):
        terminal.terminate()
        terminal.wait(10)
        wait_until(lambda: not find_window(title), 10, f"the window {title!r} to close")

    def test_control_panel_is_announced_once_per_opening(self):
        program = quiet_program().start()
        terminals = []
        try:
            program.wait_for_tray()
            # The first pass writes the default list; the next ones read it.
            wait_until(lambda: os.path.exists(program.path("QuorpWin.CfgFile")), 5, "the window list")
            time.sleep(0.5)
            with Recording(self.audio) as sound:
                started = time.monotonic()
                opened = []
                for _ in range(2):
                    opened.append(time.monotonic() - started)
                    terminals.append(self.open_xterm("Control Panel"))
                    time.sleep(4)  # announced once, however long it stays open
                    self.close_xterm(terminals[-1], "Control Panel")
                    time.sleep(1)
                # Neither a longer title nor an unlisted one is announced.
                for title in ("Control Panel - Settings", "Calculator"):
                    terminals.append(self.open_xterm(title))
                    time.sleep(1.5)
                    self.close_xterm(terminals[-1], title)
            with open(program.path("QuorpWin.CfgFile"), "rb") as listed:
                self.assertIn(b'"Control Panel"\r\n', listed.read())
        finally:
            for terminal in terminals:
                if terminal.poll() is None:
                    terminal.kill()
            program.terminate()
        bursts = sound.utterances()
        self.assertEqual(len(bursts), 2, f"heard {bursts}, windows opened at {opened}")
        for (begin, end), at in zip(bursts, opened):
            self.assertTrue(at < begin < at + 2.0, f"heard {bursts}, windows opened at {opened}")
            self.assertTrue(0.4 < end - begin < 2.5, f"'Control Panel' lasted {end - begin:.2f} s")

    def test_a_pipe_named_like_the_window_list_holds_nothing_up(self):
        """A pipe in the window list's place is no list: the program greets, looks at the list on every tick
        without waiting on the pipe, leaves it as it is, and SIGTERM ends it after its goodbye."""
        program = quiet_program()
        listed = program.path("QuorpWin.CfgFile")
        os.mkfifo(listed)
        try:
            with Recording(self.audio) as sound:
                program.start().wait_for_tray()
                self.assertGreater(sound.heard(), 0.1)  # the greeting
            time.sleep(2)  # some twenty ticks of the scheduler, each of which looks at the list
            self.assertTrue(program.alive())
            self.assertTrue(stat.S_ISFIFO(os.lstat(listed).st_mode))
            with Recording(os.path.join(self.folder, "goodbye.raw")) as farewell:
                self.assertEqual(program.terminate(timeout=30), 0)
                self.assertGreater(farewell.heard(timeout=20), 0.1)  # the goodbye
        finally:
            program.kill()
        self.assertTrue(stat.S_ISFIFO(os.lstat(listed).st_mode))

    def test_about_box_from_the_tray_says_moof(self):
        program = quiet_program().start()
        try:
            program.wait_for_tray()
            time.sleep(0.5)
            with Recording(self.audio) as sound:
                started = time.monotonic()
                choose_from_tray_menu(program.process.pid, "Down")  # "&About", the first entry
                box = wait_until(lambda: find_window("About The Quorp!"), 10, "the about box")
                time.sleep(3)  # "It's all about me.  The Quorp."
                shot = os.path.join(self.folder, "about.png")
                subprocess.run(["import", "-window", box, shot], capture_output=True)
                print(f"about box: {shot}")
                subprocess.run(["xdotool", "windowactivate", "--sync", box], capture_output=True)
                moof = time.monotonic() - started
                subprocess.run(["xdotool", "key", "Return"], check=True)  # "Moof!" is the default button
                wait_until(lambda: not find_window("About The Quorp!"), 10, "the about box to close")
                time.sleep(2)
        finally:
            program.terminate()
        bursts = sound.bursts(gap_ms=600)  # the pause between the box's two sentences belongs to it
        self.assertEqual(len(bursts), 2, f"heard {bursts}")
        about, moof_heard = bursts
        self.assertTrue(1.2 < about[1] - about[0] < 4.5, f"the greeting of the box lasted {about}")
        self.assertTrue(moof < moof_heard[0] < moof + 1.5, f"'Moof!' heard at {moof_heard}, pressed at {moof:.2f}")
        self.assertTrue(0.15 < moof_heard[1] - moof_heard[0] < 1.2, f"'Moof!' lasted {moof_heard}")


if __name__ == "__main__":
    main()
