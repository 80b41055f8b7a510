/** @file curved_path_3d.cpp The 3D model of a curved road over its curved course: an outer solid at
 *  the arc's centre, the band, deck, markings and dashes its child solids swept with it (a helix on a
 *  grade). */
#include "track/curved_path.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPointF>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "track/rail_3d.h"
#include "track/road_markings.h"
#include "track/road_piece_3d.h"

namespace CurvedPath3DImpl {

// Slice counts per full turn: level, and on a grade, where the helix needs more.
constexpr int LevelSlices = 512;
constexpr int GradeSlices = 8192;
constexpr float SliceCap = 524288;

// The closed rectangle profile from radius r1 to r2 and height y1 to y2, run clockwise (faces out).
std::vector<QPointF> RectProfile(double r1, double r2, double y1, double y2)
{
    return {{r1, y1}, {r1, y2}, {r2, y2}, {r2, y1}, {r1, y1}};
}

// x in single precision, capped, then rounded halves to even.
int RoundCapped(float x)
{
    return DRound(std::min(x, SliceCap));
}

class TCurvedRoadCourse3D final : public TRoadCourse3D {
public:
    explicit TCurvedRoadCourse3D(const TCurvedPath &road) : TRoadCourse3D(road), Road(road) {}

    TSceneObject *MakeHolder(TSceneObject *parent) override
    {
        const TJunctionPoint &j0 = Road.Joints.at(0);
        Outer = parent->AddNewChild<TSceneRevolutionSolid>();
        Outer->Nodes.clear();
        Outer->Parts |= rspStartPolygon | rspStopPolygon;
        const double base = Road.Hand != 0 ? 0 : 180;
        Outer->StartAngle = float(Road.Hand != 0 ? base : base - a);
        Outer->StopAngle = float(Road.Hand != 0 ? base + a : base);
        if (Outer->StopAngle == 0)
            Outer->StopAngle = 360;
        Outer->SetTurnAngle(float(90 - j0.Direction));
        Outer->Position = QVector3D(float(Road.CenterX * 0.01), float(h / 2 * 0.01), float(Road.CenterY * 0.01));

        // The slice count only caps the mesh: the scene layer divides each sweep by its chord tolerance.
        int slices = a > 0.5 ? DRound(3600 / a) : 7200;
        if (dz == 0) {
            Outer->Position.setY(Outer->Position.y() + float(j0.Z * 0.01));
            slices = std::max(slices, LevelSlices);
        } else {
            Outer->Position.setY(Outer->Position.y() + float((j0.Z + dz / 2) * 0.01));
            slices = std::max(slices, GradeSlices);
        }
        Outer->SetSlices(slices);
        return Outer;
    }

    // On a short sloped arc with markings the band follows the markings' helix more closely.
    TSceneSolid *AddBand() override
    {
        Band = AddRoadSolid(RectProfile(r - w / 2, r + w / 2, -h / 2, h / 2), Outer->Slices(), float(-h / 2 * 0.01));
        bool marked = false;
        ForEachRoadMarking3D(Road, [&marked](const TRailAccessory &) { marked = true; });
        if (marked && dz != 0 && a < 45)
            Band->SetSlices(RoundCapped(float(1440 / a) * float(Band->Slices())));
        return Band;
    }

    TSceneSolid *AddDeck() override
    {
        TSceneRevolutionSolid *deck = AddRoadSolid(RectProfile(r - w / 2 - g / 3, r + w / 2 + g / 3, -1.25 * h, 1.25 * h),
                                                   Outer->Slices(), float(-(1.25 * h + h / 2.4) * 0.01));
        deck->Normals = nsFlat;
        return deck;
    }

    TSceneSolid *AddStripe(const TRailAccessory &record, const TRoadMarking &marking, double thickness) override
    {
        TSceneRevolutionSolid *stripe =
            AddRoadSolid(MarkingProfile(marking, thickness), Band->Slices(), float((record.Elevation - h / 2) * 0.01));
        stripe->Normals = nsFlat;
        return stripe;
    }

