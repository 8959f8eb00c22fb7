"""The real program's scheduler: the inbox, quorp-say and the hourly time, heard on the recorded sound sink."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from quorp_desktop import BINARY, Quorp, Recording, ensure_desktop, main, wait_until

QUORP_SAY = os.path.join(os.path.dirname(BINARY), "quorp-say")
FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
PHRASES = b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n"


def quiet_program(env=None):
    program = Quorp(env=env)
    with open(program.path("phrases.phraseFile"), "wb") as phrases:
        phrases.write(PHRASES)
    shutil.copy2(QUORP_SAY, program.path("quorp-say"))
    return program


class Scheduler(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()
        if not os.environ.get("PULSE_SERVER"):
            raise unittest.SkipTest("the test desktop has no sound server")

    def setUp(self):
        self.audio = os.path.join(tempfile.mkdtemp(prefix="quorp-audio-"), "sound.raw")

    def test_inbox_and_quorp_say_are_spoken_at_once(self):
        program = quiet_program()
        try:
            program.start_and_hear_greeting()
            inbox = program.path("quorpin.mip")
            with Recording(self.audio) as sound:
                started = time.monotonic()
                time.sleep(0.5)
                written = time.monotonic() - started
                with open(inbox, "w") as file:
                    file.write('"Somebody wrote, into the inbox, this rather long sentence."\r\n')
                wait_until(lambda: os.path.getsize(inbox) == 0, 0.5, "the inbox to be emptied")
                time.sleep(5)
                said = time.monotonic() - started
                for text in ("First of two quick messages.", "And here comes the second one."):
                    result = subprocess.run([program.path("quorp-say"), text], capture_output=True, text=True,
                                            env=program.env)
                    self.assertEqual(result.returncode, 0, result.stderr)
                time.sleep(7)
            self.assertEqual(os.path.getsize(inbox), 0)
        finally:
            program.terminate()
        bursts = sound.bursts()
        self.assertGreaterEqual(len(bursts), 2, f"heard {bursts}")
        inbox_burst = bursts[0]
        self.assertLess(inbox_burst[0] - written, 0.5 + 0.1, f"inbox spoken at {inbox_burst}, written at {written}")
        self.assertGreater(inbox_burst[1] - inbox_burst[0], 2.0)
        # The two quorp-say texts follow each other closely, the second after the first has ended: together
        # they last about as long as both sentences, which one cut off by the other would not.
        said_bursts = [burst for burst in bursts[1:] if burst[0] >= said]
        self.assertEqual(len(said_bursts), len(bursts) - 1)
        self.assertGreater(said_bursts[-1][1] - said_bursts[0][0], 2.8, f"heard {bursts}")

    def test_a_link_named_like_the_inbox_is_left_alone(self):
        program = quiet_program().start()
        other = os.path.join(tempfile.mkdtemp(prefix="quorp-other-"), "notes.txt")
        content = b'"A first line nobody wants read aloud."\r\nsecond line\r\n'
        with open(other, "wb") as file:
            file.write(content)
        try:
            program.wait_for_tray()
            inbox = program.path("quorpin.mip")
            with Recording(self.audio) as sound:
                os.symlink(other, inbox)
                time.sleep(6)  # more than one look at an inbox that reports no change
                result = subprocess.run([program.path("quorp-say"), "through the link"], capture_output=True,
                                        text=True, env=program.env)
                time.sleep(1)
        finally:
            program.terminate()
        self.assertEqual(result.returncode, 4)
        self.assertIn("symbolic link", result.stderr)
        self.assertTrue(os.path.islink(inbox))
        with open(other, "rb") as file:
            self.assertEqual(file.read(), content)
        self.assertEqual(sound.bursts(), [])
        with open(program.path("quorperr.log")) as log:
            lines = log.read().splitlines()
        self.assertEqual(len([line for line in lines if "symbolic link" in line]), 1, lines)

    def test_a_text_with_an_unknown_tag_is_spoken_and_so_are_the_texts_after_it(self):
        program = quiet_program().start_and_hear_greeting()
        heard = []
        try:
            for text in ("x <y> z, and the rest of it.", "Still speaking after that."):
                with Recording(self.audio) as sound:
                    result = subprocess.run([program.path("quorp-say"), text], capture_output=True, text=True,
                                            env=program.env)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    heard.append(sound.heard())
            self.assertTrue(program.alive())
        finally:
            program.terminate()
        for span, text in zip(heard, ("the text with the tag", "the text after it")):
            self.assertGreater(span, 0.8, f"{text} was not said in full")
        self.assertFalse(os.path.exists(program.path("quorperr.log")), "speech failed")

    def test_no_program_running_is_reported_by_quorp_say(self):
        program = quiet_program()
        result = subprocess.run([program.path("quorp-say"), "hello"], capture_output=True, text=True,
                                env=program.env)
        self.assertEqual(result.returncode, 2)
        self.assertIn("not running", result.stderr.lower())
        self.assertFalse(os.path.exists(program.path("quorpin.mip")) and os.path.getsize(program.path("quorpin.mip")))

    @unittest.skipUnless(os.path.exists(FAKETIME), "libfaketime is not installed")
    def test_the_hour_is_announced_once(self):
        env = {"LD_PRELOAD": FAKETIME, "FAKETIME": "@2026-12-13 13:59:52", "FAKETIME_DONT_FAKE_MONOTONIC": "1",
               "FAKETIME_NO_CACHE": "1"}
        with Recording(self.audio) as sound:
            program = quiet_program(env=env).start()
            try:
                program.wait_for_tray()
                time.sleep(16)  # past 14:00:00 by a few seconds
            finally:
                program.kill()  # no goodbye in the recording
        bursts = sound.bursts(gap_ms=700)  # the comma before "P M" makes a pause
        # The greeting, then "It's  2 O'clock , P M" once, some seconds later.
        self.assertEqual(len(bursts), 2, f"heard {bursts}")
        self.assertGreater(bursts[1][0] - bursts[0][1], 3)
        self.assertGreater(bursts[1][1] - bursts[1][0], 1.0)


if __name__ == "__main__":
    main()
