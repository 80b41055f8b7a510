/** @file render_batches_test.cpp Merging of the scene tree into batches and the per-frame draw list. */
#include <cmath>

#include <gtest/gtest.h>

#include <QImage>

#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_tree.h"
#include "viewer3d/render_batches.h"
#include "viewer3d/render_view.h"

namespace RenderBatchesTest {

constexpr uint32_t CubeVertices = 36; // 12 triangles

TSceneCube *AddCube(TSceneObject &parent, const QVector3D &position, const QVector4D &diffuse,
                    const QString &hint = QString())
{
    auto *cube = parent.AddNewChild<TSceneCube>();
    cube->Position = position;
    cube->Mat().Front.Diffuse = diffuse;
    cube->Hint = hint;
    return cube;
}

const QVector4D Red(1, 0, 0, 1);
const QVector4D Green(0, 1, 0, 1);
const QVector4D Brown(0.5f, 0.3f, 0.1f, 1);

// Vertices drawn for one batch by the list.
uint32_t DrawnVertices(const TRenderDrawList &list, int batch)
{
    uint32_t total = 0;
    for (const TRenderDraw &draw : list.Draws)
        if (draw.Batch == batch)
            for (int r = 0; r < draw.RangeCount; ++r)
                total += uint32_t(list.Counts[draw.RangeStart + r]);
    return total;
}

} // namespace RenderBatchesTest

using RenderBatchesTest::AddCube;
using RenderBatchesTest::Brown;
using RenderBatchesTest::CubeVertices;
using RenderBatchesTest::DrawnVertices;
using RenderBatchesTest::Green;
using RenderBatchesTest::Red;

// Two pieces of three cubes in two colours: one batch per piece and colour, vertices in the piece's
// frame, one material per colour shared across the pieces.
TEST(TRenderBatches, MergesPerUnitAndMaterial)
{
    TSceneDummyCube root;
    for (int piece = 0; piece < 2; ++piece) {
        auto *group = root.AddNewChild<TSceneDummyCube>();
        group->Position = QVector3D(10.0f * (piece + 1), 0, 0);
        AddCube(*group, QVector3D(1, 0, 0), Red);
        AddCube(*group, QVector3D(2, 0, 0), Green);
        AddCube(*group, QVector3D(3, 0, 0), Red);
    }
    const TRenderBatchSet set = BuildRenderBatches(root);

    EXPECT_EQ(set.TriangleCount(), 6u * 12u);
    ASSERT_EQ(set.Units.size(), 2u);
    EXPECT_EQ(set.Units[0], root.Child(0));
    EXPECT_EQ(set.Materials.size(), 2u);
    ASSERT_EQ(set.Batches.size(), 4u);
    uint32_t next = 0;
    for (std::size_t b = 0; b < set.Batches.size(); ++b) {
        SCOPED_TRACE(b);
        const TRenderBatch &batch = set.Batches[b];
        EXPECT_EQ(batch.Unit, int(b / 2));
        const bool red = set.Materials[batch.Material].Front.Diffuse == Red;
        EXPECT_EQ(batch.Count, red ? 2 * CubeVertices : CubeVertices);
        EXPECT_EQ(batch.First, next); // contiguous, in order
        next += batch.Count;
        // The unit's own frame: x stays within the cubes' 0.5..3.5, not shifted by the group.
        for (uint32_t i = batch.First; i < batch.First + batch.Count; ++i) {
            ASSERT_GE(set.PlainCorner(batch, i).Position[0], 0.5f);
            ASSERT_LE(set.PlainCorner(batch, i).Position[0], 3.5f);
        }
        ASSERT_EQ(batch.Ranges.size(), 1u); // no controls inside: one range of the unit root
        EXPECT_EQ(batch.Ranges[0].Control, set.Batches[b].Unit + 1);
    }
    EXPECT_EQ(next, set.PlainShortIndices.size());
    EXPECT_TRUE(set.PlainIndices.empty()); // no batch of more than 65,536 vertices
    EXPECT_TRUE(set.Indices.empty()); // untextured, without vertex colours: all plain
    // A cube's 36 corners are 24 vertices, four per face.
    EXPECT_EQ(set.PlainVertices.size(), 6u * 24u);
}

