/*
 * Builds one small object of each kind from a shared table and checks the triangles it produces:
 * their number, extent, winding and normals. Each row knows how to make its object, so the
 * counting test and the facing test run over the same shapes. The remaining tests cover a concave
 * polygon, the clamping of counts and steps, colour conversion, and the merging of one mesh into
 * another through a matrix.
 */
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"

namespace Scene3dShapesTest {

// Each call of make yields a fresh object, so a test cannot disturb another one's shape. A row
// with 0 triangles expects invalid bounds, and its min and max are then not compared.
struct Case {
    const char *name;
    std::function<std::unique_ptr<TSceneObject>()> make;
    std::size_t triangles;
    QVector3D min, max;
};

// The compiler cannot deduce T from a lambda passed as std::function, so callers name it. The
// set-up sees the concrete type before the object is returned as its base.
template <class T>
std::unique_ptr<TSceneObject> Make(const std::function<void(T &)> &setUp)
{
    auto object = std::make_unique<T>();
    setUp(*object);
    return object;
}

void ExpectNear(const QVector3D &actual, const QVector3D &expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.z(), expected.z(), tolerance);
}

std::vector<Case> Cases()
{
    // Counts are worked out by hand. A quad gives two triangles, but one that shrinks to a point
    // at a tip, pole or centre gives one. The sphere's 16 stacks are thus 14 · 2 + 2 · 1 = 30
    // triangles per slice, or 2 · 15. The disk's two loops give 1 + 2 = 3 per slice, while the
    // ring has no centre point and gives 4.
    return {
        {"cube", [] { return Make<TSceneCube>([](TSceneCube &c) { c.CubeWidth = 1; c.CubeHeight = 2; c.CubeDepth = 3; }); },
         12, {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}},
        {"cube without bottom", [] { return Make<TSceneCube>([](TSceneCube &c) { c.Parts &= uint8_t(~cpBottom); }); },
         10, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cylinder", [] { return Make<TSceneCylinder>([](TSceneCylinder &c) { c.BottomRadius = 1; c.TopRadius = 0.5f; c.Height = 2; c.SetStacks(2); }); },
         16 * 2 * 2 + 16 + 16, {-1, -1, -1}, {1, 1, 1}},
        {"cone", [] { return Make<TSceneCylinder>([](TSceneCylinder &c) { c.TopRadius = 0; c.SetSlices(8); }); },
         8 + 8, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"sphere", [] { return Make<TSceneSphere>([](TSceneSphere &s) { s.Radius = 2; }); },
         2 * 16 * 15, {-2, -2, -2}, {2, 2, 2}},
        {"disk", [] { return Make<TSceneDisk>([](TSceneDisk &d) { d.SetSlices(8); d.SetLoops(2); }); },
         8 * 3, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
        {"ring", [] { return Make<TSceneDisk>([](TSceneDisk &d) { d.InnerRadius = 0.2f; d.SetSlices(8); d.SetLoops(2); }); },
         8 * 4, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
        {"concave polygon", [] { return Make<TScenePolygon>([](TScenePolygon &p) {
             // A simple outline of n corners splits into n − 2 triangles, here 6 − 2 = 4.
             p.Nodes = {{0, 0, 0}, {2, 0, 0}, {2, 0, -1}, {1, 0, -1}, {1, 0, -2}, {0, 0, -2}}; }); },
         4, {0, 0, -2}, {2, 0, 0}},
        {"height field with a hole", [] { return Make<TSceneHeightField>([](TSceneHeightField &h) {
             // Nine samples span four cells, or 8 triangles. The NaN corner costs just the one
             // triangle that touches it, leaving 7. The lowest remaining height is 1, while X and
             // Z still start at 0 through the neighbouring samples.
             h.SetSize(3, 3); h.Step = 0.5f;
             for (int i = 0; i < 3; ++i) for (int j = 0; j < 3; ++j) h.SetHeight(i, j, float(i + j));
             h.SetHeight(0, 0, std::numeric_limits<float>::quiet_NaN()); }); },
         7, {0, 1, 0}, {1, 4, 1}},
        {"extrusion", [] { return Make<TSceneExtrusionSolid>([](TSceneExtrusionSolid &e) {
             e.AddContour() = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; e.Height = 2; e.Parts |= espStartPolygon | espStopPolygon; }); },
         8 + 2 + 2, {0, 0, 0}, {1, 1, 2}},
        {"revolution solid, full turn of 6 slices", [] { return Make<TSceneRevolutionSolid>([](TSceneRevolutionSolid &r) {
             // One profile edge over 6 slices gives 6 · 2 = 12 triangles. A hexagon of radius 1
             // cannot touch ±1 on both X and Z, yet the row expects it: LocalBounds follows the
             // full circle, not the faceted mesh.
             r.Nodes = {{1, 1}, {1, 0}}; r.SetSlices(6); }); },
         12, {-1, 0, -1}, {1, 1, 1}},
        {"dummy cube", [] { return std::make_unique<TSceneDummyCube>(); }, 0, {}, {}},
        {"cube without parts", [] { return Make<TSceneCube>([](TSceneCube &c) { c.Parts = 0; }); }, 0, {}, {}},
    };
}


TEST(TSceneShapes, TriangleCountsAndBoundsOfEveryKind)
{
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TSceneObject> object = c.make();
        TMeshData mesh;
        object->BuildMesh(mesh);
        EXPECT_EQ(mesh.TriangleCount(), c.triangles);
        // The three arrays run in parallel, with three entries per triangle and no index list.
        ASSERT_EQ(mesh.Normals.size(), mesh.Positions.size());
        ASSERT_EQ(mesh.TexCoords.size(), mesh.Positions.size());
        const TSceneBounds bounds = object->LocalBounds();
        EXPECT_EQ(bounds.Valid, c.triangles > 0);
        if (bounds.Valid) {
            ExpectNear(bounds.Min, c.min);
            ExpectNear(bounds.Max, c.max);
        }
    }
}

// Closed convex shapes: every triangle runs counter-clockwise seen from outside and its normals
// point outwards (a wrong winding shows as a shape drawn inside out).
TEST(TSceneShapes, ClosedShapesFaceOutwards)
{
    for (const Case &c : Cases()) {
        const std::string name = c.name;
        if (name != "cube" && name != "cylinder" && name != "cone" && name != "sphere" && name != "extrusion" &&
            name != "revolution solid, full turn of 6 slices")
            continue;
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TSceneObject> object = c.make();
        TMeshData mesh;
        object->BuildMesh(mesh);
        // This reference point works only for convex shapes; in a concave one, an outward face may
        // still look towards the centre.
        const QVector3D centre = object->LocalBounds().Center();
        for (std::size_t i = 0; i < mesh.Positions.size(); i += 3) {
            const QVector3D centroid = (mesh.Positions[i] + mesh.Positions[i + 1] + mesh.Positions[i + 2]) / 3;
            const QVector3D geometric = QVector3D::crossProduct(mesh.Positions[i + 1] - mesh.Positions[i],
                                                                mesh.Positions[i + 2] - mesh.Positions[i]);
            // The strict comparison also rejects triangles of zero area, such as collapsed quads
            // at the cone's tip or the sphere's poles.
            ASSERT_GT(QVector3D::dotProduct(geometric, centroid - centre), 0) << "triangle " << i / 3;
            for (std::size_t k = 0; k < 3; ++k)
                ASSERT_GT(QVector3D::dotProduct(mesh.Normals[i + k], geometric), 0) << "triangle " << i / 3;
        }
    }
}

TEST(TSceneShapes, ConcavePolygonFillsItsOwnArea)
{
    TScenePolygon polygon; // an L in a vertical plane, nodes clockwise seen from +Z
    polygon.Nodes = {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}};
    TMeshData mesh;
    polygon.BuildMesh(mesh);
    // The notch must stay empty: 2 · 2 − 1 = 3, whereas filling the convex hull would give 3.5.
    EXPECT_NEAR(mesh.Area(), 3.0, 1e-5);
    for (const QVector3D &n : mesh.Normals)
        ExpectNear(n, {0, 0, -1});
}

