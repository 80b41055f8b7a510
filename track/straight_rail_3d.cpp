/** @file straight_rail_3d.cpp The 3D model of a straight piece or buffer stop over its straight course:
 *  one holder placed at the middle of the piece and tilted to its grade, the long parts boxes and
 *  extruded profiles along it; and the straight sleeper rows. */
#include "track/straight_rail.h"

#include <cmath>
#include <numbers>

#include "platform/check.h"
#include "foundation/numbers.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "track/plain_piece_3d.h"
#include "track/rail_3d.h"

namespace StraightRail3DImpl {

constexpr double RadToDeg = 180 / std::numbers::pi;

// A straight course: a holder at the middle of the piece turned along it and tilted to its grade;
// every long part is a box or a profile extruded along the holder's Z axis over the whole length.
class TStraightCourse3D final : public TPieceCourse3D {
public:
    explicit TStraightCourse3D(TStraightRail &piece) : TPieceCourse3D(piece), Piece(piece) {}

    TSceneObject *MakeHolder(TSceneObject *parent) override
    {
        const TJunctionPoint &j0 = Piece.Joints.at(0);
        const TJunctionPoint &j1 = Piece.Joints.at(1);
        Holder = parent->AddNewChild<TSceneDummyCube>();
        Holder->Position = QVector3D(float((j0.X + std::cos(j1.Direction / RadToDeg) * l / 2) * 0.01),
                                     float((pg / 4 + 1) * 0.01),
                                     float((j0.Y + std::sin(j1.Direction / RadToDeg) * l / 2) * 0.01));
        Holder->SetTurnAngle(float(90 - j1.Direction));

        // The grade: the holder sits at mid height, its parts stretch to the sloped length and it
        // tilts about its cross axis.
        const float dz = float(j1.Z) - float(j0.Z);
        if (dz == 0) {
            Holder->Position.setY(Holder->Position.y() + float(j0.Z * 0.01));
        } else {
            const float s = dz > 0 ? 1.0f : -1.0f;
            Holder->Position.setY(Holder->Position.y() + float((dz / 2 + j0.Z) * 0.01));
            const float lf = float(l);
            const float h = std::sqrt(lf * lf + dz * dz);
            if (lf > 0) { // a piece of no length has no slope to follow
                Holder->Scale.setZ(h / lf);
                Holder->SetPitchAngle(float(s * std::acos(lf / h) * RadToDeg));
            }
        }
        return Holder;
    }

    // The contour is turned upside down by the roll, so the built-in one is wide at its first points.
    TSceneSolid *AddRoadbed(const TRailAccessory *record, double topHalf, double bottomHalf) override
    {
        auto *bed = Holder->AddNewChild<TSceneExtrusionSolid>();
        TContour2D &c = bed->AddContour();
        if (record) {
            for (const TCoord &p : record->Points)
                c.emplace_back(p.X * 0.01, -p.Y * 0.01);
        } else {
            c.emplace_back(-topHalf * 0.01, -pg / 6 * 0.01);
            c.emplace_back(topHalf * 0.01, -pg / 6 * 0.01);
            c.emplace_back(bottomHalf * 0.01, pg / 6 * 0.01);
            c.emplace_back(-bottomHalf * 0.01, pg / 6 * 0.01);
        }
        bed->Height = float(l * 0.01);
        bed->SetRollAngle(180);
        bed->Parts |= espStartPolygon | espStopPolygon;
        bed->Normals = nsFlat;
        bed->Position = QVector3D(0, float((-pg / 6 + sh / 2 - 1) * 0.01), float(-l / 2 * 0.01));
        return bed;
    }

    // The tube reaches a little past joint 1.
    TSceneSolid *AddTunnelTube(const std::vector<QPointF> &profile) override
    {
        auto *tube = Holder->AddNewChild<TSceneExtrusionSolid>();
        TContour2D &c = tube->AddContour();
        for (const QPointF &p : profile)
            c.emplace_back(p.x() * 0.01, p.y() * 0.01);
        tube->Height = float(l * 1.035 * 0.01);
        tube->Normals = nsFlat;
        tube->NormalDirection = ndInside;
        tube->Position = QVector3D(0, float((-pg / 6 - sh - 2) * 0.01), float(-l / 2 * 0.01));
        return tube;
    }