// Sleepers (hint "Tie3D") share the batch of the static parts of their colour but keep their own
// ranges: shown, the batch draws as one range; hidden by hint, only the static part draws; a hidden
// piece draws nothing. Hint changes need no rebuild.
TEST(TRenderBatches, HintedObjectsKeepTheirOwnRanges)
{
    TSceneDummyCube root;
    auto *piece = root.AddNewChild<TSceneDummyCube>();
    AddCube(*piece, QVector3D(0, 0, 0), Brown);
    AddCube(*piece, QVector3D(1, 0, 0), Brown, QStringLiteral("Tie3D"));
    AddCube(*piece, QVector3D(2, 0, 0), Brown);
    auto *sleeperGroup = piece->AddNewChild<TSceneDummyCube>();
    sleeperGroup->Hint = QStringLiteral("Tie3D");
    AddCube(*sleeperGroup, QVector3D(3, 0, 0), Brown);
    auto *other = root.AddNewChild<TSceneDummyCube>();
    AddCube(*other, QVector3D(5, 0, 0), Red);

    const TRenderBatchSet set = BuildRenderBatches(root);
    ASSERT_EQ(set.Batches.size(), 2u);
    const TRenderBatch &batch = set.Batches[0];
    ASSERT_EQ(batch.Count, 4 * CubeVertices);
    // Static parts first, joined; then the sleeper's own range; then the group's child.
    ASSERT_EQ(batch.Ranges.size(), 3u);
    EXPECT_EQ(batch.Ranges[0].Count, 2 * CubeVertices);
    EXPECT_TRUE(batch.Ranges[1].Own);
    EXPECT_FALSE(batch.Ranges[2].Own);
    EXPECT_EQ(set.Controls[batch.Ranges[2].Control].Object, sleeperGroup);

    struct Case {
        const char *Name;
        bool Sleepers;
        bool PieceVisible;
        int Ranges;        // ranges drawn for the piece's batch
        uint32_t Vertices; // vertices drawn for it
    };
    const Case cases[] = {
        {"all shown", true, true, 1, 4 * CubeVertices},
        {"sleepers hidden", false, true, 1, 2 * CubeVertices},
        {"piece hidden", true, false, 0, 0},
    };
    TRenderDrawList list;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetVisibleByHint(root, QStringLiteral("Tie3D"), c.Sleepers);
        piece->Visible = c.PieceVisible;
        CollectRenderDraws(set, list);
        EXPECT_EQ(DrawnVertices(list, 0), c.Vertices);
        int ranges = 0;
        for (const TRenderDraw &draw : list.Draws)
            if (draw.Batch == 0)
                ranges += draw.RangeCount;
        EXPECT_EQ(ranges, c.Ranges);
        EXPECT_EQ(DrawnVertices(list, 1), CubeVertices); // the other piece is untouched
    }
}

// A sleeper hidden alone splits the static range around it; the parts left draw in one call.
TEST(TRenderBatches, HiddenMiddleRangeSplitsTheDraw)
{
    TSceneDummyCube root;
    auto *piece = root.AddNewChild<TSceneDummyCube>();
    TSceneCube *sleepers[3];
    for (int i = 0; i < 3; ++i)
        sleepers[i] = AddCube(*piece, QVector3D(float(i), 0, 0), Brown, QStringLiteral("Tie3D"));
    const TRenderBatchSet set = BuildRenderBatches(root);
    sleepers[1]->Visible = false;
    TRenderDrawList list;
    CollectRenderDraws(set, list);
    ASSERT_EQ(list.Draws.size(), 1u);
    EXPECT_EQ(list.Draws[0].RangeCount, 2);
    EXPECT_EQ(DrawnVertices(list, 0), 2 * CubeVertices);
}

