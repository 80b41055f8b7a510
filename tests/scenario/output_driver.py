"""Helpers that drive the built program as a user would: its own Xvfb display, the program started in a
private data folder, windows found by title, clicks and keys through xdotool, and screenshots.

Everything waits by polling with a deadline, never by long fixed sleeps, so that a scenario stays quick
on a fast machine and still passes on a slow one.
"""

import os
import shutil
import subprocess
import tempfile
import time


class ScenarioError(AssertionError):
    """A step of the scenario did not happen in time, or a check failed."""


def wait_for(what, probe, timeout=20.0, interval=0.1):
    """Calls probe until it returns something true and returns that; raises ScenarioError after timeout
    seconds, naming what was awaited."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise ScenarioError("timed out waiting for " + what)
        time.sleep(interval)


def require_tools(*names):
    """Raises ScenarioError naming every tool of names that is not on the PATH."""
    missing = [name for name in names if shutil.which(name) is None]
    if missing:
        raise ScenarioError("missing tools (bash scripts/kavro.sh installs them): " + " ".join(missing))


class Display:
    """An Xvfb display of its own. Its number is chosen at random among free ones (as the test command
    chooses its own), so that scenarios and test runs that start together do not race for one."""

    def __init__(self, width=1280, height=1024):
        import random
        self.process = None
        for _ in range(20):
            number = random.randint(100, 899)
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            self.name = ":%d" % number
            self.process = subprocess.Popen(
                ["Xvfb", self.name, "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if self._ready():
                return
            self.close()
        raise ScenarioError("no Xvfb display could be started")

    def _ready(self):
        """Waits until the server answers; false when it ended (another took the number)."""
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return False
            answer = subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env(), capture_output=True,
                                    timeout=10)
            if answer.returncode == 0:
                return True
            time.sleep(0.1)
        return False

    def env(self, base=None):
        """Returns an environment that draws on this display."""
        env = dict(base if base is not None else os.environ)
        env["DISPLAY"] = self.name
        return env

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Program:
    """The built program on a display, with a private data folder, runtime folder and temporary folder.

    A stand-in for xdg-open comes first on the PATH: what the program hands to the desktop to open (the
    parts list page) is written to `opened`, one address a line, and no browser starts."""

    def __init__(self, display, executable, args=(), work=None):
        self.display = display
        self.work = work or tempfile.mkdtemp(prefix="kavro-scenario-")
        self.opened = os.path.join(self.work, "opened.txt")
        for name in ("data", "runtime", "tmp", "bin", "config"):
            os.makedirs(os.path.join(self.work, name), mode=0o700, exist_ok=True)
        opener = os.path.join(self.work, "bin", "xdg-open")
        with open(opener, "w") as script:
            script.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % self.opened)
        os.chmod(opener, 0o755)
        env = display.env()
        env.update({
            "KAVROPLAN_DATA_DIR": os.path.join(self.work, "data"),
            "XDG_RUNTIME_DIR": os.path.join(self.work, "runtime"),
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
            "TMPDIR": os.path.join(self.work, "tmp"),
            "PATH": os.path.join(self.work, "bin") + os.pathsep + env.get("PATH", ""),
            "QT_QPA_PLATFORM": "xcb",
            "ALSOFT_DRIVERS": "null",
            "LP_NUM_THREADS": "2",
        })
        # Nothing else may open a browser or speak to a desktop session.
        for name in ("BROWSER", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        self.env = env
        self.log = open(os.path.join(self.work, "program.log"), "w")
        self.process = subprocess.Popen([executable] + list(args), env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT, cwd=self.work)

    def alive(self):
        return self.process.poll() is None

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()

    def opened_addresses(self):
        """The addresses the program gave the desktop to open, in order."""
        if not os.path.exists(self.opened):
            return []
        with open(self.opened) as lines:
            return [line.strip() for line in lines if line.strip()]


class X:
    """xdotool on one display."""

    def __init__(self, display):
        self.env = display.env()
        self.display = display

    def run(self, *args, check=True):
        result = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, capture_output=True,
                                text=True, timeout=20)
        if check and result.returncode != 0:
            raise ScenarioError("xdotool %s failed: %s" % (" ".join(map(str, args)), result.stderr.strip()))
        return result.stdout

    def windows(self, title):
        """The visible windows whose title matches the regular expression title."""
        out = self.run("search", "--onlyvisible", "--name", title, check=False)
        return [int(w) for w in out.split()]

    def visible(self):
        """Every visible window, named or not (menus and pop-ups have no name)."""
        return set(int(w) for w in self.run("search", "--onlyvisible", "--name", "", check=False).split())

    def wait_new_window(self, before, what, timeout=20.0):
        """Waits until a visible window that is not among before shows (a menu that opened, say)."""
        return wait_for(what, lambda: self.visible() - before, timeout)

    def wait_window(self, title, timeout=20.0):
        """Waits until a visible window matches title and returns the newest."""
        return wait_for("a window titled " + title, lambda: self.windows(title), timeout)[-1]

    def wait_gone(self, title, timeout=30.0):
        wait_for("the window titled %s to close" % title, lambda: not self.windows(title), timeout)

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen."""
        out = self.run("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def focus(self, window):
        """Gives the window the keyboard (there is no window manager to do it) and puts the pointer on it."""
        x, y, w, h = self.geometry(window)
        self.run("mousemove", x + w // 2, y + h // 2)
        self.run("windowfocus", "--sync", window, check=False)

    def key(self, window, *keys):
        self.focus(window)
        self.run("key", "--clearmodifiers", *keys)

    def type(self, window, text):
        self.focus(window)
        self.run("type", "--delay", "5", text)

    def click(self, window, x, y, button=1):
        """Clicks at (x, y) inside the window."""
        wx, wy, _, _ = self.geometry(window)
        self.run("mousemove", "--sync", wx + x, wy + y)
        self.run("click", button)

    def screenshot(self, path, window=None):
        """The whole screen, or only the window, as a PNG file."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        area = []
        if window is not None:
            area = ["--autoselect", "%d,%d,%d,%d" % self.geometry(window)]
        subprocess.run(["scrot", "--overwrite"] + area + [path], env=self.env, check=True, capture_output=True,
                       timeout=20)
        return path


def wait_file(path, timeout=30.0):
    """Waits until path exists, is not empty and has kept its size for a moment; returns path."""
    last = [-1]

    def settled():
        if not os.path.exists(path):
            return False
        size = os.path.getsize(path)
        done = size > 0 and size == last[0]
        last[0] = size
        return done

    wait_for("the file " + path, settled, timeout, interval=0.2)
    return path
