"""The phrase editor of the real program: opened from the tray menu, a phrase added and saved, the file on
disk holding it with the old content kept in phrases.bak, and a later left click saying it."""
import os
import subprocess
import tempfile
import time
import unittest

from quorp_desktop import (Quorp, Recording, choose_from_tray_menu, click_tray_icon, ensure_desktop, find_window,
                           main, wait_until)

# No random phrases of its own and no hourly time: what is heard is what the test does.
SETTINGS = b"[Quorp Settings]\r\nQuorpOn=OFF\r\nTimeAnnounce=OFF\r\nInterrupt=ON\r\n"
PHRASES = b"PHRASES\r\nPAUSE\r\nHm.\r\n\r\nHELLO\r\nHi.\r\n\r\nGOODBYE\r\nBye.\r\n"
NEW_PHRASE = "A phrase written in the editor, saved to the file, and said when the tray icon is clicked."


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)
    time.sleep(0.3)


def shoot(window, path):
    subprocess.run(["import", "-window", window, path], capture_output=True)
    print(f"screenshot: {path}")


class PhraseEditor(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()
        if not os.environ.get("PULSE_SERVER"):
            raise unittest.SkipTest("the test desktop has no sound server")

    def test_a_phrase_added_and_saved_is_in_the_file_and_said_on_a_click(self):
        shots = tempfile.mkdtemp(prefix="quorp-phrases-")
        program = Quorp()
        for name, content in (("quorp.ini", SETTINGS), ("phrases.phraseFile", PHRASES)):
            with open(program.path(name), "wb") as file:
                file.write(content)
        program.start()
        try:
            program.wait_for_tray()
            # Start-up rewrites a file that yields too little; what the editor backs up is what is there now.
            with open(program.path("phrases.phraseFile"), "rb") as file:
                before = file.read()
            choose_from_tray_menu(program.process.pid, *["Down"] * 4)  # "Quorp &Phrases", the fourth entry
            editor = wait_until(lambda: find_window("Quorp Phrases"), 10, "the phrase editor")
            subprocess.run(["xdotool", "windowactivate", "--sync", editor], capture_output=True)
            time.sleep(0.5)

            # The markup editor, opened by "Advanced" (focus: selector, list, text box, Add, Modify, Remove,
            # Import, Advanced), looked at and closed again.
            keys(*["Tab"] * 7, "space")
            markup = wait_until(lambda: find_window("Advanced (XML)"), 10, "the markup editor")
            time.sleep(0.5)
            shoot(markup, os.path.join(shots, "markup-editor.png"))
            subprocess.run(["xdotool", "windowactivate", "--sync", markup], capture_output=True)
            keys("alt+F4")
            wait_until(lambda: not find_window("Advanced (XML)"), 10, "the markup editor to close")
            subprocess.run(["xdotool", "windowactivate", "--sync", editor], capture_output=True)
            time.sleep(0.3)

            # Back from Advanced to the text box; type the phrase and add it.
            keys(*["shift+Tab"] * 5)
            subprocess.run(["xdotool", "type", "--delay", "10", NEW_PHRASE], check=True)
            keys("Tab", "space")  # "Add Phrase"
            # Select the old phrase, the first entry, and remove it, so that the new one is the only one.
            keys("shift+Tab", "shift+Tab", "Home")
            keys("Tab", "Tab", "Tab", "Tab", "space")  # "Remove"
            shoot(editor, os.path.join(shots, "phrase-editor.png"))
            keys("Tab", "Tab", "Tab", "Tab", "space")  # "Save Phrases and Close"
            wait_until(lambda: not find_window("Quorp Phrases"), 10, "the phrase editor to close")

            with open(program.path("phrases.phraseFile"), "rb") as file:
                saved = file.read()
            with open(program.path("phrases.bak"), "rb") as file:
                self.assertEqual(file.read(), before)
            self.assertEqual(saved, b"PHRASES\r\nPAUSE\r\n" + NEW_PHRASE.encode() +
                             b"\r\n\r\nHELLO\r\nHi.\r\n\r\nGOODBYE\r\nBye.\r\n")

            # A left click says a random phrase: the new one is the only one left.
            time.sleep(1.5)
            audio = os.path.join(shots, "click.raw")
            with Recording(audio) as sound:
                click_tray_icon(program.process.pid)
                time.sleep(7)
        finally:
            program.terminate()
        bursts = sound.bursts(gap_ms=600)
        self.assertEqual(len(bursts), 1, f"heard {bursts}")
        start, end = bursts[0]
        # Some five seconds for the new phrase; "Hm." would be over in well under one.
        self.assertTrue(3.0 < end - start < 8.0, f"the phrase lasted {end - start:.2f} s")

    def test_converted_phonemes_tested_and_inserted_reach_the_phrase_file(self):
        shots = tempfile.mkdtemp(prefix="quorp-markup-")
        program = Quorp()
        for name, content in (("quorp.ini", SETTINGS), ("phrases.phraseFile", PHRASES)):
            with open(program.path(name), "wb") as file:
                file.write(content)
        program.start()
        try:
            program.wait_for_tray()
            choose_from_tray_menu(program.process.pid, *["Down"] * 4)
            editor = wait_until(lambda: find_window("Quorp Phrases"), 10, "the phrase editor")
            subprocess.run(["xdotool", "windowactivate", "--sync", editor], capture_output=True)
            time.sleep(2)  # "Edit Phrases."
            keys(*["Tab"] * 7, "space")  # "Advanced"
            markup = wait_until(lambda: find_window("Advanced (XML)"), 10, "the markup editor")
            subprocess.run(["xdotool", "windowactivate", "--sync", markup], capture_output=True)
            time.sleep(0.5)
            # The English text has the focus; then the phonemes box and "Convert to Phonemes".
            subprocess.run(["xdotool", "type", "--delay", "20", "hello"], check=True)
            with Recording(os.path.join(shots, "markup.raw")) as sound:
                keys("Tab", "Tab", "space")
                time.sleep(1.5)
                shoot(markup, os.path.join(shots, "converted.png"))
                # "Use Phonemes", then past the options and sliders to "Test (Preview)".
                keys("Tab", "space", *["Tab"] * 9, "space")
                time.sleep(1.5)
            keys("Tab", "space")  # "OK": the tested phrase goes into the phrase editor's text box
            wait_until(lambda: not find_window("Advanced (XML)"), 10, "the markup editor to close")
            subprocess.run(["xdotool", "windowactivate", "--sync", editor], capture_output=True)
            time.sleep(0.3)
            keys(*["shift+Tab"] * 5, "Tab", "space")  # from "Advanced" to the text box, then "Add Phrase"
            shoot(editor, os.path.join(shots, "inserted.png"))
            keys(*["Tab"] * 6, "space")  # "Save Phrases and Close"
            wait_until(lambda: not find_window("Quorp Phrases"), 10, "the phrase editor to close")
            with open(program.path("phrases.phraseFile"), "rb") as file:
                saved = file.read().decode()
        finally:
            program.terminate()
        # The engine's phoneme events for "hello", as US phone symbols, pronounce the tested phrase.
        self.assertRegex(saved, r'PAUSE\r\nHm\.\r\n<pron sym="h [a-z]+ l ow ">hello</pron>\r\n')
        bursts = sound.bursts()
        self.assertEqual(len(bursts), 2, f"heard {bursts}: the conversion and the test")
        for start, end in bursts:
            self.assertTrue(0.2 < end - start < 1.2, f"'hello' lasted {end - start:.2f} s")


if __name__ == "__main__":
    main()