// A hinted object's colours are read every frame: a highlight draws it on its own with its current
// colours and takes it out of its batch's draw; switching it off joins it again.
TEST(TRenderBatches, HighlightDrawsTheObjectWithItsCurrentColours)
{
    TSceneDummyCube root;
    auto *vehicle = root.AddNewChild<TSceneDummyCube>();
    AddCube(*vehicle, QVector3D(0, 0, 0), Red);
    TSceneCube *lamp = AddCube(*vehicle, QVector3D(1, 0, 0), Red, QStringLiteral("[LTF]"));
    const TRenderBatchSet set = BuildRenderBatches(root);
    ASSERT_EQ(set.Batches.size(), 1u);

    TRenderDrawList list;
    SetHighlightByHint(root, QStringLiteral("[LTF]"), true);
    CollectRenderDraws(set, list);
    ASSERT_EQ(list.Draws.size(), 2u);
    EXPECT_EQ(list.Counts[list.Draws[0].RangeStart], int(CubeVertices)); // the body alone
    const TRenderDraw &own = list.Draws[1];
    EXPECT_LT(own.Material, 0);
    EXPECT_EQ(list.MaterialOf(set, own).Front.Emission, Red);
    EXPECT_EQ(list.Counts[own.RangeStart], int(CubeVertices));

    SetHighlightByHint(root, QStringLiteral("[LTF]"), false);
    CollectRenderDraws(set, list);
    ASSERT_EQ(list.Draws.size(), 1u);
    EXPECT_EQ(DrawnVertices(list, 0), 2 * CubeVertices);
    EXPECT_TRUE(list.LiveMaterials.empty());
    EXPECT_TRUE(lamp->Visible);
}

// Objects with a detail distance are controls: the detail walk shows and hides them per frame.
TEST(TRenderBatches, DetailDistanceActsWithoutRebuild)
{
    TSceneDummyCube root;
    auto *piece = root.AddNewChild<TSceneDummyCube>();
    piece->TagFloat = 5; // shown nearer than 5 scene units
    AddCube(*piece, QVector3D(0, 0, 0), Red);
    const TRenderBatchSet set = BuildRenderBatches(root);
    TRenderDrawList list;
    const struct {
        float Distance;
        uint32_t Vertices;
    } cases[] = {{4.9f, CubeVertices}, {5.0f, 0}, {20, 0}, {1, CubeVertices}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Distance);
        UpdateDetailVisibility(root, QVector3D(c.Distance, 0, 0));
        CollectRenderDraws(set, list);
        EXPECT_EQ(DrawnVertices(list, 0), c.Vertices);
    }
}

// Objects hidden when built stay in the batches (as controls), so showing them needs no rebuild.
TEST(TRenderBatches, HiddenWhenBuiltCanBeShownLater)
{
    TSceneDummyCube root;
    auto *piece = root.AddNewChild<TSceneDummyCube>();
    TSceneCube *mark = AddCube(*piece, QVector3D(0, 0, 0), Green);
    mark->Visible = false;
    const TRenderBatchSet set = BuildRenderBatches(root);
    TRenderDrawList list;
    CollectRenderDraws(set, list);
    EXPECT_TRUE(list.Draws.empty());
    mark->Visible = true;
    CollectRenderDraws(set, list);
    EXPECT_EQ(DrawnVertices(list, 0), CubeVertices);
}

