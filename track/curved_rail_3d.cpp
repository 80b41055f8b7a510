/** @file curved_rail_3d.cpp The 3D model of a curved piece: every long part is a revolution solid
 *  swept about the arc's centre (a helix on a grade), children of one piece solid placed at the centre;
 *  separators and sleepers are boxes. */
#include "track/curved_rail.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/check.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "track/build_context_3d.h"
#include "track/accessory_3d.h"
#include "track/rail_3d.h"
#include "track/supports_3d.h"

namespace CurvedRail3DImpl {

constexpr double RadToDeg = 180 / std::numbers::pi;

// Slices per full turn on level track, and per tenth of a percent of grade on a ramp.
constexpr int BaseSlices = 512;

// A child solid with the piece solid's sweep (angles, slices and parts), nodes in plan millimetres.
TSceneRevolutionSolid *AddSweptChild(TSceneRevolutionSolid *pieceSolid, const std::vector<QPointF> &nodesMm)
{
    auto *solid = pieceSolid->AddNewChild<TSceneRevolutionSolid>();
    solid->Nodes.reserve(nodesMm.size());
    for (const QPointF &p : nodesMm)
        solid->Nodes.emplace_back(p.x() * 0.01, p.y() * 0.01);
    solid->StartAngle = pieceSolid->StartAngle;
    solid->StopAngle = pieceSolid->StopAngle;
    solid->SetSlices(pieceSolid->Slices());
    solid->Parts = pieceSolid->Parts;
    return solid;
}

void SetColours(TSceneRevolutionSolid *solid, const QVector4D &diffuse, const QVector4D &specular, int shininess)
{
    solid->Mat().Front.Diffuse = diffuse;
    solid->Mat().Front.Specular = specular;
    solid->Mat().Front.SetShininess(shininess);
}

// A thin rail head strip from x1 to x2, 0.2 mm high (mm).
TSceneRevolutionSolid *AddHead(TSceneRevolutionSolid *pieceSolid, double x1, double x2)
{
    return AddSweptChild(pieceSolid, {{x1, 0}, {x1, 0.2}, {x2, 0.2}, {x2, 0}});
}

} // namespace CurvedRail3DImpl

void ApplyHelix(const TCurvedRail &piece, TSceneRevolutionSolid &solid)
{
    const float dz = float(piece.Joints.at(1).Z) - float(piece.Joints.at(0).Z);
    const double a = std::abs(piece.Angle);
    if (piece.Hand == 1) {
        solid.YOffsetPerTurn = float(360 / a * dz * 0.01);
        solid.Position.setY(solid.Position.y() - float(dz / 2 * 0.01));
    } else {
        // Swept from −A/2 to A/2 and turned back onto the arc: the climb then runs from joint 0 at the
        // stop angle to joint 1 at the start angle with the helix counted from the middle.
        solid.YOffsetPerTurn = float(-360 / a * dz * 0.01);
        solid.StartAngle = float(solid.StartAngle - 180 + a / 2);
        solid.StopAngle = float(solid.StopAngle - 180 + a / 2);
        solid.SetTurnAngle(float(solid.TurnAngle() + 180 - a / 2));
    }
}

