// The train-running mode on the real main window: opened as the train-running module's item opens it,
// closed with its close button or its File menu item. Leaving puts back the window (menus, tool bar,
// track libraries, caption, view as the settings say) and the layout as it was when the mode opened,
// and stores no undo step on a plan nobody changed. Entering checks the tracks and loads the trains the
// plan file carries.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "session_fixture.h"
#include "figures/fig_rect.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/run_controller.h"
#include "mainwindow/ui/train_mode.h"
#include "platform/paths.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock_libraries.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "simulation/trains_file.h"
#include "track/straight_rail.h"

namespace TrainModeTest {

using namespace CommandsTest;

// What the user sees of a piece: where it lies, its colour, its selection.
struct TPieceLook {
    // The place and heading of joint 0 stand for the whole piece, so a piece that was moved or
    // turned gives a different look.
    double X = 0, Y = 0, Direction = 0;
    TColor Color = clNone;
    bool Selected = false;
    // Compares the coordinates exactly, with no tolerance: a layout that is put back must have the
    // same numbers, not nearly the same.
    bool operator==(const TPieceLook &) const = default;
};

// Takes the looks by value in the plan's own order, so a list kept from earlier stays as it was
// while the plan changes, and comparing two lists also catches a piece added, lost or reordered.
std::vector<TPieceLook> PiecesOf(const TRailway &plan)
{
    std::vector<TPieceLook> looks;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        looks.push_back({piece.Joints.at(0).X, piece.Joints.at(0).Y, piece.Joints.at(0).Direction, piece.Color,
                         piece.Selected});
    }
    return looks;
}

// Returns how often an item of that name stands in the menu.
int CountIn(const QMenu *menu, const QString &name)
{
    int count = 0;
    // Each comparison adds 0 or 1. A count, not a mere "found", lets the tests see an item that
    // was added twice when the mode is opened a second time.
    for (const QAction *item : menu->actions())
        count += item->objectName() == name;
    return count;
}

class TTrainModeTest : public TProgramSessionTest {
protected:
    // Leaves the mode before the base class takes the program down. A test that stops at a failed
    // assertion while the mode is on would otherwise hand the running mode to the teardown and to
    // the next test.
    void TearDown() override
    {
        ProgramRunMode().Leave();
        TProgramSessionTest::TearDown();
    }
    // Starts the program anew for a case of a table. One program at a time: the library panel of an
    // earlier one would go with it.
    TForm_Main &StartAfresh()
    {
        Program.reset();
        return StartProgram(QSize(1280, 800));
    }
    // Opens the mode as the train-running module's menu item does: the module's names and the view kept,
    // then the set-up.
    static void OpenModule(TForm_Main &main) { OpenTrainModule(main); }
    // Lays straights along +X, each 200 mm, from the origin, and a box figure, as one undo step.
    static void LayPlan(TForm_Main &main, int pieces)
    {
        TRailway &plan = main.Railway();
        // The edit spans all changes: Touch names the parts that changed and Commit stores them as
        // one step. The straights start at x = 0, 200, 400 and so on, so each begins where the one
        // before it ends.
        TPlanEdit edit(plan);
        for (int i = 0; i < pieces; ++i)
            plan.AddRail(RailwayTest::Straight(i * 200.0, 0, 0, 200));
        plan.AddFigure(std::make_unique<TFigRect>(100, 150, 0, clRed, 0, 300, 80, 20), true);
        edit.Touch(TPlanPart::Pieces | TPlanPart::Figures);
        edit.Commit(QStringLiteral("Lay"));
        // The pieces were placed by their coordinates alone, so the plan's connections are worked
        // out once all of them lie there.
        plan.ReconnectAll(false);
        main.ResetView();
        QApplication::processEvents();
    }
    // Returns whether the tool bar holds the widget shown (shown, but perhaps in the bar's overflow on a
    // small screen).
    static bool OnToolbar(TForm_Main &main, QWidget *widget)
    {
        QToolBar *bar = main.OwnControls().TopRow;
        // Asks the bar's action for its visibility, not the widget, because a widget pushed into
        // the overflow is itself hidden. A widget with no action in the bar gives false, which is
        // how the tests see that the close button has gone. The pointer is only compared, never
        // followed.
        for (QAction *slot : bar->actions())
            if (bar->widgetForAction(slot) == widget)
                return slot->isVisible();
        return false;
    }
    static bool TracksShown(TForm_Main &main) { return OnToolbar(main, main.OwnControls().TracksPanel); }
    // isHidden tells whether the toolbox itself was hidden, whatever the state of its parent
    // windows; isVisible would also be false when only a parent is not shown.
    static bool ToolboxShown(TForm_Main &main) { return !main.OwnControls().Toolbox->isHidden(); }
};

