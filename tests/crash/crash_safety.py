#!/usr/bin/env python3
"""Kills a program that saves the settings and the phrase file with SIGKILL at random moments and checks,
after every kill, that each file holds one whole generation, the one saved last or the one being saved,
and that no temporary file is left once the program has started again.

    crash_safety.py PATH/TO/crash_save_loop [ROUNDS]
"""
import os
import random
import signal
import subprocess
import sys
import tempfile
import time


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def check(driver, folder):
    out = subprocess.run([driver, "check", folder], capture_output=True, text=True, check=False).stdout.split()
    if len(out) != 3 or not all(part.isdigit() for part in out):
        fail("check of %s: %s" % (folder, " ".join(out)))
    return [int(part) for part in out]


def main():
    driver = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    seed = int(os.environ.get("QUORP_CRASH_SEED", str(random.randrange(1 << 30))))
    rng = random.Random(seed)
    left_behind = 0  # kills that left a temporary file
    generations = 0  # generations saved in all
    start = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="quorp-crash-") as folder:
        for round_number in range(rounds):
            before = check(driver, folder)
            proc = subprocess.Popen([driver, "save", folder], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                    bufsize=1)
            first = proc.stdout.readline().split()
            if len(first) != 2 or first[0] != "started":
                fail("round %d: the program did not start: %r" % (round_number, first))
            # Starting again removes whatever an earlier kill left behind.
            if int(first[1]) != before[2]:
                fail("round %d: %d temporaries before the start, %s removed" % (round_number, before[2], first[1]))
            after_start = check(driver, folder)
            if after_start[2] != 0:
                fail("round %d: %d temporaries left after the start" % (round_number, after_start[2]))
            proc.stdin.write("go\n")
            proc.stdin.flush()
            time.sleep(rng.uniform(0.0, 0.05))
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            saved = 0
            for line in proc.stdout.read().splitlines():
                words = line.split()
                if words[0] == "failed":
                    fail("round %d: a save failed: %s" % (round_number, line))
                saved = int(words[1])
            proc.stdout.close()
            proc.stdin.close()
            generations += saved
            settings_generation, phrases_generation, temporaries = check(driver, folder)
            # The round printed as saved is on disk, and the one after it may be; nothing else.
            # A run starts again at generation 1: killed before its first round was out, a file may still
            # hold the generation of the run before.
            for name, generation, earlier in (("settings", settings_generation, before[0]),
                                              ("phrases", phrases_generation, before[1])):
                if saved == 0 and generation in (earlier, 1):
                    continue
                if generation not in (saved, saved + 1):
                    fail("round %d: %s hold generation %d, %d was saved last" % (round_number, name, generation,
                                                                                saved))
            left_behind += 1 if temporaries else 0
    print("%d kills (seed %d) in %.1f s: every file whole, %d generations saved, %d kills left a temporary file, "
          "all removed at the next start" % (rounds, seed, time.monotonic() - start, generations, left_behind))


if __name__ == "__main__":
    main()
