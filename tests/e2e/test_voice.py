"""The real program speaks through the desktop's sound server: the greeting at start, the goodbye at exit."""
import os
import tempfile
import time
import unittest

from quorp_desktop import Quorp, Recording, ensure_desktop, main


def greeting_and_goodbye(bursts, parting):
    """The spans heard before and after the moment the program was told to close, as (start, end) each. On a
    busy machine a phrase can be heard in pieces, with a short break where the sound server ran dry."""
    before = [burst for burst in bursts if burst[0] < parting]
    after = [burst for burst in bursts if burst[0] >= parting]
    assert before and after, f"heard {bursts}, the program told to close at {parting:.2f} s"
    return (before[0][0], before[-1][1]), (after[0][0], after[-1][1])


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
                parting = sound.now() - 0.25  # in the half second of quiet between the two
                self.assertEqual(program.terminate(timeout=30), 0)
                time.sleep(0.3)
        finally:
            program.kill()
        greeting, goodbye = greeting_and_goodbye(sound.bursts(), parting)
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
                        parting = sound.now() - 0.25
                        self.assertEqual(program.terminate(timeout=30), 0)
                        time.sleep(0.3)
                finally:
                    program.kill()
                (start, end), _ = greeting_and_goodbye(sound.bursts(), parting)
                self.assertTrue(1.2 <= end - start <= 3.5, f"the greeting lasted {end - start:.2f} s")


if __name__ == "__main__":
    main()