// Library materials: the library's colours and texture are drawn; objects naming the same library
// material share one material across pieces; a switched-off texture is not used.
TEST(TRenderBatches, LibraryMaterialsResolveAndShare)
{
    TSceneMaterialLibrary library;
    TSceneMaterial *bricks = library.AddMaterial(QStringLiteral("Bricks"));
    bricks->Front.Diffuse = QVector4D(0.7f, 0.3f, 0.2f, 1);
    QImage image(4, 4, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    bricks->Texture.SetImage(image);
    bricks->Texture.Disabled = false;
    TSceneMaterial *plain = library.AddMaterial(QStringLiteral("Plain"));
    plain->Texture.SetImage(image); // stays disabled

    TSceneDummyCube root;
    for (int i = 0; i < 2; ++i) {
        auto *piece = root.AddNewChild<TSceneDummyCube>();
        for (const char *name : {"Bricks", "Plain", "Missing"}) {
            TSceneCube *cube = AddCube(*piece, QVector3D(), Red);
            cube->Mat().MaterialLibrary = &library;
            cube->Mat().LibMaterialName = QString::fromLatin1(name);
        }
    }
    const TRenderBatchSet set = BuildRenderBatches(root);
    ASSERT_EQ(set.Materials.size(), 3u);
    EXPECT_EQ(set.Batches.size(), 6u);
    EXPECT_EQ(set.Materials[0].Texture, &bricks->Texture);
    EXPECT_EQ(set.Materials[0].Front.Diffuse, bricks->Front.Diffuse);
    EXPECT_EQ(set.Materials[1].Texture, nullptr);
    EXPECT_EQ(set.Materials[2].Front.Diffuse, Red); // a missing name keeps the object's colours
    EXPECT_EQ(set.Batches[0].Material, set.Batches[3].Material);
}

// A batch with a texture or vertex colours keeps them in the full vertices; a plain batch has only
// positions and normals, and the same ones it would have as a full batch.
TEST(TRenderBatches, OnlyPlainBatchesLeaveTextureAndColoursOut)
{
    TSceneMaterialLibrary library;
    TSceneMaterial *bricks = library.AddMaterial(QStringLiteral("Bricks"));
    QImage image(4, 4, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    bricks->Texture.SetImage(image);
    bricks->Texture.Disabled = false;

    TSceneDummyCube root;
    auto *piece = root.AddNewChild<TSceneDummyCube>();
    piece->Position = QVector3D(5, 0, 0);
    TSceneCube *textured = AddCube(*piece, QVector3D(1, 0, 0), Red);
    textured->Mat().MaterialLibrary = &library;
    textured->Mat().LibMaterialName = QStringLiteral("Bricks");
    AddCube(*piece, QVector3D(1, 0, 0), Green);
    auto *coloured = piece->AddNewChild<TSceneMesh>();
    coloured->Data.AddVertex(QVector3D(0, 0, 0), QVector3D(0, 1, 0), QVector2D());
    coloured->Data.AddVertex(QVector3D(0, 0, 1), QVector3D(0, 1, 0), QVector2D());
    coloured->Data.AddVertex(QVector3D(1, 0, 0), QVector3D(0, 1, 0), QVector2D());
    coloured->Data.Colors.assign(3, QVector4D(0, 0, 1, 1));

    const TRenderBatchSet set = BuildRenderBatches(root);
    ASSERT_EQ(set.Batches.size(), 3u);
    EXPECT_EQ(set.TriangleCount(), 12u + 12u + 1u);
    const TRenderBatch &bricksBatch = set.Batches[0], &greenBatch = set.Batches[1], &blueBatch = set.Batches[2];
    EXPECT_FALSE(bricksBatch.Plain);
    EXPECT_TRUE(greenBatch.Plain);
    EXPECT_FALSE(blueBatch.Plain);
    EXPECT_TRUE(blueBatch.VertexColors);
    EXPECT_EQ(set.Indices.size(), std::size_t(CubeVertices + 3));
    EXPECT_EQ(set.PlainShortIndices.size(), std::size_t(CubeVertices));
    ASSERT_EQ(greenBatch.Count, CubeVertices);
    ASSERT_EQ(bricksBatch.Count, CubeVertices);
    for (uint32_t i = 0; i < CubeVertices; ++i) {
        SCOPED_TRACE(i);
        const TRenderVertex &full = set.Vertices[set.Indices[bricksBatch.First + i]];
        const TRenderPlainVertex &plain = set.PlainCorner(greenBatch, greenBatch.First + i);
        const QVector3D plainNormal = UnpackRenderNormal(plain.Normal);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(full.Position[k], plain.Position[k]);
            EXPECT_NEAR(full.Normal[k], plainNormal[k], 0.5f / 511);
        }
        // The object's own frame for object-linear textures: the unit cube round its centre.
        EXPECT_LE(std::abs(full.ObjectPosition[0]), 0.5f);
        EXPECT_EQ(full.Color[3], 255);
    }
    for (uint32_t i = blueBatch.First; i < blueBatch.First + blueBatch.Count; ++i) {
        const uint8_t *color = set.Vertices[set.Indices[i]].Color;
        EXPECT_EQ(std::vector<int>(color, color + 4), (std::vector<int>{0, 0, 255, 255}));
    }
}

// Growing past the size where the array takes pages of its own, and on by remapping them, keeps every
// record; copies and moves keep them too.
TEST(TRenderVertexArray, KeepsItsRecordsAcrossEveryGrowth)
{
    TRenderVertexArray<TRenderPlainVertex> array;
    const std::size_t count = (std::size_t(9) << 20) / sizeof(TRenderPlainVertex); // 9 MiB: several remaps
    const auto normal = [](std::size_t i) { return uint32_t(i * 2654435761u); };
    for (std::size_t i = 0; i < count; ++i) {
        const float f = float(i);
        if (i % 3 == 0)
            array.push_back({{f, -f, 0.5f}, normal(i)});
        else
            *array.AppendUninitialized(1) = {{f, -f, 0.5f}, normal(i)};
    }
    ASSERT_EQ(array.size(), count);
    const auto holdsAll = [count, normal](const TRenderVertexArray<TRenderPlainVertex> &a) {
        if (a.size() != count)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            if (a[i].Position[0] != float(i) || a[i].Position[1] != -float(i) || a[i].Normal != normal(i))
                return false;
        return true;
    };
    EXPECT_TRUE(holdsAll(array));
    const TRenderVertexArray<TRenderPlainVertex> copy = array;
    EXPECT_TRUE(holdsAll(copy));
    TRenderVertexArray<TRenderPlainVertex> moved = std::move(array);
    EXPECT_TRUE(holdsAll(moved));
    EXPECT_TRUE(array.empty());
    moved.clear();
    moved.push_back({{1, 2, 3}, 7});
    EXPECT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].Position[2], 3);
}

