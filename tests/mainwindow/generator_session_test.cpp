// The Tools menu's easement and helix on the program's own main window with the H0 library: the dialogs
// are filled and confirmed as a user does, each result is one undo step, and pictures of the easement
// between a straight and a curve and of the helix dialog with its diagram go to the test output.
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "session_fixture.h"
#include "tests/pushed_undo.h"
#include "editing/editor.h"
#include "foundation/settings_rec.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "mainwindow/ui/easement_dialog.h"
#include "mainwindow/ui/generator_wiring.h"
#include "mainwindow/ui/helix_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "tests/test_support.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace GeneratorSessionTest {

using namespace CommandsTest;

class TGeneratorSessionTest : public TProgramSessionTest {
protected:
    static const TRail *SelectH0(const QString &partName)
    {
        TLibraryModel &model = TrackLibraries();
        for (int32_t i = 0; i < int32_t(model.Libraries.size()); ++i)
            if (model.Libraries[size_t(i)].Path.endsWith(QStringLiteral("kavro_h0.lib"))) {
                model.SelectLibrary(i, false);
                break;
            }
        for (const auto &part : model.LibraryParts)
            if (part->Name == partName)
                return part.get();
        return nullptr;
    }
    // The user works in millimetres.
    static void Millimetres()
    {
        Settings.UnitsMm = true;
        ApplyUnitFactor();
    }
    static QString OutputFile(const char *name)
    {
        return KavroTest::OutputDir(QStringLiteral("editing")) + QLatin1Char('/') + QString::fromLatin1(name);
    }
    static void Picture(TForm_Main &main, const char *name)
    {
        main.ZoomToFit1_dntr_Click();
        main.PaintBox()->repaint();
        QApplication::processEvents();
        main.grab().save(OutputFile(name));
    }
    // A straight from (0, 0) to (200, 0) whose end is the current free joint.
    static void StraightWithFreeEnd(TRailway &plan, const TRail &like)
    {
        TJunctionPoint a;
        plan.AddRail(std::make_unique<TStraightRail>("Straight", "S", like.Metrics, a, 200, false));
        plan.PushUndo();
        TJunctionPoints ends;
        plan.GetFreeEnds(TFreeEndFilter::All, ends);
        for (int32_t i = 0; i < int32_t(ends.size()); ++i)
            if (std::abs(ends[size_t(i)].X - 200) < 0.01)
                plan.SetCurrentFreePointIndex(i);
    }
};

TEST_F(TGeneratorSessionTest, EasementBetweenAStraightAndACurve)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    Millimetres();
    const TRail *flex = SelectH0(QStringLiteral("Flexible track"));
    ASSERT_NE(flex, nullptr);
    TRailway &plan = main.Railway();
    StraightWithFreeEnd(plan, *flex);
    const int32_t undoBefore = plan.UndoTop();
    auto *dialog = EasementDialog(main);
    ASSERT_NE(dialog, nullptr);
    bool filled = false;
    QTimer::singleShot(0, dialog, [&] {
        filled = dialog->isVisible() && dialog->CB_TransitionType->currentIndex() == 0 &&
                 dialog->CB_FlexTrack_dntr_->currentText().startsWith(QStringLiteral("Flexible track"));
        dialog->E_R1_dntr_->setText(QStringLiteral("500"));
        dialog->E_Angle_dntr_->setText(QStringLiteral("30"));
        dialog->RB_ToRight->setChecked(true);
        dialog->B_Create->click();
    });
    EXPECT_EQ(main.Action(QStringLiteral("Easement_dntr_"))->text(), QStringLiteral("Easement..."));
    main.Action(QStringLiteral("Easement_dntr_"))->trigger();
    EXPECT_TRUE(filled) << "the dialog opens on the free end of a straight with the flexible track chosen";
    ASSERT_EQ(plan.RailCount(), 2);
    EXPECT_EQ(plan.UndoTop(), undoBefore + 1);
    // The circular curve goes on at the easement's end: it continues it without a kink.
    TJunctionPoint end;
    TJunctionPoints ends;
    plan.GetFreeEnds(TFreeEndFilter::All, ends);
    for (const TJunctionPoint &e : ends)
        if (e.Owner == &plan.ReadRail(1))
            end = e;
    ASSERT_EQ(end.Owner, &plan.ReadRail(1));
    EXPECT_NEAR(end.Direction, 30, 0.01);
    PushedUndo(plan, plan.AddRail(std::make_unique<TCurvedRail>("Curve", "C", flex->Metrics, end, 500, 60, 0, true)));
    plan.ReconnectAll(true);
    Picture(main, "easement_straight_to_curve.png");
    ASSERT_TRUE(plan.Undo());
    ASSERT_TRUE(plan.Undo());
    EXPECT_EQ(plan.RailCount(), 1);
}

