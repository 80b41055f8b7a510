/** @file stock_scene_3d_test.cpp The picture scene of the rolling-stock tests in 3D: track and vehicles
 *  built into a scene tree and drawn by the OpenGL renderer into an offscreen framebuffer. The picture
 *  goes to build/test-output/simulation/stock_3d.png for a person to look at; the test checks that the
 *  vehicles stand where the picking of their objects says. */
#include <algorithm>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_tree.h"
#include "tests/simulation/shipped_stock_scene.h"
#include "tests/simulation/stock_scene.h"
#include "tests/test_support.h"
#include "track/track_profiles.h"
#include "viewer3d/ui/scene_renderer.h"
#include "viewer3d/viewer_materials.h"

namespace {

using namespace StockTest;

const QSize ViewSize(960, 600);

QSurfaceFormat CoreFormat()
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    return format;
}

/** Returns the view of the camera on a picture of ViewSize, under a sky and one light. */
TRenderView ViewFrom(const TRenderCamera &camera)
{
    TRenderView view;
    view.ViewMatrix = camera.ViewMatrix();
    view.ProjectionMatrix = camera.ProjectionMatrix(float(ViewSize.width()) / ViewSize.height());
    view.Background = QVector4D(0.55f, 0.7f, 0.9f, 1);
    view.Lights.push_back(TRenderLight());
    return view;
}

/** Renders the scene in the view into an offscreen picture of ViewSize. */
QImage RenderFrom(TSceneObject &root, const TRenderView &view)
{
    TSceneRenderer renderer;
    renderer.SetScene(&root);
    EXPECT_TRUE(renderer.Initialize()) << renderer.LastError().toStdString();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setSamples(4);
    QOpenGLFramebufferObject fbo(ViewSize, format);
    EXPECT_TRUE(fbo.bind());
    renderer.Render(view, ViewSize);
    fbo.release();
    return fbo.toImage().convertToFormat(QImage::Format_RGB32);
}

void SavePicture(const QImage &image, const QString &name)
{
    const QString path = KavroTest::OutputDir(QStringLiteral("simulation")) + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(image.save(path));
    std::cout << "picture: " << path.toStdString() << "\n";
}

/** Builds a green baseboard of the size (scene units) about the centre and the track's pieces into the
 *  root; returns the context the vehicles are built with. */
TBuild3DContext BuildBoardAndTrack(TSceneDummyCube &root, const TTrack &track, QVector3D size, QVector3D centre)
{
    auto *baseboard = root.AddNewChild<TSceneCube>();
    baseboard->CubeWidth = size.x(), baseboard->CubeHeight = size.y(), baseboard->CubeDepth = size.z();
    baseboard->Position = centre;
    baseboard->Mat().Front.Diffuse = QVector4D(0.45f, 0.6f, 0.35f, 1);
    std::vector<TRail *> pieces;
    for (const std::unique_ptr<TRail> &p : track.Pieces)
        pieces.push_back(p.get());
    PrepareTrackProfiles(pieces);
    const TBuild3DContext context = ViewerBuildContext(true);
    for (TRail *p : pieces)
        p->Build3D(context, &root, 0, -1);
    return context;
}

class TStockScene3DTest : public TStockTest {
protected:
    void SetUp() override
    {
        TStockTest::SetUp();
        ResetViewerMaterials();
        Surface.setFormat(CoreFormat());
        Surface.create();
        Context = std::make_unique<QOpenGLContext>();
        Context->setFormat(CoreFormat());
        if (!Surface.isValid() || !Context->create() || !Context->makeCurrent(&Surface) ||
            Context->format().version() < qMakePair(3, 3)) {
            Context.reset();
            GTEST_SKIP() << "no OpenGL 3.3 core context opens here (run under Xvfb with QT_QPA_PLATFORM=xcb)";
        }
    }
    void TearDown() override
    {
        if (Context)
            Context->doneCurrent();
        ResetViewerMaterials();
        TStockTest::TearDown();
    }

    QOffscreenSurface Surface;
    std::unique_ptr<QOpenGLContext> Context;
};

