// A joint picked for height editing on the program's own main window, as a user picks it: three straights
// selected with Ctrl+A, the track-heights button down, a click on the height label of an inner joint (found
// in the drawn picture), "." raising it. What follows must let the pick go where the plan lets go of its
// pieces: undo and redo, Delete (which only clears the pick, or with the numeric-heights button down sets
// the joint to 0), a new plan. Also the Edit menu's "Select all objects" shows the figure's information,
// and opening a plan of the older format shows its notice, puts bridges on top and marks the plan changed.
// The click on a label asks for the height in the message panel.
#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "height_session_support.h"
#include "session_fixture.h"
#include "editing/editor.h"
#include "figures/fig_rect.h"
#include "foundation/plan_preferences.h"
#include "foundation/message_box.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/plan_envelope.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "tests/test_support.h"
#include "track/straight_rail.h"

namespace HeightPickSessionTest {

using namespace CommandsTest;
using namespace HeightSessionSupport;

using THeightPickSessionTest = TProgramSessionTest;
using THeightPromptSessionTest = TEnglishSessionTest;

constexpr double PieceLength = 200; // mm

// Three H0 straights end to end from the origin along +X, linked, as one undo step, fitted into the view.
void LayThreeStraights(TForm_Main &main)
{
    LayStraights(main, {PieceLength, PieceLength, PieceLength});
}

QImage PlanPicture(TForm_Main &main)
{
    main.PaintBox()->repaint();
    QApplication::processEvents();
    return main.PaintBox()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The patches of the plan view that the height labels add: the pixels that differ between the picture with
// the track heights hidden and shown, gathered into connected patches of a real label's size. Returns their
// centres from left to right.
std::vector<QPoint> DrawnLabelCentres(const QImage &hidden, const QImage &shown)
{
    const int w = std::min(hidden.width(), shown.width());
    const int h = std::min(hidden.height(), shown.height());
    std::vector<char> seen(size_t(w) * size_t(h), 0);
    const auto differs = [&](int x, int y) { return hidden.pixel(x, y) != shown.pixel(x, y); };
    std::vector<QPoint> centres;
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[size_t(y0) * size_t(w) + size_t(x0)] || !differs(x0, y0))
                continue;
            std::vector<QPoint> stack{{x0, y0}};
            seen[size_t(y0) * size_t(w) + size_t(x0)] = 1;
            QRect box(x0, y0, 1, 1);
            int area = 0;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++area;
                box = box.united(QRect(p, QSize(1, 1)));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h)
                        continue;
                    char &mark = seen[size_t(q.y()) * size_t(w) + size_t(q.x())];
                    if (!mark && differs(q.x(), q.y())) {
                        mark = 1;
                        stack.push_back(q);
                    }
                }
            }
            if (area >= 40 && box.width() >= 10 && box.height() >= 6)
                centres.push_back(box.center());
        }
    }
    std::sort(centres.begin(), centres.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    return centres;
}

// Counts the pixels of the picked label's fill: pure red.
int PickedLabelPixels(const QImage &picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixel(x, y) == qRgb(255, 0, 0);
    return count;
}

/** The user's way to a raised inner joint; keeps what the steps found on the screen. */
struct TPickedJoint {
    QPoint Label;              ///< the inner joint's label in the plan view, pixels
    QAbstractButton *Up = nullptr;
    QAbstractButton *Numeric = nullptr;
    int PickedPixels = 0;      ///< the picked label's fill as drawn after the pick
};

