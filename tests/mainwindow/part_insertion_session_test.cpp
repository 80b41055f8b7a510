// A new user lays a plan with the program's own main window: the H0 part buttons and the direction
// chooser are clicked with synthetic mouse events to lay an oval of curves and straights with a turnout
// and a siding ending in a buffer stop; the plan is saved and opened again: the oval is closed and the
// plan is the same. Pictures of the window before saving and after reopening go to the test output.
#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "session_fixture.h"
#include "editing/editor.h"
#include "editing/editor_insert.h"
#include "foundation/settings_rec.h"
#include "layout/library_model.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/accessories_window.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/direction_chooser_window.h"
#include "mainwindow/ui/insert_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/program_startup.h"
#include "mainwindow/ui/start_point_dialog.h"
#include "switchwork/straight_arrow_rail.h"
#include "tests/test_support.h"
#include "platform/scene3d/scene_solids.h"
#include "track/curved_path.h"
#include "track/curved_rail.h"
#include "viewer3d/scene_build.h"
#include "viewer3d/terrain_grid.h"
#include "viewer3d/viewer_materials.h"
#include "track/straight_rail.h"

namespace PartInsertionSessionTest {

using namespace CommandsTest;

/** A left click in the middle of a widget, as the window system sends it. */
void LeftClick(QWidget *widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

/** A key pressed and released on a widget. */
void KeyClick(QWidget *widget, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

class TPartInsertionSessionTest : public TProgramSessionTest {
protected:
    /** Makes the shipped H0 library current. */
    static void SelectH0(TForm_Main &main)
    {
        TLibraryModel &model = TrackLibraries();
        for (int32_t i = 0; i < int32_t(model.Libraries.size()); ++i)
            if (model.Libraries[size_t(i)].Path.endsWith(QStringLiteral("kavro_h0.lib"))) {
                model.SelectLibrary(i, false);
                break;
            }
        QApplication::processEvents();
        ASSERT_NE(main.LibraryPanel(), nullptr);
    }
    /** Clicks a part button, and a button of the chooser when one is named. */
    static void Click(TForm_Main &main, const char *part, const char *choice = nullptr)
    {
        QToolButton *button = PaletteButton(main, QString::fromUtf8(part));
        ASSERT_NE(button, nullptr) << part;
        LeftClick(button);
        QApplication::processEvents();
        if (!choice)
            return;
        TForm_ChoiceDir *chooser = main.InsertWiring()->ChoiceDir();
        ASSERT_TRUE(chooser->isVisible()) << part;
        QToolButton *chosen = chooser->Button(QString::fromLatin1(choice));
        ASSERT_NE(chosen, nullptr);
        ASSERT_TRUE(chosen->isVisible());
        LeftClick(chosen);
        QApplication::processEvents();
        EXPECT_FALSE(chooser->isVisible());
    }
    static QString TextOf(TRailway &plan)
    {
        TPlanWriteInput input = GatherPlanWriteInput(plan, true, TMarkerMode::AtTrackLayer, false);
        input.Stamp = QStringLiteral("#@fixed");
        const QString text = QString::fromUtf8(BuildPlanPayload(input));
        return text;
    }
    static void Picture(TForm_Main &main, const char *name)
    {
        main.ZoomToFit1_dntr_Click();
        main.PaintBox()->repaint();
        QApplication::processEvents();
        main.grab().save(KavroTest::OutputDir(QStringLiteral("editing")) + QLatin1Char('/') + QString::fromLatin1(name));
    }
};

TEST_F(TPartInsertionSessionTest, LayAnOvalWithASidingSaveAndReopen)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    SelectH0(main);
    ASSERT_NE(PaletteButton(main, QStringLiteral("Straight")), nullptr) << "the H0 library is current";
    TRailway &plan = main.Railway();

    QAction *repeat = main.Action(QStringLiteral("EditRepeatLastRail"));
    EXPECT_FALSE(repeat->isEnabled()) << "nothing to repeat yet";
    // The oval: a right-hand turnout laid from its points, its straight continued, a half circle of six
    // curves to the left, two straights, and the second half circle back to the turnout's points.
    Click(main, "Turnout right 15", "SB_RightArrowBoth");
    ASSERT_EQ(plan.RailCount(), 1);
    EXPECT_EQ(dynamic_cast<const TStraightArrowRail &>(plan.ReadRail(0)).Anchor, 2);
    EXPECT_TRUE(repeat->isEnabled());
    Click(main, "Straight 188");
    for (int i = 0; i < 6; ++i)
        Click(main, "Curve R1 30", "SB_ToLeft");
    Click(main, "Straight 188");
    Click(main, "Straight 188");
    // The second half circle with the repeat command (the Space key's action).
    Click(main, "Curve R1 30", "SB_ToLeft");
    for (int i = 0; i < 5; ++i)
        main.Action(QStringLiteral("EditRepeatLastRail"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(plan.RailCount(), 16);
    const int32_t ovalPieces = plan.RailCount();
    for (int32_t i = 0; i < ovalPieces; ++i) {
        const TRail &piece = plan.ReadRail(i);
        for (int32_t k = 0; k < piece.JointCount(); ++k) {
            if (i == 0 && k == 2)
                continue; // the turnout's diverging end: the siding goes there
            EXPECT_NE(piece.Joints[size_t(k)].Neighbour, nullptr) << "piece " << i << " joint " << k;
        }
    }
    // The only free end left is the turnout's diverging end; the siding starts there.
    TJunctionPoint current;
    plan.GetCurrentFreePoint(current);
    EXPECT_EQ(current.Owner, &plan.ReadRail(0));
    Click(main, "Straight");
    Click(main, "Buffer stop");
    ASSERT_EQ(plan.RailCount(), 18);
    EXPECT_NE(plan.ReadRail(0).Joints[2].Neighbour, nullptr);
    EXPECT_EQ(plan.ReadRail(17).Joints[0].Neighbour, &plan.ReadRail(16));
    main.PaintBox()->repaint();
    Picture(main, "oval_before_save.png");

    SavePlanAs(main, QStringLiteral("oval.olph"));
    const QString saved = TextOf(plan);
    TForm_Main &again = QuitAndOpen(main, QStringLiteral("oval.olph"), QSize(1280, 900));
    TRailway &reopened = again.Railway();
    ASSERT_EQ(reopened.RailCount(), 18);
    EXPECT_EQ(TextOf(reopened), saved);
    for (int32_t i = 0; i < ovalPieces; ++i)
        for (const TJunctionPoint &j : reopened.ReadRail(i).Joints)
            EXPECT_NE(j.Neighbour, nullptr) << "piece " << i;
    again.PaintBox()->repaint();
    Picture(again, "oval_after_reopen.png");
}

// The chooser closes on Esc without placing anything; the parallel start point dialog places its point
// through its close button, and Esc, which clicks that button, places it too.
TEST_F(TPartInsertionSessionTest, EscClosesTheChooserAndPlacesTheParallelStartPointAsCloseDoes)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    SelectH0(main);
    TRailway &plan = main.Railway();
    QToolButton *curve = PaletteButton(main, QStringLiteral("Curve R1 30"));
    ASSERT_NE(curve, nullptr);
    LeftClick(curve);
    TForm_ChoiceDir *chooser = main.InsertWiring()->ChoiceDir();
    ASSERT_TRUE(chooser->isVisible());
    KeyClick(chooser, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(plan.RailCount(), 0);
    EXPECT_EQ(plan.StartPointShown(), 0);

    QAction *parallel = main.Action(QStringLiteral("ParallelStartPoint1_dntr_"));
    TForm_ParallelSP *dialog = main.InsertWiring()->ParallelSP();
    for (const int key : {int(Qt::Key_Escape), int(Qt::Key_Close)}) {
        SCOPED_TRACE(key == Qt::Key_Escape ? "Esc" : "the close button");
        // A straight from the current end, whose far end is the base of the parallel start point.
        Click(main, "Straight");
        main.UpdateEditCommands();
        ASSERT_TRUE(parallel->isEnabled());
        dialog->E_Dist_dntr_->clear();
        std::optional<TJunctionPoint> previewed;
        QTimer::singleShot(0, dialog, [&main, &previewed, dialog, key] {
            KeyClick(dialog->E_Dist_dntr_, Qt::Key_4, QStringLiteral("4"));
            KeyClick(dialog->E_Dist_dntr_, Qt::Key_0, QStringLiteral("0"));
            KeyClick(dialog->E_Dist_dntr_, Qt::Key_Minus, QStringLiteral("-"));
            // The preview shows where the point would go, beside the straight's far end.
            LeftClick(dialog->B_Place_dntr_);
            previewed = main.PaintBox()->PaintState().PreviewJoint;
            if (key == Qt::Key_Escape)
                KeyClick(dialog, Qt::Key_Escape);
            else
                LeftClick(dialog->B_Close_dntr_);
        });
        parallel->trigger();
        QApplication::processEvents();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->E_Dist_dntr_->text(), QStringLiteral("40")) << "a minus sign cannot be typed";
        ASSERT_TRUE(previewed.has_value());
        EXPECT_EQ(plan.StartPointShown(), 1);
        EXPECT_EQ(plan.CurrentFreePoint(), 0);
        EXPECT_NEAR(previewed->X, plan.StartPoint().X, 1e-6);
        EXPECT_NEAR(previewed->Y, plan.StartPoint().Y, 1e-6);
        EXPECT_FALSE(main.PaintBox()->PaintState().PreviewJoint) << "the preview goes with the dialog";
        EXPECT_FALSE(parallel->isEnabled()) << "a start point has no piece";
    }
}

// A start point placed with a click on the plan view shows as the current end: a red dart whose length
// is the current library's sleeper width / 1.75, drawn through the screen's view.
TEST_F(TPartInsertionSessionTest, ANewStartPointShowsARedDartSizedByTheLibrary)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    SelectH0(main);
    TRailway &plan = main.Railway();
    ASSERT_GT(plan.LibrarySleeperWidth(), 10);
    main.Action(QStringLiteral("NewStartPoint1"))->trigger();
    QApplication::processEvents();
    TPlanViewWidget *view = main.PaintBox();
    const QPoint at(view->width() / 3, view->height() / 3);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    ASSERT_EQ(plan.StartPointShown(), 1);
    ASSERT_EQ(plan.CurrentFreePoint(), 0);
    view->repaint();
    const QImage picture = view->grab().toImage();
    // The red fill lies between the end and the dart's tip, along the start point's direction.
    const double length = plan.LibrarySleeperWidth() / 1.75 * main.View().Zoom;
    const TPoint end = main.View().PlanToScreen(plan.StartPoint().X, plan.StartPoint().Y);
    int red = 0, farthest = 0;
    for (int y = end.Y - 40; y <= end.Y + 40; ++y)
        for (int x = end.X - 40; x <= end.X + 40; ++x)
            if (picture.rect().contains(x, y) && QColor(picture.pixel(x, y)) == QColor(Qt::red)) {
                ++red;
                farthest = std::max(farthest, int(std::hypot(x - end.X, y - end.Y)));
            }
    picture.save(KavroTest::OutputDir(QStringLiteral("editing")) + QStringLiteral("/new_start_point.png"));
    EXPECT_GT(red, 5) << "the current end is filled red";
    EXPECT_NEAR(farthest, length, 2.5) << "the dart reaches the library's sleeper width / 1.75";
}

// A right-hand turnout laid from its straight end, clicked on its branch and flipped left to right from the
// Edit menu: it becomes its counterpart, the left-hand turnout, in the points-first order, each of its
// ends mirrored about one vertical line, its branch turning the other way, and the view shows the branch
// where it now lies.
TEST_F(TPartInsertionSessionTest, ATurnoutLaidFromItsStraightEndFlipsIntoItsCounterpart)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    SelectH0(main);
    TRailway &plan = main.Railway();
    Click(main, "Turnout right 15", "SB_RightArrowRight");
    ASSERT_EQ(plan.RailCount(), 1);
    auto *turnout = dynamic_cast<TStraightArrowRail *>(plan.GetRail(0));
    ASSERT_NE(turnout, nullptr);
    ASSERT_EQ(turnout->Anchor, 0) << "laid from its straight end";
    EXPECT_EQ(turnout->GetCurveDirection(), 0);
    main.ZoomToFit1_dntr_Click();
    Settings.ShowGrid = false;
    main.PaintBox()->PlanChanged();
    struct TEnds {
        TJunctionPoint Points, Straight, Diverging;
    };
    const auto ends = [&] {
        return TEnds{turnout->Joints.at(size_t(turnout->PointsJoint())),
                     turnout->Joints.at(size_t(turnout->StraightEndJoint())),
                     turnout->Joints.at(size_t(turnout->DivergingEndJoint()))};
    };
    const TEnds before = ends();
    // Half way along the branch: the middle of the curve, well away from the straight route.
    const auto branchPixel = [&] {
        TJunctionPoint at;
        turnout->Curve->GetDataAt(0, at, turnout->Curve->GetLength() / 2);
        const TPoint p = main.View().PlanToScreen(at.X, at.Y);
        return QPoint(p.X, p.Y);
    };
    const QPoint branch = branchPixel();
    QTest::mouseClick(main.PaintBox(), Qt::LeftButton, Qt::NoModifier, branch);
    QApplication::processEvents();
    ASSERT_TRUE(turnout->Selected) << "the click on the branch selects the turnout";
    main.UpdateEditCommands();

    ChooseFromMenu(main.Action(QStringLiteral("Flip1"))->menu(), main.Action(QStringLiteral("Flip_Horizontal1")));
    ASSERT_EQ(plan.RailCount(), 1);
    turnout = dynamic_cast<TStraightArrowRail *>(plan.GetRail(0));
    ASSERT_NE(turnout, nullptr);
    EXPECT_EQ(turnout->Anchor, 2) << "brought to the points-first order";
    EXPECT_EQ(turnout->Name, QStringLiteral("Turnout left 15"));
    EXPECT_EQ(turnout->PartNumber, QStringLiteral("H0-WL"));
    EXPECT_EQ(turnout->MirrorName, QStringLiteral("Turnout right 15"));
    EXPECT_EQ(turnout->MirrorPartNumber, QStringLiteral("H0-WR"));
    EXPECT_EQ(turnout->MainStraight->Name, turnout->Name) << "the label shows the new name";
    EXPECT_EQ(turnout->GetCurveDirection(), 1) << "the branch turns the other way";
    const TEnds after = ends();
    const double twiceAxis = after.Points.X + before.Points.X;
    for (const auto &[was, now] : {std::pair{before.Points, after.Points}, {before.Straight, after.Straight},
                                   {before.Diverging, after.Diverging}}) {
        EXPECT_NEAR(now.Y, was.Y, 1e-3);
        EXPECT_NEAR(now.X + was.X, twiceAxis, 1e-3);
        EXPECT_NEAR(std::remainder(now.Direction + was.Direction - 180, 360), 0, 1e-3);
    }
    main.PaintBox()->repaint();
    const QImage picture = main.PaintBox()->grab().toImage();
    picture.save(KavroTest::OutputDir(QStringLiteral("editing")) + QStringLiteral("/turnout_flipped.png"));
    const QPoint flipped = branchPixel();
    ASSERT_TRUE(picture.rect().contains(flipped));
    int drawn = 0;
    for (int y = flipped.y() - 2; y <= flipped.y() + 2; ++y)
        for (int x = flipped.x() - 2; x <= flipped.x() + 2; ++x)
            drawn += QColor(picture.pixel(x, y)) != QColor(Qt::white);
    EXPECT_GT(drawn, 0) << "the branch is drawn where it now lies";
}

// A turnout laid from its diverging end keeps that end as joint 0 while it is edited; the plan file holds
// it points first (anchor 2) and the plan opened again has each of its three ends where it was.
TEST_F(TPartInsertionSessionTest, ATurnoutLaidFromItsDivergingEndIsSavedPointsFirst)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    SelectH0(main);
    Click(main, "Turnout right 15", "SB_RightArrowCurve");
    TRailway &plan = main.Railway();
    ASSERT_EQ(plan.RailCount(), 1);
    const auto *laid = dynamic_cast<const TStraightArrowRail *>(&plan.ReadRail(0));
    ASSERT_NE(laid, nullptr);
    ASSERT_EQ(laid->Anchor, 1) << "laid from its diverging end";
    const TJunctionPoint points = laid->Joints.at(size_t(laid->PointsJoint()));
    const TJunctionPoint straight = laid->Joints.at(size_t(laid->StraightEndJoint()));
    const TJunctionPoint diverging = laid->Joints.at(size_t(laid->DivergingEndJoint()));
    EXPECT_EQ(laid->DivergingEndJoint(), 0);
    SavePlanAs(main, QStringLiteral("turnout_from_branch.olph"));
    EXPECT_TRUE(TextOf(plan).contains(QStringLiteral("TStraightArrowRail|Turnout right 15|H0-WR|2|")))
        << qPrintable(TextOf(plan));

