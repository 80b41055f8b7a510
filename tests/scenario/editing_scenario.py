#!/usr/bin/env python3
"""A new user's first plan, through the program's real window with the real mouse and keyboard.

With an empty data folder the program is started in an X server of its own; a click on the first part,
under the library notice, lays it and Space the next piece (both taken back); the user lays an oval with
a turnout and a siding from the H0 palette (some curves repeated with Space after the direction chooser),
shows the track heights with nothing selected (a click on a height picks nothing there), selects
everything and raises a joint with ".", draws a box and a polygon and ends the figure tools
every way (Esc, right click, OK in the properties, the cursor button), selects the figures and turns them
by an angle typed into the rotate dialog, saves the plan and quits; the program is started again on the
file, and the plan it read back is saved once more and compared. A third start lays three straights from
the palette, picks the joint between the first two by its height label and raises it with "."; Ctrl+Z,
Delete and File > New each follow such a pick, and the program goes on running through all three; on the
new plan a label box opened with Ctrl+T takes Ctrl+V, Shift+Insert and a middle click with nothing on the
clipboard, and the program goes on running.
Screenshots of every step go to <build>/test-output/scenario/editing_*.png.

    editing_scenario.py <program> <output folder>

The pixels clicked are where the program puts its controls on a 1600 x 1600 screen with the main window
at the top left; where something is found on the screen (the chooser, the height labels), it is looked
for, not assumed. Exit code 0: every check held; 77: a tool is missing (the test is skipped).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # the source folder stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenario_driver as sd  # noqa: E402

WIDTH, HEIGHT = 1600, 1600

# Controls of the main window, screen pixels with the window at 0,0.
TOOLBAR_Y = 35
BUTTON = {'repeat': 367, 'heights': 611, 'height_up': 637}
UP_BOX = (BUTTON['height_up'] - 12, TOOLBAR_Y - 12, BUTTON['height_up'] + 12, TOOLBAR_Y + 12)  # "Higher"
PALETTE_X, PALETTE_FIRST_Y, PALETTE_PITCH = 75, 108, 46  # part buttons in library order
PART = {'Straight': 0, 'Straight 188': 1, 'Curve R1 30': 8, 'Turnout right 15': 21, 'Buffer stop': 28}
LIBRARY_DROPDOWN = (139, 65)
FIGURES_ITEM = (50, 135)  # the drop-down's "Figures" entry
FIGURE_TOOL_X, FIGURE_TOOL_FIRST_Y, FIGURE_TOOL_PITCH = 50, 128, 45  # cursor, rectangle, polygon, ...
PLAN_AREA = (190, 80, 1570, 1540)  # inside the rulers and scroll bars
NOTICE_AREA = (2, 85, 140, 250)  # the top of the palette, just below the library chooser
PLAN_BELOW_NOTICE = (190, 300, 1570, 1540)  # the plan area without the corner the notice may cover
TOOLBAR_BAND = (0, 22, 950, 48)
MENU_FILE, MENU_EDIT = 20, 56  # menu titles; items as offsets below the menu's top
ITEM_NEW, ITEM_SAVE_AS, ITEM_EXIT, ITEM_SELECT_ALL = 12, 98, 214, 258
MENU_BAND = (0, 0, 400, 17)


Failure = sd.StepFailure
check = sd.check


def region(picture, box):
    """The bytes of a box of a picture (for comparing two pictures there)."""
    _, _, rows = picture
    left, top, right, bottom = box
    return b''.join(rows[y][3 * left:3 * right] for y in range(top, bottom))


def changed_boxes(before, after, box, gap=4):
    """Groups the pixels that differ inside `box` into boxes (left, top, right, bottom), joining pixels
    that lie within `gap` of each other."""
    _, _, rows0 = before
    _, _, rows1 = after
    left, top, right, bottom = box
    cells = set()
    for y in range(top, bottom):
        a, b = rows0[y], rows1[y]
        if a[3 * left:3 * right] == b[3 * left:3 * right]:
            continue
        for x in range(left, right):
            if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3]:
                cells.add((x // gap, y // gap))
    boxes = []
    while cells:
        stack = [cells.pop()]
        x0 = x1 = stack[0][0]
        y0 = y1 = stack[0][1]
        while stack:
            cx, cy = stack.pop()
            x0, x1, y0, y1 = min(x0, cx), max(x1, cx), min(y0, cy), max(y1, cy)
            for n in ((cx + dx, cy + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                if n in cells:
                    cells.remove(n)
                    stack.append(n)
        boxes.append((x0 * gap, y0 * gap, (x1 + 1) * gap, (y1 + 1) * gap))
    return boxes


def labels_along_track(before, after, box):
    """Splits a changed strip along a track into the labels drawn over it: where the track itself is
    drawn a little differently too, the labels are the columns whose changed pixels reach further up and
    down than the track's own (the usual reach in the strip)."""
    _, _, rows0 = before
    _, _, rows1 = after
    left, top, right, bottom = box
    reach = {}
    for x in range(left, right):
        ys = [y for y in range(top, bottom) if rows0[y][3 * x:3 * x + 3] != rows1[y][3 * x:3 * x + 3]]
        if ys:
            reach[x] = (min(ys), max(ys))
    if not reach:
        return []
    spans = sorted(b - a for a, b in reach.values())
    usual = spans[len(spans) // 2]
    wide = [x for x in sorted(reach) if reach[x][1] - reach[x][0] >= usual + 6]
    labels = []
    for x in wide:
        if labels and x - labels[-1][2] <= 3:
            a, t, _, b = labels[-1]
            labels[-1] = (a, min(t, reach[x][0]), x + 1, max(b, reach[x][1] + 1))
        else:
            labels.append((x, reach[x][0], x + 1, reach[x][1] + 1))
    # Only the labels' edges may reach out: each label is taken as a box as wide as it is high about them.
    return [((a + r) // 2 - (b - t) // 2, t, (a + r) // 2 + (b - t) // 2, b) for a, t, r, b in labels]


def notice_shown(picture):
    """The library notice (white, where the palette is grey) lies over the top of the palette."""
    left, top, right, bottom = NOTICE_AREA
    white = sd.count_colour(picture, NOTICE_AREA, lambda r, g, b: min(r, g, b) >= 250)
    return white > 0.6 * (right - left) * (bottom - top)


def coloured_pixels(picture, box):
    """Pixels with a clear colour (not grey): enabled tool-bar icons have them, disabled ones do not."""
    return sd.count_colour(picture, box, lambda r, g, b: max(r, g, b) - min(r, g, b) > 60)


class EditingScenario:
    def __init__(self, program, output):
        self.program, self.output = program, output
        self.work = tempfile.mkdtemp(prefix='kavro-editing-')
        self.data = os.path.join(self.work, 'data')
        os.makedirs(self.data)
        self.plan = os.path.join(self.work, 'oval.olph')
        self.plan_again = os.path.join(self.work, 'oval_read_back.olph')
        # Settings Qt keeps by itself (the file dialogs' last folder) stay in the run's folder.
        sd.PrivateDesktop(os.path.join(self.work, 'desktop'))

    # ---- helpers on the main window ----

    def start(self, s, arguments):
        s.start_program(arguments, self.data, log_name=f'editing_program_{len(s.shots):02d}.log')
        placed = sd.place_main_window(s, WIDTH, HEIGHT)
        if not placed:
            raise Failure('the main window could not be placed')
        s.move(1000, 1500)
        s.wait_idle(timeout=10)
        self.main = placed
        return placed

    def focus(self, s):
        """Gives the main window the keyboard focus, as a window manager does when a popup closes."""
        s._xdotool('windowfocus', '--sync', self.main.id)

    def other_windows(self, s):
        """Top-level windows shown besides the main window."""
        return [w for w in s.windows() if 'Kavroplan' not in w.name and
                (w.width, w.height) != (WIDTH, HEIGHT)]

    def wait_popup(self, s, near_x, timeout=30):
        found = s.wait_for(lambda: next((w for w in self.other_windows(s) if abs(w.x - near_x) < 20), None),
                           timeout=timeout)
        if not found:
            raise Failure(f'no chooser beside the palette; windows: {s.windows()}')
        return found

    def part(self, s, name, choice=None):
        """Clicks a part button of the H0 palette, and an option of the direction chooser (0 the first)."""
        index = PART[name]
        # The program takes the clicks in order: only the chooser, a window of its own, is waited for.
        s.click(PALETTE_X, PALETTE_FIRST_Y + index * PALETTE_PITCH, settle=False)
        if choice is None:
            return
        chooser = self.wait_popup(s, 154)
        s.click(chooser.x + 26 + 50 * choice, chooser.y + 25, settle=False)
        s.wait_for(lambda: not any(w.id == chooser.id for w in s.windows()), timeout=30)

    def menu(self, s, title_x, item_offset):
        """Opens a menu of the menu bar by its title and clicks the item `item_offset` pixels below the top
        of the menu."""
        for _ in range(3):
            s.click(title_x, 8, settle=False)
            popup = s.wait_for(lambda: next((w for w in s.windows() if 10 < w.y < 40 and w.height > 50), None),
                               timeout=30)
            if popup:
                s.click(popup.x + 60, popup.y + item_offset)
                return
        raise Failure(f'the menu at {title_x} did not open')

    @staticmethod
    def clear_field(s):
        """Empties the text field that has the keyboard focus."""
        s.key('End', settle=False)
        s.key(*['BackSpace'] * 80, settle=False)

    def toolbar_enabled(self, s):
        return coloured_pixels(s.pixels(), TOOLBAR_BAND) > 400

    def show_height_labels(self, s, shot):
        """Presses the heights button and finds the joint labels it adds to the plan: returns the pictures
        before and after and the labels' boxes from left to right."""
        hidden = s.pixels()
        s.click(BUTTON['heights'], TOOLBAR_Y, settle=False)
        s.move(1500, 1500)
        check(s.wait_change(hidden), 'the heights button shows the heights')
        shown = s.pixels()
        s.screenshot(shot)
        boxes = []
        for b in changed_boxes(hidden, shown, PLAN_AREA):
            boxes += labels_along_track(hidden, shown, b) if b[2] - b[0] > 90 else [b]
        labels = sorted((b for b in boxes if 8 <= b[2] - b[0] <= 90 and 6 <= b[3] - b[1] <= 40),
                        key=lambda b: (b[0], b[1]))
        return hidden, shown, labels

    def figure_tool(self, s, tool):
        s.click(FIGURE_TOOL_X, FIGURE_TOOL_FIRST_Y + tool * FIGURE_TOOL_PITCH)

    def ok_in_properties(self, s):
        dialog = s.wait_window('^Properties$', timeout=10)
        # The dialog's OK button, left of Cancel at its bottom right.
        s.click(dialog.x + dialog.width - 138, dialog.y + dialog.height - 23)
        s.wait_window_gone(dialog)

    @staticmethod
    def lowest_height_label(before, shown, what):
        """The height labels the heights button brought (boxes of a label's size among what changed), at
        least four of them; returns the one farthest down on the screen."""
        boxes = changed_boxes(before, shown, PLAN_AREA)
        labels = [b for b in boxes if 8 <= b[2] - b[0] <= 90 and 6 <= b[3] - b[1] <= 40]
        check(len(labels) >= 4, f'{what} ({len(labels)} of {boxes[:20]})')
        return max(labels, key=lambda b: (b[1], b[0]))

    def expect_window_whole(self, s, menu_reference, what):
        s.wait_for(lambda: coloured_pixels(s.pixels(), TOOLBAR_BAND) > 400, timeout=30)
        s.wait_idle(timeout=5)
        picture = s.pixels()
        check(coloured_pixels(picture, TOOLBAR_BAND) > 400, f'{what}: the tool bar is enabled')
        check(region(picture, MENU_BAND) == menu_reference, f'{what}: the menu bar is whole again')
        opened = [w.name for w in self.other_windows(s) if w.id not in self.baseline]
        check(not opened, f'{what}: no other window opened by itself ({opened})')

    # ---- the scenario ----

    def run(self):
        try:
            with sd.Session(self.program, self.output, WIDTH, HEIGHT, prefix='editing') as s:
                self.first_run(s)
                self.second_run(s)
                self.height_pick_run(s)
        finally:
            shutil.rmtree(self.work, ignore_errors=True)
        return 0

    def first_run(self, s):
        self.start(s, [])
        s.screenshot('started')
        self.baseline = {w.id for w in self.other_windows(s)}
        menu_reference = region(s.pixels(), MENU_BAND)

        # The library notice lies below the library chooser, over the first part buttons: a click on the
        # first part lays it and closes the notice, and Space lays the next piece, as after a click on the
        # plan. Ctrl+Z twice takes both back.
        empty = s.pixels()
        check(notice_shown(empty), 'the library notice lies below the library chooser')
        self.part(s, 'Straight')
        s.move(1000, 1500)
        s.wait_for(lambda: not notice_shown(s.pixels()) and
                   region(s.pixels(), PLAN_BELOW_NOTICE) != region(empty, PLAN_BELOW_NOTICE), timeout=30)
        s.wait_idle()
        one = s.pixels()
        check(not notice_shown(one), 'the click on the palette closes the notice')
        check(region(one, PLAN_BELOW_NOTICE) != region(empty, PLAN_BELOW_NOTICE),
              'the click on the part under the notice lays it')
        s.key('space')
        two = s.pixels()
        check(region(two, PLAN_BELOW_NOTICE) != region(one, PLAN_BELOW_NOTICE),
              'Space after a palette click lays the next piece')
        s.screenshot('palette_click_then_space')
        s.key('ctrl+z', 'ctrl+z')
        check(region(s.pixels(), PLAN_BELOW_NOTICE) == region(empty, PLAN_BELOW_NOTICE),
              'Ctrl+Z twice leaves the plan empty')

        # The oval: a right-hand turnout from its points, six curves to the left, a straight, six more
        # curves (three with Space right after the direction chooser, two with the repeat button); the
        # siding at the turnout's diverging end.
        self.part(s, 'Turnout right 15', 0)
        for _ in range(6):
            self.part(s, 'Curve R1 30', 0)
        self.part(s, 'Straight 188')
        self.part(s, 'Curve R1 30', 0)
        s.wait_idle()
        laid = s.pixels()
        s.key('space', 'space', 'space')
        check(region(s.pixels(), PLAN_AREA) != region(laid, PLAN_AREA),
              'Space right after the direction chooser lays the next curve')
        for _ in range(2):
            s.click(BUTTON['repeat'], TOOLBAR_Y, settle=False)
        self.part(s, 'Straight')
        self.part(s, 'Buffer stop')
        s.move(1500, 1500)
        s.wait_idle()
        s.screenshot('oval_with_siding')
        check(self.toolbar_enabled(s), 'the tool bar is enabled after laying track')

        # A height is picked on a selected piece only: with nothing selected the heights button shows the
        # labels, and a click on one leaves the height buttons asleep.
        s.click(1500, 1500)
        self.focus(s)
        s.key('Escape')
        s.move(1500, 1500)
        s.wait_idle()
        before = s.pixels()
        s.click(BUTTON['heights'], TOOLBAR_Y, settle=False)
        s.move(1500, 1500)
        check(s.wait_change(before), 'the heights button shows the heights of the pieces not selected')
        shown = s.pixels()
        label = self.lowest_height_label(before, shown, 'the heights of the pieces not selected show')
        s.click((label[0] + label[2]) // 2, (label[1] + label[3]) // 2)
        s.move(1500, 1500)
        woke = s.wait_for(lambda: region(s.pixels(), UP_BOX) != region(shown, UP_BOX), timeout=2)
        check(not woke, 'a click on the height of a piece not selected picks nothing')
        s.wait_idle()
        s.screenshot('height_of_unselected_piece_clicked')
        off = s.pixels()
        s.click(BUTTON['heights'], TOOLBAR_Y, settle=False)
        s.move(1500, 1500)
        check(s.wait_change(off), 'the heights button hides the heights')

        # Track heights: everything selected, the heights button shows a label at every joint; a click on
        # one picks its joint, which wakes the height buttons, and "." raises it.
        self.menu(s, MENU_EDIT, ITEM_SELECT_ALL)
        # On and off once: the picture with the selection and without labels to compare with.
        for _ in range(2):
            shown = s.pixels()
            s.click(BUTTON['heights'], TOOLBAR_Y, settle=False)
            s.move(1500, 1500)
            check(s.wait_change(shown), 'the heights button changes the plan')
        before = s.pixels()
        s.click(BUTTON['heights'], TOOLBAR_Y, settle=False)
        s.move(1500, 1500)
        check(s.wait_change(before), 'the heights button shows the heights again')
        shown = s.pixels()
        s.screenshot('track_heights_shown')
        # The label farthest down on the screen: a joint of the siding.
        label = self.lowest_height_label(before, shown, 'the heights button shows joint labels')
        cx, cy = (label[0] + label[2]) // 2, (label[1] + label[3]) // 2
        s.click(cx, cy)
        s.move(1500, 1500)
        woke = s.wait_for(lambda: region(s.pixels(), UP_BOX) != region(shown, UP_BOX), timeout=30)
        check(woke, 'a click on a height label wakes the "Higher" button')
        s.wait_idle()
        picked = s.pixels()
        s.move(cx + 200, cy + 200)
        self.focus(s)
        for _ in range(3):
            s.key('period')
        s.move(1500, 1500)
        s.wait_idle()
        raised = s.pixels()
        label_area = (label[0] - 20, label[1] - 6, label[2] + 20, label[3] + 6)
        check(region(raised, label_area) != region(picked, label_area), '"." changes the picked joint\'s label')
        s.screenshot('joint_raised')
        s.click(BUTTON['heights'], TOOLBAR_Y)
        self.focus(s)
        s.key('Escape')

        # The figures' tool bar; each drawing tool ended in its own way.
        s.click(*LIBRARY_DROPDOWN)
        s.click(*FIGURES_ITEM)
        s.move(1500, 1500)
        s.wait_idle()
        s.screenshot('figure_tools')
        self.expect_window_whole(s, menu_reference, 'the figures tool bar shown')

        self.figure_tool(s, 1)
        check(not self.toolbar_enabled(s), 'the rectangle tool takes the tool bar')
        s.move(700, 1300)
        self.focus(s)
        s.key('Escape')
        self.expect_window_whole(s, menu_reference, 'rectangle tool, Esc')
        s.screenshot('rectangle_tool_escaped')

        self.figure_tool(s, 1)
        s.drag(260, 1120, 480, 1260)
        self.ok_in_properties(s)
        self.expect_window_whole(s, menu_reference, 'box drawn, OK')
        s.move(700, 1300)
        self.focus(s)
        s.key('Escape')
        s.click(700, 1300, button=3)
        s.key('Escape')
        self.expect_window_whole(s, menu_reference, 'box drawn, then Esc and a right click')
        s.screenshot('box_drawn')

        self.figure_tool(s, 2)
        for x, y in ((260, 1320), (480, 1320), (480, 1450)):
            s.click(x, y)
        s.move(260, 1450)
        s.click(260, 1450, button=3)
        self.ok_in_properties(s)
        self.expect_window_whole(s, menu_reference, 'polygon of four corners, right click, OK')
        s.screenshot('polygon_drawn')

        self.figure_tool(s, 2)
        s.click(600, 1150)
        s.click(700, 1200)
        self.focus(s)
        s.key('Escape')
        self.expect_window_whole(s, menu_reference, 'polygon begun, Esc')
        s.screenshot('polygon_escaped')

        self.figure_tool(s, 3)
        self.figure_tool(s, 0)
        self.expect_window_whole(s, menu_reference, 'circle tool, the cursor button')
        s.screenshot('cursor_button')

        # The box and the polygon selected with a rubber band: drawn red.
        figures_area = (240, 1100, 510, 1470)
        unselected = s.pixels()
        s.drag(230, 1095, 520, 1480)
        s.move(1500, 1500)
        s.wait_idle()
        selected = s.pixels()
        red_before = sd.count_colour(unselected, figures_area, sd.is_red)
        red_after = sd.count_colour(selected, figures_area, sd.is_red)
        check(red_after > red_before + 300, f'the selected figures are drawn red ({red_before} -> {red_after})')
        s.screenshot('figures_selected')

        # The rotate dialog takes an angle typed at once: "30" and Enter turn the selected figures.
        self.focus(s)
        s.key('ctrl+r', settle=False)
        dialog = s.wait_window('^Rotate$', timeout=10)
        s.type('30')
        s.key('Return', settle=False)
        s.wait_window_gone(dialog)
        s.move(1500, 1500)
        s.wait_for(lambda: region(s.pixels(), figures_area) != region(selected, figures_area), timeout=30)
        s.wait_idle()
        turned = s.pixels()
        check(region(turned, figures_area) != region(selected, figures_area),
              'an angle typed into the rotate dialog turns the selected figures')
        s.screenshot('figures_turned')

        # Save as, then quit.
        self.menu(s, MENU_FILE, ITEM_SAVE_AS)
        dialog = s.wait_window('Save|save', timeout=10)
        s.move(dialog.x + dialog.width // 2, dialog.y + dialog.height // 2)
        self.clear_field(s)
        s.type(self.plan)
        s.key('Return')
        check(s.wait_for(lambda: os.path.exists(self.plan) and os.path.getsize(self.plan) > 0, timeout=10),
              'the plan is saved')
        s.wait_window_gone(dialog)
        s.move(1000, 1500)
        self.menu(s, MENU_FILE, ITEM_EXIT)
        code = s.wait_program_end(timeout=20)
        check(code == 0, f'the program ends without an error (exit code {code})')

    def second_run(self, s):
        self.start(s, [self.plan])
        # The splash, the window centred on the screen, goes once the plan is read.
        def splashes():
            return [w for w in self.other_windows(s)
                    if abs(w.x + w.width / 2 - WIDTH / 2) <= 2 and abs(w.y + w.height / 2 - HEIGHT / 2) <= 2]
        check(s.wait_for(lambda: not splashes(), timeout=10), f'the splash goes once the plan is read ({splashes()})')
        s.screenshot('reopened')
        self.menu(s, MENU_FILE, ITEM_SAVE_AS)
        dialog = s.wait_window('Save|save', timeout=10)
        s.move(dialog.x + dialog.width // 2, dialog.y + dialog.height // 2)
        self.clear_field(s)
        s.type(self.plan_again)
        s.key('Return')
        check(s.wait_for(lambda: os.path.exists(self.plan_again) and os.path.getsize(self.plan_again) > 0,
                         timeout=10), 'the plan read back is saved again')
        s.wait_window_gone(dialog)
        first, again = self.plan_lines(self.plan), self.plan_lines(self.plan_again)
        check(first == again, 'the plan read back is the plan saved')
        pieces = sum(1 for line in first if re.match(r'^T\w*Rail\|', line))
        check(pieces == 16, f'the plan holds the oval, the siding and its buffer stop ({pieces} pieces)')
        check(any(line.startswith('TFigRect|') for line in first) and
              any(line.startswith('TFigPolygon|') for line in first), 'the plan holds the box and the polygon')
        heights = [line for line in first if line.strip().startswith('RH|')]
        check(any(any(float(v) > 0 for v in line.strip().split('|')[1:3]) for line in heights),
              'the raised joint keeps its height')
        s.move(1000, 1500)
        self.menu(s, MENU_FILE, ITEM_EXIT)
        s.wait_program_end(timeout=20)

    def height_pick_run(self, s):
        """Three straights, their inner joint picked by its label and raised; then Ctrl+Z, Delete and File >
        New, each after such a pick, leave the program running and let the pick go."""
        self.start(s, [])
        self.focus(s)
        s.key('Escape')
        s.move(1000, 1500)
        s.wait_idle()
        empty = s.pixels()
        for _ in range(3):
            self.part(s, 'Straight')
        s.move(1500, 1500)
        s.wait_for(lambda: region(s.pixels(), PLAN_BELOW_NOTICE) != region(empty, PLAN_BELOW_NOTICE), timeout=30)
        s.wait_idle()
        laid = s.pixels()
        check(region(laid, PLAN_BELOW_NOTICE) != region(empty, PLAN_BELOW_NOTICE), 'three straights are laid')
        self.focus(s)
        s.key('ctrl+a')
        s.move(1500, 1500)
        s.wait_idle()
        _, shown, labels = self.show_height_labels(s, 'pick_three_straights')
        check(len(labels) == 4, f'a label at each of the four joint places ({labels})')
        label = labels[1]
        cx, cy = (label[0] + label[2]) // 2, (label[1] + label[3]) // 2
        label_area = (label[0] - 20, label[1] - 6, label[2] + 20, label[3] + 6)
        up_box = (BUTTON['height_up'] - 12, TOOLBAR_Y - 12, BUTTON['height_up'] + 12, TOOLBAR_Y + 12)
        asleep = region(shown, up_box)

        def pick_and_raise(what):
            s.click(cx, cy)
            s.move(1500, 1500)
            check(s.wait_for(lambda: region(s.pixels(), up_box) != asleep, timeout=30),
                  f'{what}: a click on the inner label picks its joint')
            s.wait_idle()
            picked = s.pixels()
            self.focus(s)
            s.key('period')
            s.move(1500, 1500)
            s.wait_for(lambda: region(s.pixels(), label_area) != region(picked, label_area), timeout=30)
            s.wait_idle()
            check(region(s.pixels(), label_area) != region(picked, label_area), f'{what}: "." raises the joint')

        def still_running(what):
            s.move(1500, 1500)
            s.wait_idle()
            time.sleep(0.5)
            check(s.program_running(), f'{what}: the program goes on running')
            check(region(s.pixels(), up_box) == asleep, f'{what}: the pick is let go (the "Higher" button sleeps)')

        pick_and_raise('undo')
        s.screenshot('pick_raised')
        s.key('ctrl+z')
        still_running('Ctrl+Z after a raise')
        s.screenshot('pick_undone')

        s.key('ctrl+a')
        pick_and_raise('delete')
        s.key('Delete')
        still_running('Delete with a picked joint')
        check(region(s.pixels(), PLAN_BELOW_NOTICE) != region(empty, PLAN_BELOW_NOTICE),
              'Delete with a picked joint deletes no piece')
        s.screenshot('pick_deleted')

        pick_and_raise('new plan')
        before = {w.id for w in s.windows()}
        self.menu(s, MENU_FILE, ITEM_NEW)
        # The question whether to save the changed plan, in the middle of the screen: its second button, No.
        question = s.wait_for(lambda: next((w for w in s.windows() if w.id not in before and w.y > 200), None),
                              timeout=10)
        check(question is not None, 'File > New asks whether to save the changed plan')
        s.screenshot('pick_new_plan_question')
        s.key('Tab', 'space', settle=False)
        s.wait_window_gone(question)
        still_running('File > New after a pick')
        s.screenshot('pick_new_plan')
        check(region(s.pixels(), label_area) != region(shown, label_area), 'the new plan shows no label there')

        # A label on the new plan: nothing owns the clipboard of this X server, and the paste keys and the
        # middle button in the label box paste nothing; the program goes on running. (The box's caret
        # blinks: only whether the box is there is compared.)
        box_area = (880, 860, 1010, 940)
        self.focus(s)
        s.move(1500, 1500)
        s.wait_idle()
        closed = region(s.pixels(), box_area)
        s.key('ctrl+t')
        s.click(900, 900, settle=False)
        s.move(1500, 1500)
        check(s.wait_for(lambda: region(s.pixels(), box_area) != closed, timeout=10),
              'Ctrl+T and a click on the plan open the label box')
        s.screenshot('label_box_open')

        def survives(what):
            ended = s.wait_for(lambda: not s.program_running(), timeout=2)
            check(not ended, f'{what} in the label box with nothing on the clipboard: the program goes on running')

        for keys in ('ctrl+v', 'shift+Insert'):
            s.key(keys, settle=False)
            survives(keys)
        s.click(905, 900, button=2, settle=False)
        survives('a middle click')
        s.move(1500, 1500)
        s.key('Escape', settle=False)
        check(s.wait_for(lambda: region(s.pixels(), box_area) == closed, timeout=10),
              'Esc closes the label box; the plan is as it was, not moved by the middle click')
        self.menu(s, MENU_FILE, ITEM_EXIT)
        code = s.wait_program_end(timeout=20)
        check(code == 0, f'the program ends without an error (exit code {code})')

    def plan_lines(self, path):
        """The plan as text, read by the program's own reader (the probe beside the program), without the
        line that stamps when it was written."""
        probe = os.path.join(os.path.dirname(os.path.abspath(self.program)), 'plan_load_probe')
        result = subprocess.run([probe, '--text', path], capture_output=True, text=True,
                                env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
        check(result.returncode == 0, f'the plan reader reads {os.path.basename(path)}')
        return [line for line in result.stdout.splitlines() if not line.startswith('#@')]


def main():
    return sd.run_scenario(__doc__, lambda program, output: EditingScenario(program, output).run(),
                           (Failure, sd.ScenarioError))


if __name__ == '__main__':
    sys.exit(main())
