// Flexible track drawn onto free ends at random places with synthetic mouse events on the program's own
// main window: with the pointer on the far free end the drawing bends an arc and a straight (in the order
// the tangent lines ask for), or two opposite arcs with further pieces when one piece is too short, so
// that the last piece ends exactly on the free end; a click there joins it. The whole drawing is one
// undo step, which Ctrl+Z takes back. A free end straight ahead is reached by one straight; one that
// would need an arc tighter than the track allows is not joined.
#include <cmath>
#include <random>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "session_fixture.h"
#include "editing/editor.h"
#include "foundation/geometry.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_context_menu.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace FlexConnectionSessionTest {

using namespace CommandsTest;

void Mouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
}

enum class TShape { ArcThenStraight, StraightThenArc, SCurveOverTwoPieces, StraightAhead, TooTight };

struct TCase {
    TShape Shape;
    double X, Y;   ///< the target free end, mm
    double Travel; ///< the direction a track arriving there travels, degrees
};

// Targets the end at (100, 0), heading +X, reaches: one arc at least 300 mm in radius (the H0 flexible
// track's smallest) with the tangent lines' crossing nearer the end or nearer the target, or, with the
// target parallel and farther than one piece of 900 mm reaches, an S-curve.
std::vector<TCase> RandomCases(std::mt19937 &random)
{
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<TCase> cases;
    for (TShape shape : {TShape::ArcThenStraight, TShape::StraightThenArc}) {
        const double theta = 20 + 25 * unit(random);
        const double nearer = 150 + 100 * unit(random), farther = nearer + 50 + 200 * unit(random);
        const double dA = shape == TShape::ArcThenStraight ? nearer : farther;
        const double dB = shape == TShape::ArcThenStraight ? farther : nearer;
        const double rad = theta * M_PI / 180;
        cases.push_back({shape, 100 + dA + dB * std::cos(rad), dB * std::sin(rad), theta});
    }
    cases.push_back({TShape::SCurveOverTwoPieces, 100 + 900 + 200 * unit(random), 150 + 200 * unit(random), 0});
    cases.push_back({TShape::StraightAhead, 300 + 500 * unit(random), 0, 0});
    // An arc of about 140 mm radius, below the track's 300 mm.
    const double tight = 80 + 10 * unit(random);
    cases.push_back({TShape::TooTight, 100 + tight + tight * 0.5, tight * std::sqrt(3.0) / 2, 60});
    return cases;
}

class TFlexConnectionSessionTest : public TProgramSessionTest {
protected:
    /** Starts the program with a straight ending at (100, 0), heading +X, and a straight whose free end is
     *  the case's target, and lays the H0 flexible track on the first one's end with its palette button. */
    TForm_Main &StartOn(const TCase &c)
    {
        TForm_Main &main = StartProgram(QSize(1280, 900));
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        QToolButton *flexButton = PaletteButton(main, QStringLiteral("Flexible track"));
        EXPECT_NE(flexButton, nullptr);
        if (!flexButton)
            return main;
        TRailway &plan = main.Railway();
        main.ResetView();
        // Pieces of the library's own track, so that their free ends are drawn (and hit) at their size.
        const TRailMetrics &metrics =
            TrackLibraries().LibraryParts[size_t(flexButton->property("Tag").toInt())]->Metrics;
        plan.AddRail(std::make_unique<TStraightRail>("S", "1", metrics, TJunctionPoint{}, 100, false));
        TJunctionPoint t;
        t.X = c.X;
        t.Y = c.Y;
        t.Direction = c.Travel;
        plan.AddRail(std::make_unique<TStraightRail>("S", "1", metrics, t, 100, false));
        plan.ReconnectAll(true);
        plan.PushUndo();
        TJunctionPoints ends;
        plan.GetFreeEnds(TFreeEndFilter::All, ends);
        for (int32_t i = 0; i < int32_t(ends.size()); ++i)
            if (std::abs(ends[size_t(i)].X - 100) < 0.01 && std::abs(ends[size_t(i)].Y) < 0.01)
                plan.SetCurrentFreePointIndex(i);
        flexButton->click();
        QApplication::processEvents();
        EXPECT_TRUE(main.PlanEditor().State.FlexDrawing);
        return main;
    }
    /** Moves the pointer past a point on the way and onto the target's free end, and clicks there if the
     *  drawing joins it. @return whether it joined */
    static bool DrawOnto(TForm_Main &main, const TCase &c)
    {
        TPlanViewWidget *view = main.PaintBox();
        const TPoint at = main.View().PlanToScreen(c.X, c.Y);
        const TPoint between = main.View().PlanToScreen((100 + c.X) / 2, c.Y / 3);
        Mouse(view, QEvent::MouseMove, QPoint(between.X, between.Y));
        Mouse(view, QEvent::MouseMove, QPoint(at.X, at.Y));
        if (!main.PlanEditor().FlexState().FlexJointsOverlap)
            return false;
        Mouse(view, QEvent::MouseButtonPress, QPoint(at.X, at.Y), Qt::LeftButton);
        Mouse(view, QEvent::MouseButtonRelease, QPoint(at.X, at.Y), Qt::LeftButton);
        return true;
    }
};

