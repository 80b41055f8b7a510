// The height tools on the program's own main window: a baseboard corner picked with the mouse shows the
// control-point panel, typed coordinates move the corner as one undo step, a corner dragged with the mouse
// shows where it was dropped, Esc hides the panel again; the
// height-step button raises a picked joint; the tunnel button marks the selection. A picture of the
// panel goes to the test output.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>

#include "session_fixture.h"
#include "editing/editor.h"
#include "foundation/settings_rec.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "tests/test_support.h"
#include "track/straight_rail.h"

namespace HeightsSessionTest {

using namespace CommandsTest;

void Click(QWidget *widget, QPoint at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        QApplication::processEvents();
    }
}

/** Presses the left button at one pixel, moves with it held and releases it at another. */
void Drag(QWidget *widget, QPoint from, QPoint to)
{
    const auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        QApplication::processEvents();
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void Type(QWidget *widget, const QString &text, int key = 0)
{
    for (QChar ch : text) {
        QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &event);
    }
    if (key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    QApplication::processEvents();
}

using THeightsSessionTest = TProgramSessionTest;

// One H0 straight of 200 mm from the origin, fitted into the window.
void LayOneStraight(TForm_Main &main)
{
    TJunctionPoint start;
    TRailMetrics metrics;
    metrics.Gauge = 16.5;
    metrics.Scale = 87;
    main.Railway().AddRail(std::make_unique<TStraightRail>("S", "1", metrics, start, 200, false));
    main.Railway().PushUndo();
    main.ResetView();
    main.PaintBox()->PlanChanged();
    QApplication::processEvents();
}

// The plan view's pixel of a plan point in millimetres.
QPoint PixelOf(const TForm_Main &main, double x, double y)
{
    const TPoint p = main.View().PlanToScreen(x, y);
    return QPoint(p.X, p.Y);
}

// A piece with heights copied and pasted through the Edit menu turns the track heights on, as opening a
// plan with heights does: the menu item is ticked and its tool-bar button down.
TEST_F(THeightsSessionTest, PastingAPieceWithHeightsShowsTheTrackHeights)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    TJunctionPoint start;
    start.Z = 20;
    start.Support = spSolid;
    TRailMetrics metrics;
    metrics.Gauge = 16.5;
    metrics.Scale = 87;
    TRailway &plan = main.Railway();
    plan.AddRail(std::make_unique<TStraightRail>("S", "1", metrics, start, 200, false));
    plan.PushUndo();
    main.ResetView();
    main.PaintBox()->PlanChanged();
    QApplication::processEvents();
    QAction *heights = main.Action(QStringLiteral("ShowTrackHeights1"));
    auto *button = main.findChild<QAbstractButton *>(QStringLiteral("SB_ShowTrackHeights"));
    ASSERT_TRUE(heights && button);
    ASSERT_FALSE(heights->isChecked());

    QMenu *edit = main.Action(QStringLiteral("Edit1"))->menu();
    ChooseFromMenu(edit, main.Action(QStringLiteral("SelectAll1")));
    ChooseFromMenu(edit, main.Action(QStringLiteral("EditCopy")));
    ASSERT_FALSE(heights->isChecked()) << "a copy reads nothing";
    ChooseFromMenu(edit, main.Action(QStringLiteral("EditPaste")));
    ASSERT_EQ(plan.RailCount(), 2);
    EXPECT_TRUE(heights->isChecked());
    EXPECT_TRUE(button->isChecked());
}

