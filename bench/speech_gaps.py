#!/usr/bin/env python3
"""Whether speech stays whole on a busy machine: the real quorp says a long text (about 20 s) sent with
quorp-say while two other processes keep both cores busy, and the sink's monitor is recorded; every silence
over 150 ms inside the speech is counted and set against the silences of the same text said by the program
on its own first (its pauses between sentences), so that what remains is sound that came late.

Usage: bench/speech_gaps.py [BINARY] [RUNS] [BUSY]

BINARY is quorp (quorp-say is taken from beside it), RUNS the number of times the text is said (3), BUSY the
number of busy processes (2). Runs on the test desktop (scripts/desktop.sh), which it starts when needed.

Silence: 10 ms windows whose RMS stays at or below 300 (as the end-to-end tests hear); a gap is a run of such
windows between the first and the last sound of one saying. The text has no commas and few full stops, so
its own pauses are few. The reference is the program's own rendition, said once before the busy processes
start: a silence of a busy run that it does not have at that place, or that is longer than its silence there
by over 100 ms, is a break; the time heard beside the reference's shows sound that came late too."""
import array
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import quorp_desktop  # noqa: E402

RATE = 22050
WINDOW_MS = 10
THRESHOLD = 300
GAP_MS = 150
TEXT = ("The small brown fox ran along the edge of the quiet river while the evening light turned the water "
        "into a long ribbon of gold and the birds above the trees called to one another as they came home. "
        "Far away on the other side of the valley a farmer walked slowly behind his cart and counted the "
        "bales of hay that his family had gathered since the early morning before the rain came down. "
        "Nobody in the village could remember a summer as warm and as long as this one had been.")

if len(sys.argv) > 1:
    quorp_desktop.BINARY = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
busy = int(sys.argv[3]) if len(sys.argv) > 3 else 2
QUORP_SAY = os.path.join(os.path.dirname(quorp_desktop.BINARY), "quorp-say")


def loud_windows(samples):
    step = RATE * WINDOW_MS // 1000
    loud = []
    for start in range(0, len(samples) - step + 1, step):
        chunk = samples[start:start + step]
        loud.append((sum(s * s for s in chunk) / len(chunk)) ** 0.5 > THRESHOLD)
    return loud


def gaps(loud):
    """(start, length) in seconds of every silence over GAP_MS between the first and last sound."""
    if True not in loud:
        return []
    first = loud.index(True)
    last = len(loud) - 1 - loud[::-1].index(True)
    found, quiet_from = [], None
    for index in range(first, last + 1):
        if not loud[index]:
            if quiet_from is None:
                quiet_from = index
        elif quiet_from is not None:
            if (index - quiet_from) * WINDOW_MS > GAP_MS:
                found.append((quiet_from * WINDOW_MS / 1000, (index - quiet_from) * WINDOW_MS / 1000))
            quiet_from = None
    return found


def sound_span(loud):
    first = loud.index(True)
    last = len(loud) - 1 - loud[::-1].index(True)
    return (last - first + 1) * WINDOW_MS / 1000


def reference():
    with tempfile.NamedTemporaryFile(suffix=".wav") as wav:
        subprocess.run(["espeak-ng", "-v", "en-us", "-w", wav.name, TEXT], check=True)
        data = open(wav.name, "rb").read()[44:]
    samples = array.array("h")
    samples.frombytes(data[: len(data) // 2 * 2])
    return loud_windows(samples)


def burn(stop_at):
    while time.monotonic() < stop_at:
        pass


def say(program, index):
    """Has quorp say the text once; the heard sound as loud windows."""
    audio = os.path.join(program.runtime, f"gaps-{index}.raw")
    with quorp_desktop.Recording(audio) as sound:
        subprocess.run([program.path("quorp-say"), TEXT], check=True, env=program.env, capture_output=True)
        sound.heard(timeout=90, quiet=2.0)
    samples = array.array("h")
    with open(audio, "rb") as raw:
        data = raw.read()
    samples.frombytes(data[: len(data) // 2 * 2])
    return loud_windows(samples)


def relative(loud):
    """The silences, placed from the first sound."""
    first = loud.index(True) * WINDOW_MS / 1000
    return [(at - first, length) for at, length in gaps(loud)]


def breaks(heard, calm):
    """Silences of a busy run that the calm run does not have at that place (within 0.25 s, late sound
    moves the rest along), or that are longer than it by over 100 ms."""
    found = []
    for at, length in heard:
        near = [other for place, other in calm if abs(place - at) < 0.25 + abs(len(heard) - len(calm))]
        if not near or length > max(near) + 0.1:
            found.append((at, length))
    return found


def main():
    quorp_desktop.ensure_desktop()
    if not os.environ.get("PULSE_SERVER"):
        sys.exit("the test desktop has no sound server")
    expected = reference()

    program = quorp_desktop.Quorp()
    with open(program.path("phrases.phraseFile"), "wb") as phrases:
        phrases.write(b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n")
    with open(program.path("quorp.ini"), "w") as ini:  # nothing but quorp-say makes it speak
        ini.write("[Quorp Settings]\nQuorpOn=OFF\nTimeAnnounce=OFF\nSpeakWindows=OFF\nIdleOn=OFF\n")
    shutil.copy2(QUORP_SAY, program.path("quorp-say"))
    program.start_and_hear_greeting()
    time.sleep(1.0)
    burners = []
    results = []
    try:
        calm_load = os.getloadavg()[0]
        calm = say(program, 0)  # the program's own rendition, without the busy processes
        stop_at = time.monotonic() + runs * 60 + 30  # the burners end by themselves in any case
        burners = [multiprocessing.Process(target=burn, args=(stop_at,), daemon=True) for _ in range(busy)]
        for burner in burners:
            burner.start()
        time.sleep(2.0)
        for run_index in range(runs):
            loud = say(program, run_index + 1)
            results.append((loud, os.getloadavg()[0]))
    finally:
        for burner in burners:
            burner.terminate()
            burner.join()
        program.kill()

    calm_gaps = relative(calm)
    print(f"text of {sound_span(expected):.2f} s as espeak-ng writes it; without the busy processes (load "
          f"average {calm_load:.1f}) quorp took {sound_span(calm):.2f} s with {len(calm_gaps)} silences over "
          f"{GAP_MS} ms; {busy} busy processes on {os.cpu_count()} cores:")
    total = 0
    for index, (loud, load) in enumerate(results):
        heard = relative(loud)
        found = breaks(heard, calm_gaps)
        total += len(found)
        late = sound_span(loud) - sound_span(calm)
        listed = ", ".join(f"{length * 1000:.0f} ms at {at:.2f} s" for at, length in found) or "none"
        print(f"run {index + 1}: heard {sound_span(loud):.2f} s ({late * 1000:+.0f} ms), "
              f"{len(heard)} silences, breaks: {listed}; load average {load:.1f}")
    print(f"breaks in all: {total} (target 0)")

if __name__ == "__main__":
    main()
