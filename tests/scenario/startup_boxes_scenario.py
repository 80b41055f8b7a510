#!/usr/bin/env python3
"""The built program started on a plan as a file manager starts it, on a desktop with a window manager
(openbox), where the splash stays above every ordinary window: when the plan named cannot be read, the box
that says why is wholly visible within seconds, not hidden under the splash while the program seems
frozen. One run per case of a table: a pipe, an incomplete plan, a folder and a file that is not there.
A last run names a good plan with a stored language index that no language has: the language box is wholly
visible, and once it is answered the plan is open and no other box (no false word of missing libraries)
follows.

A box is wholly visible when the screen shows, where the box is, the box's own pixels: a capture of the
screen cut to the box equals a capture of the box's window alone (the X server keeps each window's own
pixels, also where another window covers it). Screenshots go to <output folder>/startup_boxes_*.png.

    startup_boxes_scenario.py <program> <output folder>

Exit code 0: every check held; 77: a tool is missing (the test is skipped).
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # the source folder stays clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scenario_driver as sd  # noqa: E402
from scenario_driver import ScenarioError  # noqa: E402

# A plan whose only piece line breaks off: the reader keeps what it could read and says the file is
# incomplete.
INCOMPLETE_PLAN = (b"# DRELM Project File\r\n\r\nV=2.0.2\r\n\r\nTFlexRail||0|0|0|1\r\n\r\n# DRELM EOF\r\n")
PLAN_FIXTURE = os.path.join(HERE, "..", "fixtures", "mainwindow", "oval_16.olph")


def make_pipe(path):
    os.mkfifo(path)


def make_incomplete(path):
    with open(path, "wb") as f:
        f.write(INCOMPLETE_PLAN)


def make_folder(path):
    os.mkdir(path)


def make_nothing(path):
    pass


def make_plan(path):
    shutil.copyfile(PLAN_FIXTURE, path)


def store_no_language(data):
    """Stores a language index that no language has, as a damaged settings folder may hold."""
    with open(os.path.join(data, "init_lng.dat"), "wb") as f:
        f.write(struct.pack("<i", 40))


CASES = [
    # (what, file name, how the file is made, how the data folder is made, whether the plan then opens)
    ("a pipe", "pipe.olph", make_pipe, None, False),
    ("an incomplete plan", "incomplete.olph", make_incomplete, None, False),
    ("a folder", "folder.olph", make_folder, None, False),
    ("a file that is not there", "missing.olph", make_nothing, None, False),
    # The language box comes first; once it is answered the plan opens, with no box about libraries.
    ("a stored language that is not there", "oval_16.olph", make_plan, store_no_language, True),
]

# The captions of the boxes in the program's first language.
BOX_TITLES = "^(Error|Warning|Information|Confirm)$"


def check(condition, what):
    if not condition:
        raise ScenarioError(what)
    print("ok:", what, flush=True)


def start_window_manager(s):
    """Starts openbox on the session's display and waits until it manages windows (it then tells the
    desktops it keeps); returns its process."""
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=s.env(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    def managing():
        if manager.poll() is not None:
            return False
        desktops = s._xdotool("get_num_desktops", check=False)
        return desktops.returncode == 0 and desktops.stdout.strip() not in ("", "0")

    ready = s.wait_for(managing, timeout=20)
    if not ready:
        manager.kill()
        manager.wait()
        raise ScenarioError("the window manager did not start")
    return manager


def window_own_pixels(s, window):
    """The window's own pixels as the X server keeps them and its place on the screen (a window manager's
    frame around it moves it from where it asked to be): ((left, top), (width, height, rows of RGB bytes)),
    or None when the window is gone."""
    result = subprocess.run(["xwd", "-id", str(window.id), "-silent"], env=s.env(), capture_output=True)
    if result.returncode != 0 or len(result.stdout) < 100:
        return None
    fields = struct.unpack(">25i", result.stdout[:100])
    return (fields[22], fields[23]), sd.xwd_rows(result.stdout)


def wholly_visible(s, window):
    """Whether the screen shows the window's own pixels everywhere the window is."""
    captured = window_own_pixels(s, window)
    if captured is None:
        return False
    (left, top), own = captured
    width, height = own[0], own[1]
    return width > 0 and height > 0 and sd.crop(s.pixels(), (left, top, left + width, top + height)) == own


class StartupBoxesScenario:
    def __init__(self, program, output):
        self.program, self.output = program, output
        self.work = tempfile.mkdtemp(prefix="kavro-startup-boxes-")
        sd.PrivateDesktop(os.path.join(self.work, "desktop"))

    def run(self):
        try:
            # The X server keeps every window's own pixels (backing store), so that a window can be
            # captured alone, also where another covers it.
            with sd.Session(self.program, self.output, prefix="startup_boxes",
                            server_options=["+bs"]) as s:
                manager = start_window_manager(s)
                # The pointer, which the screen's pictures show, away from where the boxes come.
                s.move(s.width - 1, s.height - 1)
                try:
                    for index, case in enumerate(CASES):
                        self.case(s, index, *case)
                finally:
                    if manager.poll() is None:
                        manager.terminate()
                    manager.wait()
        finally:
            shutil.rmtree(self.work, ignore_errors=True)
        return 0

    def case(self, s, index, what, name, make, make_data, opens):
        folder = os.path.join(self.work, f"case{index}")
        data = os.path.join(folder, "data")
        os.makedirs(data)
        if make_data:
            make_data(data)
        plan = os.path.join(folder, name)
        make(plan)
        s.start_program([plan], data, log_name=f"startup_boxes_{index}.log")
        try:
            # The language box comes while the main window is first shown, before it is on the screen.
            box = None

            def visible_box():
                nonlocal box
                box = next(iter(s.windows(BOX_TITLES)), box)
                return box is not None and wholly_visible(s, box)

            shown = s.wait_for(visible_box, timeout=30, interval=0.25)
            s.screenshot(f"{index}_box")
            check(box is not None, f"{what}: a box says what went wrong")
            check(shown, f"{what}: the box \"{box.name}\" is wholly visible, not under the splash")
            if not opens:
                return
            s._xdotool("windowfocus", "--sync", box.id)
            s.key("Return")
            opened = s.wait_for(lambda: s.windows("^oval_16"), timeout=60)
            s.wait_idle(timeout=10)
            s.screenshot(f"{index}_opened")
            check(opened, f"{what}: once the box is answered the plan named is open")
            others = [w.name for w in s.windows(BOX_TITLES)]
            check(not others, f"{what}: no other box follows ({others})")
        finally:
            s.stop_program()


def main():
    return sd.run_scenario(__doc__, lambda program, output: StartupBoxesScenario(program, output).run(),
                           (ScenarioError,))


if __name__ == "__main__":
    if len(sys.argv) == 3 and not shutil.which("openbox"):
        print("skipped: missing openbox")
        sys.exit(77)
    sys.exit(main())
