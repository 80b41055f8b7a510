/** @file scene_tree_test.cpp The viewer's per-scale material copies and its pick rules. */
#include <gtest/gtest.h>

#include "platform/scene3d/scene_material.h"
#include "platform/scene3d/scene_shapes.h"
#include "track/build_context_3d.h"
#include "viewer3d/scene_tree.h"

namespace ViewerSceneTreeTest {

struct TOwner : TSceneTagObject {};

} // namespace ViewerSceneTreeTest

// One copy per scale, in order, named with a running number; the texture scale shrinks by the ratio of
// the reference scale to the copy's scale and grows with the screen's pixels per inch.
TEST(ViewerMaterials, ScaledCopiesOfALibraryMaterial)
{
    TSceneMaterialLibrary library, work;
    MakeViewerLibraryMaterials(library);
    ASSERT_NE(library.Find(BallastMaterialName), nullptr);
    EXPECT_EQ(library.Find(BallastMaterialName)->Tag, 12000);
    EXPECT_EQ(library.Find(QStringLiteral("Asphalt"))->Tag, 87000);
    EXPECT_FALSE(library.Find(BallastMaterialName)->Texture.Image().isNull());

    CreateScaledMaterials(library, work, BallastMaterialName, {87, 120, 160}, 96);
    CreateScaledMaterials(library, work, QStringLiteral("Asphalt"), {87}, 120);
    CreateScaledMaterials(library, work, QStringLiteral("NoSuchMaterial"), {87}, 96);
    struct Case {
        const char *name;
        int tag;
        float textureScale;
    };
    const Case cases[] = {
        {"Gravel_Light_Grey_1", 8700, 2.75f / (12000.0f / 8700)},
        {"Gravel_Light_Grey_2", 12000, 2.75f},
        {"Gravel_Light_Grey_3", 16000, 2.75f / (12000.0f / 16000)},
        {"Asphalt_1", 8700, 50 / (10 * 1.25f)},
    };
    ASSERT_EQ(work.Count(), 4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TSceneMaterial *m = work.Find(QString::fromLatin1(c.name));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Tag, c.tag);
        EXPECT_NEAR(m->Texture.TextureScale.x(), c.textureScale, 1e-4);
        EXPECT_NEAR(m->Texture.TextureScale.y(), c.textureScale, 1e-4);
        EXPECT_FALSE(m->Texture.Image().isNull());
    }
    // The ballast copies get their own mapping planes and keep the image's brightness and gamma.
    const TSceneMaterial &ballast = *work.Find(QStringLiteral("Gravel_Light_Grey_1"));
    EXPECT_EQ(ballast.Texture.MappingSCoordinates.toVector3D(), QVector3D(1, -1, 1));
    EXPECT_EQ(ballast.Texture.MappingTCoordinates.toVector3D(), QVector3D(1, 1, -1));
    EXPECT_FLOAT_EQ(ballast.Texture.ImageBrightness, 1.25f);
    EXPECT_FLOAT_EQ(ballast.Texture.ImageGamma, 1.5f);
    EXPECT_EQ(work.Find(QStringLiteral("Asphalt_1"))->Texture.MappingSCoordinates, QVector4D(0, 1, 1, 1));

    // The builders find the copy by scale; a scale without a copy gives no material.
    EXPECT_EQ(FindScaledMaterial(work, BallastMaterialName, 87), QStringLiteral("Gravel_Light_Grey_1"));
    EXPECT_EQ(FindScaledMaterial(work, BallastMaterialName, 45), QString());
}

// Two copies with the same tag: the first wins; a scale that rounds to 0 (or is no number) is left
// out instead of dividing by zero, and the running number still counts it.
TEST(ViewerMaterials, EqualAndUnusableScales)
{
    TSceneMaterialLibrary library, work;
    MakeViewerLibraryMaterials(library);
    CreateScaledMaterials(library, work, BallastMaterialName, {87, 0.001, std::nan(""), 87}, 96);
    ASSERT_EQ(work.Count(), 2);
    EXPECT_EQ(work.At(0).Name, QStringLiteral("Gravel_Light_Grey_1"));
    EXPECT_EQ(work.At(1).Name, QStringLiteral("Gravel_Light_Grey_4"));
    EXPECT_EQ(FindScaledMaterial(work, BallastMaterialName, 87), QStringLiteral("Gravel_Light_Grey_1"));
}

// A click in the running simulation sees only owned objects and couplers among the layout's direct
// children, sees hidden locomotive proxies, looks through shown sleepers, and changes no visibility.
TEST(ViewerPicking, SimulationRulesLeaveTheSceneAsItIs)
{
    ViewerSceneTreeTest::TOwner owner;
    TSceneDummyCube root;
    const auto block = [](TSceneObject &parent, float z, const char *hint) {
        auto *cube = parent.AddNewChild<TSceneCube>();
        cube->Position = QVector3D(0, 0, z);
        cube->Hint = QString::fromLatin1(hint);
        return cube;
    };
    // Along the ray from z = 10 towards −z, nearest first.
    TSceneCube *terrain = block(root, 8, "");       // no owner: not pickable
    TSceneCube *proxy = block(root, 6, "<LBD>1");   // hidden proxy: pickable
    proxy->Visible = false;
    proxy->TagObject = &owner;
    auto *piece = root.AddNewChild<TSceneDummyCube>();
    piece->TagObject = &owner;
    TSceneCube *sleeper = block(*piece, 4, "Tie3D");
    TSceneCube *rail = block(*piece, 2, "");
    TSceneCube *coupler = block(root, 0, "Cpl");
    terrain->Visible = false;

    TSceneCube *hiddenTerrain = terrain;
    EXPECT_EQ(PickObject(root, {0, 0, 10}, {0, 0, -1}, ViewerPickFilter(root, true)).Object, proxy);
    proxy->Hint = QStringLiteral("Loco");
    proxy->Visible = false;
    EXPECT_EQ(PickObject(root, {0, 0, 10}, {0, 0, -1}, ViewerPickFilter(root, true)).Object, rail);
    EXPECT_EQ(PickObject(root, {0, 0, 10}, {0, 0, -1}, ViewerPickFilter(root, false)).Object, sleeper);
    piece->Visible = false;
    EXPECT_EQ(PickObject(root, {0, 0, 10}, {0, 0, -1}, ViewerPickFilter(root, true)).Object, coupler);
    // Nothing was shown or hidden by picking.
    EXPECT_FALSE(hiddenTerrain->Visible);
    EXPECT_FALSE(proxy->Visible);
    EXPECT_TRUE(sleeper->Visible);

    // Objects without a piece attached operate nothing.
    EXPECT_EQ(PickedPiece(rail), nullptr);
    EXPECT_EQ(PickedPiece(nullptr), nullptr);
}
