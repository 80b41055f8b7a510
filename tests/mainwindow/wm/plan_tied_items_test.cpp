/** @file plan_tied_items_test.cpp The menu items and tool buttons whose enabled or checked state follows the
 *  plan, after each road that puts a plan on screen: the start with no plan, the start with a plan named on
 *  the command line, File > New, File > Open and a recent file's item, each of the last three from a plan
 *  where every one of them was on. A row per item and state, a column per road. */
#include <array>
#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "editing/editor.h"
#include "figures/fig_rect.h"
#include "foundation/plan_preferences.h"
#include "foundation/system_routines.h"
#include "layout/railway.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "tests/mainwindow/session_fixture.h"

namespace PlanTiedItemsTest {

using namespace CommandsTest;

/** The roads that put a plan on screen, in the order of a row's columns. */
enum TRoad { StartEmpty, StartWithPlan, NewPlan, OpenPlan, RecentPlan, RoadCount };

const char *const RoadNames[RoadCount] = {
    "the start with no plan", "the start with a plan on the command line",
    "File > New from a plan where every item was on", "File > Open from a plan where every item was on",
    "a recent file's item from a plan where every item was on"};

/** Which state of an item a row reads. */
enum class TState { Enabled, Checked };

/** One item or tool button (a name beginning "SB_" is a button) and one of its states after each road. */
struct TRow {
    const char *Name;
    TState State;
    std::array<bool, RoadCount> After; ///< by road
    bool OnBefore = true;              ///< on in the plan the last three roads start from
};

// The plan opened at the start and by the recent item ("ordered.olph") orders bridges over and tunnels under
// everything and holds three pieces and a figure; the one File > Open opens ("plain.olph") orders neither and
// holds two pieces. Neither has heights, a background picture or layers of their own. The items of the order
// are offered for a plan that was read, not for a new one.
const TRow Rows[] = {
    {"BridgesAlwaysOnTop1_dntr_", TState::Enabled, {false, true, false, true, true}},
    {"BridgesAlwaysOnTop1_dntr_", TState::Checked, {false, true, false, false, true}},
    {"TunnelsAlwaysAtBottom1_dntr_", TState::Enabled, {false, true, false, true, true}},
    {"TunnelsAlwaysAtBottom1_dntr_", TState::Checked, {false, true, false, false, true}},
    // The track heights are hidden, the bridge mode ends and the background picture goes.
    {"ShowTrackHeights1", TState::Checked, {false, false, false, false, false}},
    {"SB_ShowTrackHeights", TState::Checked, {false, false, false, false, false}},
    {"SB_Bridge", TState::Checked, {false, false, false, false, false}},
    {"BackgndImage1_dntr_", TState::Checked, {false, false, false, false, false}},
    {"SB_BackgndImage_dntr_", TState::Checked, {false, false, false, false, false}},
    // An opened plan with no layer of its own visibility hides the layers window; a new plan leaves it.
    {"Layers1_dntr_", TState::Checked, {false, false, true, false, false}},
    {"SB_Layers", TState::Checked, {false, false, true, false, false}},
    // A new or opened plan has an empty history and nothing selected.
    {"EditUndo", TState::Enabled, {false, false, false, false, false}},
    {"EditRedo", TState::Enabled, {false, false, false, false, false}},
    {"SB_Undo", TState::Enabled, {false, false, false, false, false}},
    {"SB_Redo", TState::Enabled, {false, false, false, false, false}},
    {"EditCut", TState::Enabled, {false, false, false, false, false}},
    {"EditCopy", TState::Enabled, {false, false, false, false, false}},
    {"InvertSelection1", TState::Enabled, {false, false, false, false, false}},
    {"MoveToLayer1", TState::Enabled, {false, false, false, false, false}},
    {"Rotate1", TState::Enabled, {false, false, false, false, false}},
    {"Properties1_dntr_", TState::Enabled, {false, false, false, false, false}},
    {"TrackSupports1", TState::Enabled, {false, false, false, false, false}},
    // Nothing is picked for height editing.
    {"SB_HeightUp", TState::Enabled, {false, false, false, false, false}},
    {"SB_HeightDown", TState::Enabled, {false, false, false, false, false}},
    // What the plan holds.
    {"Export1", TState::Enabled, {false, true, false, true, true}},
    {"SelectAll1", TState::Enabled, {false, true, false, true, true}},
    {"SelectAllTracks1", TState::Enabled, {false, true, false, true, true}},
    {"SelectAllObjects1", TState::Enabled, {false, true, false, false, true}},
    {"NextFreePoint1", TState::Enabled, {false, true, false, true, true}},
    {"PrevFreePoint1", TState::Enabled, {false, true, false, true, true}},
    {"SB_NextFreeJP", TState::Enabled, {false, true, false, true, true}},
    {"SB_PrevFreeJP", TState::Enabled, {false, true, false, true, true}},
};

class TPlanTiedItemsTest : public TProgramSessionTest {
protected:
    QString PictureName; ///< what the background picture's file dialog answers

    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        // The save question of New and Open is answered "No".
        Box.DefaultAnswer = mrNo;
    }
    /** Writes a plan file through the commands' own save: `pieces` straights in a row, a figure when
     *  `figure`, and bridges over and tunnels under everything when `ordered`. */
    void WritePlan(const QString &name, int pieces, bool figure, bool ordered)
    {
        Plan->Clear();
        AddChain(pieces);
        if (figure)
            Plan->AddFigure(std::make_unique<TFigRect>(100, 300, 0, clRed, 0, 100, 50, 25.4), true);
        TDefPrefsRec prefs = Plan->Preferences();
        prefs.BridgesAlwaysOnTop = ordered;
        prefs.TunnelsAlwaysAtBottom = ordered;
        Plan->SetPreferences(prefs);
        Host.SaveNames.push_back(PathOf(name));
        ASSERT_TRUE(Files->SaveAs()) << name.toStdString();
    }
    void WritePlans()
    {
        WritePlan(QStringLiteral("ordered.olph"), 3, true, true);
        WritePlan(QStringLiteral("plain.olph"), 2, false, false);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        PictureName = PathOf(QStringLiteral("picture.bmp"));
        ASSERT_TRUE(picture.save(PictureName, "BMP"));
    }
    /** The window's files and pictures come from the test. */
    void ScriptDialogs(TForm_Main &main)
    {
        main.BackgroundFileNameProvider = [this] { return PictureName; };
    }
    /** Starts the program as a file manager starts it with a plan, and waits until the plan is open. */
    TForm_Main &StartWith(const QString &fileName)
    {
        TForm_Main &main = StartProgram(QSize(1200, 800), {}, {fileName});
        QTimer *open = main.Timer(QStringLiteral("OpenTimer"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !open->isActive() && open->property("Tag").toInt() == 0; }, 60000))
            << "the plan named on the command line did not open";
        QApplication::processEvents();
        return main;
    }
    static void Menu(TForm_Main &main, const char *menu, const char *item)
    {
        ChooseFromMenu(main.Action(QLatin1String(menu))->menu(), main.Action(QLatin1String(item)));
    }
    static void Click(TForm_Main &main, const char *button)
    {
        auto *widget = main.findChild<QAbstractButton *>(QLatin1String(button));
        ASSERT_NE(widget, nullptr) << button;
        QTest::mouseClick(widget, Qt::LeftButton);
        QApplication::processEvents();
    }
    /** Opens the ordered plan and turns every item of the table on as a user does: the bridge mode, a
     *  background picture, two pieces laid from the palette and one of them undone, everything selected,
     *  the track heights shown with the last free end picked for height editing, and the layers window. */
    void EverythingOn(TForm_Main &main)
    {
        Host.OpenNames.push_back(PathOf(QStringLiteral("ordered.olph")));
        Menu(main, "File1", "Open1");
        ASSERT_EQ(main.Railway().RailCount(), 3);
        Click(main, "SB_Bridge");
        Menu(main, "View1", "BackgndImage1_dntr_");
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        // The pieces go to the opened plan's free end.
        main.Action(QStringLiteral("NextFreePoint1"))->trigger();
        for (int i = 0; i < 2; ++i) {
            QToolButton *straight = PaletteButton(main, QStringLiteral("Straight"));
            ASSERT_NE(straight, nullptr);
            QTest::mouseClick(straight, Qt::LeftButton);
            QApplication::processEvents();
        }
        ASSERT_EQ(main.Railway().RailCount(), 5);
        Menu(main, "Edit1", "EditUndo");
        Menu(main, "Edit1", "SelectAll1");
        Menu(main, "View1", "ShowTrackHeights1");
        // A click on the height label of the last piece's free end picks it.
        const TJunctionPoint end = main.Railway().ReadRail(main.Railway().RailCount() - 1).Joints[1];
        const TPoint at = main.View().PlanToScreen(end.X, end.Y);
        LeftClickAt(main.PaintBox(), QPoint(at.X, at.Y));
        ASSERT_NE(main.PlanEditor().State.HeightTarget.Owner, nullptr) << "the click picked the free end";
        Menu(main, "View1", "Layers1_dntr_");
        for (const TRow &row : Rows) {
            if (row.OnBefore) {
                EXPECT_TRUE(State(main, row)) << row.Name << (row.State == TState::Enabled ? " enabled" : " checked")
                                              << " is not on before the road";
            }
        }
    }
    static bool State(TForm_Main &main, const TRow &row)
    {
        const QString name = QLatin1String(row.Name);
        if (name.startsWith(QLatin1String("SB_"))) {
            auto *button = main.findChild<QAbstractButton *>(name);
            EXPECT_NE(button, nullptr) << row.Name;
            if (!button)
                return false;
            return row.State == TState::Enabled ? button->isEnabled() : button->isChecked();
        }
        QAction *action = main.Action(name);
        EXPECT_NE(action, nullptr) << row.Name;
        if (!action)
            return false;
        return row.State == TState::Enabled ? action->isEnabled() : action->isChecked();
    }
    static void ExpectRows(TForm_Main &main, TRoad road)
    {
        SCOPED_TRACE(RoadNames[road]);
        for (const TRow &row : Rows)
            EXPECT_EQ(State(main, row), row.After[road])
                << row.Name << (row.State == TState::Enabled ? " enabled" : " checked");
    }
};

} // namespace PlanTiedItemsTest

