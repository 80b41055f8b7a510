#!/usr/bin/env python3
"""A new user's trains on a new plan, through the program's real window with the real mouse and keyboard.

With an empty data folder the program is started in an X server of its own. The user lays a circle of
R1 curves from the H0 palette (the first from its part button, the rest with Space), enters the
train-running module (Extensions, Alt+X, its first item), selects the track and places a locomotive,
then a car at the locomotive's free coupler end and a second car at the first car's free end, all on the
curve (a click on the end's triangle, then the car's button). The new locomotive's button appears in the
train control panel and drives it: power on, throttle up, the train moves. With the power on a click on
the coupling behind the locomotive uncouples it; its button drives it away alone while the cars stand; at
full throttle it runs round the circle into the cars (it crashes, or couples where the merged train
fits). A crashed locomotive's button is red and its tooltip says why it stands; driven the other way it
backs off its crash. The mode is left and entered again: nothing is lost (a notice about overlapping
trains is answered), and the tool bar is as it was before the mode (printing included). The window is
closed: the save question comes, Yes, a file name; the program is started again on the saved file and the
mode entered: the vehicles stand where they stood, and the program's own reader finds them in the file.
The power is switched on and off with nothing moved and the 3D viewer opened and closed: closing the
window then asks nothing. Screenshots of every stage go to <output>/new-user-train-NN-<stage>.png.

    new_user_train_scenario.py <program> <output folder>

Nothing here knows the program's insides: the circle is found on the screen as the ring of track, the
vehicles as what covers it, a free end by its triangle and a coupling as the thinnest place beyond the red
locomotive's body; the train control panel is found as in the first-train scenario. Exit code 0: every check held; 77: a tool is missing.
"""

import math
import os
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # the source folder stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenario_driver as sd  # noqa: E402
import first_train_scenario as ft  # noqa: E402

WIDTH, HEIGHT = 1600, 1200
PLAN_AREA = (190, 80, 1300, 1140)
RIGHT_BAND = ft.RIGHT_BAND
# Inside the train control frame, offsets from its speed display's top left corner (as the first-train
# scenario finds it); the throttle's travel from stop to full.
LOCO_BUTTON, POWER_BUTTON, THROTTLE_KNOB = ft.LOCO_BUTTON, ft.POWER_BUTTON, ft.THROTTLE_KNOB
BACK_BUTTON, FORWARD_BUTTON = (94, -18), (94, -41)
PRINT_BUTTONS = (90, 25, 155, 50)  # the print and print preview buttons of the tool bar
THROTTLE_TOP = 100
# The H0 palette's part buttons (in library order) and the vehicle buttons of the mode's library panel.
PALETTE_X, PALETTE_FIRST_Y, PALETTE_PITCH = 75, 108, 46
CURVE_R1 = 8
BIN = 0.2  # degrees of the circle told apart when vehicles are looked for
MARK_GREY, MARK_RED = b'\x40\x40\x40', b'\xff\x00\x00'  # the free coupler ends' triangles
COVERED = 20  # changed pixels in such a slice of the ring where a vehicle stands
END_SLACK = 2.5  # degrees a run's end may move between two views of the same vehicles (see same_places)
VEHICLE_X = 50
VEHICLE = (86, 147, 208, 268, 330, 390)  # diesel, tank loco, covered van, tank wagon, coach, brake van
DIESEL, VAN, TANK_WAGON = 0, 2, 3

Failure = sd.StepFailure
check = sd.check


