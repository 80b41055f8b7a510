// The status bar and the path-length command in a session with the program's own main window: the
// position panel follows the active free end as parts are laid and Tab steps, and shows a placed start
// point, and after the parallel start point dialog took a start point away, the end current without it; the
// message panel describes what is selected and forgets what was deleted or done, and Edit >
// Path length (also from the right-click menu) tells the length of the selected track.
#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "session_fixture.h"
#include "editing/editor.h"
#include "foundation/language_files.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/status_texts.h"
#include "mainwindow/ui/direction_chooser_window.h"
#include "mainwindow/ui/insert_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_context_menu.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/start_point_dialog.h"

namespace StatusBarSessionTest {

using namespace CommandsTest;

void SendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
}

void ClickAt(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(widget, QEvent::MouseButtonPress, button, at);
    SendMouse(widget, QEvent::MouseButtonRelease, button, at);
}

void SendKey(QWidget *widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QApplication::processEvents();
}

class TStatusBarSessionTest : public TEnglishSessionTest {
protected:
    // The messages read in English, as the program shows them once it runs.
    void SetUp() override
    {
        TEnglishSessionTest::SetUp();
        Settings.UnitsMm = true;
        ApplyUnitFactor();
    }
    /** Starts the program in English. */
    TForm_Main &Start(QSize size) { return StartInEnglish(size); }
    /** Makes the shipped H0 library current. */
    static void SelectH0()
    {
        TLibraryModel &model = TrackLibraries();
        for (int32_t i = 0; i < int32_t(model.Libraries.size()); ++i)
            if (model.Libraries[size_t(i)].Path.endsWith(QStringLiteral("kavro_h0.lib"))) {
                model.SelectLibrary(i, false);
                break;
            }
        QApplication::processEvents();
    }
    /** Clicks the palette button of a part, and a button of the direction chooser when one is named. */
    static void LayPart(TForm_Main &main, const QString &name, const char *choice = nullptr)
    {
        QToolButton *part = nullptr;
        const TLibraryModel &model = TrackLibraries();
        for (QToolButton *button : main.LibraryPanel()->PaletteButtons()) {
            const int tag = button->property("Tag").toInt();
            if (tag >= 0 && tag < int(model.LibraryParts.size()) && model.LibraryParts[size_t(tag)]->Name == name)
                part = button;
        }
        ASSERT_NE(part, nullptr) << name.toStdString();
        part->click();
        QApplication::processEvents();
        if (!choice)
            return;
        TForm_ChoiceDir *chooser = main.InsertWiring()->ChoiceDir();
        ASSERT_TRUE(chooser->isVisible());
        QToolButton *chosen = chooser->Button(QString::fromLatin1(choice));
        ASSERT_NE(chosen, nullptr);
        chosen->click();
        QApplication::processEvents();
    }
    /** Returns the position panel's text as it must read for the plan's active free end. */
    static QString ActiveEndText(TForm_Main &main)
    {
        TJunctionPoint end;
        main.Railway().GetCurrentFreePoint(end);
        EXPECT_NE(end.Owner, nullptr) << "the plan has an active free end";
        return FreePointText(end, CurrentStatusUnits());
    }
    /** Starts the program with two straights in view, (0, 0)–(300, 0) and (300, 0)–(500, 0). */
    TForm_Main &StartWithTwoStraights()
    {
        TForm_Main &main = Start(QSize(1000, 700));
        TRailway &plan = main.Railway();
        plan.AddRail(RailwayTest::Straight(0, 0, 0, 300));
        plan.AddRail(RailwayTest::Straight(300, 0, 0, 200));
        plan.ReconnectAll(false);
        plan.PushUndo();
        main.ScrollableView().OffsetX = 100;
        main.ScrollableView().OffsetY = 200;
        main.ViewChanged();
        main.UpdateEditCommands();
        QApplication::processEvents();
        // Only the boxes of the commands under test count.
        Box.Shown.clear();
        return main;
    }
    QString LastMessage() const { return Box.Shown.empty() ? QString() : Box.Shown.back().Message.simplified(); }
};

} // namespace StatusBarSessionTest

using namespace StatusBarSessionTest;

