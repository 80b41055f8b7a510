// The main window's plan view while the user drags, zooms and scrolls: the picture kept between paints
// shows a dragged selection where the mouse took it (never a copy left behind), is drawn anew once the
// drag ends, after undo and after a wheel turn, and always equals a picture drawn from nothing; the
// scroll bars reach over the plan as it stands after an edit.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include "session_fixture.h"
#include "figures/fig_rect.h"
#include "foundation/settings_rec.h"
#include "layout/library_model.h"
#include "layout/plan_edit.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "tests/layout/railway_fixture.h"

namespace PlanViewDragTest {

using namespace CommandsTest;

void SendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, modifiers);
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
}

void Click(QWidget *widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
}

void TurnWheel(QWidget *widget, QPoint at, int angle)
{
    QWheelEvent event(QPointF(at), widget->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
}

// What the plan view shows now.
QImage Shown(TPlanViewWidget *view)
{
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels that are not white in a square of 2 × reach + 1 pixels round a point.
int InkAround(const QImage &picture, QPoint at, int reach = 6)
{
    int ink = 0;
    for (int y = at.y() - reach; y <= at.y() + reach; ++y)
        for (int x = at.x() - reach; x <= at.x() + reach; ++x)
            if (picture.rect().contains(x, y))
                ink += (picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return ink;
}

class TPlanViewDragTest : public TProgramSessionTest {
protected:
    TForm_Main *Main = nullptr;
    TPlanViewWidget *View = nullptr;

    // A row of three linked straights of 200 mm and a fourth straight 150 mm below the row, fitted into
    // the window.
    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        Main = &StartProgram(QSize(1000, 700));
        // Without the grid, the empty plan is white.
        Settings.ShowGrid = false;
        TRailway &plan = Main->Railway();
        for (int i = 0; i < 3; ++i)
            plan.AddRail(RailwayTest::Straight(i * 200.0, 0, 0, 200));
        plan.AddRail(RailwayTest::Straight(0, 150, 0, 200));
        plan.ReconnectAll(true);
        plan.PushUndo();
        View = Main->PaintBox();
        Main->Action(QStringLiteral("ZoomToFit1_dntr_"))->trigger();
        QApplication::processEvents();
    }
    QPoint PixelOf(double x, double y) const
    {
        const TPoint p = Main->View().PlanToScreen(x, y);
        return QPoint(p.X, p.Y);
    }
    // The picture the view shows equals the one it draws from nothing (its kept picture forgotten).
    void ExpectSameAsDrawnAnew(const char *when)
    {
        SCOPED_TRACE(when);
        const QImage shown = Shown(View);
        View->PlanChanged();
        QApplication::processEvents();
        EXPECT_TRUE(shown == Shown(View)) << "the view shows an out-of-date picture";
    }
};

TEST_F(TPlanViewDragTest, ADraggedSelectionShowsWhereItIsAndThePictureFollowsDropUndoAndZoom)
{
    struct Case {
        const char *Name;
        int WheelNotches; // wheel turns in before the drag, about the grabbed piece
        bool WholeRow;    // the row's other two pieces added with Shift-clicks, else the middle piece only
        QPoint Move;      // pixels
    };
    const Case cases[] = {
        {"one piece down at the fitting zoom", 0, false, QPoint(0, 120)},
        {"one piece zoomed in, across", 2, false, QPoint(90, 70)},
        {"the row, up and left", 0, true, QPoint(-60, -80)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TRailway &plan = Main->Railway();
        Main->Action(QStringLiteral("ZoomToFit1_dntr_"))->trigger();
        QApplication::processEvents();
        for (int i = 0; i < c.WheelNotches; ++i)
            TurnWheel(View, PixelOf(300, 0), 120);
        const QPoint home = PixelOf(300, 0); // the middle piece's middle
        const QPoint lone = PixelOf(100, 150);
        Click(View, home);
        if (c.WholeRow)
            for (const double x : {100.0, 500.0})
                Click(View, PixelOf(x, 0), Qt::ShiftModifier);
        ASSERT_EQ(plan.SelectedRailCount(), c.WholeRow ? 3 : 1);
        ASSERT_GT(InkAround(Shown(View), home), 0) << "the piece shows before the drag";

        // Pressed and moved in steps, the button still held: the selection shows where it is, nothing
        // where it was.
        SendMouse(View, QEvent::MouseButtonPress, home, Qt::LeftButton);
        for (int step = 1; step <= 3; ++step)
            SendMouse(View, QEvent::MouseMove, home + c.Move * step / 3, Qt::LeftButton);
        const QPoint there = home + c.Move;
        QImage picture = Shown(View);
        EXPECT_EQ(InkAround(picture, home), 0) << "a copy is left where the drag started";
        EXPECT_GT(InkAround(picture, there), 0) << "the dragged piece does not show";
        EXPECT_GT(InkAround(picture, lone), 0) << "the piece left alone is gone";
        ExpectSameAsDrawnAnew("while dragging");

        // Dropped and deselected with a click on empty plan: the piece is drawn with the settled plan.
        SendMouse(View, QEvent::MouseButtonRelease, there, Qt::NoButton);
        Click(View, QPoint(View->width() - 5, View->height() - 5));
        ASSERT_EQ(plan.SelectedRailCount(), 0);
        picture = Shown(View);
        EXPECT_EQ(InkAround(picture, home), 0);
        EXPECT_GT(InkAround(picture, there), 0) << "the dropped piece does not show";
        ExpectSameAsDrawnAnew("after the drop");

        // Undo puts it back, on the screen as in the plan.
        Main->Action(QStringLiteral("EditUndo"))->trigger();
        QApplication::processEvents();
        picture = Shown(View);
        EXPECT_GT(InkAround(picture, home), 0) << "undo does not show the piece back home";
        EXPECT_EQ(InkAround(picture, there), 0) << "undo leaves the piece where it was dropped";
        ExpectSameAsDrawnAnew("after undo");

        // A wheel turn draws the plan at the new zoom.
        TurnWheel(View, home, -120);
        EXPECT_GT(InkAround(Shown(View), PixelOf(300, 0)), 0);
        ExpectSameAsDrawnAnew("after a wheel turn");
    }
}

// A figure dragged with Ctrl shows once, where the mouse took it: nothing stays at its old place while
// the button is held, and the view equals a picture drawn from nothing at every step.
TEST_F(TPlanViewDragTest, AFigureDraggedWithCtrlShowsOnceWhereItIs)
{
    const struct {
        const char *Name;
        std::function<int32_t(TRailway &)> Place; // puts the figure in the middle of the view, selected
    } cases[] = {
        {"a house of the objects library, placed with its button",
         [this](TRailway &plan) {
             SelectShippedLibrary(QStringLiteral("kavro_objects.lib"));
             const TLibraryModel &model = TrackLibraries();
             for (QToolButton *button : Main->LibraryPanel()->PaletteButtons()) {
                 const int tag = button->property("Tag").toInt();
                 if (tag >= 0 && !model.LibraryParts.empty() && tag < model.LibraryParts.front()->AccessoryGroupCount() &&
                     model.LibraryParts.front()->GetAccessoryGroup(tag).front().Name == QLatin1String("House"))
                     button->click();
             }
             QApplication::processEvents();
             return plan.SingleSelectedFigureIndex();
         }},
        {"a rectangle, selected with a click",
         [this](TRailway &plan) {
             TPlanEdit edit(plan);
             const int32_t index =
                 plan.AddFigure(std::make_unique<TFigRect>(300, 75, 0, clRed, 0, 100, 80, 10), true);
             edit.Touch(TPlanPart::Figures);
             edit.Commit(QStringLiteral("New figure"));
             const TCoord centre = plan.ReadFigure(index).GetCenter();
             Click(View, PixelOf(centre.X + 23, centre.Y + 11));
             return plan.SingleSelectedFigureIndex();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TRailway &plan = Main->Railway();
        const int32_t figure = c.Place(plan);
        ASSERT_GE(figure, 0) << "the figure is placed and selected";
        const TCoord centre = plan.ReadFigure(figure).GetCenter();
        const QPoint home = PixelOf(centre.X, centre.Y);
        ASSERT_GT(InkAround(Shown(View), home), 0) << "the figure shows before the drag";

        const QPoint grip = PixelOf(centre.X + 23, centre.Y + 11);
        const QPoint move(int(std::lround(200 * Main->View().Zoom)), 0);
        SendMouse(View, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::ControlModifier);
        for (int step = 1; step <= 3; ++step)
            SendMouse(View, QEvent::MouseMove, grip + move * step / 3, Qt::LeftButton, Qt::ControlModifier);
        ASSERT_NEAR(plan.ReadFigure(figure).GetCenter().X, centre.X + 200, 1) << "Ctrl drags the figure";
        const QImage picture = Shown(View);
        EXPECT_EQ(InkAround(picture, home), 0) << "a copy is left where the drag started";
        EXPECT_GT(InkAround(picture, home + move), 0) << "the dragged figure does not show";
        ExpectSameAsDrawnAnew("while dragging");
        // And on from the picture drawn anew: the step's old place is drawn again too.
        const QPoint down(0, int(std::lround(150 * Main->View().Zoom)));
        SendMouse(View, QEvent::MouseMove, grip + move + down, Qt::LeftButton, Qt::ControlModifier);
        EXPECT_EQ(InkAround(Shown(View), home + move), 0) << "a copy is left where the last step started";
        EXPECT_GT(InkAround(Shown(View), home + move + down), 0);
        ExpectSameAsDrawnAnew("after one more step");
        SendMouse(View, QEvent::MouseMove, grip + move, Qt::LeftButton, Qt::ControlModifier);

        SendMouse(View, QEvent::MouseButtonRelease, grip + move, Qt::NoButton, Qt::ControlModifier);
        EXPECT_EQ(InkAround(Shown(View), home), 0);
        ExpectSameAsDrawnAnew("after the drop");
        Main->Action(QStringLiteral("EditUndo"))->trigger();
        QApplication::processEvents();
        EXPECT_GT(InkAround(Shown(View), home), 0) << "undo shows the figure back home";
        EXPECT_EQ(InkAround(Shown(View), home + move), 0);
        ExpectSameAsDrawnAnew("after undo");
        // The next figure starts from a plan without this one.
        Main->Action(QStringLiteral("EditUndo"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(plan.FigureCount(), 0);
    }
}

TEST_F(TPlanViewDragTest, ScrollBarsReachOverThePlanAsItIsAfterAnEdit)
{
    QScrollBar *bar = Main->findChild<QScrollBar *>(QStringLiteral("HorzScrollBar"));
    ASSERT_NE(bar, nullptr);
    // Zoomed in about the row's left end, the row reaches beyond the view's right edge.
    for (int i = 0; i < 4; ++i)
        TurnWheel(View, PixelOf(0, 0), 120);
    const int withPlan = bar->maximum();
    ASSERT_GT(withPlan, bar->value()) << "the plan reaches beyond the view";

    struct Step {
        const char *Action;
        bool PlanShown; // the range reaches over the plan after the step and a wheel turn
    };
    const Step steps[] = {{"SelectAll1", true}, {"EditDelete", false}, {"EditUndo", true}, {"EditRedo", false}};
    int angle = -120;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.Action);
        Main->Action(QString::fromLatin1(s.Action))->trigger();
        QApplication::processEvents();
        // The range is set again when the view changes: a wheel turn out and back in.
        TurnWheel(View, PixelOf(0, 0), angle);
        TurnWheel(View, PixelOf(0, 0), -angle);
        if (s.PlanShown)
            EXPECT_EQ(bar->maximum(), withPlan);
        else
            EXPECT_EQ(bar->maximum(), bar->value()) << "the range still reaches over the deleted plan";
    }
}

} // namespace PlanViewDragTest