// Runs two rounds on the same window, the first closed with the button, the second with the menu
// item. Whatever the first round leaves behind shows in the second, for example as a menu item
// counted twice.
TEST_F(TTrainModeTest, EnteringAndLeavingTwiceLeavesNothingBehind)
{
    struct Case {
        const char *Name;
        bool RestorePosZoom;
    };
    const Case cases[] = {{"the view stays where the user left it", false},
                          {"the view goes back to where the module was opened", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TForm_Main &main = StartAfresh();
        Settings.RestorePosZoom = c.RestorePosZoom;
        LayPlan(main, 3);
        TRailway &plan = main.Railway();
        // The state every round is compared with is taken once, before the mode is first opened,
        // so that a small change left by round one cannot become the accepted state of round two.
        const std::vector<TPieceLook> pieces = PiecesOf(plan);
        const TLayers layers = plan.Layers();
        const int32_t undoSteps = plan.UndoLast();
        const QString caption = main.windowTitle();
        const int32_t library = TrackLibraries().CurrentLibrary;
        // Checked before the next line follows the pointer to the current library.
        ASSERT_GE(library, 0) << "a track library is shown before the mode";
        const QString libraryPath = TrackLibraries().Current()->Path;
        ASSERT_TRUE(TracksShown(main) && ToolboxShown(main));
        QMenu *file = main.Action(QStringLiteral("File1"))->menu();
        QMenu *edit = main.Action(QStringLiteral("Edit1"))->menu();
        auto *startPoint = main.findChild<QToolButton *>(QStringLiteral("SB_NewStartPoint_dntr_"));
        ASSERT_NE(startPoint, nullptr);

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first time" : "second time");
            // Taken anew in each round: when the view is not restored, the second round starts
            // from where the first one scrolled to.
            const TPlanView startView = main.View();
            OpenModule(main);
            ASSERT_TRUE(ProgramRunMode().On());
            auto *close = main.findChild<QToolButton *>(QStringLiteral("SB_CloseExtension"));
            ASSERT_NE(close, nullptr);
            EXPECT_TRUE(OnToolbar(main, close));
            EXPECT_EQ(CountIn(file, QStringLiteral("ExtRTS_Close1")), 1);
            EXPECT_EQ(CountIn(edit, QStringLiteral("ExtRTS_ChangeDirection1")), 1);
            EXPECT_EQ(CountIn(edit, QStringLiteral("ExtRTS_Turn1")), 1);
            // A copy of the list as it is in the mode. It serves for the order of the items here
            // and for their number after leaving.
            const QList<QAction *> editItems = edit->actions();
            const qsizetype del = editItems.indexOf(main.Action(QStringLiteral("EditDelete")));
            ASSERT_GE(del, 0);
            // The mode's block follows Delete directly: a separator at del + 1, then the change of
            // direction at del + 2.
            EXPECT_TRUE(editItems.value(del + 1)->isSeparator());
            EXPECT_EQ(editItems.value(del + 2)->objectName(), QStringLiteral("ExtRTS_ChangeDirection1"));
            EXPECT_FALSE(TracksShown(main));
            EXPECT_FALSE(ToolboxShown(main));
            // In the mode the button is a toggle that stays pressed; after leaving it must be a
            // plain button again, which the end of the case tries with a real click.
            EXPECT_TRUE(startPoint->isCheckable()) << "the start-point button places vehicles reversed";
            EXPECT_TRUE(main.findChild<QWidget *>(QStringLiteral("Panel_Right"))->isVisible());
            EXPECT_TRUE(main.windowTitle().contains(QStringLiteral("Pyxo"))) << main.windowTitle().toStdString();

            // The mode changes a piece (its colour) and the user scrolls the view with the arrow keys.
            {
                // Keep ends the edit without storing an undo step, where Commit would store one.
                // The blue colour therefore cannot be taken back through the plan's history, only
                // by the mode putting back the layout it recorded on opening.
                TPlanEdit change(plan);
                change.Rail(1)->Color = clBlue;
                change.Keep();
            }
            main.PaintBox()->setFocus();
            QTest::keyClick(main.PaintBox(), Qt::Key_Right);
            QTest::keyClick(main.PaintBox(), Qt::Key_Down);
            const TPlanView movedView = main.View();
            // The view must really have moved on at least one axis. If it had not, the start view
            // and the moved view would be equal and the checks for both settings would pass
            // without telling them apart.
            ASSERT_FALSE(movedView.OffsetX == startView.OffsetX && movedView.OffsetY == startView.OffsetY);

            if (round == 0)
                QTest::mouseClick(close, Qt::LeftButton);
            else
                ChooseFromMenu(file, main.Action(QStringLiteral("ExtRTS_Close1")));
            // Lets the events that closing has queued run before the window is examined.
            QApplication::processEvents();

            EXPECT_FALSE(ProgramRunMode().On());
            EXPECT_FALSE(OnToolbar(main, close));
            EXPECT_EQ(CountIn(file, QStringLiteral("ExtRTS_Close1")), 0);
            EXPECT_EQ(CountIn(edit, QStringLiteral("ExtRTS_ChangeDirection1")), 0);
            EXPECT_EQ(CountIn(edit, QStringLiteral("ExtRTS_Turn1")), 0);
            // Three entries go: the separator and the two commands of the mode. A separator left
            // behind would make the difference 2.
            EXPECT_EQ(edit->actions().size(), editItems.size() - 3);
            EXPECT_TRUE(TracksShown(main));
            EXPECT_TRUE(ToolboxShown(main));
            EXPECT_FALSE(startPoint->isCheckable());
            EXPECT_FALSE(main.findChild<QWidget *>(QStringLiteral("Panel_Right"))->isVisible());
            EXPECT_EQ(main.windowTitle(), caption);
            EXPECT_EQ(TrackLibraries().CurrentLibrary, library);
            ASSERT_NE(TrackLibraries().Current(), nullptr);
            EXPECT_EQ(TrackLibraries().Current()->Path, libraryPath);
            EXPECT_FALSE(main.LibraryPanel()->PaletteButtons().empty()) << "the track parts are in the palette";

            // Compares the selection and the order of the pieces too, not just the colour of piece
            // 1.
            EXPECT_TRUE(PiecesOf(plan) == pieces) << "the changed piece went back";
            EXPECT_EQ(plan.FigureCount(), 1);
            EXPECT_EQ(plan.Layers(), layers);
            EXPECT_EQ(plan.UndoLast(), undoSteps) << "no undo step for a layout that did not change";
            // The layout recorded on opening has done its work once the mode is left, so it must
            // hold no pieces any more.
            EXPECT_EQ(main.TrainRunning().Stock.LayoutRecord().Rails.size(), 0u) << "the record is freed";
            if (c.RestorePosZoom) {
                EXPECT_EQ(main.View().OffsetX, startView.OffsetX);
                EXPECT_EQ(main.View().OffsetY, startView.OffsetY);
            } else {
                EXPECT_EQ(main.View().OffsetX, movedView.OffsetX);
                EXPECT_EQ(main.View().OffsetY, movedView.OffsetY);
            }
        }
        // Outside the mode the start-point button sets a start point again.
        int starts = 0;
        QObject::connect(main.Action(QStringLiteral("NewStartPoint1")), &QAction::triggered, [&starts] { ++starts; });
        startPoint->click();
        QApplication::processEvents();
        // Exactly one: a button still acting as a toggle would give 0, and a command connected a
        // second time by the two rounds would give 2.
        EXPECT_EQ(starts, 1) << "the click reaches the new-start-point command";
        QTest::keyClick(main.PaintBox(), Qt::Key_Escape);
    }
}