TEST_F(THeightsSessionTest, TheControlPointPanelMovesABaseboardCorner)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    TRailway &plan = main.Railway();
    main.ResetView();
    {
        TPlanEdit edit(plan);
        edit.Baseboard().SetPoints({{0, 0}, {400, 0}, {400, 300}, {0, 300}});
        edit.Plan().SelectBaseboard(true);
        edit.Plan().ShowBaseboardCorners(true);
        edit.Commit(QStringLiteral("Baseboard"));
    }
    main.PaintBox()->PlanChanged();

    auto *panel = main.findChild<QWidget *>(QStringLiteral("P_CtrlPoints"));
    auto *boxX = main.findChild<QLineEdit *>(QStringLiteral("E_X_dntr_"));
    auto *boxY = main.findChild<QLineEdit *>(QStringLiteral("E_Y_dntr_"));
    ASSERT_TRUE(panel && boxX && boxY);
    EXPECT_FALSE(panel->isVisible());
    QAction *paste = main.Action(QStringLiteral("EditPaste"));
    const QKeySequence pasteKeys = paste->shortcut();

    const TPoint corner = main.View().PlanToScreen(400, 300);
    Click(main.PaintBox(), QPoint(corner.X, corner.Y));
    ASSERT_EQ(plan.Baseboard().SelectedPoint, 2);
    ASSERT_TRUE(panel->isVisibleTo(&main)) << "picking a corner shows its coordinates";
    ASSERT_TRUE(panel->isVisible()) << "the panel fits into the tool-bar row";
    EXPECT_EQ(boxX->text(), QStringLiteral("400"));
    EXPECT_EQ(boxY->text(), QStringLiteral("300"));
    EXPECT_TRUE(paste->shortcut().isEmpty()) << "Ctrl+V goes to the boxes";

    const int32_t undoBefore = plan.UndoTop();
    boxX->setFocus();
    boxX->selectAll();
    Type(boxX, QStringLiteral("52a0"), Qt::Key_Return);
    EXPECT_EQ(boxX->text(), QStringLiteral("520")) << "a letter is dropped";
    EXPECT_EQ(plan.Baseboard().GetPoint(plan.Baseboard().SelectedPoint), (TPoint{520, 300}));
    EXPECT_EQ(plan.UndoTop(), undoBefore + 1);
    EXPECT_EQ(main.StatusText(1), QStringLiteral("520.0; 300.0"));
    main.PaintBox()->repaint();
    QApplication::processEvents();
    main.grab().save(KavroTest::OutputDir(QStringLiteral("editing")) + QStringLiteral("/ctrl_points_panel.png"));

    // Dragging the corner with the mouse: the boxes show where it was dropped; a drop that would make the
    // outline cross itself puts it back, and the boxes say so too.
    struct Case {
        const char *name;
        TPoint to;      ///< plan mm
        TPoint settled; ///< plan mm
    };
    const Case drags[] = {
        {"a free drop", {600, 350}, {600, 350}},
        {"a drop that crosses the outline", {-100, 150}, {600, 350}},
    };
    for (const Case &c : drags) {
        SCOPED_TRACE(c.name);
        const TCoord from = [&] {
            const TPoint p = plan.Baseboard().GetPoint(plan.Baseboard().SelectedPoint);
            return TCoord{double(p.X), double(p.Y)};
        }();
        const TPoint press = main.View().PlanToScreen(from.X, from.Y);
        const TPoint drop = main.View().PlanToScreen(c.to.X, c.to.Y);
        Drag(main.PaintBox(), QPoint(press.X, press.Y), QPoint(drop.X, drop.Y));
        ASSERT_GE(plan.Baseboard().SelectedPoint, 0);
        EXPECT_EQ(plan.Baseboard().GetPoint(plan.Baseboard().SelectedPoint), c.settled);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(boxX->text(), QString::number(c.settled.X));
        EXPECT_EQ(boxY->text(), QString::number(c.settled.Y));
    }

    Type(boxX, QString(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(paste->shortcut(), pasteKeys);

    // Clearing the selection from anywhere (a menu command, not a press on the plan) hides it as well.
    plan.SelectBaseboardCorner(0);
    main.EditorHostRef().ShowCtrlPointsPanel(TCoord{400, 300});
    ASSERT_TRUE(panel->isVisible());
    plan.DeselectAll();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(paste->shortcut(), pasteKeys);
}

TEST_F(THeightsSessionTest, HeightStepAndTunnelButtonsChangeTheSelection)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    TRailway &plan = main.Railway();
    TJunctionPoint start;
    TRailMetrics metrics;
    metrics.Gauge = 16.5;
    metrics.Scale = 87;
    plan.AddRail(std::make_unique<TStraightRail>("S", "1", metrics, start, 100, false));
    plan.PushUndo();
    plan.SetRailSelected(0, true);
    main.PlanEditor().State.HeightTarget = plan.ReadRail(0).Joints[1];
    const int32_t undoBefore = plan.UndoTop();

    auto *up = main.findChild<QAbstractButton *>(QStringLiteral("SB_HeightUp"));
    auto *tunnel = main.findChild<QAbstractButton *>(QStringLiteral("SB_Tunnel"));
    auto *bridge = main.findChild<QAbstractButton *>(QStringLiteral("SB_Bridge"));
    ASSERT_TRUE(up && tunnel && bridge);
    up->setEnabled(true);
    up->click();
    up->click();
    EXPECT_EQ(plan.ReadRail(0).Joints[1].Z, 2);
    EXPECT_EQ(plan.UndoTop(), undoBefore + 1) << "steps at one joint are one undo step";

    bridge->setEnabled(true);
    tunnel->setEnabled(true);
    bridge->click();
    EXPECT_EQ(plan.ReadRail(0).Joints[0].Structure, 2);
    tunnel->click();
    EXPECT_FALSE(bridge->isChecked()) << "at most one of the two is down";
    EXPECT_EQ(plan.ReadRail(0).Joints[0].Structure, 1);
    tunnel->click();
    EXPECT_EQ(plan.ReadRail(0).Joints[0].Structure, 0);
}

