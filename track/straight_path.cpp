#include "track/straight_path.h"

#include "foundation/geometry.h"
#include "foundation/window_routines.h"
#include "platform/canvas.h"
#include "track/road_markings.h"

namespace StraightPathImpl {

// The rectangle of half width w between the joints, as screen points.
TPoints Band(const TJunctionPoint &j0, const TJunctionPoint &j1, double w)
{
    return {PlanToScreen(TRail::PointBeside(j0, w)), PlanToScreen(TRail::PointBeside(j1, -w)),
            PlanToScreen(TRail::PointBeside(j1, w)), PlanToScreen(TRail::PointBeside(j0, -w))};
}

} // namespace StraightPathImpl

std::unique_ptr<TRail> TStraightPath::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    start.Direction += 180;
    auto copy = std::make_unique<TStraightPath>(Name, PartNumber, Metrics, start, Length, false);
    CopyInto(copy.get());
    return copy;
}

void TStraightPath::Draw(TCanvas &canvas, int32_t drawFlags)
{
    using StraightPathImpl::Band;
    const TColor savedPen = canvas.Pen.Color;
    const TColor savedBrush = canvas.Brush.Color();
    const TJunctionPoint &j0 = Joints.at(0);
    const TJunctionPoint &j1 = Joints.at(1);
    const double w = Metrics.RailWidth;
    const TColor road = RoadColor(*this);

    canvas.Brush.SetColor(road);
    if (!Selected)
        canvas.Pen.Color = road;

    if (j0.Structure == 2 && j1.Structure == 2 && !(drawFlags & 0x2)) {
        canvas.Brush.SetColor(0xC0C0C0);
        canvas.Polygon(Band(j0, j1, w / 2 + Metrics.Gauge / 3));
        canvas.Brush.SetColor(road);
    }
    if (!(drawFlags & 0x100))
        DrawAccessories(canvas, drawFlags, false);
    if (!(drawFlags & 0x2000)) {
        if (j0.Structure == 1 && j1.Structure == 1)
            canvas.Brush.SetColor(ShiftColor(canvas.Brush.Color(), 96));
        canvas.Polygon(Band(j0, j1, w / 2));
    }
    // Compound roads draw their parts' bands this way: the lines between the parts vanish into the band.
    if ((drawFlags & 0x4) && (drawFlags & 0x4000)) {
        canvas.Pen.Color = canvas.Brush.Color();
        DrawJointMarker(canvas, j0, 0);
        DrawJointMarker(canvas, j1, 0);
    }
    if (!(drawFlags & 0x4000)) {
        ForEachRoadMarking2D(canvas, *this, savedPen, [&](const TRailAccessory &record) {
            if (ReadRoadMarking(record).Dashed())
                DrawDashedMarking(canvas, record);
            else
                DrawSolidMarking(canvas, record);
        });
    }
    if (drawFlags & 0x1000) {
        const TPoint a0 = PlanToScreen(PointBeside(j0, w / 2));
        const TPoint a1 = PlanToScreen(PointBeside(j1, -w / 2));
        const TPoint b0 = PlanToScreen(PointBeside(j0, -w / 2));
        const TPoint b1 = PlanToScreen(PointBeside(j1, w / 2));
        canvas.MoveTo(a0.X, a0.Y);
        canvas.LineTo(a1.X, a1.Y);
        canvas.MoveTo(b0.X, b0.Y);
        canvas.LineTo(b1.X, b1.Y);
    }
    if (!(drawFlags & 0x100)) {
        RebuildAccessoryPivots();
        DrawAccessoriesOnTop(canvas, drawFlags);
    }
    DrawRoadTunnelMarks(canvas, *this, w);
    if (!(drawFlags & 0x4)) {
        if (!Selected)
            canvas.Pen.Color = clBlack;
        DrawJointMarker(canvas, j0, 0);
        DrawJointMarker(canvas, j1, 0);
    }
    canvas.Pen.Color = savedPen;
    canvas.Brush.SetColor(savedBrush);
}

TSceneObject *TStraightPath::Build3D(TSceneObject *parent, uint8_t supports, int32_t ownerTag)
{
    return nullptr;
}

void TStraightPath::DrawJointMarker(TCanvas &canvas, const TJunctionPoint &joint, float width)
{
    TRail::DrawJointMarker(canvas, joint, width == 0 ? Metrics.RailWidth : width);
}

void TStraightPath::DrawDashedMarking(TCanvas &canvas, const TRailAccessory &record) const
{
    ::DrawDashedMarking(canvas, *this, ReadRoadMarking(record));
}

void TStraightPath::DrawSolidMarking(TCanvas &canvas, const TRailAccessory &record) const
{
    ::DrawSolidMarking(canvas, *this, ReadRoadMarking(record));
}

QString TStraightPath::DefinitionClassName() const
{
    return QStringLiteral("TStraightPath");
}

void TStraightPath::RebuildAccessoryPivots()
{
    AccessoryPivots.assign(Accessories.size(), TJunctionPoint());
    AccessoryPivotOffsets.assign(Accessories.size(), TCoord());
    for (int32_t g = 0; g < AccessoryGroupCount(); ++g) {
        if (Accessories[size_t(g)].front().Yaw != 0)
            GroupPivot(g, AccessoryPivots[size_t(g)], AccessoryPivotOffsets[size_t(g)]);
    }
}
