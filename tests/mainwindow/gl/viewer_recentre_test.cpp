// The 3D viewer after File > New and File > Open: a camera the user turned on one plan is not kept for the
// next one; the viewer shows the new plan from the first, centred view with the light slider at 0.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../session_fixture.h"
#include "tests/mainwindow/gl/viewer_session.h"
#include "foundation/settings_rec.h"
#include "layout/library_model.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "tests/test_support.h"
#include "viewer3d/camera.h"
#include "viewer3d/ui/viewer_window.h"

namespace ViewerRecentreTest {

using namespace CommandsTest;

class TViewerRecentreTest : public ViewerSession::TViewerSessionTest {
protected:
    /** Lays the H0 library's Straight with a click on its palette button. */
    static void LayStraight(TForm_Main &main)
    {
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        QToolButton *button = PaletteButton(main, QStringLiteral("Straight"));
        ASSERT_NE(button, nullptr) << "no Straight in the H0 library";
        QWidget *window = button->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(window, button->rect().center()));
        QApplication::processEvents();
    }
    /** Turns the camera round the plan with the arrow keys and moves the light slider. */
    static void TurnCamera(TForm_3DViewer &viewer)
    {
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(viewer.GLSceneViewer, Qt::Key_Left, Qt::ControlModifier);
            QTest::keyClick(viewer.GLSceneViewer, Qt::Key_Up, Qt::ControlModifier);
        }
        viewer.TB_LightSrc1->setValue(300);
        QApplication::processEvents();
    }
    /** Returns the camera centred on the plan the viewer shows, as its first showing puts it. */
    static TOrbitCamera CentredCamera(const TForm_3DViewer &viewer)
    {
        TOrbitCamera camera = viewer.GLCam;
        CenterCamera(camera, viewer.ExtentW, viewer.ExtentD, Settings.CameraPosition);
        return camera;
    }

};

} // namespace ViewerRecentreTest

using namespace ViewerRecentreTest;

TEST_F(TViewerRecentreTest, NewAndOpenShowTheNextPlanFromTheCentredView)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    Viewer = MakeStartupWindow(QStringLiteral("Form_3DViewer"));
    Settings.CameraPosition = 7;
    LayStraight(main);
    SavePlanAs(main, QStringLiteral("one.olph"));

    const struct {
        const char *What;
        std::function<void()> Replace;
    } cases[] = {
        {"File > New and a piece laid",
         [&] {
             ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("New1")));
             LayStraight(main);
             LayStraight(main);
         }},
        {"File > Open",
         [&] {
             Box.DefaultAnswer = mrNo;
             Host.OpenNames.push_back(PathOf(QStringLiteral("one.olph")));
             ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        OpenViewer(main, [](TForm_3DViewer &viewer) {
            TurnCamera(viewer);
            EXPECT_NE(viewer.GLCam.Position, CentredCamera(viewer).Position) << "the camera was turned";
        });
        c.Replace();
        OpenViewer(main, [](TForm_3DViewer &viewer) {
            const TOrbitCamera centred = CentredCamera(viewer);
            EXPECT_EQ(viewer.GLCam.Position, centred.Position);
            EXPECT_EQ(viewer.GLCam.Target, centred.Target);
            EXPECT_EQ(viewer.TB_LightSrc1->value(), 0);
        });
    }
}