// The bridge and tunnel buttons set what a start point placed with the mouse is built as: the new start point
// tool armed, a click on the plan places it as a bridge, then as a tunnel, then plain again.
TEST_F(THeightsSessionTest, AStartPointPlacedWithTheMouseTakesTheBridgeOrTunnelButton)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    TRailway &plan = main.Railway();
    main.ResetView();
    QApplication::processEvents();
    auto *tunnel = main.findChild<QAbstractButton *>(QStringLiteral("SB_Tunnel"));
    auto *bridge = main.findChild<QAbstractButton *>(QStringLiteral("SB_Bridge"));
    QAction *newStart = main.Action(QStringLiteral("NewStartPoint1"));
    ASSERT_TRUE(tunnel && bridge && newStart);
    ASSERT_TRUE(bridge->isEnabled() && tunnel->isEnabled());

    const struct {
        const char *Name;
        QAbstractButton *Pressed;
        uint8_t Structure;
        bool BridgeDown, TunnelDown;
    } cases[] = {{"bridge down", bridge, 2, true, false},
                 {"tunnel down, bridge up", tunnel, 1, false, true},
                 {"tunnel up again", tunnel, 0, false, false}};
    int32_t x = 300;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Pressed->click();
        EXPECT_EQ(bridge->isChecked(), c.BridgeDown);
        EXPECT_EQ(tunnel->isChecked(), c.TunnelDown);
        newStart->trigger();
        Click(main.PaintBox(), QPoint(x, 300));
        x += 60;
        EXPECT_NEAR(plan.StartPoint().X, main.View().ScreenToPlanX(x - 60), 1.0) << "the click placed the start point";
        EXPECT_EQ(plan.StartPoint().Structure, c.Structure);
    }
}

