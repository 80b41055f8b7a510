#!/usr/bin/env python3
"""A new user's outputs, through the built program's real window: open a plan, print it with the grid
into a PDF file, export it as an SVG drawing by typing the name "Yard & Depot.svg" while the type list
shows bitmaps, and make the parts list. The outputs are read back as a user's tools read them: the
PDF's page drawn by pdftoppm, the SVG parsed as XML and drawn by rsvg-convert, the parts list page and
its pictures decoded. Screenshots of every step go to <output folder>/output_*.png.

    output_scenario.py <program> <output folder>

The plan opened is a fixture of the source tree, found beside this script. Exit code 0: every check
held; 77: a tool is missing (the test is skipped).
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import xml.etree.ElementTree as ElementTree
import zlib

sys.dont_write_bytecode = True  # the source folder stays clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scenario_driver as sd  # noqa: E402
from scenario_driver import ScenarioError  # noqa: E402

PLAN_FIXTURE = os.path.join(HERE, "..", "fixtures", "mainwindow", "oval_16.olph")
OUTPUT_TOOLS = ("pdftoppm", "rsvg-convert")


def png_pixels(path):
    """Decodes an 8-bit RGB or RGBA PNG (as pdftoppm and rsvg-convert write them): (width, height, rows of
    (r, g, b) tuples)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ScenarioError(path + " is no PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4, 0: 1}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ScenarioError("%s: a PNG kind this reader does not take" % path)
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        previous = line
        if channels == 1:
            rows.append([(v, v, v) for v in line])
        else:
            rows.append([tuple(line[j:j + 3]) for j in range(0, stride, channels)])
    return width, height, rows


def bmp_pixels(path):
    """Decodes an uncompressed 24- or 32-bit BMP: (width, height, rows of (r, g, b), top row first)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise ScenarioError(path + " is no BMP file")
    offset = struct.unpack("<I", data[10:14])[0]
    width, height = struct.unpack("<ii", data[18:26])
    bits, compression = struct.unpack("<HI", data[28:34])
    if bits not in (24, 32) or compression not in (0, 3):
        raise ScenarioError("%s: a BMP kind this reader does not take" % path)
    step = bits // 8
    stride = (width * step + 3) & ~3
    rows = []
    for r in range(abs(height)):
        start = offset + r * stride
        line = data[start:start + width * step]
        rows.append([(line[i + 2], line[i + 1], line[i]) for i in range(0, len(line), step)])
    if height > 0:
        rows.reverse()
    return width, abs(height), rows


def share_drawn(rows):
    """The share of pixels that are not white."""
    total = sum(len(r) for r in rows)
    drawn = sum(1 for r in rows for p in r if p != (255, 255, 255))
    return drawn / total if total else 0.0


def gray_lines(rows, horizontal):
    """The grid lines of a page: rows (or columns) in which grey or black ink runs across nearly the whole
    page, as only grid lines do (the plan's drawing leaves the page's margins free); adjoining rows make
    one line, at their first."""
    height, width = len(rows), len(rows[0])
    found = []
    outer = range(height) if horizontal else range(width)
    for i in outer:
        line = rows[i] if horizontal else [rows[y][i] for y in range(height)]
        gray = sum(1 for (r, g, b) in line if r == g == b and r < 200)
        if gray > len(line) * 0.85:
            found.append(i)
    lines = []
    for i in found:
        if not lines or i - lines[-1][-1] > 2:
            lines.append([i])
        else:
            lines[-1].append(i)
    return [group[0] for group in lines]


class Scenario:
    def __init__(self, program, output):
        self.program = os.path.abspath(program)
        self.output = os.path.abspath(output)
        self.work = tempfile.mkdtemp(prefix="kavro-output-scenario-")
        self.data = os.path.join(self.work, "data")
        self.plans = os.path.join(self.work, "plans")
        os.makedirs(self.data)
        os.makedirs(self.plans)
        self.plan = os.path.join(self.plans, "oval.olph")
        shutil.copy(PLAN_FIXTURE, self.plan)
        self.desktop = sd.PrivateDesktop(os.path.join(self.work, "desktop"))
        self.s = None

    def shot(self, name, window=None):
        if window is not None:
            return sd.window_screenshot(self.s, window, name)
        return self.s.screenshot(name)

    def visible(self):
        return {w.id for w in self.s.windows()}

    def wait_new_window(self, before, what, timeout=20.0):
        """Waits until a window that is not among before shows (a menu that opened, say)."""
        if not self.s.wait_for(lambda: self.visible() - before, timeout=timeout, interval=0.1):
            raise ScenarioError("timed out waiting for " + what)

    def focus(self, window):
        """Gives the window the keyboard (there is no window manager to do it) and puts the pointer on it."""
        self.s.move(window.x + window.width // 2, window.y + window.height // 2)
        self.s._xdotool("windowfocus", "--sync", window.id, check=False)

    def menu(self, window, keys):
        """Opens the File menu with Alt+F and presses the keys in it. Its items, from "New" (chosen when
        the menu opens): Open, Recent files, Save, Save as, Export, Parts list (a sub-menu of what to
        list), Print, Print preview, Exit; not all have a letter to press."""
        before = self.visible()
        self.focus(window)
        self.s.key("alt+f", settle=False)
        self.wait_new_window(before, "the File menu to open")
        for key in keys:
            # A sub-menu opens with Right: the next key is for it.
            before = self.visible()
            self.s.key(key, settle=False)
            if key == "Right":
                self.wait_new_window(before, "the sub-menu to open")

    def file_dialog(self, title, path):
        """Answers Qt's file dialog titled title with the full path and waits until it is gone."""
        # On a busy machine Qt may map the dialog's window more than once before it settles; keys sent to
        # a window that is then replaced are lost, so the dialog is looked up again once idle, and answered
        # again while one with its title is still shown.
        for attempt in range(3):
            self.s.wait_window(title)
            self.s.wait_idle(timeout=5)
            dialog = self.s.wait_window(title)
            self.focus(dialog)
            self.s.key("ctrl+a", settle=False)
            self.s.type(path)
            if attempt == 0:
                self.shot(title.strip("^$").lower().replace(" ", "_") + "_dialog")
            self.s.key("Return", settle=False)
            self.s.wait_window_gone(dialog, timeout=30)
            if not self.s.wait_for(lambda: self.s.windows(title), timeout=1, interval=0.1):
                return
        raise ScenarioError(f'the dialog "{title}" did not take the file name {path}')

    def run(self):
        with sd.Session(self.program, self.output, prefix="output") as s:
            self.s = s
            try:
                self.steps()
            except ScenarioError:
                try:
                    self.shot("failed")
                except Exception:  # noqa: BLE001 - the screenshot is only a help
                    pass
                raise

    def steps(self):
        s = self.s
        s.start_program([], self.data, log_name="output_program.log")
        main = s.wait_window("^Kavroplan")
        s.wait_idle(timeout=10)
        self.shot("start")

        # File > Open...
        self.menu(main, ["o"])
        self.file_dialog("^Open$", self.plan)
        main = s.wait_window("^oval.olph")
        s.wait_idle(timeout=10)
        self.shot("plan_open")

        # File > Print..., tick Grid, OK, then the PDF file's name.
        pdf = os.path.join(self.plans, "oval.pdf")
        self.menu(main, ["Down"] * 7 + ["Return"])
        dialog = s.wait_window("^Print$")
        s.wait_idle(timeout=10)
        self.shot("print_dialog")
        # The dialog may still be painting: look again until the box is found.
        found = []

        def grid_found():
            picture = sd.window_pixels(s, dialog)
            try:
                found.append((self.grid_box(picture), picture))
                return True
            except ScenarioError:
                return False

        if not s.wait_for(grid_found, timeout=20, interval=0.3):
            picture = sd.window_pixels(s, dialog)
            sd.window_screenshot(s, dialog, "print_dialog_alone", picture)
            found.append((self.grid_box(picture), picture))  # raises, naming the boxes it found
        else:
            sd.window_screenshot(s, dialog, "print_dialog_alone", found[-1][1])
        gx, gy = found[-1][0]
        s.click(dialog.x + gx, dialog.y + gy)
        self.shot("print_dialog_grid_ticked")
        # The click gave the box the keyboard: Return presses the dialog's OK.
        s.key("Return", settle=False)
        self.file_dialog("^Save As$", pdf)
        sd.wait_file(pdf)
        self.check_pdf(pdf)

        # File > Export... as SVG, typed as a name while the type list shows bitmap files: the SVG drawing
        # is written, and no bitmap.
        svg = os.path.join(self.plans, "Yard & Depot.svg")
        self.menu(main, ["e"])
        self.export_dialog(svg)
        sd.wait_file(svg)
        self.check_svg(svg)
        if os.path.exists(os.path.join(self.plans, "Yard & Depot.bmp")):
            raise ScenarioError("a bitmap was written for a name typed with \".svg\"")

        # File > Parts list...: the page is handed to the desktop (our stand-in for xdg-open).
        self.menu(main, ["Down"] * 6 + ["Right", "Return"])
        addresses = s.wait_for(self.desktop.opened, timeout=30, interval=0.1)
        if not addresses:
            raise ScenarioError("timed out waiting for the parts list page to be opened")
        s.wait_idle(timeout=10)
        self.shot("parts_list_made")
        self.check_parts_list(addresses[-1])
        if not s.program_running():
            raise ScenarioError("the program ended during the scenario")

    def grid_box(self, picture):
        """The place of the Grid box in a picture of the print dialog. The enabled check boxes are white
        squares in a grey frame; "Full size (1:1)" and "Grid" stand one above the other, so Grid is the
        lower box of the column that holds two."""
        width, height, rows = picture

        def level(px, py):
            row = rows[py]
            return (row[3 * px] + row[3 * px + 1] + row[3 * px + 2]) // 3

        boxes = []
        for y in range(1, height - 16):
            for xx in range(1, width - 16):
                if level(xx + 1, y) > 215 or level(xx + 1, y - 1) < 215 or level(xx - 1, y + 1) < 215:
                    continue
                for size in range(11, 16):
                    if (all(level(xx + i, y) <= 215 and level(xx + i, y + size) <= 215 and
                            level(xx, y + i) <= 215 and level(xx + size, y + i) <= 215 for i in range(1, size))
                            and level(xx + size // 2, y + size // 2) >= 250):
                        boxes.append((xx, y, size))
                        break
        column = {}
        for bx, by, size in boxes:
            column.setdefault(bx, []).append((by, size))
        stacked = [(bx, sorted(v)) for bx, v in column.items() if len(v) >= 2]
        if len(stacked) != 1:
            raise ScenarioError("the print dialog's Grid box was not found among %r" % boxes)
        bx, found = stacked[0]
        by, size = found[-1]
        return bx + size // 2, by + size // 2

    def export_dialog(self, path):
        """Qt's save dialog of the export: the type list left at its first entry (bitmap files) and the
        name typed with its own extension, which chooses the picture."""
        dialog = self.s.wait_window("^Save As$")
        self.s.wait_idle(timeout=5)
        self.focus(dialog)
        self.s.key("ctrl+a", settle=False)
        self.s.type(path)
        self.shot("export_dialog")
        self.s.key("Return", settle=False)
        self.s.wait_window_gone(dialog, timeout=30)

    def check_pdf(self, pdf):
        prefix = os.path.join(self.work, "page")
        subprocess.run(["pdftoppm", "-png", "-aa", "no", "-aaVector", "no", "-r", "60", "-f", "1", "-l", "1",
                        "-singlefile", pdf, prefix], check=True, timeout=60)
        page = prefix + ".png"
        shutil.copy(page, os.path.join(self.output, "output_pdf_page.png"))
        width, height, rows = png_pixels(page)
        if width <= height:
            raise ScenarioError("the oval was not printed on a landscape page: %dx%d" % (width, height))
        across = gray_lines(rows, True)
        down = gray_lines(rows, False)
        # Grid lines over the printable area: from near the top to near the bottom of the page, and
        # from near its left to near its right edge.
        if len(across) < 3 or len(down) < 3:
            raise ScenarioError("the printed page holds no grid (%d and %d lines)" % (len(across), len(down)))
        spacing = min(b - a for a, b in zip(across, across[1:]))
        if across[0] > height * 0.08 + spacing or across[-1] < height * 0.92 - spacing:
            raise ScenarioError("the grid does not cover the page from top to bottom: rows %r" % across)
        if down[0] > width * 0.08 + spacing or down[-1] < width * 0.92 - spacing:
            raise ScenarioError("the grid does not cover the page from left to right: columns %r" % down)
        print("PDF page %dx%d: %d horizontal and %d vertical grid lines" % (width, height, len(across), len(down)))

    def check_svg(self, svg):
        tree = ElementTree.parse(svg)
        title = tree.getroot().find("{http://www.w3.org/2000/svg}title")
        if title is None or title.text != "Yard & Depot":
            raise ScenarioError("the SVG's title reads %r" % (None if title is None else title.text))
        png = os.path.join(self.output, "output_svg_drawn.png")
        subprocess.run(["rsvg-convert", "--width", "800", "--keep-aspect-ratio", "-o", png, svg], check=True,
                       timeout=60)
        _, _, rows = png_pixels(png)
        if share_drawn(rows) < 0.02:
            raise ScenarioError("rsvg-convert drew an empty picture of the SVG")
        print("SVG: title %r, drawn by rsvg-convert" % title.text)

    def check_parts_list(self, address):
        page = urllib.parse.unquote(urllib.parse.urlparse(address).path)
        with open(page, encoding="utf-8") as f:
            html = f.read()
        pictures = re.findall(r'<img src="(\d+\.bmp)"', html)
        if len(pictures) != 2:
            raise ScenarioError("the parts list shows %d pictures, not 2 (a straight and a curve)" % len(pictures))
        for name in pictures:
            width, _, rows = bmp_pixels(os.path.join(os.path.dirname(page), name))
            # The part is drawn across the picture: its drawing spans more than half the width.
            columns = [x for x in range(width) if any(r[x] != (255, 255, 255) for r in rows)]
            span = columns[-1] - columns[0] + 1 if columns else 0
            if span <= width // 2:
                raise ScenarioError("the parts list picture %s is blank or cut (%d of %d columns drawn)"
                                    % (name, span, width))
        print("parts list: %d pictures, none blank" % len(pictures))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    missing = sd.tools_missing() + [tool for tool in OUTPUT_TOOLS if not shutil.which(tool)]
    if missing:
        print("skipped: missing", ", ".join(missing))
        return 77
    started = time.monotonic()
    scenario = Scenario(sys.argv[1], sys.argv[2])
    passed = False
    try:
        scenario.run()
        passed = True
    except ScenarioError as error:
        print("FAILED: %s (program log: %s; plans and outputs kept in %s)"
              % (error, os.path.join(scenario.output, "output_program.log"), scenario.work))
        return 1
    finally:
        # The work folder (plans, outputs) is kept only after a failure.
        if passed:
            shutil.rmtree(scenario.work, ignore_errors=True)
    print("output scenario passed in %.1f s; screenshots in %s" % (time.monotonic() - started, scenario.output))
    return 0


if __name__ == "__main__":
    sys.exit(main())