// Ctrl+A, the track-heights button, a click on the second label from the left (the joint between the first
// and the second piece), found in the drawn picture.
TPickedJoint PickInnerJoint(TForm_Main &main)
{
    TPickedJoint picked;
    auto *heights = main.findChild<QAbstractButton *>(QStringLiteral("SB_ShowTrackHeights"));
    picked.Up = main.findChild<QAbstractButton *>(QStringLiteral("SB_HeightUp"));
    picked.Numeric = main.findChild<QAbstractButton *>(QStringLiteral("SB_NumericHeights"));
    EXPECT_TRUE(heights && picked.Up && picked.Numeric);
    if (!heights || !picked.Up || !picked.Numeric)
        return picked;
    Key(main, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(main.Railway().SelectedRailCount(), 3) << "Ctrl+A selects the three pieces";
    const QImage hidden = PlanPicture(main);
    heights->click();
    EXPECT_TRUE(heights->isChecked());
    const std::vector<QPoint> labels = DrawnLabelCentres(hidden, PlanPicture(main));
    EXPECT_EQ(labels.size(), 4u) << "one label patch at each of the four joint places";
    if (labels.size() < 2)
        return picked;
    picked.Label = labels[1];
    EXPECT_FALSE(picked.Up->isEnabled()) << "no joint picked yet";
    LeftClickAt(main.PaintBox(), picked.Label);
    EXPECT_TRUE(picked.Up->isEnabled()) << "the click on the label picked its joint";
    picked.PickedPixels = PickedLabelPixels(PlanPicture(main));
    EXPECT_GT(picked.PickedPixels, 0) << "the picked label is drawn filled";
    return picked;
}

// The heights at the inner joint place of the first two pieces (x = 200 mm).
double InnerHeight(TForm_Main &main, int piece)
{
    const TRail &rail = main.Railway().ReadRail(piece);
    return rail.Joints[piece == 0 ? 1 : 0].Z;
}

TEST_F(THeightPickSessionTest, UndoAndRedoLetThePickedJointGoAndTheNextRaiseIsAStepOfItsOwn)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    LayThreeStraights(main);
    const TPickedJoint picked = PickInnerJoint(main);
    ASSERT_TRUE(picked.Up && picked.Up->isEnabled());
    TRailway &plan = main.Railway();
    const int32_t top = plan.UndoTop();

    Key(main, Qt::Key_Period);
    ASSERT_GT(InnerHeight(main, 0), 0) << "\".\" raises the picked joint";
    EXPECT_EQ(InnerHeight(main, 1), InnerHeight(main, 0)) << "and the linked joint with it";
    EXPECT_EQ(plan.UndoTop(), top + 1);
    const double raised = InnerHeight(main, 0);

    Key(main, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(plan.UndoTop(), top);
    EXPECT_EQ(InnerHeight(main, 0), 0) << "Ctrl+Z took the raise back";
    EXPECT_FALSE(picked.Up->isEnabled()) << "the pick went with the pieces the undo step replaced";
    EXPECT_LT(PickedLabelPixels(PlanPicture(main)), picked.PickedPixels) << "no picked label is drawn";
    Key(main, Qt::Key_Period);
    EXPECT_EQ(InnerHeight(main, 0), 0) << "\".\" has no joint to raise";

    // Picked again and raised: a step of its own, which Ctrl+Z takes back to 0 again.
    plan.SelectAll(TSelectWhat::Pieces);
    main.PaintBox()->PlanChanged();
    LeftClickAt(main.PaintBox(), picked.Label);
    ASSERT_TRUE(picked.Up->isEnabled());
    Key(main, Qt::Key_Period);
    EXPECT_EQ(InnerHeight(main, 0), raised);
    EXPECT_EQ(plan.UndoTop(), top + 1) << "the raise after the undo step is a new undo step";
    Key(main, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(InnerHeight(main, 0), 0);

    // Redo brings the raise back and lets a pick made meanwhile go as well.
    plan.SelectAll(TSelectWhat::Pieces);
    main.PaintBox()->PlanChanged();
    LeftClickAt(main.PaintBox(), picked.Label);
    ASSERT_TRUE(picked.Up->isEnabled());
    Key(main, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(InnerHeight(main, 0), raised) << "Ctrl+Shift+Z redid the raise";
    EXPECT_FALSE(picked.Up->isEnabled());
    PlanPicture(main);
    main.grab().save(KavroTest::OutputDir(QStringLiteral("editing")) + QStringLiteral("/height_pick_after_redo.png"));
}

// The click on the label asks for the height, and the request stays after the button is released: the
// message panel reads it while the position panel shows the picked joint.
TEST_F(THeightPromptSessionTest, AClickOnAHeightLabelAsksForTheHeight)
{
    TForm_Main &main = StartInEnglish(QSize(1280, 800));
    LayThreeStraights(main);
    const TPickedJoint picked = PickInnerJoint(main);
    ASSERT_TRUE(picked.Up && picked.Up->isEnabled());
    EXPECT_EQ(main.StatusText(-1), QStringLiteral("Type the height of the track end and press Enter"));
    EXPECT_FALSE(main.StatusText(1).isEmpty());
}

TEST_F(THeightPickSessionTest, DeleteWithAPickedJointClearsThePickOrSetsTheJointToZero)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    LayThreeStraights(main);
    TPickedJoint picked = PickInnerJoint(main);
    ASSERT_TRUE(picked.Up && picked.Up->isEnabled());
    TRailway &plan = main.Railway();
    Key(main, Qt::Key_Period);
    const double raised = InnerHeight(main, 0);
    ASSERT_GT(raised, 0);
    const int32_t top = plan.UndoTop();

    // Numeric heights up: Delete lets the pick go and deletes nothing.
    Key(main, Qt::Key_Delete);
    EXPECT_EQ(plan.RailCount(), 3) << "the selected pieces stay";
    EXPECT_EQ(plan.SelectedRailCount(), 3);
    EXPECT_EQ(InnerHeight(main, 0), raised);
    EXPECT_FALSE(picked.Up->isEnabled()) << "the pick is cleared";
    EXPECT_EQ(plan.UndoTop(), top) << "nothing to undo";
    PlanPicture(main);

    // Numeric heights down: Delete sets the picked joint and its linked joint to 0 and keeps the pick.
    LeftClickAt(main.PaintBox(), picked.Label);
    ASSERT_TRUE(picked.Up->isEnabled());
    picked.Numeric->click();
    ASSERT_TRUE(picked.Numeric->isChecked());
    Key(main, Qt::Key_Delete);
    EXPECT_EQ(plan.RailCount(), 3);
    EXPECT_EQ(InnerHeight(main, 0), 0) << "the joint's height is deleted";
    EXPECT_EQ(InnerHeight(main, 1), 0);
    EXPECT_TRUE(picked.Up->isEnabled()) << "the pick stays on the joint";
    EXPECT_EQ(plan.UndoTop(), top + 1) << "one undo step";
    PlanPicture(main);

    // At height 0 there is no height to delete: the pick goes, then the next Delete takes the selection.
    Key(main, Qt::Key_Delete);
    EXPECT_EQ(plan.RailCount(), 3);
    EXPECT_FALSE(picked.Up->isEnabled());
    Key(main, Qt::Key_Delete);
    EXPECT_EQ(plan.RailCount(), 0) << "without a pick Delete deletes the selection";
    PlanPicture(main);
}

TEST_F(THeightPickSessionTest, ANewPlanLetsThePickedJointGo)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    LayThreeStraights(main);
    const TPickedJoint picked = PickInnerJoint(main);
    ASSERT_TRUE(picked.Up && picked.Up->isEnabled());
    Key(main, Qt::Key_Period);
    ASSERT_GT(InnerHeight(main, 0), 0);

    Box.Answer(mrNo); // the plan is not saved
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("New1")));
    EXPECT_EQ(main.Railway().RailCount(), 0);
    EXPECT_FALSE(picked.Up->isEnabled());
    EXPECT_FALSE(main.findChild<QAbstractButton *>(QStringLiteral("SB_ShowTrackHeights"))->isChecked())
        << "a new plan starts with the track heights hidden";
    EXPECT_EQ(PickedLabelPixels(PlanPicture(main)), 0) << "nothing of the old plan is drawn";
    Key(main, Qt::Key_Period);
    Key(main, Qt::Key_Delete);
    EXPECT_EQ(main.Railway().RailCount(), 0);
}