    TForm_Main &again = QuitAndOpen(main, QStringLiteral("turnout_from_branch.olph"), QSize(1280, 900));
    ASSERT_EQ(again.Railway().RailCount(), 1);
    const auto *opened = dynamic_cast<const TStraightArrowRail *>(&again.Railway().ReadRail(0));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Anchor, 2);
    EXPECT_EQ(opened->GetCurveDirection(), 0) << "still a right-hand turnout";
    for (const auto &[was, joint] : {std::pair{points, opened->PointsJoint()}, {straight, opened->StraightEndJoint()},
                                     {diverging, opened->DivergingEndJoint()}}) {
        const TJunctionPoint &now = opened->Joints.at(size_t(joint));
        EXPECT_NEAR(now.X, was.X, 1e-3) << joint;
        EXPECT_NEAR(now.Y, was.Y, 1e-3) << joint;
        EXPECT_NEAR(std::remainder(now.Direction - was.Direction, 360), 0, 1e-3) << joint;
    }
}

// A turnout whose library part offers signals to choose from opens the accessory chooser as soon as it is
// laid, while View > "show accessories" is checked: the choice goes into the insertion's one undo step and
// the part keeps it for the next time. Unchecked, or for a part without choices, no chooser opens.
TEST_F(TPartInsertionSessionTest, TheAccessoryChooserOpensAfterAnInsertionWhenAsked)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    // The chooser is made at start-up as the program makes it.
    std::unique_ptr<QWidget> made = MakeStartupWindow(QStringLiteral("Form_Accessories"));
    auto *chooser = qobject_cast<TForm_Accessories *>(made.get());
    ASSERT_NE(chooser, nullptr);
    SelectH0(main);
    TRailway &plan = main.Railway();
    TLibraryModel &model = TrackLibraries();
    TRail *turnout = nullptr;
    for (const auto &part : model.LibraryParts)
        if (part->Name == QLatin1String("Turnout right 15"))
            turnout = part.get();
    ASSERT_NE(turnout, nullptr);
    const auto signal = [](const char *name, bool enabled) {
        TRailAccessory head;
        head.Name = QString::fromLatin1(name);
        head.Fixed = 0;
        head.Enabled = enabled;
        head.Exclusive = 1;
        head.OptionGroup = 1;
        head.Points = {{-30, 20}};
        return head;
    };
    turnout->AddAccessoryGroup(signal("Home signal", true), false);
    turnout->AddAccessoryGroup(signal("Shunting signal", false), false);
    QAction *always = main.Action(QStringLiteral("ShowAccessories1"));
    ASSERT_TRUE(always->isChecked()) << "checked at start";

    Click(main, "Turnout right 15", "SB_RightArrowBoth");
    ASSERT_EQ(plan.RailCount(), 1);
    const int32_t undoTop = plan.UndoTop();
    ASSERT_TRUE(chooser->isVisible()) << "the chooser opens after the insertion";
    EXPECT_EQ(chooser->windowModality(), Qt::ApplicationModal);
    QListWidget *list = chooser->List();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Home signal"));
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked) << "one signal of the option group";
    // The picture: the main window with the chooser where it opened.
    main.PaintBox()->repaint();
    QApplication::processEvents();
    QPixmap picture = main.grab();
    {
        QPainter painter(&picture);
        const QPoint at = main.mapFromGlobal(chooser->mapToGlobal(QPoint(0, 0)));
        const QPixmap dialog = chooser->grab();
        const QPoint inside(std::clamp(at.x(), 0, std::max(0, picture.width() - dialog.width())),
                            std::clamp(at.y(), 0, std::max(0, picture.height() - dialog.height())));
        painter.drawPixmap(inside, dialog);
    }
    EXPECT_TRUE(picture.save(KavroTest::OutputDir(QStringLiteral("figures")) +
                             QStringLiteral("/accessory_after_insert.png")));
    LeftClick(chooser->findChild<QPushButton *>(QStringLiteral("B_OK")));
    QApplication::processEvents();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(plan.UndoTop(), undoTop) << "no step of its own";
    EXPECT_EQ(plan.ReadRail(0).GetAccessoryGroup(0)[0].Enabled, 0);
    EXPECT_EQ(plan.ReadRail(0).GetAccessoryGroup(1)[0].Enabled, 1);
    ASSERT_TRUE(plan.Undo());
    EXPECT_EQ(plan.RailCount(), 0);
    ASSERT_TRUE(plan.Redo());
    ASSERT_EQ(plan.RailCount(), 1);
    EXPECT_EQ(plan.ReadRail(0).GetAccessoryGroup(1)[0].Enabled, 1) << "the insertion's step holds the choice";

    // Without choices, or with the menu item unchecked, nothing opens; the part starts from the last choice.
    Click(main, "Straight 188");
    EXPECT_FALSE(chooser->isVisible());
    always->trigger();
    ASSERT_FALSE(always->isChecked());
    EXPECT_FALSE(chooser->findChild<QCheckBox *>(QStringLiteral("CB_AlwaysShow1"))->isChecked());
    Click(main, "Turnout right 15", "SB_RightArrowBoth");
    EXPECT_FALSE(chooser->isVisible());
    ASSERT_EQ(plan.RailCount(), 3);
    EXPECT_EQ(plan.ReadRail(2).GetAccessoryGroup(0)[0].Enabled, 0);
    EXPECT_EQ(plan.ReadRail(2).GetAccessoryGroup(1)[0].Enabled, 1);
}

