#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/scene3d/scene_solids.h"

namespace Scene3dSolidsTest {

constexpr double Pi = std::numbers::pi;

// Sums triangle areas by the way their normals face: start cap (−Z), stop cap (+Z), walls.
struct TFaceAreas {
    double Start = 0, Stop = 0, Walls = 0;
};

TFaceAreas AreasByFacing(const TMeshData &mesh)
{
    TFaceAreas areas;
    for (std::size_t i = 0; i < mesh.Positions.size(); i += 3) {
        const QVector3D cross = QVector3D::crossProduct(mesh.Positions[i + 1] - mesh.Positions[i],
                                                        mesh.Positions[i + 2] - mesh.Positions[i]);
        const double area = cross.length() / 2.0;
        const float nz = mesh.Normals[i].z();
        (nz < -0.5f ? areas.Start : nz > 0.5f ? areas.Stop : areas.Walls) += area;
    }
    return areas;
}

// A rail-body profile run clockwise (up the inner side, across the top, down the outer side).
std::vector<QPointF> RailProfile(double r)
{
    return {{r, 0}, {r, 0.03}, {r + 0.05, 0.03}, {r + 0.05, 0}};
}

// Largest distance of the mesh of a flat radial profile (r1..r2 at height 0) swept as a helix from
// its true surface y = p·a (a in radians from angle 0, p the climb per radian), sampled at the
// triangles' corners, edge middles and centroids; the outer edge's chord sag counts as well.
double HelixDeviation(const TMeshData &mesh, double r2, double p)
{
    double worst = 0;
    for (std::size_t i = 0; i < mesh.Positions.size(); i += 3) {
        const QVector3D a = mesh.Positions[i], b = mesh.Positions[i + 1], c = mesh.Positions[i + 2];
        for (const QVector3D &q : {a, b, c, (a + b) / 2, (b + c) / 2, (a + c) / 2, (a + b + c) / 3}) {
            const double r = std::hypot(q.x(), q.z());
            const double angle = std::atan2(-double(q.z()), double(q.x()));
            const double vertical = std::abs(q.y() - p * angle);
            worst = std::max(worst, vertical * r / std::sqrt(r * r + p * p));
        }
        for (const auto &[u, v] : {std::pair{a, b}, std::pair{b, c}, std::pair{a, c}}) {
            if (std::abs(std::hypot(u.x(), u.z()) - r2) < 1e-4 && std::abs(std::hypot(v.x(), v.z()) - r2) < 1e-4) {
                const QVector3D m = (u + v) / 2;
                worst = std::max(worst, r2 - std::hypot(m.x(), m.z()));
            }
        }
    }
    return worst;
}


// Caps fill the outer contour minus the hole, whichever way the hole runs; the hole's walls face
// into the hole; an inward solid turns everything round.
TEST(TSceneExtrusionSolid, CapsWithAHole)
{
    for (const bool holeClockwise : {false, true}) {
        for (const TNormalDirection direction : {ndOutside, ndInside}) {
            SCOPED_TRACE(testing::Message() << "hole clockwise " << holeClockwise << ", direction " << int(direction));
            TSceneExtrusionSolid solid;
            solid.AddContour() = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
            TContour2D hole = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            if (holeClockwise)
                std::reverse(hole.begin(), hole.end());
            solid.Contours.push_back(hole);
            solid.Height = 0.5f;
            solid.Parts = espOutside | espStartPolygon | espStopPolygon;
            solid.NormalDirection = direction;
            TMeshData mesh;
            solid.BuildMesh(mesh);
            const TFaceAreas areas = AreasByFacing(mesh);
            const bool out = direction == ndOutside;
            EXPECT_NEAR(out ? areas.Start : areas.Stop, 16 - 4, 1e-5); // the cap at z = 0
            EXPECT_NEAR(out ? areas.Stop : areas.Start, 16 - 4, 1e-5);
            EXPECT_NEAR(areas.Walls, (16 + 8) * 0.5, 1e-5);
            for (std::size_t i = 0; i < mesh.Positions.size(); i += 3) {
                const QVector3D centroid = (mesh.Positions[i] + mesh.Positions[i + 1] + mesh.Positions[i + 2]) / 3;
                const QVector3D &n = mesh.Normals[i];
                if (std::abs(n.z()) > 0.5f) {
                    EXPECT_EQ(n.z() > 0, (centroid.z() > 0.25f) == out);
                    continue;
                }
                const bool holeWall = std::abs(centroid.x()) < 1.01f && std::abs(centroid.y()) < 1.01f;
                const float outward = centroid.x() * n.x() + centroid.y() * n.y();
                EXPECT_EQ(outward > 0, holeWall != out) << "wall at " << centroid.x() << ", " << centroid.y();
            }
        }
    }
}

TEST(TSceneExtrusionSolid, RunsFromZeroToHeightAlongPlusZ)
{
    for (const float height : {2.0f, -2.0f}) {
        SCOPED_TRACE(height);
        TSceneExtrusionSolid solid; // a concave outline
        solid.AddContour() = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}};
        solid.Height = height;
        solid.Parts |= espStopPolygon;
        TMeshData mesh;
        solid.BuildMesh(mesh);
        const TSceneBounds bounds = mesh.Bounds();
        EXPECT_FLOAT_EQ(bounds.Min.z(), std::min(0.0f, height));
        EXPECT_FLOAT_EQ(bounds.Max.z(), std::max(0.0f, height));
        const TFaceAreas areas = AreasByFacing(mesh);
        EXPECT_NEAR(height > 0 ? areas.Stop : areas.Start, 4, 1e-5); // the stop cap faces away from the solid
        EXPECT_NEAR(areas.Walls, 10 * 2, 1e-5);
    }
}

