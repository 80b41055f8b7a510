/** @file viewer_window_gl_test.cpp The 3D viewer window showing a small plan with terrain: pictures from
 *  three camera positions, and a click on a piece picks that piece. */
#include <iostream>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QOpenGLContext>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "figures/fig_rect.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/ui/wait_window.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "tests/scripted_message_box.h"
#include "tests/test_support.h"
#include "tests/track/joint_record.h"
#include "track/curved_rail.h"
#include "track/rail_3d.h"
#include "track/straight_rail.h"
#include "viewer3d/scene_build.h"
#include "viewer3d/scene_tree.h"
#include "viewer3d/ui/scene_renderer.h"
#include "viewer3d/ui/viewer_window.h"
#include "viewer3d/viewer_materials.h"

namespace ViewerWindowGlTest {

using TrackTest::J;

TRailMetrics H0()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.Scale = 87;
    m.SleeperWidth = 30;
    m.SleeperHeight = 2;
    m.SleeperDepth = 5;
    m.RailHeight = 2.5;
    m.RailWidth = 1;
    return m;
}

// A 1.6 m × 1 m baseboard with an open oval of straights and curves on the ground, a straight on a
// bridge 60 mm up across the middle, a tunnel along the far edge and a grey box standing on the ground.
struct TFixturePlan {
    TRailway Plan;
    TRail *Picked = nullptr; ///< the straight the click aims at
    TRail *Bridge = nullptr;

    TFixturePlan()
    {
        {
            TPlanEdit edit(Plan);
            edit.Baseboard().SetPoints({{0, 0}, {1600, 0}, {1600, 1000}, {0, 1000}});
            edit.Keep();
        }
        const TRailMetrics m = H0();
        // Bottom row towards +X, a half circle up, top row back towards −X.
        TJunctionPoint at = J(400, 800, 0, 0);
        for (int i = 0; i < 3; ++i) {
            auto piece = std::make_unique<TStraightRail>(QStringLiteral("G1"), QStringLiteral("1"), m, at, 250.0, false);
            at = piece->Joints.back();
            at.Owner = nullptr, at.Neighbour = nullptr;
            TRail *added = Add(std::move(piece));
            if (i == 1)
                Picked = added;
        }
        for (int i = 0; i < 6; ++i) {
            auto piece = std::make_unique<TCurvedRail>(QStringLiteral("R1"), QStringLiteral("2"), m, at, 300, 30,
                                                       uint8_t(1), false);
            at = piece->Joints.back();
            at.Owner = nullptr, at.Neighbour = nullptr;
            Add(std::move(piece));
        }
        for (int i = 0; i < 3; ++i) {
            auto piece = std::make_unique<TStraightRail>(QStringLiteral("G1"), QStringLiteral("1"), m, at, 250.0, false);
            at = piece->Joints.back();
            at.Owner = nullptr, at.Neighbour = nullptr;
            Add(std::move(piece));
        }
        auto bridge = std::make_unique<TStraightRail>(QStringLiteral("G1"), QStringLiteral("1"), m,
                                                      J(300, 500, 0, 60), 500.0, false);
        bridge->SetAllHeights(60);
        bridge->SetBridgeTunnel(2);
        Bridge = Add(std::move(bridge));
        // A tunnel along the far edge: the terrain rises over it.
        auto tunnel = std::make_unique<TStraightRail>(QStringLiteral("G1"), QStringLiteral("1"), m, J(300, 120, 0, 0),
                                                      700.0, false);
        tunnel->SetBridgeTunnel(1);
        Add(std::move(tunnel));
        auto box = std::make_unique<TFigRect>(1200, 450, 0, TColor(0x808080), 0, 200, 120, 90);
        box->Grounded = true;
        Plan.AddFigure(std::move(box), true);
        Plan.ReconnectAll(false);
    }

    TRail *Add(std::unique_ptr<TRail> piece)
    {
        TRail *raw = piece.get();
        Plan.AddRail(std::move(piece));
        return raw;
    }
};

bool GlAvailable()
{
    return KavroTest::OpenGlCoreAvailable();
}

// The piece an object belongs to: its own tag or the nearest ancestor's.
TRail *OwningPiece(const TSceneObject *object)
{
    for (; object; object = object->Parent())
        if (TRail *piece = PieceOfTag(object->TagObject))
            return piece;
    return nullptr;
}

class TViewerWindowGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GlAvailable())
            GTEST_SKIP() << "no OpenGL 3.3 core context opens here (run under Xvfb with QT_QPA_PLATFORM=xcb)";
        ResetSettings();
        ResetPlanPreferences();
        ResetRail3D();
        ResetViewerMaterials();
        MakeViewerLibraryMaterials(GLMatLib);
        CreateScaledMaterials(GLMatLib, GLWorkMat, BallastMaterialName, {87}, 96);
        TDefPrefsRec prefs = Fixture.Plan.Preferences();
        prefs.Terrain3D = true;
        Fixture.Plan.SetPreferences(prefs);
        Form = std::make_unique<TForm_3DViewer>();
        const TBuild3DContext context = ViewerBuildContext(false);
        TScene3DBuildInput input;
        input.Context = &context;
        Result = Build3DScene(Fixture.Plan, Form->Scene, Form->Terrain, input);
        Form->SceneChanged();
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        Fixture.Plan.Baseboard().GetBounds(minX, maxX, minY, maxY);
        Form->SetExtent(maxX - minX, maxY - minY);
        Form->resize(900, 640);
        Form->show();
        Form->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        Form.reset();
        ResetViewerMaterials();
        ResetRail3D();
        ResetSettings();
        ResetPlanPreferences();
    }

    QImage Grab()
    {
        Form->GLSceneViewer->update();
        QApplication::processEvents();
        return Form->GLSceneViewer->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

    TFixturePlan Fixture;
    std::unique_ptr<TForm_3DViewer> Form;
    TScene3DBuildResult Result;
};

} // namespace ViewerWindowGlTest

using ViewerWindowGlTest::TViewerWindowGlTest;

// Three pictures of the plan: from the front right as the viewer starts, from above, and low from the
// left. Each is saved for a look and must show many colours (track, figures, baseboard and terrain),
// not an empty or single-coloured view.
TEST_F(TViewerWindowGlTest, PicturesFromThreeCameraPositions)
{
    ASSERT_TRUE(Result.TerrainFlag);
    ASSERT_NE(Form->Scene.TerrainMesh, nullptr);
    ASSERT_TRUE(Form->GLSceneViewer->isVisible());
    struct Case {
        const char *name;
        int startPosition;
        double pitch, turn;
    };
    const Case cases[] = {{"front-right", 8, 0, 0}, {"above", 4, 0, 0}, {"low-left", 6, -25, -20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Settings.CameraPosition = uint8_t(c.startPosition);
        Form->SB_CenterClick();
        Form->GLCam.MoveAroundTarget(c.pitch, c.turn);
        Form->ZoomIn1Click();
        const QImage image = Grab();
        ASSERT_FALSE(image.isNull());
        const QString path =
            KavroTest::OutputDir(QStringLiteral("viewer3d")) + QStringLiteral("/plan-%1.png").arg(QLatin1String(c.name));
        EXPECT_TRUE(image.save(path));
        std::set<int> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) {
                const QColor p = image.pixelColor(x, y);
                colours.insert((p.red() >> 4) << 8 | (p.green() >> 4) << 4 | (p.blue() >> 4));
            }
        std::cout << "picture: " << path.toStdString() << ", " << colours.size() << " colours, "
                  << Form->GLSceneViewer->Renderer().Stats().DrawCalls << " draw calls\n";
        EXPECT_GE(colours.size(), 12u);
    }
}

