/*
 * Exercises the material side of the scene: a library that stores materials and images by name,
 * and objects that refer to an entry by name or carry their own front and back properties. The
 * tests walk through refused, missing and cleared names, then the size cap applied to images, and
 * last what a copied material shares with its source.
 */
#include <gtest/gtest.h>

#include "platform/scene3d/scene_shapes.h"

TEST(TSceneMaterialLibrary, NamesAreUniqueAndKeepTheirOrder)
{
    TSceneMaterialLibrary library;
    TSceneMaterial *gravel = library.AddMaterial(QStringLiteral("Gravel_Light_Grey_1"));
    ASSERT_NE(gravel, nullptr);
    gravel->Tag = 8700;
    ASSERT_NE(library.AddMaterial(QStringLiteral("Brick_2.5")), nullptr);
    // The repeated name and the empty one both give nullptr and add nothing, so the count is 2
    // after four calls.
    EXPECT_EQ(library.AddMaterial(QStringLiteral("Gravel_Light_Grey_1")), nullptr);
    EXPECT_EQ(library.AddMaterial(QString()), nullptr);
    EXPECT_EQ(library.Count(), 2);
    // A pointer handed out earlier must survive later additions, because gravel is read again
    // further down.
    EXPECT_EQ(library.Find(QStringLiteral("Gravel_Light_Grey_1")), gravel);
    EXPECT_EQ(library.Find(QStringLiteral("gravel_light_grey_1")), nullptr);
    EXPECT_EQ(library.At(1).Name, QStringLiteral("Brick_2.5"));

    // A copy of a library material takes everything, then gets its own name.
    TSceneMaterial *copy = library.AddMaterial(QStringLiteral("Gravel_Light_Grey_2"));
    *copy = *gravel;
    // The assignment brought the source's name along; without this line two entries would carry
    // the same name.
    copy->Name = QStringLiteral("Gravel_Light_Grey_2");
    EXPECT_EQ(copy->Tag, 8700);
    EXPECT_EQ(library.Find(QStringLiteral("Gravel_Light_Grey_2")), copy);

    TSceneCube cube;
    cube.Mat().MaterialLibrary = &library;
    cube.Mat().LibMaterialName = QStringLiteral("Brick_2.5");
    EXPECT_EQ(cube.Mat().LibMaterial(), &library.At(1));
    // The cube still holds the library pointer and the name, so LibMaterial must notice the
    // missing entry instead of returning a stale address.
    library.Clear();
    EXPECT_EQ(cube.Mat().LibMaterial(), nullptr);
}

TEST(TSceneMaterialLibrary, ImagesAreCappedAndHeldByName)
{
    TSceneMaterialLibrary library;
    QImage wide(3000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(library.SetImage(QStringLiteral("wall"), wide));
    const QImage held = library.Image(QStringLiteral("wall"));
    EXPECT_EQ(held.width(), MaxTextureImageSide);
    // The aspect ratio is kept: a width of 2048 gives 1000 · 2048 / 3000 = 682.67, with one pixel
    // of slack for rounding.
    EXPECT_NEAR(held.height(), 683, 1);
    EXPECT_EQ(held.format(), QImage::Format_RGBA8888);
    EXPECT_FALSE(library.SetImage(QStringLiteral("none"), QImage()));
    EXPECT_FALSE(library.HasImage(QStringLiteral("none")));
    EXPECT_TRUE(library.Image(QStringLiteral("missing")).isNull());

    TSceneTexture texture;
    texture.SetImage(QImage(16, 4000, QImage::Format_RGB32));
    EXPECT_EQ(texture.Image().height(), MaxTextureImageSide);
}

TEST(TSceneObjectMaterial, BackFacesFollowTheFrontUntilSetAndCopyWithTheObject)
{
    TSceneObjectMaterial material;
    material.Front.Diffuse = QVector4D(0.7f, 0.7f, 0.7f, 1);
    EXPECT_EQ(material.BackProperties().Diffuse, material.Front.Diffuse);
    material.Back().Diffuse = QVector4D(0.3f, 0.3f, 0.3f, 1);
    material.Front.SetShininess(300);
    EXPECT_EQ(material.Front.Shininess, 128);
    TSceneObjectMaterial copy(material);
    // Changed after the copy was made: if both shared one set of back properties, the copy would
    // now read black.
    material.Back().Diffuse = QVector4D(0, 0, 0, 1);
    EXPECT_EQ(copy.BackProperties().Diffuse, QVector4D(0.3f, 0.3f, 0.3f, 1));
    EXPECT_EQ(copy.Front.Diffuse, QVector4D(0.7f, 0.7f, 0.7f, 1));
}