// The chooser's buttons take the size of the part buttons within 25 to 75 pixels, their glyphs 2 less.
TEST(DirectionChooserWindow, ButtonSizeFollowsThePartButtonsWithinLimits)
{
    TForm_ChoiceDir chooser;
    struct Case {
        int size, button, glyph;
    };
    for (const Case &c : {Case{10, 25, 23}, Case{40, 40, 38}, Case{100, 75, 73}}) {
        SCOPED_TRACE(c.size);
        chooser.ApplyVectorIcons(c.size);
        for (const TChooserButton &def : ChooserButtons()) {
            QToolButton *button = chooser.Button(QString::fromLatin1(def.Name));
            ASSERT_NE(button, nullptr) << def.Name;
            EXPECT_EQ(button->width(), c.button);
            EXPECT_EQ(button->iconSize(), QSize(c.glyph, c.glyph)) << def.Name << ": every button has its icon";
            EXPECT_EQ(button->parentWidget(), chooser.Panel(def.Panel));
        }
    }
}

// A buffer stop deleted from the end of a siding leaves that end free: it becomes the active end, so the
// next part button lays its part there instead of saying that there is no free end.
TEST_F(TPartInsertionSessionTest, TheEndADeletedPieceLeavesFreeIsWhereTheNextPartGoes)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    SelectH0(main);
    TRailway &plan = main.Railway();
    // A straight with a buffer stop at each end: no free end is left, the last piece is the second stop.
    Click(main, "Straight");
    Click(main, "Buffer stop");
    Click(main, "Buffer stop");
    ASSERT_EQ(plan.RailCount(), 3);
    const TRail *straight = &plan.ReadRail(0);
    const TRail *firstStop = &plan.ReadRail(1);
    ASSERT_EQ(straight->Joints[1].Neighbour, firstStop);
    main.ZoomToFit1_dntr_Click();
    QApplication::processEvents();

    // The first stop clicked and deleted as a user does it.
    const TCoord middle = firstStop->GetCenter();
    const TPoint at = main.View().PlanToScreen(middle.X, middle.Y);
    const QPointF pixel(at.X, at.Y);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, pixel, main.PaintBox()->mapToGlobal(pixel), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(main.PaintBox(), &event);
    }
    QApplication::processEvents();
    ASSERT_EQ(plan.SelectedRailCount(), 1);
    ASSERT_TRUE(plan.ReadRail(1).Selected);
    main.Action(QStringLiteral("EditDelete"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(plan.RailCount(), 2);
    EXPECT_FALSE(main.StatusText(1).isEmpty()) << "the status bar shows the active free end";

    Box.Shown.clear();
    Click(main, "Straight");
    EXPECT_TRUE(Box.Shown.empty()) << (Box.Shown.empty() ? std::string() : Box.LastMessage().toStdString());
    ASSERT_EQ(plan.RailCount(), 3);
    EXPECT_EQ(plan.ReadRail(2).Joints[0].Neighbour, &plan.ReadRail(0)) << "laid at the freed end";
}

// Three straights laid with the part button and nothing selected: each Delete key press on the plan view
// removes the last piece and makes the end that held it active, so three presses remove the run backwards.
// Undo brings the run back piece by piece.
TEST_F(TPartInsertionSessionTest, DeletePressesRemoveARunOfPiecesBackwards)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    SelectH0(main);
    TRailway &plan = main.Railway();
    for (int i = 0; i < 3; ++i)
        Click(main, "Straight");
    ASSERT_EQ(plan.RailCount(), 3);
    ASSERT_EQ(plan.SelectedRailCount(), 0);
    std::vector<TCoord> starts; // joint 0 of each piece, where it met its predecessor
    for (int32_t i = 0; i < 3; ++i)
        starts.push_back(TCoord{plan.ReadRail(i).Joints[0].X, plan.ReadRail(i).Joints[0].Y});
    const QString laid = TextOf(plan);
    main.PaintBox()->setFocus();
    for (int32_t left = 2; left >= 0; --left) {
        SCOPED_TRACE(left);
        KeyClick(main.PaintBox(), Qt::Key_Delete);
        QApplication::processEvents();
        ASSERT_EQ(plan.RailCount(), left);
        if (left == 0)
            break;
        TJunctionPoint active;
        ASSERT_GE(plan.CurrentFreePoint(), 0);
        plan.GetCurrentFreePoint(active);
        EXPECT_EQ(active.Owner, &plan.ReadRail(left - 1)) << "the predecessor's end is active";
        EXPECT_NEAR(active.X, starts[size_t(left)].X, 0.01);
        EXPECT_NEAR(active.Y, starts[size_t(left)].Y, 0.01);
    }
    for (int i = 0; i < 3; ++i)
        main.Action(QStringLiteral("EditUndo"))->trigger();
    EXPECT_EQ(plan.RailCount(), 3);
    EXPECT_EQ(TextOf(plan), laid);
}

