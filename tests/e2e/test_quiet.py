"""Keeping quiet while the user is busy, heard on the recorded sound sink: a full-screen window in front, a
microphone being recorded, and "Quiet for an hour" from the tray menu hold back what the program says by
itself, while what the user asks for is still spoken."""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from quorp_desktop import (BINARY, Quorp, Recording, choose_from_tray_menu, clock_from, ensure_desktop, main, run,
                           wait_until)

QUORP_SAY = os.path.join(os.path.dirname(BINARY), "quorp-say")
# One short random phrase, told apart from the hour ("It's  2 O'clock , P M") by its length.
PHRASES = b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n"
PHRASE_DUE = 61  # seconds from the start until the first random phrase (IdleTime "1 Minute")


def program_at(clock):
    """A copy of the program whose wall clock starts at `clock` and runs on from there."""
    program = Quorp(env=clock_from(clock))
    with open(program.path("phrases.phraseFile"), "wb") as phrases:
        phrases.write(PHRASES)
    shutil.copy2(QUORP_SAY, program.path("quorp-say"))
    return program


def window_property(window, name):
    return run("xprop", "-id", str(window), name)


def active_window():
    match = re.search(r"window id # (0x[0-9a-f]+)", run("xprop", "-root", "_NET_ACTIVE_WINDOW"))
    return int(match.group(1), 16) if match else 0


def heard_between(bursts, start, end):
    return [burst for burst in bursts if start <= burst[0] < end]


class KeepingQuiet(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()
        if not os.environ.get("PULSE_SERVER"):
            raise unittest.SkipTest("the test desktop has no sound server")

    def setUp(self):
        self.audio = os.path.join(tempfile.mkdtemp(prefix="quorp-audio-"), "sound.raw")
        self.cleanups = []

    def tearDown(self):
        for cleanup in reversed(self.cleanups):
            cleanup()

    def start(self, clock):
        program = program_at(clock).start()
        self.cleanups.append(program.kill)
        program.wait_for_tray()
        time.sleep(2)  # the greeting is over
        return program, time.monotonic()

    def test_a_full_screen_window_holds_back_the_hour_and_the_phrase_but_not_quorp_say(self):
        program, started = self.start("2026-12-13 13:59:45")
        film = subprocess.Popen(["xterm", "-fullscreen", "-title", "film"])
        self.cleanups.append(lambda: (film.kill(), film.wait()))

        def film_in_front():
            window = active_window()
            return window and "film" in window_property(window, "WM_NAME") and \
                "_NET_WM_STATE_FULLSCREEN" in window_property(window, "_NET_WM_STATE")
        wait_until(film_in_front, 10, "the full-screen xterm in front")
        with Recording(self.audio) as sound:
            recorded = time.monotonic() - started
            time.sleep(max(0.0, 22 - (time.monotonic() - started)))  # 14:00:07, past the hour
            asked = time.monotonic() - started - recorded
            result = subprocess.run([program.path("quorp-say"), "Still here when you ask."],
                                    capture_output=True, text=True, env=program.env)
            self.assertEqual(result.returncode, 0, result.stderr)
            # The phrase falls due a minute after the hour's hold-back ends (about 14:01:10) and waits.
            time.sleep(max(0.0, 95 - (time.monotonic() - started)))
            left = time.monotonic() - started - recorded
            film.kill()
            film.wait()
            time.sleep(4)
        bursts = sound.utterances()
        self.assertEqual(len(heard_between(bursts, 0, asked)), 0, f"heard {bursts} before {asked}: the hour")
        said = heard_between(bursts, asked, asked + 3)
        self.assertEqual(len(said), 1, f"heard {bursts}, quorp-say at {asked}")
        self.assertEqual(len(heard_between(bursts, said[0][1] + 0.1, left)), 0, f"heard {bursts} before {left}")
        after = heard_between(bursts, left, left + 4)
        self.assertEqual(len(after), 1, f"heard {bursts}, the film closed at {left}")
        self.assertLess(after[0][0] - left, 1.0, "the phrase that waited comes at once")
        self.assertLess(after[0][1] - after[0][0], 1.0, "the short phrase, not the hour that has passed")

    def test_a_microphone_being_recorded_holds_back_the_phrase(self):
        module = run("pactl", "load-module", "module-null-source", "source_name=quorp_test_microphone").strip()
        self.assertTrue(module.isdigit(), "module-null-source did not load")
        self.cleanups.append(lambda: run("pactl", "unload-module", module))
        program, started = self.start("2026-12-13 10:01:00")
        with Recording(self.audio) as sound:
            recorded = time.monotonic() - started
            call = subprocess.Popen(["parecord", "--device=quorp_test_microphone", "/dev/null"])
            self.cleanups.append(lambda: (call.kill(), call.wait()))
            time.sleep(max(0.0, PHRASE_DUE + 12 - (time.monotonic() - started)))
            hung_up = time.monotonic() - started - recorded
            call.terminate()
            call.wait()
            time.sleep(4)
        bursts = sound.utterances()
        self.assertEqual(heard_between(bursts, 0, hung_up), [], f"heard {bursts} during the call")
        after = heard_between(bursts, hung_up, hung_up + 4)
        self.assertEqual(len(after), 1, f"heard {bursts}, the call ended at {hung_up}")
        self.assertLess(after[0][0] - hung_up, 1.0)

    def test_quiet_for_an_hour_holds_back_the_phrase_and_the_tip_tells_until_when(self):
        program, started = self.start("2026-12-13 10:01:00")
        log = program.path("e2e-output.log")
        with Recording(self.audio) as sound:
            recorded = time.monotonic() - started
            choose_from_tray_menu(program.process.pid, "Up", "Up")  # above "E&xit", the last entry
            wait_until(lambda: "Tray tip: Quiet until 11:0" in open(log).read(), 10, "the quiet tip")
            time.sleep(max(0.0, PHRASE_DUE + 12 - (time.monotonic() - started)))
            ended = time.monotonic() - started - recorded
            choose_from_tray_menu(program.process.pid, "Up", "Up")
            wait_until(lambda: "Tray tip: Right click for Quorp Options" in open(log).read(), 10, "the usual tip")
            time.sleep(4)
        bursts = sound.utterances()
        self.assertEqual(heard_between(bursts, 0, ended), [], f"heard {bursts} in the quiet hour")
        after = heard_between(bursts, ended, ended + 6)
        self.assertEqual(len(after), 1, f"heard {bursts}, the quiet hour ended at {ended}")


if __name__ == "__main__":
    main()