def unwrapped(runs, joins=2, shortest=0):
    """Runs of bins (from, to, red) as angles in degrees, a run across the left end of the range joined to
    the one at the right end when at most `joins` bins apart, runs under `shortest` bins dropped only then
    (a vehicle across the end of the range may show as a sliver there), ordered from the end of the widest
    empty stretch of the circle on (angles may then pass 180)."""
    full = round(360 / BIN)
    if len(runs) > 1 and runs[0][0] + full - runs[-1][1] <= joins:
        first = runs.pop(0)
        runs[-1] = [runs[-1][0], first[1] + full, runs[-1][2] + first[2]]
    runs = [run for run in runs if run[1] - run[0] >= shortest]
    if len(runs) > 1:
        gaps = [(runs[i][0] - runs[i - 1][1]) % full for i in range(len(runs))]
        start = max(range(len(runs)), key=lambda i: gaps[i])
        runs = runs[start:] + [[r0 + full, r1 + full, red] for r0, r1, red in runs[:start]]
    return [(k0 * BIN, k1 * BIN, red) for k0, k1, red in runs]


def extent(runs):
    """From the first run's start to the last run's end (runs as `unwrapped` orders them)."""
    return runs[0][0], runs[-1][1]


def largest_gap(runs):
    """The widest space in degrees between neighbouring runs (0 for a single run)."""
    return max((b[0] - a[1] for a, b in zip(runs, runs[1:])), default=0)


