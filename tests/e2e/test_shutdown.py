"""Ending the real program while one of its modal dialogs is open (SIGTERM with the phrase editor's Import
dialog up): the goodbye is heard after the signal and the program exits with status 0. Every other modal
dialog and message box is checked the same way under Qt's offscreen platform (shutdown_dialogs_test)."""
import os
import subprocess
import tempfile
import time
import unittest

from quorp_desktop import (Quorp, Recording, choose_from_tray_menu, ensure_desktop, find_window, keys, main,
                           wait_until)

SETTINGS = b"[Quorp Settings]\r\nQuorpOn=OFF\r\nTimeAnnounce=OFF\r\nInterrupt=ON\r\n"
PHRASES = b"PHRASES\r\nPAUSE\r\nHm.\r\n\r\nHELLO\r\nHi.\r\n\r\nGOODBYE\r\nGoodbye, see you later.\r\n"


def activate(window):
    subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
    time.sleep(0.5)


class ShutdownWithADialogOpen(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()
        if not os.environ.get("PULSE_SERVER"):
            raise unittest.SkipTest("the test desktop has no sound server")

    def end_while_open(self, open_dialog, dialog_title):
        program = Quorp()
        for name, content in (("quorp.ini", SETTINGS), ("phrases.phraseFile", PHRASES)):
            with open(program.path(name), "wb") as file:
                file.write(content)
        recording = os.path.join(tempfile.mkdtemp(prefix="quorp-shutdown-"), "sound.raw")
        try:
            program.start_and_hear_greeting()
            open_dialog(program)
            wait_until(lambda: find_window(dialog_title), 20, f"the {dialog_title!r} dialog")
            time.sleep(1)
            with Recording(recording) as sound:
                parting = sound.now()
                code = program.terminate(timeout=60)
                time.sleep(0.5)
            with open(program.path("e2e-output.log"), "rb") as log:
                output = log.read().decode(errors="replace")
            self.assertEqual(code, 0, output[-2000:])
            heard = [burst for burst in sound.bursts() if burst[1] > parting]
            self.assertTrue(heard, "the goodbye is heard after the signal")
            self.assertFalse(find_window(dialog_title))
        finally:
            program.kill()

    def test_sigterm_with_the_import_dialog_open(self):
        def open_import(program):
            choose_from_tray_menu(program.process.pid, *["Down"] * 4)  # "Quorp &Phrases"
            editor = wait_until(lambda: find_window("Quorp Phrases"), 20, "the phrase editor")
            activate(editor)
            # Focus: selector, list, text box, Add, Modify, Remove, Import.
            keys(*["Tab"] * 6, "space")

        self.end_while_open(open_import, "Import")


if __name__ == "__main__":
    main()
