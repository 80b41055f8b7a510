// Moving the selection on the program's own main window: "Move" from the context menu makes the selection
// follow the mouse without a button, with only the cancel item left in the menu bar; a click ends it. A
// moved end that comes in front of a free end snaps onto it at the drop: placed on it, facing it, linked,
// at its height. Tab and Shift+Tab choose among several free ends in reach.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <random>

#include "editing/editor.h"
#include "figures/baseboard.h"
#include "foundation/geometry.h"
#include "foundation/settings_rec.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_context_menu.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "session_fixture.h"
#include "tests/layout/railway_fixture.h"

namespace MoveModeSessionTest {

using namespace CommandsTest;

void SendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
}

void MoveTo(QWidget *widget, QPoint at, Qt::MouseButtons held = Qt::NoButton)
{
    SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, held);
}

void Click(QWidget *widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
}

double HeadingGap(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

class TMoveModeSessionTest : public TProgramSessionTest {
protected:
    TForm_Main *Main = nullptr;
    TPlanViewWidget *View = nullptr;
    std::mt19937 Random{20261217};

    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        Main = &StartProgram(QSize(1000, 700));
        View = Main->PaintBox();
    }
    double Uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(Random); }
    QPoint PixelOf(double x, double y) const
    {
        const TPoint p = Main->View().PlanToScreen(x, y);
        return QPoint(p.X, p.Y);
    }
    QPoint PixelOf(const TRail &piece) const
    {
        const TJunctionPoint &a = piece.Joints[0], &b = piece.Joints[1];
        return PixelOf((a.X + b.X) / 2, (a.Y + b.Y) / 2);
    }
    void FitPlan()
    {
        Main->Railway().PushUndo();
        Main->Action(QStringLiteral("ZoomToFit1_dntr_"))->trigger();
        QApplication::processEvents();
    }
    QAction *CancelItem() const
    {
        for (QAction *item : Main->menuBar()->actions())
            if (item->objectName() == QStringLiteral("MsgMenuItem_dntr_"))
                return item;
        return nullptr;
    }
    // The menu bar items the user can see, the cancel item left out.
    int VisibleMenus() const
    {
        int visible = 0;
        for (QAction *item : Main->menuBar()->actions())
            if (item != CancelItem() && item->isVisible())
                ++visible;
        return visible;
    }
    // "Move" of the context menu opened at a pixel.
    void ContextMove(QPoint at)
    {
        auto *context = Main->findChild<TPlanContextMenu *>(QStringLiteral("PlanContextMenu"));
        ASSERT_NE(context, nullptr);
        context->BuildContextMenu(at.x(), at.y());
        QAction *move = nullptr;
        for (QAction *item : context->Menu()->actions())
            if (item->objectName() == QStringLiteral("ContextMove"))
                move = item;
        ASSERT_NE(move, nullptr);
        move->trigger();
        QApplication::processEvents();
    }
    // A key through the window system, so that the window's shortcuts take it.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Main->windowHandle(), key, modifiers);
        QApplication::processEvents();
    }
    // Lays a straight whose joint 0 lies `gap` mm in front of the free end `end`, facing it, and then
    // shifted by `shift` whole millimetres. @return its index
    int32_t LayFacing(const TJunctionPoint &end, double gap, TPoint shift, double length)
    {
        const double h = end.Direction * M_PI / 180;
        auto piece = RailwayTest::Straight(end.X + gap * std::cos(h) + shift.X, end.Y + gap * std::sin(h) + shift.Y,
                                           end.Direction, length);
        return Main->Railway().AddRail(std::move(piece));
    }
};

