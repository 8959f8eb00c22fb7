"""The real program speaks through the desktop's sound server: the greeting at start, the goodbye at exit."""
import os
import tempfile
import time
import unittest

from quorp_desktop import Quorp, Recording, ensure_desktop, main


class Voice(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()
        if not os.environ.get("PULSE_SERVER"):
            raise unittest.SkipTest("the test desktop has no sound server")

    def test_greeting_and_goodbye_are_heard(self):
        recording = os.path.join(tempfile.mkdtemp(prefix="quorp-audio-"), "voice.raw")
        program = Quorp()
        with open(program.path("phrases.phraseFile"), "wb") as phrases:
            phrases.write(b"PHRASES\r\nHELLO\r\nHello there, how are you doing today?\r\n"
                          b"GOODBYE\r\nGoodbye.\r\nPAUSE\r\nHm.\r\n")
        try:
            with Recording(recording) as sound:
                program.start()
                program.wait_for_tray()  # the icon is added once the greeting has been spoken
                time.sleep(0.5)
                self.assertEqual(program.terminate(timeout=30), 0)
                time.sleep(0.3)
        finally:
            program.kill()
        bursts = sound.bursts()
        self.assertGreaterEqual(len(bursts), 2, f"heard {bursts}")
        greeting, goodbye = bursts[0], bursts[-1]
        # About two seconds for the greeting's nine syllables at normal speed; well under one for "Goodbye."
        self.assertTrue(1.2 <= greeting[1] - greeting[0] <= 4.5, f"greeting lasted {greeting}")
        self.assertTrue(0.3 <= goodbye[1] - goodbye[0] <= 1.5, f"goodbye lasted {goodbye}")
        self.assertGreater(goodbye[0], greeting[1])

    def test_accented_greeting_is_spoken_as_words_in_either_encoding(self):
        # Read byte by byte, the UTF-8 text would be spoken as "CafA tilde copyright ..." for over five seconds.
        greeting = "Café time with crème brûlée."
        for encoding in ("utf-8", "cp1252"):
            with self.subTest(encoding=encoding):
                recording = os.path.join(tempfile.mkdtemp(prefix="quorp-audio-"), "voice.raw")
                program = Quorp()
                with open(program.path("phrases.phraseFile"), "wb") as phrases:
                    phrases.write(b"PHRASES\r\nHELLO\r\n" + greeting.encode(encoding) +
                                  b"\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n")
                try:
                    with Recording(recording) as sound:
                        program.start()
                        program.wait_for_tray()
                        time.sleep(0.5)
                        self.assertEqual(program.terminate(timeout=30), 0)
                        time.sleep(0.3)
                finally:
                    program.kill()
                bursts = sound.bursts()
                self.assertGreaterEqual(len(bursts), 2, f"heard {bursts}")
                start, end = bursts[0]
                self.assertTrue(1.2 <= end - start <= 3.5, f"the greeting lasted {end - start:.2f} s")


if __name__ == "__main__":
    main()
