"""The real program on the test desktop: first start, the tray icon, a second copy, and ending by signal."""
import os
import signal
import subprocess
import time
import unittest

from quorp_desktop import Quorp, ensure_desktop, find_window, tray_holds_icon_of, wait_until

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

        # A second copy (same user, same runtime folder) says so and ends; the first keeps running.
        second = Quorp(folder=first.folder, runtime=first.runtime).start()
        box = wait_until(lambda: find_window("Already running!"), 20, "the already-running message")
        text = subprocess.run(["xdotool", "getwindowname", box], capture_output=True, text=True).stdout
        self.assertEqual(text.strip(), "Already running!")
        self.assertTrue(second.alive())
        self.assertFalse(tray_holds_icon_of(second.process.pid))
        subprocess.run(["xdotool", "windowactivate", "--sync", box], capture_output=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        self.assertEqual(second.process.wait(20), 0)
        self.assertTrue(first.alive())
        self.assertTrue(tray_holds_icon_of(first.process.pid))

        # SIGTERM ends the program cleanly (after its goodbye) and takes the icon away.
        started = time.monotonic()
        self.assertEqual(first.terminate(timeout=30), 0)
        self.assertLess(time.monotonic() - started, 20)
        self.assertFalse(find_window("Already running!"))

    def test_unwritable_program_folder_falls_back_to_the_user_data_folder(self):
        self.first.kill()
        data_home = os.path.join(self.first.runtime, "data")
        locked = Quorp(env={"XDG_DATA_HOME": data_home})
        os.chmod(locked.folder, 0o555)
        try:
            if os.access(locked.folder, os.W_OK):
                self.skipTest("running as root: every folder is writable")
            locked.start()
            locked.wait_for_tray()
            self.assertTrue(os.path.exists(os.path.join(data_home, "quorp", "phrases.phraseFile")))
        finally:
            locked.kill()
            os.chmod(locked.folder, 0o755)


if __name__ == "__main__":
    unittest.main(verbosity=2)
