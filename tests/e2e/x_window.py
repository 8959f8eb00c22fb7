"""A bare X window for the end-to-end tests, made with libX11 through ctypes:

    python3 x_window.py desktop               a window of the type the desktop's icons live in, screen-sized
    python3 x_window.py popup X Y WIDTH HEIGHT an override-redirect window (like a notification) raised there

It prints its window id once it is mapped and lives until its standard input closes."""
import ctypes
import ctypes.util
import sys

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
for name in ("XMapRaised", "XMapWindow"):
    getattr(x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class SetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong)]


x11.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                        ctypes.POINTER(SetWindowAttributes)]
CW_OVERRIDE_REDIRECT = 1 << 9
XA_ATOM = 4

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
root = x11.XDefaultRootWindow(display)
if sys.argv[1] == "desktop":
    window = x11.XCreateSimpleWindow(display, root, 0, 0, x11.XDisplayWidth(display, 0),
                                     x11.XDisplayHeight(display, 0), 0, 0, 0x336699)
    kind = (ctypes.c_ulong * 1)(x11.XInternAtom(display, b"_NET_WM_WINDOW_TYPE_DESKTOP", 0))
    x11.XChangeProperty(display, window, x11.XInternAtom(display, b"_NET_WM_WINDOW_TYPE", 0), XA_ATOM, 32, 0,
                        kind, 1)
    x11.XMapWindow(display, window)
else:
    x, y, width, height = (int(value) for value in sys.argv[2:6])
    window = x11.XCreateSimpleWindow(display, root, x, y, width, height, 0, 0, 0xcc3333)
    attributes = SetWindowAttributes(override_redirect=1)
    x11.XChangeWindowAttributes(display, window, CW_OVERRIDE_REDIRECT, ctypes.byref(attributes))
    x11.XMapRaised(display, window)
x11.XSync(display, 0)
print(hex(window), flush=True)
sys.stdin.read()
