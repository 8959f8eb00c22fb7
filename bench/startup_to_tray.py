#!/usr/bin/env python3
"""Time from exec of quorp to its icon sitting in the tray, on the test desktop (the greeting is spoken
before the icon is added, so this includes the greeting). Usage: bench/startup_to_tray.py [BINARY] [RUNS]"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import quorp_desktop  # noqa: E402

if len(sys.argv) > 1:
    quorp_desktop.BINARY = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
quorp_desktop.ensure_desktop()
times = []
for _ in range(runs):
    program = quorp_desktop.Quorp()
    started = time.monotonic()
    program.start()
    quorp_desktop.wait_until(lambda: quorp_desktop.tray_holds_icon_of(program.process.pid), 30, "the tray icon",
                             interval=0.005)
    times.append(time.monotonic() - started)
    program.terminate()
print(f"exec to tray icon: min {min(times) * 1000:.0f} ms, median {statistics.median(times) * 1000:.0f} ms, "
      f"max {max(times) * 1000:.0f} ms over {runs} runs")