// With the numeric-heights button down, digits typed on the plan write the picked joint's height; with it up,
// "." steps the height again.
TEST_F(THeightsSessionTest, WithTheNumericHeightsButtonDownTypedDigitsSetThePickedJointsHeight)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    TRailway &plan = main.Railway();
    LayOneStraight(main);
    const auto pixel = [&main](double x, double y) { return PixelOf(main, x, y); };
    const auto typeOnPlan = [&main](const QString &text) {
        main.PaintBox()->setFocus();
        QApplication::processEvents();
        QWidget *keyboard = QApplication::focusWidget() ? QApplication::focusWidget() : &main;
        for (QChar ch : text) {
            const int key = ch == QLatin1Char('.') ? int(Qt::Key_Period) : int(Qt::Key_0) + (ch.unicode() - '0');
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(keyboard, &event);
            QApplication::processEvents();
        }
    };
    auto *heights = main.findChild<QAbstractButton *>(QStringLiteral("SB_ShowTrackHeights"));
    auto *numeric = main.findChild<QAbstractButton *>(QStringLiteral("SB_NumericHeights"));
    ASSERT_TRUE(heights && numeric);

    Click(main.PaintBox(), pixel(100, 0));
    ASSERT_EQ(plan.SelectedRailCount(), 1);
    heights->click();
    const TJunctionPoint end = plan.ReadRail(0).Joints[1];
    Click(main.PaintBox(), pixel(end.X, end.Y));
    ASSERT_TRUE(main.findChild<QAbstractButton *>(QStringLiteral("SB_HeightUp"))->isEnabled()) << "joint picked";

    numeric->click();
    ASSERT_TRUE(numeric->isChecked());
    typeOnPlan(QStringLiteral("25"));
    EXPECT_EQ(plan.ReadRail(0).Joints[1].Z, 25);

    numeric->click();
    ASSERT_FALSE(numeric->isChecked());
    typeOnPlan(QStringLiteral("."));
    EXPECT_GT(plan.ReadRail(0).Joints[1].Z, 25) << "with the button up \".\" steps the height";
}

// A new user's way to a joint's height: select the piece, press the track-heights button, click the
// joint's height label; the height buttons wake and "." raises the joint.
TEST_F(THeightsSessionTest, TheHeightsButtonLetsAClickPickAJointAndTheKeysRaiseIt)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    TRailway &plan = main.Railway();
    LayOneStraight(main);
    const auto pixel = [&main](double x, double y) { return PixelOf(main, x, y); };
    auto *heights = main.findChild<QAbstractButton *>(QStringLiteral("SB_ShowTrackHeights"));
    auto *up = main.findChild<QAbstractButton *>(QStringLiteral("SB_HeightUp"));
    ASSERT_TRUE(heights && up);

    Click(main.PaintBox(), pixel(100, 0));
    ASSERT_EQ(plan.SelectedRailCount(), 1);
    heights->click();
    ASSERT_TRUE(heights->isChecked());
    EXPECT_FALSE(up->isEnabled()) << "no joint picked yet";
    const TJunctionPoint end = plan.ReadRail(0).Joints[1];
    Click(main.PaintBox(), pixel(end.X, end.Y));
    EXPECT_TRUE(up->isEnabled()) << "the label's joint is picked";

    const double before = plan.ReadRail(0).Joints[1].Z;
    main.PaintBox()->setFocus();
    QApplication::processEvents();
    QKeyEvent period(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
    QWidget *keyboard = QApplication::focusWidget() ? QApplication::focusWidget() : &main;
    QApplication::sendEvent(keyboard, &period);
    QApplication::processEvents();
    EXPECT_GT(plan.ReadRail(0).Joints[1].Z, before) << "\".\" raises the picked joint";
    main.PaintBox()->grab().save(KavroTest::OutputDir(QStringLiteral("editing")) + QStringLiteral("/joint_raised.png"));

    // The picked joint's place shows in a position panel of its own.
    const auto panels = [&main] {
        QApplication::processEvents();
        QStringList shown;
        for (const QLabel *panel : main.statusBar()->findChildren<QLabel *>())
            if (panel->property("Panel").isValid() && !panel->isHidden())
                shown << panel->property("Panel").toString();
        return shown;
    };
    EXPECT_TRUE(panels().contains(QStringLiteral("StatusPositionPanel")));
    EXPECT_FALSE(main.StatusText(1).isEmpty());
    main.SetStatusText(QStringLiteral("a message"), -1);

    // The button up again: the pick goes with its panel and the message, and a click on the label picks nothing.
    heights->click();
    EXPECT_FALSE(up->isEnabled());
    EXPECT_FALSE(panels().contains(QStringLiteral("StatusPositionPanel")));
    // The height editing's message goes; the piece still selected is described again.
    EXPECT_NE(main.StatusText(-1), QStringLiteral("a message"));
    EXPECT_EQ(main.StatusText(-1).isEmpty(), plan.SelectedRailCount() == 0);
    Click(main.PaintBox(), pixel(end.X, end.Y));
    EXPECT_FALSE(up->isEnabled());
}

} // namespace HeightsSessionTest
