"""Drives the built program as a user does: in an X server of its own (Xvfb), with the real mouse and
keyboard of xdotool, and with pictures of the whole screen (read from the screen file Xvfb keeps, or
taken with xwd), saved as PNG files without any imaging library.

A scenario starts a `Session`, finds the program's windows by their titles, clicks and types at screen
pixels, waits by polling (for a window, for the screen to settle, for a file) and saves screenshots as
PNG files. Nothing here knows the program's insides: only what a user sees and touches.

    with Session(program, output_dir) as s:
        s.start_program([], data_dir)
        main = s.wait_window('Kavroplan')
        s.click(main.x + 10, main.y + 10)
        s.screenshot('start')
"""

import os
import random
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024


class ScenarioError(AssertionError):
    """A step of a scenario did not come true in time."""


class Window:
    """A top-level window as the X server has it: its id, title and place on the screen."""

    def __init__(self, wid, name, x, y, width, height):
        self.id, self.name = wid, name
        self.x, self.y, self.width, self.height = x, y, width, height

    def __repr__(self):
        return f'Window({self.id}, {self.name!r}, {self.x},{self.y} {self.width}x{self.height})'


def tools_missing():
    """Returns the external programs a session needs that are not installed (empty: all there)."""
    return [tool for tool in ('Xvfb', 'xdotool', 'xwd') if not shutil.which(tool)]


def xwd_rows(data):
    """Reads an xwd picture of a TrueColor screen (24 or 32 bits a pixel): returns (width, height, rows of
    RGB bytes)."""
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bytes_per_line, ncolors = fields[7], fields[12], fields[19]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    step = bytes_per_line // width
    if step not in (3, 4):
        raise ScenarioError(f'unexpected xwd pixel size: {step} bytes')
    start = header_size + 12 * ncolors
    endian = 'little' if byte_order == 0 else 'big'

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    fast = step == 4 and endian == 'little' and (rs, gs, bs) == (16, 8, 0)
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + (y + 1) * bytes_per_line]
        out = bytearray(width * 3)
        if fast:
            # The common case, done with slices: B G R X per pixel.
            out[0::3] = line[2:width * 4:4]
            out[1::3] = line[1:width * 4:4]
            out[2::3] = line[0:width * 4:4]
        else:
            for x in range(width):
                value = int.from_bytes(line[x * step:(x + 1) * step], endian)
                out[3 * x:3 * x + 3] = bytes(((value & red_mask) >> rs, (value & green_mask) >> gs,
                                              (value & blue_mask) >> bs))
        rows.append(bytes(out))
    return width, height, rows


def write_png(picture, path):
    """Writes a picture (width, height, rows of RGB bytes) as a PNG file."""
    width, height, rows = picture

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b''.join(b'\x00' + row for row in rows)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def xwd_to_png(data, path):
    """Writes an xwd picture of a TrueColor screen as an RGB PNG file."""
    write_png(xwd_rows(data), path)


