"""The program on Wayland desktops, GNOME's compositor (mutter) and KDE's (kwin_wayland), both headless: it runs
as an X client through Xwayland, so its character shows at the configured corner of the screen in its size,
bypassing the window manager, takes no focus from the native window the user works in, and hides after the
greeting; and it chooses Xwayland by itself, even where Qt's Wayland plugin is installed, while a platform the
user names wins."""
import contextlib
import glob
import os
import time
import unittest

from quorp_desktop import Quorp, main, wait_until
from wayland_desktops import WIDTH, HEIGHT, CompositorUnavailable, GnomeDesktop, KdeDesktop

GREETING = (b"Good morning! I am the Quorp, and I am going to keep talking for a little while now, so that "
            b"everybody can see me sitting in my corner of the screen.")
PHRASES = b"PHRASES\r\nHELLO\r\n" + GREETING + b"\r\nGOODBYE\r\nBye.\r\nPAUSE\r\nHm.\r\n"
NORMAL_SIZE = (82, 59)
TASKBAR_ROOM = 28  # left below a character in a lower corner
WAYLAND_PLUGIN = "libqwayland-generic.so"
SHOW_TIMEOUT = 90  # seconds, from the start to the character showing, on a machine at load 10


def start_desktop(case, kind):
    """Starts a desktop that ends with the case (an ExitStack); the test skips where it cannot start."""
    desktop = kind()
    case.callback(desktop.stop)
    try:
        desktop.start()
    except CompositorUnavailable as reason:
        raise unittest.SkipTest(str(reason))
    return desktop


def start_program(case, desktop, settings="", platform=None):
    """The program on `desktop` greeting; `platform` is the QT_QPA_PLATFORM the user set, None for none."""
    program = Quorp(runtime=desktop.runtime, env=desktop.env)
    for key in ("QT_QPA_PLATFORM", "PULSE_SERVER"):  # no sound server: it speaks silently
        program.env.pop(key, None)
    if platform:
        program.env["QT_QPA_PLATFORM"] = platform
    with open(program.path("quorp.ini"), "w") as ini:
        ini.write(settings)
    with open(program.path("phrases.phraseFile"), "wb") as phrases:
        phrases.write(PHRASES)
    case.callback(program.kill)
    return program.start()


def loaded_platform_plugins(pid):
    """The file names of Qt's platform plugins in the process's memory."""
    with open(f"/proc/{pid}/maps") as maps:
        return {os.path.basename(line.split()[-1]) for line in maps if "/platforms/libq" in line}


