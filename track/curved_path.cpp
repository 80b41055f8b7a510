#include "track/curved_path.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPointF>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/window_routines.h"
#include "platform/canvas.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "track/accessory_3d.h"
#include "track/rail_3d.h"
#include "track/rail_draw_common.h"
#include "track/road_piece_draw.h"
#include "track/road_markings.h"
#include "track/supports_3d.h"

namespace CurvedPathImpl {

// Slice counts per full turn: level, and on a grade, where the helix needs more.
constexpr int LevelSlices = 512;
constexpr int GradeSlices = 8192;
constexpr float SliceCap = 524288;

// A child of the outer solid with its sweep, caps and the given slices; profile nodes in mm.
TSceneRevolutionSolid *AddRoadSolid(TSceneRevolutionSolid *outer, const std::vector<QPointF> &nodesMm, int slices)
{
    auto *solid = outer->AddNewChild<TSceneRevolutionSolid>();
    for (const QPointF &p : nodesMm)
        solid->Nodes.emplace_back(p.x() * 0.01, p.y() * 0.01);
    solid->StartAngle = outer->StartAngle;
    solid->StopAngle = outer->StopAngle;
    solid->Parts = outer->Parts;
    solid->SetSlices(slices);
    return solid;
}

// The closed rectangle profile from radius r1 to r2 and height y1 to y2, run clockwise (faces out).
std::vector<QPointF> RectProfile(double r1, double r2, double y1, double y2)
{
    return {{r1, y1}, {r1, y2}, {r2, y2}, {r2, y1}, {r1, y1}};
}

void SetDiffuse(TSceneRevolutionSolid *solid, const QVector4D &colour, bool ambientToo)
{
    solid->Mat().Front.Diffuse = colour;
    if (ambientToo)
        solid->Mat().Front.Ambient = colour;
}

// x in single precision, capped, then rounded halves to even.
int RoundCapped(float x)
{
    return DRound(std::min(x, SliceCap));
}

// The curved road's course: strips along the arc. The road band's two point lists are kept for the
// edges; without a band there are no edges.
class TCurvedRoadCourse : public TRoadCourse {
public:
    TCurvedRoadCourse(const TDrawContext &dc, const TCurvedPath &road) : TRoadCourse(dc), Road(road) {}

    TPoints Band(double w) const override
    {
        Inner.clear();
        Outer.clear();
        ArcStripPoints(Dc.View, Road, -w, w, Inner, Outer);
        return StripPolygon(Inner, Outer);
    }
    void Edges(bool bandDrawn) const override
    {
        if (!bandDrawn || Inner.empty())
            return;
        Dc.Canvas.Polyline(Inner);
        Dc.Canvas.Polyline(Outer);
    }
    void DashedMarking(const TRoadMarking &marking) const override { ::DrawDashedMarking(Dc, Road, marking); }
    void SolidMarking(const TRoadMarking &marking) const override { ::DrawSolidMarking(Dc, Road, marking); }

private:
    const TCurvedPath &Road;
    mutable TPoints Inner, Outer;
};

} // namespace CurvedPathImpl

std::unique_ptr<TRail> TCurvedPath::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    start.Direction += 180;
    auto copy = std::make_unique<TCurvedPath>(Name, PartNumber, Metrics, start, Radius, Angle, Hand, false);
    CopyInto(copy.get());
    return copy;
}

void TCurvedPath::Draw(const TDrawContext &dc) const
{
    DrawRoadPiece(dc, *this, CurvedPathImpl::TCurvedRoadCourse(dc, *this));
}