// Straights laid one after the other with the part button, Space and the repeat command run past the edge of
// the view: the view follows, so that the active free end lies inside the plan view after each piece, at
// the zoom the user chose. The view does not move while the end stays well inside.
TEST_F(TPartInsertionSessionTest, TheViewFollowsTheActiveFreeEndPastTheEdge)
{
    TForm_Main &main = StartProgram(QSize(1100, 800));
    SelectH0(main);
    TRailway &plan = main.Railway();
    Click(main, "Straight");
    ASSERT_EQ(plan.RailCount(), 1);
    const TPlanViewWidget &box = *main.PaintBox();
    // Zoom 0.5 with the free end in the middle of the view.
    TJunctionPoint first;
    plan.GetCurrentFreePoint(first);
    main.ScrollableView().Zoom = 0.5;
    main.ScrollableView().OffsetX = int32_t(box.width() - first.X);
    main.ScrollableView().OffsetY = int32_t(box.height() - first.Y);
    main.ViewChanged();
    QApplication::processEvents();
    const auto endOnScreen = [&] {
        TJunctionPoint end;
        plan.GetCurrentFreePoint(end);
        return main.View().PlanToScreen(end.X, end.Y);
    };
    const auto inside = [&](const TPoint &at) {
        return at.X >= 0 && at.X < box.width() && at.Y >= 0 && at.Y < box.height();
    };
    int moves = 0, stays = 0;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const TPlanView before = main.View();
        if (i % 3 == 0) {
            Click(main, "Straight");
        } else if (i % 3 == 1) {
            main.PaintBox()->setFocus();
            KeyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main, Qt::Key_Space, QStringLiteral(" "));
            QApplication::processEvents();
        } else {
            main.Action(QStringLiteral("EditRepeatLastRail"))->trigger();
            QApplication::processEvents();
        }
        ASSERT_EQ(plan.RailCount(), i + 2);
        EXPECT_TRUE(inside(endOnScreen())) << "the free end at " << endOnScreen().X << ", " << endOnScreen().Y;
        EXPECT_EQ(main.View().Zoom, 0.5);
        // Where the new end would lie in the view as it was.
        TJunctionPoint end;
        plan.GetCurrentFreePoint(end);
        const TPoint unmoved = before.PlanToScreen(end.X, end.Y);
        const bool moved = main.View().OffsetX != before.OffsetX || main.View().OffsetY != before.OffsetY;
        if (unmoved.X > box.width() / 5 && unmoved.X < box.width() * 4 / 5 && unmoved.Y > box.height() / 5 &&
            unmoved.Y < box.height() * 4 / 5) {
            EXPECT_FALSE(moved) << "a free end well inside the view leaves it where it is";
            ++stays;
        }
        if (!inside(unmoved)) {
            EXPECT_TRUE(moved) << "a free end past the edge moves the view";
        }
        moves += moved;
    }
    EXPECT_GT(stays, 0) << "some straights end well inside the view";
    EXPECT_GT(moves, 0) << "twelve straights run past the edge of the view";
}

