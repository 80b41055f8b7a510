#!/usr/bin/env python3
"""A new user's outputs, through the built program's real window: open a plan, print it with the grid
into a PDF file, export it as an SVG drawing named "Yard & Depot.svg", and make the parts list. The
outputs are read back as a user's tools read them: the PDF's page drawn by pdftoppm, the SVG parsed as
XML and drawn by rsvg-convert, the parts list page and its pictures decoded. Screenshots of every step
go to <build>/test-output/scenario/.

usage: output_scenario.py <build folder> <source folder>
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from output_driver import Display, Program, ScenarioError, X, require_tools, wait_file, wait_for  # noqa: E402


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
    def __init__(self, build, source):
        self.build = os.path.abspath(build)
        self.source = os.path.abspath(source)
        self.shots = os.path.join(self.build, "test-output", "scenario")
        os.makedirs(self.shots, exist_ok=True)
        # The pictures of an earlier run would mix with this one's.
        for name in os.listdir(self.shots):
            if name.startswith("output-") and name.endswith(".png"):
                os.remove(os.path.join(self.shots, name))
        self.work = tempfile.mkdtemp(prefix="kavro-output-scenario-")
        self.plans = os.path.join(self.work, "plans")
        os.makedirs(self.plans)
        self.plan = os.path.join(self.plans, "oval.olph")
        shutil.copy(os.path.join(self.source, "tests", "fixtures", "mainwindow", "oval_16.olph"), self.plan)
        self.display = Display()
        self.x = X(self.display)
        self.program = Program(self.display, os.path.join(self.build, "bin", "kavroplan"), [], self.work)
        self.step = 0

    def close(self, keep):
        """Ends the program and the display; the work folder (plans, outputs, the program's log) is
        kept only when asked, after a failure."""
        self.program.close()
        self.display.close()
        if not keep:
            shutil.rmtree(self.work, ignore_errors=True)

    def shot(self, name, window=None):
        self.step += 1
        return self.x.screenshot(os.path.join(self.shots, "output-%02d-%s.png" % (self.step, name)), window)

    def menu(self, window, keys):
        """Opens the File menu with Alt+F and presses the keys in it. Its items, from "New" (chosen when
        the menu opens): Open, Recent files, Save, Save as, Export, Parts list (a sub-menu of what to
        list), Print, Print preview, Exit; not all have a letter to press."""
        before = self.x.visible()
        self.x.key(window, "alt+f")
        self.x.wait_new_window(before, "the File menu to open")
        for key in keys:
            # A sub-menu opens with Right: the next key is for it.
            before = self.x.visible()
            self.x.run("key", key)
            if key == "Right":
                self.x.wait_new_window(before, "the sub-menu to open")

    def file_dialog(self, title, path):
        """Answers Qt's file dialog titled title with the full path and waits until it is gone."""
        dialog = self.x.wait_window(title)
        time.sleep(0.3)
        self.x.key(dialog, "ctrl+a")
        self.x.type(dialog, path)
        self.shot(title.strip("^$").lower().replace(" ", "-") + "-dialog")
        self.x.key(dialog, "Return")
        self.x.wait_gone(title)

    def run(self):
        x = self.x
        main = x.wait_window("^Kavroplan")
        self.shot("start")

        # File > Open...
        self.menu(main, ["o"])
        self.file_dialog("^Open$", self.plan)
        wait_for("the plan's name in the title", lambda: x.windows("^oval.olph"), 20)
        main = x.wait_window("^oval.olph")
        self.shot("plan-open")

        # File > Print..., tick Grid, OK, then the PDF file's name.
        pdf = os.path.join(self.plans, "oval.pdf")
        self.menu(main, ["Down"] * 7 + ["Return"])
        dialog = x.wait_window("^Print$")
        time.sleep(0.5)
        self.shot("print-dialog")
        # The dialog may still be painting: look again until the box is found.
        found = []

        def grid_found():
            try:
                found.append(self.grid_box(dialog))
                return True
            except ScenarioError:
                self.step -= 1
                return False

        wait_for("the print dialog's Grid box", grid_found, 20, interval=0.3)
        gx, gy = found[-1]
        x.click(dialog, gx, gy)
        time.sleep(0.3)
        self.shot("print-dialog-grid-ticked")
        # The click gave the box the keyboard: Return presses the dialog's OK.
        x.run("key", "Return")
        self.file_dialog("^Save As$", pdf)
        wait_file(pdf)
        self.check_pdf(pdf)

        # File > Export... as SVG.
        svg = os.path.join(self.plans, "Yard & Depot.svg")
        self.menu(main, ["e"])
        self.export_dialog(svg)
        wait_file(svg)
        self.check_svg(svg)

        # File > Parts list...: the page is handed to the desktop (our stand-in for xdg-open).
        self.menu(main, ["Down"] * 6 + ["Right", "Return"])
        addresses = wait_for("the parts list page to be opened", self.program.opened_addresses, 30)
        self.shot("parts-list-made")
        self.check_parts_list(addresses[-1])
        if not self.program.alive():
            raise ScenarioError("the program ended during the scenario")

    def grid_box(self, dialog):
        """The place of the Grid box in the print dialog, found on a picture of it. The enabled check
        boxes are white squares in a grey frame; "Full size (1:1)" and "Grid" stand one above the other,
        so Grid is the lower box of the column that holds two."""
        path = self.shot("print-dialog-alone", dialog)
        # The picture holds the dialog alone: places in it are places in the dialog.
        width, height, rows = png_pixels(path)

        def level(px, py):
            return sum(rows[py][px]) // 3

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
        """Qt's save dialog of the export: the SVG type chosen, then the name."""
        dialog = self.x.wait_window("^Save As$")
        time.sleep(0.3)
        # The file type box follows the name box: Tab to it, End picks the last type (SVG drawings).
        self.x.key(dialog, "Tab")
        self.x.run("key", "End")
        self.x.key(dialog, "shift+Tab")
        self.x.run("key", "ctrl+a")
        self.x.type(dialog, path)
        self.shot("export-dialog")
        self.x.key(dialog, "Return")
        self.x.wait_gone("^Save As$")

    def check_pdf(self, pdf):
        prefix = os.path.join(self.work, "page")
        subprocess.run(["pdftoppm", "-png", "-aa", "no", "-aaVector", "no", "-r", "60", "-f", "1", "-l", "1",
                        "-singlefile", pdf, prefix], check=True, timeout=60)
        page = prefix + ".png"
        shutil.copy(page, os.path.join(self.shots, "output-pdf-page.png"))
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
        png = os.path.join(self.shots, "output-svg-drawn.png")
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
    require_tools("Xvfb", "xdotool", "scrot", "pdftoppm", "rsvg-convert")
    started = time.monotonic()
    scenario = Scenario(sys.argv[1], sys.argv[2])
    passed = False
    try:
        scenario.run()
        passed = True
    except ScenarioError as error:
        try:
            scenario.shot("failed")
        except Exception:  # noqa: BLE001 - the screenshot is only a help
            pass
        print("FAILED: %s (program log: %s)" % (error, scenario.program.log.name))
        return 1
    finally:
        scenario.close(keep=not passed)
    print("output scenario passed in %.1f s; screenshots in %s" % (time.monotonic() - started, scenario.shots))
    return 0


if __name__ == "__main__":
    sys.exit(main())
