#!/usr/bin/env python3
"""Checks that changes of the plan document go through TPlanEdit outside layout/, and that windows
leave the opening of edits to commands.

layout/ owns the plan document and its undo history; every other product folder changes the plan
through an edit (TPlanEdit) or the document's operations. A product file outside layout/ fails when it
- calls PushUndo, ReplaceLastUndo or DiscardLastUndo (the edit's Commit and destructor do that), or
- writes the baseboard outline through the document's non-const Baseboard(): a mutating call or an
  assignment right after it (plan.Baseboard().SetPoints(...), plan.Baseboard().Selected = 1), or a
  non-const reference or pointer bound to it. TPlanEdit::Baseboard() is the road for such writes: a
  Baseboard() whose receiver's name contains "edit" (edit.Baseboard(), PolygonEdit->Baseboard()) is
  the edit's and passes; edit.Plan().Baseboard() is the document's again.
A file in any folder named ui (a window or dialog, layout/ui included) fails when it names TPlanEdit: a
window asks its dialog, calls a model command with the answer (or a preview callback) and shows what
the command returns; the command opens the edit. Longer names (TPlanEditorHost) pass.
Comments and string literals are ignored. tests/, bench/, fuzz/ and tools/ are not product folders.
Prints one line per offence (file:line: what) and exits 1 when there is any.
Usage: check_plan_edits.py [source root]   |   check_plan_edits.py --self-test
"""
import pathlib
import re
import sys

PRODUCT_FOLDERS = ["platform", "foundation", "icons", "track", "switchwork", "figures", "layout", "viewer3d",
                   "simulation", "editing", "mainwindow", "app"]
OWNER = "layout"  # the plan document's own folder: its undo machinery lives there

PLAN_EDIT = re.compile(r"\bTPlanEdit\b")
UNDO_CALL = re.compile(r"\b(PushUndo|ReplaceLastUndo|DiscardLastUndo)\s*\(")
# The TBaseboard members that change it (figures/baseboard.h).
BOARD_MUTATORS = ["Clear", "AddPoint", "SetPoints", "DeleteLastPoint", "DeletePoint", "InsertPoint", "SelectPoint",
                  "Offset", "Mirror", "RotateAround", "NormalizeOrientation", "RemoveDuplicatePoints"]
BOARD_FIELDS = ["Selected", "SelectedPoint", "ShowPoints"]
BOARD = re.compile(r"(?:\.|->)\s*Baseboard\s*\(\s*\)|(?<![\w.>:])Baseboard\s*\(\s*\)")
AFTER_CALL = re.compile(r"\s*\.\s*(" + "|".join(BOARD_MUTATORS) + r")\s*\(")
AFTER_FIELD = re.compile(r"\s*\.\s*(" + "|".join(BOARD_FIELDS) + r")\s*(=(?!=)|\+=|-=|\|=|&=|\^=|\+\+|--)")
# A reference or pointer bound on the line before the receiver chain: "TBaseboard &b = plan." ...
BOUND = re.compile(r"(const\s+)?\b(TBaseboard|auto)\s*([&*])\s*\w+\s*=\s*&?[\w\s.\->()\[\]]*$")