// A selection moved with "Move" or dragged with the button held snaps onto a free end at any angle: the
// drop puts its end exactly on the free end, facing it, links the two and gives the moved piece the free
// end's height; one undo step puts it back. "Move" leaves only its cancel item in the menu bar until the
// click that ends it.
TEST_F(TMoveModeSessionTest, AMovedEndSnapsOntoAFreeEndAtItsHeight)
{
    for (const bool fromContextMenu : {true, false}) {
        SCOPED_TRACE(fromContextMenu ? "Move from the context menu" : "dragged with the button held");
        TRailway &plan = Main->Railway();
        while (plan.RailCount() > 0)
            plan.RemoveRail(0);
        const double heading = Uniform(0, 360);
        const int32_t stays = plan.AddRail(RailwayTest::Straight(Uniform(-300, 300), Uniform(-200, 200), heading, 200));
        plan.GetRail(stays)->SetAllHeights(Uniform(10, 60));
        const TJunctionPoint end = plan.ReadRail(stays).Joints[1];
        const double s = plan.ReadRail(stays).Metrics.SleeperWidth / 1.75;
        const TPoint away{int32_t(Uniform(-250, -120)), int32_t(Uniform(90, 240))};
        const int32_t moves = LayFacing(end, s, away, Uniform(120, 260));
        FitPlan();
        const TJunctionPoints before = plan.ReadRail(moves).Joints;
        const QPoint grab = PixelOf(plan.ReadRail(moves));
        Click(View, grab);
        ASSERT_TRUE(plan.ReadRail(moves).Selected);
        ASSERT_FALSE(plan.ReadRail(stays).Selected);

        const double zoom = Main->View().Zoom;
        const QPoint there = grab - QPoint(int(std::lround(away.X * zoom)), int(std::lround(away.Y * zoom)));
        MoveTo(View, grab);
        if (fromContextMenu) {
            const int menus = VisibleMenus();
            ContextMove(grab);
            ASSERT_NE(CancelItem(), nullptr);
            EXPECT_TRUE(CancelItem()->isVisible());
            EXPECT_FALSE(CancelItem()->text().isEmpty());
            EXPECT_EQ(VisibleMenus(), 0) << "the menu bar holds only the cancel item";
            for (int step = 1; step <= 4; ++step)
                MoveTo(View, grab + (there - grab) * step / 4);
            // The click ends the mode; its release drops.
            Click(View, there);
            EXPECT_FALSE(CancelItem()->isVisible());
            EXPECT_EQ(VisibleMenus(), menus) << "the menu comes back";
        } else {
            SendMouse(View, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
            for (int step = 1; step <= 4; ++step)
                MoveTo(View, grab + (there - grab) * step / 4, Qt::LeftButton);
            SendMouse(View, QEvent::MouseButtonRelease, there, Qt::LeftButton, Qt::NoButton);
        }
        EXPECT_FALSE(Main->PlanEditor().State.MoveMode);
        EXPECT_EQ(View->cursor().shape(), Qt::ArrowCursor);

        const TRail &moved = plan.ReadRail(moves);
        EXPECT_NEAR(moved.Joints[0].X, end.X, 1e-6);
        EXPECT_NEAR(moved.Joints[0].Y, end.Y, 1e-6);
        EXPECT_NEAR(HeadingGap(moved.Joints[0].Direction, end.Direction + 180), 0, 1e-6) << "faces the free end";
        EXPECT_EQ(moved.Joints[0].Neighbour, &plan.ReadRail(stays));
        EXPECT_EQ(plan.ReadRail(stays).Joints[1].Neighbour, &moved);
        for (const TJunctionPoint &j : moved.Joints)
            EXPECT_NEAR(j.Z, end.Z, 1e-6) << "the moved piece takes the free end's height";

        Main->Action(QStringLiteral("EditUndo"))->trigger();
        QApplication::processEvents();
        const TRail &back = plan.ReadRail(moves);
        EXPECT_NEAR(back.Joints[0].X, before[0].X, 1e-3);
        EXPECT_NEAR(back.Joints[0].Y, before[0].Y, 1e-3);
        EXPECT_EQ(back.Joints[0].Neighbour, nullptr);
    }
}

// Two free ends side by side in reach of the moved end: the drop takes the first, Tab steps to the
// next (wrapping), Shift+Tab from the first goes to the last.
TEST_F(TMoveModeSessionTest, TabChoosesTheFreeEndTheMoveDropsOnto)
{
    struct Case {
        const char *Name;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys;
        int32_t Chosen; // 0 the first stationary piece, 1 the second
    };
    const Case cases[] = {
        {"no key", {}, 0},
        {"Tab", {{Qt::Key_Tab, Qt::NoModifier}}, 1},
        {"Tab twice wraps", {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Tab, Qt::NoModifier}}, 0},
        {"Shift+Tab goes to the last", {{Qt::Key_Backtab, Qt::ShiftModifier}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TRailway &plan = Main->Railway();
        while (plan.RailCount() > 0)
            plan.RemoveRail(0);
        const double heading = Uniform(0, 360), h = heading * M_PI / 180;
        // The two free ends lie farther apart than the joint tolerance and both within reach of the marker.
        const double x = Uniform(-200, 200), y = Uniform(-200, 200), side = Uniform(4, 6);
        plan.AddRail(RailwayTest::Straight(x, y, heading, 200));
        plan.AddRail(RailwayTest::Straight(x - side * std::sin(h), y + side * std::cos(h), heading, 200));
        const TJunctionPoint ends[2] = {plan.ReadRail(0).Joints[1], plan.ReadRail(1).Joints[1]};
        const double s = plan.ReadRail(0).Metrics.SleeperWidth / 1.75;
        const TPoint away{int32_t(Uniform(100, 200)), int32_t(Uniform(-220, -100))};
        const int32_t moves = LayFacing(ends[0], s, away, 150);
        FitPlan();
        const QPoint grab = PixelOf(plan.ReadRail(moves));
        Click(View, grab);
        ASSERT_TRUE(plan.ReadRail(moves).Selected);
        const double zoom = Main->View().Zoom;
        const QPoint there = grab - QPoint(int(std::lround(away.X * zoom)), int(std::lround(away.Y * zoom)));
        MoveTo(View, grab);
        ContextMove(grab);
        for (int step = 1; step <= 4; ++step)
            MoveTo(View, grab + (there - grab) * step / 4);
        ASSERT_EQ(Main->PlanEditor().State.SnapPairs.size(), 4u) << "both free ends are in reach";
        for (const auto &[key, modifiers] : c.Keys)
            Key(key, modifiers);
        EXPECT_TRUE(Main->PlanEditor().State.MoveMode) << "the keys leave the move running";
        Click(View, there);
        const TRail &moved = plan.ReadRail(moves);
        const TJunctionPoint &chosen = ends[c.Chosen];
        EXPECT_NEAR(moved.Joints[0].X, chosen.X, 1e-6);
        EXPECT_NEAR(moved.Joints[0].Y, chosen.Y, 1e-6);
        EXPECT_EQ(moved.Joints[0].Neighbour, &plan.ReadRail(c.Chosen));
    }
}

} // namespace MoveModeSessionTest

namespace MoveModeSessionTest {

void Press(QWidget *widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), button, button,
                      modifiers);
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
}