// Each case lays two straights and a buffer stop, which becomes piece 2. The first and third cases
// have the same track and differ only in the setting, so the silence of the third comes from the
// setting alone.
TEST_F(TTrainModeTest, BufferStopsWithoutAStopAreSelectedAndReported)
{
    struct Case {
        const char *Name;
        bool Warn;
        bool StopRecord;
        bool Reported;
    };
    const Case cases[] = {{"no stop record: selected and reported", true, false, true},
                          {"a stop record: fit for trains", true, true, false},
                          {"the warning switched off", false, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TForm_Main &main = StartAfresh();
        Settings.WarnForBadTracks = c.Warn;
        LayPlan(main, 2);
        TRailway &plan = main.Railway();
        {
            TPlanEdit edit(plan);
            // The buffer stop lies at x = 400, where the second of the two 200 mm straights ends.
            auto buffer = std::make_unique<TStraightEndRail>("B", "9", RailwayTest::H0Metrics(16.5),
                                                             RailwayTest::At(400, 0, 0), 60, false);
            // The record must be added before the piece is moved into the plan, since the local
            // pointer is empty afterwards.
            if (c.StopRecord) {
                TRailAccessory record;
                record.Name = QStringLiteral("<BUF>");
                buffer->Accessories.push_back({record});
            }
            plan.AddRail(std::move(buffer));
            edit.Touch(TPlanPart::Pieces);
            edit.Commit(QStringLiteral("Buffer"));
        }
        // Index 2 comes after the straights 0 and 1. The address is kept to check below that the
        // run refers to this very piece and not to a copy.
        const TRail *buffer = &plan.ReadRail(2);

        // Drops the messages of starting and laying, so that whatever is found below was shown by
        // opening the mode.
        Box.Shown.clear();
        OpenModule(main);
        const auto warning = std::find_if(Box.Shown.begin(), Box.Shown.end(), [](const TMessageRequest &box) {
            return box.Type == TMsgDlgType::mtWarning;
        });
        EXPECT_EQ(warning != Box.Shown.end(), c.Reported);
        if (warning != Box.Shown.end()) {
            // The line-break mark of the text tables must have been replaced before the message is
            // shown.
            EXPECT_FALSE(warning->Message.contains(QStringLiteral("^CR^"))) << warning->Message.toStdString();
            // Takes the part of the translated text before its first %s, so the check holds in
            // whatever language is active. A text "A %s B" gives "A " and, trimmed, "A".
            const QString start = Translate(QStringLiteral("$RTS_IncompatibleTracks")).section(QStringLiteral("%s"), 0, 0);
            EXPECT_TRUE(warning->Message.startsWith(start.trimmed())) << warning->Message.toStdString();
        }
        EXPECT_EQ(buffer->Selected, c.Reported);
        EXPECT_FALSE(plan.ReadRail(0).Selected) << "plain track is fit for trains";
        // The list is the same in all three cases: neither the missing record nor the setting
        // decides whether the run knows the buffer stop.
        const std::vector<TRail *> &stops = main.RunControl().Run().BufferStops;
        ASSERT_EQ(stops.size(), 1u) << "every buffer stop is one the run stops trains at";
        EXPECT_EQ(stops.front(), buffer);

        QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("SB_CloseExtension")), Qt::LeftButton);
        // Reads the piece by its index again and not through the pointer kept above, because
        // leaving puts the recorded layout back.
        EXPECT_FALSE(plan.ReadRail(2).Selected) << "the selection made by the check is not part of the layout";
    }
}

