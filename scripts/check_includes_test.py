#!/usr/bin/env python3
"""The include check's rules on small source snippets: each case names the including file, its text and
whether the check lets it pass."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_includes  # noqa: E402

PASS, FAIL = True, False

CASES = [
    # (including file, source text, passes)
    # model folders: own folder and below
    ("layout/railway.cpp", '#include "layout/railway.h"', PASS),
    ("layout/railway.cpp", '#include "track/rail.h"', PASS),
    ("layout/railway.cpp", '#include "platform/canvas.h"', PASS),
    ("layout/railway.cpp", '#include "mainwindow/plan_paint.h"', FAIL),
    ("layout/railway.cpp", '#include "viewer3d/viewer_scene.h"', FAIL),
    ("track/rail.cpp", '  #  include "icons/icon_list.h"', PASS),
    ("icons/icon_list.cpp", '#include "track/rail.h"', FAIL),
    ("platform/scene3d/mesh.cpp", '#include "platform/canvas.h"', PASS),
    ("platform/scene3d/mesh.cpp", '#include "foundation/numbers.h"', FAIL),
    # model folders never include a ui/ folder, not even their own
    ("layout/railway.cpp", '#include "layout/ui/ruler_window.h"', FAIL),
    ("layout/railway.cpp", '#include "foundation/ui/settings_window.h"', FAIL),
    # widget modules in the module-prefixed angle form
    ("layout/railway.cpp", "#include <QtWidgets/QWidget>", FAIL),
    ("layout/railway.cpp", "#include <QtWidgets>", FAIL),
    ("mainwindow/picture_export.cpp", "#include <QtPrintSupport/QPrinter>", FAIL),
    ("viewer3d/viewer_scene.h", "#include<QtOpenGLWidgets/QOpenGLWidget>", FAIL),
    ("layout/railway.cpp", "#include <QtGui/QImage>", PASS),
    ("layout/railway.cpp", "#include <QtCore/QString>", PASS),
    ("layout/railway.cpp", "#include <QString>", PASS),
    ("mainwindow/ui/main_window.cpp", "#include <QtWidgets/QMainWindow>", PASS),
    ("viewer3d/ui/viewer_window.h", "#include <QtOpenGLWidgets/QOpenGLWidget>", PASS),
    ("app/main.cpp", "#include <QtWidgets/QApplication>", PASS),
    # relative paths
    ("layout/railway.cpp", '#include "../mainwindow/plan_paint.h"', FAIL),
    ("layout/railway.cpp", '#include "../layout/railway.h"', FAIL),
    ("layout/railway.cpp", '#include "./railway.h"', FAIL),
    ("layout/railway.cpp", "#include <../foundation/numbers.h>", FAIL),
    ("mainwindow/ui/main_window.cpp", '#include "../plan_paint.h"', FAIL),
    ("app/main.cpp", '#include "../mainwindow/ui/main_window.h"', FAIL),
    # a bare name is the file beside the including one
    ("layout/railway.cpp", '#include "ui/ruler_window.h"', FAIL),
    ("layout/ui/ruler_window.cpp", '#include "ruler_window.h"', PASS),
    ("layout/railway.cpp", '#include "railway.moc"', PASS),
    # ui/ folders: model folders at or below their own, ui/ folders of their own folder or below
    ("foundation/ui/settings_window.cpp", '#include "foundation/settings_rec.h"', PASS),
    ("foundation/ui/settings_window.cpp", '#include "platform/canvas.h"', PASS),
    ("foundation/ui/settings_window.cpp", '#include "mainwindow/plan_paint.h"', FAIL),
    ("foundation/ui/derived_texts.cpp", '#include "simulation/train_running_mode.h"', FAIL),
    ("viewer3d/ui/viewer_window.cpp", '#include "simulation/train_running_mode.h"', FAIL),
    ("viewer3d/ui/viewer_window.cpp", '#include "viewer3d/viewer_scene.h"', PASS),
    ("viewer3d/ui/viewer_window.cpp", '#include "layout/railway.h"', PASS),
    ("viewer3d/ui/viewer_window.cpp", '#include "foundation/ui/window_texts.h"', PASS),
    ("viewer3d/ui/viewer_window.cpp", '#include "viewer3d/ui/scene_renderer.h"', PASS),
    ("layout/ui/ruler_window.cpp", '#include "viewer3d/ui/viewer_window.h"', FAIL),
    ("layout/ui/ruler_window.cpp", '#include "mainwindow/ui/main_window.h"', FAIL),
    ("mainwindow/ui/main_window.cpp", '#include "editing/plan_editor.h"', PASS),
    ("mainwindow/ui/main_window.cpp", '#include "simulation/train_running_mode.h"', PASS),
    ("mainwindow/ui/main_window.cpp", '#include "viewer3d/ui/viewer_window.h"', PASS),
    ("mainwindow/ui/main_window.cpp", '#include "app/start.h"', FAIL),
    ("app/main.cpp", '#include "mainwindow/ui/main_window.h"', PASS),
    # the extension packages use nothing else of simulation/; the rest of simulation/ may use them
    ("simulation/packages/package_reader.cpp", '#include "simulation/packages/package_places.h"', PASS),
    ("simulation/packages/package_reader.cpp", '#include "package_places.h"', PASS),
    ("simulation/packages/package_reader.cpp", '#include "platform/signing.h"', PASS),
    ("simulation/packages/package_reader.cpp", '#include "simulation/module_file.h"', FAIL),
    ("simulation/packages/package_reader.cpp", '#include "simulation/ui/train_driving.h"', FAIL),
    ("simulation/packages/package_reader.cpp", '#include "editing/editor.h"', FAIL),
    ("simulation/train_run.cpp", '#include "simulation/packages/package_installer.h"', PASS),
    ("simulation/ui/train_driving.cpp", '#include "simulation/packages/package_installer.h"', PASS),
    # the program never includes test, bench, fuzz or tool sources
    ("layout/railway.cpp", '#include "tests/test_support.h"', FAIL),
    ("mainwindow/ui/main_window.cpp", '#include "bench/bench_plans.h"', FAIL),
    # files outside the order are not checked
    ("tests/layout/railway_test.cpp", '#include "mainwindow/ui/main_window.h"', PASS),
    ("tools/language_export.cpp", '#include "../mainwindow/ui/main_window.h"', PASS),
    # only include lines count
    ("layout/railway.cpp", '// #include "mainwindow/plan_paint.h" is not wanted here', PASS),
    ("layout/railway.cpp", 'const char *p = "#include \\"mainwindow/plan_paint.h\\"";', PASS),
]

# Files that exist for the cases that resolve a bare name beside the including file.
EXISTING = {"layout/ui/ruler_window.h", "simulation/packages/package_places.h"}


class IncludeRules(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for existing in EXISTING:
                (root / existing).parent.mkdir(parents=True, exist_ok=True)
                (root / existing).write_text("#pragma once\n")
            for rel, text, passes in CASES:
                with self.subTest(file=rel, text=text):
                    path = root / rel
                    path.parent.mkdir(parents=True, exist_ok=True)
                    path.write_text(text + "\n")
                    problems = check_includes.check_file(root, path)
                    self.assertEqual(not problems, passes, problems)
                    if problems:
                        self.assertTrue(problems[0].startswith(f"{rel}:1: includes "), problems)

    def test_tree_result_and_exit_code(self):
        """The whole-tree run reports each offending line and fails; a clean tree passes."""
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "layout").mkdir()
            (root / "layout/railway.cpp").write_text('#include "layout/railway.h"\n')
            sys.argv = ["check_includes.py", str(root)]
            self.assertEqual(check_includes.main(), 0)
            (root / "foundation/ui").mkdir(parents=True)
            (root / "foundation/ui/settings_window.cpp").write_text(
                '#include "foundation/settings_rec.h"\n#include "mainwindow/plan_paint.h"\n')
            self.assertEqual(check_includes.main(), 1)


if __name__ == "__main__":
    unittest.main()