TSceneObject *TCurvedRail::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag)
{
    using namespace CurvedRail3DImpl;
    using namespace TRail3DColours;
    KAVRO_CHECK(parent, "curved piece built without a parent object");
    if (Angle < 0.001)
        return nullptr;
    const double r = Radius;
    const double a = Angle;
    const double g = Metrics.Gauge;
    const double rw = Metrics.RailWidth;
    const double rh = Metrics.RailHeight;
    const double sw = Metrics.SleeperWidth;
    const double sh = Metrics.SleeperHeight;
    const double sd = Metrics.SleeperDepth;
    const double pg = ProfileGauge;
    const TJunctionPoint &j0 = Joints.at(0);
    const TJunctionPoint &j1 = Joints.at(1);
    const float dz = float(j1.Z) - float(j0.Z);
    const double l = GetLength();

    auto *solid = parent->AddNewChild<TSceneRevolutionSolid>();
    solid->Parts |= rspStartPolygon | rspStopPolygon;
    if (Hand == 1) {
        solid->StartAngle = 0;
        solid->StopAngle = float(a);
    } else {
        solid->StartAngle = float(180 - a);
        solid->StopAngle = 180;
    }
    solid->SetTurnAngle(float(90 - j0.Direction));
    solid->Position = QVector3D(float(CenterX * 0.01), float(pg / 4 * 0.01), float(CenterY * 0.01));

    // The slice count is kept as the piece data gives it (512 per turn, finer on a grade), but it
    // only caps the mesh: the scene layer divides each sweep by a chord tolerance and the helix
    // rise (TSceneRevolutionSolid::SegmentCount), so a ramp gets tens of segments, not tens of
    // thousands, with the same shape within that tolerance.
    if (dz == 0) {
        solid->Position.setY(solid->Position.y() + float(j0.Z * 0.01));
        const double bySweep = std::min(360 / a, double(MaxRevolutionSlices));
        solid->SetSlices(std::max(BaseSlices, DRound(bySweep)));
    } else {
        solid->Position.setY(solid->Position.y() + float((dz / 2 + j0.Z) * 0.01));
        const float grade = std::abs(dz / float(l) * 100);
        const double tenths = std::min(double(DRound(double(grade) * 10)), double(MaxRevolutionSlices));
        if (tenths > 0) // 0 (or a grade too steep to count) leaves the slice count as it is
            solid->SetSlices(int(std::min(tenths * BaseSlices, double(MaxRevolutionSlices))));
    }

    if (!(PropFlags & TRailProp::NoRoadbed)) {
        const bool bridge = BothJointsAre(*this, 2);
        const double in = bridge ? sw : sw / 1.1;
        const double top = bridge ? sw : sw / 1.75;
        for (const TRailAccessory *record : RoadbedProfiles(*this)) {
            std::vector<QPointF> nodes;
            if (record) {
                for (const TCoord &p : record->Points)
                    nodes.emplace_back(r + p.X, p.Y);
            } else {
                nodes = {{r - in, -pg / 6}, {r - top, pg / 6}, {r + top, pg / 6}, {r + in, -pg / 6}, {r - in, -pg / 6}};
            }
            TSceneRevolutionSolid *bed = AddSweptChild(solid, nodes);
            bed->Normals = nsFlat;
            ApplyRoadbedMaterial(context, bed->Mat(), *this, record);
            bed->Position.setY(float((-pg / 6 + sh / 2) * 0.01));
            ApplyHelix(*this, *bed);
        }
    }

    if (context.TrainRunningMode && BothJointsAre(*this, 1)) {
        const float k = 1.15f;
        static constexpr double Tube[][2] = {
            {0, 3.78},        {-1 / 4.75, 3.75}, {-1 / 2.5, 3.65}, {-1 / 1.85, 3.5}, {-1 / 1.5, 3.25}, {-1 / 1.25, 2.5},
            {-1 / 1.2, 2},    {-1 / 1.2, 1.5},   {-1 / 1.3, -1.0 / 6}, {1 / 1.3, -1.0 / 6}, {1 / 1.2, 1.5}, {1 / 1.2, 2},
            {1 / 1.25, 2.5},  {1 / 1.5, 3.25},   {1 / 1.85, 3.5},  {1 / 2.5, 3.65},  {1 / 4.75, 3.75}, {0, 3.78},
        };
        std::vector<QPointF> nodes;
        for (const auto &n : Tube)
            nodes.emplace_back(r + k * sw * n[0], g * k * n[1]);
        TSceneRevolutionSolid *tube = AddSweptChild(solid, nodes);
        tube->Normals = nsFlat;
        tube->Mat().Front.Diffuse = Grey70;
        tube->Mat().Back().Diffuse = Grey70;
        tube->Position.setY(float((-pg / 6 - sh - 1) * 0.01));
        tube->Hint = HintTunnel3D();
        ApplyHelix(*this, *tube);
    }

    // Rails, inner then outer: a copper body and a thin silver head 0.9 mm under the body's top.
    const double inner = r - g / 2;
    const double outer = r + g / 2;
    const struct {
        double BodyFrom, BodyTo, HeadFrom, HeadTo;
    } rails[2] = {{inner - rw, inner, inner - 0.9 * rw, inner - 0.1 * rw}, {outer, outer + rw, outer + 0.1 * rw, outer + 0.9 * rw}};
    for (const auto &rail : rails) {
        TSceneRevolutionSolid *body =
            AddSweptChild(solid, {{rail.BodyFrom, 0}, {rail.BodyFrom, rh}, {rail.BodyTo, rh}, {rail.BodyTo, 0}});
        SetColours(body, Copper, White, 125);
        body->Position.setY(0.01f);
        ApplyHelix(*this, *body);
        TSceneRevolutionSolid *head = AddHead(solid, rail.HeadFrom, rail.HeadTo);
        SetColours(head, Silver, White, 125);
        head->Position.setY(float((rh + 0.9) * 0.01));
        ApplyHelix(*this, *head);
    }

    if (Metrics.HasCenterRail == 1) {
        const double o = -Metrics.TrackOffset;
        double from = r - rw / 2, to = r + rw / 2;
        if (o > 0) {
            from = r + o;
            to = r + o + rw;
        } else if (o < 0) {
            from = r + o - rw;
            to = r + o;
        }
        const bool blackened = PropFlags & TRailProp::BCR;
        TSceneRevolutionSolid *body = AddSweptChild(solid, {{from, 0}, {from, rh}, {to, rh}, {to, 0}});
        if (blackened)
            SetColours(body, Grey20, Grey50, 50);
        else
            SetColours(body, Copper, White, 125);
        body->Position.setY(0.01f);
        ApplyHelix(*this, *body);
        if (!blackened) {
            double headFrom = r - 0.4 * rw, headTo = r + 0.4 * rw;
            if (Metrics.TrackOffset > 0) {
                headFrom = r + o - 0.9 * rw;
                headTo = r + o - 0.1 * rw;
            } else if (Metrics.TrackOffset < 0) {
                headFrom = r + o + 0.1 * rw;
                headTo = r + o + 0.9 * rw;
            }
            TSceneRevolutionSolid *head = AddHead(solid, headFrom, headTo);
            head->Mat().Front.Diffuse = Silver;
            head->Position.setY(float((rh + 0.9) * 0.01));
            ApplyHelix(*this, *head);
        }
    }

    const QVector4D routeColour = WinColorToVector(Settings.TurnoutRoutes3DColor);
    TSceneRevolutionSolid *mark =
        AddSweptChild(solid, {{r - g / 6, 0}, {r - g / 6, 0.95 * rh}, {r + g / 6, 0.95 * rh}, {r + g / 6, 0}});
    mark->Hint = HintRoute3D();
    mark->Tag = ownerTag;
    mark->Visible = false;
    mark->Mat().Front.Diffuse = routeColour;
    mark->Mat().Front.Emission = routeColour;
    mark->Position.setY(0.01f);
    ApplyHelix(*this, *mark);

    if (!(PropFlags & TRailProp::Easement)) {
        const double s = Hand == 1 ? 1 : -1;
        const double ar = a / RadToDeg;
        for (int end = 0; end < 2; ++end) {
            auto *sep = solid->AddNewChild<TSceneCube>();
            sep->CubeWidth = float((g - 2) * 0.01);
            sep->CubeHeight = float(2 * rh * 0.01);
            sep->CubeDepth = float(sd * 0.01);
            sep->Mat().Front.Diffuse = Red;
            sep->Hint = HintSeparator3D();
            sep->Visible = Settings.ShowSeparators3D;
            if (end == 0) {
                sep->Position = QVector3D(float(s * r * 0.01), float((1 - dz / 2) * 0.01), 0);
            } else {
                sep->Position = QVector3D(float(s * r * std::cos(ar) * 0.01), float((1 + dz / 2) * 0.01),
                                          float(-r * std::sin(ar) * 0.01));
                sep->SetTurnAngle(float(Hand == 1 ? a : -a));
            }
        }
    }

    if (Metrics.SleeperOption >= 0 && !(PropFlags & TRailProp::NoSleepers))
        BuildSleepers3D(*this, solid, SleeperColour3D(*this));

    BuildEndStructures3D(context, *this, parent, supports, float(sw * 1.75), false);
    BuildAccessories3D(context, *this, parent, solid->Position.y() + 0.01f);
    solid->AddNewChild<TSceneCube>()->Parts = 0;
    return solid;
}

