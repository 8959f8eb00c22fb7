"""'Check for Updates' in the real program against hostile update servers on this machine: each ends in the
"not connected" box within the bound of the program's two waits, the tray menu opens while it waits, and
the program's memory stays under 100 MB."""
import os
import subprocess
import sys
import time
import unittest

from quorp_desktop import (TOP, Quorp, choose_from_tray_menu, click_tray_icon, ensure_desktop, find_window, main,
                           run, wait_until)

SERVER = os.path.join(TOP, "tests", "net", "hostile_server.py")
NOT_CONNECTED = "QuorpNet: Not connected!"
BOTH_WAITS = 30  # seconds: the connect phase, then the receive phase
SLACK = 5


def peak_memory_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


class HostileUpdateServers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()

    def check_against(self, mode, long_wait):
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
        program = Quorp(env={"QUORP_TEST_UPDATE_HOST": "127.0.0.1"})
        with open(program.path("quorp.ini"), "w") as ini:
            ini.write("[Quorp Settings]\nQuorpOn=OFF\nTimeAnnounce=OFF\nSpeakWindows=OFF\n")
        program.start()
        try:
            program.wait_for_tray()
            pid = program.process.pid
            choose_from_tray_menu(pid, "Up", "Up", "Up")  # "Check for Updates", above the quiet hour
            started = time.monotonic()
            if long_wait:
                # While the check waits, the tray menu still opens (and closes again).
                time.sleep(2)
                self.assertFalse(find_window(NOT_CONNECTED), "the wait ended early")
                before = set(run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split())
                click_tray_icon(pid, button=3)
                wait_until(lambda: set(run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split())
                           - before, 5, "the tray menu during the wait")
                subprocess.run(["xdotool", "key", "Escape"], check=True)
            box = wait_until(lambda: find_window(NOT_CONNECTED), BOTH_WAITS + SLACK, "the not-connected box")
            took = time.monotonic() - started
            memory = peak_memory_kb(pid)
            print(f"{mode}: not connected after {took:.1f} s, peak memory {memory // 1024} MB", file=sys.stderr)
            self.assertLess(memory, 100 * 1024)
            subprocess.run(["xdotool", "windowactivate", "--sync", box], capture_output=True)
            subprocess.run(["xdotool", "key", "Return"], check=True)
            wait_until(lambda: not find_window(NOT_CONNECTED), 10, "the box to close")
        finally:
            program.terminate()
            server.stdin.close()
            server.kill()
            server.wait()

    def test_silent(self):
        self.check_against("silent", long_wait=True)

    def test_drip(self):
        self.check_against("drip", long_wait=True)

    def test_gigabyte(self):
        self.check_against("gigabyte", long_wait=False)


if __name__ == "__main__":
    main()
