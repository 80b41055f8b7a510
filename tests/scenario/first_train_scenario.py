#!/usr/bin/env python3
"""A new user's first train, through the program's real window with the real mouse and keyboard.

With an empty data folder the program is started on the demo plan in an X server of its own. The user
opens the train-running module from the Extensions menu, picks a locomotive on the train control's
locomotive buttons, switches the power on, drags the throttle knob up, clicks a turnout, switches the
power off, clicks a train's free coupler end and then a vehicle button (one car is coupled there), saves
with Ctrl+S and leaves with Ctrl+Q. The program is started again on the saved plan and the mode entered.
The saved file, read back by the program's own reader (plan_load_probe beside the program), holds the
trains at new positions, one car more, and a piece changed (the turnout on its new route). Screenshots of
every stage go to <output>/first-train-NN-<stage>.png.

    first_train_scenario.py <program> <output folder>

Nothing here knows the program's insides: the menu is opened with its keyboard mnemonic, the control
frame is found on the screen as the panel that appears at the right when the mode is entered, and its
controls are clicked where the frame lays them out in that panel. Exit code 0: every check held; 77: a
tool is missing (the test is skipped).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # the source folder stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenario_driver as sd  # noqa: E402

WIDTH, HEIGHT = 1600, 1200

# The plan view's middle part and the band along the right edge where the mode's panel appears.
PLAN_AREA = (190, 80, 1300, 1140)
RIGHT_BAND = (1100, 60, WIDTH, 1160)
# Inside the train control frame, offsets from its panel's top left corner: the first locomotive button,
# the power switch, the throttle knob (at rest, bottom of its travel) and how far it is dragged up.
LOCO_BUTTON = (65, 297)
POWER_BUTTON = (94, -69)
THROTTLE_KNOB = (94, 205)
THROTTLE_TRAVEL = 80
# The vehicle buttons stand in the library panel at the left, the first one below the library's name.
FIRST_VEHICLE_BUTTON = (75, 110)


Failure = sd.StepFailure
check = sd.check


def changed_box(before, after, box):
    """The smallest box (left, top, right, bottom) holding every pixel that differs inside `box`, or None."""
    _, _, rows0 = before
    _, _, rows1 = after
    left, top, right, bottom = box
    found = None
    for y in range(top, bottom):
        a, b = rows0[y][3 * left:3 * right], rows1[y][3 * left:3 * right]
        if a == b:
            continue
        xs = [x for x in range(right - left) if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3]]
        x0, x1 = left + xs[0], left + xs[-1] + 1
        found = (x0, y, x1, y + 1) if not found else \
            (min(found[0], x0), found[1], max(found[2], x1), y + 1)
    return found


def black_box(picture, box, least=150):
    """The top-left corner of the first run of at least `least` black pixels inside `box` that starts
    after a pixel that is not black, or None."""
    _, _, rows = picture
    left, top, right, bottom = box
    for y in range(top, bottom):
        row, run = rows[y], 0
        for x in range(left, right):
            if row[3 * x:3 * x + 3] == b'\x00\x00\x00':
                run += 1
                if run == 1 and (x == left or row[3 * x - 3:3 * x] == b'\x00\x00\x00'):
                    run = -10 ** 6  # a run from outside the box or already under way: not the display
                if run >= least:
                    return x - least + 1, y
            else:
                run = 0
    return None


class FirstTrainScenario:
    NAME = 'first-train'  # the start of every screenshot's and log's name

    def __init__(self, program, output):
        self.program, self.output = program, output
        self.work = tempfile.mkdtemp(prefix='kavro-first-train-')
        self.data = os.path.join(self.work, 'data')
        os.makedirs(self.data)
        self.plan = os.path.join(self.work, 'first_train.olph')
        demo = os.path.join(os.path.dirname(os.path.abspath(program)), 'Samples', 'kavro_demo_h0.olph')
        shutil.copyfile(demo, self.plan)
        self.prepare_output()

    def prepare_output(self):
        """No screenshot of an earlier run is left to be mistaken for this one's; a private desktop."""
        self.shots = 0
        self.step = 'starting'
        os.makedirs(self.output, exist_ok=True)
        for name in os.listdir(self.output):
            if name.startswith(f'{self.NAME}-'):
                os.remove(os.path.join(self.output, name))
        sd.PrivateDesktop(os.path.join(self.work, 'desktop'))

    # ---- helpers ----

    def shot(self, s, name):
        self.shots += 1
        path = os.path.join(self.output, f'{self.NAME}-{self.shots:02d}-{name}.png')
        sd.xwd_to_png(s._grab(), path)
        return path

    def start(self, s, arguments):
        s.start_program(arguments, self.data, log_name=f'{self.NAME}-program-{self.shots:02d}.log')
        placed = sd.place_main_window(s, WIDTH, HEIGHT)
        if not placed:
            raise Failure('the main window could not be placed')
        s.move(WIDTH - 5, HEIGHT - 5)
        s.wait_idle(timeout=15)
        self.main = placed
        s._xdotool('windowfocus', '--sync', self.main.id)
        return placed

    def popup(self, s, timeout=30):
        """A menu that has just opened below the menu bar."""
        return s.wait_for(lambda: next((w for w in s.windows() if 10 < w.y < 40 and w.height > 20
                                        and 'Kavroplan' not in w.name), None), timeout=timeout)

    def open_module(self, s):
        """Extensions (its mnemonic, Alt+X), then the module's item: the first item of the menu."""
        self.step = 'the Extensions menu opens'
        s.key('alt+x', settle=False)
        menu = self.popup(s)
        check(menu is not None, 'the Extensions menu opens')
        self.shot(s, 'extensions-menu')
        before = s.pixels()
        self.step = 'the train-running module opens'
        s.click(menu.x + 40, menu.y + 12, settle=False)
        s.wait_window_gone(menu)
        s.wait_idle(timeout=30, settle=0.5)
        after = s.pixels()
        # The mode shows its panel with the train control at the right of the plan view.
        panel = changed_box(before, after, RIGHT_BAND)
        check(panel is not None and panel[2] - panel[0] > 100, f'the train control panel appears at the right ({panel})')
        # The frame's places are taken from its speed display: the black box at the top of the panel.
        display = black_box(after, RIGHT_BAND)
        check(display is not None, 'the train control shows its speed display')
        self.panel = display
        return panel

    def at_panel(self, offset):
        return self.panel[0] + offset[0], self.panel[1] + offset[1]

    def plan_text(self, path):
        """The plan and its trains as text, read by the program's own reader, without the save stamp."""
        probe = os.path.join(os.path.dirname(os.path.abspath(self.program)), 'plan_load_probe')
        result = subprocess.run([probe, '--text-trains', path], capture_output=True, text=True,
                                env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
        check(result.returncode == 0, f'the plan reader reads {os.path.basename(path)}')
        return [line.strip() for line in result.stdout.splitlines() if not line.startswith('#@')]

    # ---- the scenario ----

    def run(self):
        try:
            with sd.Session(self.program, self.output, WIDTH, HEIGHT) as s:
                try:
                    self.stages(s)
                except (Failure, sd.ScenarioError):
                    # The screen as the step that did not come true left it.
                    if s.program_running():
                        self.shot(s, 'stopped')
                    print(f'stopped at: {self.step}', flush=True)
                    raise
        finally:
            shutil.rmtree(self.work, ignore_errors=True)
        return 0

    def stages(self, s):
        """The user's steps, and what the saved file then holds."""
        before = self.plan_text(self.plan)
        self.first_run(s)
        self.second_run(s)
        self.compare(before, self.plan_text(self.plan))

    def first_run(self, s):
        self.start(s, [self.plan])
        self.shot(s, 'demo-plan')
        self.open_module(s)
        self.shot(s, 'mode')

        self.step = 'a locomotive is picked on its button'
        picture = s.pixels()
        s.click(*self.at_panel(LOCO_BUTTON))
        check(s.pixels()[2] != picture[2], 'the locomotive button shows the picked locomotive')

        self.step = 'the power goes on'
        s.click(*self.at_panel(POWER_BUTTON))
        self.shot(s, 'power-on')

        self.step = 'the throttle knob is dragged up and the train runs'
        x, y = self.at_panel(THROTTLE_KNOB)
        s.drag(x, y, x, y - THROTTLE_TRAVEL, steps=10)
        plan_before = sd.crop(s.pixels(), PLAN_AREA)
        time.sleep(2)
        check(sd.crop(s.pixels(), PLAN_AREA)[2] != plan_before[2], 'the train moves over the plan')
        self.shot(s, 'running')
        s.drag(x, y - THROTTLE_TRAVEL, x, y + 20, steps=10)
        time.sleep(1)

        self.step = 'a turnout is clicked with the power on'
        turnout = self.find_turnout(s)
        s.click(*turnout)
        self.shot(s, 'turnout-thrown')

        self.step = 'the power goes off'
        s.click(*self.at_panel(POWER_BUTTON))
        self.shot(s, 'power-off')

        self.step = "a train's free coupler end, then a vehicle button"
        s.click(*self.find_free_coupler(s))
        picture = sd.crop(s.pixels(), PLAN_AREA)
        s.click(*FIRST_VEHICLE_BUTTON)
        check(sd.crop(s.pixels(), PLAN_AREA)[2] != picture[2], 'a car is coupled at the free end')
        self.shot(s, 'car-coupled')

        self.step = 'Ctrl+S saves the plan with its trains'
        stamp = os.path.getmtime(self.plan)
        s.key('ctrl+s')
        check(s.wait_for(lambda: os.path.getmtime(self.plan) != stamp, timeout=20), 'Ctrl+S writes the plan')
        sd.wait_file(self.plan)

        self.step = 'Ctrl+Q leaves the mode'
        picture = s.pixels()
        s.key('ctrl+q')
        s.wait_for(lambda: changed_box(picture, s.pixels(), RIGHT_BAND) is not None, timeout=30)
        s.wait_idle(timeout=20, settle=0.5)
        check(changed_box(picture, s.pixels(), RIGHT_BAND) is not None, 'the train control panel goes')
        self.shot(s, 'mode-left')
        s.stop_program()

    def second_run(self, s):
        self.step = 'the saved plan opens again and the mode is entered'
        self.start(s, [self.plan])
        self.open_module(s)
        self.shot(s, 'reopened-mode')
        s.stop_program()

    def compare(self, before, after):
        self.step = 'the saved file holds what the user did'

        def trains(lines):
            return [line for line in lines if line.startswith('TTrain|')]

        def cars(lines):
            return [line for line in lines if line.startswith('TRailcar|')]

        def pieces(lines):
            return [line for line in lines if not line.startswith(('TTrain|', 'TRailcar|'))]

        check(trains(before) and trains(after), 'the demo plan and the saved plan hold trains')
        check(trains(after) != trains(before), 'the trains stand at new positions')
        check(len(cars(after)) == len(cars(before)) + 1, f'one car more ({len(cars(before))} -> {len(cars(after))})')
        check(pieces(after) != pieces(before), 'a piece changed: the turnout stands on its new route')

    # ---- finding things on the plan ----

    def find_turnout(self, s):
        """The left turnout of the demo plan's passing loop: the plan is fitted to the view when the module
        opens, the loop lies on its lower straight, the turnout at its left end."""
        left, top, right, bottom = PLAN_AREA
        picture = s.pixels()
        dark = [(x, y) for y in range(top, bottom, 2) for x in range(left, right, 2)
                if max(picture[2][y][3 * x:3 * x + 3]) < 90]
        check(dark, 'track is drawn on the plan')
        lowest = max(y for _, y in dark)
        row = [x for x, y in dark if lowest - 60 < y <= lowest]
        return min(row) + (max(row) - min(row)) // 5, lowest - 10

    def find_free_coupler(self, s):
        """A train's free coupler end: just beyond the front of the green locomotive, the vehicle furthest to
        the right in the upper half of the plan (vehicles are drawn in colour, track in black and grey,
        routes in light green)."""
        left, top, right, bottom = PLAN_AREA
        _, _, rows = s.pixels()
        green = [(x, y) for y in range(top, (top + bottom) // 2) for x in range(left, right)
                 if (lambda r, g, b: 90 <= g <= 170 and r < 60 and b < 60)(*rows[y][3 * x:3 * x + 3])]
        check(green, 'a train is drawn on the plan')
        # A locomotive's body is a tall block of green; a route mark is a thin line of it.
        columns = {}
        for x, y in green:
            columns.setdefault(x, []).append(y)
        body = [x for x, ys in columns.items() if len(ys) >= 10]
        check(body, 'a locomotive is drawn on the plan')
        x = max(body)
        ys = columns[x]
        return x + 6, sum(ys) // len(ys)


def main():
    return sd.run_scenario(__doc__, lambda program, output: FirstTrainScenario(program, output).run(),
                           (Failure, sd.ScenarioError))


if __name__ == '__main__':
    sys.exit(main())