    TSceneSolid *AddRailBody(int side) override
    {
        return AddRunningBox(rw * 0.01, rh * 0.01, RailX(side), rh / 2 * 0.01);
    }

    TSceneSolid *AddRailHead(int side) override
    {
        return AddRunningBox(0.8 * rw * 0.01, 0.002, RailX(side), rh * 0.01);
    }

    TSceneSolid *AddCentreRailBody() override { return AddRunningBox(rw * 0.01, rh * 0.01, CentreRailX(), rh / 2 * 0.01); }

    TSceneSolid *AddCentreRailHead() override { return AddRunningBox(0.8 * rw * 0.01, 0.002, CentreRailX(), rh * 0.01); }

    TSceneSolid *AddRouteMark() override { return AddRunningBox(g / 3 * 0.01, 0.95 * rh * 0.01, 0, rh / 2 * 0.01); }

    void PlaceSeparator(int end, TSceneCube &separator) const override
    {
        separator.Position = QVector3D(0, 0, float((end == 0 ? -l / 2 : l / 2) * 0.01));
    }

    // Without a layout, about one sleeper per 2.6 sleeper depths, the end ones 1.3 depths from the ends;
    // a layout (given by a flexible piece to its easement sections) names count, first offset and pitch.
    void BuildSleepers(TColor colour) override
    {
        const double sd = Piece.Metrics.SleeperDepth;
        int32_t n = 0;
        double a = 0;
        double p = 0;
        double d = 1;
        const bool layout = Piece.SleeperLayout.size() >= 3;
        if (layout) {
            n = DRound(Piece.SleeperLayout[0]);
            a = Piece.SleeperLayout[1];
            d = Piece.StartJoint != 0 ? -1 : 1;
            p = Piece.SleeperLayout[2] * 0.01 * d;
        } else {
            n = DRound(l / (2.6 * sd));
            a = 1.3 * sd;
        }
        n = ClaimSleepers3D(n);
        double z = (-l / 2 + a) * 0.01 * d;
        if (!layout) {
            if (n == 1)
                z = 0;
            else
                p = (l - 2 * a) / (n - 1) * 0.01;
        }
        const QVector4D diffuse = SleeperDiffuse(Piece, colour);
        for (int32_t i = 0; i < n; ++i) {
            AddSleeper3D(Holder, Piece.Metrics, diffuse)->Position = QVector3D(0, float((sh / 2 - 1) * 0.01), float(z));
            z += p;
        }
    }

    float AccessoryHeight() const override { return Holder->Position.y(); }

private:
    // A box running the whole piece along local Z, open at the bottom (nothing shows from below).
    TSceneCube *AddRunningBox(double width, double height, double x, double y)
    {
        auto *box = Holder->AddNewChild<TSceneCube>();
        box->CubeWidth = float(width);
        box->CubeHeight = float(height);
        box->CubeDepth = float(l * 0.01);
        box->Parts = uint8_t(box->Parts & ~cpBottom);
        box->Position = QVector3D(float(x), float(y), 0);
        return box;
    }

    double RailX(int side) const { return (side == 0 ? -1.0 : 1.0) * ((g / 2 + rw / 2) * 0.01); }

    // The centre rail lies beside the axis by the track offset, on the side the start joint gives.
    double CentreRailX() const
    {
        const double offset = Piece.Metrics.TrackOffset;
        if (offset == 0)
            return 0;
        const double s = offset < 0 ? -1 : 1;
        return Piece.StartJoint == 1 ? (offset + s * rw / 2) * 0.01 : (-offset - s * rw / 2) * 0.01;
    }

    TStraightRail &Piece;
    TSceneObject *Holder = nullptr;
    const double l = Piece.Length;
};

} // namespace StraightRail3DImpl

TSceneObject *TStraightRail::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag)
{
    KAVRO_CHECK(parent, "straight piece built without a parent object");
    StraightRail3DImpl::TStraightCourse3D course(*this);
    return BuildPlainPiece3D(context, *this, course, parent, supports, ownerTag);
}
