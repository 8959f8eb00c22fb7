"""Input for a headless GNOME desktop, injected as a person's would be through mutter's remote desktop interface
on the session bus (org.gnome.Mutter.RemoteDesktop); runs under the system's Python (GObject introspection):

    /usr/bin/python3 mutter_input.py SECONDS [INTERVAL]

It opens a remote desktop session, starts it, prints "started", then every INTERVAL seconds (2 unless told)
presses and releases Shift and moves the pointer a little, for SECONDS seconds, and stops the session. Mutter
counts this input as the user's: its idle time (org.gnome.Mutter.IdleMonitor) starts again from zero."""
import sys
import time

from gi.repository import Gio, GLib

SHIFT = 42  # evdev key code of the left Shift key: a key that types nothing

seconds = float(sys.argv[1])
interval = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(path, interface, method, arguments=None, reply=None):
    return bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, arguments,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 30000, None)


session = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession",
               reply="(o)").unpack()[0]
SESSION = "org.gnome.Mutter.RemoteDesktop.Session"
call(session, SESSION, "Start")
print("started", flush=True)
deadline = time.monotonic() + seconds
step = 1.0
try:
    while time.monotonic() < deadline:
        call(session, SESSION, "NotifyKeyboardKeycode", GLib.Variant("(ub)", (SHIFT, True)))
        call(session, SESSION, "NotifyKeyboardKeycode", GLib.Variant("(ub)", (SHIFT, False)))
        call(session, SESSION, "NotifyPointerMotionRelative", GLib.Variant("(dd)", (step, 0.0)))
        step = -step
        time.sleep(interval)
finally:
    call(session, SESSION, "Stop")