def strip_comments_and_strings(text):
    """Returns the text with comments and string/char literals blanked, line breaks kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def receiver_name(text, end):
    """The last name of the expression that ends at `end` (before ".Baseboard()"): the identifier, with
    call arguments and subscripts skipped; "" when there is none."""
    i = end - 1
    while i >= 0 and text[i].isspace():
        i -= 1
    while i >= 0 and text[i] in ")]":
        close, open_ = text[i], "(" if text[i] == ")" else "["
        depth = 0
        while i >= 0:
            if text[i] == close:
                depth += 1
            elif text[i] == open_:
                depth -= 1
                if depth == 0:
                    break
            i -= 1
        i -= 1
        while i >= 0 and text[i].isspace():
            i -= 1
    j = i
    while j >= 0 and (text[j].isalnum() or text[j] == "_"):
        j -= 1
    return text[j + 1:i + 1]


def offences(text, window=False, owner=False):
    """Returns (line, what) for every offence in one source text: `window` for a file in a ui folder,
    `owner` for a file of layout/ (its undo machinery and document are its own)."""
    code = strip_comments_and_strings(text)
    found = []

    def line_of(pos):
        return code.count("\n", 0, pos) + 1

    if window:
        for m in PLAN_EDIT.finditer(code):
            found.append((line_of(m.start()), "TPlanEdit in a window: open the edit in a model command"))
    if owner:
        return sorted(found)

    for m in UNDO_CALL.finditer(code):
        found.append((line_of(m.start()), m.group(1) + " outside layout/: use a TPlanEdit"))
    for m in BOARD.finditer(code):
        if m.group(0).startswith((".", "->")):
            if "edit" in receiver_name(code, m.start()).lower():
                continue
        rest = code[m.end():m.end() + 200]
        write = AFTER_CALL.match(rest) or AFTER_FIELD.match(rest)
        if write:
            found.append((line_of(m.start()), "writes the plan's baseboard (" + write.group(1) +
                          ") through Baseboard(): use edit.Baseboard() or the baseboard operations"))
            continue
        line_start = code.rfind("\n", 0, m.start()) + 1
        before = code[line_start:m.start()]
        bound = BOUND.search(before)
        if bound and not bound.group(1):
            found.append((line_of(m.start()), "binds a non-const " + bound.group(2) + bound.group(3) +
                          " to the plan's baseboard: use edit.Baseboard()"))
    return sorted(found)


def product_files(root):
    """Yields (path, in a ui folder, in the owner's folder) for every product source file."""
    for folder in PRODUCT_FOLDERS:
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix in (".cpp", ".h") and path.is_file():
                yield path, "ui" in path.relative_to(base).parts[:-1], folder == OWNER


def main(root):
    problems = []
    for path, window, owner in product_files(root):
        text = path.read_text(encoding="utf-8", errors="replace")
        for line, what in offences(text, window, owner):
            problems.append(f"{path.relative_to(root)}:{line}: {what}")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} change(s) of the plan outside a TPlanEdit", file=sys.stderr)
        return 1
    return 0


