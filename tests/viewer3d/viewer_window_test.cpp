/** @file viewer_window_test.cpp The 3D viewer window without drawing: its menus, the keys that act on
 *  the scene and the settings, the light, and the settings and preferences commands. */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QToolButton>

#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "platform/scene3d/scene_shapes.h"
#include "foundation/run_mode.h"
#include "track/straight_rail.h"
#include "viewer3d/ui/viewer_window.h"

namespace ViewerWindowTest {

// Names of a menu's items in order, separators as "-".
QStringList ItemNames(const QList<QAction *> &actions)
{
    QStringList names;
    for (QAction *a : actions)
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return names;
}

class TViewerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        ResetPlanPreferences();
        Base = Center.AddNewChild<TSceneDummyCube>();
        Grid = Center.AddNewChild<TSceneDummyCube>();
        auto *piece = Base->AddNewChild<TSceneDummyCube>();
        Sleeper = piece->AddNewChild<TSceneCube>();
        Sleeper->Hint = QStringLiteral("Tie3D");
        Separator = piece->AddNewChild<TSceneCube>();
        Separator->Hint = QStringLiteral("Sep3D");
        Form = std::make_unique<TForm_3DViewer>(Mode);
        Form->SetScene(&Center, Base, Grid);
        Form->SetExtent(12000, 6000);
    }
    void TearDown() override
    {
        Form.reset();
        ResetSettings();
        ResetPlanPreferences();
    }

    TRunMode Mode;
    TSceneDummyCube Center;
    TSceneObject *Base = nullptr;
    TSceneObject *Grid = nullptr;
    TSceneCube *Sleeper = nullptr;
    TSceneCube *Separator = nullptr;
    std::unique_ptr<TForm_3DViewer> Form;
};

} // namespace ViewerWindowTest

using ViewerWindowTest::ItemNames;
using ViewerWindowTest::TViewerWindowTest;