void Release(QWidget *widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)), button,
                      Qt::NoButton, modifiers);
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
}

// A new start point aimed with the mouse: the read-out follows the pointer's angle, and the release gives
// the start point the heading from the press to the release; a release on the press keeps heading 0.
TEST_F(TMoveModeSessionTest, AStartPointTakesTheHeadingItIsAimedAt)
{
    TRailway &plan = Main->Railway();
    QAction *newStart = Main->Action(QStringLiteral("NewStartPoint1"));
    ASSERT_NE(newStart, nullptr);
    struct Case {
        const char *Name;
        double Angle;  // degrees on the screen, y downwards; NaN: released on the press
        double Radius; // pixels
    };
    const Case cases[] = {
        {"right", 0, 90}, {"below", 90, 70}, {"left", 180, 120}, {"above", -90, 60},
        {"at random", Uniform(-179, 179), Uniform(30, 200)}, {"at random too", Uniform(-179, 179), Uniform(30, 200)},
        {"on the press", std::nan(""), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        newStart->trigger();
        QApplication::processEvents();
        EXPECT_EQ(View->cursor().shape(), Qt::CrossCursor);
        const QPoint at(int(Uniform(300, 600)), int(Uniform(250, 400)));
        Press(View, at, Qt::LeftButton);
        EXPECT_EQ(Main->StatusText(-1), QStringLiteral("0°"));
        QPoint to = at;
        if (!std::isnan(c.Angle)) {
            const double a = c.Angle * M_PI / 180;
            to = at + QPoint(int(std::lround(c.Radius * std::cos(a))), int(std::lround(c.Radius * std::sin(a))));
            SendMouse(View, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            const double shown = Main->StatusText(-1).chopped(1).toDouble();
            EXPECT_NEAR(shown, c.Angle, 1.0) << Main->StatusText(-1).toStdString();
            EXPECT_TRUE(Main->StatusText(-1).endsWith(QStringLiteral("°")));
        }
        Release(View, to, Qt::LeftButton);
        EXPECT_EQ(View->cursor().shape(), Qt::ArrowCursor);
        EXPECT_FALSE(Main->PlanEditor().IsBusy(0));
        const double expected = std::isnan(c.Angle) ? 0 : c.Angle < 0 ? c.Angle + 360 : c.Angle;
        EXPECT_NEAR(HeadingGap(plan.StartPoint().Direction, expected), 0, 1.0);
        EXPECT_NEAR(plan.StartPoint().X, Main->View().ScreenToPlanX(at.x()), 1e-6);
        EXPECT_NEAR(plan.StartPoint().Y, Main->View().ScreenToPlanY(at.y()), 1e-6);
    }
}

// The middle button pans with the four-way cursor and leaves the pointer read-out as it was; with the
// measuring tape running it does nothing. A Shift press on empty ground keeps the selection and draws no
// rubber band; a plain one clears it and starts one.
TEST_F(TMoveModeSessionTest, MiddleButtonPansAndEmptyGroundPressesKeepOrClearTheSelection)
{
    TRailway &plan = Main->Railway();
    plan.AddRail(RailwayTest::Straight(0, 0, Uniform(0, 360), 200));
    FitPlan();
    const QPoint empty(View->width() - 30, View->height() - 30);
    MoveTo(View, empty);
    const QString pointer = Main->StatusText(0);
    ASSERT_FALSE(pointer.isEmpty());
    const int32_t offsetX = Main->View().OffsetX, offsetY = Main->View().OffsetY;
    const double zoom = Main->View().Zoom;

    Press(View, empty, Qt::MiddleButton);
    EXPECT_EQ(View->cursor().shape(), Qt::SizeAllCursor);
    const QPoint shift(int(Uniform(-120, -40)), int(Uniform(-90, -30)));
    SendMouse(View, QEvent::MouseMove, empty + shift, Qt::NoButton, Qt::MiddleButton);
    EXPECT_EQ(Main->View().OffsetX, int32_t(std::lround(shift.x() / zoom)) + offsetX);
    EXPECT_EQ(Main->View().OffsetY, int32_t(std::lround(shift.y() / zoom)) + offsetY);
    EXPECT_EQ(Main->StatusText(0), pointer) << "the pointer read-out rests while panning";
    Release(View, empty + shift, Qt::MiddleButton);
    EXPECT_EQ(View->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(Main->PlanEditor().IsBusy(0));

    // The tape: a middle press while it runs moves nothing.
    QAction *tape = Main->Action(QStringLiteral("Roulette1"));
    ASSERT_NE(tape, nullptr);
    tape->trigger();
    ASSERT_TRUE(tape->isChecked());
    const int32_t pannedX = Main->View().OffsetX;
    Press(View, empty, Qt::LeftButton);
    EXPECT_TRUE(Main->PlanEditor().State.MeasuringTapeMode);
    Press(View, empty, Qt::MiddleButton);
    SendMouse(View, QEvent::MouseMove, empty + shift, Qt::NoButton, Qt::LeftButton | Qt::MiddleButton);
    EXPECT_EQ(Main->View().OffsetX, pannedX) << "no pan while the tape runs";
    EXPECT_TRUE(Main->StatusText(-1).contains(QStringLiteral("dX = "))) << Main->StatusText(-1).toStdString();
    Release(View, empty + shift, Qt::MiddleButton);
    Release(View, empty + shift, Qt::LeftButton);
    tape->trigger();
    ASSERT_FALSE(tape->isChecked());
    EXPECT_EQ(View->cursor().shape(), Qt::ArrowCursor);

    // Empty ground with and without Shift.
    const QPoint piece = PixelOf(plan.ReadRail(0));
    Click(View, piece);
    ASSERT_TRUE(plan.ReadRail(0).Selected);
    Press(View, empty, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(plan.ReadRail(0).Selected);
    EXPECT_FALSE(Main->PlanEditor().State.RubberBandSelect);
    Release(View, empty, Qt::LeftButton, Qt::ShiftModifier);
    Press(View, empty, Qt::LeftButton);
    EXPECT_FALSE(plan.ReadRail(0).Selected);
    EXPECT_TRUE(Main->PlanEditor().State.RubberBandSelect);
    Release(View, empty, Qt::LeftButton);
    EXPECT_FALSE(Main->PlanEditor().State.RubberBandSelect);
}

} // namespace MoveModeSessionTest

#include "figures/fig_rect.h"

namespace MoveModeSessionTest {

// "Move" ends without a drop by Esc or by the menu bar's cancel item: the selection stays where the mouse
// took it, unlinked, and the menu comes back.
TEST_F(TMoveModeSessionTest, EscOrTheCancelItemEndsMoveWhereTheMouseLeftTheSelection)
{
    for (const bool byCancelItem : {false, true}) {
        SCOPED_TRACE(byCancelItem ? "the cancel item" : "Esc");
        TRailway &plan = Main->Railway();
        while (plan.RailCount() > 0)
            plan.RemoveRail(0);
        const int32_t stays = plan.AddRail(RailwayTest::Straight(Uniform(-100, 100), Uniform(-100, 100), Uniform(0, 360), 200));
        const TJunctionPoint end = plan.ReadRail(stays).Joints[1];
        const TPoint away{int32_t(Uniform(120, 200)), int32_t(Uniform(120, 200))};
        const int32_t moves = LayFacing(end, plan.ReadRail(stays).Metrics.SleeperWidth / 1.75, away, 150);
        FitPlan();
        const int menus = VisibleMenus();
        const QPoint grab = PixelOf(plan.ReadRail(moves));
        Click(View, grab);
        MoveTo(View, grab);
        ContextMove(grab);
        const double zoom = Main->View().Zoom;
        const QPoint there = grab - QPoint(int(std::lround(away.X * zoom)), int(std::lround(away.Y * zoom)));
        MoveTo(View, there);
        ASSERT_FALSE(Main->PlanEditor().State.SnapPairs.empty());
        const TJunctionPoint left = plan.ReadRail(moves).Joints[0];
        // The commands of the hidden menu rest while the move runs.
        const int32_t pieces = plan.RailCount(), undoTop = plan.UndoTop();
        Key(Qt::Key_Delete);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(plan.RailCount(), pieces);
        EXPECT_EQ(plan.UndoTop(), undoTop);
        EXPECT_TRUE(Main->PlanEditor().State.MoveMode);
        if (byCancelItem)
            CancelItem()->trigger();
        else
            Key(Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(Main->PlanEditor().State.MoveMode);
        EXPECT_FALSE(CancelItem()->isVisible());
        EXPECT_EQ(VisibleMenus(), menus);
        // The mouse moves on: nothing follows it any more.
        MoveTo(View, there + QPoint(40, 30));
        EXPECT_DOUBLE_EQ(plan.ReadRail(moves).Joints[0].X, left.X);
        EXPECT_DOUBLE_EQ(plan.ReadRail(moves).Joints[0].Y, left.Y);
        EXPECT_EQ(plan.ReadRail(moves).Joints[0].Neighbour, nullptr) << "no drop";
    }
}

// A press on a selected figure moves it only with Ctrl (by whole millimetres); a press on a selected
// piece moves it without a modifier; a piece selected by the press itself stays put during that drag.
TEST_F(TMoveModeSessionTest, WhatAPressDragsDependsOnWhatIsSelectedAndCtrl)
{
    TRailway &plan = Main->Railway();
    const double fx = Uniform(-200, -100), fy = Uniform(50, 150);
    const int32_t figure = plan.AddFigure(std::make_unique<TFigRect>(fx, fy, 0, clRed, 0, 120, 80, 10), true);
    const int32_t piece = plan.AddRail(RailwayTest::Straight(Uniform(50, 150), Uniform(-150, -50), Uniform(0, 360), 200));
    FitPlan();
    const double zoom = Main->View().Zoom;
    const QPoint shift(int(Uniform(30, 90)), int(Uniform(20, 70)));
    const double dx = std::lround(shift.x() / zoom), dy = std::lround(shift.y() / zoom);
    const auto drag = [&](QPoint from, Qt::KeyboardModifiers modifiers) {
        Press(View, from, Qt::LeftButton, modifiers);
        for (int step = 1; step <= 3; ++step)
            SendMouse(View, QEvent::MouseMove, from + shift * step / 3, Qt::NoButton, Qt::LeftButton);
        Release(View, from + shift, Qt::LeftButton, modifiers);
    };

    // The figure: selected by a click, dragged without Ctrl it stays, with Ctrl it follows.
    const QPoint inFigure = PixelOf(fx + 23, fy + 11); // inside, away from its handles
    Click(View, inFigure);
    ASSERT_TRUE(plan.ReadFigure(figure).Selected);
    const TCoord home = plan.ReadFigure(figure).GetPoint(0);
    drag(inFigure, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(plan.ReadFigure(figure).GetPoint(0).X, home.X) << "no move without Ctrl";
    EXPECT_DOUBLE_EQ(plan.ReadFigure(figure).GetPoint(0).Y, home.Y);
    ASSERT_TRUE(plan.ReadFigure(figure).Selected);
    drag(inFigure, Qt::ControlModifier);
    EXPECT_NEAR(plan.ReadFigure(figure).GetPoint(0).X, home.X + dx, 1e-6) << "Ctrl moves it";
    EXPECT_NEAR(plan.ReadFigure(figure).GetPoint(0).Y, home.Y + dy, 1e-6);

    // The baseboard: a press on its edge selects it; only with Ctrl does the drag move it.
    {
        TPlanEdit edit(plan);
        edit.Baseboard().SetPoints({{-400, -300}, {400, -300}, {400, 300}, {-400, 300}});
        edit.Keep();
    }
    Main->PaintBox()->PlanChanged();
    const int32_t edgeY = int32_t(Uniform(-200, 200));
    const QPoint onEdge = PixelOf(400, edgeY);
    drag(onEdge, Qt::NoModifier);
    ASSERT_TRUE(plan.Baseboard().Selected);
    EXPECT_EQ(plan.Baseboard().GetPoint(0).X, -400) << "no move without Ctrl";
    drag(onEdge, Qt::ControlModifier);
    EXPECT_EQ(plan.Baseboard().GetPoint(0).X, -400 + int32_t(dx)) << "Ctrl moves it";
    EXPECT_EQ(plan.Baseboard().GetPoint(0).Y, -300 + int32_t(dy));
    Click(View, PixelOf(0, 0));

    // The piece: the press that selects it drags nothing; the next one drags it.
    const QPoint onPiece = PixelOf(plan.ReadRail(piece));
    const TJunctionPoint start = plan.ReadRail(piece).Joints[0];
    drag(onPiece, Qt::NoModifier);
    ASSERT_TRUE(plan.ReadRail(piece).Selected);
    EXPECT_DOUBLE_EQ(plan.ReadRail(piece).Joints[0].X, start.X) << "the selecting press drags nothing";
    drag(onPiece, Qt::NoModifier);
    EXPECT_NEAR(plan.ReadRail(piece).Joints[0].X, start.X + dx, 1e-3);
    EXPECT_NEAR(plan.ReadRail(piece).Joints[0].Y, start.Y + dy, 1e-3);
}

} // namespace MoveModeSessionTest

namespace MoveModeSessionTest {

// Two linked pieces dragged together, the snapping one a little askew to the free end: the drop turns the
// pair so that the snapping end meets the free end face to face, and the other piece keeps its place at
// the first one's far end, still linked, at the same height.
TEST_F(TMoveModeSessionTest, ATwoPieceSelectionIsTurnedOntoTheFreeEndAsOne)
{
    for (const double tilt : {0.0, Uniform(-4, -1), Uniform(1, 4)}) {
        SCOPED_TRACE(testing::Message() << "askew by " << tilt << "°");
        TRailway &plan = Main->Railway();
        while (plan.RailCount() > 0)
            plan.RemoveRail(0);
        const double heading = Uniform(0, 360);
        const int32_t stays = plan.AddRail(RailwayTest::Straight(Uniform(-200, 0), Uniform(-100, 100), heading, 200));
        plan.GetRail(stays)->SetAllHeights(Uniform(5, 40));
        TJunctionPoint end = plan.ReadRail(stays).Joints[1];
        const TPoint away{int32_t(Uniform(60, 160)), int32_t(Uniform(-200, -120))};
        TJunctionPoint askew = end;
        askew.Direction = NormalizeAngle(end.Direction + tilt);
        const int32_t first = LayFacing(askew, plan.ReadRail(stays).Metrics.SleeperWidth / 1.75, away, 150);
        const TJunctionPoint far = plan.ReadRail(first).Joints[1];
        const int32_t second = plan.AddRail(RailwayTest::Straight(far.X, far.Y, far.Direction, Uniform(80, 160)));
        plan.ReconnectAll(true);
        ASSERT_EQ(plan.ReadRail(second).Joints[0].Neighbour, &plan.ReadRail(first));
        FitPlan();
        const QPoint grab = PixelOf(plan.ReadRail(first));
        Click(View, grab);
        Press(View, PixelOf(plan.ReadRail(second)), Qt::LeftButton, Qt::ShiftModifier);
        Release(View, PixelOf(plan.ReadRail(second)), Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_EQ(plan.SelectedRailCount(), 2);
        const double zoom = Main->View().Zoom;
        const QPoint there = grab - QPoint(int(std::lround(away.X * zoom)), int(std::lround(away.Y * zoom)));
        SendMouse(View, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            MoveTo(View, grab + (there - grab) * step / 4, Qt::LeftButton);
        ASSERT_FALSE(Main->PlanEditor().State.SnapPairs.empty()) << "the end is in reach";
        SendMouse(View, QEvent::MouseButtonRelease, there, Qt::LeftButton, Qt::NoButton);

        const TRail &a = plan.ReadRail(first), &b = plan.ReadRail(second);
        EXPECT_NEAR(a.Joints[0].X, end.X, 1e-6);
        EXPECT_NEAR(a.Joints[0].Y, end.Y, 1e-6);
        EXPECT_NEAR(HeadingGap(a.Joints[0].Direction, end.Direction + 180), 0, 1e-4);
        EXPECT_EQ(a.Joints[0].Neighbour, &plan.ReadRail(stays));
        EXPECT_NEAR(b.Joints[0].X, a.Joints[1].X, 1e-3) << "the second piece stays at the first one's end";
        EXPECT_NEAR(b.Joints[0].Y, a.Joints[1].Y, 1e-3);
        EXPECT_NEAR(HeadingGap(b.Joints[0].Direction, a.Joints[1].Direction + 180), 0, 1e-3);
        EXPECT_EQ(b.Joints[0].Neighbour, &a);
        for (const TRail *piece : {&a, &b})
            for (const TJunctionPoint &j : piece->Joints)
                EXPECT_NEAR(j.Z, end.Z, 1e-6);
    }
}

} // namespace MoveModeSessionTest

namespace MoveModeSessionTest {

// A double click on a piece selects its track section; with Shift every piece of the same part. The press
// that comes with the double click does nothing of its own, and the next click acts as usual.
TEST_F(TMoveModeSessionTest, DoubleClickSelectsTheSectionOrWithShiftTheSameParts)
{
    TRailway &plan = Main->Railway();
    const double heading = Uniform(0, 360), h = heading * M_PI / 180;
    const double x = Uniform(-100, 100), y = Uniform(-100, 100);
    for (int i = 0; i < 3; ++i)
        plan.AddRail(RailwayTest::Straight(x + i * 150 * std::cos(h), y + i * 150 * std::sin(h), heading, 150));
    plan.AddRail(RailwayTest::Straight(x - 200 * std::sin(h), y + 200 * std::cos(h), heading, 150));
    plan.ReconnectAll(true);
    FitPlan();
    struct Case {
        const char *Name;
        Qt::KeyboardModifiers Modifiers;
        std::vector<bool> Selected;
    };
    const Case cases[] = {
        {"plain: the section", Qt::NoModifier, {true, true, true, false}},
        {"Shift: the same parts", Qt::ShiftModifier, {true, true, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QPoint at = PixelOf(plan.ReadRail(1));
        Press(View, at, Qt::LeftButton, c.Modifiers);
        Release(View, at, Qt::LeftButton, c.Modifiers);
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), View->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, c.Modifiers);
        QApplication::sendEvent(View, &twice);
        Release(View, at, Qt::LeftButton, c.Modifiers);
        for (int32_t i = 0; i < plan.RailCount(); ++i)
            EXPECT_EQ(plan.ReadRail(i).Selected, c.Selected[size_t(i)]) << "piece " << i;
        EXPECT_FALSE(Main->PlanEditor().IsBusy(0));
        // The next click is a click again: on empty ground it clears the selection.
        Click(View, QPoint(View->width() - 20, View->height() - 20));
        for (int32_t i = 0; i < plan.RailCount(); ++i)
            EXPECT_FALSE(plan.ReadRail(i).Selected) << "piece " << i;
    }
}

} // namespace MoveModeSessionTest

#include "track/rail_accessory.h"

namespace MoveModeSessionTest {

// A press on a movable accessory of a selected piece drags the accessory along with the mouse, not the
// piece; the release makes it one undo step.
TEST_F(TMoveModeSessionTest, AMovableAccessoryIsDraggedAlongItsPiece)
{
    TRailway &plan = Main->Railway();
    auto straight = RailwayTest::Straight(Uniform(-100, 0), Uniform(-50, 50), Uniform(0, 360), 300);
    TRailAccessory sign;
    sign.Name = QStringLiteral("sign");
    sign.Shape = asPolygon;
    sign.Show2D = sign.Enabled = sign.OnTop = sign.Movable = 1;
    sign.Points = {{Uniform(30, 45), -Uniform(100, 200)}, {20, 0}, {0, 20}, {-20, 0}};
    straight->AddAccessoryGroup(sign, false);
    const int32_t piece = plan.AddRail(std::move(straight));
    FitPlan();
    const auto drawnAt = [&] {
        TCoordsArr outline;
        plan.ReadRail(piece).GetAccessoryOutline(0, &Main->View(), outline);
        double x = 0, y = 0;
        for (const TCoord &c : outline.at(0)) {
            x += c.X / double(outline[0].size());
            y += c.Y / double(outline[0].size());
        }
        return QPointF(x, y);
    };
    const TJunctionPoints joints = plan.ReadRail(piece).Joints;
    const int32_t undoTop = plan.UndoTop();
    const QPoint grab = drawnAt().toPoint();
    Click(View, grab);
    ASSERT_TRUE(plan.ReadRail(piece).Selected);
    const QPointF before = drawnAt();
    const QPoint shift(int(Uniform(-40, -15)), int(Uniform(15, 40)));
    Press(View, grab, Qt::LeftButton);
    for (int step = 1; step <= 3; ++step)
        SendMouse(View, QEvent::MouseMove, grab + shift * step / 3, Qt::NoButton, Qt::LeftButton);
    Release(View, grab + shift, Qt::LeftButton);

    const QPointF after = drawnAt();
    EXPECT_NEAR(after.x() - before.x(), shift.x(), 1.0) << "the accessory follows the mouse";
    EXPECT_NEAR(after.y() - before.y(), shift.y(), 1.0);
    for (size_t j = 0; j < joints.size(); ++j) {
        EXPECT_DOUBLE_EQ(plan.ReadRail(piece).Joints[j].X, joints[j].X) << "the piece stays";
        EXPECT_DOUBLE_EQ(plan.ReadRail(piece).Joints[j].Y, joints[j].Y);
    }
    EXPECT_EQ(plan.UndoTop(), undoTop + 1);
    Main->Action(QStringLiteral("EditUndo"))->trigger();
    QApplication::processEvents();
    EXPECT_NEAR(drawnAt().x(), before.x(), 1e-6);
    EXPECT_NEAR(drawnAt().y(), before.y(), 1e-6);
}

// Shift on a selected piece: a press on one of its accessory groups marks that group on its own (the
// piece stays selected and Delete then takes the group alone); a press on the track itself takes the
// piece out of the selection.
TEST_F(TMoveModeSessionTest, AShiftClickOnASelectedPieceMarksTheAccessoryHitOrDeselectsThePiece)
{
    for (const bool onAccessory : {true, false}) {
        SCOPED_TRACE(onAccessory ? "on the accessory" : "on the track");
        TRailway &plan = Main->Railway();
        while (plan.RailCount() > 0)
            plan.RemoveRail(0);
        auto straight = RailwayTest::Straight(Uniform(-100, 0), Uniform(-50, 50), Uniform(0, 360), 300);
        TRailAccessory sign;
        sign.Name = QStringLiteral("sign");
        sign.Shape = asPolygon;
        sign.Show2D = sign.Enabled = sign.OnTop = 1;
        sign.Points = {{Uniform(30, 45), -Uniform(100, 200)}, {20, 0}, {0, 20}, {-20, 0}};
        straight->AddAccessoryGroup(sign, false);
        const int32_t piece = plan.AddRail(std::move(straight));
        FitPlan();
        TCoordsArr outline;
        plan.ReadRail(piece).GetAccessoryOutline(0, &Main->View(), outline);
        QPointF centre;
        for (const TCoord &c : outline.at(0))
            centre += QPointF(c.X, c.Y) / double(outline[0].size());
        const QPoint onSign = centre.toPoint(), onTrack = PixelOf(plan.ReadRail(piece));
        ASSERT_GT((onSign - onTrack).manhattanLength(), 40) << "the sign lies off the track";

        Click(View, onTrack);
        ASSERT_TRUE(plan.ReadRail(piece).Selected);
        Click(View, onAccessory ? onSign : onTrack, Qt::ShiftModifier);
        EXPECT_EQ(plan.ReadRail(piece).Selected, onAccessory);
        EXPECT_EQ(plan.ReadRail(piece).GetAccessoryGroup(0)[0].Picked != 0, onAccessory);
        if (!onAccessory)
            continue;
        Main->Action(QStringLiteral("EditDelete"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(plan.RailCount(), 1) << "the piece stays";
        EXPECT_EQ(plan.ReadRail(0).AccessoryGroupCount(), 0) << "the marked sign goes alone";
    }
}

} // namespace MoveModeSessionTest

namespace MoveModeSessionTest {

// A click on a selected piece, with the mouse not moved between press and release, leaves no undo step:
// Ctrl+Z then takes back the step before it, not a "Move" of nothing. A drag of it is one step.
TEST_F(TMoveModeSessionTest, AClickOnASelectedPieceLeavesNoUndoStep)
{
    TRailway &plan = Main->Railway();
    const int32_t piece = plan.AddRail(RailwayTest::Straight(Uniform(-100, 100), Uniform(-100, 100), Uniform(0, 360), 180));
    FitPlan();
    const QPoint onPiece = PixelOf(plan.ReadRail(piece));
    Click(View, onPiece);
    ASSERT_TRUE(plan.ReadRail(piece).Selected);
    const int32_t top = plan.UndoTop();
    for (int click = 0; click < 3; ++click)
        Click(View, onPiece);
    EXPECT_EQ(plan.UndoTop(), top) << "clicks that moved nothing pushed a step";
    EXPECT_TRUE(plan.ReadRail(piece).Selected);

    const TJunctionPoint start = plan.ReadRail(piece).Joints[0];
    Press(View, onPiece, Qt::LeftButton, Qt::NoModifier);
    SendMouse(View, QEvent::MouseMove, onPiece + QPoint(37, 23), Qt::NoButton, Qt::LeftButton);
    Release(View, onPiece + QPoint(37, 23), Qt::LeftButton, Qt::NoModifier);
    ASSERT_NE(plan.ReadRail(piece).Joints[0].X, start.X);
    EXPECT_EQ(plan.UndoTop(), top + 1) << "a drag is one step";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(plan.ReadRail(piece).Joints[0].X, start.X) << "Ctrl+Z takes the drag back";
}

} // namespace MoveModeSessionTest