# Snippets and whether each one fails the check.
SELF_TEST_CASES = [
    ("an undo push", "void F(TRailway &plan) { plan.PushUndo(); }", True),
    ("replacing the newest step", "Plan->ReplaceLastUndo();", True),
    ("discarding the newest step", "PlanRef.DiscardLastUndo ();", True),
    ("a committed edit", "TPlanEdit edit(plan);\nedit.Rail(0)->MoveBy(1, 2);\nedit.Commit(QStringLiteral(\"Move\"));",
     False),
    ("an undo push in a line comment", "// plan.PushUndo(); was here", False),
    ("an undo push in a block comment", "/* Plan.ReplaceLastUndo();\n   Plan.DiscardLastUndo(); */ int a = 0;", False),
    ("an undo push in a string", "const char *text = \"PushUndo()\";", False),
    ("an undo push in a raw string", "auto s = R\"(plan.PushUndo();)\";", False),
    ("a longer name", "Host.PushUndoMarker(); MyPushUndo();", False),
    ("SetPoints through the document", "plan.Baseboard().SetPoints(points);", True),
    ("Clear through a call", "window.Railway().Baseboard().Clear();", True),
    ("Offset through a pointer", "Plan->Baseboard().Offset(dx, dy);", True),
    ("Mirror", "PlanRef.Baseboard().Mirror(true, 0.0);", True),
    ("RotateAround", "PlanRef.Baseboard().RotateAround(centre, 90.0f);", True),
    ("NormalizeOrientation", "PlanRef.Baseboard().NormalizeOrientation();", True),
    ("SelectPoint", "PlanRef.Baseboard().SelectPoint(2);", True),
    ("InsertPoint over two lines", "PlanRef.Baseboard()\n    .InsertPoint(1, p);", True),
    ("Selected assigned", "plan.Baseboard().Selected = 1;", True),
    ("ShowPoints assigned", "plan.Baseboard().ShowPoints = 0;", True),
    ("SelectedPoint counted up", "plan.Baseboard().SelectedPoint++;", True),
    ("the document reached through an edit", "edit.Plan().Baseboard().AddPoint(p);", True),
    ("a non-const reference", "TBaseboard &board = plan.Baseboard();", True),
    ("a non-const auto reference", "auto &board = Plan.Baseboard();", True),
    ("a pointer", "TBaseboard *board = &PlanRef.Baseboard();", True),
    ("the edit's outline", "edit.Baseboard().SetPoints(points);", False),
    ("a held edit's outline", "BoardEdit->Baseboard().Offset(1, 1);", False),
    ("a reference to the edit's outline", "TBaseboard &board = edit.Baseboard();", False),
    ("a const reference", "const TBaseboard &board = plan.Baseboard();", False),
    ("a const auto reference", "const auto &board = plan.Baseboard();", False),
    ("reading the outline", "if (plan.Baseboard().Selected == 1 && plan.Baseboard().PointCount() > 2) {}", False),
    ("a copy of the corners", "TPoints points = plan.Baseboard().GetPoints();", False),
    ("the selection operations", "plan.SelectBaseboard(true); plan.SelectBaseboardCorner(2);", False),
    ("a write in a comment", "// plan.Baseboard().SetPoints(points);", False),
]


# Snippets of window files (a ui folder; layout's own when the third field says so) and whether each fails.
WINDOW_CASES = [
    ("an edit opened in a window", "TPlanEdit edit(plan);\nedit.Commit(QStringLiteral(\"Move\"));", False, True),
    ("an edit opened in layout's windows", "TPlanEdit edit(plan);", True, True),
    ("an edit taken as a parameter", "void Begin(TPlanEdit &edit);", False, True),
    ("a temporary edit", "TPlanEdit(main->Railway()).Commit(caption);", False, True),
    ("the editor's host", "auto host = std::make_unique<TPlanEditorHost>(*this);", False, False),
    ("a command called", "MoveSelectionToLayerStep(Plan, layer);", False, False),
    ("the name in a comment", "// the command opens a TPlanEdit", False, False),
    ("the name in a string", "const char *text = \"TPlanEdit\";", False, False),
    ("an undo push in layout's windows", "plan.PushUndo();", True, False),
    ("an undo push in another folder's windows", "plan.PushUndo();", False, True),
]


def self_test():
    failures = 0
    for name, snippet, fails in SELF_TEST_CASES:
        got = offences(snippet)
        if bool(got) != fails:
            failures += 1
            print(f"FAILED: {name}: expected {'an offence' if fails else 'none'}, got {got}")
    for name, snippet, owner, fails in WINDOW_CASES:
        got = offences(snippet, True, owner)
        if bool(got) != fails:
            failures += 1
            print(f"FAILED: {name}: expected {'an offence' if fails else 'none'}, got {got}")
    # Outside a ui folder an edit is the road, in layout/ and elsewhere.
    for owner in (False, True):
        got = offences("TPlanEdit edit(plan);", False, owner)
        if got:
            failures += 1
            print(f"FAILED: an edit in model code (layout: {owner}): got {got}")
    # Lines are counted in the original text.
    got = offences("int a;\n/* two\n lines */\nplan.PushUndo();\n")
    if [line for line, _ in got] != [4]:
        failures += 1
        print(f"FAILED: line numbers: got {got}")
    total = len(SELF_TEST_CASES) + len(WINDOW_CASES) + 3
    print(f"{total - failures} of {total} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        sys.exit(self_test())
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()))
