/** @file roof_scene_3d_test.cpp Every roof type the chooser makes, on its box, built into a scene tree and
 *  drawn by the OpenGL renderer into an offscreen framebuffer. The picture goes to
 *  build/test-output/figures/roof_3d.png for a person to look at; the test checks that the pixel over
 *  each roof's centre shows that roof, found by picking. */
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include "figures/roof_chooser.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_tree.h"
#include "tests/test_support.h"
#include "viewer3d/render_view.h"
#include "viewer3d/ui/scene_renderer.h"
#include "viewer3d/viewer_materials.h"

namespace RoofScene3DTest {

// The framebuffer, the aspect ratio, the picking ray and the pixel lookup all take this size; a
// projected point lands on the matching image pixel only while they agree.
const QSize ViewSize(960, 600);

QSurfaceFormat CoreFormat()
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    return format;
}

class TRoofScene3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetViewerMaterials();
        Surface.setFormat(CoreFormat());
        Surface.create();
        Context = std::make_unique<QOpenGLContext>();
        Context->setFormat(CoreFormat());
        // The order matters: a context has to be created before it can be made current. Asking for
        // 3.3 does not guarantee it, so the version obtained is compared as a pair: 3.2 is
        // refused, 4.1 passes.
        if (!Surface.isValid() || !Context->create() || !Context->makeCurrent(&Surface) ||
            Context->format().version() < qMakePair(3, 3)) {
            // Dropping the context tells TearDown, which runs after a skip too, that there is
            // nothing to release.
            Context.reset();
            GTEST_SKIP() << "no OpenGL 3.3 core context opens here (run under Xvfb with QT_QPA_PLATFORM=xcb)";
        }
    }
    void TearDown() override
    {
        if (Context)
            Context->doneCurrent();
        ResetViewerMaterials();
    }

    // Members are destroyed in reverse order, so the context goes before the surface it was made
    // current on.
    QOffscreenSurface Surface;
    std::unique_ptr<QOpenGLContext> Context;
};

TEST_F(TRoofScene3DTest, EveryRoofTypeOnItsBox)
{
    TSceneDummyCube root;
    auto *baseboard = root.AddNewChild<TSceneCube>();
    baseboard->CubeWidth = 5.2f, baseboard->CubeHeight = 0.02f, baseboard->CubeDepth = 3.0f;
    baseboard->Position = QVector3D(2.5f, -0.01f, 1.35f);
    baseboard->Mat().Front.Diffuse = QVector4D(0.45f, 0.6f, 0.35f, 1);
    const TBuild3DContext context = ViewerBuildContext(false);
    std::vector<std::unique_ptr<TRoof>> roofs;
    for (int i = 0; i < RoofTypeCount; ++i) {
        // Three boxes stand in a row, so type 4 is centred at (80 + 170, 80 + 130) = (250, 210).
        // The third box is turned by 20 degrees to bring a rotated roof into the picture.
        const TFigRect box(80 + (i % 3) * 170, 80 + (i / 3) * 130, 0, 0x60A0D0, i == 2 ? 20 : 0, 100, 60, 40);
        box.Build3D(context, &root);
        roofs.push_back(MakeRoofOnBox(TRoofType(i), box, TRoofDefaults{}));
        roofs.back()->Build3D(context, &root);
    }

    TRenderCamera camera;
    camera.Position = QVector3D(-1.2f, 1.6f, 3.9f);
    camera.Target = QVector3D(2.4f, 0.2f, 1.4f);
    TRenderView view;
    view.ViewMatrix = camera.ViewMatrix();
    view.ProjectionMatrix = camera.ProjectionMatrix(float(ViewSize.width()) / ViewSize.height());
    view.Background = QVector4D(0.55f, 0.7f, 0.9f, 1);
    view.Lights.push_back(TRenderLight());

    TSceneRenderer renderer;
    renderer.SetScene(&root);
    ASSERT_TRUE(renderer.Initialize()) << renderer.LastError().toStdString();
    QOpenGLFramebufferObjectFormat format;
    // A framebuffer object has no depth buffer unless asked for one, and without it nearer faces
    // would not hide those behind them.
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setSamples(4);
    QOpenGLFramebufferObject fbo(ViewSize, format);
    ASSERT_TRUE(fbo.bind());
    renderer.Render(view, ViewSize);
    fbo.release();
    const QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
    const QString path = KavroTest::OutputDir(QStringLiteral("figures")) + QStringLiteral("/roof_3d.png");
    EXPECT_TRUE(image.save(path));
    std::cout << "picture: " << path.toStdString() << "\n";

    // The pixel over a point of each roof's front slope shows a face of that roof.
    for (const std::unique_ptr<TRoof> &roof : roofs) {
        SCOPED_TRACE(roof->RidgeLength);
        // Plan units become scene units at 0.01, and plan Y becomes scene Z. A footprint of 116 by
        // 76 gives offsets of 14.5 along the roof and 19 towards the camera, halfway up between
        // eaves and ridge.
        const QVector3D top(float((roof->Center.X + roof->Length / 8) * 0.01),
                            float((roof->WallTop + roof->RidgeTop) / 2 * 0.01),
                            float((roof->Center.Y + roof->Width / 4) * 0.01));
        const QVector3D ndc = (view.ProjectionMatrix * view.ViewMatrix).map(top);
        // The mapping has already divided by w. Normalised y points up while image rows run down,
        // hence 1 - y: the middle (0, 0) becomes pixel (480, 300).
        const QPointF pixel((ndc.x() + 1) / 2 * ViewSize.width(), (1 - ndc.y()) / 2 * ViewSize.height());
        const TPickRay ray = PickRayAt(view.ViewMatrix, view.ProjectionMatrix, ViewSize, pixel);
        const TScenePick pick = PickObject(root, ray.Origin, ray.Direction);
        ASSERT_NE(pick.Object, nullptr);
        EXPECT_EQ(pick.Object->Kind(), TSceneKind::Polygon);
        const QColor seen = image.pixelColor(pixel.toPoint());
        // The background's red of 0.55 is below its blue of 0.9, so a pixel left as sky fails
        // here.
        EXPECT_GT(seen.red(), seen.blue()) << "the dark red roof, not the sky";
    }
}

} // namespace RoofScene3DTest
