#!/usr/bin/env python3
"""A plan unpacked from somebody else's bundle, saved through the built program's real window: the plan's
name is not UTF-8 (b"plan\\xff.olph", as an old disk or another system may leave it), and the bundle holds
a link at the plan's backup name to a file outside and a dangling link at its recovery file's name. The
plan is opened from the command line and saved with Ctrl+S: it is saved under its very bytes, the backup
link is replaced by the backup itself, the file outside is unchanged and nothing is created where the
dangling link points.

Then a second bundle, unpacked by a plain user, holds a plan named like one of the toolkit's own options and
not UTF-8 (b"-style=plan\\xff\\xfe.olph"), with a pipe at its recovery file's lock; the data folder holds
pipes at the settings files and at the untitled plan's recovery lock, and the runtime folder a pipe at the
per-user lock. The program is started in the bundle's folder on the plan's relative name: it opens that
plan, Ctrl+S saves it under its very bytes, and the window's close ends the program, each within a
generous cap. Screenshots go to <output folder>/saving_*.png.

    saving_scenario.py <program> <output folder>

Exit code 0: every check held; 77: a tool is missing (the test is skipped).
"""

import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # the source folder stays clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scenario_driver as sd  # noqa: E402
from scenario_driver import ScenarioError  # noqa: E402

PLAN_FIXTURE = os.path.join(HERE, "..", "fixtures", "mainwindow", "oval_16.olph")
PLAN_NAME = b"plan\xff.olph"
UNTOUCHED = b"the user's own file, which no save may change\n"
OPTION_LIKE_NAME = b"-style=plan\xff\xfe.olph"


def check(condition, what):
    if not condition:
        raise ScenarioError(what)
    print("ok:", what)


