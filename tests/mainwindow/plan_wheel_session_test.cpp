// The mouse wheel over the plan view as a user turns it: with a joint's height picked it steps that height
// (1 mm, 10 with Shift, never below 0) or, with Alt, the heights of the selected tracks, whatever the zoom
// lock says; with nothing picked it zooms about the mouse unless the zoom is locked.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QWheelEvent>

#include "session_fixture.h"
#include "editing/editor.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"

namespace PlanWheelSessionTest {

using namespace CommandsTest;

struct TWheelCase {
    const char *Name;
    bool PickJoint;                  // a joint's height label clicked with the heights shown
    bool ZoomLocked;
    Qt::KeyboardModifiers Modifiers;
    std::vector<int> Turns;          // wheel deltas, eighths of a degree (above 0: away from the user)
    double PickedZ, OtherZ;          // the heights of the picked end and of the other end afterwards, mm
    bool Zoomed;
};

using TPlanWheelSessionTest = TProgramSessionTest;

TEST_F(TPlanWheelSessionTest, TheWheelStepsAPickedJointsHeightOrZooms)
{
    const TWheelCase cases[] = {
        {"up", true, false, Qt::NoModifier, {120, 120, 120}, 3, 0, false},
        {"up with Shift", true, false, Qt::ShiftModifier, {120}, 10, 0, false},
        {"up and down", true, false, Qt::NoModifier, {120, 120, -120}, 1, 0, false},
        {"never below 0", true, false, Qt::NoModifier, {-120}, 0, 0, false},
        {"the selected tracks with Alt", true, false, Qt::AltModifier, {120, 120}, 2, 2, false},
        {"the zoom lock leaves the heights to the wheel", true, true, Qt::NoModifier, {120}, 1, 0, false},
        {"nothing picked zooms", false, false, Qt::NoModifier, {120}, 0, 0, true},
        {"nothing picked and the zoom locked", false, true, Qt::NoModifier, {120}, 0, 0, false},
    };
    for (const TWheelCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TForm_Main &main = StartProgram(QSize(1280, 800));
        TRailway &plan = main.Railway();
        LayH0Straight(main);
        const auto pixel = [&main](double x, double y) {
            const TPoint p = main.View().PlanToScreen(x, y);
            return QPoint(p.X, p.Y);
        };
        LeftClickAt(main.PaintBox(), pixel(300, 0));
        ASSERT_EQ(plan.SelectedRailCount(), 1);
        const TJunctionPoint end = plan.ReadRail(0).Joints[1];
        if (c.PickJoint) {
            main.findChild<QAbstractButton *>(QStringLiteral("SB_ShowTrackHeights"))->click();
            LeftClickAt(main.PaintBox(), pixel(end.X, end.Y));
            ASSERT_TRUE(main.findChild<QAbstractButton *>(QStringLiteral("SB_HeightUp"))->isEnabled())
                << "the joint is picked";
        }
        if (c.ZoomLocked)
            main.OwnItems().ZoomLock->trigger();
        const double zoom = main.View().Zoom;

        const QPointF at = QPointF(pixel(end.X - 100, end.Y));
        for (const int delta : c.Turns) {
            QWheelEvent wheel(at, main.PaintBox()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              c.Modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(main.PaintBox(), &wheel);
            QApplication::processEvents();
        }
        EXPECT_EQ(plan.ReadRail(0).Joints[1].Z, c.PickedZ);
        EXPECT_EQ(plan.ReadRail(0).Joints[0].Z, c.OtherZ);
        EXPECT_EQ(main.View().Zoom != zoom, c.Zoomed);
        Program.reset();
    }
}

} // namespace PlanWheelSessionTest
