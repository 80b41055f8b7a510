/** @file straight_path_3d.cpp The 3D model of a straight road over its straight course: a group at
 *  the middle of the road turned along it and tilted to its grade, a box for the band, a wider grey box
 *  under it for a bridge deck, and one box per marking or dash on the band's top (the group's local
 *  Y 0). The group runs along local Z from joint 0 (−L/2) to joint 1. */
#include "track/straight_path.h"

#include <algorithm>
#include <cmath>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "platform/scene3d/scene_shapes.h"
#include "track/road_markings.h"
#include "track/road_piece_3d.h"

namespace StraightPath3DImpl {

class TStraightRoadCourse3D final : public TRoadCourse3D {
public:
    explicit TStraightRoadCourse3D(const TStraightPath &road) : TRoadCourse3D(road), Road(road) {}

    TSceneObject *MakeHolder(TSceneObject *parent) override
    {
        const TJunctionPoint &j0 = Road.Joints.at(0);
        const TJunctionPoint &j1 = Road.Joints.at(1);
        const double rad = double(DegToRadFactor);
        Group = parent->AddNewChild<TSceneDummyCube>();
        Group->Position = QVector3D(float(j0.X + std::cos(j1.Direction * rad) * l / 2) * 0.01f, float(h / 2 * 0.01),
                                    float(j0.Y + std::sin(j1.Direction * rad) * l / 2) * 0.01f);
        Group->SetTurnAngle(float(90 - j1.Direction));

        // The grade: the group sits at mid height, stretches to the sloped length and tilts about its
        // cross axis, markings and all. A road of no length has no slope to follow.
        const float dz = float(j1.Z) - float(j0.Z);
        if (dz == 0) {
            Group->Position.setY(Group->Position.y() + float(j0.Z * 0.01));
        } else {
            Group->Position.setY(Group->Position.y() + float((j0.Z + dz / 2) * 0.01));
            if (l > 0) {
                const double sloped = std::hypot(double(dz), l);
                Group->Scale.setZ(float(sloped / l));
                const double pitch = std::acos(l / sloped) / rad;
                Group->SetPitchAngle(float(dz > 0 ? pitch : -pitch));
            }
        }
        return Group;
    }

    TSceneSolid *AddBand() override
    {
        auto *band = Group->AddNewChild<TSceneCube>();
        band->CubeHeight = float(h * 0.01);
        band->CubeWidth = float(w * 0.01);
        band->CubeDepth = float(l * 0.01);
        band->Position.setY(float(-h / 2 * 0.01));
        return band;
    }

    TSceneSolid *AddDeck() override
    {
        auto *deck = Group->AddNewChild<TSceneCube>();
        deck->CubeHeight = float(2.5 * h * 0.01);
        deck->CubeWidth = float((w + 2 * g / 3) * 0.01);
        deck->CubeDepth = float(l * 0.01);
        deck->Position.setY(float(-(h / 1.5 + h) * 0.01));
        return deck;
    }

    TSceneSolid *AddStripe(const TRailAccessory &record, const TRoadMarking &marking, double thickness) override
    {
        return AddMarkingBox(record, marking, thickness, l, 0);
    }

    // Spaced as in the plan view, counted from joint 0 whichever joint is the start.
    std::vector<TSceneSolid *> AddDashes(const TRailAccessory &record, const TRoadMarking &marking, double thickness) override
    {
        const double period = marking.Dash + marking.Gap;
        const int32_t n = RoadDashCount(l, period);
        const double e = n >= 2 ? (l - period) / (n - 1) : 0;
        std::vector<TSceneSolid *> dashes;
        dashes.reserve(size_t(std::max(n, 0)));
        double a = period / 2;
        for (int32_t i = 0; i < n; ++i) {
            dashes.push_back(AddMarkingBox(record, marking, thickness, marking.Dash, a - l / 2));
            a += e;
        }
        return dashes;
    }

    float AccessoryHeight() const override { return Group->Position.y(); }

private:
    // A marking box `depth` long centred `z` from the middle along the road. Offsets are stored for the
    // start joint; the group's X axis points to the right of joint 0 → 1.
    TSceneCube *AddMarkingBox(const TRailAccessory &record, const TRoadMarking &marking, double thickness, double depth,
                              double z)
    {
        const double side = Road.StartJoint == 1 ? 1 : -1;
        auto *box = Group->AddNewChild<TSceneCube>();
        box->CubeHeight = float(thickness * 0.01);
        box->CubeDepth = float(depth * 0.01);
        box->CubeWidth = float(std::fabs(marking.Width) * 0.01);
        box->Position = QVector3D(float(side * marking.Offset * 0.01), float((record.Elevation + thickness / 2) * 0.01),
                                  float(z * 0.01));
        return box;
    }

    const TStraightPath &Road;
    TSceneObject *Group = nullptr;
    const double l = Road.Length;
};

} // namespace StraightPath3DImpl

TSceneObject *TStraightPath::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t)
{
    KAVRO_CHECK(parent, "straight road built without a parent object");
    StraightPath3DImpl::TStraightRoadCourse3D course(*this);
    return BuildRoadPiece3D(context, *this, course, parent, supports);
}
