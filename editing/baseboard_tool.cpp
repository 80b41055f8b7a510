/** @file baseboard_tool.cpp The baseboard tool: a new outline drawn corner by corner (left presses fix
 *  the floating corner, a right press closes the outline, Ctrl keeps the floating corner to a row, column
 *  or diagonal), and Esc, which puts the old outline back for the drawing and for the toolbox's entry. */
#include "editing/baseboard_tool.h"

#include <cmath>

#include "editing/editor.h"
#include "editing/editor_keys.h"
#include "editing/select_tool.h"
#include "figures/baseboard.h"
#include "foundation/canvas_routines.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"

TBaseboardTool::TBaseboardTool(TEditor &editor) : TEditorTool(editor) {}

// While the outline is drawn a left press with the arrow fixes a corner, a right press closes the
// outline, and any other press does nothing.
TEditorResult TBaseboardTool::Press(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    if (!State.BaseboardDrawing)
        return Below()->Press(button, shift, x, y);
    TEditorResult result;
    if (Editor.BottomTool().SharedPress(button, result))
        return result;
    if (button == TMouseButton::Left && State.ScreenCursor == TEditorCursor::Default)
        return CornerPress(x, y);
    if (button == TMouseButton::Right)
        return CloseOutline();
    return result;
}

// The floating corner follows the pointer once the first corner is fixed; a pan while the outline is
// drawn moves the view as any pan does.
TEditorResult TBaseboardTool::Move(uint8_t shift, int32_t x, int32_t y)
{
    if (!State.BaseboardDrawing)
        return Below()->Move(shift, x, y);
    TEditorResult result;
    if (Editor.BottomTool().SharedMove(shift, x, y, result))
        return result;
    if (std::as_const(PlanRef).Baseboard().PointCount() >= 2 && !ItemChecked)
        MoveCorner(shift, x, y, result);
    return result;
}

TEditorResult TBaseboardTool::KeyPress(QChar ch, uint8_t shift)
{
    if (State.BaseboardDrawing && IsZoomChar(ch))
        return TEditorResult{};
    return Below()->KeyPress(ch, shift);
}

// Backspace takes back the last fixed corner; the floating corner stays.
bool TBaseboardTool::Backspace(TEditorResult &result)
{
    if (!State.BaseboardDrawing || std::as_const(PlanRef).Baseboard().PointCount() <= 2)
        return Below()->Backspace(result);
    TBaseboard &board = Editor.GestureEdit().Baseboard();
    const TPoint floating = board.GetPoint(board.PointCount() - 1);
    board.DeleteLastPoint();
    board.DeleteLastPoint();
    board.AddPoint(floating);
    result.Repaint = result.Handled = true;
    return true;
}

// Esc ends the drawing or the toolbox's entry: the drawing's edit puts the outline back as it was and
// records no step, so the user's last edit stays the newest step. A move under way takes it first.
TEditorResult TBaseboardTool::Escape()
{
    if (State.MoveMode || State.FlexDrawing)
        return Below()->Escape();
    TEditorResult result;
    const bool toolboxEntry = State.ToolboxBaseboardEntry;
    State.ScreenCursor = TEditorCursor::Default;
    State.BaseboardDrawing = State.ToolboxBaseboardEntry = false;
    if (toolboxEntry)
        Host.ToolboxBaseboardEntryEnded();
    Editor.AbandonGesture();
    Backup.clear();
    Editor.EndMoveMode();
    ItemChecked = false;
    result.Message = QString();
    Host.UpdateEditCommands();
    result.Repaint = result.Handled = true;
    return result;
}

// A left press while the outline is drawn fixes the floating corner where it is and adds a new floating
// corner at the press (whole plan mm).
TEditorResult TBaseboardTool::CornerPress(int32_t x, int32_t y)
{
    TEditorResult result;
    TBaseboard &board = Editor.GestureEdit().Baseboard();
    if (ItemChecked) {
        board.Clear();
        ItemChecked = false;
    }
    State.PlanPressPoint = TPoint{x, y};
    const TPoint corner{DRound(View.ScreenToPlanX(x)), DRound(View.ScreenToPlanY(y))};
    if (board.PointCount() == 0)
        board.AddPoint(corner);
    board.AddPoint(corner);
    const QString f = Settings.UnitsMm ? QStringLiteral("%.0f ") : QStringLiteral("%.1f ");
    const QString unit = Editor.UnitCaption();
    const TPoint last = board.GetPoint(board.PointCount() - 1);
    QString caption = Host.BaseboardCaption().trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    CornerText =
        caption + FormatDelphi(QStringLiteral(" P%d: X = ") + f + unit + QStringLiteral(", Y = ") + f + unit,
                               {int64_t(board.PointCount() - 1), last.X / UnitFactor, last.Y / UnitFactor});
    result.Message = CornerText;
    result.Repaint = true;
    return result;
}

