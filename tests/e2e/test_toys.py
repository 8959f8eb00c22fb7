"""The psychic oracle and the bird race game of the real program, played from the keyboard and heard on the
recorded sound sink."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from quorp_desktop import (AccessibilityBus, Quorp, Recording, choose_from_tray_menu, ensure_desktop, find_window,
                           main, wait_until)

# No random phrases and no hourly time: what is heard is what the test does.
SETTINGS = b"[Quorp Settings]\r\nQuorpOn=OFF\r\nTimeAnnounce=OFF\r\nInterrupt=ON\r\n"
PHRASES = b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n"
# The tray menu's entries, counted from the top: "&The Psychic Quorp!" and "&Zudu Rozo!".
PSYCHIC_ENTRY = ["Down"] * 7
GAME_ENTRY = ["Down"] * 8
# The border of the "Race Results" frame.
RESULTS_BORDER = (0xFF, 0xD0, 0x40)


def quiet_program(env=None):
    program = Quorp(env=env)
    for name, content in (("quorp.ini", SETTINGS), ("phrases.phraseFile", PHRASES)):
        with open(program.path(name), "wb") as file:
            file.write(content)
    return program


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)


def screenshot(window, path):
    subprocess.run(["import", "-window", window, path], capture_output=True, check=True)
    return path


def pixels(path):
    """The picture's width, height and RGB bytes."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    width, height = (int(v) for v in size.stdout.split())
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return width, height, data


def longest_run_of(path, colour, tolerance=24):
    """The longest horizontal run of pixels of about this colour."""
    width, height, data = pixels(path)
    best = 0
    for y in range(height):
        run = 0
        row = data[y * width * 3:(y + 1) * width * 3]
        for x in range(width):
            r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            near = abs(r - colour[0]) <= tolerance and abs(g - colour[1]) <= tolerance and abs(b - colour[2]) <= tolerance
            run = run + 1 if near else 0
            best = max(best, run)
    return best


