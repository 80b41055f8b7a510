#include "mainwindow/baseboard_commands.h"

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"

void MakeBaseboardRectangle(TRailway &plan)
{
    TBaseboard &board = plan.Baseboard();
    if (plan.RailCount() > 0 || plan.FigureCount() > 0) {
        float minX, maxX, minY, maxY;
        plan.GetExtents(minX, maxX, minY, maxY, true, false);
        const int32_t m = DRound(plan.MaxRailWidth());
        board.Clear();
        board.AddPoint({DRound(minX) - m, DRound(minY) - m});
        board.AddPoint({DRound(maxX) + m, DRound(minY) - m});
        board.AddPoint({DRound(maxX) + m, DRound(maxY) + m});
        board.AddPoint({DRound(minX) - m, DRound(maxY) + m});
    } else {
        board.Clear();
    }
    plan.PushUndo();
}

void DeleteBaseboardPoint(TRailway &plan, int32_t corner)
{
    TBaseboard &board = plan.Baseboard();
    board.DeletePoint(corner, true);
    board.Selected = 1;
    board.SelectPoint(-1);
    plan.PushUndo();
}

std::optional<TPoint> InsertBaseboardPoint(TRailway &plan, int32_t edge, const TPoint &at)
{
    TBaseboard &board = plan.Baseboard();
    board.InsertPoint(edge, at);
    board.Selected = 1;
    board.SelectPoint(edge + 1);
    plan.PushUndo();
    if (board.SelectedPoint < 0)
        return std::nullopt;
    return board.GetPoint(board.SelectedPoint);
}

QString BaseboardCornerStatus(const TPoint &corner)
{
    const QString pattern = Settings.UnitsMm ? QStringLiteral("%.1f") : QStringLiteral("%.2f");
    return FormatDelphi(pattern, {double(corner.X / UnitFactor)}) + QStringLiteral("; ") +
           FormatDelphi(pattern, {double(corner.Y / UnitFactor)});
}