TEST_F(TStatusBarSessionTest, ThePositionPanelShowsTheActiveFreeEndAfterEveryPartAndTab)
{
    TForm_Main &main = Start(QSize(1280, 900));
    SelectH0();
    TRailway &plan = main.Railway();
    // A turnout laid from its points: the next piece goes on at its through end, and so does the panel.
    LayPart(main, QStringLiteral("Turnout right 15"), "SB_RightArrowBoth");
    ASSERT_EQ(plan.RailCount(), 1);
    EXPECT_EQ(main.StatusText(1), ActiveEndText(main));
    LayPart(main, QStringLiteral("Straight 188"));
    ASSERT_EQ(plan.RailCount(), 2);
    EXPECT_EQ(main.StatusText(1), ActiveEndText(main));
    // Tab steps through the free ends; the panel names each.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        const int32_t before = plan.CurrentFreePoint();
        SendKey(main.PaintBox(), Qt::Key_Tab);
        EXPECT_NE(plan.CurrentFreePoint(), before);
        EXPECT_EQ(main.StatusText(1), ActiveEndText(main));
    }
}

// Shift+Tab on the plan view steps back to the free end the Edit menu's "Previous free end" goes to, as
// the keyboard sends it: through the window system, and straight to the plan view.
TEST_F(TStatusBarSessionTest, ShiftTabStepsBackThroughTheFreeEnds)
{
    TForm_Main &main = Start(QSize(1280, 900));
    SelectH0();
    TRailway &plan = main.Railway();
    LayPart(main, QStringLiteral("Turnout right 15"), "SB_RightArrowBoth");
    LayPart(main, QStringLiteral("Straight 188"));
    ASSERT_EQ(plan.RailCount(), 2);
    struct Case {
        const char *What;
        bool ThroughWindow;
    };
    const Case cases[] = {{"through the window system", true}, {"sent to the plan view", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        main.PaintBox()->setFocus();
        const int32_t start = plan.CurrentFreePoint();
        ASSERT_GE(start, 0);
        // Shift+Tab arrives as the back-tab key with Shift held.
        if (c.ThroughWindow) {
            QTest::keyClick(main.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
            QApplication::sendEvent(main.PaintBox(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backtab, Qt::ShiftModifier);
            QApplication::sendEvent(main.PaintBox(), &release);
        }
        QApplication::processEvents();
        const int32_t back = plan.CurrentFreePoint();
        EXPECT_NE(back, start);
        EXPECT_EQ(main.StatusText(1), ActiveEndText(main));
        EXPECT_TRUE(main.PaintBox()->hasFocus()) << "the key is no move of the focus";
        // Tab goes forward again, and the menu item goes back where the key went.
        SendKey(main.PaintBox(), Qt::Key_Tab);
        ASSERT_EQ(plan.CurrentFreePoint(), start);
        ChooseFromMenu(main.Action(QStringLiteral("Edit1"))->menu(), main.Action(QStringLiteral("PrevFreePoint1")));
        EXPECT_EQ(plan.CurrentFreePoint(), back);
    }
}

// While a flexible piece is drawn from a straight's end, the piece's own end is the active free end: the
// position panel names it and the red arrow marks it, not the straight's other end, whatever the pointer
// does.
TEST_F(TStatusBarSessionTest, TheFlexiblePieceBeingDrawnHasTheActiveFreeEnd)
{
    TForm_Main &main = Start(QSize(1280, 900));
    SelectH0();
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("New1")));
    TRailway &plan = main.Railway();
    LayPart(main, QStringLiteral("Straight"));
    LayPart(main, QStringLiteral("Flexible track"));
    ASSERT_EQ(plan.RailCount(), 2);
    ASSERT_TRUE(main.PlanEditor().State.FlexDrawing);
    const TRail *flex = &plan.ReadRail(1);
    const TJunctionPoint straightStart = plan.ReadRail(0).Joints[0];
    TPlanViewWidget *view = main.PaintBox();
    const auto pixel = [&main](const TJunctionPoint &at) {
        const TPoint p = main.View().PlanToScreen(at.X, at.Y);
        return QPoint(p.X, p.Y);
    };
    // The pure red of the active end's arrow within a few pixels of a point of the plan view.
    const auto redNear = [](const QImage &picture, QPoint at) {
        int red = 0;
        for (int y = at.y() - 12; y <= at.y() + 12; ++y)
            for (int x = at.x() - 12; x <= at.x() + 12; ++x)
                if (picture.rect().contains(x, y) && picture.pixelColor(x, y) == QColor(Qt::red))
                    ++red;
        return red;
    };
    const QPoint from = pixel(plan.ReadRail(0).Joints[1]);
    for (const int dx : {60, 160, 260}) {
        SCOPED_TRACE(dx);
        SendMouse(view, QEvent::MouseMove, Qt::NoButton, from + QPoint(dx, 0));
        ASSERT_EQ(plan.RailCount(), 2);
        TJunctionPoint active;
        plan.GetCurrentFreePoint(active);
        EXPECT_EQ(active.Owner, flex) << "the active free end is the flexible piece's";
        EXPECT_EQ(main.StatusText(1), ActiveEndText(main));
        EXPECT_NE(main.StatusText(1), FreePointText(straightStart, CurrentStatusUnits()))
            << "the position panel names the straight's other end";
        const QImage picture = view->grab().toImage();
        EXPECT_EQ(redNear(picture, pixel(straightStart)), 0) << "the red arrow marks the straight's other end";
        if (picture.rect().adjusted(12, 12, -12, -12).contains(pixel(flex->Joints[1]))) {
            EXPECT_GT(redNear(picture, pixel(flex->Joints[1])), 0) << "the red arrow marks the flexible piece's end";
        }
    }
}

// A plan opened over one with an active free end has no active end: the position panel is gone, Tab
// steps through the free ends of the opened plan as linked, and undoing back to the opened plan brings
// no end back that the plan before it had active.
TEST_F(TStatusBarSessionTest, AnOpenedPlanShowsTheFreeEndsOfItsLinkedTrack)
{
    TForm_Main &main = StartWithTwoStraights();
    SavePlanAs(main, QStringLiteral("two straights.olph"));
    TRailway &plan = main.Railway();
    plan.AddRail(RailwayTest::Straight(2000, 0, 0, 100));
    plan.AddRail(RailwayTest::Straight(3000, 0, 0, 100));
    plan.PushUndo();
    main.ShowFreePointInStatus();
    ASSERT_EQ(plan.CurrentFreePoint(), 5);
    ASSERT_EQ(main.StatusText(1), ActiveEndText(main));

    // The two pieces added are not saved: the question is answered No.
    Box.Answer(mrNo);
    Host.OpenNames.push_back(PathOf(QStringLiteral("two straights.olph")));
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
    ASSERT_EQ(plan.RailCount(), 2);
    EXPECT_EQ(plan.CurrentFreePoint(), -1);
    EXPECT_EQ(main.StatusPanelCount(), 3) << "no position panel without an active free end";
    EXPECT_FALSE(main.StatusText(1).contains(QLatin1Char(';'))) << main.StatusText(1).toStdString();
    // The linked straights have two free ends, (0, 0) and (500, 0); Tab steps through them and round.
    const double expected[] = {0, 500, 0};
    for (const double x : expected) {
        SCOPED_TRACE(x);
        SendKey(main.PaintBox(), Qt::Key_Tab);
        TJunctionPoint end;
        plan.GetCurrentFreePoint(end);
        EXPECT_NEAR(end.X, x, 1e-6);
        EXPECT_EQ(main.StatusText(1), ActiveEndText(main));
    }

    plan.SetCurrentFreePointIndex(-1);
    main.Action(QStringLiteral("SelectAllTracks1"))->trigger();
    main.Action(QStringLiteral("EditDelete"))->trigger();
    ASSERT_EQ(plan.RailCount(), 0);
    main.Action(QStringLiteral("EditUndo"))->trigger();
    ASSERT_EQ(plan.RailCount(), 2);
    EXPECT_EQ(plan.CurrentFreePoint(), -1) << "the opened plan had no active free end";
}

TEST_F(TStatusBarSessionTest, TheMessagePanelDescribesTheSelectionAndForgetsWhatIsGone)
{
    TForm_Main &main = StartWithTwoStraights();
    TRailway &plan = main.Railway();
    QMenu *edit = main.Action(QStringLiteral("Edit1"))->menu();

    // Several pieces: their track length on one line.
    ChooseFromMenu(edit, main.Action(QStringLiteral("SelectAllTracks1")));
    ASSERT_EQ(plan.SelectedRailCount(), 2);
    const QString summary = main.StatusText(-1);
    EXPECT_TRUE(summary.startsWith(Translate(QStringLiteral("$SelectedTrackLength")) + QLatin1Char(' '))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("500.00 mm"))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QLatin1Char('\n')));

    // One piece clicked: its description. Its free end clicked and the piece there deleted: the
    // description goes with the piece.
    const TPoint empty = main.View().PlanToScreen(100, 150);
    ClickAt(main.PaintBox(), QPoint(empty.X, empty.Y));
    ASSERT_EQ(plan.SelectedRailCount(), 0);
    const TPoint second = main.View().PlanToScreen(400, 0);
    ClickAt(main.PaintBox(), QPoint(second.X, second.Y));
    ASSERT_EQ(plan.SelectedRailCount(), 1);
    EXPECT_TRUE(main.StatusText(-1).contains(QStringLiteral("L: 200 mm"))) << main.StatusText(-1).toStdString();
    const TPoint end = main.View().PlanToScreen(500, 0);
    ClickAt(main.PaintBox(), QPoint(end.X, end.Y));
    ASSERT_GE(plan.CurrentFreePoint(), 0);
    ChooseFromMenu(edit, main.Action(QStringLiteral("EditDelete")));
    ASSERT_EQ(plan.RailCount(), 1);
    EXPECT_FALSE(main.StatusText(-1).contains(QStringLiteral("L: 200 mm"))) << main.StatusText(-1).toStdString();

    // The add-text hint lasts until the label is placed.
    main.Action(QStringLiteral("AddText1"))->trigger();
    QApplication::processEvents();
    ASSERT_NE(Translate(QStringLiteral("$AddTextInfo")), Translate(QStringLiteral("$NoSuchMessage")));
    EXPECT_EQ(main.StatusText(-1), Translate(QStringLiteral("$AddTextInfo")));
    ClickAt(main.PaintBox(), QPoint(400, 400));
    EXPECT_TRUE(main.PlanEditor().State.TextEditing) << "the label's box is open";
    EXPECT_NE(main.StatusText(-1), Translate(QStringLiteral("$AddTextInfo")));
}