TEST_F(TGeneratorSessionTest, HelixDialogShowsItsReadoutsAndBuilds)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    Millimetres();
    const TRail *curve = SelectH0(QStringLiteral("Curve R2 30"));
    ASSERT_NE(curve, nullptr);
    TRailway &plan = main.Railway();
    StraightWithFreeEnd(plan, *curve);
    const int32_t undoBefore = plan.UndoTop();
    auto *dialog = HelixDialog(main);
    ASSERT_NE(dialog, nullptr);
    QString grade, perTurn;
    QTimer::singleShot(0, dialog, [&] {
        const int item = dialog->CB_HelixTrack_dntr_->findText(QStringLiteral("Curve R2 30"), Qt::MatchStartsWith);
        dialog->CB_HelixTrack_dntr_->setCurrentIndex(item);
        dialog->E_Turns_dntr_->setText(QStringLiteral("1"));
        dialog->CB_TurnFrac_dntr_->setCurrentIndex(2);
        dialog->E_Height_dntr_->setText(QStringLiteral("95"));
        dialog->CB_AfterHelixCreationSelection->setCurrentIndex(1);
        QApplication::processEvents();
        grade = dialog->L_G_dntr_->text();
        perTurn = dialog->L_HpT_dntr_->text();
        dialog->grab().save(OutputFile("helix_dialog.png"));
        dialog->B_Create_dntr_->click();
    });
    main.Action(QStringLiteral("Helix_dntr_"))->trigger();
    // 95 mm over 1.5 turns of radius 421.88: 3.98 m of track, 2.4 %; 63.3 mm a turn.
    EXPECT_EQ(grade, QStringLiteral("2.4 %"));
    EXPECT_EQ(perTurn, QStringLiteral("63.3 mm"));
    ASSERT_EQ(plan.RailCount(), 1 + 18);
    EXPECT_EQ(plan.UndoTop(), undoBefore + 1);
    EXPECT_NEAR(plan.ReadRail(18).Joints[1].Z, 95, 1e-3);
    EXPECT_TRUE(main.Action(QStringLiteral("ShowTrackHeights1"))->isChecked());
    Picture(main, "helix_plan.png");
    ASSERT_TRUE(plan.Undo());
    EXPECT_EQ(plan.RailCount(), 1);
}

// A refused entry names the box to correct: after the message the dialog's focus is there, whichever box
// had it before.
TEST_F(TGeneratorSessionTest, RefusedEntriesPutTheFocusOnTheBoxToCorrect)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    Millimetres();
    const TRail *flex = SelectH0(QStringLiteral("Flexible track"));
    ASSERT_NE(flex, nullptr);
    TRailway &plan = main.Railway();
    StraightWithFreeEnd(plan, *flex);

    enum TEasementBox { TransitionBox, RadiusBox, AngleBox };
    const struct {
        int Transition;
        const char *Radius, *Angle;
        TEasementBox Focus;
    } easements[] = {
        {-1, "500", "30", TransitionBox}, {0, "", "30", RadiusBox}, {0, "wide", "30", RadiusBox},
        {0, "500", "", AngleBox},         {0, "500", "steep", AngleBox},
    };
    auto *easement = EasementDialog(main);
    ASSERT_NE(easement, nullptr);
    for (const auto &c : easements) {
        QWidget *focused = nullptr;
        QTimer::singleShot(0, easement, [&] {
            easement->CB_TransitionType->setCurrentIndex(c.Transition);
            easement->E_R1_dntr_->setText(QString::fromLatin1(c.Radius));
            easement->E_Angle_dntr_->setText(QString::fromLatin1(c.Angle));
            easement->RB_ToRight->setFocus();
            easement->B_Create->click();
            focused = easement->focusWidget();
            easement->B_Cancel_dntr_->click();
        });
        Box.Shown.clear();
        main.Action(QStringLiteral("Easement_dntr_"))->trigger();
        EXPECT_EQ(Box.Shown.size(), 1u) << c.Radius << " " << c.Angle;
        const QWidget *boxes[] = {easement->CB_TransitionType, easement->E_R1_dntr_, easement->E_Angle_dntr_};
        EXPECT_EQ(focused, boxes[c.Focus]) << c.Radius << " " << c.Angle;
    }

    // On flexible track the radius is the user's to enter.
    const struct {
        const char *Turns, *Radius, *Height;
        QLineEdit *TForm_Helix::*Focus;
    } helices[] = {
        {"", "420", "95", &TForm_Helix::E_Turns_dntr_},
        {"-1", "420", "95", &TForm_Helix::E_Turns_dntr_},
        {"1", "", "95", &TForm_Helix::E_Radius_dntr_},
        {"1", "420", "", &TForm_Helix::E_Height_dntr_},
        {"1", "420", "0", &TForm_Helix::E_Height_dntr_},
    };
    auto *helix = HelixDialog(main);
    ASSERT_NE(helix, nullptr);
    for (const auto &c : helices) {
        QWidget *focused = nullptr;
        QTimer::singleShot(0, helix, [&] {
            const int item = helix->CB_HelixTrack_dntr_->findText(QStringLiteral("Flexible track"), Qt::MatchStartsWith);
            helix->CB_HelixTrack_dntr_->setCurrentIndex(item);
            helix->E_Turns_dntr_->setText(QString::fromLatin1(c.Turns));
            helix->E_Radius_dntr_->setText(QString::fromLatin1(c.Radius));
            helix->E_Height_dntr_->setText(QString::fromLatin1(c.Height));
            helix->CB_Direction_dntr_->setFocus();
            helix->B_Create_dntr_->click();
            focused = helix->focusWidget();
            helix->B_Cancel_dntr_->click();
        });
        Box.Shown.clear();
        main.Action(QStringLiteral("Helix_dntr_"))->trigger();
        EXPECT_EQ(Box.Shown.size(), 1u) << c.Turns << " " << c.Radius << " " << c.Height;
        EXPECT_EQ(focused, helix->*c.Focus) << c.Turns << " " << c.Radius << " " << c.Height;
    }
    EXPECT_EQ(plan.RailCount(), 1);
}

} // namespace GeneratorSessionTest
