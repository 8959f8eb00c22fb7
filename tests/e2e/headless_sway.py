"""A Wayland compositor of a test's own: sway on its headless back end, in a runtime folder of its own.

sway refuses to run as root, so under root it runs as the user `nobody` (in a runtime folder given to that
user, mode 0700), and so do the programs started in its session with `spawn` and `run` (terminals, wtype,
swaymsg). Root may still connect to it (the folder's permissions do not stop root); a test that runs as an
ordinary user runs sway as itself. tests/support/HeadlessSway.h does the same for the C++ tests.

    with HeadlessSway() as sway:
        sway.spawn("foot", "--title", "Editor")
        sway.command('[title="^Editor$"] fullscreen enable')
        program_env = dict(os.environ, **sway.env)   # WAYLAND_DISPLAY, XDG_RUNTIME_DIR, SWAYSOCK

With `xwayland=True`, x_display() tells the X display of sway's Xwayland (and from then on `env` holds it as
DISPLAY); it lets the test's own user in too, so that X tools run as root (xdotool, xwininfo) reach it.
"""
import json
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time

CONFIG = "xwayland disable\noutput HEADLESS-1 resolution 1024x768\n"


class HeadlessSway:
    def __init__(self, extra_config="", xwayland=False, session_bus=False):
        """`xwayland`: let sway start an Xwayland server (needs the Debian package xwayland). `session_bus`: a
        D-Bus session bus of the session's own (for swaybar's tray, say), started before sway as its user."""
        self.session_bus = session_bus
        self.bus = None
        self.bus_address = None
        self.config_text = CONFIG.replace("xwayland disable\n", "" if xwayland else "xwayland disable\n")
        self.config_text += extra_config
        self.runtime = None
        self.display = None
        self.x11_display = None
        self.ipc = None
        self.process = None
        self.clients = []
        self.as_nobody = os.geteuid() == 0

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def start(self, timeout=30):
        """Starts the compositor and waits until it answers on its command socket."""
        self.runtime = tempfile.mkdtemp(prefix="quorp-sway-")
        os.chmod(self.runtime, 0o700)
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as file:
            file.write(self.config_text)
        if self.as_nobody:
            nobody = pwd.getpwnam("nobody")
            for path in (self.runtime, config):
                os.chown(path, nobody.pw_uid, nobody.pw_gid)
        self.log = open(os.path.join(self.runtime, "sway.log"), "ab")
        if self.session_bus:
            self.bus = subprocess.Popen(self._prefix() + ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                        env=self._environment(), stdout=subprocess.PIPE, stderr=self.log, text=True)
            self.bus_address = self.bus.stdout.readline().strip()
            if not self.bus_address:
                raise RuntimeError("the session bus did not start:\n" + self.output())
        self.process = self._popen(["sway", "-c", config], self.log,
                                   WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("sway ended at once:\n" + self.output())
            for name in os.listdir(self.runtime):
                if name.startswith("wayland-") and "." not in name:
                    self.display = name
                if name.startswith("sway-ipc."):
                    self.ipc = os.path.join(self.runtime, name)
            if self.display and self.ipc and self.run("swaymsg", "-t", "get_outputs").returncode == 0:
                return self
            time.sleep(0.05)
        raise RuntimeError("sway did not answer within %d s:\n%s" % (timeout, self.output()))

    @property
    def socket(self):
        """The socket's full path, which also serves as WAYLAND_DISPLAY wherever the folder can be reached."""
        return os.path.join(self.runtime, self.display)

    @property
    def env(self):
        """The session's variables, for a program that joins it (DISPLAY once x_display() has told it)."""
        env = {"WAYLAND_DISPLAY": self.display, "XDG_RUNTIME_DIR": self.runtime, "SWAYSOCK": self.ipc}
        if self.x11_display:
            env["DISPLAY"] = self.x11_display
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    def x_display(self, timeout=30):
        """The X display of sway's Xwayland (":0"), as sway gives it to the programs it starts. Xwayland
        starts with the first X client; it lets in only its own user, and from here on the test's user too."""
        if self.x11_display:
            return self.x11_display
        told = os.path.join(self.runtime, "x-display")
        self.command("exec sh -c 'echo \"$DISPLAY\" > %s.part && mv %s.part %s'" % (told, told, told))
        deadline = time.monotonic() + timeout
        while not os.path.exists(told):
            if time.monotonic() > deadline:
                raise RuntimeError("sway did not tell its X display within %d s:\n%s" % (timeout, self.output()))
            time.sleep(0.05)
        with open(told) as file:
            display = file.read().strip()
        if not display:
            raise RuntimeError("sway runs without Xwayland (is the package xwayland installed?)")
        self.x11_display = display
        if self.as_nobody:
            result = self.run("xhost", "+si:localuser:root", timeout=timeout)
            if result.returncode != 0:
                raise RuntimeError("xhost: " + (result.stdout + result.stderr).decode(errors="replace"))
        return display

    def tree(self):
        """sway's tree of outputs, workspaces and windows (swaymsg -t get_tree), as parsed JSON."""
        return json.loads(self.run("swaymsg", "-t", "get_tree").stdout)

    def windows(self):
        """Every window node of the tree (tiled and floating), flattened."""
        found, todo = [], [self.tree()]
        while todo:
            node = todo.pop()
            todo += node.get("nodes", []) + node.get("floating_nodes", [])
            if node.get("type") in ("con", "floating_con") and not node.get("nodes"):
                found.append(node)
        return found

    def spawn(self, *command):
        """Starts a program in the session as the compositor's user; stop() ends it at the latest."""
        process = self._popen(list(command), self.log, **self.env)
        self.clients.append(process)
        return process

    def run(self, *command, timeout=30):
        """Runs a program in the session as the compositor's user and waits for it (CompletedProcess)."""
        env = self._environment(**(self.env if self.display else {}))
        return subprocess.run(self._prefix() + list(command), env=env, capture_output=True, timeout=timeout)

    def command(self, text):
        """A command for the compositor (swaymsg); raises when it was not carried out."""
        result = self.run("swaymsg", text)
        if result.returncode != 0:
            raise RuntimeError("swaymsg %r: %s" % (text, (result.stdout + result.stderr).decode(errors="replace")))
        return result.stdout.decode()

    def output(self):
        """What sway has written so far."""
        try:
            with open(os.path.join(self.runtime, "sway.log"), errors="replace") as file:
                return file.read()
        except OSError:
            return ""

    def stop(self):
        """Ends the programs started in the session, then the compositor, and removes the runtime folder."""
        for process in self.clients + ([self.process] if self.process else []):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if self.bus:
            self.bus.terminate()
            self.bus.wait()
            self.bus.stdout.close()
        self.clients = []
        self.process = None
        self.bus = None
        self.bus_address = None
        self.x11_display = None
        if self.runtime:
            self.log.close()
            shutil.rmtree(self.runtime, ignore_errors=True)
            self.runtime = None

    def _prefix(self):
        return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] if self.as_nobody else []

    def _environment(self, **extra):
        env = {"PATH": os.environ.get("PATH", "/usr/local/bin:/usr/bin:/bin"), "HOME": self.runtime,
               "XDG_RUNTIME_DIR": self.runtime, "LANG": "C.UTF-8", "SHELL": "/bin/sh"}
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        env.update(extra)
        return env

    def _popen(self, command, log, **extra):
        return subprocess.Popen(self._prefix() + command, env=self._environment(**extra), stdout=log,
                                stderr=subprocess.STDOUT)