// Light pixels of the plan view that lie within the road band on their row: the road's markings.
int MarkingPixels(const QImage &view)
{
    const auto isBand = [](QRgb p) {
        return std::abs(qRed(p) - 80) <= 8 && std::abs(qGreen(p) - 80) <= 8 && std::abs(qBlue(p) - 96) <= 8;
    };
    int marked = 0;
    for (int y = 0; y < view.height(); ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < view.width(); ++x)
            if (isBand(view.pixel(x, y))) {
                first = first < 0 ? x : first;
                last = x;
            }
        for (int x = first + 1; first >= 0 && x < last; ++x) {
            const QRgb p = view.pixel(x, y);
            marked += qRed(p) >= 200 && qGreen(p) >= 200 && qBlue(p) >= 200 ? 1 : 0;
        }
    }
    return marked;
}

// The white solids the 3D scene of the plan gives a piece: its markings.
int WhiteSolidsOf(TSceneObject &object, const TRail *piece)
{
    int count = 0;
    const auto *solid = dynamic_cast<const TSceneRevolutionSolid *>(&object);
    if (solid && PieceOfTag(solid->TagObject) == piece && solid->Mat().Front.Diffuse == QVector4D(1, 1, 1, 1))
        ++count;
    for (int i = 0; i < object.ChildCount(); ++i)
        count += WhiteSolidsOf(*object.Child(i), piece);
    return count;
}

