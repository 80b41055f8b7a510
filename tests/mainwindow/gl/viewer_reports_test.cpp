// What the 3D viewer shows and reports once the user opened it from the main window: Help > About >
// System info... names the renderer the viewer draws with, and a road laid on the plan shows its surface
// above the terrain, not only its white lines.
#include <cmath>
#include <functional>
#include <iostream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../session_fixture.h"
#include "tests/mainwindow/gl/viewer_session.h"
#include "foundation/plan_preferences.h"
#include "layout/railway.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_tree.h"
#include "tests/test_support.h"
#include "viewer3d/scene_build.h"
#include "viewer3d/ui/viewer_window.h"

namespace ViewerReportsTest {

using namespace CommandsTest;

// Visits every object below the root.
void ForEachSceneObject(TSceneObject &root, const std::function<void(TSceneObject &)> &visit)
{
    for (const auto &child : root.Children()) {
        visit(*child);
        ForEachSceneObject(*child, visit);
    }
}

class TViewerReportsTest : public ViewerSession::TViewerSessionTest {
protected:
    /** Lays the first part of that name of the shipped library with a click on its palette button. */
    static void LayPart(TForm_Main &main, const QString &library, const QString &part)
    {
        SelectShippedLibrary(library);
        QToolButton *button = PaletteButton(main, part);
        ASSERT_NE(button, nullptr) << "no " << part.toStdString() << " in " << library.toStdString();
        QWidget *window = button->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(window, button->rect().center()));
        QApplication::processEvents();
    }
    /** The lines of the system report, as Help > About > System info... shows them. */
    QStringList SystemInformation(TForm_Main &main)
    {
        QTimer::singleShot(0, [] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("Form_About") && window->isVisible())
                    if (auto *button = window->findChild<QPushButton *>(QStringLiteral("B_SysInfo_dntr_")))
                        button->click();
        });
        Box.Shown.clear();
        main.Action(QStringLiteral("About1"))->trigger();
        return Box.Shown.empty() ? QStringList() : Box.Shown.back().Message.split(QStringLiteral("\r\n"));
    }
    static void SavePicture(const QImage &image, const char *name)
    {
        const QString path = KavroTest::OutputDir(QStringLiteral("mainwindow")) + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(image.save(path));
        std::cout << "picture: " << path.toStdString() << "\n";
    }
};

} // namespace ViewerReportsTest

using namespace ViewerReportsTest;

// Once the viewer has been opened, the system report names the renderer and version of its context.
TEST_F(TViewerReportsTest, SystemInformationNamesTheViewersRenderer)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    Viewer = MakeStartupWindow(QStringLiteral("Form_3DViewer"));
    const std::unique_ptr<QWidget> about = MakeStartupWindow(QStringLiteral("Form_About"));
    ASSERT_NE(about, nullptr);
    LayPart(main, QStringLiteral("kavro_h0.lib"), QStringLiteral("Straight"));
    QString renderer;
    OpenViewer(main, [&](TForm_3DViewer &viewer) { renderer = viewer.GLSceneViewer->RendererName(); });
    ASSERT_TRUE(renderer.endsWith(QLatin1Char(')'))) << renderer.toStdString();

    const QStringList lines = SystemInformation(main);
    const QStringList gpu = lines.filter(QRegularExpression(QStringLiteral("^GPU: ")));
    ASSERT_EQ(gpu.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(gpu.front(), QStringLiteral("GPU: ") + renderer);
}

// A road from the shipped road library, laid on the plan and seen from close above in the viewer with the
// terrain on: between its centre line and its edge lines the picture shows the road's grey surface, not
// the green of the ground.
TEST_F(TViewerReportsTest, ARoadShowsItsSurfaceAboveTheTerrain)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    Viewer = MakeStartupWindow(QStringLiteral("Form_3DViewer"));
    ASSERT_TRUE(main.Railway().Preferences().Terrain3D) << "a new plan builds its terrain";
    LayPart(main, QStringLiteral("kavro_roads.lib"), QStringLiteral("Road"));
    ASSERT_EQ(main.Railway().RailCount(), 1);
    const TRail *road = main.Railway().GetRail(0);
    ASSERT_TRUE(road->Metrics.IsPath);

    QImage picture;
    std::vector<QPoint> onSurface;
    OpenViewer(main, [&](TForm_3DViewer &viewer) {
        ASSERT_NE(viewer.Scene.TerrainMesh, nullptr) << "the terrain is shown";
        // The band: the box of the road's model as wide as the road.
        const TSceneCube *band = nullptr;
        ForEachSceneObject(*viewer.LayoutRoot(), [&](TSceneObject &o) {
            const auto *cube = dynamic_cast<const TSceneCube *>(&o);
            if (cube && PieceOfTag(cube->TagObject) == road && cube->Parts != 0 &&
                std::abs(cube->CubeWidth - road->Metrics.RailWidth * 0.01f) < 1e-6f)
                band = cube;
        });
        ASSERT_NE(band, nullptr);
        const QMatrix4x4 place = band->AbsoluteMatrix();
        const QVector3D middle = place.map(QVector3D(0, band->CubeHeight / 2, 0));
        viewer.GLCam.Target = middle;
        viewer.GLCam.Position = middle + QVector3D(0, 1.5f, 1.0f);
        viewer.CameraMoved();
        const QSize size = viewer.GLSceneViewer->size();
        const TRenderView view = viewer.GLSceneViewer->CurrentView(size);
        // Halfway between the centre line and an edge line, on both sides, along the road.
        for (const float across : {-0.25f, 0.25f})
            for (const float along : {-0.3f, -0.1f, 0.1f, 0.3f}) {
                const QVector3D point =
                    place.map(QVector3D(across * band->CubeWidth, band->CubeHeight / 2, along * band->CubeDepth));
                const QVector3D ndc = (view.ProjectionMatrix * view.ViewMatrix).map(point);
                onSurface.emplace_back(int((ndc.x() + 1) / 2 * size.width()), int((1 - ndc.y()) / 2 * size.height()));
            }
        picture = viewer.GLSceneViewer->grabFramebuffer();
    });
    ASSERT_FALSE(picture.isNull());
    SavePicture(picture, "viewer_road_surface.png");
    for (const QPoint &at : onSurface) {
        SCOPED_TRACE(testing::Message() << at.x() << ", " << at.y());
        ASSERT_TRUE(picture.rect().contains(at));
        const QRgb pixel = picture.pixel(at);
        // The road is grey with a touch of blue; the ground is green.
        EXPECT_GE(qBlue(pixel), qGreen(pixel)) << "green ground at the road: " << qRed(pixel) << " " << qGreen(pixel)
                                               << " " << qBlue(pixel);
    }
}
