#!/usr/bin/env python3
"""What a user waits for: from a left click on the tray icon to the first audible sample of the random phrase
in the sound sink, side by side with the espeak-ng command saying the same phrase into the same sink.

Usage: bench/click_to_sound.py [BINARY] [RUNS]

The real quorp runs on the test desktop (scripts/desktop.sh) with a phrase book whose only random phrase is made
of random words for this run. The phrase starts with a vowel, whose sound espeak-ng starts at its first sample:
before a consonant espeak-ng puts 12 to 49 ms of silence, which the command plays and quorp does not, so such a
phrase would only widen the gap. One recording of the sink's monitor covers the whole run; each round clicks
the icon, then starts `espeak-ng "<phrase>"`, each once the sink has been silent for a second.

Clock alignment: the recording's start time plus the sample count, with the start time taken from the reads.
parecord writes the recording to a pipe in 10 ms fragments, and every read notes the monotonic time it
returned and the number of samples received so far. A read returns only samples the sink has mixed, and the
sink mixes a sample at most one block (its configured latency, from pactl) before it is heard, so for every
read `time - samples / rate + block` is an upper bound of the moment the recording's first sample was heard;
the smallest bound over half a second of reads is used. When a stream starts, the sink mixes anew what it
had mixed ahead, so the recording may hold a few milliseconds twice there; hence the search for the first
sound after a click or a command starts at the sample that the reads before it place there, and the first
sound is placed in time by the reads after it. Being upper bounds, the
figures are at most about one block late, never early, and both programs are measured the same way.

The click goes through the XTEST extension from this process (as xdotool's does); its time is noted just before
the request is flushed to the X server. The command's time is noted just before it is started. The first
audible sample is the first one after that time whose magnitude exceeds a small threshold (the desktop's
keep-alive stream feeds the sink exact zeros)."""
import ctypes
import os
import random
import re
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import quorp_desktop  # noqa: E402

RATE = 22050
THRESHOLD = 200  # about -44 dBFS: far above the zeros of the keep-alive stream, well below speech
OPENERS = "apple early island orange umbrella".split()
WORDS = "bright candle dolphin forest garden harbor jolly kettle lemon meadow pepper river silver table".split()

if len(sys.argv) > 1:
    quorp_desktop.BINARY = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15


