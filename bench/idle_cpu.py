#!/usr/bin/env python3
"""CPU used by an idle quorp over 45 seconds, as a ratio to a bare Qt program with a 100 ms timer measured in
the same run, and quorp's resident memory. Usage: bench/idle_cpu.py [BUILD_DIR] [SECONDS]"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import quorp_desktop  # noqa: E402
from process_figures import cpu_seconds  # noqa: E402

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(quorp_desktop.TOP, "build"))
# The first random phrase comes a minute after start (IdleTime "1 Minute"): the window ends before it.
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 45
quorp_desktop.BINARY = os.path.join(build, "quorp")
quorp_desktop.ensure_desktop()


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def idle_quorp(speak_windows):
    program = quorp_desktop.Quorp()
    # The defaults, with the window announcer's pass on every tick spelt out.
    with open(program.path("quorp.ini"), "wb") as settings:
        settings.write(b"[Quorp Settings]\r\nSpeakWindows=" + (b"ON" if speak_windows else b"OFF") + b"\r\n")
    return program.start()


# The program as configured by default (SpeakWindows on), and beside it the same program without the
# window announcer, so that the announcer's share shows in the same run.
program, without_windows = idle_quorp(True), idle_quorp(False)
program.wait_for_tray()
without_windows.wait_for_tray()
time.sleep(2)  # the greeting is over
bare = subprocess.Popen([os.path.join(build, "bench", "bench_bare_qt_timer")])
time.sleep(1)
pids = (program.process.pid, without_windows.process.pid, bare.pid)
start = [cpu_seconds(pid) for pid in pids]
time.sleep(seconds)
used_quorp, used_without, used_bare = (cpu_seconds(pid) - begin for pid, begin in zip(pids, start))
rss = resident_kib(program.process.pid)
bare_rss = resident_kib(bare.pid)
bare.terminate()
program.kill()
without_windows.kill()
ratio = used_quorp / used_bare if used_bare > 0 else float("inf")
print(f"idle for {seconds:.0f} s: quorp {used_quorp * 1000:.0f} ms CPU ({used_quorp / seconds * 100:.2f}% of a core), "
      f"bare Qt timer {used_bare * 1000:.0f} ms; ratio {ratio:.2f} (target: at most 2 with SpeakWindows on, the default)")
print(f"quorp without the window announcer (SpeakWindows=OFF): {used_without * 1000:.0f} ms CPU, "
      f"ratio {used_without / used_bare if used_bare > 0 else float('inf'):.2f} (target at most 1.5)")
print(f"resident memory: quorp {rss / 1024:.1f} MiB, bare Qt program {bare_rss / 1024:.1f} MiB")