// The same tick is made in both cases; only a plan edited since it was opened may gain a step from
// it on leaving.
TEST_F(TTrainModeTest, ALayerTickedInTheModeStoresAnUndoStepOnlyOnAChangedPlan)
{
    struct Case {
        const char *Name;
        bool ChangedAfterOpening;
        int32_t NewSteps;
    };
    const Case cases[] = {{"a plan just opened keeps its history", false, 0},
                          {"a changed plan gets one undo step", true, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TForm_Main &first = StartAfresh();
        Settings.RestoreLayers = false;
        LayPlan(first, 2);
        {
            // A second layer the user named, which the plan file keeps.
            TPlanEdit name(first.Railway());
            ASSERT_TRUE(first.Railway().RenameLayer(1, QStringLiteral("Scenery")));
            name.Commit(QStringLiteral("Rename layer"));
        }
        SavePlanAs(first, QStringLiteral("layers.olph"));
        // Opening from the file gives a plan with no edits of its own, which the first case needs.
        // From here on `main` is the window to use, as the one behind `first` has been quit.
        TForm_Main &main = QuitAndOpen(first, QStringLiteral("layers.olph"), QSize(1280, 800));
        Settings.RestoreLayers = false;
        TRailway &plan = main.Railway();
        ASSERT_EQ(plan.RailCount(), 2);
        if (c.ChangedAfterOpening)
            LayPlan(main, 1);
        // Counted after the optional edit, so the step which that edit stored is not taken for one
        // stored by leaving.
        const int32_t steps = plan.UndoLast();

        OpenModule(main);
        // The layers window's tick, which in the mode changes the plan without an undo step.
        ASSERT_GE(plan.LayerCount(), 2);
        // The current state is read and turned round, so the tick is a real change whether the
        // layer starts visible or hidden.
        const bool ticked = plan.Layers().at(1).Visible;
        {
            TPlanEdit tick(plan);
            plan.SetLayerVisible(1, !ticked);
            tick.Keep();
        }
        ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("ExtRTS_Close1")));
        EXPECT_EQ(plan.UndoLast(), steps + c.NewSteps);
        EXPECT_EQ(plan.Layers().at(1).Visible, !ticked) << "without the layers option the list stays as the user left it";
    }
}