TEST_F(TStockScene3DTest, TrackAndTrainsInTheScene)
{
    const TStockScene scene;
    TSceneDummyCube root;
    const TBuild3DContext context =
        BuildBoardAndTrack(root, scene.Track, QVector3D(8, 0.05f, 6), QVector3D(3.5f, -0.03f, 2.5f));
    scene.Lone->Build3D(context, &root);
    scene.Train->Build3D(context, &root);

    TRenderCamera camera;
    camera.Position = QVector3D(3.3f, 2.1f, 5.6f);
    camera.Target = QVector3D(4.0f, 0.1f, 1.5f);
    const TRenderView view = ViewFrom(camera);
    const QImage image = RenderFrom(root, view);
    SavePicture(image, QStringLiteral("stock_3d"));

    // The pixel under the middle of each car's body shows that body (or its roof), found by picking.
    for (int32_t i = 0; i < scene.Train->CarCount(); ++i) {
        SCOPED_TRACE(i);
        const TRailcar &car = *scene.Train->GetCar(i);
        const TCoord c = car.GetCentre();
        const QVector3D top(float(c.X * 0.01), float(car.Body->Accessories3D[0]->Position.y() + 0.3), float(c.Y * 0.01));
        const QVector3D ndc = (view.ProjectionMatrix * view.ViewMatrix).map(top);
        const QPointF pixel((ndc.x() + 1) / 2 * ViewSize.width(), (1 - ndc.y()) / 2 * ViewSize.height());
        const TPickRay ray = PickRayAt(view.ViewMatrix, view.ProjectionMatrix, ViewSize, pixel);
        const TScenePick pick = PickObject(root, ray.Origin, ray.Direction);
        ASSERT_NE(pick.Object, nullptr);
        const TSceneObject *group = pick.Object->Parent();
        const bool onThisCar = group == car.Body->Accessories3D[0] || group == car.Body->Accessories3D[1];
        EXPECT_TRUE(onThisCar);
        const QColor seen = image.pixelColor(pixel.toPoint());
        const QColor sky = QColor::fromRgbF(0.55f, 0.7f, 0.9f);
        EXPECT_FALSE(std::abs(seen.red() - sky.red()) <= 2 && std::abs(seen.green() - sky.green()) <= 2 &&
                     std::abs(seen.blue() - sky.blue()) <= 2);
    }
}

// ---- the rolling stock the program ships ----

// Every shipped vehicle on H0 curves in 3D: a picture of the whole scene and one of each vehicle seen
// from the inside of its curve. Each vehicle's wheels stand on the rails, and its body lies above them
// within the loading gauge.
TEST_F(TStockScene3DTest, ShippedVehiclesOnH0Curves)
{
    const TShippedStockScene scene;
    TSceneDummyCube root;
    const TBuild3DContext context =
        BuildBoardAndTrack(root, scene.Track, QVector3D(26, 0.05f, 10), QVector3D(12, -0.03f, 4.5f));
    for (const std::unique_ptr<TTrain> &train : scene.Lone)
        train->Build3D(context, &root);
    for (const std::unique_ptr<TTrain> &train : scene.Trains)
        train->Build3D(context, &root);

    TRenderCamera overview;
    overview.Position = QVector3D(5, 6, 12);
    overview.Target = QVector3D(7, 0, 3);
    SavePicture(RenderFrom(root, ViewFrom(overview)), QStringLiteral("stock-3d"));

    // Scene units are 100 mm.
    const double unit = 100;
    const size_t count = scene.Stock.Read.Vehicles.size();
    float railTop = 0;
    for (size_t i = 0; i < count; ++i) {
        const TRailcar &car = *scene.Lone[i]->GetCar(0);
        SCOPED_TRACE(car.Name.toStdString());
        const TCoord c = car.GetCentre();
        const QVector3D centre(float(c.X / unit), 0, float(c.Y / unit));
        QVector3D inward = QVector3D(float(500 / unit), 0, float(120 / unit)) - centre;
        inward.setY(0);
        inward.normalize();
        TRenderCamera camera;
        // Far enough for the whole vehicle in the narrow view that keeps its sides true.
        const float distance = std::max(4.0f, float(car.TotalLength() / unit * 2.2));
        camera.Position = centre + inward * distance + QVector3D(0, 0.45f, 0);
        camera.Target = centre + QVector3D(0, 0.3f, 0);
        camera.FieldOfView = 20;
        SavePicture(RenderFrom(root, ViewFrom(camera)), QStringLiteral("stock-3d-") + scene.Stock.Item(i).PartNumber);

        // Every wheel stands on the rails: the vehicle's lowest point is the same for all. Its highest
        // point, the marker over a locomotive left aside, lies within the 4.65 m of the loading gauge.
        TSceneBounds bounds;
        auto include = [&](const TStraightRail *part, bool body) {
            if (!part)
                return;
            for (size_t g = 0; g < part->Accessories3D.size(); ++g)
                if (part->Accessories3D[g] &&
                    !(body && part->GetAccessoryGroup(int32_t(g)).front().Name == QLatin1String("<MRK>")))
                    bounds.Include(AbsoluteBoundsRecursive(*part->Accessories3D[g], true));
        };
        include(car.Body.get(), true);
        include(car.FrontBogie.Piece.get(), false);
        include(car.RearBogie.Piece.get(), false);
        ASSERT_TRUE(bounds.Valid);
        if (i == 0)
            railTop = bounds.Min.y();
        EXPECT_NEAR(bounds.Min.y() * unit, railTop * unit, 0.1) << "mm";
        EXPECT_LE((bounds.Max.y() - railTop) * unit, 4650 / 87.0) << "mm";
    }
}

} // namespace