// A curve of the shipped road library, laid either way from the chooser, shows its dashed centre line and
// its edge lines as the library draws them, in the plan view and in the 3D scene.
TEST_F(TPartInsertionSessionTest, ARoadCurveKeepsItsMarkingsLaidEitherWay)
{
    const struct {
        const char *Part;
        const char *Choice;
    } cases[] = {{"Road curve 300", "SB_ToLeft"}, {"Road curve 300", "SB_ToRight"}, {"Road curve 450", "SB_ToLeft"},
                 {"Road curve 450", "SB_ToRight"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Part) + " " + c.Choice);
        TForm_Main &main = StartProgram(QSize(1280, 900));
        SelectShippedLibrary(QStringLiteral("kavro_roads.lib"));
        Click(main, c.Part, c.Choice);
        TRailway &plan = main.Railway();
        ASSERT_EQ(plan.RailCount(), 1);
        const auto *curve = dynamic_cast<const TCurvedPath *>(&plan.ReadRail(0));
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->Hand, std::string(c.Choice) == "SB_ToLeft" ? 1 : 0);

        main.Action(QStringLiteral("ZoomToFit1_dntr_"))->trigger();
        main.PaintBox()->repaint();
        QApplication::processEvents();
        const QImage view = main.PaintBox()->grab().toImage();
        view.save(KavroTest::OutputDir(QStringLiteral("editing")) + QStringLiteral("/road curve ") +
                  QString::fromLatin1(c.Part).right(3) + QLatin1Char(' ') + QString::fromLatin1(c.Choice) +
                  QStringLiteral(".png"));
        EXPECT_GT(MarkingPixels(view), 200) << "the centre line and the edge lines show on the band";

        TScene3DObjects scene;
        CreateScene3DObjects(scene);
        TTerrain terrain;
        TScene3DBuildInput input;
        const TBuild3DContext context = ViewerBuildContext(false);
        input.Context = &context;
        Build3DScene(plan, scene, terrain, input);
        // Two edge lines and the dashes of the centre line.
        EXPECT_GT(WhiteSolidsOf(*scene.Root, curve), 2);
        Program.reset();
    }
}

} // namespace PartInsertionSessionTest
