"""A small accessible GTK program for the accessibility bus's tests (the system's Python, python3-gi and
gir1.2-gtk-3.0): a window driven by lines on standard input, answering each with "ok" once done.
    title TEXT   shows the window (opening it the first time) titled TEXT
    close        destroys the window
    quit         ends the program
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

window = None


def command(channel, condition):
    global window
    line = channel.readline()
    if not line:
        Gtk.main_quit()
        return False
    line = line.rstrip("\n")
    if line.startswith("title "):
        if window is None:
            window = Gtk.Window()
            window.set_default_size(200, 100)
        window.set_title(line[len("title "):])
        window.show_all()
    elif line == "close" and window is not None:
        window.destroy()
        window = None
    elif line == "quit":
        Gtk.main_quit()
    print("ok", flush=True)
    return True


channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
channel.set_encoding("utf-8")
GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, command)
Gtk.main()
