#!/usr/bin/env python3
"""Ten minutes of the real program on the test desktop with a text dropped into its inbox every second
through quorp-say: the program must not crash, its resident memory must stay flat within 2 MB after the
first minute, and every text must be heard (the utterances are counted in the recording of the sound sink).
Usage: bench/soak_inbox.py [BUILD_DIR] [SECONDS]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import quorp_desktop  # noqa: E402

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(quorp_desktop.TOP, "build"))
seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 600
WARM_UP = 60
WORDS = ["Red.", "Blue.", "Green.", "Gold.", "Pink.", "Gray."]
quorp_desktop.BINARY = os.path.join(build, "quorp")
quorp_desktop.ensure_desktop()
if not os.environ.get("PULSE_SERVER"):
    sys.exit("the test desktop has no sound server")


program = quorp_desktop.Quorp()
shutil.copy2(os.path.join(build, "quorp-say"), program.path("quorp-say"))
with open(program.path("quorp.ini"), "w") as ini:
    # Nothing but the inbox speaks: no random phrases, no hours, no window titles.
    ini.write("[Quorp Settings]\nQuorpOn=OFF\nTimeAnnounce=OFF\nSpeakWindows=OFF\nQuorpRate=FAST\n")
with open(program.path("phrases.phraseFile"), "wb") as phrases:
    phrases.write(b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n")
program.start()
failures = []
try:
    program.wait_for_tray()
    time.sleep(2)  # the greeting is over
    pid = program.process.pid
    memory = []  # (second, resident kB)
    recording = os.path.join(tempfile.mkdtemp(prefix="quorp-soak-"), "soak.raw")
    with quorp_desktop.Recording(recording) as sound:
        start = time.monotonic()
        for number in range(1, seconds + 1):
            # Short words, so that each is over well before the next and the recording keeps them apart
            # (their order is the inbox queue's, which the unit tests check).
            word = WORDS[number % len(WORDS)]
            result = subprocess.run([program.path("quorp-say"), word], env=program.env, capture_output=True)
            if result.returncode != 0:
                failures.append(f"quorp-say failed at text {number}: {result.stderr!r}")
            if not program.alive():
                failures.append(f"the program ended at text {number} with {program.process.returncode}")
                seconds = number
                break
            memory.append((number, quorp_desktop.memory_kb(pid, "VmRSS")))
            time.sleep(max(0.0, start + number - time.monotonic()))
        time.sleep(5)  # the last text is heard
    bursts = sound.bursts()
    # Two words said back to back (the program came late to one of them on a busy machine) are one burst
    # of about twice the length: count them as two, and say how many there were.
    lengths = sorted(end - begin for begin, end in bursts)
    median = lengths[len(lengths) // 2] if lengths else 0.0
    doubled = [(round(begin, 1), round(end - begin, 2)) for begin, end in bursts if end - begin > 1.6 * median]
    heard = len(bursts) + len(doubled)
    inbox_left = os.path.getsize(program.path("quorpin.mip"))
    after = [kb for second, kb in memory if second >= WARM_UP]
    spread = (max(after) - min(after)) / 1024 if after else float("nan")
    print(f"{seconds} texts sent, {heard} utterances heard ({len(bursts)} bursts, {len(doubled)} of them two "
          f"words back to back: {doubled}, median {median:.2f} s); {inbox_left} bytes left in the inbox; "
          f"resident memory after {WARM_UP} s: {min(after) / 1024:.1f}..{max(after) / 1024:.1f} MB "
          f"(spread {spread:.2f} MB)")
    if heard != seconds:
        failures.append(f"{heard} utterances heard for {seconds} texts")
    if inbox_left:
        failures.append(f"{inbox_left} bytes left in the inbox")
    if not spread <= 2.0:
        failures.append(f"resident memory grew by {spread:.2f} MB after the warm-up")
finally:
    if program.alive():
        program.terminate()
    else:
        failures.append("the program was gone at the end")
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