TEST_F(TStatusBarSessionTest, PathLengthTellsTheLengthOfTheSelectedTrack)
{
    TForm_Main &main = StartWithTwoStraights();
    TRailway &plan = main.Railway();
    QMenu *edit = main.Action(QStringLiteral("Edit1"))->menu();

    ChooseFromMenu(edit, main.Action(QStringLiteral("PathLength1")));
    ASSERT_EQ(Box.Shown.size(), 1u) << "a message with nothing selected";
    EXPECT_EQ(LastMessage(), Translate(QStringLiteral("$NoSelectedTracksToCompute")).simplified());

    ChooseFromMenu(edit, main.Action(QStringLiteral("SelectAllTracks1")));
    ChooseFromMenu(edit, main.Action(QStringLiteral("PathLength1")));
    ASSERT_EQ(Box.Shown.size(), 2u);
    EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtInformation);
    EXPECT_TRUE(LastMessage().startsWith(Translate(QStringLiteral("$SelectedTrackLength")))) << LastMessage().toStdString();
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("500.00 mm"))) << LastMessage().toStdString();
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("43.50 m"))) << "500 mm at 1:87";

    // The right-click menu over a selected piece offers the same command.
    const TPoint empty = main.View().PlanToScreen(100, 150);
    ClickAt(main.PaintBox(), QPoint(empty.X, empty.Y));
    const TPoint at = main.View().PlanToScreen(400, 0);
    ClickAt(main.PaintBox(), QPoint(at.X, at.Y));
    ASSERT_EQ(plan.SelectedRailCount(), 1);
    SendMouse(main.PaintBox(), QEvent::MouseButtonPress, Qt::RightButton, QPoint(at.X, at.Y));
    SendMouse(main.PaintBox(), QEvent::MouseButtonRelease, Qt::RightButton, QPoint(at.X, at.Y));
    auto *context = main.findChild<TPlanContextMenu *>(QStringLiteral("PlanContextMenu"));
    ASSERT_NE(context, nullptr);
    context->BuildContextMenu(at.X, at.Y);
    QAction *item = nullptr;
    for (QAction *action : context->Menu()->actions())
        if (action->objectName() == QLatin1String("PathLength1"))
            item = action;
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
    ASSERT_EQ(Box.Shown.size(), 3u);
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("200.00 mm"))) << LastMessage().toStdString();
}