// The two plans differ in their number of pieces, so the count tells them apart: 3 after leaving
// would mean that the layout recorded on opening was put over the plan opened later.
TEST_F(TTrainModeTest, APlanOpenedInTheModeIsThePlanLeft)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    LayPlan(main, 2);
    SavePlanAs(main, QStringLiteral("two.olph"));
    // Starts an empty plan; without it the three straights would join the two already laid.
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("New1")));
    LayPlan(main, 3);
    SavePlanAs(main, QStringLiteral("three.olph"));
    OpenModule(main);

    // The answer for the file dialog has to wait in the queue before the command that asks for it
    // is chosen.
    Host.OpenNames.push_back(PathOf(QStringLiteral("two.olph")));
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
    ASSERT_EQ(main.Railway().RailCount(), 2);
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("ExtRTS_Close1")));
    EXPECT_FALSE(ProgramRunMode().On());
    EXPECT_EQ(main.Railway().RailCount(), 2) << "leaving keeps the plan opened in the mode";
}

// Follows one vehicle through every place its train can be kept: the running mode, the plan after
// leaving, and the file after a restart.
TEST_F(TTrainModeTest, TrainsOfThePlanFileAreLoadedOnEntering)
{
    // The shipped rolling stock, as the user's own library.
    const QString shipped = ProgramFolder() + QStringLiteral("../bin/ext/Pyxo/kavro_rolling_stock.rsl");
    if (QFileInfo::exists(shipped))
        InstallUserFile(shipped, RollingStockFolder() + QStringLiteral("kavro_rolling_stock.rsl"));
    TForm_Main &main = StartProgram(QSize(1280, 800));
    LayPlan(main, 3);
    TRailway &plan = main.Railway();
    plan.SetRailSelected(1, true);
    OpenModule(main);
    // Read after opening, when the palette should offer vehicles instead of track parts.
    const std::vector<QToolButton *> &buttons = main.LibraryPanel()->PaletteButtons();
    const TLibrary *shown = TrackLibraries().Current();
    // Tests the pointer first, then the kind of library, then that there is a button to press.
    // Without the check on the extension the click below could lay a track part.
    if (!shown || !shown->Path.endsWith(QLatin1Char('.') + RollingStockExtension) || buttons.empty())
        GTEST_SKIP() << "the rolling-stock libraries are not loaded into the library panel";
    // A vehicle placed on the selected piece, and the plan saved in the mode: the save writes the trains.
    plan.SetRailSelected(1, true);
    buttons.front()->click();
    QApplication::processEvents();
    TRollingStock &stock = main.TrainRunning().Stock;
    ASSERT_EQ(stock.TrainCount(), 1);
    // Keeps a copy of the name, because leaving the mode removes the train it is read from.
    const QString vehicle = stock.GetTrain(0)->GetCar(0)->Name;
    SavePlanAs(main, QStringLiteral("trains.olph"));
    QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("SB_CloseExtension")), Qt::LeftButton);
    EXPECT_EQ(stock.TrainCount(), 0) << "leaving removes the trains";
    // Entered again in the same run, the mode finds the trains it left.
    OpenModule(main);
    EXPECT_EQ(stock.TrainCount(), 1);
    QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("SB_CloseExtension")), Qt::LeftButton);
    // Saved again after leaving, the plan still holds its trains.
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Save1")));

    TForm_Main &again = QuitAndOpen(main, QStringLiteral("trains.olph"), QSize(1280, 800));
    // The file has been read by now, yet the rolling stock stays empty until the mode places the
    // trains.
    EXPECT_EQ(again.TrainRunning().Stock.TrainCount(), 0) << "outside the mode the trains are only kept";
    OpenModule(again);
    TRollingStock &loaded = again.TrainRunning().Stock;
    ASSERT_EQ(loaded.TrainCount(), 1);
    EXPECT_EQ(loaded.GetTrain(0)->GetCar(0)->Name, vehicle);
    // Compares addresses: the loaded vehicle must stand on the piece object of the newly opened
    // plan, at the index where it was placed.
    EXPECT_EQ(loaded.GetTrain(0)->GetCar(0)->Rail, &again.Railway().ReadRail(1));
    EXPECT_EQ(loaded.UndoCount(), 0) << "the loaded trains are the rolling stock's first undo step";
}

// Qt's buttons use the arrow keys to move the focus among themselves, so two things are checked:
// the view scrolls, and the focus does not wander off.
TEST_F(TTrainModeTest, ArrowKeysOfAFrameButtonReachTheWindow)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    LayPlan(main, 2);
    OpenModule(main);
    auto *frame = main.findChild<QWidget *>(QStringLiteral("F_TrainCtrl1"));
    QAbstractButton *button = frame ? frame->findChild<QAbstractButton *>() : nullptr;
    if (!button)
        GTEST_SKIP() << "no train control frame on the right panel";
    button->setFocus();
    QApplication::processEvents();
    // Without the focus on the button at the start, the last check would say nothing about the
    // key.
    ASSERT_EQ(QApplication::focusWidget(), button);
    const TPlanView before = main.View();
    QTest::keyClick(button, Qt::Key_Left);
    EXPECT_NE(main.View().OffsetX, before.OffsetX) << "the arrow key scrolled the plan view";
    EXPECT_EQ(QApplication::focusWidget(), button) << "the focus stays on the button";
}

} // namespace TrainModeTest