class WaylandDesktops(unittest.TestCase):
    def test_character_in_its_corner_without_taking_the_focus_then_hidden(self):
        cases = [(GnomeDesktop, "LOWERRIGHT", (WIDTH - NORMAL_SIZE[0], HEIGHT - NORMAL_SIZE[1] - TASKBAR_ROOM)),
                 (GnomeDesktop, "UPPERLEFT", (0, 0)),
                 (KdeDesktop, "LOWERLEFT", (0, HEIGHT - NORMAL_SIZE[1] - TASKBAR_ROOM)),
                 (KdeDesktop, "UPPERRIGHT", (WIDTH - NORMAL_SIZE[0], 0))]
        for kind, position, expected in cases:
            with self.subTest(desktop=kind.name, position=position), contextlib.ExitStack() as case:
                desktop = start_desktop(case, kind)
                self.assertEqual(desktop.screen_size(), (WIDTH, HEIGHT))
                holder = desktop.focus_holder()
                case.callback(holder.close)
                before = holder.settled()

                program = start_program(case, desktop, f"[Screen Position]\nQuorpPos={position}\n")
                pid = program.process.pid

                def shown():
                    window = desktop.window_named(pid, "Quorp")
                    info = window and desktop.window_info(window)
                    return (window, info) if info and info["viewable"] else None
                window, info = wait_until(shown, SHOW_TIMEOUT, "the character window", interval=0.2)
                self.assertTrue(info["override_redirect"], "the window manager places the character")
                self.assertEqual((info["width"], info["height"]), NORMAL_SIZE)
                self.assertLessEqual(abs(info["x"] - expected[0]), 1.5, info)
                self.assertLessEqual(abs(info["y"] - expected[1]), 1.5, info)
                self.assertNotEqual(desktop.x_focus(), window, "the character has the X input focus")
                self.assertTrue(holder.has_focus(), f"the native window lost the focus: {holder.reports()}")
                picture = os.path.join(desktop.folder, f"character-{position.lower()}.png")
                self.assertGreater(desktop.window_picture(window, picture), 50, "the window shows a picture")
                # What the compositor shows, where it lets the tests take a picture: the character's face in
                # the corner, over the black of the empty desktop.
                shot = desktop.screenshot(os.path.join(desktop.folder, f"screen-{position.lower()}.png"))
                if shot:
                    area = f"{info['width']}x{info['height']}+{info['x']}+{info['y']}"
                    colours = int(desktop.run("convert", shot, "-crop", area, "-format", "%k", "info:") or 0)
                    self.assertGreater(colours, 50, f"no character in {shot} at {area}")

                wait_until(lambda: not (desktop.window_info(window) or {}).get("viewable"), 90,
                           "the character to hide after the greeting")
                self.assertTrue(program.alive())
                self.assertEqual(holder.reports(), before, "the focus moved while the character spoke")

    def test_xwayland_chosen_with_the_wayland_plugin_installed_unless_the_user_names_a_platform(self):
        plugins = glob.glob(f"/usr/lib/*/qt6/plugins/platforms/{WAYLAND_PLUGIN}")
        self.assertTrue(plugins, "Qt's Wayland plugin (qt6-wayland) is not installed")
        for kind in (GnomeDesktop, KdeDesktop):
            with self.subTest(desktop=kind.name), contextlib.ExitStack() as case:
                desktop = start_desktop(case, kind)
                chosen = start_program(case, desktop, "[Screen Position]\nQuorpPos=UPPERLEFT\n")

                window = wait_until(lambda: desktop.window_named(chosen.process.pid, "Quorp"), SHOW_TIMEOUT,
                                    "the character as an X window")
                wait_until(lambda: (desktop.window_info(window) or {}).get("viewable"), SHOW_TIMEOUT,
                           "the character to show on X")
                self.assertEqual(loaded_platform_plugins(chosen.process.pid), {"libqxcb.so"})
                chosen.kill()  # one copy at a time: a second start would hand over to the running one

                named = start_program(case, desktop, "[Screen Position]\nQuorpPos=UPPERLEFT\n", "wayland")

                # The platform the user names wins: Qt's Wayland plugin, and no X window at all.
                wait_until(lambda: WAYLAND_PLUGIN in loaded_platform_plugins(named.process.pid), SHOW_TIMEOUT,
                           "the Wayland plugin in the program the user pointed at Wayland")
                time.sleep(3)
                self.assertTrue(named.alive())
                self.assertNotIn("libqxcb.so", loaded_platform_plugins(named.process.pid))
                self.assertEqual(desktop.windows_of(named.process.pid), [])

    def test_without_a_tray_a_second_start_opens_the_menu(self):
        # GNOME's compositor alone has no tray: the way to the menu is to start the program again.
        with contextlib.ExitStack() as case:
            desktop = start_desktop(case, GnomeDesktop)
            first = start_program(case, desktop, "[Screen Position]\nQuorpPos=UPPERLEFT\n")
            socket = os.path.join(desktop.runtime, "quorp.socket")
            wait_until(lambda: os.path.exists(socket), SHOW_TIMEOUT, "the running copy's command socket")

            def shown_windows():
                return {window for window in desktop.windows_of(first.process.pid)
                        if (desktop.window_info(window) or {}).get("viewable")}
            wait_until(lambda: not shown_windows(), 90, "the character to hide after the greeting")

            second = Quorp(folder=first.folder, runtime=desktop.runtime, env=desktop.env)
            second.env.pop("QT_QPA_PLATFORM", None)
            second.env.pop("PULSE_SERVER", None)
            case.callback(second.kill)
            self.assertEqual(second.start().process.wait(60), 0, "the second start ends by itself")
            menu = wait_until(shown_windows, 30, "the running copy's menu")
            self.assertEqual(len(menu), 1, menu)
            self.assertTrue(desktop.window_info(next(iter(menu)))["override_redirect"], "a pop-up menu")
            self.assertTrue(first.alive())


if __name__ == "__main__":
    main()
