#pragma once
/** @file viewer_session.h Window tests of the 3D viewer opened from the program's main window: they skip
 *  where no OpenGL 3.3 core context opens, and click the main window's 3D button with a step run inside
 *  the viewer once it shows its scene. */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include "tests/mainwindow/session_fixture.h"
#include "tests/test_support.h"
#include "viewer3d/ui/viewer_window.h"

namespace ViewerSession {

class TViewerSessionTest : public CommandsTest::TProgramSessionTest {
protected:
    std::unique_ptr<QWidget> Viewer; ///< the program's Form_3DViewer, made by the test as start-up makes it

    void SetUp() override
    {
        if (!KavroTest::OpenGlCoreAvailable())
            GTEST_SKIP() << "no OpenGL 3.3 core context opens here (run under Xvfb with QT_QPA_PLATFORM=xcb)";
        TProgramSessionTest::SetUp();
    }
    void TearDown() override
    {
        Viewer.reset();
        TProgramSessionTest::TearDown();
    }
    /** Clicks the main window's 3D button; `during` runs inside the viewer once it shows its scene, and
     *  the viewer is closed after it unless `during` closed it. Returns when the viewer has closed. */
    void OpenViewer(TForm_Main &main, const std::function<void(TForm_3DViewer &)> &during)
    {
        bool ran = false;
        std::function<void()> whenShown;
        whenShown = [&] {
            auto *viewer = qobject_cast<TForm_3DViewer *>(Viewer.get());
            if (!viewer || !viewer->isVisible() || !viewer->GLSceneViewer->isVisible() ||
                !viewer->GLSceneViewer->isValid()) {
                QTimer::singleShot(10, whenShown);
                return;
            }
            ran = true;
            during(*viewer);
            if (viewer->isVisible())
                viewer->close();
        };
        QTimer::singleShot(10, whenShown);
        QTest::mouseClick(main.OwnControls().View3D, Qt::LeftButton);
        EXPECT_TRUE(ran) << "the viewer did not show";
    }
};

} // namespace ViewerSession
