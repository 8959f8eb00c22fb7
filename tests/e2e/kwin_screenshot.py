"""Takes a picture of KWin's whole workspace through its screenshot interface on the session bus
(org.kde.KWin.ScreenShot2) and writes it as PNG; runs under the system's Python (GObject introspection):

    /usr/bin/python3 kwin_screenshot.py OUT.png

KWin writes the raw pixels into a pipe handed over with the call and describes them in its answer."""
import os
import subprocess
import sys

from gi.repository import Gio, GLib

# QImage formats KWin may answer with, as ImageMagick names their bytes in memory (little-endian).
LAYOUTS = {4: "bgra", 5: "bgra", 6: "bgra", 16: "rgba", 17: "rgba", 18: "rgba"}

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
readable, writable = os.pipe()
descriptors = Gio.UnixFDList.new()
handle = descriptors.append(writable)
os.close(writable)
reply, _ = bus.call_with_unix_fd_list_sync(
    "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace",
    GLib.Variant("(a{sv}h)", ({}, handle)), GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 60000,
    descriptors, None)
descriptors = None  # our copy of the pipe's end goes, so the pipe ends when KWin has written
found = reply.unpack()[0]
width, height, stride, layout = found["width"], found["height"], found["stride"], LAYOUTS[found["format"]]
data = b""
with os.fdopen(readable, "rb") as pipe:
    while len(data) < stride * height:
        chunk = pipe.read(stride * height - len(data))
        if not chunk:
            break
        data += chunk
if len(data) < stride * height:
    sys.exit(f"KWin sent {len(data)} bytes of {stride * height}")
subprocess.run(["convert", "-size", f"{stride // 4}x{height}", "-depth", "8", f"{layout}:-", "-crop",
                f"{width}x{height}+0+0", "-alpha", "off", sys.argv[1]], input=data, check=True)
print(f"{width}x{height}")