class Toys(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()
        if not os.environ.get("PULSE_SERVER"):
            raise unittest.SkipTest("the test desktop has no sound server")

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="quorp-toys-")
        self.audio = os.path.join(self.folder, "sound.raw")
        self.shots = os.environ.get("QUORP_SCREENSHOTS", self.folder)

    def test_the_psychic_quorp_answers_a_typed_question(self):
        program = quiet_program().start()
        try:
            program.wait_for_tray()
            time.sleep(0.5)
            with Recording(self.audio) as sound:
                started = time.monotonic()
                choose_from_tray_menu(program.process.pid, *PSYCHIC_ENTRY)
                window = wait_until(lambda: find_window("The Psychic Quorp!"), 10, "the oracle's window")
                time.sleep(2.5)  # "The Psychic Quorp."
                subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
                # The sample question is selected: typing replaces it, and Enter submits it.
                type_text("Will I win the race?")
                asked = time.monotonic() - started
                key("Return")
                time.sleep(4)
                print(f"oracle: {screenshot(window, os.path.join(self.shots, 'oracle.png'))}")
                subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
                key("Tab", "space")  # CLOSE
                wait_until(lambda: not find_window("The Psychic Quorp!"), 10, "the oracle to close")
        finally:
            program.terminate()
        bursts = sound.bursts(gap_ms=600)
        self.assertEqual(len(bursts), 2, f"heard {bursts}")
        opening, answer = bursts
        self.assertTrue(0.5 < opening[1] - opening[0] < 3.0, f"'The Psychic Quorp.' lasted {opening}")
        self.assertTrue(asked < answer[0] < asked + 2.0, f"the answer heard at {answer}, asked at {asked:.2f}")
        self.assertTrue(0.3 < answer[1] - answer[0] < 6.0, f"the answer lasted {answer}")

    def test_a_one_player_race_from_the_keyboard_runs_to_the_results(self):
        program = quiet_program().start()
        try:
            program.wait_for_tray()
            time.sleep(0.5)
            with Recording(self.audio) as sound:
                started = time.monotonic()
                choose_from_tray_menu(program.process.pid, *GAME_ENTRY)
                window = wait_until(lambda: find_window("Zudu Rozo!"), 10, "the game window")
                time.sleep(2.5)  # "Welcome to the Zudu Rozo."
                subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
                key("F2")  # a new one-player game, at player 1's name
                type_text("Ann")
                key("Tab")
                type_text("100")
                key("Tab", "Down")  # the first bird of the list
                key("F5")
                time.sleep(0.8)
                racing = screenshot(window, os.path.join(self.shots, "race-running.png"))
                print(f"race: {racing}")
                self.assertLess(longest_run_of(racing, RESULTS_BORDER), 100, "no results while racing")
                # Wait for the results; a tied race (rare) is raced again after Reset Race.
                finished = None
                for _ in range(5):
                    deadline = time.monotonic() + 12
                    while time.monotonic() < deadline:
                        shot = screenshot(window, os.path.join(self.shots, "race-results.png"))
                        if longest_run_of(shot, RESULTS_BORDER) >= 200:
                            finished = shot
                            break
                        time.sleep(0.5)
                    if finished:
                        break
                    key("F6", "Down", "F5")
                self.assertIsNotNone(finished, "the race results were never shown")
                print(f"results: {finished}")
                time.sleep(2.5)  # a close race is remarked on
                continued = time.monotonic() - started
                key("Return")  # "Click to Continue" has the focus
                time.sleep(3)
                after = screenshot(window, os.path.join(self.shots, "race-continued.png"))
                self.assertLess(longest_run_of(after, RESULTS_BORDER), 100, "the results are gone")
                key("F4")  # Exit
                wait_until(lambda: not find_window("Zudu Rozo!"), 10, "the game window to close")
        finally:
            program.terminate()
        bursts = sound.bursts(gap_ms=600)
        self.assertGreaterEqual(len(bursts), 2, f"heard {bursts}")
        self.assertTrue(0.8 < bursts[0][1] - bursts[0][0] < 4.0, f"the welcome lasted {bursts[0]}")
        remark = [b for b in bursts if b[0] > continued]
        self.assertEqual(len(remark), 1, f"heard {bursts}, continued at {continued:.2f}")
        self.assertTrue(remark[0][0] < continued + 1.5, f"the after-race remark heard at {remark[0]}")


    def test_the_end_of_a_game_shows_its_box_over_a_cleared_track(self):
        """Everything on one bird, race after race, until the player is broke: the game-over box then stands
        over a track without the results and the messages, as a screen reader and the screen show it."""
        with AccessibilityBus() as bus:
            program = quiet_program(bus.env).start()
            try:
                program.wait_for_tray()
                pid = program.process.pid
                time.sleep(0.5)
                choose_from_tray_menu(pid, *GAME_ENTRY)
                window = wait_until(lambda: find_window("Zudu Rozo!"), 10, "the game window")
                time.sleep(2.5)  # "Welcome to the Zudu Rozo."
                subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
                key("F2")
                type_text("Ann")

                def cash():
                    for name in bus.showing(pid):
                        if name.startswith("Player 1 cash: $ "):
                            return name.rpartition(" ")[2]
                    return None

                broke = False
                for _ in range(12):
                    money = wait_until(cash, 20, "player 1's cash")
                    self.assertTrue(bus.focus(pid, "Player 1 bet"), "the bet box takes the focus")
                    key("ctrl+a")
                    type_text(money)
                    key("Tab", "Down", "F5")
                    shown = wait_until(lambda: {"Race Results", "Player 1 message: TIED RACE!"} & bus.showing(pid),
                                       40, "the race's end")
                    if "Race Results" not in shown:
                        key("F6")  # a tied race: new birds, and the same bet again
                        continue
                    broke = "Player 1 message: Ann GAME OVER!" in bus.showing(pid)
                    key("Return")  # "Click to Continue" has the focus
                    if broke:
                        break
                    time.sleep(1)
                self.assertTrue(broke, "Ann never went broke")

                box = wait_until(lambda: find_window("GAME OVER!"), 20, "the game-over box")
                shot = screenshot(window, os.path.join(self.shots, "race-game-over.png"))
                print(f"game over: {shot}")
                showing = bus.showing(pid)
                self.assertNotIn("Race Results", showing)
                self.assertFalse([name for name in showing if name.startswith("Player 1 message")], showing)
                self.assertIn("GAME OVER!", showing)
                self.assertLess(longest_run_of(shot, RESULTS_BORDER), 100, "the results frame under the box")
                subprocess.run(["xdotool", "windowactivate", "--sync", box], capture_output=True)
                key("Return")
                wait_until(lambda: not find_window("GAME OVER!"), 10, "the box to close")
            finally:
                program.terminate()

if __name__ == "__main__":
    main()