class Recorder:
    """The sink's monitor through a pipe, with the arrival time of every read."""

    def __init__(self):
        sink = os.environ.get("QUORP_SINK", "quorp_sink")
        self.process = subprocess.Popen(
            ["parecord", f"--device={sink}.monitor", "--raw", "--format=s16le", f"--rate={RATE}", "--channels=1",
             "--latency-msec=10"], stdout=subprocess.PIPE, bufsize=0)
        self.data = bytearray()
        self.reads = []  # (monotonic time of a read, samples received up to it)
        self.block = 0.0  # seconds the sink mixes ahead
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        fd = self.process.stdout.fileno()
        while True:
            chunk = os.read(fd, 65536)
            now = time.monotonic()
            if not chunk:
                return
            with self.lock:
                self.data += chunk
                self.reads.append((now, len(self.data) // 2))

    def wait_until(self, deadline):
        """Blocks until the recording has samples read after `deadline` (monotonic seconds)."""
        while True:
            with self.lock:
                if self.reads and self.reads[-1][0] >= deadline:
                    return
            time.sleep(0.05)

    def wait_for_quiet(self, seconds=0.5, timeout=20):
        """Blocks until the last `seconds` of the recording, read within the last 50 ms, are silent."""
        deadline = time.monotonic() + timeout
        count = int(seconds * RATE)
        while time.monotonic() < deadline:
            with self.lock:
                fresh = self.reads and self.reads[-1][0] > time.monotonic() - 0.05
                tail = memoryview(bytes(self.data[-count * 2:])).cast("h") if len(self.data) >= count * 2 else []
                if fresh and len(tail) == count and max(map(abs, tail)) <= THRESHOLD:
                    return
            time.sleep(0.02)
        sys.exit("the sink did not fall silent")

    def samples(self):
        with self.lock:
            return memoryview(bytes(self.data[: len(self.data) // 2 * 2])).cast("h")

    def start_from_reads(self, keep, span=0.5):
        """An upper bound of the moment the recording's first sample was heard, from the reads that `keep`
        accepts within `span` seconds of the first of them. A read returns only samples the sink has mixed,
        and the sink mixes a sample at most one block before it is heard, so for every read
        `time - samples / rate + block` is such a bound (as long as the samples in between are continuous);
        the smallest is taken."""
        with self.lock:
            chosen = [(t, n) for t, n in self.reads if keep(t, n)]
        assert chosen, "the recording has no reads there"
        return min(t - n / RATE for t, n in chosen if t <= chosen[0][0] + span) + self.block

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class XTest:
    """Mouse buttons through the XTEST extension, so the click's time is known to a fraction of a millisecond."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(os.environ["DISPLAY"].encode())
        assert self.display, "cannot open the display"

    def click(self):
        """Presses and releases the left button; returns the monotonic time of the press."""
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        pressed = time.monotonic()
        self.x11.XFlush(self.display)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XSync(self.display, 0)
        return pressed


def sink_block():
    """Seconds of sound the sink mixes at a time (its configured latency): it mixes each block as the previous
    one is due to be heard, so a block reaches the recording up to this long before it is heard."""
    sink = os.environ.get("QUORP_SINK", "quorp_sink")
    listing = quorp_desktop.run("pactl", "list", "sinks")
    for part in listing.split("Sink #")[1:]:
        if re.search(rf"Name: {re.escape(sink)}\s", part):
            return int(re.search(r"configured (\d+) usec", part).group(1)) / 1e6
    sys.exit(f"no sink {sink}")


def first_sound_after(recorder, samples, moment, limit=1.0):
    """Seconds from `moment` to the first audible sample after it, or None within `limit` seconds.

    A new stream makes the sink mix anew what it had mixed ahead, so the recording may hold a few
    milliseconds twice there: the samples before the moment are placed in time by the reads before it, the
    first sound by the reads after it."""
    before = recorder.start_from_reads(lambda t, n: moment - 0.5 <= t <= moment)
    first = max(0, int((moment - before) * RATE))
    last = min(len(samples), first + int(limit * RATE))
    for index in range(first, last):
        if abs(samples[index]) > THRESHOLD:
            after = recorder.start_from_reads(lambda t, n: n > index)
            return after + index / RATE - moment
    return None


def summary(name, values):
    ms = [v * 1000 for v in values]
    return f"{name}: median {statistics.median(ms):.1f} ms, min {min(ms):.1f} ms, max {max(ms):.1f} ms"


def main():
    quorp_desktop.ensure_desktop()
    if not os.environ.get("PULSE_SERVER"):
        sys.exit("the test desktop has no sound server")
    load_before = os.getloadavg()[0]
    phrase = " ".join([random.choice(OPENERS)] + random.sample(WORDS, 3)).capitalize() + "."
    program = quorp_desktop.Quorp()
    with open(program.path("phrases.phraseFile"), "wb") as phrases:
        phrases.write(b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\n" + phrase.encode() + b"\r\n")
    with open(program.path("quorp.ini"), "w") as ini:  # nothing but the clicks makes it speak
        ini.write("[Quorp Settings]\nQuorpOn=OFF\nTimeAnnounce=OFF\nSpeakWindows=OFF\nIdleOn=OFF\n")
    recorder = Recorder()
    program.start()
    xtest = XTest()
    ours, theirs = [], []
    try:
        program.wait_for_tray()
        time.sleep(1.5)  # the greeting's stream has closed
        icon = quorp_desktop.tray_icon_window(program.process.pid)
        x, y, width, height, _ = quorp_desktop.geometry(icon)
        subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2)], check=True)
        time.sleep(0.3)
        recorder.block = sink_block()
        moments = []
        for _ in range(runs):
            recorder.wait_for_quiet()
            time.sleep(0.5)  # the last stream has closed
            clicked = xtest.click()
            time.sleep(1.0)
            recorder.wait_for_quiet()
            time.sleep(0.5)
            started = time.monotonic()
            subprocess.run(["espeak-ng", phrase], check=True)
            moments.append((clicked, started))
        recorder.wait_until(time.monotonic() + 0.5)
        samples = recorder.samples()
        for clicked, started in moments:
            ours.append(first_sound_after(recorder, samples, clicked))
            theirs.append(first_sound_after(recorder, samples, started))
    finally:
        recorder.stop()
        program.kill()
    if None in ours or None in theirs:
        sys.exit(f"no sound within a second after some clicks or commands: {ours} {theirs}")
    print(f"phrase {phrase!r}, {runs} rounds, sink block {recorder.block * 1000:.1f} ms, "
          f"load average {load_before:.2f} before, {os.getloadavg()[0]:.2f} after")
    print(summary("tray click to first sound", ours))
    print(summary("espeak-ng command to first sound", theirs))
    ratio = statistics.median(ours) / statistics.median(theirs)
    print(f"ratio of medians {ratio:.2f} (target at most 0.5)")


if __name__ == "__main__":
    main()
