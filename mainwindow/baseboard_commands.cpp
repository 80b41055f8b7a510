/*
 * Edits the corners of the plan's baseboard outline. Each command opens a TPlanEdit, works on the
 * board that edit hands out and commits under its own name. A small formatter turns a corner into
 * status text.
 */
#include "mainwindow/baseboard_commands.h"

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"

void MakeBaseboardRectangle(TRailway &plan)
{
    TPlanEdit edit(plan);
    TBaseboard &board = edit.Baseboard();
    if (plan.RailCount() > 0 || plan.FigureCount() > 0) {
        float minX, maxX, minY, maxY;
        plan.GetExtents(minX, maxX, minY, maxY, true, false);
        // Extents and margin are rounded separately, so corners are whole units: a left extent of
        // 10 with a widest track of 32 puts the left side at -22.
        const int32_t m = DRound(plan.MaxRailWidth());
        board.Clear();
        board.AddPoint({DRound(minX) - m, DRound(minY) - m});
        board.AddPoint({DRound(maxX) + m, DRound(minY) - m});
        board.AddPoint({DRound(maxX) + m, DRound(maxY) + m});
        board.AddPoint({DRound(minX) - m, DRound(maxY) + m});
    } else {
        board.Clear();
    }
    edit.Commit(QStringLiteral("Baseboard"));
}

void DeleteBaseboardPoint(TRailway &plan, int32_t corner)
{
    TPlanEdit edit(plan);
    TBaseboard &board = edit.Baseboard();
    board.DeletePoint(corner, true);
    board.Selected = 1;
    // Selected keeps the outline itself selected, while -1 means that none of its corners is.
    board.SelectPoint(-1);
    edit.Commit(QStringLiteral("Delete corner"));
}

std::optional<TPoint> InsertBaseboardPoint(TRailway &plan, int32_t edge, const TPoint &at)
{
    TPlanEdit edit(plan);
    TBaseboard &board = edit.Baseboard();
    board.InsertPoint(edge, at);
    board.Selected = 1;
    // The new corner comes right after the edge's first one, so edge 2 yields corner 3.
    board.SelectPoint(edge + 1);
    edit.Commit(QStringLiteral("Insert corner"));
    if (board.SelectedPoint < 0)
        return std::nullopt;
    return board.GetPoint(board.SelectedPoint);
}

QString BaseboardCornerStatus(const TPoint &corner)
{
    // 0.01 inch is about 0.25 mm, so both patterns show a similar fineness.
    const QString pattern = Settings.UnitsMm ? QStringLiteral("%.1f") : QStringLiteral("%.2f");
    return FormatDelphi(pattern, {double(corner.X / UnitFactor)}) + QStringLiteral("; ") +
           FormatDelphi(pattern, {double(corner.Y / UnitFactor)});
}
