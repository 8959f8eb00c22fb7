"""The real program's network features against hostile servers on this machine: "Check for Updates", "Get
Weather!" and the Say it window's "GO!". Each ends in its failure report within the bound of the program's two
waits (the "not connected" box, a spoken apology, the failure text in the text box), the tray menu opens while
it waits, and the program's memory stays under 100 MB."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

from quorp_desktop import (TOP, Quorp, Recording, choose_from_tray_menu, click_tray_icon, clipboard, ensure_desktop,
                           find_window, keys, main, memory_kb, run, wait_until)

SERVER = os.path.join(TOP, "tests", "net", "hostile_server.py")
NOT_CONNECTED = "QuorpNet: Not connected!"
STATUS_WINDOW = "QuorpNet Connecting..."
WEB_FAILURE = "There was a problem connecting to the site!"
BOTH_WAITS = 30  # seconds: the connect phase, then the receive phase
SLACK = 5
QUIET_SETTINGS = "[Quorp Settings]\nQuorpOn=OFF\nTimeAnnounce=OFF\nSpeakWindows=OFF\n"
SHORT_PHRASES = b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n"


class HostileServers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="quorp-hostile-")

    def serve(self, mode):
        """The hostile server on 127.0.0.1:80 (the program always asks port 80), until the test ends."""
        try:
            server = subprocess.Popen([sys.executable, SERVER, mode, "--port", "80"], stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        except OSError as error:
            raise AssertionError(f"cannot start the server: {error}")
        if not server.stdout.readline().strip():
            server.kill()
            if os.geteuid() != 0:
                raise unittest.SkipTest("port 80 needs root here")
            raise AssertionError(f"the server did not start: {server.stderr.read()}")

        def stop():
            server.stdin.close()
            server.kill()
            server.wait()
        self.addCleanup(stop)

    def start_program(self, env=None, settings=""):
        """The program with nothing of its own to say, its greeting over."""
        program = Quorp(env=env)
        with open(program.path("quorp.ini"), "w") as ini:
            ini.write(QUIET_SETTINGS + settings)
        with open(program.path("phrases.phraseFile"), "wb") as phrases:
            phrases.write(SHORT_PHRASES)
        self.addCleanup(program.terminate)
        return program.start_and_hear_greeting()

    def tray_menu_opens_while_waiting(self, pid, still_waiting):
        """Two seconds into the wait, the wait goes on and the tray menu opens (and closes again)."""
        time.sleep(2)
        self.assertTrue(still_waiting(), "the wait ended early")
        before = set(run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split())
        click_tray_icon(pid, button=3)
        wait_until(lambda: set(run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split()) - before,
                   5, "the tray menu during the wait")
        subprocess.run(["xdotool", "key", "Escape"], check=True)

    def report(self, feature, mode, took, pid):
        memory = memory_kb(pid, "VmHWM")
        print(f"{feature} against {mode}: failure reported after {took:.1f} s, peak memory {memory // 1024} MB",
              file=sys.stderr)
        self.assertLess(took, BOTH_WAITS + SLACK)
        self.assertLess(memory, 100 * 1024)

    def check_update_check(self, mode, long_wait):
        self.serve(mode)
        program = self.start_program(env={"QUORP_TEST_UPDATE_HOST": "127.0.0.1"})
        pid = program.process.pid
        choose_from_tray_menu(pid, "Up", "Up", "Up")  # "Check for Updates", above the quiet hour
        started = time.monotonic()
        if long_wait:
            self.tray_menu_opens_while_waiting(pid, lambda: not find_window(NOT_CONNECTED))
        box = wait_until(lambda: find_window(NOT_CONNECTED), BOTH_WAITS + SLACK, "the not-connected box")
        self.report("update check", mode, time.monotonic() - started, pid)
        subprocess.run(["xdotool", "windowactivate", "--sync", box], capture_output=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        wait_until(lambda: not find_window(NOT_CONNECTED), 10, "the box to close")

    def test_update_check_against_a_silent_server(self):
        self.check_update_check("silent", long_wait=True)

    def test_update_check_against_a_dripping_server(self):
        self.check_update_check("drip", long_wait=True)

    def test_update_check_against_a_gigabyte(self):
        self.check_update_check("gigabyte", long_wait=False)

    def check_weather(self, mode):
        if not os.environ.get("PULSE_SERVER"):
            raise unittest.SkipTest("the test desktop has no sound server")
        self.serve(mode)
        program = self.start_program(env={"QUORP_TEST_WEATHER_HOST": "127.0.0.1"},
                                     settings="[Weather]\nZipCode=62701\n")
        pid = program.process.pid
        with Recording(os.path.join(self.folder, f"weather-{mode}.raw")) as sound:
            choose_from_tray_menu(pid, "Down", "Down")  # "Get Weather!"
            started = time.monotonic()
            wait_until(lambda: find_window(STATUS_WINDOW), 10, "the status window")
            self.tray_menu_opens_while_waiting(pid, lambda: find_window(STATUS_WINDOW))
            wait_until(lambda: not find_window(STATUS_WINDOW), BOTH_WAITS + SLACK, "the status window to go")
            self.report("weather", mode, time.monotonic() - started, pid)
            # The failure is apologised for aloud (the apology's words are the weather tests' business).
            self.assertGreater(sound.heard(), 1.0)

    def test_weather_against_a_silent_server(self):
        self.check_weather("silent")

    def test_weather_against_a_server_that_never_closes(self):
        self.check_weather("never_close")

    def check_web_text(self, mode):
        self.serve(mode)
        program = self.start_program()
        pid = program.process.pid
        choose_from_tray_menu(pid, *["Down"] * 6)  # "&Say it!"
        window = wait_until(lambda: find_window("Say it!"), 10, "the Say it window")
        time.sleep(3)  # "Say It!" is said
        subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
        keys(*["shift+Tab"] * 8)  # from the text box to the address
        subprocess.run(["xdotool", "type", "--delay", "30", "127.0.0.1"], check=True)
        keys("Return")
        started = time.monotonic()
        wait_until(lambda: find_window(STATUS_WINDOW), 10, "the status window")
        self.tray_menu_opens_while_waiting(pid, lambda: find_window(STATUS_WINDOW))
        wait_until(lambda: not find_window(STATUS_WINDOW), BOTH_WAITS + SLACK, "the status window to go")
        self.report("web text", mode, time.monotonic() - started, pid)
        # The text box holds the failure text: from the address forward to the text box, and copy it out.
        subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
        keys(*["Tab"] * 8, "ctrl+a", "ctrl+c")
        wait_until(lambda: clipboard() == WEB_FAILURE.encode(), 5, f"{WEB_FAILURE!r} in the text box")

    def test_web_text_against_a_silent_server(self):
        self.check_web_text("silent")

    def test_web_text_against_a_dripping_server(self):
        self.check_web_text("drip")


if __name__ == "__main__":
    main()
