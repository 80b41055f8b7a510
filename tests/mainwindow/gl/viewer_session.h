#pragma once
/** @file viewer_session.h The main window's 3D button clicked in a window test, with a step run inside
 *  the viewer once it shows its scene. */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include "mainwindow/ui/main_window.h"
#include "viewer3d/ui/viewer_window.h"

namespace ViewerSession {

/** Clicks the main window's 3D button; `during` runs inside the viewer (`viewerWindow`, the program's
 *  Form_3DViewer) once it shows its scene, and the viewer is closed after it unless `during` closed it.
 *  Returns when the viewer has closed. */
inline void OpenViewer(TForm_Main &main, const std::unique_ptr<QWidget> &viewerWindow,
                       const std::function<void(TForm_3DViewer &)> &during)
{
    bool ran = false;
    std::function<void()> whenShown;
    whenShown = [&] {
        auto *viewer = qobject_cast<TForm_3DViewer *>(viewerWindow.get());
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

} // namespace ViewerSession
