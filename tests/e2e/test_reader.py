"""The Say it window of the real program: "GO!" fetches a page from a web server on this machine, fills the text
box with the page's text and the character reads it aloud; the clipboard is read from the tray menu."""
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from quorp_desktop import (Quorp, Recording, choose_from_tray_menu, clipboard, ensure_desktop, find_window, keys, main,
                           spoken_seconds, wait_until)

# The program always asks port 80; a loopback address of its own keeps this server apart from other tests'.
HOST = "127.0.0.42"
PAGE = (b"<html><head><title>Reader test</title>\n<script type=\"text/javascript\">var hidden = 'never "
        b"read';</script>\n<STYLE>p { color: red; }</STYLE></head>\n<body><p>The quick brown fox jumps over the "
        b"lazy dog&nbsp;near the river bank.</p>\n<form action=\"/s\"><input name=\"q\"></form>\n"
        b"<p>Caf\xc3\xa9 &amp; garden | open late.</p></body></html>\n")
TEXT = "The quick brown fox jumps over the lazy dog  near the river bank.  Caf\u00e9 and garden    open late."


class Site(http.server.BaseHTTPRequestHandler):
    requests = []

    def do_GET(self):
        Site.requests.append(self.requestline)
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.end_headers()
        self.wfile.write(PAGE)

    def log_message(self, *args):
        pass


class Reader(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()
        if not os.environ.get("PULSE_SERVER"):
            raise unittest.SkipTest("the test desktop has no sound server")
        try:
            cls.server = http.server.HTTPServer((HOST, 80), Site)
        except PermissionError:
            raise unittest.SkipTest("port 80 needs root here")
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def setUp(self):
        self.program = Quorp()
        with open(self.program.path("quorp.ini"), "w") as ini:
            ini.write("[Quorp Settings]\nQuorpOn=OFF\nTimeAnnounce=OFF\nSpeakWindows=OFF\n")
        with open(self.program.path("phrases.phraseFile"), "wb") as phrases:
            phrases.write(b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n")
        self.program.start()
        self.program.wait_for_tray()
        time.sleep(0.5)
        self.folder = tempfile.mkdtemp(prefix="quorp-reader-")

    def tearDown(self):
        self.program.terminate()

    def test_go_fills_the_text_box_and_the_page_is_heard(self):
        Site.requests = []
        with Recording(os.path.join(self.folder, "announce.raw")) as sound:
            choose_from_tray_menu(self.program.process.pid, *["Down"] * 6)  # "&Say it!"
            window = wait_until(lambda: find_window("Say it!"), 10, "the Say it window")
            self.assertLess(sound.heard(), 3 * spoken_seconds("Say It!"))
        subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
        # From the text box back through the five check boxes and two buttons to the URL box.
        keys(*["shift+Tab"] * 8)
        subprocess.run(["xdotool", "type", "--delay", "30", f"http://{HOST}"], check=True)
        with Recording(os.path.join(self.folder, "page.raw")) as sound:
            keys("Return")
            span = sound.heard()
        self.assertEqual(Site.requests, ["GET / HTTP/1.0"])
        expected = spoken_seconds(TEXT)
        print(f"page heard for {span:.1f} s; espeak-ng alone takes {expected:.1f} s", file=sys.stderr)
        self.assertTrue(0.7 * expected <= span <= 1.4 * expected,
                        f"heard {span:.1f} s where the page's text takes about {expected:.1f} s")

        # After reading, the text box holds the page's text, selected and focused: copy it out.
        keys("ctrl+c")
        self.assertEqual(wait_until(clipboard, 5, "the copied text").decode("utf-8"), TEXT)
        shot = os.path.join(self.folder, "say-it.png")
        subprocess.run(["import", "-window", window, shot], check=True)
        print(f"the window: {shot}", file=sys.stderr)

    def test_the_clipboard_is_read_from_the_tray_menu(self):
        text = "\u00c7a va tr\u00e8s bien, merci beaucoup, mon ami."
        # xclip holds the text in the foreground until it is stopped, with no hold on this test's output.
        owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            owner.stdin.write(text.encode("utf-8"))
            owner.stdin.close()
            wait_until(lambda: clipboard().decode("utf-8") == text, 5, "the clipboard's text")
            with Recording(os.path.join(self.folder, "clipboard.raw")) as sound:
                choose_from_tray_menu(self.program.process.pid, *["Down"] * 5)  # "&Read Clipboard Contents"
                span = sound.heard()
        finally:
            owner.terminate()
            owner.wait(10)
        expected = spoken_seconds(text)
        self.assertTrue(0.7 * expected <= span <= 1.4 * expected,
                        f"heard {span:.1f} s where the clipboard's text takes about {expected:.1f} s")


if __name__ == "__main__":
    main()