// One sleeper per 2.6 sleeper depths of arc, as in the plan view, the first half a pitch from joint
// 0; on a grade each sits at its own height and tilts with the track.
void BuildSleepers3D(TCurvedRail &piece, TSceneObject *pieceSolid, TColor colour)
{
    using CurvedRail3DImpl::RadToDeg;
    const TRailMetrics &m = piece.Metrics;
    const double sh = m.SleeperHeight;
    const double sd = m.SleeperDepth;
    if (!(sh > 0) || !(sd > 0))
        return;
    const double r = piece.Radius;
    // A count from an absurd radius or angle: no sleepers below 0, at most MaxSleepers3D.
    const int32_t n = std::clamp(DRound(r * piece.Angle / RadToDeg / (sd * 2.6)), 0, MaxSleepers3D);
    SleeperCount3D += n;
    if (n == 0)
        return;
    const float dz = float(piece.Joints.at(1).Z) - float(piece.Joints.at(0).Z);
    const float h = -float(piece.Angle / n / RadToDeg) * piece.TurnSign;
    const float step = dz / float(n) * 0.01f;
    float o = h / 2 + float(piece.PhaseOffset);
    float y = float((sh / 2 - dz / 2) * 0.01) + step / 2;
    float pitch = 0;
    if (dz != 0) {
        const double l = piece.GetLength();
        pitch = float(piece.TurnSign * std::acos(l / std::sqrt(l * l + double(dz) * dz)) * RadToDeg);
        if (dz < 0)
            pitch = -pitch;
    }
    const QVector4D diffuse = SleeperDiffuse(piece, colour);
    for (int32_t i = 0; i < n; ++i) {
        auto *tie = pieceSolid->AddNewChild<TSceneCube>();
        tie->Hint = HintSleeper3D();
        tie->CubeHeight = float(sh * 0.01);
        tie->CubeWidth = float(m.SleeperWidth * 0.01);
        tie->CubeDepth = float(sd * 0.01);
        tie->Position = QVector3D(float(std::sin(o) * r * 0.01), y, float(std::cos(o) * r * 0.01));
        tie->SetTurnAngle(float(o * RadToDeg - 90));
        if (pitch != 0)
            tie->SetPitchAngle(pitch);
        tie->Mat().Front.Diffuse = diffuse;
        tie->Parts = uint8_t(tie->Parts & ~cpBottom);
        tie->Visible = Settings.ShowSleepers3D;
        o += h;
        y += step;
    }
}
