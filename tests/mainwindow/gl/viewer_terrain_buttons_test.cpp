// The 3D viewer's terrain buttons follow the plan's terrain: once the user has switched the terrain off in
// the plan preferences, the viewer opens with all three buttons disabled and up, whichever of them was
// used last; switched on again, the terrain shows and one button is down.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "../session_fixture.h"
#include "foundation/plan_preferences.h"
#include "foundation/ui/settings_window.h"
#include "layout/railway.h"
#include "mainwindow/ui/settings_wiring.h"
#include "tests/mainwindow/gl/viewer_session.h"
#include "tests/mainwindow/scripted_settings.h"
#include "viewer3d/ui/viewer_window.h"

namespace ViewerTerrainButtonsTest {

using namespace CommandsTest;

class TViewerTerrainButtonsTest : public ViewerSession::TViewerSessionTest {
protected:
    std::unique_ptr<QWidget> SettingsForm;
    std::function<void(TForm_Settings &)> Script;
    TSettingsModalRunner PreviousRunner;

    void SetUp() override
    {
        ViewerSession::TViewerSessionTest::SetUp();
        if (IsSkipped())
            return;
        PreviousRunner = SetSettingsModalRunner(ScriptedSettingsRunner(Script));
    }
    void TearDown() override
    {
        SetSettingsModalRunner(PreviousRunner);
        SettingsForm.reset();
        ViewerSession::TViewerSessionTest::TearDown();
    }
    /** Tools > Plan preferences...: the 3D page's terrain box set as asked, then OK. */
    void SetTerrainByThePreferences(TForm_Main &main, bool on)
    {
        Script = [on](TForm_Settings &form) {
            ASSERT_TRUE(ClickSettingsSection(form, QStringLiteral("PR_3DView_dntr_")));
            if (form.CB_Terrain3D->isChecked() != on)
                QTest::mouseClick(form.CB_Terrain3D, Qt::LeftButton);
            QTest::mouseClick(form.B_OK, Qt::LeftButton);
        };
        ChooseFromMenu(main.Action(QStringLiteral("Tools1"))->menu(), main.Action(QStringLiteral("Preferences1")));
        Script = nullptr;
        ASSERT_EQ(main.Railway().Preferences().Terrain3D, on);
    }
    /** Whether the button is drawn pressed: an up button of the tool bar draws no frame of its own, so its
     *  edges show the tool bar's colour. */
    static bool DrawnPressed(QToolButton *button)
    {
        const QImage face = button->grab().toImage();
        const QWidget *bar = button->parentWidget();
        const QRgb barColour = bar->palette().color(bar->backgroundRole()).rgb();
        const QPoint edges[] = {{0, face.height() / 2}, {face.width() - 1, face.height() / 2}, {face.width() / 2, 0},
                                {face.width() / 2, face.height() - 1}};
        for (const QPoint &edge : edges)
            if (face.pixel(edge) != barColour)
                return true;
        return false;
    }
};

} // namespace ViewerTerrainButtonsTest

using namespace ViewerTerrainButtonsTest;

TEST_F(TViewerTerrainButtonsTest, WithoutTerrainNoTerrainButtonStaysDown)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    Viewer = MakeStartupWindow(QStringLiteral("Form_3DViewer"));
    SettingsForm = MakeStartupWindow(QStringLiteral("Form_Settings"));
    ASSERT_NE(SettingsForm, nullptr);
    LayH0Straight(main);
    ASSERT_TRUE(main.Railway().Preferences().Terrain3D) << "a new plan builds its terrain";

    const char *const names[] = {"SB_ShowTerrain_dntr_", "SB_ShowWireframe_dntr_", "SB_HideTerrain_dntr_"};
    for (const int used : {1, 2, 0}) {
        SCOPED_TRACE(names[used]);
        OpenViewer(main, [&](TForm_3DViewer &viewer) {
            ASSERT_NE(viewer.Scene.TerrainMesh, nullptr);
            QToolButton *button = viewer.Button(QLatin1String(names[used]));
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(button->isChecked());
            ASSERT_TRUE(DrawnPressed(button)) << "the pressed look this test tells apart";
        });

        SetTerrainByThePreferences(main, false);
        OpenViewer(main, [&](TForm_3DViewer &viewer) {
            EXPECT_EQ(viewer.Scene.TerrainMesh, nullptr);
            EXPECT_FALSE(viewer.Action(QStringLiteral("Terrain1"))->isEnabled());
            for (const char *name : names) {
                QToolButton *button = viewer.Button(QLatin1String(name));
                EXPECT_FALSE(button->isEnabled()) << name;
                EXPECT_FALSE(button->isChecked()) << name;
                EXPECT_FALSE(DrawnPressed(button)) << name;
            }
        });

        // Terrain switched on again shows it: the visible mode's button alone is down.
        SetTerrainByThePreferences(main, true);
        OpenViewer(main, [&](TForm_3DViewer &viewer) {
            ASSERT_NE(viewer.Scene.TerrainMesh, nullptr);
            for (int m = 0; m < 3; ++m) {
                QToolButton *button = viewer.Button(QLatin1String(names[m]));
                EXPECT_TRUE(button->isEnabled()) << names[m];
                EXPECT_EQ(button->isChecked(), m == 0) << names[m];
            }
        });
    }
}