TEST(TSceneRevolutionSolid, SegmentCountFollowsTheToleranceNotTheSliceFigure)
{
    struct Case {
        const char *name;
        std::vector<QPointF> nodes;
        float start, stop;
        int slices;
        int expected;
    } const cases[] = {
        // 2·acos(1 − 0.0005 / 5.05) = 0.02814 rad per segment; 30° = 0.5236 rad gives 18.6 → 19.
        {"flat curve asking for 512 slices", RailProfile(5), 0, 30, 512, 19},
        {"short flat curve asking for 720 slices", RailProfile(5), 0, 0.5f, 720, 1},
        {"hexagon of 6 slices keeps its facets", {{1, 1}, {1, 0}}, 0, 360, 6, 6},
        {"no sweep", RailProfile(5), 30, 30, 512, 0},
        {"reversed sweep", RailProfile(5), 30, 0, 512, 19},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSceneRevolutionSolid solid;
        solid.Nodes = c.nodes;
        solid.StartAngle = c.start;
        solid.StopAngle = c.stop;
        solid.SetSlices(c.slices);
        EXPECT_EQ(solid.SegmentCount(), c.expected);
        TMeshData mesh;
        solid.BuildMesh(mesh);
        EXPECT_EQ(mesh.TriangleCount(), std::size_t(c.expected) * 2 * (c.nodes.size() - 1));
    }
}

// On a steep helix the quads twist: more segments are needed than the chord alone asks for, and the
// mesh then stays within the tolerance of the true surface, without being needlessly fine.
TEST(TSceneRevolutionSolid, MeshStaysWithinToleranceOnAHelix)
{
    struct Case {
        float rise; // per turn
        int slices;
    } const cases[] = {{0, 512}, {1.2f, 25600}, {36, 1000000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rise);
        TSceneRevolutionSolid solid;
        solid.Nodes = {{4.6, 0}, {5.4, 0}};
        solid.StopAngle = 30;
        solid.YOffsetPerTurn = c.rise;
        solid.SetSlices(c.slices);
        TMeshData mesh;
        solid.BuildMesh(mesh);
        const int segments = solid.SegmentCount();
        EXPECT_LT(segments, c.slices * 30 / 360);
        const double deviation = HelixDeviation(mesh, 5.4, c.rise / (2 * Pi));
        EXPECT_LE(deviation, RevolutionChordTolerance * 1.01);
        EXPECT_GE(deviation, RevolutionChordTolerance * 0.5) << segments << " segments";
    }
}