    // Dashes: angles in degrees; each dash spans |D| of the marking's circle. A marking of no width
    // shows none.
    std::vector<TSceneSolid *> AddDashes(const TRailAccessory &, const TRoadMarking &marking, double thickness) override
    {
        std::vector<TSceneSolid *> dashes;
        if (marking.Width == 0)
            return dashes;
        const double o = r + marking.Offset;
        const int32_t n = RoadDashCount(o * a * double(DegToRadFactor), std::fabs(marking.Dash) + marking.Gap);
        if (n <= 0)
            return dashes;
        const std::vector<QPointF> profile = MarkingProfile(marking, thickness);
        const double s = Road.TurnSign;
        const double d = std::fabs(marking.Dash) / o * s / double(DegToRadFactor);
        const float t = float(a / n * s);
        const int dashSlices = std::max(DRound(3600 / std::fabs(d)), Outer->Slices());
        dashes.reserve(size_t(n));
        double at = double(t) / 4 + Outer->StartAngle;
        for (int32_t i = 0; i < n; ++i) {
            auto *dash = Outer->AddNewChild<TSceneRevolutionSolid>();
            SetUpChild(*dash, profile, dashSlices);
            dash->Normals = nsFlat;
            if (d >= 0) {
                dash->StartAngle = float(at);
                dash->StopAngle = float(at + d);
            } else {
                dash->StartAngle = float(NormalizeAngle(360 + at + d + a));
                dash->StopAngle = float(NormalizeAngle(360 + at + a));
            }
            dash->Position.setY(float(-h / 2 * 0.01));
            ApplyHelix(Road, *dash);
            dashes.push_back(dash);
            at += double(t);
        }
        return dashes;
    }

    float AccessoryHeight() const override { return Outer->Position.y() + 0.01f; }

private:
    // Gives a child of the outer solid its profile (nodes in mm), the outer's sweep and caps and the slices.
    void SetUpChild(TSceneRevolutionSolid &solid, const std::vector<QPointF> &nodesMm, int slices) const
    {
        for (const QPointF &p : nodesMm)
            solid.Nodes.emplace_back(p.x() * 0.01, p.y() * 0.01);
        solid.StartAngle = Outer->StartAngle;
        solid.StopAngle = Outer->StopAngle;
        solid.Parts = Outer->Parts;
        solid.SetSlices(slices);
    }

    // A child of the outer solid at the height (scene units) with the road's climb.
    TSceneRevolutionSolid *AddRoadSolid(const std::vector<QPointF> &nodesMm, int slices, float y)
    {
        auto *solid = Outer->AddNewChild<TSceneRevolutionSolid>();
        SetUpChild(*solid, nodesMm, slices);
        solid->Position.setY(y);
        ApplyHelix(Road, *solid);
        return solid;
    }

    // The marking's strip on the band's top, |M| wide about its offset.
    std::vector<QPointF> MarkingProfile(const TRoadMarking &marking, double thickness) const
    {
        const double o = r + marking.Offset;
        return RectProfile(o - std::fabs(marking.Width) / 2, o + std::fabs(marking.Width) / 2, h / 2, h / 2 + thickness);
    }

    const TCurvedPath &Road;
    TSceneRevolutionSolid *Outer = nullptr;
    TSceneRevolutionSolid *Band = nullptr;
    const double r = Road.Radius;
    const double a = Road.Angle;
    const float dz = float(Road.Joints.at(1).Z) - float(Road.Joints.at(0).Z);
};

} // namespace CurvedPath3DImpl

// A sweep of (nearly) 0 has no band to build: the piece builds nothing, as the curved track does.
TSceneObject *TCurvedPath::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t)
{
    KAVRO_CHECK(parent, "curved road built without a parent object");
    if (!(Angle >= 0.001))
        return nullptr;
    CurvedPath3DImpl::TCurvedRoadCourse3D course(*this);
    return BuildRoadPiece3D(context, *this, course, parent, supports);
}
