/** @file helix_3d_test.cpp A helix built from the ground with the Tools menu's helix dialog, seen in the 3D
 *  viewer with terrain: the turns above the lowest are bridges, the terrain follows the lowest turn, and
 *  pictures from beside and from above go to the test output for a look. */
#include <cmath>
#include <functional>
#include <iostream>
#include <set>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../session_fixture.h"
#include "tests/mainwindow/gl/viewer_session.h"
#include "foundation/settings_rec.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "mainwindow/ui/generator_wiring.h"
#include "mainwindow/ui/helix_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "tests/test_support.h"
#include "track/straight_rail.h"
#include "viewer3d/terrain_grid.h"
#include "viewer3d/ui/scene_renderer.h"
#include "viewer3d/ui/viewer_window.h"

namespace Helix3DTest {

using namespace CommandsTest;

class THelix3DTest : public ViewerSession::TViewerSessionTest {};

} // namespace Helix3DTest

using Helix3DTest::THelix3DTest;

TEST_F(THelix3DTest, TheLowerTurnOfAHelixStaysOpenInTheViewer)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
    const TRail *curve = nullptr;
    for (const auto &part : TrackLibraries().LibraryParts)
        if (part->Name == QLatin1String("Curve R2 30"))
            curve = part.get();
    ASSERT_NE(curve, nullptr);
    TRailway &plan = main.Railway();
    CommandsTest::LayStraightEndingAt200(plan, curve->Metrics);

    // Two turns climbing 120 mm, with arch supports.
    TForm_Helix *helix = HelixDialog(main);
    ASSERT_NE(helix, nullptr);
    QTimer::singleShot(0, helix, [helix] {
        helix->CB_HelixTrack_dntr_->setCurrentIndex(
            helix->CB_HelixTrack_dntr_->findText(QStringLiteral("Curve R2 30"), Qt::MatchStartsWith));
        helix->E_Turns_dntr_->clear();
        QTest::keyClicks(helix->E_Turns_dntr_, QStringLiteral("2"));
        helix->CB_TurnFrac_dntr_->setCurrentIndex(0);
        helix->E_Height_dntr_->clear();
        QTest::keyClicks(helix->E_Height_dntr_, QStringLiteral("120"));
        helix->CB_TrackSupports_dntr_->setCurrentIndex(1);
        helix->B_Create_dntr_->click();
    });
    main.Action(QStringLiteral("Helix_dntr_"))->trigger();
    ASSERT_EQ(plan.RailCount(), 1 + 24);

    Viewer = MakeStartupWindow(QStringLiteral("Form_3DViewer"));
    OpenViewer(main, [&](TForm_3DViewer &viewer) {
        // The terrain at the end of the fourth piece of the lowest turn, with the turn above right over it.
        const TJunctionPoint low = plan.ReadRail(4).Joints[1];
        float ground = 0;
        ASSERT_TRUE(TerrainHeightAt(viewer.Terrain, low.X, low.Y, ground));
        EXPECT_NEAR(ground, low.Z, 3);
        const struct {
            const char *Name;
            int Position;
            double Pitch, Turn;
        } views[] = {{"beside", 8, -20, 0}, {"above", 4, 0, 0}};
        for (const auto &v : views) {
            Settings.CameraPosition = uint8_t(v.Position);
            viewer.SB_CenterClick();
            viewer.GLCam.MoveAroundTarget(v.Pitch, v.Turn);
            viewer.ZoomIn1Click();
            viewer.GLSceneViewer->update();
            QApplication::processEvents();
            const QImage image = viewer.GLSceneViewer->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(image.isNull());
            const QString path = KavroTest::OutputDir(QStringLiteral("mainwindow")) +
                                 QStringLiteral("/helix-%1.png").arg(QLatin1String(v.Name));
            EXPECT_TRUE(image.save(path));
            std::set<int> colours;
            for (int y = 0; y < image.height(); y += 3)
                for (int x = 0; x < image.width(); x += 3) {
                    const QColor p = image.pixelColor(x, y);
                    colours.insert((p.red() >> 4) << 8 | (p.green() >> 4) << 4 | (p.blue() >> 4));
                }
            std::cout << "picture: " << path.toStdString() << ", " << colours.size() << " colours\n";
            EXPECT_GE(colours.size(), 12u);
        }
    });
}