// A start point placed by Edit > New start point (a press and a drag downwards) or by the parallel start
// point dialog shows in the position panel as the free end it is: its position and its heading.
TEST_F(TStatusBarSessionTest, APlacedStartPointShowsItsPositionAndHeading)
{
    TForm_Main &main = StartWithTwoStraights();
    TRailway &plan = main.Railway();
    QMenu *edit = main.Action(QStringLiteral("Edit1"))->menu();
    const auto pixel = [&](double x, double y) {
        const TPoint p = main.View().PlanToScreen(x, y);
        return QPoint(p.X, p.Y);
    };

    ChooseFromMenu(edit, main.Action(QStringLiteral("NewStartPoint1")));
    SendMouse(main.PaintBox(), QEvent::MouseButtonPress, Qt::LeftButton, pixel(100, 100));
    QMouseEvent aim(QEvent::MouseMove, QPointF(pixel(100, 180)), QPointF(main.PaintBox()->mapToGlobal(pixel(100, 180))),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main.PaintBox(), &aim);
    SendMouse(main.PaintBox(), QEvent::MouseButtonRelease, Qt::LeftButton, pixel(100, 180));
    ASSERT_EQ(plan.StartPointShown(), 1);
    ASSERT_EQ(plan.CurrentFreePoint(), 0);
    EXPECT_EQ(main.StatusText(1), QStringLiteral("100.0; 100.0; 90.0°"));

    // Tab makes the first straight's open end current (at the origin, facing 180 degrees); 40 mm to its
    // left, facing the same way, is the parallel start point.
    main.PaintBox()->setFocus();
    QTest::keyClick(main.windowHandle(), Qt::Key_Tab);
    TJunctionPoint base;
    plan.GetCurrentFreePoint(base);
    ASSERT_NE(base.Owner, nullptr);
    ASSERT_NEAR(base.X, 0, 1e-9);
    ASSERT_NEAR(base.Direction, 180, 1e-9);
    TForm_ParallelSP *dialog = main.InsertWiring()->ParallelSP();
    // The distance is typed once the dialog shows.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, dialog, [&answer, dialog] {
        if (!dialog->isVisible())
            return;
        answer.stop();
        dialog->E_Dist_dntr_->clear();
        QTest::keyClicks(dialog->E_Dist_dntr_, QStringLiteral("40"));
        QTest::mouseClick(dialog->B_Close_dntr_, Qt::LeftButton);
    });
    answer.start(0);
    ChooseFromMenu(edit, main.Action(QStringLiteral("ParallelStartPoint1_dntr_")));
    answer.stop();
    ASSERT_FALSE(dialog->isVisible());
    ASSERT_EQ(plan.StartPointShown(), 1);
    ASSERT_EQ(plan.CurrentFreePoint(), 0);
    EXPECT_EQ(main.StatusText(1), QStringLiteral("0.0; 40.0; 180.0°"));
}

