"""setup on the test desktop, as root: its licence window installs the Debian package, the installed program
starts and is heard, and `setup /u` removes the package again, leaving only the user's own files."""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from quorp_desktop import (BINARY, Recording, ensure_desktop, find_window, geometry, main, tray_holds_icon_of,
                           wait_until)

BUILD = os.environ.get("QUORP_BUILD_DIR", os.path.dirname(BINARY))
SETUP = os.environ.get("QUORP_SETUP", os.path.join(BUILD, "package", "setup"))
# A folder a shell would split, unquote and expand.
ODD_FOLDER = "The Quorp's \"setup\" $HOME folder"


def package_status():
    """dpkg's status of the package, or "" when dpkg knows nothing of it."""
    query = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "quorp"], capture_output=True, text=True)
    return query.stdout.strip() if query.returncode == 0 else ""


def purge_package():
    if package_status():
        subprocess.run(["dpkg", "--purge", "quorp"], capture_output=True)


def build_package():
    """Builds the package with CPack in the build folder and returns its path."""
    packaged = subprocess.run(["cpack", "-G", "DEB"], cwd=BUILD, capture_output=True, text=True)
    assert packaged.returncode == 0, packaged.stdout + packaged.stderr
    found = glob.glob(os.path.join(BUILD, "package", "quorp_*.deb"))
    assert len(found) == 1, f"packages in {BUILD}/package: {found}"
    return found[0]


def click_bottom_right_button(window):
    """Clicks the right-hand button of the window's bottom row (each window's forward button)."""
    x, y, width, height, _ = geometry(window)
    subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
    # The buttons sit 16 pixels inside the right and bottom edges and are at least 60 x 24 pixels.
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + width - 16 - 24), str(y + height - 16 - 10),
                    "click", "1"], check=True)