// A curved piece of 30 degrees climbing 0.1 scene units from 0.45 to 0.55, built both ways its hand
// allows: the solid starts at joint 0's height and reaches joint 1's at the other end.
TEST(TSceneRevolutionSolid, HelixEndHeightsOfBothHands)
{
    const float a = 30, dz = 0.1f, mid = 0.5f, r = 5;
    for (const int hand : {1, 0}) {
        SCOPED_TRACE(hand);
        TSceneRevolutionSolid solid;
        solid.Nodes = RailProfile(r);
        solid.Parts = rspStartPolygon | rspStopPolygon;
        solid.Position.setY(mid);
        if (hand == 1) {
            solid.StartAngle = 0;
            solid.StopAngle = a;
            solid.YOffsetPerTurn = 360 / a * dz;
            solid.Position.setY(solid.Position.y() - dz / 2);
        } else {
            solid.StartAngle = 180 - a - 180 + a / 2;
            solid.StopAngle = 180 - 180 + a / 2;
            solid.YOffsetPerTurn = -360 / a * dz;
            solid.SetTurnAngle(180 - a / 2);
        }
        TMeshData mesh;
        solid.BuildMesh(mesh);
        ASSERT_GT(mesh.TriangleCount(), 0u);
        // Joint 0 lies at piece angle 0 (hand 1) or 180 (hand 0), joint 1 at 30 or 150.
        const double joint0 = hand == 1 ? 0 : 180, joint1 = hand == 1 ? a : 180 - a;
        const QMatrix4x4 m = solid.LocalMatrix();
        for (std::size_t i = 0; i < mesh.Positions.size(); ++i) {
            const QVector3D p = m.map(mesh.Positions[i]);
            const double angle = std::atan2(-double(p.z()), double(p.x())) * 180 / Pi;
            const double profileY = mesh.TexCoords[i].y(); // caps carry the profile point as (r, y)
            const bool atJoint0 = std::abs(std::remainder(angle - joint0, 360.0)) < 1e-3;
            const bool atJoint1 = std::abs(std::remainder(angle - joint1, 360.0)) < 1e-3;
            ASSERT_TRUE(atJoint0 || atJoint1) << angle;
            EXPECT_NEAR(p.y(), (atJoint0 ? mid - dz / 2 : mid + dz / 2) + profileY, 1e-5);
        }
        const TSceneBounds bounds = solid.LocalBounds();
        EXPECT_NEAR(bounds.Max.y() - bounds.Min.y(), dz + 0.03f, 1e-5);
    }
}

// Faces lie left of the profile's run: a clockwise rail profile faces out, a counter-clockwise
// tube profile faces in. Caps fill the profile.
TEST(TSceneRevolutionSolid, FacesLieLeftOfTheProfileRun)
{
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        TSceneRevolutionSolid solid;
        solid.Nodes = RailProfile(5);
        if (reversed)
            std::reverse(solid.Nodes.begin(), solid.Nodes.end());
        solid.StopAngle = 90;
        solid.SetSlices(512);
        solid.Normals = nsFlat;
        TMeshData mesh;
        solid.BuildMesh(mesh);
        for (std::size_t i = 0; i < mesh.Positions.size(); i += 3) {
            const QVector3D centroid = (mesh.Positions[i] + mesh.Positions[i + 1] + mesh.Positions[i + 2]) / 3;
            const QVector3D radial = QVector3D(centroid.x(), 0, centroid.z()).normalized();
            const double r = std::hypot(centroid.x(), centroid.z());
            const QVector3D &n = mesh.Normals[i];
            // Out of the rail: up on the top, towards the axis on the inner side, away on the outer.
            const float outward = centroid.y() > 0.029f ? n.y() : r < 5.01 ? -QVector3D::dotProduct(n, radial)
                                                                          : QVector3D::dotProduct(n, radial);
            EXPECT_GT(reversed ? -outward : outward, 0.99f);
        }
        solid.Parts = rspStartPolygon | rspStopPolygon;
        mesh.Clear();
        solid.BuildMesh(mesh);
        EXPECT_NEAR(mesh.Area(), 2 * 0.05 * 0.03, 1e-6);
    }
}

TEST(TSceneRevolutionSolid, BoundsOfAQuarterSweep)
{
    TSceneRevolutionSolid solid;
    solid.Nodes = {{4, 0}, {4, 1}, {5, 1}, {5, 0}};
    solid.StartAngle = 0;
    solid.StopAngle = 90;
    const TSceneBounds bounds = solid.LocalBounds();
    EXPECT_NEAR(bounds.Min.x(), 0, 1e-6);
    EXPECT_NEAR(bounds.Max.x(), 5, 1e-6);
    EXPECT_NEAR(bounds.Min.z(), -5, 1e-6);
    EXPECT_NEAR(bounds.Max.z(), 0, 1e-6);
    EXPECT_NEAR(bounds.Max.y(), 1, 1e-6);
}

} // namespace Scene3dSolidsTest

// The last outline's triangles are kept and handed out again only for exactly the same corners: an
// outline that differs in one corner, or that gains a hole, gets its own.
TEST(TessellateContours, HandsOutTheLastTrianglesOnlyForTheSameCorners)
{
    const TContour2D square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const TContour2D kite = {{0, 0}, {2, 0}, {3, 3}, {0, 2}};
    const TContour2D hole = {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}};
    const auto area = [](const std::vector<QPointF> &triangles) {
        double sum = 0;
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
            sum += ContourArea({triangles[i], triangles[i + 1], triangles[i + 2]});
        return sum;
    };
    const struct {
        std::vector<TContour2D> Contours;
        double Area;
    } cases[] = {
        {{square}, 4}, {{square}, 4}, {{kite}, 6}, {{square, hole}, 3}, {{square}, 4}, {{kite}, 6}, {{kite}, 6},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(area(TessellateContours(cases[i].Contours)), cases[i].Area, 1e-9);
    }
}