TEST(TSceneShapes, CountsFromDataAreClamped)
{
    TSceneCylinder cylinder;
    // Extreme values are used because arithmetic done on them ahead of the clamp could overflow.
    cylinder.SetSlices(INT_MIN);
    cylinder.SetStacks(1000000);
    EXPECT_EQ(cylinder.Slices(), MinSlices);
    EXPECT_EQ(cylinder.Stacks(), MaxCylinderStacks);
    TSceneSphere sphere;
    sphere.SetSlices(INT_MAX);
    sphere.SetStacks(0);
    EXPECT_EQ(sphere.Slices(), MaxSlices);
    EXPECT_EQ(sphere.Stacks(), MinSphereStacks);
    TSceneRevolutionSolid solid;
    solid.SetSlices(-4);
    EXPECT_EQ(solid.Slices(), MinRevolutionSlices);
    TSceneHeightField field;
    // Each side is clamped by itself, and unlike the slice counts a side may be 0, which leaves
    // the field without samples.
    field.SetSize(100000, -5);
    EXPECT_EQ(field.XCount(), MaxHeightFieldSide);
    EXPECT_EQ(field.ZCount(), 0);
    // An index outside the field reads as NaN, the same mark that makes a hole.
    EXPECT_TRUE(std::isnan(field.HeightAt(-1, 0)));

    // NaN, zero and negative steps fall back to 0.1, while a positive step is only pulled into the
    // range, so 1e-12 becomes the minimum and not 0.1.
    EXPECT_DOUBLE_EQ(ClampCircleStep(std::nan("")), 0.1);
    EXPECT_DOUBLE_EQ(ClampCircleStep(-1), 0.1);
    EXPECT_DOUBLE_EQ(ClampCircleStep(0), 0.1);
    EXPECT_DOUBLE_EQ(ClampCircleStep(1e-12), MinCircleStep);
    EXPECT_DOUBLE_EQ(ClampCircleStep(0.25), 0.25);
    EXPECT_DOUBLE_EQ(ClampCircleStep(1e9), MaxCircleStep);
}

