/** @file settings_commands_test.cpp The settings and plan-preference commands: what follows an accepted
 *  settings window, the plan-side effects of accepted preferences, the bridge and tunnel order items and
 *  the commands run from the main window on the settings window. */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>

#include "commands_fixture.h"
#include "tests/mainwindow/scripted_settings.h"
#include "tests/pushed_undo.h"
#include "foundation/translation.h"
#include "foundation/ui/settings_window.h"
#include "foundation/ui/window_placement.h"
#include "layout/library_model.h"
#include "layout/track_libraries.h"
#include "mainwindow/settings_commands.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_startup.h"
#include "mainwindow/ui/settings_wiring.h"
#include "mainwindow/ui/view3d_command.h"
#include "viewer3d/ui/viewer_window.h"

namespace SettingsCommandsTest {

using namespace CommandsTest;

// Every row starts from the same default settings and is compared with the one `before` taken from
// them, so a flag that comes out true can only stem from that row's own change or marks.
TEST(SettingsFollowUp, EachChangeGivesItsSteps)
{
    const TSettingsRec base;
    const TSettingsBefore before = RememberSettings(base);
    // The six booleans are the expected results, in the order of the checks in the loop below. The
    // rows are filled in by position, so a new field belongs at the same place in each row.
    struct Case {
        const char *name;
        // A plain function pointer: a row's lambda can't capture anything and may touch only the
        // record it is handed.
        void (*change)(TSettingsRec &);
        // Marks reach SettingsFollowUp beside the settings. Rows whose lambda changes nothing,
        // such as "flex dimensions", show that a mark alone asks for steps. "unit and button
        // captions" and "button captions" make the same change, but with the first mark set the
        // unit step is asked for and the separate rebuild of the buttons is not.
        TSettingsMarks marks;
        bool flex, interval, rulers, unit, buttons, libraries;
    } cases[] = {
        {"nothing", [](TSettingsRec &) {}, {}, false, false, false, false, false, false},
        {"autosave 15 to 20", [](TSettingsRec &s) { s.AutoSaveTime = 20; }, {}, false, true, false, false, false, false},
        {"grid step", [](TSettingsRec &s) { s.GridStep = 12; }, {}, false, false, true, false, false, false},
        {"unit", [](TSettingsRec &s) { s.UnitsMm = true; }, {true, false, false, false}, true, false, true, true, false, false},
        {"unit and button captions", [](TSettingsRec &s) { s.ButtonAsName = false; }, {true, false, false, false},
         true, false, true, true, false, false},
        {"button captions", [](TSettingsRec &s) { s.ButtonAsName = false; }, {}, false, false, false, false, true, false},
        {"highlight colour", [](TSettingsRec &s) { s.HighlightTPColor = 0x123456; }, {}, false, false, false, false, true, false},
        {"flex dimensions", [](TSettingsRec &) {}, {false, true, false, false}, true, false, false, false, false, false},
        {"library order", [](TSettingsRec &) {}, {false, false, true, false}, false, false, false, false, false, true},
        {"scale ticks", [](TSettingsRec &) {}, {false, false, false, true}, false, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row keeps one row's change from leaking into the next.
        TSettingsRec now = base;
        c.change(now);
        const TSettingsFollowUp f = SettingsFollowUp(before, now, c.marks);
        EXPECT_EQ(f.RefreshFlexRails, c.flex);
        EXPECT_EQ(f.SetAutoSaveInterval, c.interval);
        EXPECT_EQ(f.RepaintRulers, c.rulers);
        EXPECT_EQ(f.UnitChanged, c.unit);
        EXPECT_EQ(f.RebuildPartButtons, c.buttons);
        EXPECT_EQ(f.RediscoverLibraries, c.libraries);
    }
    TSettingsRec twenty = base;
    twenty.AutoSaveTime = 20;
    // The setting counts minutes and the timer wants milliseconds: 20 * 60 * 1000 = 1200000.
    EXPECT_EQ(SettingsFollowUp(before, twenty, {}).AutoSaveIntervalMs, 1200000);
}

// Of the five libraries only the first and the last give a text, in list order and in the form
// "name - 1:scale". "*" and "?" are dropped for their scale name.
TEST(SettingsScaleTexts, OnePerLibraryWithoutAllScalesUnknownOrBroken)
{
    TLibraries libraries(5);
    libraries[0].ScaleName = QStringLiteral("H0");
    libraries[0].Scale = 87;
    libraries[1].ScaleName = QStringLiteral("*");
    libraries[2].ScaleName = QStringLiteral("?");
    libraries[3].ScaleName = QStringLiteral("N");
    libraries[3].Scale = 160;
    // The name and scale of this entry are as usable as those of "H0", so its type alone keeps "N
    // - 1:160" out of the list.
    libraries[3].LibType = QChar(TLibraryType::Broken);
    libraries[4].ScaleName = QStringLiteral("TT");
    libraries[4].Scale = 120;
    EXPECT_EQ(SettingsScaleTexts(libraries), (QStringList{QStringLiteral("H0 - 1:87"), QStringLiteral("TT - 1:120")}));
}

class TPreferencesTest : public TCommandsTest {
protected:
    /** Changes one field of the plan's preferences, as the settings window's OK hands them to the plan. */
    template <class T> void SetPreference(T TDefPrefsRec::*field, T value)
    {
        // The whole record is read, changed in one field and handed back, so the other preferences
        // keep their values. Callers name T outright: deduced from both arguments it would clash,
        // for example uint8_t from the field against int from the literal 2.
        TDefPrefsRec prefs = Plan->Preferences();
        prefs.*field = value;
        Plan->SetPreferences(prefs);
    }
};

// ApplyAcceptedPreferences is given the preferences from before the window and finds the accepted
// ones in the plan itself. Each step therefore first sets the plan's record and then passes the
// older one to compare with.
TEST_F(TPreferencesTest, AcceptedPreferencesChangeThePlanOnlyWhenTheyDiffer)
{
    const TDefPrefsRec before = Plan->Preferences();
    TPreferencesOutcome same = ApplyAcceptedPreferences(*Plan, before, true);
    EXPECT_FALSE(same.PlanChanged);
    EXPECT_FALSE(same.Relinked);

    SetPreference<TColor>(&TDefPrefsRec::BackgroundColor3D, 0x010203);
    // The same difference is applied twice: with true it counts as a change of the plan, with
    // false it doesn't.
    EXPECT_TRUE(ApplyAcceptedPreferences(*Plan, before, true).PlanChanged);
    EXPECT_FALSE(ApplyAcceptedPreferences(*Plan, before, false).PlanChanged) << "a new plan's defaults";

    // Puts the colour back, so that the terrain checks start from the original record.
    Plan->SetPreferences(before);
    SetPreference<bool>(&TDefPrefsRec::Terrain3D, false);
    // The record to compare with is taken while the terrain is off, which makes the next line a
    // real switch from off to on whatever the default is.
    const TDefPrefsRec terrainOff = Plan->Preferences();
    SetPreference<bool>(&TDefPrefsRec::Terrain3D, true);
    EXPECT_TRUE(ApplyAcceptedPreferences(*Plan, terrainOff, true).ShowTerrain);
    // The quality stays at 2 for the check after this one too. Between the two results only the
    // terrain switch differs: with the terrain on it is to be shown, with it off it is not, though
    // the quality was set just the same.
    SetPreference<uint8_t>(&TDefPrefsRec::RenderingQuality, 2);
    EXPECT_TRUE(ApplyAcceptedPreferences(*Plan, before, true).ShowTerrain);
    SetPreference<bool>(&TDefPrefsRec::Terrain3D, false);
    EXPECT_FALSE(ApplyAcceptedPreferences(*Plan, before, true).ShowTerrain);
}

TEST_F(TPreferencesTest, AWiderDistanceToleranceLinksJointsThatWereApart)
{
    // Two straights 3 mm apart: too far for the default 2 mm.
    Plan->AddRail(RailwayTest::Straight(0, 0, 0, 100));
    // The first straight ends at x = 100 and this one starts at 103, which leaves the gap of 3.
    // That is over the default tolerance of 2 and under the 5 set below.
    Plan->AddRail(RailwayTest::Straight(103, 0, 0, 100));
    Plan->ReconnectAll(false);
    // Joint 1 is the end facing the gap. It has to be free at this point, or the link found at the
    // end of the test would prove nothing about the wider tolerance.
    ASSERT_EQ(Plan->ReadRail(0).GetLinks().at(1).Neighbour, nullptr);
    const TDefPrefsRec before = Plan->Preferences();
    SetPreference<float>(&TDefPrefsRec::JoinDistanceTolerance, 5.0f);
    // The plan already holds the new tolerance here; the outcome reports that joints were linked
    // again because it differs from the one in `before`.
    EXPECT_TRUE(ApplyAcceptedPreferences(*Plan, before, true).Relinked);
    EXPECT_NE(Plan->ReadRail(0).GetLinks().at(1).Neighbour, nullptr);
}

// Both conditions are needed. The second call fails on the flag alone with the plan still empty,
// the last one on the rail alone with the flag still true.
TEST_F(TPreferencesTest, OnlyAnUnchangedEmptyPlanMakesItsPreferencesTheDefaults)
{
    EXPECT_TRUE(PreferencesAreNewPlanDefaults(*Plan, true));
    EXPECT_FALSE(PreferencesAreNewPlanDefaults(*Plan, false));
    Plan->AddRail(RailwayTest::Straight(0, 0, 0));
    EXPECT_FALSE(PreferencesAreNewPlanDefaults(*Plan, true));
}

// The commands from the program's main window on its settings window.
class TSettingsCommandsTest : public TCommandsTest {
protected:
    // Owns the main window. `Main` is a plain pointer into it and is valid only until TearDown
    // resets this.
    std::unique_ptr<TProgramWindows> Program;
    // Built by the fixture and connected to the main window, so that a test can look at its
    // controls before and after an opening.
    std::unique_ptr<TForm_Settings> Form;
    TForm_Main *Main = nullptr;
    // The section showing right after the window appears, read before the script can pick another.
    // It keeps the value of the latest opening.
    QString ShownOnOpen;
    bool PreparedBeforeShowing = false; // the window had been shown and hidden before it was opened
    // Plays the user while the window is open. It stays set for later openings until a test
    // replaces it, so whatever it captures by reference has to live that long. When empty, the
    // window is simply cancelled.
    std::function<void(TForm_Settings &)> Script;
    // The runner in force before the test, given back in TearDown.
    TSettingsModalRunner PreviousRunner;

    void SetUp() override
    {
        TCommandsTest::SetUp();
        Program = CreateProgramWindows(ParseCommandLine({}), false, {});
        Main = Program->MainWindow.get();
        Form = std::make_unique<TForm_Settings>(Folder.path());
        ConnectSettingsWindow(*Main, *Form);
        // Makes the next opening count as the first one again, which the checks of
        // PreparedBeforeShowing rely on.
        ForgetPreparedForms();
        // Stands in for the modal loop: it shows the window, runs the script and returns the
        // result at once, so a command that opens the window has finished when its call returns.
        PreviousRunner = SetSettingsModalRunner([this](TForm_Settings &form) {
            // Has to be read before show(). A widget gets its window handle when its native window
            // is made, so a handle on a hidden form means it was up once already; show() would
            // make both halves of the test meaningless.
            PreparedBeforeShowing = form.windowHandle() != nullptr && form.isHidden();
            form.show();
            ShownOnOpen = form.ShownSection();
            if (Script)
                Script(form);
            // A script that presses neither button leaves the window open. Cancelling it here
            // gives the command a rejected result and lets the next opening start from a hidden
            // window.
            if (form.isVisible())
                form.B_Cancel->click();
            return form.result();
        });
    }
    void TearDown() override
    {
        // The runner set in SetUp captures this fixture, so it must be gone before the fixture is.
        // The settings window then goes before the main window it was connected to, the reverse of
        // the order in which they were made.
        SetSettingsModalRunner(PreviousRunner);
        Form.reset();
        Program.reset();
        TCommandsTest::TearDown();
    }
    // The wiring is a child of the main window and is looked up on each call. There is no null
    // check, so this is for use between SetUp and TearDown only.
    TCommandWiring &Wiring() { return *Main->findChild<TCommandWiring *>(); }
};

TEST_F(TSettingsCommandsTest, SettingsOpenOnTheirSectionAndApplyToThePlan)
{
    // No script is set yet, so the runner cancels the window and the command returns false. The
    // section it opened on is recorded all the same.
    EXPECT_FALSE(Settings1Click(*Main, true));
    EXPECT_EQ(ShownOnOpen, QStringLiteral("TS_Dimensions")) << "the ruler corner opens the dimensions";
    EXPECT_FALSE(Settings1Click(*Main, false));
    EXPECT_EQ(ShownOnOpen, QStringLiteral("TS_2DView"));

    Script = [](TForm_Settings &form) {
        // A click flips the box, so the check for labels off below depends on the settings
        // starting with labels on.
        form.CB_Label->click();
        form.UD_AutoSaveTime->setValue(20);
        form.B_OK->click();
    };
    ASSERT_TRUE(Settings1Click(*Main, false));
    EXPECT_FALSE(Settings.ShowLabels);
    // The plan's draw flag works the other way round from the setting: the bit is set when labels
    // are hidden.
    EXPECT_EQ(Main->Railway().DrawFlags() & 0x8, 0x8) << "labels off";
    // 20 minutes reach the running timer as 20 * 60 * 1000 milliseconds, so the accepted value
    // takes effect without a restart.
    EXPECT_EQ(Main->findChild<QTimer *>(QStringLiteral("AutoSaveTimer"))->interval(), 1200000);
    EXPECT_TRUE(QFile::exists(SettingsFileName));
}

// The parts-list menu's grouping toggle keeps what the user clicked, until the settings are accepted: then
// it shows the grouping the settings hold.
TEST_F(TSettingsCommandsTest, AcceptedSettingsSetThePartsListGroupingToggle)
{
    // Fixes the settings' side of the grouping to off, so that the user's click further down makes
    // the menu and the settings disagree.
    Settings.PartsListContents = 0;
    Settings.PartsListGroupByLayers = 0;
    auto *tools = Main->findChild<QMenu *>(QStringLiteral("Tools1Menu"));
    ASSERT_NE(tools, nullptr);
    // The Tools menu builds the parts-list items each time it opens.
    const auto openTools = [tools] {
        // Showing the menu is what triggers the rebuild, so it is really popped up and then hidden
        // again. Setting the menu's state directly would skip the code under test.
        tools->popup(QPoint(0, 0));
        QApplication::processEvents();
        tools->hide();
    };
    openTools();
    QAction *group = Main->findChild<QAction *>(QStringLiteral("PartsListGroupByLayers1"));
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->isChecked());
    group->trigger();
    openTools();
    // Looked up again after each opening, because the menu has rebuilt its items and the action
    // found earlier may no longer exist.
    group = Main->findChild<QAction *>(QStringLiteral("PartsListGroupByLayers1"));
    EXPECT_TRUE(group->isChecked()) << "the user's click outlives a rebuild of the menu";

    struct Case {
        const char *what;
        bool tick; // tick the settings' grouping box before OK
        bool ok;
        bool checked;
    };
    // The rows run in order and each starts from what the one before left. The user's tick
    // survives the cancel (true), the first OK replaces it with the settings' 0 (false), and the
    // last OK stores and shows the ticked grouping (true).
    const Case cases[] = {
        {"cancel keeps the user's choice", false, false, true},
        {"OK without a change shows the settings' grouping", false, true, false},
        {"OK with the grouping ticked", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Script = [&c](TForm_Settings &form) {
            // Clicks only an unticked box, since a click on a ticked one would clear it.
            if (c.tick && !form.CB_PartsListGroupByLayers->isChecked())
                form.CB_PartsListGroupByLayers->click();
            if (c.ok)
                form.B_OK->click();
        };
        Main->Action(QStringLiteral("Settings1"))->trigger();
        openTools();
        group = Main->findChild<QAction *>(QStringLiteral("PartsListGroupByLayers1"));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->isChecked(), c.checked);
    }
}

TEST_F(TSettingsCommandsTest, PreferencesOfANewEmptyPlanBecomeTheDefaults)
{
    Main->Action(QStringLiteral("New1"))->trigger();
    ASSERT_TRUE(Wiring().PlanCommands().Saved);
    // Both start as the opposite of what is expected, so the test fails if the script never runs.
    bool ticked = false, enabled = true;
    QString caption;
    Script = [&](TForm_Settings &form) {
        ticked = form.CB_MakePreferencesDefault->isChecked();
        enabled = form.CB_MakePreferencesDefault->isEnabled();
        caption = form.windowTitle();
        form.CB_BridgesAlwaysOnTop->click();
        form.B_OK->click();
    };
    // The plan is new, empty and saved, so the window comes with "make default" ticked and locked.
    // Accepting writes the preferences file as well as changing the plan.
    ASSERT_TRUE(Preferences1Click(*Main, Main->Action(QStringLiteral("Preferences1"))));
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(caption, Translate(QStringLiteral("$ProjectPreferences")));
    EXPECT_EQ(ShownOnOpen, QStringLiteral("PR_2DView_dntr_"));
    EXPECT_TRUE(Main->Railway().Preferences().BridgesAlwaysOnTop);
    EXPECT_TRUE(QFile::exists(PreferencesFileName));
    EXPECT_TRUE(Wiring().PlanCommands().Saved) << "an empty new plan's defaults are no change of the plan";
    EXPECT_NE(Form->windowTitle(), caption) << "the settings caption is back";
    // The preference is on, yet its menu item stays disabled while the plan is empty. In the next
    // test, with one rail laid, the tunnels item is enabled.
    EXPECT_FALSE(Main->Action(QStringLiteral("BridgesAlwaysOnTop1_dntr_"))->isEnabled());
}

TEST_F(TSettingsCommandsTest, PreferencesOfAPlanWithPiecesMarkItChangedOnlyWhenChanged)
{
    Main->Railway().AddRail(RailwayTest::Straight(0, 0, 0));
    // Set by hand after laying the rail, so that a later false can only come from the preferences.
    Wiring().PlanCommands().Saved = true;
    Script = [](TForm_Settings &form) { form.B_OK->click(); };
    ASSERT_TRUE(Preferences1Click(*Main, nullptr));
    EXPECT_TRUE(Wiring().PlanCommands().Saved) << "accepted unchanged";
    // With a piece on the plan and the default box left unticked, OK writes no file of defaults.
    EXPECT_FALSE(QFile::exists(PreferencesFileName));
    EXPECT_TRUE(Main->Action(QStringLiteral("TunnelsAlwaysAtBottom1_dntr_"))->isEnabled());

    // Here the user has the choice: the box is open to ticking but starts unticked, unlike on a
    // new empty plan, where it is ticked and locked.
    Script = [](TForm_Settings &form) {
        EXPECT_TRUE(form.CB_MakePreferencesDefault->isEnabled());
        EXPECT_FALSE(form.CB_MakePreferencesDefault->isChecked());
        form.CB_TunnelsAlwaysAtBottom->click();
        form.B_OK->click();
    };
    ASSERT_TRUE(Preferences1Click(*Main, nullptr));
    EXPECT_FALSE(Wiring().PlanCommands().Saved);
    EXPECT_TRUE(Main->Action(QStringLiteral("TunnelsAlwaysAtBottom1_dntr_"))->isChecked());

    // The same kind of click as before, but cancelled: the whole record must match, and the plan
    // must still count as saved.
    const TDefPrefsRec before = Main->Railway().Preferences();
    Wiring().PlanCommands().Saved = true;
    Script = [](TForm_Settings &form) {
        form.CB_BridgesAlwaysOnTop->click();
        form.B_Cancel->click();
    };
    EXPECT_FALSE(Preferences1Click(*Main, nullptr));
    EXPECT_EQ(Main->Railway().Preferences(), before);
    EXPECT_TRUE(Wiring().PlanCommands().Saved);
}

// Switching the plan's terrain on shows it in the 3D viewer the main window made; while none is made, none is
// built for it (a viewer opens with its terrain visible).
TEST_F(TSettingsCommandsTest, PreferencesThatTurnTheTerrainOnShowItInTheViewer)
{
    // Switches the terrain off straight in the plan, then on again through the window, so each
    // call is a real change from off to on.
    const auto terrainOnByTheWindow = [this] {
        TDefPrefsRec off = Main->Railway().Preferences();
        off.Terrain3D = false;
        Main->Railway().SetPreferences(off);
        Script = [](TForm_Settings &form) {
            form.CB_Terrain3D->click();
            form.B_OK->click();
        };
        Main->Action(QStringLiteral("Preferences1"))->trigger();
        // A failed ASSERT leaves only this lambda, not the test that called it.
        ASSERT_TRUE(Main->Railway().Preferences().Terrain3D);
    };
    terrainOnByTheWindow();
    // The terrain is on by now, but the main window must not have made a viewer just to show it.
    EXPECT_EQ(Main->Wired().Viewer, nullptr);

    TForm_3DViewer viewer(TrackLibraries().RunMode());
    WireViewIn3D(*Main, Main->Railway(), viewer);
    // Hides the terrain in the viewer first, so that the final check can pass only if accepting
    // the preferences turned it back on.
    viewer.OwnControls().InvisibleTerrain->setChecked(true);
    terrainOnByTheWindow();
    EXPECT_TRUE(viewer.OwnControls().VisibleTerrain->isChecked());
}

TEST_F(TSettingsCommandsTest, TheViewersSettingsItemPreparesTheWindowAndOpensOnItsSection)
{
    TForm_3DViewer viewer(TrackLibraries().RunMode());
    WireViewIn3D(*Main, Main->Railway(), viewer);
    bool layersOffWhileOpen = false;
    // The layers box can only be seen locked while the window is open, so the script records it
    // and the check follows after closing.
    Script = [&](TForm_Settings &form) {
        layersOffWhileOpen = !form.CB_LayersIn3D->isEnabled();
        form.B_OK->click();
    };
    const bool grid = Settings.ShowGrid3D;
    viewer.Action(QStringLiteral("Settings1_dntr_"))->trigger();
    EXPECT_TRUE(PreparedBeforeShowing) << "the first opening from the viewer shows and hides the window first";
    EXPECT_EQ(ShownOnOpen, QStringLiteral("TS_3DView"));
    EXPECT_TRUE(layersOffWhileOpen);
    EXPECT_TRUE(Form->CB_LayersIn3D->isEnabled()) << "given back afterwards";
    // OK was pressed without touching the grid, so a viewer setting must come through the opening
    // and the accepting unchanged.
    EXPECT_EQ(Settings.ShowGrid3D, grid);
}

TEST_F(TSettingsCommandsTest, TheViewersPreferencesItemOffersThe3DPreferencesAlone)
{
    TForm_3DViewer viewer(TrackLibraries().RunMode());
    WireViewIn3D(*Main, Main->Railway(), viewer);
    const QString caption = Form->windowTitle();
    int offered = 0;
    bool terrainOff = false;
    // Reads the window and presses nothing, so the runner cancels it. The same script serves the
    // main window's opening at the end and overwrites `offered`, which is how 1 there becomes 3.
    Script = [&](TForm_Settings &form) {
        offered = form.ListBox->count();
        terrainOff = !form.CB_Terrain3D->isEnabled();
    };
    viewer.Action(QStringLiteral("Preferences1_dntr_"))->trigger();
    EXPECT_TRUE(PreparedBeforeShowing);
    EXPECT_EQ(ShownOnOpen, QStringLiteral("PR_3DView_dntr_"));
    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(terrainOff) << "terrain is not switched from the viewer";
    // Cancelled: the window is as it was, its full list of sections back.
    EXPECT_EQ(Form->windowTitle(), caption);
    // The viewer's opening cut the list of sections down to one. Had a cancel left it so, every
    // later opening of this shared window would lack the others.
    EXPECT_GT(Form->ListBox->count(), 1);
    EXPECT_TRUE(Form->CB_Terrain3D->isEnabled());

    // The main window's command still offers its three sections and opens on the 2D one.
    Main->Action(QStringLiteral("Preferences1"))->trigger();
    EXPECT_EQ(ShownOnOpen, QStringLiteral("PR_2DView_dntr_"));
    EXPECT_EQ(offered, 3);
}

// Plan preferences... opens high enough for every page it offers, from the viewer's File menu (its 3D page
// alone) and from the main window's Tools menu (three pages, the 2D one first): whichever page the user picks
// from the list, each of its groups, as the 3D page's terrain group below the colours, lies whole inside the
// window without enlarging it.
TEST_F(TSettingsCommandsTest, ThePlanPreferencesShowEachOfTheirPagesWhole)
{
    TForm_3DViewer viewer(TrackLibraries().RunMode());
    WireViewIn3D(*Main, Main->Railway(), viewer);
    const QString page2D = QStringLiteral("PR_2DView_dntr_"), page3D = QStringLiteral("PR_3DView_dntr_"),
                  pageEdit = QStringLiteral("PR_Edit_dntr_");
    struct Case {
        const char *way;
        QMenu *menu;
        QAction *item;
        QStringList pages; // offered, the first shown on opening
    };
    // The viewer's menu and action are held as plain pointers, so the viewer above must outlive
    // the table.
    const Case cases[] = {
        {"the viewer's File menu", viewer.OwnControls().FileMenu, viewer.Action(QStringLiteral("Preferences1_dntr_")),
         {page3D}},
        {"the main window's Tools menu", Main->Action(QStringLiteral("Tools1"))->menu(),
         Main->Action(QStringLiteral("Preferences1")), {page2D, page3D, pageEdit}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        QStringList offered, hidden;
        int shownHeight = 0;
        Script = [&](TForm_Settings &form) {
            // Lets pending layout work finish, so that the sizes measured below are those the user
            // would see.
            QApplication::processEvents();
            shownHeight = form.height();
            offered = form.ListedSections();
            const QWidget *viewport = form.ScrollBox->viewport();
            for (const QString &name : std::as_const(offered)) {
                // A section that can't be picked from the list is reported by its name alone, and
                // its controls aren't measured.
                if (!ClickSettingsSection(form, name)) {
                    hidden << name;
                    continue;
                }
                const QWidget *page = form.Section(name);
                for (const QWidget *control : page->findChildren<QWidget *>()) {
                    // Skips controls that are hidden on the page itself, or inside something
                    // hidden there, since nobody expects to see them.
                    if (!control->isVisibleTo(page))
                        continue;
                    // The control's rectangle in the viewport's coordinates. In a viewport 400
                    // high, a control 30 high at y = 380 would cover rows 380 to 409; the viewport
                    // ends at row 399, so the control would be listed as cut off.
                    const QRect at(control->mapTo(viewport, QPoint(0, 0)), control->size());
                    if (!viewport->rect().contains(at))
                        hidden << name + QStringLiteral(": ") + control->objectName();
                }
            }
        };
        // Goes through the menu instead of triggering the action, so the window opens the way a
        // user opens it.
        ChooseFromMenu(c.menu, c.item);
        EXPECT_EQ(ShownOnOpen, c.pages.front());
        EXPECT_EQ(offered, c.pages);
        EXPECT_TRUE(hidden.isEmpty()) << "cut off in a window " << shownHeight << " high: "
                                      << hidden.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(TSettingsCommandsTest, TogglingTheOrderItemsSetsThePreferencesAndChangesThePlan)
{
    QAction *tunnels = Main->Action(QStringLiteral("TunnelsAlwaysAtBottom1_dntr_"));
    QAction *bridges = Main->Action(QStringLiteral("BridgesAlwaysOnTop1_dntr_"));
    // The plan has no pieces here, and the order items are disabled on an empty plan. An action
    // disabled that way ignores trigger(), so the menu is updated first.
    Main->UpdateBridgeTunnelMenu(true);
    Wiring().PlanCommands().Saved = true;
    tunnels->trigger();
    EXPECT_TRUE(Main->Railway().Preferences().TunnelsAlwaysAtBottom);
    EXPECT_FALSE(Main->Railway().Preferences().BridgesAlwaysOnTop);
    EXPECT_FALSE(Wiring().PlanCommands().Saved);
    // The two preferences are independent. Tunnels is on from the first click, bridges joins it,
    // and the second click on tunnels clears that one alone, which leaves bridges on and tunnels
    // off.
    bridges->trigger();
    tunnels->trigger();
    EXPECT_TRUE(Main->Railway().Preferences().BridgesAlwaysOnTop);
    EXPECT_FALSE(Main->Railway().Preferences().TunnelsAlwaysAtBottom);
    EXPECT_TRUE(bridges->isChecked());
    EXPECT_FALSE(tunnels->isChecked());
}

// The preferences are the plan's: an undo after the preferences window's OK, or after a menu toggle,
// gives back what they were, and the menu marks follow.
TEST_F(TSettingsCommandsTest, UndoGivesBackPreferencesTheWindowOrTheMenuChanged)
{
    // Gives the rail an undo step of its own. The single undo below must then stop at the
    // preferences and leave this rail in place.
    PushedUndo(Main->Railway(), Main->Railway().AddRail(RailwayTest::Straight(0, 0, 0)));
    QAction *tunnels = Main->Action(QStringLiteral("TunnelsAlwaysAtBottom1_dntr_"));
    QAction *bridges = Main->Action(QStringLiteral("BridgesAlwaysOnTop1_dntr_"));
    QAction *undo = Main->Action(QStringLiteral("EditUndo"));
    QAction *redo = Main->Action(QStringLiteral("EditRedo"));
    const TDefPrefsRec before = Main->Railway().Preferences();
    Script = [](TForm_Settings &form) {
        form.CB_TunnelsAlwaysAtBottom->click();
        // The box's index is the quality itself: entry 3 is stored as RenderingQuality 3.
        form.CB_RenderingQuality->setCurrentIndex(3);
        form.B_OK->click();
    };
    ASSERT_TRUE(Preferences1Click(*Main, nullptr));
    // Taken after OK as the state to return to: redo must restore it whole, and so must the undo
    // of the menu toggle further down.
    const TDefPrefsRec changed = Main->Railway().Preferences();
    ASSERT_TRUE(changed.TunnelsAlwaysAtBottom);
    ASSERT_EQ(changed.RenderingQuality, 3);
    ASSERT_TRUE(tunnels->isChecked());

    undo->trigger();
    EXPECT_EQ(Main->Railway().Preferences(), before);
    EXPECT_FALSE(tunnels->isChecked());
    EXPECT_EQ(Main->Railway().RailCount(), 1) << "only the preferences' step was undone";
    redo->trigger();
    EXPECT_EQ(Main->Railway().Preferences(), changed);
    EXPECT_TRUE(tunnels->isChecked());

    bridges->trigger();
    ASSERT_TRUE(Main->Railway().Preferences().BridgesAlwaysOnTop);
    // Undoing the toggle returns to `changed`, not to `before`, so a click in the menu is a step
    // apart from the window's OK.
    undo->trigger();
    EXPECT_EQ(Main->Railway().Preferences(), changed);
    EXPECT_FALSE(bridges->isChecked());
}

} // namespace SettingsCommandsTest
