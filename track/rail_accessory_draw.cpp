// 2D drawing of a piece's accessory groups and joint markers.
#include "track/rail.h"

#include <cmath>

#include "foundation/canvas_routines.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/text_routines.h"
#include "foundation/window_routines.h"
#include "platform/canvas.h"
#include "track/rail_services.h"


void TRail::DrawJointMarker(TCanvas &canvas, const TJunctionPoint &joint, float width)
{
    const double w = width == 0 ? double(Metrics.SleeperWidth) : double(width);
    const TPoint a = PlanToScreen(PointBeside(joint, w / 2));
    const TPoint b = PlanToScreen(PointBeside(joint, -w / 2));
    canvas.MoveTo(a.X, a.Y);
    canvas.LineTo(b.X, b.Y);
    // The line stops one pixel short of its end; the marker covers it.
    canvas.SetPixel(b.X, b.Y, canvas.Pen.Color);
}

void TRail::RebuildAccessoryPivots()
{
    AccessoryPivots.assign(Accessories.size(), TJunctionPoint());
    AccessoryPivotOffsets.assign(Accessories.size(), TCoord());
    for (int32_t g = 0; g < AccessoryGroupCount(); ++g) {
        if (Accessories[size_t(g)].front().Yaw != 0)
            GroupPivot(g, AccessoryPivots[size_t(g)], AccessoryPivotOffsets[size_t(g)]);
    }
}

// Rebuilds the pivot cache, then draws.
void TRail::DrawAccessories(TCanvas &canvas, int32_t drawFlags, bool ballastPass)
{
    RebuildAccessoryPivots();
    DrawAccessoryRecords(canvas, drawFlags, false, ballastPass);
}

void TRail::DrawAccessoriesOnTop(TCanvas &canvas, int32_t drawFlags)
{
    DrawAccessoryRecords(canvas, drawFlags, true, false);
}

void TRail::DrawAccessoryRecords(TCanvas &canvas, int32_t drawFlags, bool onTopPass, bool ballastPass)
{
    const TPen keptPen = canvas.Pen;
    const TBrush keptBrush = canvas.Brush;
    const bool inTunnel = !Joints.empty() && Joints.front().Structure == 1 && Joints.back().Structure == 1;
    const bool cached = AccessoryPivots.size() == Accessories.size();
    for (int32_t g = 0; g < AccessoryGroupCount(); ++g) {
        TRailAccessories &records = Accessories[size_t(g)];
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
        for (TRailAccessory &r : records) {
            if (bool(r.OnTop) != onTopPass || !r.Show2D || r.Shape >= asProfile2D || r.Points.empty())
                continue;
            if (r.Colour2D == -1)
                r.Colour2D = ParseColorName(r.ColourText2D);
            if (r.FillColour == -1)
                r.FillColour = ParseColorName(r.FillColourText);
            const bool ballast = r.FillColour == clBallast;
            if (!onTopPass && ballast != ballastPass)
                continue;

            canvas.Pen.Color = r.Colour2D == clDefault ? keptPen.Color
                               : r.Colour2D == -1      ? keptBrush.Color()
                                                       : r.Colour2D;
            const bool noOutline = r.Colour2D == clNone || (r.NoOutlineFlag && (drawFlags & 0x4));
            canvas.Pen.Style = noOutline ? psClear : psSolid;
            canvas.Pen.Width = picked && r.Colour2D == clDefault ? 3 : 1;
            canvas.Brush.SetColor(r.FillColour == clDefault ? keptBrush.Color()
                                  : r.FillColour == -1      ? keptPen.Color
                                                            : r.FillColour);
            canvas.Brush.SetStyle(r.FillColour == clNone ? bsClear : bsSolid);
            if (ballast && !onTopPass) {
                // The noise bitmap fills; grey stands in until the main window has made it.
                canvas.Brush.SetColor(clGray);
                canvas.Brush.SetBitmap(inTunnel ? BallastBrushes.CheckerNoise : BallastBrushes.Noise);
            }

            TCoords steps = r.Points;
            steps[0].X += offset.X;
            steps[0].Y += offset.Y;
            TJunctionPoint at = pivot;
            at.Direction = NormalizeAngle(turned ? pivot.Direction : pivot.Direction + r.Rotation);
            if (r.Shape == asPolygon) {
                DrawTransformedPolygon(canvas, at, steps);
            } else {
                TPoints roundPoints;
                DrawEllipseArc(&canvas, at, steps, r.Shape, roundPoints);
            }
            canvas.Brush.SetBitmap(nullptr);
        }
    }
    canvas.Pen = keptPen;
    canvas.Brush = keptBrush;
}
