"""Idleness on GNOME (mutter headless), as mutter itself counts it: while a person types and moves the mouse
(input injected through mutter's remote desktop interface) the program says no random phrase, however long
it goes on; once the input stops, a random phrase comes after the minute set. Seen by the character, which
shows whenever the program speaks (no sound server here: it speaks silently, for as long as the speech)."""
import os
import subprocess
import threading
import time
import unittest

from quorp_desktop import QUIET_HOUR_START, Quorp, clock_from, main, wait_until
from wayland_desktops import CompositorUnavailable, GnomeDesktop

INPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mutter_input.py")
PHRASES = b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n"
SETTINGS = "[Quorp Settings]\nIdleOn=ON\nIdleTime=1 Minute\nTimeAnnounce=OFF\n"
BUSY_SECONDS = 75  # longer than the minute set, so that a phrase would be due were the input not counted
PHRASE_WITHIN = 120  # seconds after the input stops: the minute, and a generous margin for a busy machine


class Showings:
    """Watches the character window and notes each time it comes up, with the time."""

    def __init__(self, desktop, window):
        self.times, self.running = [], True
        self.desktop, self.window = desktop, window
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        shown = False
        while self.running:
            now = bool((self.desktop.window_info(self.window) or {}).get("viewable"))
            if now and not shown:
                self.times.append(time.monotonic())
            shown = now
            time.sleep(0.1)

    def stop(self):
        self.running = False
        self.thread.join(10)


class GnomeIdle(unittest.TestCase):
    def test_input_through_mutter_holds_back_random_phrases_until_it_stops(self):
        desktop = GnomeDesktop()
        self.addCleanup(desktop.stop)
        try:
            desktop.start()
        except CompositorUnavailable as reason:
            raise unittest.SkipTest(str(reason))
        program = Quorp(runtime=desktop.runtime, env=desktop.env)
        for key in ("QT_QPA_PLATFORM", "PULSE_SERVER"):
            program.env.pop(key, None)
        program.env.update(clock_from(QUIET_HOUR_START))  # no hold-back of the scheduler's in the way
        with open(program.path("quorp.ini"), "w") as ini:
            ini.write(SETTINGS)
        with open(program.path("phrases.phraseFile"), "wb") as phrases:
            phrases.write(PHRASES)
        self.addCleanup(program.kill)

        # Input from the start, so that the minute never passes without it.
        person = subprocess.Popen(["/usr/bin/python3", INPUT, str(BUSY_SECONDS)], env=desktop.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(person.kill)
        self.assertEqual(person.stdout.readline().strip(), "started", person.stderr.read())
        program.start()
        pid = program.process.pid
        window = wait_until(lambda: desktop.window_named(pid, "Quorp"), 90, "the character window")
        wait_until(lambda: (desktop.window_info(window) or {}).get("viewable"), 90, "the greeting")
        wait_until(lambda: not (desktop.window_info(window) or {}).get("viewable"), 90, "the greeting to end")

        showings = Showings(desktop, window)
        self.addCleanup(showings.stop)
        _, errors = person.communicate(timeout=BUSY_SECONDS + 120)
        self.assertEqual(person.returncode, 0, errors)
        input_stopped = time.monotonic()
        self.assertEqual(showings.times, [], "a random phrase while the person was busy")

        wait_until(lambda: showings.times, PHRASE_WITHIN, "a random phrase once the input stopped", interval=1)
        self.assertGreater(showings.times[0] - input_stopped, 30, "the phrase came before the idle minute")
        self.assertTrue(program.alive())


if __name__ == "__main__":
    main()
