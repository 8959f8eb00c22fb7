"""'Get Weather!' from the tray menu of the real program, against a weather site on this machine: the report is
heard, and failures are apologised for with the ten phrases in rotation."""
import http.server
import os
import sys
import tempfile
import time
import unittest

from quorp_desktop import (TOP, Quorp, Recording, choose_from_tray_menu, click_tray_icon, ensure_desktop, find_window,
                           main, serve_on_port_80, spoken_seconds, stop_serving, wait_until)

PAGE = open(os.path.join(TOP, "tests", "weather", "pages", "springfield.html"), "rb").read()
SITE = "Windvane"
REPORT = ("Here is the Windvane Weather Report for Springfield, IL .  Current conditions, Partly Cloudy, it's warm,  "
          "with a temperature of 72 degrees fahrenheit, there is a light wind from the north west at 10 miles per "
          "hour, humidity is 45%, the current barometric pressure is 30.12 inches of mercury, the current dew point "
          "is 50 degrees fahrenheit. visibility is 10 miles.")
APOLOGIES = [
    "There was a problem retrieving the weather information.  Please check your internet connection, zip code "
    "information, and check for any Quorp XP updates.",
    f"I am still unable to connect to {SITE}",
    "I still can't connect to get the weather report.",
    "Please check your internet connection for problems, I still can't retrieve the weather.",
    "There are technical difficulties in retrieving the weather information.",
    "I can't get out to the internet for the weather report.",
    "I'm sorry, still no weather report.  There was a problem connecting.",
    "Did you pay your internet bill?  I can't connect to get the weather.",
    "You may want to check your internet connection.  I'm having problems getting the weather report.",
    f"I failed to connect to {SITE} for some reason.  Please check your connection.",
]


class WeatherSite(http.server.BaseHTTPRequestHandler):
    body = PAGE
    delay = 0.0
    paths = []

    def do_GET(self):
        WeatherSite.paths.append(self.path)
        time.sleep(WeatherSite.delay)  # long enough to see the progress window
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(WeatherSite.body)))
        self.end_headers()
        self.wfile.write(WeatherSite.body)

    def log_message(self, *args):
        pass


class Weather(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()
        if not os.environ.get("PULSE_SERVER"):
            raise unittest.SkipTest("the test desktop has no sound server")
        cls.server = serve_on_port_80(WeatherSite)

    @classmethod
    def tearDownClass(cls):
        stop_serving(cls.server)

    def start_program(self):
        program = Quorp(env={"QUORP_TEST_WEATHER_HOST": "127.0.0.1"})
        with open(program.path("quorp.ini"), "w") as ini:
            ini.write("[Quorp Settings]\nQuorpOn=OFF\nTimeAnnounce=OFF\nSpeakWindows=OFF\n"
                      "[Weather]\nZipCode=62701\n")
        with open(program.path("phrases.phraseFile"), "wb") as phrases:
            phrases.write(b"PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n")
        return program.start_and_hear_greeting()

    def get_weather(self, program):
        """Chooses "Get Weather!" on the tray menu: the second entry from the top."""
        choose_from_tray_menu(program.process.pid, "Down", "Down")

    def test_report_is_heard_with_the_progress_window(self):
        WeatherSite.body, WeatherSite.delay, WeatherSite.paths = PAGE, 1.5, []
        program = self.start_program()
        try:
            recording = os.path.join(tempfile.mkdtemp(prefix="quorp-weather-"), "report.raw")
            with Recording(recording) as sound:
                self.get_weather(program)
                wait_until(lambda: find_window("QuorpNet Connecting..."), 10, "the progress window")
                wait_until(lambda: not find_window("QuorpNet Connecting..."), 20, "the progress window to go")
                span = sound.heard()
            self.assertEqual(WeatherSite.paths, ["/outlook/travel/businesstraveler/local/62701?"])
            expected = spoken_seconds(REPORT)
            print(f"report heard for {span:.1f} s; espeak-ng alone takes {expected:.1f} s", file=sys.stderr)
            self.assertTrue(0.7 * expected <= span <= 1.4 * expected,
                            f"heard {span:.1f} s where the report takes about {expected:.1f} s")
            # The report is the last phrase: Shift+click says it again, without asking the site.
            with Recording(recording + ".again") as sound:
                click_tray_icon(program.process.pid, button=1, keys="shift")
                again = sound.heard()
            self.assertAlmostEqual(again, span, delta=0.15 * span)
            self.assertEqual(len(WeatherSite.paths), 1)
        finally:
            program.terminate()

    def test_eleven_failures_rotate_through_the_ten_apologies(self):
        WeatherSite.body, WeatherSite.delay, WeatherSite.paths = b"<html><title>Not Found</title></html>", 0.0, []
        program = self.start_program()
        spans = []
        try:
            folder = tempfile.mkdtemp(prefix="quorp-weather-")
            for attempt in range(11):
                with Recording(os.path.join(folder, f"apology{attempt}.raw")) as sound:
                    self.get_weather(program)
                    spans.append(sound.heard())
        finally:
            program.terminate()
        self.assertEqual(len(WeatherSite.paths), 11)
        # The lengths heard follow the phrases' own lengths in rotation: the eleventh is the long first one
        # again. Lengths are compared after scaling by the program's speed against espeak-ng's own.
        expected = [spoken_seconds(APOLOGIES[attempt % 10]) for attempt in range(11)]
        ratios = sorted(span / length for span, length in zip(spans, expected))
        print(f"apologies heard for {[round(span, 1) for span in spans]} s", file=sys.stderr)
        scale = ratios[len(ratios) // 2]
        for attempt, (span, length) in enumerate(zip(spans, expected)):
            self.assertAlmostEqual(span / (length * scale), 1.0, delta=0.2,
                                   msg=f"apology {attempt + 1}: heard {spans}, expected about "
                                       f"{[round(e * scale, 1) for e in expected]}")
        self.assertGreater(spans[10], 1.3 * max(spans[1:10]), f"heard {spans}")


if __name__ == "__main__":
    main()
