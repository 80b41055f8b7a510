#!/usr/bin/env python3
"""Checks that folders depend one way: a file includes only its own folder and the folders below it.

Order, bottom-up:
  platform < foundation < icons < track < switchwork < figures < layout < viewer3d < simulation
           < editing < mainwindow < app
- A model file (any file of a folder outside its ui/) includes model folders at or below its own, never a
  ui/ folder; platform/ includes no subsystem folder.
- A model file never includes the widget modules in their <QtModule/Header> form (QtWidgets, QtPrintSupport,
  QtOpenGLWidgets): the plain <QWidget> form already fails to compile there, since the model libraries do not
  link the widget modules, but the module-prefixed form is found through Qt's common include folder.
- A ui/ folder includes model folders at or below its own and ui/ folders of its own folder or below
  (mainwindow/ui so reaches everything below app).
- No include path has a ".." part; an include names its file from the source root (a bare name is the
  including file's own folder).
- A file of a sealed sub-folder (simulation/packages/) includes of its own folder only that sub-folder: the
  extension packages use none of the trains' code, so that they can move lower without untangling.
- Product folders never include tests/, bench/, fuzz/ or tools/.
- app/ may include any product folder; tests, benches, fuzz targets and tools are not checked.
The same order is built into the CMake libraries (one per folder, each linked only to the ones below it).
Prints one line per offending include (file:line) and exits 1 when there is any.
"""
import pathlib
import re
import sys

ORDER = ["platform", "foundation", "icons", "track", "switchwork", "figures", "layout", "viewer3d",
         "simulation", "editing", "mainwindow", "app"]
RANK = {name: i for i, name in enumerate(ORDER)}
NOT_PRODUCT = {"tests", "bench", "fuzz", "tools"}
WIDGET_MODULES = {"QtWidgets", "QtPrintSupport", "QtOpenGLWidgets"}
SEALED = ["simulation/packages"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def place(rel_parts):
    """(folder, in_ui) of a path given as its parts from the source root; folder None outside the order."""
    if not rel_parts or rel_parts[0] not in RANK:
        return None, False
    return rel_parts[0], "ui" in rel_parts[1:-1]


def verdict(rel, quote, target, exists=lambda path: False):
    """Why the file at source-root path `rel` ("layout/railway.cpp") may not include `target`, written with
    `quote` ('"' or '<'); None when it may. exists(path) tells whether a source-root path is a file: a quoted
    bare name that names a file beside the including one is that file."""
    folder, in_ui = place(rel.split("/"))
    if folder is None:
        return None
    parts = target.split("/")
    if ".." in parts or "." in parts:
        return "a relative path; name the file from the source root"
    if quote == "<":
        if not in_ui and folder != "app" and parts[0] in WIDGET_MODULES:
            return f"the widget module {parts[0]} in a model folder"
        return None
    here = rel.rsplit("/", 1)[0]
    if parts[0] not in RANK and parts[0] not in NOT_PRODUCT and exists(f"{here}/{target}"):
        parts = f"{here}/{target}".split("/")
    top = parts[0]
    if top in NOT_PRODUCT:
        return f"{top}/, which the program does not contain"
    if top not in RANK:
        return None  # a system or generated header
    if folder == "app":
        return None
    target_ui = "ui" in parts[1:-1]
    for sealed in SEALED:
        inside = sealed.split("/")
        if rel.split("/")[:len(inside)] == inside and top == inside[0] and parts[:len(inside)] != inside:
            return f"{top}/ outside the sealed {sealed}/"
    if RANK[top] > RANK[folder]:
        return f"a folder above {folder}/" + ("ui/" if in_ui else "")
    if target_ui and not in_ui:
        return f"a ui/ folder from the model folder {folder}/"
    return None


def check_file(root, path):
    """The problems of one file as printable lines."""
    rel = path.relative_to(root).as_posix()
    problems = []
    exists = lambda p: (root / p).is_file()
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        why = verdict(rel, m.group(1), m.group(2), exists)
        if why:
            close = '"' if m.group(1) == '"' else ">"
            problems.append(f"{rel}:{number}: includes {m.group(1)}{m.group(2)}{close}, {why}")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = []
    for folder in ORDER:
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix in (".h", ".cpp") and path.is_file():
                problems += check_file(root, path)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the folder order: " + " < ".join(ORDER))
        return 1
    print("folder order holds: " + " < ".join(ORDER))
    return 0


if __name__ == "__main__":
    sys.exit(main())
