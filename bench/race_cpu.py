#!/usr/bin/env python3
"""CPU used by quorp while the bird race runs (a 20 ms tick, one painted frame a tick), over several races
played from the keyboard on the test desktop, beside the same program with the game window open and idle.
Usage: bench/race_cpu.py [BUILD_DIR] [RACES]"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import quorp_desktop  # noqa: E402
from process_figures import cpu_seconds  # noqa: E402
import test_toys  # noqa: E402

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(quorp_desktop.TOP, "build"))
races = int(sys.argv[2]) if len(sys.argv) > 2 else 5
quorp_desktop.BINARY = os.path.join(build, "quorp")
quorp_desktop.ensure_desktop()


def results_shown(window, shot):
    test_toys.screenshot(window, shot)
    return test_toys.longest_run_of(shot, test_toys.RESULTS_BORDER) >= 200


program = test_toys.quiet_program().start()
shot = program.path("shot.png")
try:
    program.wait_for_tray()
    time.sleep(0.5)
    quorp_desktop.choose_from_tray_menu(program.process.pid, *test_toys.GAME_ENTRY)
    window = quorp_desktop.wait_until(lambda: quorp_desktop.find_window("Zudu Rozo!"), 10, "the game window")
    time.sleep(2.5)
    subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
    test_toys.key("F2")
    test_toys.type_text("Ann")
    test_toys.key("Tab")
    test_toys.type_text("1")
    test_toys.key("Tab")
    pid = program.process.pid

    # The window open, no race: the nag timer's second only.
    begin, started = cpu_seconds(pid), time.monotonic()
    time.sleep(5)
    idle_share = (cpu_seconds(pid) - begin) / (time.monotonic() - started)

    racing_cpu = racing_time = 0.0
    for _ in range(races):
        test_toys.key("Down", "F5")
        begin, started = cpu_seconds(pid), time.monotonic()
        quorp_desktop.wait_until(lambda: results_shown(window, shot), 30, "the results", interval=0.2)
        racing_cpu += cpu_seconds(pid) - begin
        racing_time += time.monotonic() - started
        time.sleep(2.5)  # a close-race remark
        test_toys.key("Return")  # continue
        time.sleep(3)  # the after-race remark
        subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
finally:
    program.kill()
print(f"{races} races in {racing_time:.1f} s: quorp {racing_cpu * 1000:.0f} ms CPU, "
      f"{racing_cpu / racing_time * 100:.1f}% of a core while racing (target: a few percent); "
      f"idle game window {idle_share * 100:.2f}% of a core")