TEST(TSceneShapes, WindowColourBecomesColourVector)
{
    // Colour channels are divided by 255, but the opacity is passed through unscaled as w.
    const QVector4D c = WinColorToVector(RGBColor(255, 128, 0), 0.6f);
    EXPECT_FLOAT_EQ(c.x(), 1);
    EXPECT_FLOAT_EQ(c.y(), 128.0f / 255);
    EXPECT_FLOAT_EQ(c.z(), 0);
    EXPECT_FLOAT_EQ(c.w(), 0.6f);
}

// Moving a mesh into another frame keeps its faces outward, also through a mirroring scale.
TEST(TMeshData, AppendTransformsAndKeepsFacesOutward)
{
    TSceneCube cube;
    TMeshData local;
    cube.BuildMesh(local);
    for (const float mirror : {1.0f, -1.0f}) {
        SCOPED_TRACE(mirror);
        QMatrix4x4 m;
        m.translate(5, 0, 0);
        // QMatrix4x4 applies the last call first, so points are scaled and then moved, which keeps
        // the box centred on x = 5. With mirror −1 the determinant is negative and reverses the
        // winding, so Append has to turn the corner order back.
        m.scale(mirror * 2, 1, 1);
        TMeshData merged;
        merged.Append(local, m);
        ASSERT_EQ(merged.TriangleCount(), 12u);
        // The cube becomes a 2 × 1 × 1 box, so both passes expect an area of 10.
        EXPECT_NEAR(merged.Area(), 2 * (2 * 1 + 2 * 1 + 1 * 1), 1e-5);
        for (std::size_t i = 0; i < merged.Positions.size(); i += 3) {
            const QVector3D centroid = (merged.Positions[i] + merged.Positions[i + 1] + merged.Positions[i + 2]) / 3;
            const QVector3D geometric = QVector3D::crossProduct(merged.Positions[i + 1] - merged.Positions[i],
                                                                merged.Positions[i + 2] - merged.Positions[i]);
            ASSERT_GT(QVector3D::dotProduct(geometric, centroid - QVector3D(5, 0, 0)), 0);
            ASSERT_GT(QVector3D::dotProduct(merged.Normals[i], geometric), 0);
        }
    }
}

} // namespace Scene3dShapesTest