// A start point in use, the first straight's open end made current with Tab, the parallel start point dialog
// opened on that end, the distance typed and emptied again: however the dialog is then closed, the start
// point goes, and the position panel tells the end that is current without it, as the plan view marks it.
TEST_F(TStatusBarSessionTest, AStartPointTakenAwayByTheParallelDialogLeavesThePositionPanel)
{
    TForm_Main &main = StartWithTwoStraights();
    TRailway &plan = main.Railway();
    QMenu *edit = main.Action(QStringLiteral("Edit1"))->menu();
    QAction *parallel = main.Action(QStringLiteral("ParallelStartPoint1_dntr_"));
    const auto pixel = [&](double x, double y) {
        const TPoint p = main.View().PlanToScreen(x, y);
        return QPoint(p.X, p.Y);
    };
    TForm_ParallelSP *dialog = main.InsertWiring()->ParallelSP();
    struct Case {
        const char *how;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"its close button", [dialog] { QTest::mouseClick(dialog->B_Close_dntr_, Qt::LeftButton); }},
        {"Esc", [dialog] { QTest::keyClick(dialog->E_Dist_dntr_, Qt::Key_Escape); }},
        {"the window's close box", [dialog] { dialog->close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        ChooseFromMenu(edit, main.Action(QStringLiteral("NewStartPoint1")));
        SendMouse(main.PaintBox(), QEvent::MouseButtonPress, Qt::LeftButton, pixel(100, 100));
        SendMouse(main.PaintBox(), QEvent::MouseButtonRelease, Qt::LeftButton, pixel(100, 180));
        main.PaintBox()->setFocus();
        QTest::keyClick(main.windowHandle(), Qt::Key_Tab);
        ASSERT_EQ(plan.StartPointShown(), 1);
        ASSERT_EQ(main.StatusText(1), QStringLiteral("0.0; 0.0; 180.0°"));
        ASSERT_TRUE(parallel->isEnabled());

        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, dialog, [&answer, dialog, &c] {
            if (!dialog->isVisible())
                return;
            answer.stop();
            dialog->E_Dist_dntr_->selectAll();
            QTest::keyClicks(dialog->E_Dist_dntr_, QStringLiteral("40"));
            QTest::keyClick(dialog->E_Dist_dntr_, Qt::Key_Backspace);
            QTest::keyClick(dialog->E_Dist_dntr_, Qt::Key_Backspace);
            c.close();
        });
        answer.start(0);
        ChooseFromMenu(edit, parallel);
        answer.stop();
        ASSERT_FALSE(dialog->isVisible());
        EXPECT_TRUE(dialog->E_Dist_dntr_->text().isEmpty());
        EXPECT_EQ(plan.StartPointShown(), 0) << "the start point is taken away";
        EXPECT_EQ(main.StatusText(1), ActiveEndText(main));
    }
}
