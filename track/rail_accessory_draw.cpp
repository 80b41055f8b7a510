// 2D drawing of a piece's accessory groups and joint markers.
#include "track/rail.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "foundation/canvas_routines.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/text_routines.h"
#include "foundation/window_routines.h"
#include "platform/canvas.h"
#include "track/rail_draw_common.h"


void TRail::DrawJointMarker(const TDrawContext &dc, const TJunctionPoint &joint, float width) const
{
    TCanvas &canvas = dc.Canvas;
    const double w = width == 0 ? double(Metrics.SleeperWidth) : double(width);
    const TPoint a = DrawingPixel(dc.View, DrawingPointBeside(dc.View, joint, w / 2));
    const TPoint b = DrawingPixel(dc.View, DrawingPointBeside(dc.View, joint, -w / 2));
    canvas.MoveTo(a.X, a.Y);
    canvas.LineTo(b.X, b.Y);
    // The line stops one pixel short of its end; the marker covers it.
    canvas.SetPixel(b.X, b.Y, canvas.Pen.Color);
}

// Only turned groups read the cache: a piece without one keeps none, which saves the memory of every
// vehicle part, drawn each frame of a run.
void TRail::RebuildAccessoryPivots() const
{
    const bool anyTurned = std::any_of(Accessories.begin(), Accessories.end(),
                                       [](const TRailAccessories &group) { return group.front().Yaw != 0; });
    if (!anyTurned) {
        AccessoryPivots = TJunctionPoints();
        AccessoryPivotOffsets = TCoords();
        return;
    }
    AccessoryPivots.assign(Accessories.size(), TJunctionPoint());
    AccessoryPivotOffsets.assign(Accessories.size(), TCoord());
    for (int32_t g = 0; g < AccessoryGroupCount(); ++g) {
        if (Accessories[size_t(g)].front().Yaw != 0)
            GroupPivot(g, AccessoryPivots[size_t(g)], AccessoryPivotOffsets[size_t(g)]);
    }
}

// Rebuilds the pivot cache, then draws.
void TRail::DrawAccessories(const TDrawContext &dc, bool ballastPass) const
{
    RebuildAccessoryPivots();
    DrawAccessoryRecords(dc, false, ballastPass);
}

void TRail::DrawAccessoriesOnTop(const TDrawContext &dc) const
{
    DrawAccessoryRecords(dc, true, false);
}

namespace {

// A colour text that does not convert draws nothing rather than stopping the drawing of the plan.
TColor ResolvedColour(const QString &text)
{
    try {
        return ParseColorName(text);
    } catch (const std::exception &) {
        return clNone;
    }
}

} // namespace

// Colours still unresolved (−1) are resolved from their texts and kept in the record, so the next drawing
// reads them; the texts stay, so what is saved is unchanged.
void TRail::DrawAccessoryRecords(const TDrawContext &dc, bool onTopPass, bool ballastPass) const
{
    TCanvas &canvas = dc.Canvas;
    const int32_t drawFlags = dc.Flags;
    const TPen keptPen = canvas.Pen;
    const TBrush keptBrush = canvas.Brush;
    const bool inTunnel = !Joints.empty() && Joints.front().Structure == 1 && Joints.back().Structure == 1;
    const bool cached = AccessoryPivots.size() == Accessories.size();
    for (int32_t g = 0; g < AccessoryGroupCount(); ++g) {
        const TRailAccessories &records = Accessories[size_t(g)];
        if (!records.front().Enabled)
            continue;
        const bool turned = records.front().Yaw != 0;
        TJunctionPoint pivot;
        TCoord offset;
        if (turned && cached && AccessoryPivots[size_t(g)].Owner) {
            pivot = AccessoryPivots[size_t(g)];
            offset = AccessoryPivotOffsets[size_t(g)];
        } else {
            GroupPivot(g, pivot, offset);
        }
        const bool picked = records.front().Picked != 0;
        for (const TRailAccessory &r : records) {
            if (bool(r.OnTop) != onTopPass || !r.Show2D || r.Shape >= asProfile2D || r.Points.empty())
                continue;
            if (r.Colour2D == -1)
                r.Colour2D = ResolvedColour(r.ColourText2D);
            if (r.FillColour == -1)
                r.FillColour = ResolvedColour(r.FillColourText);
            const TColor colour2D = r.Colour2D;
            const TColor fillColour = r.FillColour;
            const bool ballast = fillColour == clBallast;
            if (!onTopPass && ballast != ballastPass)
                continue;

            canvas.Pen.Color = colour2D == clDefault ? keptPen.Color
                               : colour2D == -1      ? keptBrush.Color()
                                                     : colour2D;
            const bool noOutline = colour2D == clNone || (r.NoOutlineFlag && (drawFlags & TDrawFlag::NoJoints));
            canvas.Pen.Style = noOutline ? psClear : psSolid;
            canvas.Pen.Width = picked && colour2D == clDefault ? 3 : 1;
            canvas.Brush.SetColor(fillColour == clDefault ? keptBrush.Color()
                                  : fillColour == -1      ? keptPen.Color
                                                          : fillColour);
            canvas.Brush.SetStyle(fillColour == clNone ? bsClear : bsSolid);
            if (ballast && !onTopPass) {
                // The view's noise bitmap fills; grey stands in until the main window has made it.
                canvas.Brush.SetColor(clGray);
                canvas.Brush.SetBitmap(inTunnel ? dc.View.Brushes.CheckerNoise : dc.View.Brushes.Noise);
            }

            TCoords steps = r.Points;
            steps[0].X += offset.X;
            steps[0].Y += offset.Y;
            TJunctionPoint at = pivot;
            at.Direction = NormalizeAngle(turned ? pivot.Direction : pivot.Direction + r.Rotation);
            if (r.Shape == asPolygon) {
                DrawTransformedPolygon(dc, at, steps);
            } else {
                TPoints roundPoints;
                DrawEllipseArc(&canvas, dc.View, at, steps, r.Shape, roundPoints);
            }
            canvas.Brush.SetBitmap(nullptr);
        }
    }
    canvas.Pen = keptPen;
    canvas.Brush = keptBrush;
}