// A packed normal has x in its low ten bits, then y, then z, each signed in steps of 1/511 as OpenGL
// reads GL_INT_2_10_10_10_REV; it keeps every direction within a step, and values a degenerate triangle
// can give (beyond ±1, NaN) end on a valid step.
TEST(PackRenderNormal, KeepsDirectionsWithinAStep)
{
    EXPECT_EQ(PackRenderNormal(QVector3D(1, 0, 0)), 511u);
    EXPECT_EQ(PackRenderNormal(QVector3D(0, -1, 0)), 513u << 10); // −511 in ten bits
    EXPECT_EQ(PackRenderNormal(QVector3D(0, 0, 1)), 511u << 20);
    const struct {
        QVector3D In, Out;
    } cases[] = {
        {QVector3D(0.6f, -0.8f, 0), QVector3D(0.6f, -0.8f, 0)},
        {QVector3D(1, 1, 1).normalized(), QVector3D(1, 1, 1).normalized()},
        {QVector3D(-0.0005f, 0.0015f, -1), QVector3D(0, 1.0f / 511, -1)},
        {QVector3D(3, -7, 0.25f), QVector3D(1, -1, 0.25f)},
        {QVector3D(std::nanf(""), 0, 1), QVector3D(0, 0, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.In.x() << ' ' << c.In.y() << ' ' << c.In.z());
        const QVector3D out = UnpackRenderNormal(PackRenderNormal(c.In));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], c.Out[k], 0.5f / 511);
        EXPECT_EQ(PackRenderNormal(c.In) >> 30, 0u);
    }
}