using namespace PlanTiedItemsTest;

TEST_F(TPlanTiedItemsTest, EachRoadToAPlanLeavesTheItemsAsThePlanSays)
{
    WritePlans();
    if (HasFatalFailure())
        return;

    {
        TForm_Main &main = StartProgram(QSize(1200, 800));
        ExpectRows(main, StartEmpty);
        Program.reset();
    }
    {
        TForm_Main &main = StartWith(PathOf(QStringLiteral("ordered.olph")));
        ASSERT_EQ(main.Railway().RailCount(), 3) << "the plan named on the command line is open";
        ExpectRows(main, StartWithPlan);
        Program.reset();
    }

    TForm_Main &main = StartProgram(QSize(1200, 800));
    ScriptDialogs(main);
    for (TRoad road : {NewPlan, OpenPlan, RecentPlan}) {
        SCOPED_TRACE(RoadNames[road]);
        EverythingOn(main);
        if (HasFatalFailure())
            return;
        switch (road) {
        case NewPlan: Menu(main, "File1", "New1"); break;
        case OpenPlan:
            Host.OpenNames.push_back(PathOf(QStringLiteral("plain.olph")));
            Menu(main, "File1", "Open1");
            ASSERT_EQ(main.Railway().RailCount(), 2);
            break;
        default: {
            // The ordered plan was opened last: it is the first recent file.
            QMenu *recent = main.OwnControls().RecentMenu;
            ASSERT_NE(recent, nullptr);
            ChooseFromMenu(recent, main.findChild<QAction *>(QStringLiteral("Recent_1")));
            ASSERT_EQ(main.Railway().RailCount(), 3);
            break;
        }
        }
        ExpectRows(main, road);
    }
}