// Edit > Select all objects with one figure in the plan shows that figure's information in the status bar.
TEST_F(THeightPickSessionTest, SelectAllObjectsShowsTheFiguresInformation)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    TRailway &plan = main.Railway();
    {
        TPlanEdit edit(plan);
        edit.Plan().AddFigure(std::make_unique<TFigRect>(100, 100, 0, 0, 0, 200, 100, 0), false);
        edit.Commit(QStringLiteral("Rectangle"));
    }
    main.SetStatusText(QString(), -1);
    ChooseFromMenu(main.Action(QStringLiteral("Edit1"))->menu(), main.Action(QStringLiteral("SelectAllObjects1")));
    EXPECT_EQ(plan.SelectedFigureCount(), 1);
    const QString status = main.StatusText(-1);
    EXPECT_TRUE(status.contains(QStringLiteral("(A=200; B=100;"))) << "its sides: " << status.toStdString();
}

// Opening a plan of the older format: the deferred notice about the new drawing order is shown once the
// plan is open, "Bridges always on top" is checked and the plan counts as changed.
TEST_F(THeightPickSessionTest, OpeningAnOlderPlanShowsTheFormatNoticePutsBridgesOnTopAndMarksItChanged)
{
    ReminderList().clear();
    const QString name = PathOf(QStringLiteral("older.olph"));
    KavroTest::WriteFileBytes(name, (PlanFileHeader + QStringLiteral("\n\n") +
                                     QStringLiteral("TFigText2D||||1;1;0|0|Arial|10|0\n  0=Label\n\n"
                                                    "TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0\n\n# DRELM EOF\n"))
                                        .toUtf8());
    TForm_Main &main = StartProgram(QSize(1280, 800));
    QTimer *notices = main.OwnTimers().LibMsg;
    ASSERT_NE(notices, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([notices] { return !notices->isActive(); }, 60000)) << "the start's notices ran";
    QAction *bridges = main.Action(QStringLiteral("BridgesAlwaysOnTop1_dntr_"));
    ASSERT_NE(bridges, nullptr);
    ASSERT_FALSE(bridges->isChecked());
    TCommandWiring *wiring = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
    ASSERT_NE(wiring, nullptr);

    Box.Shown.clear();
    Host.OpenNames.push_back(name);
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
    ASSERT_EQ(main.Railway().FigureCount(), 2);
    ASSERT_TRUE(QTest::qWaitFor([notices] { return !notices->isActive(); }, 60000));
    QApplication::processEvents();

    const QString title = Translate(QStringLiteral("$m_Important"));
    const bool noticeShown = std::any_of(Box.Shown.begin(), Box.Shown.end(), [&](const TMessageRequest &box) {
        return box.Caption == title && !box.CheckBoxText.isEmpty();
    });
    EXPECT_TRUE(noticeShown) << "the format notice follows the opening";
    EXPECT_TRUE(bridges->isChecked());
    EXPECT_TRUE(main.Railway().Preferences().BridgesAlwaysOnTop);
    EXPECT_FALSE(wiring->PlanCommands().Saved) << "the converted plan counts as changed";
    EXPECT_EQ(notices->property("Tag").toInt(), 0) << "the next firing shows the library's notices again";
    ReminderList().clear();
}

} // namespace HeightPickSessionTest
