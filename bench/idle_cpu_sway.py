#!/usr/bin/env python3
"""An idle quorp in a Wayland session (a headless sway with Xwayland, the program's own choice of platform,
its idle time and window list from the compositor) beside a bare Qt program with a 100 ms timer in the same
session: CPU of all threads, context switches and private memory over the same SECONDS, between the greeting
and the first random phrase. Usage: bench/idle_cpu_sway.py [BUILD_DIR] [SECONDS]"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import quorp_desktop  # noqa: E402
from process_figures import cpu_seconds  # noqa: E402
from headless_sway import HeadlessSway  # noqa: E402

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(quorp_desktop.TOP, "build"))
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 40
quorp_desktop.BINARY = os.path.join(build, "quorp")


def switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def private_kib(pid):
    total = 0
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1])
    return total


with HeadlessSway(xwayland=True) as sway:
    display = sway.x_display()
    program = quorp_desktop.Quorp(runtime=sway.runtime, as_user=True)
    for name in ("QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "PULSE_SERVER"):
        program.env.pop(name, None)
    program.env.update(sway.env)
    program.start()
    time.sleep(15)  # started and greeted (silently: no sound server of its own)
    bare_env = dict(program.env, QT_QPA_PLATFORM="xcb")
    bare = subprocess.Popen(program.prefix + [os.path.join(build, "bench", "bench_bare_qt_timer")], env=bare_env)
    time.sleep(2)
    pids = (program.process.pid, bare.pid)
    cpu0 = [cpu_seconds(pid) for pid in pids]
    sw0 = [switches(pid) for pid in pids]
    time.sleep(seconds)
    cpu = [cpu_seconds(pid) - begin for pid, begin in zip(pids, cpu0)]
    sw = [switches(pid) - begin for pid, begin in zip(pids, sw0)]
    memory = [private_kib(pid) for pid in pids]
    bare.terminate()
    program.kill()
print(f"sway, idle for {seconds:.0f} s, load {os.getloadavg()[0]:.1f}: quorp {cpu[0] * 1000:.0f} ms CPU, "
      f"bare Qt timer {cpu[1] * 1000:.0f} ms; ratio {cpu[0] / cpu[1]:.2f}")
print(f"context switches per second: quorp {sw[0] / seconds:.1f}, bare {sw[1] / seconds:.1f}; "
      f"ratio {sw[0] / max(sw[1], 1):.2f}")
print(f"private memory (USS): quorp {memory[0] / 1024:.1f} MiB, bare {memory[1] / 1024:.1f} MiB; "
      f"difference {(memory[0] - memory[1]) / 1024:.1f} MiB")