// A recovery file read in place of a plan: File > New that reads the untitled recovery file makes a new plan,
// whose order items are greyed; File > Open that reads a plan's newer recovery file opens a plan, whose items
// are offered. Either way the marks show the order of the plan that was read, and each road starts from the
// other state.
TEST_F(TPlanTiedItemsTest, ARecoveredPlanLeavesTheOrderItemsAsItsRoadSays)
{
    WritePlans();
    if (HasFatalFailure())
        return;
    const QString ordered = PathOf(QStringLiteral("ordered.olph"));
    const struct {
        const char *Name;
        bool Open;    ///< File > Open of the plain plan, whose recovery file is newer; else File > New
        bool Offered; ///< the order items are enabled after it
    } roads[] = {{"File > New reading the untitled recovery file", false, false},
                 {"File > Open reading the plan's newer recovery file", true, true}};
    for (const auto &road : roads) {
        SCOPED_TRACE(road.Name);
        TForm_Main &main = StartProgram(QSize(1200, 800));
        if (road.Open) {
            ASSERT_TRUE(InstallUserFile(ordered, PathOf(QStringLiteral("plain.olph_autosave"))));
            QFile recovery(PathOf(QStringLiteral("plain.olph_autosave")));
            ASSERT_TRUE(recovery.open(QIODevice::ReadWrite));
            ASSERT_TRUE(recovery.setFileTime(QFileInfo(PathOf(QStringLiteral("plain.olph"))).lastModified().addSecs(60),
                                             QFileDevice::FileModificationTime));
            recovery.close();
            Host.OpenNames.push_back(PathOf(QStringLiteral("plain.olph")));
            Box.Answer(mrOk);
            Menu(main, "File1", "Open1");
        } else {
            // From a plan that offers them.
            Host.OpenNames.push_back(PathOf(QStringLiteral("plain.olph")));
            Menu(main, "File1", "Open1");
            ASSERT_TRUE(main.Action(QStringLiteral("BridgesAlwaysOnTop1_dntr_"))->isEnabled());
            ASSERT_TRUE(InstallUserFile(ordered, GetDataFolder() + QStringLiteral("Untitled_Recovery.olph_autosave")));
            Box.Answer(mrOk);
            Menu(main, "File1", "New1");
        }
        ASSERT_EQ(main.Railway().RailCount(), 3) << "the recovery file was read";
        for (const char *name : {"BridgesAlwaysOnTop1_dntr_", "TunnelsAlwaysAtBottom1_dntr_"}) {
            QAction *item = main.Action(QLatin1String(name));
            EXPECT_EQ(item->isEnabled(), road.Offered) << name;
            EXPECT_TRUE(item->isChecked()) << name << " shows the recovered plan's order";
        }
        Program.reset();
    }
}
