"""What a screen reader sees of the running program, through the accessibility bus (AT-SPI).

Run with the system's Python, which has the AT-SPI bindings (python3-gi, gir1.2-atspi-2.0):
    accessible.py names PID          every object's name and whether it shows, one per line (name TAB 0/1)
    accessible.py focus PID NAME     gives the keyboard focus to the object of that name
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    app = application(pid)
    if app is None:
        sys.exit(3)
    if command == "names":
        for node in walk(app):
            showing = node.get_state_set().contains(Atspi.StateType.SHOWING)
            print(f"{node.get_name()}\t{int(showing)}")
    elif command == "focus":
        for node in walk(app):
            if node.get_name() == sys.argv[3]:
                sys.exit(0 if node.get_component_iface().grab_focus() else 4)
        sys.exit(5)


if __name__ == "__main__":
    main()
