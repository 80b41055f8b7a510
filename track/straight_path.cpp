#include "track/straight_path.h"

#include <cmath>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/window_routines.h"
#include "platform/canvas.h"
#include "platform/scene3d/scene_shapes.h"
#include "track/accessory_3d.h"
#include "track/rail_3d.h"
#include "track/rail_draw_common.h"
#include "track/road_markings.h"
#include "track/supports_3d.h"

namespace StraightPathImpl {

// The rectangle of half width w between the joints, as screen points.
TPoints Band(const TPlanView &view, const TJunctionPoint &j0, const TJunctionPoint &j1, double w)
{
    return {view.PlanToScreen(TRail::PointBeside(j0, w)), view.PlanToScreen(TRail::PointBeside(j1, -w)),
            view.PlanToScreen(TRail::PointBeside(j1, w)), view.PlanToScreen(TRail::PointBeside(j0, -w))};
}

} // namespace StraightPathImpl

std::unique_ptr<TRail> TStraightPath::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    start.Direction += 180;
    auto copy = std::make_unique<TStraightPath>(Name, PartNumber, Metrics, start, Length, false);
    CopyInto(copy.get());
    copy->SleeperLayout = SleeperLayout; // an easement's sleeper spacing, laid out by its flexible piece
    return copy;
}

void TStraightPath::Draw(const TDrawContext &dc) const
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const int32_t drawFlags = dc.Flags;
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

    if (j0.Structure == 2 && j1.Structure == 2 && !(drawFlags & TDrawFlag::NoBed)) {
        canvas.Brush.SetColor(0xC0C0C0);
        canvas.Polygon(Band(view, j0, j1, w / 2 + Metrics.Gauge / 3));
        canvas.Brush.SetColor(road);
    }
    if (!(drawFlags & TDrawFlag::NoAccessories))
        DrawAccessories(dc, false);
    if (!(drawFlags & TDrawFlag::NoRoadSurface)) {
        if (j0.Structure == 1 && j1.Structure == 1)
            canvas.Brush.SetColor(ShiftColor(canvas.Brush.Color(), 96));
        canvas.Polygon(Band(view, j0, j1, w / 2));
    }
    // Compound roads draw their parts' bands this way: the lines between the parts vanish into the band.
    if ((drawFlags & TDrawFlag::NoJoints) && (drawFlags & TDrawFlag::NoRoadMarkings)) {
        canvas.Pen.Color = canvas.Brush.Color();
        DrawJointMarker(dc, j0, 0);
        DrawJointMarker(dc, j1, 0);
    }
    if (!(drawFlags & TDrawFlag::NoRoadMarkings)) {
        ForEachRoadMarking2D(canvas, *this, savedPen, [&](const TRailAccessory &record) {
            if (ReadRoadMarking(record).Dashed())
                DrawDashedMarking(dc, record);
            else
                DrawSolidMarking(dc, record);
        });
    }
    if (drawFlags & TDrawFlag::RoadEdges) {
        const TPoint a0 = view.PlanToScreen(PointBeside(j0, w / 2));
        const TPoint a1 = view.PlanToScreen(PointBeside(j1, -w / 2));
        const TPoint b0 = view.PlanToScreen(PointBeside(j0, -w / 2));
        const TPoint b1 = view.PlanToScreen(PointBeside(j1, w / 2));
        canvas.MoveTo(a0.X, a0.Y);
        canvas.LineTo(a1.X, a1.Y);
        canvas.MoveTo(b0.X, b0.Y);
        canvas.LineTo(b1.X, b1.Y);
    }
    if (!(drawFlags & TDrawFlag::NoAccessories)) {
        RebuildAccessoryPivots();
        DrawAccessoriesOnTop(dc);
    }
    DrawRoadTunnelMarks(dc, *this, w);
    if (!(drawFlags & TDrawFlag::NoJoints)) {
        if (!Selected)
            canvas.Pen.Color = clBlack;
        DrawJointMarker(dc, j0, 0);
        DrawJointMarker(dc, j1, 0);
    }
    canvas.Pen.Color = savedPen;
    canvas.Brush.SetColor(savedBrush);
}

