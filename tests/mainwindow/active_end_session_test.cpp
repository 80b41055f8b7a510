// The active free end in a session with the program's own main window: undoing pieces laid at an end
// chosen with Tab leaves that end active, and a part clicked on a plan just opened, which has free ends
// but no active one yet, says how to choose one instead of claiming there is none.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "session_fixture.h"
#include "foundation/language_files.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"

namespace ActiveEndSessionTest {

using namespace CommandsTest;

class TActiveEndSessionTest : public TEnglishSessionTest {
protected:
    // The messages read in English, as the program shows them once it runs.
    void SetUp() override
    {
        TEnglishSessionTest::SetUp();
        Settings.UnitsMm = true;
        ApplyUnitFactor();
    }
    /** Puts a started program in English with the shipped H0 library current. */
    static void EnglishAndH0()
    {
        InEnglish();
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
    }
    TForm_Main &Start()
    {
        TForm_Main &main = StartProgram(QSize(1280, 900));
        EnglishAndH0();
        return main;
    }
    /** Clicks the palette button of a part. */
    static void LayPart(TForm_Main &main, const QString &name)
    {
        QToolButton *part = PaletteButton(main, name);
        ASSERT_NE(part, nullptr) << name.toStdString();
        part->click();
        QApplication::processEvents();
    }
    /** A key on the plan view, as the keyboard sends it there. */
    static void PlanKey(TForm_Main &main, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(main.PaintBox(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(main.PaintBox(), &release);
        QApplication::processEvents();
    }
    /** Ctrl+Z through the window system, so that the Edit menu's shortcut takes it. */
    static void Undo(TForm_Main &main)
    {
        QTest::keyClick(main.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    }
    /** Returns where the active free end lies, plan mm; (NaN, NaN) when none is active. */
    static TCoord ActiveEnd(TForm_Main &main)
    {
        TJunctionPoint end;
        main.Railway().GetCurrentFreePoint(end);
        if (!end.Owner)
            return TCoord{std::nan(""), std::nan("")};
        return TCoord{end.X, end.Y};
    }
    static void ExpectAt(const TCoord &is, const TCoord &expected)
    {
        EXPECT_NEAR(is.X, expected.X, 1e-6);
        EXPECT_NEAR(is.Y, expected.Y, 1e-6);
    }
    QString LastMessage() const { return Box.Shown.empty() ? QString() : Box.Shown.back().Message.simplified(); }
};

} // namespace ActiveEndSessionTest

using namespace ActiveEndSessionTest;

// Two straights in a row, all selected; Tab makes the other end active, two more straights go there, and Ctrl+Z twice
// takes them away again: the end they were laid at is active, and the next straight goes there too.
TEST_F(TActiveEndSessionTest, UndoingPiecesLeavesTheActiveEndWhereTheyWereLaid)
{
    TForm_Main &main = Start();
    TRailway &plan = main.Railway();
    const QString straight = QStringLiteral("Straight 188");
    LayPart(main, straight);
    LayPart(main, straight);
    ASSERT_EQ(plan.RailCount(), 2);
    const TCoord before = ActiveEnd(main);
    ASSERT_FALSE(std::isnan(before.X));

    // Everything selected first: Tab lets go of the selection as it steps, which is no change of the ends.
    ChooseFromMenu(main.Action(QStringLiteral("Edit1"))->menu(), main.Action(QStringLiteral("SelectAllTracks1")));
    ASSERT_EQ(plan.SelectedRailCount(), 2);
    PlanKey(main, Qt::Key_Tab);
    ASSERT_EQ(plan.SelectedRailCount(), 0);
    const TCoord chosen = ActiveEnd(main);
    ASSERT_FALSE(std::isnan(chosen.X));
    ASSERT_GT(std::hypot(chosen.X - before.X, chosen.Y - before.Y), 100) << "Tab chose the other end";
    LayPart(main, straight);
    const TCoord afterFirst = ActiveEnd(main);
    LayPart(main, straight);
    ASSERT_EQ(plan.RailCount(), 4);

    Undo(main);
    ASSERT_EQ(plan.RailCount(), 3);
    ExpectAt(ActiveEnd(main), afterFirst);
    Undo(main);
    ASSERT_EQ(plan.RailCount(), 2);
    ExpectAt(ActiveEnd(main), chosen);

    LayPart(main, straight);
    ASSERT_EQ(plan.RailCount(), 3);
    const TRail &laid = plan.ReadRail(2);
    bool atChosen = false;
    for (const TJunctionPoint &j : laid.Joints)
        atChosen = atChosen || std::hypot(j.X - chosen.X, j.Y - chosen.Y) < 1e-6;
    EXPECT_TRUE(atChosen) << "the next piece goes on at the end the undone ones were laid at";
}

// A plan opened from its file has free ends but none is active: a part button says how to choose one
// (nothing is laid), Tab chooses one, and the part is then laid there. A plan without any free end still
// says there is none.
TEST_F(TActiveEndSessionTest, APartOnAnOpenedPlanSaysHowToChooseAFreeEnd)
{
    TForm_Main &main = Start();
    const QString straight = QStringLiteral("Straight 188");
    LayPart(main, straight);
    LayPart(main, straight);
    ASSERT_EQ(main.Railway().RailCount(), 2);
    SavePlanAs(main, QStringLiteral("two_straights.olph"));

    TForm_Main &again = QuitAndOpen(main, QStringLiteral("two_straights.olph"), QSize(1280, 900));
    EnglishAndH0();
    TRailway &plan = again.Railway();
    ASSERT_EQ(plan.RailCount(), 2);
    Box.Shown.clear();
    LayPart(again, straight);
    EXPECT_EQ(plan.RailCount(), 2);
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(LastMessage(), Translate(QStringLiteral("$NoActiveFreeEnd")).simplified());
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("Tab"))) << LastMessage().toStdString();
    EXPECT_NE(LastMessage(), Translate(QStringLiteral("$NoStartPoint")).simplified());

    PlanKey(again, Qt::Key_Tab);
    const TCoord chosen = ActiveEnd(again);
    ASSERT_FALSE(std::isnan(chosen.X));
    LayPart(again, straight);
    ASSERT_EQ(plan.RailCount(), 3);
    EXPECT_EQ(Box.Shown.size(), 1u);

    // Every end closed: nothing to choose from.
    Box.Shown.clear();
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        TRail *piece = plan.GetRail(i);
        for (int32_t k = 0; k < piece->JointCount(); ++k) {
            TJunctionPoint j;
            piece->GetJoint(k, j);
            if (!j.Neighbour)
                j.Neighbour = piece;
            piece->SetJoint(k, j);
        }
    }
    plan.SetCurrentFreePointIndex(-1);
    plan.PushUndo();
    LayPart(again, straight);
    EXPECT_EQ(plan.RailCount(), 3);
    EXPECT_EQ(LastMessage(), Translate(QStringLiteral("$NoStartPoint")).simplified());
}