TEST_F(TViewerWindowTest, MainMenuAndZoomMenu)
{
    QMenuBar *bar = Form->menuBar();
    EXPECT_EQ(ItemNames(bar->actions()),
              QStringList({"File1", "View1", "Tools1", "MsgMenuItem_dntr_"}));
    EXPECT_FALSE(bar->actions().last()->isVisible());
    EXPECT_EQ(ItemNames(bar->actions().at(0)->menu()->actions()),
              QStringList({"Snapshot1", "-", "Preferences1_dntr_", "-", "Close1"}));
    EXPECT_EQ(ItemNames(bar->actions().at(1)->menu()->actions()),
              QStringList({"ShowAxes1", "-", "Zoom1_dntr_", "-", "Terrain1", "-", "Center1", "Fullscreen1"}));
    EXPECT_EQ(ItemNames(Form->Action("Terrain1")->menu()->actions()),
              QStringList({"VisibleTerrain1", "WireframedTerrain1", "InvisibleTerrain1"}));
    EXPECT_EQ(Form->Action("Center1")->shortcut(), QKeySequence(Qt::Key_Home));
    EXPECT_EQ(Form->Action("Fullscreen1")->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(Form->Action("Snapshot1")->shortcut(), QKeySequence(Qt::Key_F9));

    // Built again at every showing, the zoom menu keeps its two items.
    Form->BuildZoomMenu();
    Form->BuildZoomMenu();
    EXPECT_EQ(ItemNames(Form->OwnControls().ZoomMenu->actions()), QStringList({"ZoomIn1_dntr_", "ZoomOut1_dntr_"}));
    EXPECT_EQ(Form->findChildren<QAction *>("ZoomIn1_dntr_").size(), 1);
    EXPECT_EQ(Form->Action("ZoomIn1_dntr_")->shortcut(), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    EXPECT_EQ(Form->Action("ZoomOut1_dntr_")->shortcut(), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
    const double before = Form->GLCam.DistanceToTarget();
    Form->Action("ZoomIn1_dntr_")->trigger();
    EXPECT_NEAR(Form->GLCam.DistanceToTarget(), before * ZoomInFactor, 1e-4);
}

// The zoom items repeat the main window's zoom captions in the language shown. The viewer sits below the main
// window and cannot name its class: it finds those items by their paths ("Form_Main.ZoomIn1"), as the language
// files address them; this stand-in carries only those paths. Without the main window the English captions stay.
TEST_F(TViewerWindowTest, ZoomItemsTakeTheMainWindowsCaptionsByTheirPaths)
{
    Form->BuildZoomMenu();
    EXPECT_EQ(Form->OwnControls().ZoomIn->text(), QStringLiteral("Zoom in"));
    QWidget main;
    main.setObjectName(QStringLiteral("Form_Main"));
    const std::pair<const char *, const char *> captions[] = {{"ZoomIn1", "Ver&gr\u00f6\u00dfern"},
                                                              {"ZoomOut1", "Ver&kleinern"}};
    for (const auto &[name, caption] : captions) {
        auto *item = new QAction(QString::fromUtf8(caption), &main);
        item->setObjectName(QLatin1String(name));
        main.addAction(item);
    }
    Form->BuildZoomMenu();
    EXPECT_EQ(Form->OwnControls().ZoomIn->text(), QString::fromUtf8("Vergr\u00f6\u00dfern"));
    EXPECT_EQ(Form->OwnControls().ZoomOut->text(), QStringLiteral("Verkleinern"));
}

// The pop-up menu: copies of the window's items in a fixed order, the terrain submenu only while terrain
// can be switched, the full-screen copy checked while borderless; a copy acts as its original.
TEST_F(TViewerWindowTest, ContextMenuFollowsTheWindowsItems)
{
    Form->Action("Terrain1")->setEnabled(true); // as with a terrain mesh
    Form->BuildContextMenu();
    const QStringList withTerrain{"Snapshot1_dntr_", "-", "ShowAxes1_dntr_", "-", "Terrain1_dntr_", "-",
                                  "Center1_dntr_", "Fullscreen1_dntr_", "-", "Close1_dntr_"};
    EXPECT_EQ(ItemNames(Form->ContextMenu->actions()), withTerrain);
    QAction *terrain = Form->ContextMenu->actions().at(4);
    EXPECT_EQ(ItemNames(terrain->menu()->actions()),
              QStringList({"VisibleTerrain1_dntr_", "WireframedTerrain1_dntr_", "InvisibleTerrain1_dntr_"}));
    EXPECT_FALSE(Form->ContextMenu->actions().at(7)->isChecked());

    int terrainMode = -1;
    Form->Hooks.ChangeTerrainVisibility = [&](int mode) { terrainMode = mode; };
    terrain->menu()->actions().at(1)->trigger();
    EXPECT_EQ(terrainMode, 1);
    EXPECT_TRUE(Form->Action("WireframedTerrain1")->isChecked());
    EXPECT_TRUE(Form->Button("SB_ShowWireframe_dntr_")->isChecked());
    // Rebuilt after the change: the copy is checked like its original.
    EXPECT_TRUE(Form->ContextMenu->actions().at(4)->menu()->actions().at(1)->isChecked());

    Form->ContextMenu->actions().at(2)->trigger(); // axes off through the copy
    EXPECT_FALSE(Form->Action("ShowAxes1")->isChecked());
    EXPECT_FALSE(Form->Button("SB_Axes")->isChecked());
    EXPECT_FALSE(Form->ContextMenu->actions().at(2)->isChecked());

    Form->Action("Terrain1")->setEnabled(false);
    Form->BuildContextMenu();
    EXPECT_EQ(ItemNames(Form->ContextMenu->actions()),
              QStringList({"Snapshot1_dntr_", "-", "ShowAxes1_dntr_", "-", "Center1_dntr_", "Fullscreen1_dntr_", "-",
                           "Close1_dntr_"}));
}

// Each tool-bar twin runs its item's command and, once the window shows, takes its item's caption as its tip
// (in the language the items show): plain, without accelerator marks, or after the terrain menu's caption.
TEST_F(TViewerWindowTest, ButtonTwinsRunTheirItemsAndTakeTheirCaptions)
{
    const struct {
        const char *item, *caption;
    } captions[] = {{"Snapshot1", "Schnappschuss..."}, {"ShowAxes1", "Achsen"},  {"Center1", "&Mitte"},
                    {"Close1", "&Schlie\u00dfen"},       {"Terrain1", "&Gel\u00e4nde"}, {"WireframedTerrain1", "Drahtgitter"}};
    for (const auto &c : captions)
        Form->Action(QLatin1String(c.item))->setText(QString::fromUtf8(c.caption));
    Form->FormShow();
    const struct {
        const char *button, *tip;
    } tips[] = {
        {"SB_Snapshot_dntr_", "Schnappschuss..."},
        {"SB_Axes", "Achsen"},
        {"SB_ZoomIn_dntr_", "Zoom in"}, // no main window: the zoom item's own caption
        {"SB_ZoomOut_dntr_", "Zoom out"},
        {"SB_ShowWireframe_dntr_", "Gel\u00e4nde: Drahtgitter"},
        {"SB_ShowTerrain_dntr_", "Gel\u00e4nde: Visible"},
        {"SB_Center", "Mitte"},
        {"SB_Close_dntr_", "Schlie\u00dfen"},
    };
    for (const auto &t : tips)
        EXPECT_EQ(Form->Button(QLatin1String(t.button))->toolTip(), QString::fromUtf8(t.tip)) << t.button;
    EXPECT_TRUE(Form->Button(QStringLiteral("SB_CameraMode"))->toolTip().startsWith(QStringLiteral("Cab camera")));

    // The axes button and item stay one state whichever is used; the zoom buttons zoom as the items do.
    Form->Button(QStringLiteral("SB_Axes"))->click();
    EXPECT_FALSE(Form->Action(QStringLiteral("ShowAxes1"))->isChecked());
    Form->Action(QStringLiteral("ShowAxes1"))->trigger();
    EXPECT_TRUE(Form->Button(QStringLiteral("SB_Axes"))->isChecked());
    const double before = Form->GLCam.DistanceToTarget();
    Form->Button(QStringLiteral("SB_ZoomIn_dntr_"))->click();
    EXPECT_NEAR(Form->GLCam.DistanceToTarget(), before * ZoomInFactor, 1e-4);
}

// Other windows repeat the close item's caption. A made viewer gives its item's; while none is made the caption
// comes from the language's line for the item (what the viewer would show once made), so naming it builds none.
TEST_F(TViewerWindowTest, CloseCaptionIsTheLanguagesWithOrWithoutAViewer)
{
    const std::vector<TTranslationRow> saved = TranslationTables().Rows();
    const QString key = QStringLiteral("Form_3DViewer.Close1.Caption");
    const struct {
        const char *what, *translation;
        bool made;
        const char *expected;
    } cases[] = {
        {"no line: the English caption", nullptr, false, "&Close"},
        {"an untranslated line: the English caption", "", false, "&Close"},
        {"a translated line", "&Schlie\u00dfen", false, "&Schlie\u00dfen"},
        {"a made viewer: its own item", "&Schlie\u00dfen", true, "Beenden"},
    };
    Form->OwnControls().Close->setText(QStringLiteral("Beenden"));
    for (const auto &c : cases) {
        std::vector<TTranslationRow> rows;
        if (c.translation)
            rows.push_back({key, QStringLiteral("&Fermer"), QString::fromUtf8(c.translation)});
        TranslationTables().SetRows(rows);
        EXPECT_EQ(TForm_3DViewer::CloseCaption(c.made ? Form.get() : nullptr), QString::fromUtf8(c.expected)) << c.what;
    }
    TranslationTables().SetRows(saved);
}

// While a run has the power on, the menu bar is disabled and shows only the message; the message item
// acts as Esc.
TEST_F(TViewerWindowTest, MenuBarDuringARun)
{
    const QList<QAction *> items = Form->menuBar()->actions();
    struct Case {
        const char *name;
        bool enabled;
        QString message;
        bool itemsEnabled, itemsVisible, messageVisible;
    };
    const Case cases[] = {
        {"power on", false, QStringLiteral("Switch the power off first"), false, false, true},
        {"power off", true, QString(), true, true, false},
        {"disabled without a message", false, QString(), false, true, false},
        {"enabled again", true, QString(), true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form->SetMenuEnabled(c.enabled, c.message);
        for (int i = 0; i + 1 < items.size(); ++i) {
            EXPECT_EQ(items.at(i)->isEnabled(), c.itemsEnabled);
            EXPECT_EQ(items.at(i)->isVisible(), c.itemsVisible);
        }
        EXPECT_EQ(items.last()->isVisible(), c.messageVisible);
        EXPECT_EQ(items.last()->text(), c.messageVisible ? c.message : QString());
    }

    Mode.Enter();
    Mode.SetPower(true);
    bool switchedOff = false;
    Form->Hooks.SwitchPowerOff = [&] { switchedOff = true, Mode.SetPower(false); };
    Form->MsgMenuItem_dntr_Click();
    EXPECT_TRUE(switchedOff);
}

TEST_F(TViewerWindowTest, KeysActOnTheSceneAndTheSettings)
{
    int rebuilds = 0;
    Form->Hooks.RebuildBaseboardAndGrid = [&] { ++rebuilds; };
    struct Case {
        const char *text;
        const bool *setting;
        TSceneObject *object;
    };
    const Case cases[] = {
        {"s", &Settings.ShowSeparators3D, Separator},
        {"T", &Settings.ShowSleepers3D, Sleeper},
        {"g", &Settings.ShowGrid3D, Grid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const bool before = *c.setting;
        EXPECT_TRUE(Form->FormKeyDown(QChar(c.text[0]).toUpper().unicode(), Qt::NoModifier, QString::fromLatin1(c.text)));
        EXPECT_EQ(*c.setting, !before);
        EXPECT_EQ(bool(c.object->Visible), !before);
        Form->FormKeyDown(QChar(c.text[0]).toUpper().unicode(), Qt::NoModifier, QString::fromLatin1(c.text));
        EXPECT_EQ(*c.setting, before);
        EXPECT_EQ(bool(c.object->Visible), before);
    }
    EXPECT_EQ(rebuilds, 2);

    // Arrows pan (inverse movement turns them round), Home centres, the keypad zooms.
    Form->GLCam.Position = QVector3D(10, 10, 10);
    Form->FormKeyDown(Qt::Key_Up, Qt::NoModifier, QString());
    EXPECT_NEAR(Form->GLCam.Target.x(), -0.25f, 1e-4);
    Settings.InverseMovement3D = true;
    Form->FormKeyDown(Qt::Key_Up, Qt::NoModifier, QString());
    EXPECT_NEAR(Form->GLCam.Target.x(), 0, 1e-4);
    Settings.CameraPosition = 7;
    Form->Action("Center1")->trigger();
    const float m = 12000 / 1.75f * 0.01f;
    EXPECT_NEAR(Form->GLCam.Position.y(), m, 1e-3);
    EXPECT_NEAR(Form->GLCam.Position.z(), m, 1e-3);
    Form->FormKeyDown(Qt::Key_Minus, Qt::KeypadModifier, QString());
    EXPECT_NEAR(Form->GLCam.DistanceToTarget(), m * std::sqrt(2.0) * ZoomOutFactor, 1e-3);
    // Rolling-stock keys do nothing outside the mode.
    EXPECT_FALSE(Form->FormKeyDown(Qt::Key_P, Qt::NoModifier, QStringLiteral("p")));
}

// The settings command opens the viewer's own pages and, when confirmed, applies what changed.
TEST_F(TViewerWindowTest, SettingsRoundTrip)
{
    QStringList sections;
    QString page;
    bool confirm = false;
    int rebuilds = 0;
    Form->Hooks.RebuildBaseboardAndGrid = [&] { ++rebuilds; };
    Form->Hooks.RunSettings = [&](const QStringList &s, const QString &p) {
        sections = s, page = p;
        Settings.ShowSleepers3D = false;
        Settings.ShowGrid3D = false;
        Settings.LightPosition = 0;
        return confirm;
    };
    Form->PlaceLightSource();
    const QVector3D light = Form->GLLightSource.Position;

    struct Case {
        const char *name;
        bool rolling, confirm;
        QStringList sections;
        QString page;
        bool applied;
    };
    const Case cases[] = {
        {"cancelled", false, false, {"TS_3DView", "TS_Dimensions"}, "TS_3DView", false},
        {"confirmed", false, true, {"TS_3DView", "TS_Dimensions"}, "TS_3DView", true},
        {"rolling-stock mode", true, true, {"TS_3DView", "TS_Dimensions", "TS_RTS_dntr_"}, "TS_RTS_dntr_", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetSettings();
        Sleeper->Visible = true;
        Grid->Visible = true;
        Form->PlaceLightSource();
        rebuilds = 0;
        if (c.rolling)
            Mode.Enter();
        else
            Mode.Leave();
        confirm = c.confirm;
        Form->Settings1_dntr_Click();
        EXPECT_EQ(sections, c.sections);
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(bool(Sleeper->Visible), !c.applied);
        EXPECT_EQ(bool(Grid->Visible), !c.applied);
        EXPECT_EQ(rebuilds, c.applied ? 1 : 0);
        EXPECT_EQ(Form->GLLightSource.Position, c.applied ? QVector3D(-60, 80, -30) : light);
        EXPECT_TRUE(Separator->Visible); // unchanged setting, unchanged objects
    }
}

// In the train-running mode a changed route colour reaches every route arrow of a piece's model, also
// the arrows inside the models of a turnout's sections.
TEST_F(TViewerWindowTest, RouteColourReachesArrowsInsideSections)
{
    TStraightRail piece(QStringLiteral("W"), QStringLiteral("1"), TRailMetrics(), TJunctionPoint(), 100, false);
    TScenePieceTag tag;
    tag.Piece = &piece;
    auto *model = Base->AddNewChild<TSceneDummyCube>();
    model->TagObject = &tag;
    auto *direct = model->AddNewChild<TSceneCube>();
    auto *section = model->AddNewChild<TSceneDummyCube>();
    auto *deep = section->AddNewChild<TSceneCube>();
    for (TSceneCube *arrow : {direct, deep})
        arrow->Hint = QStringLiteral("R3D");
    Form->Hooks.RunSettings = [](const QStringList &, const QString &) {
        Settings.TurnoutRoutes3DColor = 0x0000FF; // red
        return true;
    };
    Mode.Enter();
    Form->Settings1_dntr_Click();
    for (TSceneCube *arrow : {direct, deep}) {
        EXPECT_EQ(arrow->Mat().Front.Diffuse, QVector4D(1, 0, 0, 1));
        EXPECT_EQ(arrow->Mat().Front.Emission, QVector4D(1, 0, 0, 1));
    }
    Mode.Leave();
}

TEST_F(TViewerWindowTest, PreferencesAndLight)
{
    // Cancelled preferences change nothing; confirmed ones take the new background.
    const QVector4D background = Form->Background;
    TDefPrefsRec plan; // the preferences of the plan shown
    Form->Hooks.PlanPreferences = [&plan] { return plan; };
    Form->Hooks.RunPreferences = [] {
        return false; // a cancelled dialog hands nothing to the plan
    };
    Form->Preferences1_dntr_Click();
    EXPECT_EQ(Form->Background, background);
    Form->Hooks.RunPreferences = [&plan] {
        plan.BackgroundColor3D = 0x0000FF; // red
        return true;
    };
    Form->Preferences1_dntr_Click();
    EXPECT_EQ(Form->Background, QVector4D(1, 0, 0, 1));

    // The slider dims and brightens; a right click puts it back to the middle.
    Form->TB_LightSrc1->setValue(750);
    EXPECT_NEAR(Form->GLLightSource.ConstantAttenuation, 0.5f, 1e-6);
    Form->TB_LightSrc1->setValue(-1000);
    EXPECT_NEAR(Form->GLLightSource.ConstantAttenuation, 1 + 1000 / 111.0f, 1e-4);
    emit Form->TB_LightSrc1->customContextMenuRequested(QPoint());
    EXPECT_EQ(Form->TB_LightSrc1->value(), 0);
    EXPECT_FLOAT_EQ(Form->GLLightSource.ConstantAttenuation, 1);

    // Showing places the light for the plan and, the first time, centres the camera.
    Settings.LightPosition = 1;
    Settings.CameraPosition = 4;
    Form->FormShow();
    EXPECT_EQ(Form->GLLightSource.Position, QVector3D(0, 80, -30));
    EXPECT_NEAR(Form->GLCam.Position.y(), 102, 1e-3);
    EXPECT_FALSE(Form->RecentreOnShow);
}

// The light slider's label says what the settings window's light group says, in the language shown; with
// no such window it keeps its own text.
TEST_F(TViewerWindowTest, LightLabelTakesTheSettingsWindowsLightGroupCaption)
{
    Form->FormShow();
    const QString own = Form->L_Lighting_dntr_->text();
    EXPECT_FALSE(own.isEmpty());
    QWidget settings;
    settings.setObjectName(QStringLiteral("Form_Settings"));
    auto *group = new QLabel(QStringLiteral(" Lichtquelle"), &settings);
    group->setObjectName(QStringLiteral("GB_LightSrc"));
    Form->FormShow();
    EXPECT_EQ(Form->L_Lighting_dntr_->text(), QStringLiteral("Lichtquelle"));
}