def read_png_rgb(path):
    """Reads a PNG written by xwd_to_png: returns (width, height, rows of RGB bytes)."""
    with open(path, 'rb') as f:
        data = f.read()
    pos, width, height, idat = 8, 0, 0, b''
    while pos < len(data):
        (length,) = struct.unpack('>I', data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height = struct.unpack('>II', body[:8])
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3 + 1
    return width, height, [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]


class Session:
    """One X server, at most one program in it, and the tools that drive them."""

    def __init__(self, program, output_dir, width=SCREEN_WIDTH, height=SCREEN_HEIGHT, prefix='', server_options=()):
        self.program = program
        self.prefix = prefix
        self.server_options = list(server_options)  # more options of the X server (Xvfb)
        self.output_dir = output_dir
        self.width, self.height = width, height
        self.display = None
        self.xvfb = None
        self.process = None
        self.runtime = tempfile.mkdtemp(prefix='kavro-scenario-')
        os.chmod(self.runtime, 0o700)
        self.shots = []
        os.makedirs(output_dir, exist_ok=True)
        # The pictures and logs of an earlier run of the same scenario go; other scenarios' stay.
        if prefix:
            for name in os.listdir(output_dir):
                if name.startswith(prefix + '_'):
                    os.remove(os.path.join(output_dir, name))

    # ---- the X server ----

    def __enter__(self):
        self.start_display()
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start_display(self, timeout=15):
        """Starts Xvfb on a display number no other server holds, and waits for its socket."""
        for _ in range(40):
            number = random.randint(400, 2400)
            if os.path.exists(f'/tmp/.X{number}-lock') or os.path.exists(f'/tmp/.X11-unix/X{number}'):
                continue
            # The screen also lives in a file (-fbdir): a picture of it is read without a process.
            server = subprocess.Popen(
                ['Xvfb', f':{number}', '-screen', '0', f'{self.width}x{self.height}x24', '-nolisten', 'tcp',
                 '-noreset', '-fbdir', self.runtime] + self.server_options,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline and server.poll() is None:
                if os.path.exists(f'/tmp/.X11-unix/X{number}'):
                    self.display, self.xvfb = f':{number}', server
                    # The server answers once a client can ask it something.
                    if self.wait_for(lambda: self._xdotool('getmouselocation', check=False).returncode == 0,
                                     timeout=timeout, what='the X server to answer'):
                        return
                time.sleep(0.05)
            server.kill()
            server.wait()
        raise ScenarioError('no X server could be started')

    def env(self, extra=None):
        env = dict(os.environ)
        env.update({'DISPLAY': self.display, 'XDG_RUNTIME_DIR': self.runtime, 'QT_QPA_PLATFORM': 'xcb'})
        env.pop('WAYLAND_DISPLAY', None)
        if extra:
            env.update(extra)
        return env

    def close(self):
        self.stop_program()
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
            self.xvfb = None
        shutil.rmtree(self.runtime, ignore_errors=True)

    # ---- the program ----

    def start_program(self, arguments, data_dir, log_name='program.log', cwd=None):
        """Starts the program with its data folder at `data_dir`, in the folder `cwd` (None: this one); its
        output goes to a log file."""
        self.stop_program()
        self.log = open(os.path.join(self.output_dir, log_name), 'w')
        program = os.path.abspath(self.program) if cwd else self.program
        self.process = subprocess.Popen([program] + list(arguments),
                                        env=self.env({'KAVROPLAN_DATA_DIR': data_dir}), cwd=cwd,
                                        stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        return self.process

    def wait_program_end(self, timeout=20):
        """Waits until the program has ended by itself; returns its exit code."""
        if not self.wait_for(lambda: self.process.poll() is not None, timeout=timeout, what='the program to end'):
            raise ScenarioError('the program did not end')
        code = self.process.returncode
        self.process = None
        self.log.close()
        return code

    def stop_program(self):
        if self.process and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.process = None

    def program_running(self):
        return self.process is not None and self.process.poll() is None

    # ---- waiting ----

    @staticmethod
    def wait_for(condition, timeout=10.0, interval=0.05, what=''):
        """Polls `condition` until it returns something true; returns that, or None after `timeout`."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                return None
            time.sleep(interval)

    def wait_idle(self, timeout=10.0, settle=0.25):
        """Waits until the screen stops changing: two pictures `settle` seconds apart are the same."""
        previous = self._grab()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(settle)
            current = self._grab()
            if current == previous:
                return True
            previous = current
        return False

    def wait_change(self, reference, timeout=30.0, settle=0.15):
        """Waits until the screen differs from `reference` (a picture from Session.pixels), then until it
        settles; returns whether it changed."""
        changed = self.wait_for(lambda: self.pixels()[2] != reference[2], timeout=timeout, interval=0.05)
        self.wait_idle(timeout=timeout, settle=settle)
        return bool(changed)

    # ---- windows ----

    def _xdotool(self, *args, check=True):
        result = subprocess.run(['xdotool'] + [str(a) for a in args], env=self.env(), capture_output=True, text=True)
        if check and result.returncode != 0:
            raise ScenarioError(f'xdotool {" ".join(map(str, args))}: {result.stderr.strip()}')
        return result

    def windows(self, name=''):
        """Returns the mapped top-level windows whose title matches the regular expression `name`."""
        # An empty pattern lists every mapped window, also the ones whose title only a window manager
        # would read; the title is matched here. Two calls answer for all windows at once.
        # The titles come from a second search: a window mapped or unmapped in between (a balloon that
        # hides itself) would pair each title with its neighbour's geometry, so the geometry is read again
        # after the titles and the lists are used only when the same windows answered both times.
        def search_geometry():
            geometry = self._xdotool('search', '--onlyvisible', '--name', '', 'getwindowgeometry', '--shell', '%@',
                                     check=False).stdout
            return [dict(line.split('=', 1) for line in block.split() if '=' in line)
                    for block in geometry.split('SCREEN=') if 'WINDOW=' in block]
        for _ in range(10):
            blocks = search_geometry()
            titles = self._xdotool('search', '--onlyvisible', '--name', '', 'getwindowname', '%@',
                                   check=False).stdout.split('\n')
            after = search_geometry()
            same = [b.get('WINDOW') for b in blocks] == [b.get('WINDOW') for b in after]
            if same and len(titles) >= len(blocks):
                break
        pattern = re.compile(name) if name else None
        result = []
        for values, title in zip(blocks, titles):
            if 'WIDTH' not in values or (pattern and not pattern.search(title)):
                continue
            window = Window(int(values['WINDOW']), title, int(values['X']), int(values['Y']), int(values['WIDTH']),
                            int(values['HEIGHT']))
            root = window.x == 0 and window.y == 0 and (window.width, window.height) == (self.width, self.height) \
                and not title
            if window.width > 1 and window.height > 1 and not root:
                result.append(window)
        return result

    def wait_window(self, name, timeout=20.0, min_size=(2, 2), exclude=()):
        """Waits for a mapped window whose title matches `name`, at least `min_size`; returns the largest."""
        def find():
            fitting = [w for w in self.windows(name)
                       if w.width >= min_size[0] and w.height >= min_size[1] and w.id not in exclude]
            return max(fitting, key=lambda w: w.width * w.height) if fitting else None
        window = self.wait_for(find, timeout=timeout, interval=0.1, what=name)
        if not window:
            raise ScenarioError(f'no window "{name}" within {timeout} s; mapped: {self.windows()}')
        return window

    def wait_window_gone(self, window, timeout=10.0):
        gone = self.wait_for(lambda: all(w.id != window.id for w in self.windows()), timeout=timeout)
        if not gone:
            raise ScenarioError(f'{window} is still shown')

    # ---- mouse and keys ----

    def pointer(self):
        values = dict(part.split(':', 1) for part in self._xdotool('getmouselocation').stdout.split() if ':' in part)
        return int(values.get('x', -1)), int(values.get('y', -1))

    def move(self, x, y):
        # Not "mousemove --sync": it waits for a motion that never comes when the pointer is there already.
        x, y = int(x), int(y)
        self._xdotool('mousemove', x, y)
        self.wait_for(lambda: self.pointer() == (x, y), timeout=10, interval=0.01)

    def click(self, x, y, button=1, settle=True):
        """Moves the pointer to a screen pixel and clicks there (1 left, 3 right)."""
        self.move(x, y)
        self._xdotool('click', button)
        if settle:
            self.wait_idle(timeout=3, settle=0.1)

    def drag(self, x0, y0, x1, y1, steps=6):
        """Presses the left button at one pixel, moves in steps to another and releases it there."""
        self.move(x0, y0)
        self._xdotool('mousedown', 1)
        for i in range(1, steps + 1):
            self.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
            time.sleep(0.02)
        self._xdotool('mouseup', 1)
        self.wait_idle(timeout=3, settle=0.1)

    def key(self, *keys, settle=True):
        """Presses keys by their X names ('Escape', 'period', 'ctrl+a') where the pointer is."""
        self._xdotool('key', '--delay', 15, *keys)
        if settle:
            self.wait_idle(timeout=3, settle=0.1)

    def type(self, text):
        self._xdotool('type', '--delay', 15, text)
        self.wait_idle(timeout=3, settle=0.1)

    # ---- pictures ----

    def _grab(self):
        screen = os.path.join(self.runtime, 'Xvfb_screen0')
        if os.path.exists(screen):
            with open(screen, 'rb') as f:
                return f.read()
        result = subprocess.run(['xwd', '-root', '-silent'], env=self.env(), capture_output=True)
        if result.returncode != 0:
            raise ScenarioError('xwd failed: ' + result.stderr.decode(errors='replace'))
        return result.stdout

    def screenshot(self, name):
        """Saves the whole screen as <output>/<prefix>_<NN>_<name>.png and returns the file's path."""
        lead = f'{self.prefix}_' if self.prefix else ''
        path = os.path.join(self.output_dir, f'{lead}{len(self.shots) + 1:02d}_{name}.png')
        xwd_to_png(self._grab(), path)
        self.shots.append(path)
        return path

    def pixels(self):
        """Returns the screen now as (width, height, rows of RGB bytes)."""
        return xwd_rows(self._grab())


def count_colour(picture, box, test):
    """Counts the pixels inside box (left, top, right, bottom) of a picture from Session.pixels for which
    test(r, g, b) holds."""
    width, height, rows = picture
    left, top, right, bottom = box
    count = 0
    for y in range(max(0, top), min(height, bottom)):
        row = rows[y]
        for x in range(max(0, left), min(width, right)):
            if test(row[3 * x], row[3 * x + 1], row[3 * x + 2]):
                count += 1
    return count


def is_red(r, g, b):
    return r > 190 and g < 80 and b < 80


# ---- the desktop around the program, files it writes, pictures of one window ----

class PrivateDesktop:
    """A desktop of the scenario's own for the programs a session starts: a stand-in for xdg-open first on
    the PATH that records every address the program hands to the desktop to open (no browser starts), and
    private folders for temporary files and for the settings Qt keeps by itself (the file dialogs' last
    folder), so that a run neither reads nor leaves anything in the user's home.

    Session.env copies this process's environment, so the variables are set there: every program started
    after the desktop is made has them."""

    def __init__(self, folder):
        self.folder = folder
        self.record = os.path.join(folder, 'opened.txt')
        for name in ('bin', 'tmp', 'config'):
            os.makedirs(os.path.join(folder, name), mode=0o700, exist_ok=True)
        opener = os.path.join(folder, 'bin', 'xdg-open')
        with open(opener, 'w') as script:
            script.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> %s\n' % shlex.quote(self.record))
        os.chmod(opener, 0o755)
        os.environ.update({
            'PATH': os.path.join(folder, 'bin') + os.pathsep + os.environ.get('PATH', ''),
            'TMPDIR': os.path.join(folder, 'tmp'),
            'XDG_CONFIG_HOME': os.path.join(folder, 'config'),
            'ALSOFT_DRIVERS': 'null',  # no sound device in the X server of a scenario
            'LP_NUM_THREADS': '2',  # software OpenGL on a machine others share
        })
        # Nothing else may open a browser or speak to a desktop session.
        for name in ('BROWSER', 'DBUS_SESSION_BUS_ADDRESS'):
            os.environ.pop(name, None)

    def opened(self):
        """The addresses the program gave the desktop to open, in order."""
        if not os.path.exists(self.record):
            return []
        with open(self.record) as lines:
            return [line.strip() for line in lines if line.strip()]


def wait_file(path, timeout=30.0):
    """Waits until a file exists, is not empty and has kept its size for a moment (the writer is done);
    returns its path, or raises ScenarioError after `timeout` seconds."""
    last = [-1]

    def settled():
        if not os.path.exists(path):
            return False
        size = os.path.getsize(path)
        done = size > 0 and size == last[0]
        last[0] = size
        return done

    if not Session.wait_for(settled, timeout=timeout, interval=0.2):
        raise ScenarioError(f'the file {path} was not written within {timeout} s')
    return path


def crop(picture, box):
    """The part of a picture (width, height, rows of RGB bytes) inside box (left, top, right, bottom), cut
    to the picture's edges."""
    width, height, rows = picture
    left, top = max(0, box[0]), max(0, box[1])
    right, bottom = min(width, box[2]), min(height, box[3])
    return right - left, bottom - top, [rows[y][3 * left:3 * right] for y in range(top, bottom)]


def window_pixels(session, window):
    """A picture of one window as the screen shows it now: places in it are places in the window."""
    return crop(session.pixels(), (window.x, window.y, window.x + window.width, window.y + window.height))


def window_screenshot(session, window, name, picture=None):
    """Saves one window (or `picture`, taken of it before) numbered among the session's screenshots, as
    Session.screenshot names them; returns the file's path."""
    lead = f'{session.prefix}_' if session.prefix else ''
    path = os.path.join(session.output_dir, f'{lead}{len(session.shots) + 1:02d}_{name}.png')
    write_png(picture or window_pixels(session, window), path)
    session.shots.append(path)
    return path


# ---- the main window and a scenario's run ----

class StepFailure(AssertionError):
    """A check of a scenario did not hold."""


STARTED = time.monotonic()


def check(condition, what):
    """Raises StepFailure(what) unless the condition holds; else prints it with the time since the start."""
    if not condition:
        raise StepFailure(what)
    print(f'ok ({time.monotonic() - STARTED:5.1f} s):', what, flush=True)


def place_main_window(session, width, height, title='Kavroplan'):
    """Waits for the program's main window and puts it at the top left of the screen, `width` x `height`
    (no window manager places it); returns it as placed, or None when it could not be placed. A window
    that goes away while it is placed is looked for again."""
    for _ in range(10):
        main = session.wait_window(title, min_size=(600, 400))
        try:
            session._xdotool('windowmove', '--sync', main.id, 0, 0)
            session._xdotool('windowsize', '--sync', main.id, width, height)
        except ScenarioError:
            continue
        placed = session.wait_for(lambda: next((w for w in session.windows(title)
                                                if w.id == main.id and w.width == width), None), timeout=10)
        if placed:
            return placed
    return None


def run_scenario(doc, run, failures=(ScenarioError,)):
    """The command line of a scenario: `<program> <output folder>`. Calls run(program, output), which
    raises one of `failures` when a step does not come true; returns the exit code (0 passed, 1 failed,
    2 wrong arguments, 77 a tool is missing)."""
    if len(sys.argv) != 3:
        print(doc)
        return 2
    missing = tools_missing()
    if missing:
        print('skipped: missing', ', '.join(missing))
        return 77
    started = time.monotonic()
    try:
        code = run(sys.argv[1], sys.argv[2])
    except tuple(failures) as failure:
        print('FAILED:', failure, flush=True)
        code = 1
    print(f'scenario took {time.monotonic() - started:.1f} s')
    return code


def close_window(session, window):
    """Asks a window to close as a window manager's close button does: a WM_DELETE_WINDOW message (there
    is no window manager in a session, and xdotool's windowclose destroys the window instead)."""
    import ctypes

    class ClientMessage(ctypes.Structure):
        _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                    ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                    ('format', ctypes.c_int), ('data', ctypes.c_long * 5), ('pad', ctypes.c_long * 12)]

    x11 = ctypes.CDLL('libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(session.display.encode())
    if not display:
        raise ScenarioError(f'the X server {session.display} cannot be opened')
    try:
        event = ClientMessage(type=33, send_event=1, display=display, window=window.id, format=32,
                              message_type=x11.XInternAtom(display, b'WM_PROTOCOLS', 0))
        event.data[0] = x11.XInternAtom(display, b'WM_DELETE_WINDOW', 0)
        x11.XSendEvent(display, window.id, 0, 0, ctypes.byref(event))  # ClientMessage = 33, no event mask
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)