// A box for the band, a wider grey box under it for a bridge deck, and one box per marking or dash on
// the band's top (the group's local Y 0). The group runs along local Z from joint 0 (−L/2) to joint 1.
TSceneObject *TStraightPath::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag)
{
    KAVRO_CHECK(parent, "straight road built without a parent object");
    const double l = Length;
    const double w = Metrics.RailWidth;
    const double h = Metrics.RailHeight;
    const double g = Metrics.Gauge;
    const TJunctionPoint &j0 = Joints.at(0);
    const TJunctionPoint &j1 = Joints.at(1);
    const QVector4D road = WinColorToVector(RoadColor(*this));

    auto *group = parent->AddNewChild<TSceneDummyCube>();
    auto *band = group->AddNewChild<TSceneCube>();
    band->CubeHeight = float(h * 0.01);
    band->CubeWidth = float(w * 0.01);
    band->CubeDepth = float(l * 0.01);
    band->Position.setY(float(-h / 2 * 0.01));
    band->Mat().Front.Diffuse = road;
    band->Mat().Front.Ambient = road;

    if (BothJointsAre(*this, 2)) {
        auto *deck = group->AddNewChild<TSceneCube>();
        deck->CubeHeight = float(2.5 * h * 0.01);
        deck->CubeWidth = float((w + 2 * g / 3) * 0.01);
        deck->CubeDepth = float(l * 0.01);
        deck->Position.setY(float(-(h / 1.5 + h) * 0.01));
        deck->Mat().Front.Diffuse = TRail3DColours::Grey70;
    }

    // Offsets are stored for the start joint; the group's X axis points to the right of joint 0 → 1.
    const double side = StartJoint == 1 ? 1 : -1;
    for (const TRailAccessories &records : Accessories) {
        if (records.empty() || !records.front().Enabled)
            continue;
        for (const TRailAccessory &record : records) {
            if (!IsRoadMarking(record))
                continue;
            const TRoadMarking m = ReadRoadMarking(record);
            const double thickness = RoadMarkingThickness(record, Metrics.Scale);
            auto addBox = [&](double depth, double z, TColor colour) {
                auto *box = group->AddNewChild<TSceneCube>();
                box->CubeHeight = float(thickness * 0.01);
                box->CubeDepth = float(depth * 0.01);
                box->CubeWidth = float(std::fabs(m.Width) * 0.01);
                box->Position = QVector3D(float(side * m.Offset * 0.01), float((record.Elevation + thickness / 2) * 0.01),
                                          float(z * 0.01));
                box->Mat().Front.Diffuse = WinColorToVector(colour);
                box->Mat().Front.Ambient = box->Mat().Front.Diffuse;
            };
            if (m.Dashed()) {
                // Spaced as in the plan view, counted from joint 0 whichever joint is the start.
                const double period = m.Dash + m.Gap;
                const int32_t n = RoadDashCount(l, period);
                const double e = n >= 2 ? (l - period) / (n - 1) : 0;
                const TColor colour = RoadMarkingColor3D(record, RoadColor(*this), false);
                double a = period / 2;
                for (int32_t i = 0; i < n; ++i) {
                    addBox(m.Dash, a - l / 2, colour);
                    a += e;
                }
            } else if (m.Width != 0) {
                addBox(l, 0, RoadMarkingColor3D(record, RoadColor(*this), true));
            }
        }
    }

    const double rad = double(DegToRadFactor);
    group->Position = QVector3D(float(j0.X + std::cos(j1.Direction * rad) * l / 2) * 0.01f, float(h / 2 * 0.01),
                                float(j0.Y + std::sin(j1.Direction * rad) * l / 2) * 0.01f);
    group->SetTurnAngle(float(90 - j1.Direction));

    BuildEndStructures3D(context, *this, parent, supports, float(w / 1.2), true);
    group->AddNewChild<TSceneCube>()->Parts = 0;

    // The grade: the group sits at mid height, stretches to the sloped length and tilts about its
    // cross axis, markings and all. A road of no length has no slope to follow.
    const float dz = float(j1.Z) - float(j0.Z);
    if (dz == 0) {
        group->Position.setY(group->Position.y() + float(j0.Z * 0.01));
    } else {
        group->Position.setY(group->Position.y() + float((j0.Z + dz / 2) * 0.01));
        if (l > 0) {
            const double sloped = std::hypot(double(dz), l);
            group->Scale.setZ(float(sloped / l));
            const double pitch = std::acos(l / sloped) / rad;
            group->SetPitchAngle(float(dz > 0 ? pitch : -pitch));
        }
    }

    BuildAccessories3D(context, *this, parent, group->Position.y());
    return group;
}

void TStraightPath::DrawJointMarker(const TDrawContext &dc, const TJunctionPoint &joint, float width) const
{
    TRail::DrawJointMarker(dc, joint, width == 0 ? Metrics.RailWidth : width);
}

void TStraightPath::DrawDashedMarking(const TDrawContext &dc, const TRailAccessory &record) const
{
    ::DrawDashedMarking(dc, *this, ReadRoadMarking(record));
}

void TStraightPath::DrawSolidMarking(const TDrawContext &dc, const TRailAccessory &record) const
{
    ::DrawSolidMarking(dc, *this, ReadRoadMarking(record));
}

QString TStraightPath::DefinitionClassName() const
{
    return QStringLiteral("TStraightPath");
}