// Geometry below a mirroring placement keeps its front faces outward: the corners of every
// triangle still run counter-clockwise round the stored normal.
TEST(TRenderBatches, MirroredPlacementKeepsFrontFaces)
{
    TSceneDummyCube root;
    auto *piece = root.AddNewChild<TSceneDummyCube>();
    auto *mirror = piece->AddNewChild<TSceneDummyCube>();
    mirror->Scale = QVector3D(-1, 1, 1);
    AddCube(*mirror, QVector3D(2, 0, 0), Red);
    const TRenderBatchSet set = BuildRenderBatches(root);
    ASSERT_EQ(set.TriangleCount(), 12u);
    for (std::size_t t = 0; t < set.TriangleCount(); ++t) {
        const auto P = [&](int k) {
            const TRenderPlainVertex &v = set.PlainCorner(set.Batches[0], uint32_t(3 * t + k));
            return QVector3D(v.Position[0], v.Position[1], v.Position[2]);
        };
        const TRenderPlainVertex &v0 = set.PlainCorner(set.Batches[0], uint32_t(3 * t));
        const QVector3D n = UnpackRenderNormal(v0.Normal);
        const QVector3D winding = QVector3D::crossProduct(P(1) - P(0), P(2) - P(0));
        EXPECT_GT(QVector3D::dotProduct(winding, n), 0) << "triangle " << t;
        EXPECT_LT(P(0).x(), 0); // mirrored to the −X side
    }
}

// The pick ray through a pixel passes through the scene point drawn at that pixel.
TEST(PickRayAt, PassesThroughTheProjectedPoint)
{
    TRenderCamera camera;
    camera.Position = QVector3D(6, 5, 8);
    camera.Target = QVector3D(0, 0.5f, 0);
    const QSize size(640, 480);
    const QMatrix4x4 view = camera.ViewMatrix();
    const QMatrix4x4 projection = camera.ProjectionMatrix(640.0f / 480.0f);
    const QVector3D points[] = {camera.Target, {1, 2, -3}, {-2, 0, 1}};
    for (const QVector3D &p : points) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y() << "," << p.z());
        const QVector3D ndc = (projection * view).map(p);
        const QPointF pixel((ndc.x() + 1) / 2 * size.width(), (1 - ndc.y()) / 2 * size.height());
        const TPickRay ray = PickRayAt(view, projection, size, pixel);
        ASSERT_NEAR(ray.Direction.length(), 1, 1e-5);
        EXPECT_LT(p.distanceToLine(ray.Origin, ray.Direction), 1e-3f);
        EXPECT_GT(QVector3D::dotProduct(p - ray.Origin, ray.Direction), 0); // in front of the camera
    }
    const TPickRay centre = PickRayAt(view, projection, size, QPointF(320, 240));
    EXPECT_LT((centre.Direction - (camera.Target - camera.Position).normalized()).length(), 1e-4f);
    EXPECT_EQ(PickRayAt(view, projection, QSize(0, 10), QPointF(0, 0)).Direction, QVector3D());
}

// Below the scene's fixed objects, the children of the layout root are units of their own; hiding the
// layout root hides them all without a rebuild.
TEST(TRenderBatches, ChildrenOfTheUnitParentAreUnits)
{
    TSceneDummyCube root;
    TSceneCube *slab = AddCube(root, QVector3D(0, -1, 0), Brown);
    auto *layout = root.AddNewChild<TSceneDummyCube>();
    layout->Position = QVector3D(-5, 0, 0);
    auto *first = layout->AddNewChild<TSceneDummyCube>();
    AddCube(*first, QVector3D(1, 0, 0), Red);
    auto *second = layout->AddNewChild<TSceneDummyCube>();
    AddCube(*second, QVector3D(2, 0, 0), Red);

    const TRenderBatchSet merged = BuildRenderBatches(root);
    EXPECT_EQ(merged.Units, (std::vector<TSceneObject *>{slab, layout}));

    const TRenderBatchSet set = BuildRenderBatches(root, layout);
    EXPECT_EQ(set.UnitParent, layout);
    EXPECT_EQ(set.Units, (std::vector<TSceneObject *>{slab, first, second}));
    ASSERT_EQ(set.Batches.size(), 3u);
    TRenderDrawList list;
    CollectRenderDraws(set, list);
    EXPECT_EQ(DrawnVertices(list, 1) + DrawnVertices(list, 2), 2 * CubeVertices);
    layout->Visible = false;
    CollectRenderDraws(set, list);
    EXPECT_EQ(DrawnVertices(list, 0), CubeVertices);
    EXPECT_EQ(DrawnVertices(list, 1) + DrawnVertices(list, 2), 0u);
}

