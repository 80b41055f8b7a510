/** @file curved_rail_3d.cpp The 3D model of a curved piece over its curved course: every long part is
 *  a revolution solid swept about the arc's centre (a helix on a grade), children of one piece solid
 *  placed at the centre; separators and sleepers are boxes. */
#include "track/curved_rail.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/check.h"
#include "foundation/numbers.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "track/plain_piece_3d.h"
#include "track/rail_3d.h"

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

namespace CurvedRail3DImpl {

// A curved course: the holder is the piece solid placed at the arc's centre, every long part a child
// solid with its sweep, climbing with the piece on a grade.
class TCurvedCourse3D final : public TPieceCourse3D {
public:
    explicit TCurvedCourse3D(TCurvedRail &piece) : TPieceCourse3D(piece), Piece(piece) { CentreHeadShines = false; }

    TSceneObject *MakeHolder(TSceneObject *parent) override
    {
        const TJunctionPoint &j0 = Piece.Joints.at(0);
        const double a = Piece.Angle;
        Solid = parent->AddNewChild<TSceneRevolutionSolid>();
        Solid->Parts |= rspStartPolygon | rspStopPolygon;
        if (Piece.Hand == 1) {
            Solid->StartAngle = 0;
            Solid->StopAngle = float(a);
        } else {
            Solid->StartAngle = float(180 - a);
            Solid->StopAngle = 180;
        }
        Solid->SetTurnAngle(float(90 - j0.Direction));
        Solid->Position = QVector3D(float(Piece.CenterX * 0.01), float(pg / 4 * 0.01), float(Piece.CenterY * 0.01));

        // The slice count is kept as the piece data gives it (512 per turn, finer on a grade), but it
        // only caps the mesh: the scene layer divides each sweep by a chord tolerance and the helix
        // rise (TSceneRevolutionSolid::SegmentCount), so a ramp gets tens of segments, not tens of
        // thousands, with the same shape within that tolerance.
        if (dz == 0) {
            Solid->Position.setY(Solid->Position.y() + float(j0.Z * 0.01));
            const double bySweep = std::min(360 / a, double(MaxRevolutionSlices));
            Solid->SetSlices(std::max(BaseSlices, DRound(bySweep)));
        } else {
            Solid->Position.setY(Solid->Position.y() + float((dz / 2 + j0.Z) * 0.01));
            const float grade = std::abs(dz / float(Piece.GetLength()) * 100);
            const double tenths = std::min(double(DRound(double(grade) * 10)), double(MaxRevolutionSlices));
            if (tenths > 0) // 0 (or a grade too steep to count) leaves the slice count as it is
                Solid->SetSlices(int(std::min(tenths * BaseSlices, double(MaxRevolutionSlices))));
        }
        return Solid;
    }

    TSceneSolid *AddRoadbed(const TRailAccessory *record, double topHalf, double bottomHalf) override
    {
        std::vector<QPointF> nodes;
        if (record) {
            for (const TCoord &p : record->Points)
                nodes.emplace_back(r + p.X, p.Y);
        } else {
            nodes = {{r - bottomHalf, -pg / 6}, {r - topHalf, pg / 6}, {r + topHalf, pg / 6}, {r + bottomHalf, -pg / 6},
                     {r - bottomHalf, -pg / 6}};
        }
        TSceneRevolutionSolid *bed = AddSwept(nodes, float((-pg / 6 + sh / 2) * 0.01));
        bed->Normals = nsFlat;
        return bed;
    }

    // Swept from the top of the profile round to the top again.
    TSceneSolid *AddTunnelTube(const std::vector<QPointF> &profile) override
    {
        const auto top = std::max_element(profile.begin(), profile.end(),
                                          [](const QPointF &p, const QPointF &q) { return p.y() < q.y(); });
        std::vector<QPointF> nodes;
        for (auto it = top; it != profile.end(); ++it)
            nodes.emplace_back(r + it->x(), it->y());
        for (auto it = profile.begin(); it != top + 1; ++it)
            nodes.emplace_back(r + it->x(), it->y());
        TSceneRevolutionSolid *tube = AddSwept(nodes, float((-pg / 6 - sh - 1) * 0.01));
        tube->Normals = nsFlat;
        return tube;
    }

    // Rail 0 is the inner one, rail 1 the outer.
    TSceneSolid *AddRailBody(int side) override
    {
        const double inner = r - g / 2;
        const double outer = r + g / 2;
        return side == 0 ? AddBar(inner - rw, inner, rh, 0.01f) : AddBar(outer, outer + rw, rh, 0.01f);
    }

    // The head lies 0.9 mm under the top of the body's profile, which stands 1 mm higher.
    TSceneSolid *AddRailHead(int side) override
    {
        const double inner = r - g / 2;
        const double outer = r + g / 2;
        return side == 0 ? AddHead(inner - 0.9 * rw, inner - 0.1 * rw) : AddHead(outer + 0.1 * rw, outer + 0.9 * rw);
    }

