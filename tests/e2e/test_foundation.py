"""The real program on the test desktop: first start, the tray icon, a second copy, and ending by signal."""
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from quorp_desktop import (BINARY, TOP, Quorp, Recording, click_tray_icon, ensure_desktop, ensure_desktop_at,
                           find_window, geometry, give_to_nobody, main, run, tray_holds_icon_of, tray_icon_window,
                           wait_until)

TINT2_CONFIG = "/etc/xdg/tint2/tint2rc"
QUORP_SAY = os.path.join(os.path.dirname(BINARY), "quorp-say")

DEFAULT_PHRASES = (b"PHRASES\r\nPAUSE\r\nThe more you run over a dead cat, the flatter it gets.\r\n\r\n"
                   b"HELLO\r\nHello!\r\n\r\nGOODBYE\r\nGoodbye.\r\n")


class Foundation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()

    def setUp(self):
        self.first = Quorp().start()

    def tearDown(self):
        self.first.kill()

    def test_first_start_second_copy_and_sigterm(self):
        first = self.first
        first.wait_for_tray()

        # A missing phrase file is created holding exactly the three defaults; settings are not written.
        with open(first.path("phrases.phraseFile"), "rb") as phrases:
            self.assertEqual(phrases.read(), DEFAULT_PHRASES)
        self.assertFalse(os.path.exists(first.path("quorp.ini")))

        # A second copy (same user, same runtime folder) says so and ends; the first keeps running. With its
        # icon in the tray, the first copy leaves its menu closed (desktops without a tray get the menu).
        shown = set(run("xdotool", "search", "--onlyvisible", "--pid", str(first.process.pid)).split())
        second = Quorp(folder=first.folder, runtime=first.runtime).start()
        box = wait_until(lambda: find_window("Already running!"), 20, "the already-running message")
        self.assertTrue(os.path.exists(os.path.join(first.runtime, "quorp.socket")))  # it was asked
        self.assertFalse(set(run("xdotool", "search", "--onlyvisible", "--pid", str(first.process.pid)).split())
                         - shown)  # no new window (the character, still up after the greeting, may go)
        text = subprocess.run(["xdotool", "getwindowname", box], capture_output=True, text=True).stdout
        self.assertEqual(text.strip(), "Already running!")
        self.assertTrue(second.alive())
        self.assertFalse(tray_holds_icon_of(second.process.pid))
        subprocess.run(["xdotool", "windowactivate", "--sync", box], capture_output=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        self.assertEqual(second.process.wait(20), 0)
        self.assertTrue(first.alive())
        # The tray host may lay its icons out anew as the box goes away: the first copy's icon is back at once.
        wait_until(lambda: tray_holds_icon_of(first.process.pid), 5, "the first copy's tray icon")

        # SIGTERM ends the program cleanly (after its goodbye) and takes the icon away.
        started = time.monotonic()
        self.assertEqual(first.terminate(timeout=30), 0)
        self.assertLess(time.monotonic() - started, 20)
        self.assertFalse(find_window("Already running!"))

    def test_second_copy_leaves_the_running_one_alone(self):
        """While its message box is open, a second copy neither takes inbox texts nor writes anything."""
        if not os.environ.get("PULSE_SERVER"):
            self.skipTest("the test desktop has no sound server")
        first = self.first
        first.wait_for_tray()
        shutil.copy2(QUORP_SAY, first.path("quorp-say"))
        before = sorted(os.listdir(first.folder) + ["quorpin.mip"])
        audio = os.path.join(first.runtime, "sound.raw")
        texts = [f"Message {word}." for word in ("one", "two", "three", "four", "five", "six", "seven", "eight")]
        with Recording(audio) as sound:
            time.sleep(0.5)
            for text in texts:
                said = subprocess.run([first.path("quorp-say"), text], capture_output=True, text=True, env=first.env)
                self.assertEqual(said.returncode, 0, said.stderr)
            queued = time.monotonic()
            second = Quorp(folder=first.folder, runtime=first.runtime).start()
            self.addCleanup(second.kill)
            box = wait_until(lambda: find_window("Already running!"), 20, "the already-running message")
            time.sleep(3)  # the box stays open, its event loop running, while the first copy speaks
            subprocess.run(["xdotool", "windowactivate", "--sync", box], capture_output=True)
            subprocess.run(["xdotool", "key", "Return"], check=True)
            self.assertEqual(second.process.wait(20), 0)
            wait_until(lambda: os.path.getsize(first.path("quorpin.mip")) == 0, 30, "the inbox to be emptied")
            emptied = time.monotonic() - queued
            time.sleep(2.5)  # the last text is said
        self.assertTrue(first.alive())
        self.assertFalse(os.path.exists(first.path("quorperr.log")))
        self.assertEqual(sorted(os.listdir(first.folder)), before)  # the second copy wrote nothing
        # The first copy takes each text when the one before has been said ("Message one." lasts about 0.9 s),
        # so the last one leaves the inbox only after seven have been heard, and all eight are heard.
        self.assertGreater(emptied, 4.0)
        bursts = sound.bursts()
        self.assertGreater(bursts[-1][1] - bursts[0][0], 6.0, f"heard {bursts}")

    def test_long_inbox_text_at_start_up_does_not_hold_the_tray_icon_back(self):
        self.first.kill()
        program = Quorp()
        with open(program.path("phrases.phraseFile"), "wb") as phrases:
            phrases.write(b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\n")
        long_text = " ".join(["This text waited in the inbox and is read at start-up."] * 10)  # about 30 s
        with open(program.path("quorpin.mip"), "w") as inbox:
            inbox.write(f'"{long_text}"\r\n')
        started = time.monotonic()
        program.start()
        self.addCleanup(program.kill)
        program.wait_for_tray(timeout=40)
        self.assertLess(time.monotonic() - started, 8)
        self.assertEqual(os.path.getsize(program.path("quorpin.mip")), 0)  # the text did cut in
        self.assertEqual(program.terminate(), 0)

    def test_start_up_removes_temporaries_that_killed_saves_left(self):
        self.first.kill()
        program = Quorp()
        ended = subprocess.Popen(["true"])
        ended.wait()
        left_over = [f"quorp.ini.tmp-{ended.pid}-1234", f"phrases.phraseFile.tmp-{ended.pid}-99"]
        kept = [f"phrases.phraseFile.tmp-{os.getpid()}-5", "notes.tmp-1"]  # a running process's save; not ours
        for name in left_over + kept:
            with open(program.path(name), "wb") as file:
                file.write(b"x" * 4096)
        program.start()
        self.addCleanup(program.kill)
        program.wait_for_tray()
        names = os.listdir(program.folder)
        self.assertFalse(set(left_over) & set(names))
        self.assertTrue(set(kept) <= set(names))

    def test_sigterm_during_the_greeting_ends_the_program(self):
        self.first.kill()
        program = Quorp()
        with open(program.path("phrases.phraseFile"), "wb") as phrases:
            phrases.write(b"PHRASES\r\nHELLO\r\nThis greeting goes on and on for quite a while, really it does.\r\n")
        program.start()
        self.addCleanup(program.kill)
        time.sleep(1.0)
        self.assertEqual(program.terminate(timeout=20), 0)

    def test_unwritable_program_folder_falls_back_to_the_user_data_folder(self):
        self.first.kill()
        locked = Quorp(as_user=True)
        data_home = os.path.join(locked.runtime, "data")
        os.mkdir(data_home)
        if os.geteuid() == 0:
            give_to_nobody(data_home)
        locked.env["XDG_DATA_HOME"] = data_home
        os.chmod(locked.folder, 0o555)
        try:
            locked.start()
            locked.wait_for_tray()
            self.assertTrue(os.path.exists(os.path.join(data_home, "quorp", "phrases.phraseFile")))
            self.assertFalse(os.path.exists(locked.path("phrases.phraseFile")))
        finally:
            locked.kill()
            os.chmod(locked.folder, 0o755)

    def test_a_right_click_on_the_icon_opens_one_menu_at_the_icon(self):
        pid = self.first.process.pid
        self.first.wait_for_tray()
        wait_until(lambda: tray_icon_window(pid), 10, "the icon in the tray")
        x, y, width, height, _ = geometry(tray_icon_window(pid))

        def visible():
            return set(run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split())
        before = visible()
        click_tray_icon(pid, button=3)
        wait_until(lambda: visible() - before, 10, "the menu")
        time.sleep(1)  # a second menu, or the first one closed by a second opening, would show by now
        menus = visible() - before
        self.assertEqual(len(menus), 1, menus)
        left, top, menu_width, menu_height, mapped = geometry(menus.pop())
        self.assertTrue(mapped)
        # The menu opens at the click on the icon, beside it or flipped above it at the screen's edge.
        click_x, click_y = x + width // 2, y + height // 2
        gap_x = max(left - click_x, click_x - (left + menu_width), 0)
        gap_y = max(top - click_y, click_y - (top + menu_height), 0)
        self.assertLessEqual(max(gap_x, gap_y), 30, (left, top, menu_width, menu_height, click_x, click_y))
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        wait_until(lambda: not (visible() - before), 10, "the menu to close")


class LateTray(unittest.TestCase):
    """A desktop whose tray host starts after the program still gets the icon. Runs on a desktop of its own,
    whose tray host it may stop."""

    def test_icon_appears_when_the_tray_host_starts_later(self):
        state = tempfile.mkdtemp(prefix="quorp-late-tray-")
        desktop = os.path.join(TOP, "scripts", "desktop.sh")
        saved = {key: os.environ.get(key) for key in ("DISPLAY", "PULSE_SERVER", "QUORP_DESKTOP_STATE")}
        subprocess.run([desktop, "start", state], check=True)
        tray_host = None
        try:
            ensure_desktop_at(state)
            with open(os.path.join(state, "pids")) as pids:
                for pid in pids.read().split():
                    try:
                        with open(f"/proc/{pid}/cmdline") as command:
                            if command.read().startswith("tint2"):
                                os.kill(int(pid), signal.SIGTERM)
                    except OSError:
                        pass
            wait_until(lambda: '"tint2"' not in subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True,
                                                                 text=True).stdout, 10, "the tray host to go")
            program = Quorp().start()
            self.addCleanup(program.kill)
            time.sleep(3)
            self.assertFalse(tray_holds_icon_of(program.process.pid))
            tray_host = subprocess.Popen(["tint2", "-c", TINT2_CONFIG], stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
            wait_until(lambda: tray_holds_icon_of(program.process.pid), 20, "the icon in the late tray")
            self.assertEqual(program.terminate(), 0)
        finally:
            if tray_host:
                tray_host.kill()
            subprocess.run([desktop, "stop", state])
            for key, value in saved.items():
                if value is None:
                    os.environ.pop(key, None)
                else:
                    os.environ[key] = value


if __name__ == "__main__":
    main()
