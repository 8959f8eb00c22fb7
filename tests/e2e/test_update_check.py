"""'Check for Updates' from the tray menu of the real program, against an update server on this machine."""
import http.server
import os
import subprocess
import time
import unittest

from quorp_desktop import (Quorp, choose_from_tray_menu, ensure_desktop, find_window, main, serve_on_port_80,
                           stop_serving, wait_until)

VERSION_FILE = None


class UpdateServer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path != "/quorp/quorp.upd":
            self.send_error(404)
            return
        body = VERSION_FILE
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except ConnectionError:
            pass  # the program drops a reply that is too large without reading it to the end

    def log_message(self, *args):
        pass


class UpdateCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()
        cls.server = serve_on_port_80(UpdateServer)

    @classmethod
    def tearDownClass(cls):
        stop_serving(cls.server)

    def check_from_menu(self, version_file, title):
        global VERSION_FILE
        VERSION_FILE = version_file
        program = Quorp(env={"QUORP_TEST_UPDATE_HOST": "127.0.0.1"}).start()
        try:
            program.wait_for_tray()
            choose_from_tray_menu(program.process.pid, "Up", "Up", "Up")  # "Check for Updates", above the quiet hour
            box = wait_until(lambda: find_window(title), 30, f"the box {title!r}")
            subprocess.run(["xdotool", "windowactivate", "--sync", box], capture_output=True)
            subprocess.run(["xdotool", "key", "Escape" if "available" in title else "Return"], check=True)
            wait_until(lambda: not find_window(title), 10, "the box to close")
        finally:
            program.terminate()

    def test_up_to_date(self):
        self.check_from_menu(b"CURRENTVERSION=5.1\r\nMNOTES\r\nNothing new.\r\nENDMNOTES\r\n",
                             "QuorpNet: Your version is up to date!")

    def test_update_available(self):
        self.check_from_menu(b"CURRENTVERSION=5.2\r\nMNOTES\r\nA new hat.\r\nENDMNOTES\r\n",
                             "QuorpNet: Update available!")

    # Plain HTTP: anyone on the way can send a well-formed file of any size. It must end in a prompt
    # "not connected" box, not in a frozen program.
    def test_huge_version_or_notes(self):
        for version_file in (b"CURRENTVERSION=" + b"9" * 15_000_000 + b"\r\nMNOTES\r\nx\r\nENDMNOTES\r\n",
                             b"CURRENTVERSION=5.2\r\nMNOTES\r\n" + b"notes " * 1_400_000 + b"ENDMNOTES\r\n"):
            with self.subTest(size=len(version_file)):
                self.check_from_menu(version_file, "QuorpNet: Not connected!")


if __name__ == "__main__":
    main()
