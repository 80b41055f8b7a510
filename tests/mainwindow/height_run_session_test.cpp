// A height typed at the free end of a run of selected straights on the program's own main window: the run
// takes heights that fall linearly by the distance along it to its far end, which keeps its height; the
// raised joints stand on solid supports; the typed digits are one undo step, which Ctrl+Z takes back.
// With Ctrl a height step leaves the linked piece's joint where it was.
#include <random>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "height_session_support.h"
#include "session_fixture.h"
#include "editing/editor.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "track/straight_rail.h"

namespace HeightRunSessionTest {

using namespace CommandsTest;
using namespace HeightSessionSupport;

using THeightRunSessionTest = TProgramSessionTest;

// Characters typed on the plan view as the keyboard delivers them.
void TypeOnPlan(TForm_Main &main, const QString &text)
{
    main.PaintBox()->setFocus();
    QApplication::processEvents();
    QWidget *keyboard = QApplication::focusWidget() ? QApplication::focusWidget() : &main;
    for (QChar ch : text) {
        QKeyEvent event(QEvent::KeyPress, int(Qt::Key_0) + (ch.unicode() - '0'), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(keyboard, &event);
        QApplication::processEvents();
    }
}

QPoint PixelOf(const TForm_Main &main, double x, double y)
{
    const TPoint p = main.View().PlanToScreen(x, y);
    return QPoint(p.X, p.Y);
}

// Ctrl+A selects the run, the track-heights button shows the labels, a click on the label at (x, 0) picks
// its joint.
void PickJointAt(TForm_Main &main, double x)
{
    auto *heights = main.findChild<QAbstractButton *>(QStringLiteral("SB_ShowTrackHeights"));
    ASSERT_NE(heights, nullptr);
    Key(main, Qt::Key_A, Qt::ControlModifier);
    if (!heights->isChecked())
        heights->click();
    LeftClickAt(main.PaintBox(), PixelOf(main, x, 0));
    ASSERT_TRUE(main.findChild<QAbstractButton *>(QStringLiteral("SB_HeightUp"))->isEnabled()) << "joint picked";
}

TEST_F(THeightRunSessionTest, AHeightTypedAtTheRunsFreeEndFallsEvenlyAlongTheSelectedRun)
{
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> lengthOf(120, 320);
    {
        const std::vector<double> lengths{lengthOf(random), lengthOf(random), lengthOf(random)};
        SCOPED_TRACE(testing::Message() << lengths[0] << ", " << lengths[1] << ", " << lengths[2]);
        TForm_Main &main = StartProgram(QSize(1280, 800));
        Settings.UnitsMm = true;
        ApplyUnitFactor();
        TRailway &plan = main.Railway();
        LayStraights(main, lengths);
        PickJointAt(main, 0);
        auto *numeric = main.findChild<QAbstractButton *>(QStringLiteral("SB_NumericHeights"));
        ASSERT_NE(numeric, nullptr);
        numeric->click();
        const int32_t top = plan.UndoTop();
        TypeOnPlan(main, QStringLiteral("30"));

        const double total = lengths[0] + lengths[1] + lengths[2];
        double along = 0;
        for (int32_t n = 0; n < 3; ++n) {
            const TRail &piece = plan.ReadRail(n);
            EXPECT_NEAR(piece.Joints[0].Z, 30 * (1 - along / total), 1e-4) << "piece " << n << " start";
            along += lengths[size_t(n)];
            EXPECT_NEAR(piece.Joints[1].Z, 30 * (1 - along / total), 1e-4) << "piece " << n << " end";
            if (n < 2) {
                EXPECT_EQ(piece.Joints[1].Neighbour, &plan.ReadRail(n + 1)) << "the run stays linked";
            }
        }
        EXPECT_EQ(plan.ReadRail(0).Joints[0].Support, spSolid) << "a raised joint stands on a solid support";
        EXPECT_EQ(plan.ReadRail(2).Joints[1].Support, spNone) << "the far end stays on the ground";
        EXPECT_NEAR(main.PlanEditor().State.RunGradients[0], 30 / total * 1000, 1e-3);
        EXPECT_EQ(plan.UndoTop(), top + 1) << "the digits typed at one joint are one undo step";

        // With no joint picked, removing the supports lets the raised joints of the selection float and
        // leaves the ground joints without any.
        main.findChild<QAbstractButton *>(QStringLiteral("SB_ShowTrackHeights"))->click();
        ASSERT_EQ(main.PlanEditor().State.HeightTarget.Owner, nullptr);
        main.Action(QStringLiteral("RemoveSupports1"))->trigger();
        QApplication::processEvents();
        for (int32_t n = 0; n < 3; ++n)
            for (const TJunctionPoint &j : plan.ReadRail(n).Joints)
                EXPECT_EQ(j.Support, j.Z > 0 ? spFloat : spNone) << "piece " << n << " at height " << j.Z;
        EXPECT_EQ(plan.UndoTop(), top + 2);

        Key(main, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(plan.ReadRail(0).Joints[0].Support, spSolid) << "Ctrl+Z put the supports back";
        Key(main, Qt::Key_Z, Qt::ControlModifier);
        for (int32_t n = 0; n < 3; ++n)
            for (const TJunctionPoint &j : plan.ReadRail(n).Joints)
                EXPECT_EQ(j.Z, 0) << "Ctrl+Z took the whole run back";
    }
}

// A step with Ctrl at an inner joint raises only the picked piece's joint: the linked piece keeps its
// height there, and the two joints, no longer meeting in height, are not linked again; the next step
// without Ctrl has no linked joint to carry the height to.
TEST_F(THeightRunSessionTest, ACtrlHeightStepLeavesTheLinkedJointWhereItWas)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    TRailway &plan = main.Railway();
    LayStraights(main, {187.3, 243.9});
    PickJointAt(main, 187.3);
    const TRail *picked = main.PlanEditor().State.HeightTarget.Owner;
    ASSERT_NE(picked, nullptr);
    const TRail *other = picked == &plan.ReadRail(0) ? &plan.ReadRail(1) : &plan.ReadRail(0);
    const int32_t mine = picked == &plan.ReadRail(0) ? 1 : 0, theirs = 1 - mine;

    Key(main, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_GT(picked->Joints[size_t(mine)].Z, 0) << "the picked joint went up";
    EXPECT_EQ(other->Joints[size_t(theirs)].Z, 0) << "the linked piece kept its joint's height";

    EXPECT_EQ(picked->Joints[size_t(mine)].Neighbour, nullptr);
    EXPECT_EQ(other->Joints[size_t(theirs)].Neighbour, nullptr);

    Key(main, Qt::Key_Period);
    EXPECT_GT(picked->Joints[size_t(mine)].Z, 1);
    EXPECT_EQ(other->Joints[size_t(theirs)].Z, 0) << "the pieces are apart now";
}

} // namespace HeightRunSessionTest
