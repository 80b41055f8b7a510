#include "track/curved_path.h"

#include "foundation/geometry.h"
#include "foundation/window_routines.h"
#include "platform/canvas.h"
#include "track/road_markings.h"

std::unique_ptr<TRail> TCurvedPath::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    start.Direction += 180;
    auto copy = std::make_unique<TCurvedPath>(Name, PartNumber, Metrics, start, Radius, Angle, Hand, false);
    CopyInto(copy.get());
    return copy;
}

// The steps of the straight road's drawing, along the arc. The band's two point lists are kept for
// the edges; without a band there are no edges.
void TCurvedPath::Draw(TCanvas &canvas, int32_t drawFlags)
{
    const TColor savedPen = canvas.Pen.Color;
    const TColor savedBrush = canvas.Brush.Color();
    const TJunctionPoint &j0 = Joints.at(0);
    const TJunctionPoint &j1 = Joints.at(1);
    const double w = Metrics.RailWidth;
    const TColor road = RoadColor(*this);
    TPoints inner, outer;

    canvas.Brush.SetColor(road);
    if (!Selected)
        canvas.Pen.Color = road;

    if (j0.Structure == 2 && j1.Structure == 2 && !(drawFlags & 0x2)) {
        const double deck = w / 2 + Metrics.Gauge / 3;
        canvas.Brush.SetColor(0xC0C0C0);
        ArcStripPoints(*this, -deck, deck, inner, outer);
        canvas.Polygon(StripPolygon(inner, outer));
        canvas.Brush.SetColor(road);
        inner.clear();
        outer.clear();
    }
    if (!(drawFlags & 0x100))
        DrawAccessories(canvas, drawFlags, false);
    if (!(drawFlags & 0x2000)) {
        if (j0.Structure == 1 && j1.Structure == 1)
            canvas.Brush.SetColor(ShiftColor(road, 96));
        ArcStripPoints(*this, -w / 2, w / 2, inner, outer);
        canvas.Polygon(StripPolygon(inner, outer));
    }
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
    if ((drawFlags & 0x1000) && !inner.empty()) {
        canvas.Polyline(inner);
        canvas.Polyline(outer);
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

TSceneObject *TCurvedPath::Build3D(TSceneObject *parent, uint8_t supports, int32_t ownerTag)
{
    return nullptr;
}

void TCurvedPath::DrawJointMarker(TCanvas &canvas, const TJunctionPoint &joint, float width)
{
    TRail::DrawJointMarker(canvas, joint, width == 0 ? Metrics.RailWidth : width);
}

void TCurvedPath::DrawDashedMarking(TCanvas &canvas, const TRailAccessory &record) const
{
    ::DrawDashedMarking(canvas, *this, ReadRoadMarking(record));
}

void TCurvedPath::DrawSolidMarking(TCanvas &canvas, const TRailAccessory &record) const
{
    ::DrawSolidMarking(canvas, *this, ReadRoadMarking(record));
}

QString TCurvedPath::DefinitionClassName() const
{
    return QStringLiteral("TCurvedPath");
}

void TCurvedPath::RebuildAccessoryPivots()
{
    AccessoryPivots.assign(Accessories.size(), TJunctionPoint());
    AccessoryPivotOffsets.assign(Accessories.size(), TCoord());
    for (int32_t g = 0; g < AccessoryGroupCount(); ++g) {
        if (Accessories[size_t(g)].front().Yaw != 0)
            GroupPivot(g, AccessoryPivots[size_t(g)], AccessoryPivotOffsets[size_t(g)]);
    }
}