// A click on the middle of a straight picks an object of that straight; a click on the bridge picks the
// bridge; a click into the sky picks nothing.
TEST_F(TViewerWindowGlTest, ClickOnAPiecePicksThatPiece)
{
    Settings.CameraPosition = 4;
    Form->SB_CenterClick();
    const QImage image = Grab();
    const TRenderView view = Form->GLSceneViewer->CurrentView(Form->GLSceneViewer->size());
    const auto pixelOf = [&](const TRail &piece, float up) {
        const TJunctionPoint &a = piece.Joints.front(), &b = piece.Joints.back();
        // Plan point → scene point below the layout root, which centres the plan.
        const QVector3D local(float((a.X + b.X) / 2 * 0.01), up, float((a.Y + b.Y) / 2 * 0.01));
        const QVector3D scene = Form->Scene.GLBase->AbsoluteMatrix().map(local);
        const QVector3D ndc = (view.ProjectionMatrix * view.ViewMatrix).map(scene);
        const QSize size = Form->GLSceneViewer->size();
        return QPoint(int((ndc.x() + 1) / 2 * size.width()), int((1 - ndc.y()) / 2 * size.height()));
    };
    struct Case {
        const char *name;
        TRail *piece;
        float up;
    };
    const Case cases[] = {{"straight on the ground", Fixture.Picked, 0.03f}, {"bridge", Fixture.Bridge, 0.63f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = pixelOf(*c.piece, c.up);
        ASSERT_TRUE(QRect(QPoint(0, 0), Form->GLSceneViewer->size()).contains(at));
        TSceneObject *picked = Form->PickAt(at, false);
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(ViewerWindowGlTest::OwningPiece(picked), c.piece);
        EXPECT_NE(image.pixelColor(at * image.devicePixelRatio()), QColor::fromRgbF(Form->Background.x(), Form->Background.y(), Form->Background.z()));
    }
    // Looking from the side, above the horizon there is nothing.
    Form->GLCam.Position = QVector3D(0, 0.5f, 40);
    Form->GLCam.Target = QVector3D(0, 0.5f, 0);
    EXPECT_EQ(Form->PickAt(QPoint(Form->GLSceneViewer->width() / 2, 2), false), nullptr);
}

// The viewer as the 3D command opens it for the first time, after a print left its line in the wait
// window: a window to work in, each tool button with its picture and hint, and no wait line above the scene.
TEST(ViewerWindowFirstOpening, SizeToolButtonsAndNoStaleWaitLine)
{
    if (!ViewerWindowGlTest::GlAvailable())
        GTEST_SKIP() << "no OpenGL 3.3 core context opens here (run under Xvfb with QT_QPA_PLATFORM=xcb)";
    ResetSettings();
    ResetPlanPreferences();
    TForm_Wait wait;
    wait.Panel->setText(QStringLiteral("Printing page 15 of 15..."));
    TForm_3DViewer viewer;
    struct TSeen {
        QSize Size;
        QStringList Blank;       // buttons shown without a picture or a hint
        QStringList WaitLines;   // labels shown with the wait window's text
        bool SceneShown = false;
    } seen;
    QTimer::singleShot(0, &viewer, [&] {
        seen.Size = viewer.size();
        for (QToolButton *button : viewer.findChildren<QToolButton *>())
            if (button->isVisible() && (button->icon().isNull() || button->toolTip().isEmpty()))
                seen.Blank << button->objectName();
        for (QLabel *label : viewer.findChildren<QLabel *>())
            if (label->isVisible() && label->text().contains(QStringLiteral("Printing page")))
                seen.WaitLines << label->objectName();
        seen.SceneShown = viewer.GLSceneViewer->isVisible();
        viewer.close();
    });
    viewer.ShowModal();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(seen.Size.width(), screen.width() / 2) << seen.Size.width() << "x" << seen.Size.height();
    EXPECT_GE(seen.Size.height(), screen.height() / 2) << seen.Size.width() << "x" << seen.Size.height();
    EXPECT_TRUE(seen.Blank.isEmpty()) << seen.Blank.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(seen.SceneShown);
    EXPECT_TRUE(seen.WaitLines.isEmpty()) << seen.WaitLines.join(QLatin1Char(' ')).toStdString();
    ResetSettings();
    ResetPlanPreferences();
}

// The snapshot command writes the picture in the format its file name asks for (the type list only
// completes a name typed without an extension) and refuses a name of any other format, writing nothing.
TEST_F(TViewerWindowGlTest, SnapshotIsWrittenInTheFormatItsNameAsksFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *name;
        int listed;             // the entry of the type list: 1 bitmap, 2 JPEG, 3 PNG
        const char *written;    // the file written; empty: refused
        const char *magic;      // its first bytes
    };
    const Case cases[] = {
        {"view.png", 1, "view.png", "\x89PNG"},
        {"view.PNG", 2, "view.PNG", "\x89PNG"},
        {"view.bmp", 3, "view.bmp", "BM"},
        {"view.jpeg", 1, "view.jpeg", "\xFF\xD8\xFF"},
        {"plain", 3, "plain.png", "\x89PNG"},
        {"plain", 2, "plain.jpg", "\xFF\xD8\xFF"},
        {"view.tif", 1, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString typed = dir.filePath(QLatin1String(c.name));
        Form->SnapshotFileNameProvider = [&](const QString &) { return std::make_pair(typed, c.listed); };
        KavroTest::TScriptedMessageBox boxes;
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        Form->Action("Snapshot1")->trigger();
        if (*c.written == 0) {
            ASSERT_EQ(boxes.Shown.size(), 1u);
            EXPECT_TRUE(boxes.LastMessage().contains(QStringLiteral("\"view.tif\"")));
            EXPECT_TRUE(boxes.LastMessage().contains(QStringLiteral("(.png)")));
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
            continue;
        }
        EXPECT_TRUE(boxes.Shown.empty());
        QFile file(dir.filePath(QLatin1String(c.written)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(8).startsWith(QByteArray(c.magic)));
        file.close();
        file.remove();
    }
}