def visible_window(name, other_than):
    """A mapped window with exactly this title other than the one given, or None."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(name)}$"],
                           capture_output=True, text=True).stdout.split()
    found = [window for window in found if window != other_than]
    return found[0] if found else None


def screenshot(window, name):
    path = os.path.join(BUILD, f"e2e-{name}.png")
    subprocess.run(["import", "-window", window, path], capture_output=True)
    return path


class Setup(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ensure_desktop()
        if os.geteuid() != 0:
            raise unittest.SkipTest("installing a package needs root; CI runs as root")
        if not os.environ.get("PULSE_SERVER"):
            raise unittest.SkipTest("the test desktop has no sound server")
        assert not package_status(), "the quorp package is installed already: the test would remove it"
        cls.addClassCleanup(purge_package)  # the machine is left as the test found it, even on failure
        cls.folder = os.path.join(tempfile.mkdtemp(prefix="quorp-setup-"), ODD_FOLDER)
        os.makedirs(cls.folder)
        os.chmod(cls.folder, 0o755)  # setup refuses a package that others could change, whatever the umask
        os.chmod(os.path.dirname(cls.folder), 0o755)
        started = time.monotonic()
        cls.package = build_package()
        print(f"cpack built the package in {time.monotonic() - started:.1f} s", file=sys.stderr)
        shutil.copy2(cls.package, cls.folder)
        shutil.copy2(SETUP, cls.folder)
        cls.setup = os.path.join(cls.folder, "setup")
        cls.home = tempfile.mkdtemp(prefix="quorp-home-")
        cls.runtime = tempfile.mkdtemp(prefix="quorp-run-")
        for made in (os.path.dirname(cls.folder), cls.home, cls.runtime):
            cls.addClassCleanup(shutil.rmtree, made, ignore_errors=True)
        os.chmod(cls.runtime, 0o700)

    def run_setup(self, *arguments, caption, setup=None):
        """Starts setup, waits for its window and returns (process, window)."""
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.runtime)
        process = subprocess.Popen([setup or self.setup, *arguments], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        window = wait_until(lambda: find_window(caption), 20, f"the window \"{caption}\"")
        time.sleep(0.5)  # drawn
        return process, window

    def finish(self, process, timeout=300):
        output, _ = process.communicate(timeout=timeout)
        return process.returncode, output

    def test_a_broken_package_is_reported_with_the_exit_status(self):
        folder = os.path.join(tempfile.mkdtemp(prefix="quorp-setup-"), ODD_FOLDER)
        self.addCleanup(shutil.rmtree, os.path.dirname(folder), ignore_errors=True)
        os.makedirs(folder)
        os.chmod(folder, 0o755)
        shutil.copy2(SETUP, folder)
        with open(os.path.join(folder, os.path.basename(self.package)), "wb") as broken:
            broken.write(b"not a Debian package\n")
        process, window = self.run_setup(caption="The Quorp XP! Setup", setup=os.path.join(folder, "setup"))
        click_bottom_right_button(window)
        # The message box bears the licence window's caption; the licence window itself is gone.
        box = wait_until(lambda: visible_window("The Quorp XP! Setup", other_than=window), 60, "the message")
        screenshot(box, "setup-failed")
        subprocess.run(["xdotool", "windowactivate", "--sync", box], capture_output=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        self.assertEqual(self.finish(process, 20)[0], 1)
        self.assertEqual(package_status(), "")

    def test_install_run_and_remove(self):
        # A wrong "/u" shows the licence window, which "I DISAGREE!" closes without installing anything.
        process, window = self.run_setup("/U", caption="The Quorp XP! Setup")
        self.assertIsNone(find_window("The Quorp XP! - Uninstall Program"))
        subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
        subprocess.run(["xdotool", "key", "alt+F4"], check=True)
        self.assertEqual(self.finish(process, 20)[0], 0)
        self.assertEqual(package_status(), "")

        # "I AGREE!" installs the package beside setup with the distribution's tools.
        process, window = self.run_setup(caption="The Quorp XP! Setup")
        screenshot(window, "setup-licence")
        click_bottom_right_button(window)
        started = time.monotonic()
        code, output = self.finish(process)
        print(f"installed in {time.monotonic() - started:.1f} s", file=sys.stderr)
        self.assertEqual(code, 0, output)
        self.assertEqual(package_status(), "install ok installed")
        installed = subprocess.run(["dpkg", "-L", "quorp"], capture_output=True, text=True).stdout.split()
        for path in ("/usr/bin/quorp", "/usr/bin/quorp-say", "/usr/share/applications/quorp.desktop",
                     "/usr/share/icons/hicolor/48x48/apps/quorp.png", "/usr/share/man/man1/quorp.1.gz",
                     "/usr/share/man/man1/quorp-say.1.gz", "/usr/share/doc/quorp/copyright"):
            self.assertIn(path, installed)
            self.assertTrue(os.path.exists(path), path)

        # The installed program starts, greets aloud and keeps its files in the user's data folder, not in
        # /usr/bin, although root could write there.
        data = os.path.join(self.home, ".local", "share", "quorp")
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.runtime, HOME=self.home)
        env.pop("XDG_DATA_HOME", None)
        with Recording(os.path.join(self.runtime, "installed.raw")) as sound:
            quorp = subprocess.Popen(["/usr/bin/quorp"], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                wait_until(lambda: tray_holds_icon_of(quorp.pid), 30, "the installed program's tray icon")
                time.sleep(0.5)
                quorp.send_signal(signal.SIGTERM)
                self.assertEqual(quorp.wait(30), 0)
            finally:
                if quorp.poll() is None:
                    quorp.kill()
            time.sleep(0.3)
        self.assertGreaterEqual(len(sound.bursts()), 2, "the greeting and the goodbye are heard")
        self.assertTrue(os.path.exists(os.path.join(data, "phrases.phraseFile")))
        self.assertFalse(os.path.exists("/usr/bin/phrases.phraseFile"))
        self.assertFalse(glob.glob("/usr/bin/quorp*.log") + glob.glob("/usr/bin/*.phraseFile"))
        user_files = sorted(os.listdir(data))

        # "setup /u" and "&Next ->" remove it; nothing of it is left but the user's own files.
        process, window = self.run_setup("/u", caption="The Quorp XP! - Uninstall Program")
        self.assertIsNone(find_window("The Quorp XP! Setup"))
        screenshot(window, "setup-uninstall")
        click_bottom_right_button(window)
        started = time.monotonic()
        code, output = self.finish(process)
        print(f"removed in {time.monotonic() - started:.1f} s", file=sys.stderr)
        self.assertEqual(code, 0, output)
        self.assertEqual(package_status(), "")
        self.assertEqual([path for path in installed if path.startswith("/usr/") and os.path.isfile(path)], [])
        self.assertFalse(os.path.exists("/usr/share/doc/quorp"))
        self.assertEqual(sorted(os.listdir(data)), user_files)


if __name__ == "__main__":
    main()