TEST_F(TFlexConnectionSessionTest, TheDrawnEndReachesARandomFreeEndExactlyAndJoinsIt)
{
    std::mt19937 random(1217);
    for (const TCase &c : RandomCases(random)) {
        SCOPED_TRACE(testing::Message() << "target " << c.X << ", " << c.Y << " travelling " << c.Travel);
        TForm_Main &main = StartOn(c);
        TRailway &plan = main.Railway();
        ASSERT_EQ(plan.RailCount(), 3);
        const TRail *target = &plan.ReadRail(1);
        const int32_t undoBefore = plan.UndoTop();
        if (c.Shape == TShape::TooTight) {
            // No connection is built: the live section follows the pointer and Esc takes the piece away.
            EXPECT_FALSE(DrawOnto(main, c));
            const TPoint at = main.View().PlanToScreen(c.X, c.Y);
            TJunctionPoints ends;
            plan.GetFreeEnds(TFreeEndFilter::All, ends);
            const int32_t under = plan.FreeEndAt(main.View(), at.X, at.Y);
            ASSERT_GE(under, 0) << "the pointer rests on the free end";
            EXPECT_EQ(ends[size_t(under)].Owner, target);
            EXPECT_NE(main.PlanEditor().FlexState().FlexShape, QStringLiteral("A"));
            EXPECT_GE(std::hypot(plan.ReadRail(2).Joints[1].X - c.X, plan.ReadRail(2).Joints[1].Y - c.Y), 1);
            QTest::keyClick(main.windowHandle(), Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_FALSE(main.PlanEditor().State.FlexDrawing);
            EXPECT_EQ(plan.RailCount(), 2);
            EXPECT_EQ(plan.UndoTop(), undoBefore);
            Program.reset();
            continue;
        }
        ASSERT_TRUE(DrawOnto(main, c)) << "the pointer on the free end joins it";
        ASSERT_FALSE(main.PlanEditor().State.FlexDrawing) << "the click on the joined end finished the drawing";

        const int32_t drawn = c.Shape == TShape::SCurveOverTwoPieces ? 2 : 1;
        ASSERT_EQ(plan.RailCount(), 2 + drawn);
        const auto &first = dynamic_cast<const TFlexRail &>(plan.ReadRail(2));
        const auto &last = dynamic_cast<const TFlexRail &>(plan.ReadRail(1 + drawn));
        EXPECT_EQ(first.Joints[0].Neighbour, &plan.ReadRail(0));
        EXPECT_EQ(last.Joints[1].Neighbour, target) << "the drawn track joined the free end";
        EXPECT_LT(std::hypot(last.Joints[1].X - c.X, last.Joints[1].Y - c.Y), 0.01);
        EXPECT_NEAR(NormalizeAngle(last.Joints[1].Direction - c.Travel + 180) - 180, 0, 1e-3)
            << "and arrives along the free end's track";
        switch (c.Shape) {
        case TShape::ArcThenStraight:
            ASSERT_EQ(first.SectionCount(), 2);
            EXPECT_NE(dynamic_cast<const TCurvedRail *>(first.Sections[0].get()), nullptr);
            EXPECT_NE(dynamic_cast<const TStraightRail *>(first.Sections[1].get()), nullptr);
            break;
        case TShape::StraightThenArc:
            ASSERT_EQ(first.SectionCount(), 2);
            EXPECT_NE(dynamic_cast<const TStraightRail *>(first.Sections[0].get()), nullptr);
            EXPECT_NE(dynamic_cast<const TCurvedRail *>(first.Sections[1].get()), nullptr);
            break;
        case TShape::SCurveOverTwoPieces:
            EXPECT_NEAR(first.GetLength(), first.PieceLength, 0.05) << "the first piece is used up";
            EXPECT_EQ(last.Joints[0].Neighbour, &first) << "the pieces of the chain are linked";
            break;
        case TShape::StraightAhead:
            ASSERT_EQ(first.SectionCount(), 1);
            EXPECT_NE(dynamic_cast<const TStraightRail *>(first.Sections[0].get()), nullptr);
            break;
        case TShape::TooTight:
            break;
        }
        EXPECT_EQ(plan.UndoTop() - undoBefore, 1) << "the drawing is one undo step";

        QTest::keyClick(main.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(plan.RailCount(), 2) << "Ctrl+Z took the whole drawing back";
        Program.reset();
    }
}

// The context menu's "edit flexible track" over the drawn piece near its joined end opens that end again:
// the end comes free, the last section becomes the live one and the menu bar offers only the cancel item.
// The cancel item puts the piece back as it was, joined, with no undo step; opened again and drawn onto
// the free end once more it joins it again as one undo step.
TEST_F(TFlexConnectionSessionTest, ReshapingFromTheContextMenuReopensTheJoinedEnd)
{
    std::mt19937 random(4711);
    const TCase c = RandomCases(random)[1];
    ASSERT_EQ(c.Shape, TShape::StraightThenArc);
    SCOPED_TRACE(testing::Message() << "target " << c.X << ", " << c.Y << " travelling " << c.Travel);
    TForm_Main &main = StartOn(c);
    TRailway &plan = main.Railway();
    ASSERT_TRUE(DrawOnto(main, c));
    ASSERT_EQ(plan.RailCount(), 3);
    const TRail *target = &plan.ReadRail(1);
    const auto *drawn = &dynamic_cast<const TFlexRail &>(plan.ReadRail(2));
    ASSERT_EQ(drawn->SectionCount(), 2);
    const TJunctionPoint joinedEnd = drawn->Joints[1];
    const auto &straight = *drawn->Sections[0];
    const auto &arc = dynamic_cast<const TCurvedRail &>(*drawn->Sections[1]);

    // A click on the straight section selects the piece; the right click lands on the middle of its arc,
    // nearer the joined end than the start.
    const TPoint onStraight = main.View().PlanToScreen((straight.Joints[0].X + straight.Joints[1].X) / 2,
                                                       (straight.Joints[0].Y + straight.Joints[1].Y) / 2);
    Mouse(main.PaintBox(), QEvent::MouseButtonPress, QPoint(onStraight.X, onStraight.Y), Qt::LeftButton);
    Mouse(main.PaintBox(), QEvent::MouseButtonRelease, QPoint(onStraight.X, onStraight.Y), Qt::LeftButton);
    ASSERT_EQ(plan.SingleSelectedRailIndex(), 2);
    double ux = 0, uy = 0;
    for (int k = 0; k < 2; ++k) {
        const double dx = arc.Joints[size_t(k)].X - arc.CenterX, dy = arc.Joints[size_t(k)].Y - arc.CenterY;
        ux += dx / std::hypot(dx, dy);
        uy += dy / std::hypot(dx, dy);
    }
    const double norm = std::hypot(ux, uy);
    const TPoint onArc =
        main.View().PlanToScreen(arc.CenterX + arc.Radius * ux / norm, arc.CenterY + arc.Radius * uy / norm);
    Mouse(main.PaintBox(), QEvent::MouseButtonPress, QPoint(onArc.X, onArc.Y), Qt::RightButton);
    Mouse(main.PaintBox(), QEvent::MouseButtonRelease, QPoint(onArc.X, onArc.Y), Qt::RightButton);
    auto *context = main.findChild<TPlanContextMenu *>(QStringLiteral("PlanContextMenu"));
    ASSERT_NE(context, nullptr);
    context->BuildContextMenu(onArc.X, onArc.Y);
    QAction *edit = nullptr;
    for (QAction *action : context->Menu()->actions())
        if (action->objectName() == QLatin1String("EditFlexRail"))
            edit = action;
    ASSERT_NE(edit, nullptr) << "the menu over the selected flexible piece offers to edit it";
    const int32_t top = plan.UndoTop();
    edit->trigger();
    QApplication::processEvents();

    ASSERT_TRUE(main.PlanEditor().State.FlexDrawing);
    drawn = &dynamic_cast<const TFlexRail &>(plan.ReadRail(plan.RailCount() - 1));
    EXPECT_EQ(drawn->SectionCount(), 1) << "the arc is the live section of the next move";
    EXPECT_EQ(target->Joints[0].Neighbour, nullptr) << "the joined end came free";
    QAction *cancel = main.menuBar()->findChild<QAction *>(QStringLiteral("MsgMenuItem_dntr_"));
    if (!cancel)
        for (QAction *action : main.menuBar()->actions())
            if (action->objectName() == QLatin1String("MsgMenuItem_dntr_"))
                cancel = action;
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), Translate(QStringLiteral("$CancelFlexRailMenuMsg")));

    const TPoint aside = main.View().PlanToScreen(c.X - 40, c.Y + 90);
    Mouse(main.PaintBox(), QEvent::MouseMove, QPoint(aside.X, aside.Y));
    cancel->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(main.PlanEditor().State.FlexDrawing);
    EXPECT_FALSE(cancel->isVisible());
    ASSERT_EQ(plan.RailCount(), 3);
    drawn = &dynamic_cast<const TFlexRail &>(plan.ReadRail(2));
    EXPECT_EQ(drawn->SectionCount(), 2);
    EXPECT_NEAR(drawn->Joints[1].X, joinedEnd.X, 1e-9);
    EXPECT_NEAR(drawn->Joints[1].Y, joinedEnd.Y, 1e-9);
    EXPECT_EQ(drawn->Joints[1].Neighbour, target) << "put back joined";
    EXPECT_EQ(plan.UndoTop(), top) << "cancelling records nothing";

    // Still selected, opened again and drawn onto the free end once more.
    ASSERT_EQ(plan.SingleSelectedRailIndex(), 2);
    Mouse(main.PaintBox(), QEvent::MouseButtonPress, QPoint(onArc.X, onArc.Y), Qt::RightButton);
    Mouse(main.PaintBox(), QEvent::MouseButtonRelease, QPoint(onArc.X, onArc.Y), Qt::RightButton);
    context->BuildContextMenu(onArc.X, onArc.Y);
    for (QAction *action : context->Menu()->actions())
        if (action->objectName() == QLatin1String("EditFlexRail"))
            action->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(main.PlanEditor().State.FlexDrawing);
    ASSERT_TRUE(DrawOnto(main, c)) << "the reopened end joins the free end again";
    ASSERT_FALSE(main.PlanEditor().State.FlexDrawing);
    drawn = &dynamic_cast<const TFlexRail &>(plan.ReadRail(plan.RailCount() - 1));
    EXPECT_EQ(drawn->Joints[1].Neighbour, target);
    EXPECT_LT(std::hypot(drawn->Joints[1].X - c.X, drawn->Joints[1].Y - c.Y), 0.01);
    EXPECT_EQ(plan.UndoTop(), top + 1);
}

} // namespace FlexConnectionSessionTest