// Every long part is a solid of revolution about the arc's centre, a child of the outer solid that
// carries the sweep; on a grade each climbs as a helix from joint 0's height to joint 1's. A sweep of
// (nearly) 0 has no band to build: the piece builds nothing, as the curved track does.
TSceneObject *TCurvedPath::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag)
{
    using namespace CurvedPathImpl;
    KAVRO_CHECK(parent, "curved road built without a parent object");
    if (!(Angle >= 0.001))
        return nullptr;
    const double r = Radius;
    const double a = Angle;
    const double w = Metrics.RailWidth;
    const double h = Metrics.RailHeight;
    const double g = Metrics.Gauge;
    const TJunctionPoint &j0 = Joints.at(0);
    const TJunctionPoint &j1 = Joints.at(1);
    const TColor roadColor = RoadColor(*this);
    const QVector4D road = WinColorToVector(roadColor);

    auto *outer = parent->AddNewChild<TSceneRevolutionSolid>();
    outer->Nodes.clear();
    outer->Parts |= rspStartPolygon | rspStopPolygon;
    const double base = Hand != 0 ? 0 : 180;
    outer->StartAngle = float(Hand != 0 ? base : base - a);
    outer->StopAngle = float(Hand != 0 ? base + a : base);
    if (outer->StopAngle == 0)
        outer->StopAngle = 360;
    outer->SetTurnAngle(float(90 - j0.Direction));
    outer->Position = QVector3D(float(CenterX * 0.01), float(h / 2 * 0.01), float(CenterY * 0.01));

    // The slice count only caps the mesh: the scene layer divides each sweep by its chord tolerance.
    const float dz = float(j1.Z) - float(j0.Z);
    int slices = a > 0.5 ? DRound(3600 / a) : 7200;
    if (dz == 0) {
        outer->Position.setY(outer->Position.y() + float(j0.Z * 0.01));
        slices = std::max(slices, LevelSlices);
    } else {
        outer->Position.setY(outer->Position.y() + float((j0.Z + dz / 2) * 0.01));
        slices = std::max(slices, GradeSlices);
    }
    outer->SetSlices(slices);

    auto *band = AddRoadSolid(outer, RectProfile(r - w / 2, r + w / 2, -h / 2, h / 2), outer->Slices());
    SetDiffuse(band, road, true);
    band->Position.setY(float(-h / 2 * 0.01));
    ApplyHelix(*this, *band);

    if (BothJointsAre(*this, 2)) {
        auto *deck = AddRoadSolid(outer, RectProfile(r - w / 2 - g / 3, r + w / 2 + g / 3, -1.25 * h, 1.25 * h),
                                  outer->Slices());
        SetDiffuse(deck, TRail3DColours::Grey70, false);
        deck->Normals = nsFlat;
        deck->Position.setY(float(-(1.25 * h + h / 2.4) * 0.01));
        ApplyHelix(*this, *deck);
    }

    bool finerBand = false;
    ForEachRoadMarking3D(*this, [&](const TRailAccessory &record) {
        // On a short sloped arc the band follows the markings' helix more closely.
        if (!finerBand && dz != 0 && a < 45) {
            finerBand = true;
            band->SetSlices(RoundCapped(float(1440 / a) * float(band->Slices())));
        }
        const TRoadMarking m = ReadRoadMarking(record);
        if (m.Width == 0)
            return;
        const double thickness = RoadMarkingThickness(record, Metrics.Scale);
        const double o = r + m.Offset;
        const std::vector<QPointF> profile =
            RectProfile(o - std::fabs(m.Width) / 2, o + std::fabs(m.Width) / 2, h / 2, h / 2 + thickness);
        if (!m.Dashed()) {
            auto *mark = AddRoadSolid(outer, profile, band->Slices());
            SetDiffuse(mark, WinColorToVector(RoadMarkingColor3D(record, roadColor, true)), true);
            mark->Normals = nsFlat;
            mark->Position.setY(float((record.Elevation - h / 2) * 0.01));
            ApplyHelix(*this, *mark);
            return;
        }
        // Dashes: angles in degrees; each dash spans |D| of the marking's circle.
        const int32_t n = RoadDashCount(o * a * double(DegToRadFactor), std::fabs(m.Dash) + m.Gap);
        if (n <= 0)
            return;
        const double s = TurnSign;
        const double d = std::fabs(m.Dash) / o * s / double(DegToRadFactor);
        const float t = float(a / n * s);
        const QVector4D colour = WinColorToVector(RoadMarkingColor3D(record, roadColor, false));
        const int dashSlices = std::max(DRound(3600 / std::fabs(d)), outer->Slices());
        double at = double(t) / 4 + outer->StartAngle;
        for (int32_t i = 0; i < n; ++i) {
            auto *dash = AddRoadSolid(outer, profile, dashSlices);
            SetDiffuse(dash, colour, true);
            dash->Normals = nsFlat;
            if (d >= 0) {
                dash->StartAngle = float(at);
                dash->StopAngle = float(at + d);
            } else {
                dash->StartAngle = float(NormalizeAngle(360 + at + d + a));
                dash->StopAngle = float(NormalizeAngle(360 + at + a));
            }
            dash->Position.setY(float(-h / 2 * 0.01));
            ApplyHelix(*this, *dash);
            at += double(t);
        }
    });

    BuildEndStructures3D(context, *this, parent, supports, float(w / 1.2), true);
    outer->AddNewChild<TSceneCube>()->Parts = 0;
    BuildAccessories3D(context, *this, parent, outer->Position.y() + 0.01f);
    return outer;
}

void TCurvedPath::DrawJointMarker(const TDrawContext &dc, const TJunctionPoint &joint, float width) const
{
    TRail::DrawJointMarker(dc, joint, width == 0 ? Metrics.RailWidth : width);
}

QString TCurvedPath::DefinitionClassName() const
{
    return QStringLiteral("TCurvedPath");
}