// A wheel that turns within its vehicle's group is a unit of its own after the group, its vertices in
// its own frame, so that turning it needs no rebuild; hiding the group still hides it.
TEST(TRenderBatches, AnObjectMovingOnItsOwnIsAUnitBelowItsUnit)
{
    TSceneDummyCube root;
    auto *layout = root.AddNewChild<TSceneDummyCube>();
    auto *vehicle = layout->AddNewChild<TSceneDummyCube>();
    vehicle->Position = QVector3D(10, 0, 0);
    AddCube(*vehicle, QVector3D(0, 1, 0), Red);
    TSceneCube *wheel = AddCube(*vehicle, QVector3D(3, 0, 0), Brown);
    wheel->MovesOnItsOwn = true;
    TRenderBatchSet set = BuildRenderBatches(root, layout);

    EXPECT_EQ(set.Units, (std::vector<TSceneObject *>{vehicle, wheel}));
    ASSERT_EQ(set.Batches.size(), 2u);
    const TRenderBatch &wheelBatch = set.Batches[1];
    EXPECT_EQ(set.Units[size_t(wheelBatch.Unit)], wheel);
    EXPECT_EQ(wheelBatch.Count, CubeVertices);
    for (uint32_t i = wheelBatch.First; i < wheelBatch.First + wheelBatch.Count; ++i)
        ASSERT_LE(std::abs(set.PlainCorner(wheelBatch, i).Position[0]), 0.5f) << "the wheel's own frame";

    TRenderDrawList list;
    vehicle->Visible = false;
    CollectRenderDraws(set, list);
    EXPECT_EQ(DrawnVertices(list, 1), 0u);
}

// Corners that are the same vertex share it, judged by what the batch reads: a plain batch ignores
// texture coordinates, one with vertex colours keeps corners apart that differ in them.
TEST(TRenderBatches, CornersShareAVertexByWhatTheBatchReads)
{
    const struct {
        bool Colors;
        bool SharedTexCoords;
        std::size_t Vertices;
    } cases[] = {{false, true, 4}, {false, false, 4}, {true, true, 4}, {true, false, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Colors << c.SharedTexCoords);
        TSceneDummyCube root;
        auto *mesh = root.AddNewChild<TSceneDummyCube>()->AddNewChild<TSceneMesh>();
        const QVector3D up(0, 1, 0);
        const float other = c.SharedTexCoords ? 0.0f : 5.0f;
        // Two triangles on the edge from (1, 0, 0) to (0, 0, 1).
        mesh->Data.AddVertex(QVector3D(0, 0, 0), up, QVector2D(0, 0));
        mesh->Data.AddVertex(QVector3D(0, 0, 1), up, QVector2D(0, 0));
        mesh->Data.AddVertex(QVector3D(1, 0, 0), up, QVector2D(0, 0));
        mesh->Data.AddVertex(QVector3D(1, 0, 0), up, QVector2D(other, 0));
        mesh->Data.AddVertex(QVector3D(0, 0, 1), up, QVector2D(other, 0));
        mesh->Data.AddVertex(QVector3D(1, 0, 1), up, QVector2D(0, 0));
        if (c.Colors)
            mesh->Data.Colors.assign(6, QVector4D(0, 0, 1, 1));
        const TRenderBatchSet set = BuildRenderBatches(root);
        ASSERT_EQ(set.Batches.size(), 1u);
        EXPECT_EQ(set.Vertices.size() + set.PlainVertices.size(), c.Vertices);
        EXPECT_EQ(set.TriangleCount(), 2u);
    }
}
