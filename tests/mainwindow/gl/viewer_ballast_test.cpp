// The ballast of plain track in the 3D viewer: the program prepares at its start one gravel material per
// scale of its libraries, and a piece laid from a library shows the gravel of its own scale.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "../session_fixture.h"
#include "tests/mainwindow/gl/viewer_session.h"
#include "layout/library_model.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "platform/scene3d/scene_material.h"
#include "platform/scene3d/scene_object.h"
#include "tests/test_support.h"
#include "viewer3d/scene_build.h"
#include "viewer3d/ui/viewer_window.h"
#include "viewer3d/viewer_materials.h"

namespace ViewerBallastTest {

using namespace CommandsTest;

// Visits every object below the root.
void WalkScene(TSceneObject &root, const std::function<void(TSceneObject &)> &visit)
{
    for (const auto &child : root.Children()) {
        visit(*child);
        WalkScene(*child, visit);
    }
}

class TViewerBallastTest : public ViewerSession::TViewerSessionTest {
protected:
    void SetUp() override
    {
        ResetViewerMaterials(); // as at a program's start
        TViewerSessionTest::SetUp();
    }
};

} // namespace ViewerBallastTest

using namespace ViewerBallastTest;

TEST_F(TViewerBallastTest, APieceShowsTheGravelOfItsLibrarysScale)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    Viewer = MakeStartupWindow(QStringLiteral("Form_3DViewer"));
    // One gravel material per scale of the libraries found, each scale once.
    const std::vector<double> scales = CollectBallastScales(TrackLibraries().Libraries);
    ASSERT_FALSE(scales.empty()) << "the shipped libraries have scales";
    ASSERT_EQ(GLWorkMat.Count(), int(scales.size()));
    for (int i = 0; i < GLWorkMat.Count(); ++i) {
        EXPECT_EQ(GLWorkMat.At(i).Name, BallastMaterialName + QStringLiteral("_%1").arg(i + 1));
        EXPECT_FALSE(GLWorkMat.At(i).Texture.Image().isNull()) << "the gravel has its picture";
    }

    SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
    QToolButton *button = PaletteButton(main, QStringLiteral("Straight"));
    ASSERT_NE(button, nullptr) << "no Straight in the H0 library";
    QWidget *window = button->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(window, button->rect().center()));
    QApplication::processEvents();
    ASSERT_EQ(main.Railway().RailCount(), 1);
    const double scale = main.Railway().GetRail(0)->Metrics.Scale;

    QString gravel;
    double gravelTag = 0;
    OpenViewer(main, [&](TForm_3DViewer &viewer) {
        WalkScene(*viewer.LayoutRoot(), [&](TSceneObject &o) {
            const TSceneObjectMaterial *material = o.Material();
            if (!material || material->MaterialLibrary != &GLWorkMat || !material->LibMaterial())
                return;
            gravel = material->LibMaterialName;
            gravelTag = material->LibMaterial()->Tag;
        });
    });
    EXPECT_TRUE(gravel.startsWith(BallastMaterialName + QLatin1Char('_'))) << gravel.toStdString();
    EXPECT_EQ(gravelTag, std::nearbyint(float(scale * 100))) << "the gravel of the piece's own scale";
}