class NewUserTrainScenario(ft.FirstTrainScenario):
    NAME = 'new-user-train'

    def __init__(self, program, output):
        self.program, self.output = program, output
        self.work = tempfile.mkdtemp(prefix='kavro-new-user-train-')
        self.data = os.path.join(self.work, 'data')
        os.makedirs(self.data)
        self.plan = os.path.join(self.work, 'circle.olph')
        self.prepare_output()

    def stages(self, s):
        self.first_run(s)
        self.second_run(s)

    def other_windows(self, s):
        return [w for w in s.windows() if 'Kavroplan' not in w.name and (w.width, w.height) != (WIDTH, HEIGHT)]

    def first_run(self, s):
        self.start(s, [])
        self.shot(s, 'new-plan')
        self.step = 'an R1 circle is laid from the palette'
        s.click(PALETTE_X, PALETTE_FIRST_Y + CURVE_R1 * PALETTE_PITCH, settle=False)
        chooser = s.wait_for(lambda: next((w for w in self.other_windows(s) if abs(w.x - 154) < 20), None),
                             timeout=30)
        if chooser:
            s.click(chooser.x + 26, chooser.y + 25, settle=False)
            s.wait_window_gone(chooser)
        s.key(*['space'] * 11)
        s.move(WIDTH - 5, HEIGHT - 5)
        s.wait_idle()
        self.shot(s, 'circle')
        tools = sd.crop(s.pixels(), PRINT_BUTTONS)
        self.open_module(s)
        self.shot(s, 'mode')
        self.find_circle(s)
        self.bare = s.pixels()

        self.step = 'the track is selected and a locomotive placed on it'
        panel = sd.crop(s.pixels(), RIGHT_BAND)
        s.click(*self.on_circle(80))
        self.place(s, DIESEL)
        check(sd.crop(s.pixels(), RIGHT_BAND)[2] != panel[2], "the new locomotive's button appears in the train control")
        lone = self.vehicles(s)
        check(len(lone) == 1 and lone[0][2] > 500, f'one red locomotive stands on the curve ({lone})')
        self.shot(s, 'loco-placed')
        for car, name in ((VAN, 'van'), (TANK_WAGON, 'tank-wagon')):
            self.step = f'the free coupler end is clicked and the {name} coupled there'
            before = self.vehicles(s)
            s.click(*self.free_end(s, before))
            self.place(s, car)
            after = self.vehicles(s)
            # The train grows at its free end, the locomotive's other end stays; the vehicles touch.
            check(extent(after)[0] < extent(before)[0] - 5 and abs(extent(after)[1] - extent(before)[1]) <= BIN
                  and largest_gap(after) <= 2, f'the {name} is coupled at the free end ({before} -> {after})')
            self.shot(s, f'{name}-coupled')
        train = extent(after)

        self.step = "the locomotive's button drives it"
        s.click(*self.at_panel(LOCO_BUTTON))
        s.click(*self.at_panel(POWER_BUTTON))
        moved = self.run_for(s, 1)
        shift = (extent(moved)[1] - train[1] + 180) % 360 - 180
        check(abs(shift) > 2 and largest_gap(moved) <= 2, f'the train moves as one ({train} -> {moved})')
        self.shot(s, 'train-running')
        forward_away = shift > 0  # running forward the locomotive leads, the cars follow

        self.step = 'a click on the coupling behind the locomotive uncouples it'
        s.click(*self.on_circle(self.coupling_behind_loco(s)))
        self.shot(s, 'uncoupled')

        self.step = "the locomotive's button drives it alone"
        if not forward_away:
            s.click(*self.at_panel(BACK_BUTTON))
        before = self.vehicles(s)
        after = self.run_for(s, 1)
        check(self.button_red(s) <= 50, 'the locomotive drives off the cars it left without crashing (its button stays black)')
        check(largest_gap(after) > 3, f'the locomotive parts from its cars ({before} -> {after})')
        loco = max(after, key=lambda run: run[2])
        check(loco[2] > 500 and loco not in before, f'the locomotive moves ({before} -> {after})')
        # A joint mark or the triangle at the locomotive's new free end can show as a run a bin or two wide
        # beside it; a car is many bins.
        cars = [run for run in after if run is not loco and run[1] - run[0] >= 5 * BIN]
        # The cars stay within where the coupled train stood (the locomotive's part of it is left free).
        check(cars and all(any(b[0] - 2 * BIN <= c[0] and c[1] <= b[1] + 2 * BIN for b in before)
                           for c in cars), f'the cars stand ({before} -> {after})')
        self.shot(s, 'loco-alone')

        self.step = 'at full throttle the locomotive runs round the circle into the cars until it crashes'
        self.throttle(s, 1.0)
        self.outcome = self.run_in(s, 25)
        self.shot(s, str(self.outcome))
        check(self.outcome, f'the locomotive runs into the cars ({self.outcome})')
        if self.outcome == 'coupled':
            print('note: the locomotive coupled to the cars at full speed instead of crashing', flush=True)
        else:
            self.crashed_backs_off(s, forward_away)
        self.throttle(s, 0)
        s.click(*self.at_panel(POWER_BUTTON))
        self.stood = self.drawn_vehicles(s.pixels())

        self.step = 'the mode is left and entered again, nothing lost'
        picture = s.pixels()
        s.key('ctrl+q')
        s.wait_for(lambda: ft.changed_box(picture, s.pixels(), RIGHT_BAND) is not None, timeout=30)
        s.wait_idle(timeout=20, settle=0.5)
        check(ft.changed_box(picture, s.pixels(), RIGHT_BAND) is not None, 'the train control panel goes')
        self.shot(s, 'mode-left')
        s.move(WIDTH - 5, HEIGHT - 5)
        s.wait_idle()
        check(sd.crop(s.pixels(), PRINT_BUTTONS) == tools,
              'after power on and off and leaving, print and print preview are enabled as before the mode')
        s.key('alt+f', settle=False)
        menu = self.popup(s)
        check(menu is not None, 'the File menu opens')
        self.shot(s, 'file-menu-after-mode')
        s.key('Escape')
        s.wait_window_gone(menu)
        self.open_module(s)
        self.answer_notices(s, 'reentered-notice')
        self.shot(s, 'mode-reentered')
        again = self.drawn_vehicles(s.pixels())
        check(self.same_places(again, self.stood), f'every vehicle stands where it stood ({self.stood} -> {again})')

        self.step = 'the window is closed: the save question comes, Yes, a file name'
        sd.close_window(s, self.main)
        question = s.wait_for(lambda: next(iter(self.other_windows(s)), None), timeout=10)
        check(question is not None, 'closing the window asks whether to save')
        self.shot(s, 'save-question')
        s.key('Return')
        dialog = s.wait_window('Save|save', timeout=10)
        self.shot(s, 'save-as')
        s.move(dialog.x + dialog.width // 2, dialog.y + dialog.height // 2)
        s.key('End', settle=False)
        s.key(*['BackSpace'] * 80, settle=False)
        s.type(self.plan)
        s.key('Return', settle=False)
        code = s.wait_program_end(timeout=30)
        check(code == 0 and os.path.exists(self.plan), f'the plan is saved and the program ends (exit code {code})')

    def second_run(self, s):
        self.step = 'the saved plan opens again and the mode is entered'
        self.start(s, [self.plan])
        self.open_module(s)
        self.answer_notices(s, 'reopened-notice')
        self.shot(s, 'reopened-mode')
        again = self.drawn_vehicles(s.pixels())
        check(self.same_places(again, self.stood), f'every vehicle stands where it stood ({self.stood} -> {again})')
        lines = self.plan_text(self.plan)
        trains = [line for line in lines if line.startswith('TTrain|')]
        cars = [line for line in lines if line.startswith('TRailcar|')]
        expected = 2 if self.outcome == 'crashed' else 1
        check(len(trains) == expected and len(cars) == 3,
              f'the file holds {expected} trains of three vehicles in all ({len(trains)}, {len(cars)})')

        self.step = 'power on and off with nothing moved, the 3D viewer opened and closed: closing asks nothing'
        s.click(*self.at_panel(POWER_BUTTON))
        time.sleep(1)
        self.shot(s, 'power-on-standing')
        s.click(*self.at_panel(POWER_BUTTON))
        s.wait_idle()
        s.key('alt+v', settle=False)
        menu = self.popup(s)
        check(menu is not None, 'the View menu opens')
        self.shot(s, 'view-menu')
        s.key('Up', 'Up', settle=False)  # "View in 3D", above "Full screen" at the end of the menu
        s.key('Return', settle=False)
        viewer = s.wait_for(lambda: next(iter(self.other_windows(s)), None), timeout=30)
        check(viewer is not None, 'the 3D viewer opens')
        s.wait_idle(timeout=20, settle=1)
        self.shot(s, 'viewer')
        sd.close_window(s, viewer)
        s.wait_window_gone(viewer, timeout=20)
        s.wait_idle()
        self.shot(s, 'viewer-closed')
        sd.close_window(s, self.main)
        question = s.wait_for(lambda: next(iter(self.other_windows(s)), None), timeout=5)
        if question:
            self.shot(s, 'close-asked')
            s.click(question.x + question.width // 2, question.y + question.height - 22)  # No, the middle one
        check(question is None, 'closing asks nothing after the power and the viewer, nothing moved')
        code = s.wait_program_end(timeout=20)
        check(code == 0, f'closing ends the program (exit code {code})')

    # ---- helpers ----

    def place(self, s, vehicle):
        """Clicks a vehicle button of the library panel; no refusal may come."""
        s.click(VEHICLE_X, VEHICLE[vehicle])
        refusal = s.wait_for(lambda: next(iter(self.other_windows(s)), None), timeout=1)
        if refusal:
            self.shot(s, 'refused')
            raise Failure(f'the vehicle is placed without a refusal ({refusal})')

    def crashed_backs_off(self, s, forward_away):
        """The crashed locomotive's button is red; resting on it shows a tooltip that says why it stands.
        The other direction and the throttle take it off its crash."""
        self.step = "the crashed locomotive's tooltip says why it stands"
        x, y = self.at_panel(LOCO_BUTTON)
        before = s.pixels()
        s.move(x, y)
        s.move(x + 3, y + 1)
        box = s.wait_for(lambda: ft.changed_box(before, s.pixels(), (x - 400, y + 14, WIDTH, y + 120)),
                         timeout=8, interval=0.3)
        self.shot(s, 'crash-tooltip')
        # Without a window manager the window may not count as active, and Qt then shows no tooltips: the
        # tooltip's text is checked by the window's session test; here the status bar must say it.
        if not (box is not None and box[3] - box[1] > 20):
            print(f'note: no tooltip showed below the red button ({box})', flush=True)
        status = ft.changed_box(self.bare, s.pixels(), (300, HEIGHT - 40, WIDTH, HEIGHT))
        check(status is not None and status[2] > 450,  # the frame rate alone ends near the panel's start
              f'the status bar says why the locomotive stands, beside the frame rate ({status})')
        self.step = 'the crashed locomotive backs off its crash'
        self.knob = self.at_panel(THROTTLE_KNOB)[1]  # the crash took the throttle to 0
        s.click(*self.at_panel(BACK_BUTTON if forward_away else FORWARD_BUTTON))
        before = self.vehicles(s)
        after = self.run_for(s, 1)
        self.shot(s, 'crash-backed-off')
        check(after != before, f'the crashed locomotive moves off its crash ({before} -> {after})')
        # Back towards the cars at full throttle for the crash the rest of the scenario expects.
        s.click(*self.at_panel(FORWARD_BUTTON if forward_away else BACK_BUTTON))
        self.throttle(s, 1.0)
        self.outcome = self.run_in(s, 15)
        self.shot(s, f'{self.outcome}-again')
        check(self.outcome, f'the locomotive runs into the cars again ({self.outcome})')

    def run_in(self, s, timeout):
        """Waits until the running locomotive has met the cars: 'crashed' when its button turns red, or
        'coupled' where the default settings let a fast coupling succeed and it pushes the cars on (one run
        of vehicles, no red); None when neither happens in time."""
        since = []

        def outcome():
            if self.button_red(s) > 50:
                return 'crashed'
            if largest_gap(self.vehicles(s)) <= 2:
                since.append(time.monotonic())
                return 'coupled' if since[-1] - since[0] > 2 else None
            since.clear()
            return None

        return s.wait_for(outcome, timeout=timeout, interval=0.2)

    def answer_notices(self, s, name):
        """A notice the program shows on entering the mode is photographed and closed with Enter."""
        notice = s.wait_for(lambda: next(iter(self.other_windows(s)), None), timeout=1)
        if notice:
            self.shot(s, name)
            s.key('Return')
            s.wait_window_gone(notice)

    def button_red(self, s):
        x, y = self.at_panel(LOCO_BUTTON)
        return sd.count_colour(s.pixels(), (self.panel[0] - 5, y - 12, WIDTH, y + 12), sd.is_red)

    def throttle(self, s, share):
        """Drags the throttle knob from wherever it stands to `share` of its travel (0 stop, 1 full)."""
        x, y = self.at_panel(THROTTLE_KNOB)
        knob = getattr(self, 'knob', y)
        target = round(y - share * THROTTLE_TOP)
        s.drag(x, knob, x, target + (20 if share == 0 else 0), steps=10)
        self.knob = target

    def run_for(self, s, seconds, share=0.3):
        """Throttle up for `seconds`, then back to stop; returns the vehicles as they then stand."""
        self.throttle(s, share)
        time.sleep(seconds)
        self.throttle(s, 0)
        s.wait_for(lambda: self.vehicles(s) == self.vehicles(s), timeout=10, interval=0.3)
        return self.vehicles(s)

    def same_places(self, a, b):
        """Whether the vehicles cover the same stretches of the circle, each end within END_SLACK degrees.
        Vehicles that touch may show as one run or two (a coupling is a few bins wide, and a view moved by a
        pixel fills it or not), so runs less than a degree apart are taken as one on both sides. A free
        coupler end's triangle tapers over about two degrees of the ring, where a slice holds about as many
        drawn pixels as the threshold asks, so a view a pixel aside moves a marked end by up to that much;
        a vehicle the program moved or lost moves by far more (the shortest covers over ten degrees)."""
        def joined(runs):
            out = []
            for run in runs:
                if out and run[0] - out[-1][1] <= 1:
                    out[-1] = (out[-1][0], run[1])
                else:
                    out.append((run[0], run[1]))
            return out
        a, b = joined(a), joined(b)
        return len(a) == len(b) and all(abs(x[0] - y[0]) <= END_SLACK and abs(x[1] - y[1]) <= END_SLACK
                                        for x, y in zip(a, b))

    def grid(self, picture):
        """Where the plan's grid lines cross a row below the circle and a column right of it."""
        _, _, rows = picture
        left, top, right, bottom = PLAN_AREA
        y, x = bottom - 5, right - 5
        return ([i for i in range(left, right) if rows[y][3 * i] < 245 and rows[y][3 * i - 3] >= 245],
                [i for i in range(top, bottom) if rows[i][3 * x] < 245 and rows[i - 1][3 * x] >= 245])

    def drawn_vehicles(self, picture):
        """The vehicles as drawn on the circle wherever the view now shows it (found by the plan's grid,
        which moves with it): runs of angles (from, to, red pixels) where the ring is covered across the
        track's width by something not white. It does not need the bare track, so it holds also when the
        view moved a little or the plan was read back."""
        columns, lines = self.grid(picture)
        reference = getattr(self, 'reference_grid', None) or self.grid(self.bare)
        self.reference_grid = reference

        def shift(now, then):
            candidates = [a - b for a in now[:3] for b in then[:3]]
            return min(candidates, key=lambda d: (-sum(1 for a in now if a - d in then), abs(d)), default=0)

        dx, dy = shift(columns, reference[0]), shift(lines, reference[1])
        cx, cy = self.centre[0] + dx, self.centre[1] + dy
        _, _, rows = picture
        reach = 40  # a vehicle is a chord of the curve: its middle stands inside the track's middle line
        bins = {}
        for y in range(int(cy - self.radius - reach), int(cy + self.radius + reach) + 1):
            row = rows[y]
            for x in range(int(cx - self.radius - reach), int(cx + self.radius + reach) + 1):
                r, g, b = row[3 * x:3 * x + 3]
                if min(r, g, b) < 235 and abs(math.hypot(x - cx, y - cy) - self.radius) <= reach:
                    key = round(math.degrees(math.atan2(y - cy, x - cx)) / BIN)
                    count, red = bins.get(key, (0, 0))
                    bins[key] = count + 1, red + sd.is_red(r, g, b)
        covered = sorted(key for key, (count, _) in bins.items() if count >= 30)
        runs = []
        for key in covered:
            if runs and key - runs[-1][1] <= 2:
                runs[-1][1] = key
                runs[-1][2] += bins[key][1]
            else:
                runs.append([key, key, bins[key][1]])
        # Joint marks and grid lines are a bin or two wide; a vehicle is many.
        return unwrapped(runs, joins=2, shortest=5)

    def coverage(self, s):
        """Per slice of the circle (keys of BIN degrees, 0 to 360): how many pixels differ from the bare
        track, and how many of them are red."""
        return self.slices(s, wrap=True)

    def slices(self, s, wrap):
        """Pixels that differ from the bare track within the track's width, binned by angle (BIN degrees):
        key -> (count, red). `wrap` folds the keys into 0 to 360 degrees; else they run from -180 to 180."""
        _, _, rows0 = self.bare
        _, _, rows1 = s.pixels()
        cx, cy = self.centre
        inner, outer = self.radius - 30, self.radius + 30
        full = round(360 / BIN)
        bins = {}
        for y in range(max(0, int(cy - outer)), int(cy + outer) + 1):
            a, b = rows0[y], rows1[y]
            if a == b:
                continue
            for x in range(max(0, int(cx - outer)), int(cx + outer) + 1):
                if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3] and inner <= math.hypot(x - cx, y - cy) <= outer:
                    key = round(math.degrees(math.atan2(y - cy, x - cx)) / BIN)
                    key = key % full if wrap else key
                    count, red = bins.get(key, (0, 0))
                    bins[key] = count + 1, red + sd.is_red(*b[3 * x:3 * x + 3])
        return bins

    def coupling_behind_loco(self, s):
        """The angle of the coupling between the locomotive and the car coupled at its low-angle end: the
        thinnest slice (only the couplers cross it) within a cab's length beyond the red body."""
        bins = self.coverage(s)
        full = round(360 / BIN)
        red = [key for key, (_, r) in bins.items() if r > 5]
        check(red, 'the red locomotive is drawn')
        # The red body's low-angle end, found across the wrap of the angles.
        start = next(key for key in red if (key - 1) % full not in bins or bins[(key - 1) % full][1] <= 5)
        window = [(start - i) % full for i in range(1, round(math.degrees(70 / self.radius) / BIN))]
        key = min(window, key=lambda k: bins.get(k, (0, 0))[0])
        return key * BIN

    def vehicles(self, s):
        """What stands on the circle: runs of angles (from, to, red pixels) where the screen differs from the
        bare track across the track's width, in degrees (0 right, 90 down), ordered by angle."""
        bins = self.slices(s, wrap=False)
        # A vehicle's body covers the track's width; a line drawn a pixel aside (the plan read back) does not.
        bins = {key: red for key, (count, red) in bins.items() if count >= COVERED}
        runs = []
        for key in sorted(bins):
            if runs and key - runs[-1][1] <= 1:
                runs[-1][1] = key
                runs[-1][2] += bins[key]
            else:
                runs.append([key, key, bins[key]])
        return unwrapped(runs)

    def free_end(self, s, vehicles):
        """The free coupler end at the low-angle end of the vehicles: the middle of the triangle marking it
        (dark grey, red when it is the current end)."""
        x0, y0 = self.on_circle(vehicles[0][0] + math.degrees(12 / self.radius))
        _, _, rows = s.pixels()
        marks = {}
        for y in range(y0 - 30, y0 + 31):
            for x in range(x0 - 30, x0 + 31):
                colour = rows[y][3 * x:3 * x + 3]
                if colour in (MARK_GREY, MARK_RED):
                    marks.setdefault(colour, []).append((x, y))
        mark = max(marks.values(), key=len, default=[])
        check(len(mark) > 50, f'the free coupler end is marked near {x0},{y0}')
        return sum(x for x, _ in mark) // len(mark), sum(y for _, y in mark) // len(mark)

    def find_circle(self, s):
        """The ring of track: its centre and the radius of its middle line, in screen pixels."""
        left, top, right, bottom = PLAN_AREA
        _, _, rows = s.pixels()
        dark = [(x, y) for y in range(top, bottom) for x in range(left, right)
                if max(rows[y][3 * x:3 * x + 3]) < 90]
        check(dark, 'track is drawn on the plan')
        x0, x1 = min(x for x, _ in dark), max(x for x, _ in dark)
        y0, y1 = min(y for _, y in dark), max(y for _, y in dark)
        cx, cy, outer = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2
        check(abs((y1 - y0) - (x1 - x0)) < 6 and outer > 200, f'the track is a circle ({x0},{y0} {x1},{y1})')
        ring = [math.hypot(x - cx, y - cy) for x, y in dark]
        ring = [r for r in ring if r > outer - 35]
        self.centre, self.radius = (cx, cy), sum(ring) / len(ring)

    def on_circle(self, angle, offset=0):
        """The screen pixel on the track's middle line at `angle` degrees (0 right, 90 down)."""
        a = math.radians(angle)
        r = self.radius + offset
        return round(self.centre[0] + r * math.cos(a)), round(self.centre[1] + r * math.sin(a))


def main():
    return sd.run_scenario(__doc__, lambda program, output: NewUserTrainScenario(program, output).run(),
                           (Failure, sd.ScenarioError))


if __name__ == '__main__':
    sys.exit(main())