class SavingScenario:
    def __init__(self, program, output):
        self.program, self.output = program, output
        self.work = tempfile.mkdtemp(prefix="kavro-saving-")
        self.data = os.path.join(self.work, "data")
        os.makedirs(self.data)
        sd.PrivateDesktop(os.path.join(self.work, "desktop"))
        work = os.fsencode(self.work)
        self.bundle = os.path.join(work, b"bundle")
        self.outside = os.path.join(work, b"outside")
        os.makedirs(self.bundle)
        os.makedirs(self.outside)
        self.plan = os.path.join(self.bundle, PLAN_NAME)
        self.backup = os.path.join(self.bundle, b"plan\xff BACKUP.olph")
        self.recovery = os.path.join(self.bundle, PLAN_NAME + b"_autosave")
        self.victim = os.path.join(self.outside, b"victim")
        self.created = os.path.join(self.outside, b"created")
        shutil.copyfile(PLAN_FIXTURE, self.plan)
        with open(self.plan, "rb") as f:
            self.original = f.read()
        with open(self.victim, "wb") as f:
            f.write(UNTOUCHED)
        os.symlink(b"../outside/victim", self.backup)
        os.symlink(b"../outside/created", self.recovery)

    def run(self):
        try:
            with sd.Session(self.program, self.output, prefix="saving") as s:
                try:
                    self.steps(s)
                except ScenarioError:
                    try:
                        s.screenshot("failed")
                    except Exception:  # noqa: BLE001 - the screenshot is only a help
                        pass
                    raise
        finally:
            shutil.rmtree(self.work, ignore_errors=True)
        return 0

    def steps(self, s):
        s.start_program([self.plan], self.data, log_name="saving_program.log")
        main = s.wait_window("Kavroplan", min_size=(600, 400))
        s.wait_idle(timeout=15)
        s.screenshot("opened")
        others = [w.name for w in s.windows() if w.id != main.id and w.width > 100 and w.height > 60]
        check(not any("rror" in name or "not" in name.lower() for name in others),
              f"the plan with a name that is not UTF-8 opens without a message ({others})")

        s._xdotool("windowfocus", "--sync", main.id)
        s.key("ctrl+s")
        check(s.wait_for(lambda: os.path.isfile(self.backup) and not os.path.islink(self.backup), timeout=20),
              "Ctrl+S puts the backup itself where the bundle's link was")
        s.wait_idle(timeout=10)
        s.screenshot("saved")
        dialogs = [w.name for w in s.windows() if w.id != main.id and w.width > 100 and w.height > 60]
        check(not any("Save" in name for name in dialogs), f"Ctrl+S asks for no name ({dialogs})")

        with open(self.backup, "rb") as f:
            check(f.read() == self.original, "the backup holds the plan as it was opened")
        with open(self.victim, "rb") as f:
            check(f.read() == UNTOUCHED, "the file the backup link named is unchanged")
        check(not os.path.lexists(self.created), "nothing is made where the dangling recovery link points")
        names = sorted(os.listdir(self.bundle))
        check(all(b"\xef\xbf\xbd" not in name and b"?" not in name for name in names),
              f"no file with a replacement character in its name is made ({names})")
        with open(self.plan, "rb") as f:
            saved = f.read()
        check(saved.startswith(b"# DRELM Project File") and saved != self.original, "the plan is saved under its own bytes")
        recent = []
        for folder, _, files in os.walk(os.fsencode(self.data)):
            for name in files:
                with open(os.path.join(folder, name), "rb") as f:
                    if self.plan in f.read():
                        recent.append(name)
        check(recent, "the list of recent plans keeps the name's bytes")
        s.stop_program()
        self.pipes_and_an_option_like_name(s)

    def pipes_and_an_option_like_name(self, s):
        work = os.fsencode(self.work)
        bundle = os.path.join(work, b"bundle2")
        data = os.path.join(work, b"data2")
        os.makedirs(bundle)
        os.makedirs(data)
        plan = os.path.join(bundle, OPTION_LIKE_NAME)
        shutil.copyfile(PLAN_FIXTURE, plan)
        os.mkfifo(plan + b"_autosave.lock")
        for name in (b"settings.dat", b"recent.dat", b"kavroplan.conf", b"dnd_msgs.dat", b"ws20.dat",
                     b"custcols.dat", b"Untitled_Recovery.olph_autosave.lock"):
            os.mkfifo(os.path.join(data, name))
        instance_lock = os.path.join(os.fsencode(s.runtime), b"Kavrolph_by_Tarsk.lock")
        if os.path.lexists(instance_lock):  # left by the first run, which was stopped
            os.remove(instance_lock)
        os.mkfifo(instance_lock)

        s.start_program([OPTION_LIKE_NAME], os.fsdecode(data), log_name="saving_program_pipes.log", cwd=bundle)
        main = s.wait_window("^-style=plan", timeout=60, min_size=(600, 400))
        check(True, f"the plan named like a toolkit option opens from its relative name ({main.name!r})")
        s.wait_idle(timeout=15)
        s.screenshot("pipes_opened")
        with open(plan, "rb") as f:
            original = f.read()
        s._xdotool("windowfocus", "--sync", main.id)
        s.key("ctrl+a")
        s.key("Delete")
        s.key("ctrl+s")

        def changed():
            with open(plan, "rb") as f:
                text = f.read()
            return text.startswith(b"# DRELM Project File") and text != original

        check(s.wait_for(changed, timeout=30), "Ctrl+S saves the plan under its own bytes within the cap")
        names = sorted(os.listdir(bundle))
        check(all(b"\xef\xbf\xbd" not in name for name in names), f"no look-alike name is made ({names})")
        s.screenshot("pipes_saved")
        sd.close_window(s, main)
        code = s.wait_program_end(timeout=60)
        check(code == 0, f"the window's close ends the program within the cap (exit code {code})")


def main():
    return sd.run_scenario(__doc__, lambda program, output: SavingScenario(program, output).run(),
                           (ScenarioError,))


if __name__ == "__main__":
    sys.exit(main())