// A right press closes the outline where the floating corner is, unless it has too few corners or would
// cross itself; drawing then goes on.
TEditorResult TBaseboardTool::CloseOutline()
{
    TEditorResult result;
    const TBaseboard &board = std::as_const(PlanRef).Baseboard();
    auto warning = [](const char *key) {
        QString text = Translate(QString::fromLatin1(key));
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    };
    if (board.PointCount() < 3 || State.ScreenCursor != TEditorCursor::Default) {
        result.Message = warning(State.ScreenCursor != TEditorCursor::Default ? "$wCannotCloseBBshape"
                                                                              : "$wNotEnoughBBpoints");
        return result;
    }
    if (board.IsSelfIntersecting(false)) {
        State.ScreenCursor = TEditorCursor::No;
        result.Message = warning("$wCannotCloseBBshape");
        return result;
    }
    State.BaseboardDrawing = false;
    Backup.clear();
    Editor.GestureEdit().Baseboard().NormalizeOrientation();
    Editor.CommitGesture(QStringLiteral("Baseboard"));
    Editor.EndMoveMode();
    Host.RestoreToolWindows();
    Host.UpdateEditCommands();
    result.Message = QString();
    result.Repaint = true;
    return result;
}

// The floating corner of the outline being drawn follows the pointer in whole plan mm; with Ctrl it
// keeps to the row or column of the first corner when near it, else to the horizontal, vertical or
// diagonal from the last fixed corner.
void TBaseboardTool::MoveCorner(uint8_t shift, int32_t x, int32_t y, TEditorResult &result)
{
    TBaseboard &board = Editor.GestureEdit().Baseboard();
    board.DeleteLastPoint();
    const bool ctrl = shift & TShift::Ctrl;
    TPoint r{x, y};
    if (ctrl && board.PointCount() >= 1)
        r = View.PlanToScreen(board.GetPoint(board.PointCount() - 1).X, board.GetPoint(board.PointCount() - 1).Y);
    const int32_t planX = DRound(View.ScreenToPlanX(x)), planY = DRound(View.ScreenToPlanY(y));
    bool added = false;
    if (ctrl && board.PointCount() >= 2) {
        const TPoint first = board.GetPoint(0);
        if (std::abs(x - r.X) < std::abs(y - r.Y)) {
            if (std::abs(planY - first.Y) < 10 / View.Zoom) {
                board.AddPoint(TPoint{DRound(View.ScreenToPlanX(r.X)), first.Y});
                added = true;
            }
        } else if (std::abs(planX - first.X) < 10 / View.Zoom) {
            board.AddPoint(TPoint{first.X, DRound(View.ScreenToPlanY(r.Y))});
            added = true;
        }
    }
    if (!added && ctrl) {
        int32_t sx = x, sy = y;
        SnapScreenPoint45(r.X, r.Y, sx, sy);
        board.AddPoint(TPoint{DRound(View.ScreenToPlanX(sx)), DRound(View.ScreenToPlanY(sy))});
    } else if (!added) {
        board.AddPoint(TPoint{planX, planY});
    }
    const int32_t n = board.PointCount();
    const TPoint a = board.GetPoint(n >= 2 ? n - 2 : 0), b = board.GetPoint(n - 1);
    const double length = std::sqrt(double(b.X - a.X) * (b.X - a.X) + double(b.Y - a.Y) * (b.Y - a.Y));
    const double angle = std::fabs(length) < 1e-6 ? 0 : PointerAngle(b.X - a.X, b.Y - a.Y);
    const QString f = Settings.UnitsMm ? QStringLiteral("%.1f ") : QStringLiteral("%.2f ");
    result.Message = CornerText +
                     FormatDelphi(QStringLiteral("; L = ") + f + Editor.UnitCaption() + QStringLiteral(" @ %.1f°"),
                                  {length / UnitFactor, angle});
    State.ScreenCursor = board.IsSelfIntersecting(true) ? TEditorCursor::No : TEditorCursor::Default;
    result.Repaint = true;
}