    TSceneSolid *AddCentreRailBody() override
    {
        const double o = -Piece.Metrics.TrackOffset;
        double from = r - rw / 2, to = r + rw / 2;
        if (o > 0) {
            from = r + o;
            to = r + o + rw;
        } else if (o < 0) {
            from = r + o - rw;
            to = r + o;
        }
        return AddBar(from, to, rh, 0.01f);
    }

    TSceneSolid *AddCentreRailHead() override
    {
        const double offset = Piece.Metrics.TrackOffset;
        const double o = -offset;
        double from = r - 0.4 * rw, to = r + 0.4 * rw;
        if (offset > 0) {
            from = r + o - 0.9 * rw;
            to = r + o - 0.1 * rw;
        } else if (offset < 0) {
            from = r + o + 0.1 * rw;
            to = r + o + 0.9 * rw;
        }
        return AddHead(from, to);
    }

    TSceneSolid *AddRouteMark() override { return AddBar(r - g / 6, r + g / 6, 0.95 * rh, 0.01f); }

    void PlaceSeparator(int end, TSceneCube &separator) const override
    {
        const double s = Piece.Hand == 1 ? 1 : -1;
        const double a = Piece.Angle;
        const double ar = a / RadToDeg;
        if (end == 0) {
            separator.Position = QVector3D(float(s * r * 0.01), float((1 - dz / 2) * 0.01), 0);
        } else {
            separator.Position = QVector3D(float(s * r * std::cos(ar) * 0.01), float((1 + dz / 2) * 0.01),
                                           float(-r * std::sin(ar) * 0.01));
            separator.SetTurnAngle(float(Piece.Hand == 1 ? a : -a));
        }
    }

    // One sleeper per 2.6 sleeper depths of arc, as in the plan view, the first half a pitch from joint
    // 0; on a grade each sits at its own height and tilts with the track.
    void BuildSleepers(TColor colour) override
    {
        const double sd = Piece.Metrics.SleeperDepth;
        const int32_t n = ClaimSleepers3D(DRound(r * Piece.Angle / RadToDeg / (sd * 2.6)));
        if (n == 0)
            return;
        const float h = -float(Piece.Angle / n / RadToDeg) * Piece.TurnSign;
        const float step = dz / float(n) * 0.01f;
        float o = h / 2 + float(Piece.PhaseOffset);
        float y = float((sh / 2 - dz / 2) * 0.01) + step / 2;
        float pitch = 0;
        if (dz != 0) {
            const double l = Piece.GetLength();
            pitch = float(Piece.TurnSign * std::acos(l / std::sqrt(l * l + double(dz) * dz)) * RadToDeg);
            if (dz < 0)
                pitch = -pitch;
        }
        const QVector4D diffuse = SleeperDiffuse(Piece, colour);
        for (int32_t i = 0; i < n; ++i) {
            TSceneCube *tie = AddSleeper3D(Solid, Piece.Metrics, diffuse);
            tie->Position = QVector3D(float(std::sin(o) * r * 0.01), y, float(std::cos(o) * r * 0.01));
            tie->SetTurnAngle(float(o * RadToDeg - 90));
            if (pitch != 0)
                tie->SetPitchAngle(pitch);
            o += h;
            y += step;
        }
    }

    float AccessoryHeight() const override { return Solid->Position.y() + 0.01f; }

private:
    // A child solid of the nodes (plan mm) at the height (scene units) with the piece's climb.
    TSceneRevolutionSolid *AddSwept(const std::vector<QPointF> &nodesMm, float y)
    {
        TSceneRevolutionSolid *solid = AddSweptChild(Solid, nodesMm);
        solid->Position.setY(y);
        ApplyHelix(Piece, *solid);
        return solid;
    }

    // A bar from `from` to `to` across and `height` up (mm).
    TSceneRevolutionSolid *AddBar(double from, double to, double height, float y)
    {
        return AddSwept({{from, 0}, {from, height}, {to, height}, {to, 0}}, y);
    }

    // A thin head strip from `from` to `to`, 0.2 mm high (mm), on top of a rail.
    TSceneRevolutionSolid *AddHead(double from, double to)
    {
        return AddSwept({{from, 0}, {from, 0.2}, {to, 0.2}, {to, 0}}, float((rh + 0.9) * 0.01));
    }

    TCurvedRail &Piece;
    TSceneRevolutionSolid *Solid = nullptr;
    const double r = Piece.Radius;
    const float dz = float(Piece.Joints.at(1).Z) - float(Piece.Joints.at(0).Z);
};

} // namespace CurvedRail3DImpl

TSceneObject *TCurvedRail::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag)
{
    KAVRO_CHECK(parent, "curved piece built without a parent object");
    if (Angle < 0.001)
        return nullptr;
    CurvedRail3DImpl::TCurvedCourse3D course(*this);
    return BuildPlainPiece3D(context, *this, course, parent, supports, ownerTag);
}
