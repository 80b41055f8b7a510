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
#include "track/road_piece_draw.h"
#include "track/road_markings.h"
#include "track/supports_3d.h"

namespace StraightPathImpl {

// The straight road's course: the rectangle between the joints, its long sides as the edges.
class TStraightRoadCourse : public TRoadCourse {
public:
    TStraightRoadCourse(const TDrawContext &dc, const TStraightPath &road) : TRoadCourse(dc), Road(road) {}

    TPoints Band(double w) const override
    {
        const TPlanView &view = Dc.View;
        const TJunctionPoint &j0 = Road.Joints.at(0);
        const TJunctionPoint &j1 = Road.Joints.at(1);
        return {view.PlanToScreen(TRail::PointBeside(j0, w)), view.PlanToScreen(TRail::PointBeside(j1, -w)),
                view.PlanToScreen(TRail::PointBeside(j1, w)), view.PlanToScreen(TRail::PointBeside(j0, -w))};
    }
    void Edges(bool) const override
    {
        const TPlanView &view = Dc.View;
        TCanvas &canvas = Dc.Canvas;
        const TJunctionPoint &j0 = Road.Joints.at(0);
        const TJunctionPoint &j1 = Road.Joints.at(1);
        const double w = Road.Metrics.RailWidth;
        const TPoint a0 = view.PlanToScreen(TRail::PointBeside(j0, w / 2));
        const TPoint a1 = view.PlanToScreen(TRail::PointBeside(j1, -w / 2));
        const TPoint b0 = view.PlanToScreen(TRail::PointBeside(j0, -w / 2));
        const TPoint b1 = view.PlanToScreen(TRail::PointBeside(j1, w / 2));
        canvas.MoveTo(a0.X, a0.Y);
        canvas.LineTo(a1.X, a1.Y);
        canvas.MoveTo(b0.X, b0.Y);
        canvas.LineTo(b1.X, b1.Y);
    }
    void DashedMarking(const TRoadMarking &marking) const override { ::DrawDashedMarking(Dc, Road, marking); }
    void SolidMarking(const TRoadMarking &marking) const override { ::DrawSolidMarking(Dc, Road, marking); }

private:
    const TStraightPath &Road;
};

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
    DrawRoadPiece(dc, *this, StraightPathImpl::TStraightRoadCourse(dc, *this));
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
    ForEachRoadMarking3D(*this, [&](const TRailAccessory &record) {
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
    });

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

QString TStraightPath::DefinitionClassName() const
{
    return QStringLiteral("TStraightPath");
}
