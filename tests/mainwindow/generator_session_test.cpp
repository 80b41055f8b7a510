// The Tools menu's easement and helix on the program's own main window with the H0 library: the dialogs
// are filled and confirmed as a user does, each result is one undo step, and pictures of the easement
// between a straight and a curve and of the helix dialog with its diagram go to the test output.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "session_fixture.h"
#include "test_language.h"
#include "foundation/ui/language_menu.h"
#include "foundation/ui/window_texts.h"
#include "tests/pushed_undo.h"
#include "editing/editor.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "mainwindow/ui/easement_dialog.h"
#include "mainwindow/ui/generator_wiring.h"
#include "mainwindow/ui/helix_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/parallel_route_dialog.h"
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
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        for (const auto &part : TrackLibraries().LibraryParts)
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
    // The program in millimetres with the H0 part of that name chosen (`part`, none when missing) and a
    // straight of its kind whose end is the current free joint.
    TForm_Main &StartOnAFreeEnd(const char *partName, const TRail *&part)
    {
        TForm_Main &main = StartProgram(QSize(1280, 900));
        Millimetres();
        part = SelectH0(QString::fromLatin1(partName));
        if (part)
            StraightWithFreeEnd(main.Railway(), *part);
        return main;
    }
    // A straight from (0, 0) to (200, 0) whose end is the current free joint.
    static void StraightWithFreeEnd(TRailway &plan, const TRail &like) { LayStraightEndingAt200(plan, like.Metrics); }
};

TEST_F(TGeneratorSessionTest, EasementBetweenAStraightAndACurve)
{
    const TRail *flex = nullptr;
    TForm_Main &main = StartOnAFreeEnd("Flexible track", flex);
    ASSERT_NE(flex, nullptr);
    TRailway &plan = main.Railway();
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
    const TRail *curve = nullptr;
    TForm_Main &main = StartOnAFreeEnd("Curve R2 30", curve);
    ASSERT_NE(curve, nullptr);
    TRailway &plan = main.Railway();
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

// The helix dialog names its radius, height, direction, supports and gradient with the captions the
// easement, properties, start-point, rotation and settings windows and the Edit menu carry, so they follow
// a language chosen from the Language menu; each showing starts clockwise with arch supports.
TEST_F(TGeneratorSessionTest, HelixDialogTakesItsCaptionsFromTheOtherWindowsInTheChosenLanguage)
{
    const TRail *curve = nullptr;
    TForm_Main &main = StartOnAFreeEnd("Curve R2 30", curve);
    ASSERT_NE(curve, nullptr);
    // The language's texts and font reach the windows as after start-up; later tests get back what they had.
    const MainWindowTestLanguage::TInstalledTextAppliers appliers;
    // The windows whose captions the helix dialog repeats, as start-up makes them.
    std::vector<std::unique_ptr<QWidget>> windows;
    for (const char *name : {"Form_Properties", "Form_Rotation", "Form_Settings"})
        windows.push_back(MakeStartupWindow(QString::fromLatin1(name)));
    MainWindowTestLanguage::TTestLanguage language(
        PathOf(QStringLiteral("Langdata")) + QLatin1Char('/'),
        {{"Form_Easement.L_R1.Caption", "Halbmesser:"},
         {"Form_Properties.L_Height.Caption", "Hoehe:"},
         {"Form_ParallelSP.RG_Dir.Caption", " Richtung "},
         {"Form_Rotation.L_Clockwise.Caption", "rechtsherum"},
         {"Form_Rotation.L_CounterClockwise.Caption", "linksherum"},
         {"Form_Main.TrackSupports1.Caption", "&Stuetzen"},
         {"Form_Main.RemoveSupports1.Caption", "Entfernen"},
         {"Form_Main.ArchSupports1.Caption", "Boegen"},
         {"Form_Settings.RB_Slope.Caption", "Steigung"},
         {"$_Off", "aus"}});
    ASSERT_TRUE(language.Written);
    ASSERT_GE(language.Index, 0);
    MainWindowTestLanguage::ChooseLanguage(main.Action(QStringLiteral("Language1"))->menu(), language.Index);

    auto *dialog = HelixDialog(main);
    ASSERT_NE(dialog, nullptr);
    QStringList shown;
    std::vector<int> chosen;
    for (int showing = 0; showing < 2; ++showing) {
        QTimer::singleShot(0, dialog, [&] {
            chosen.push_back(dialog->CB_Direction_dntr_->currentIndex());
            chosen.push_back(dialog->CB_TrackSupports_dntr_->currentIndex());
            shown = {dialog->L_Radius_dntr_->text(),
                     dialog->L_Height_dntr_->text(),
                     dialog->L_Direction_dntr_->text(),
                     dialog->CB_Direction_dntr_->itemText(0),
                     dialog->CB_Direction_dntr_->itemText(1),
                     dialog->L_TrackSupports_dntr_->text(),
                     dialog->CB_TrackSupports_dntr_->itemText(0),
                     dialog->CB_TrackSupports_dntr_->itemText(1),
                     dialog->L_Gradient_dntr_->text()};
            // Choices of this showing that the next one does not keep.
            dialog->CB_Direction_dntr_->setCurrentIndex(1);
            dialog->CB_TrackSupports_dntr_->setCurrentIndex(0);
            dialog->B_Cancel_dntr_->click();
        });
        main.Action(QStringLiteral("Helix_dntr_"))->trigger();
    }
    language.Restore();
    const QStringList expected = {QStringLiteral("Halbmesser:"), QStringLiteral("Hoehe:"),
                                  QStringLiteral("Richtung"),    QStringLiteral("rechtsherum"),
                                  QStringLiteral("linksherum"),  QStringLiteral("Stuetzen:"),
                                  QStringLiteral("Entfernen (aus)"), QStringLiteral("Boegen"),
                                  QStringLiteral("Steigung:")};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(chosen, (std::vector<int>{0, 1, 0, 1}));
}

// A curve cut to an angle with more decimals than a flexible piece keeps, opened from its file: Select
// all tracks, Tools > Parallel route, side A lays the route at once beside the whole curve, OK keeps it
// as one undo step.
TEST_F(TGeneratorSessionTest, ParallelRouteAlongACutCurve)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    Millimetres();
    Host.OpenNames.push_back(KavroTest::FixturePath(QStringLiteral("editing/parallel-route-along-cut-curve.olph")));
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
    TRailway &plan = main.Railway();
    ASSERT_EQ(plan.RailCount(), 1);
    ASSERT_NE(SelectH0(QStringLiteral("Flexible track")), nullptr);
    ChooseFromMenu(main.Action(QStringLiteral("Edit1"))->menu(), main.Action(QStringLiteral("SelectAllTracks1")));
    const int32_t undoBefore = plan.UndoTop();
    int32_t laid = -1;
    QTimer::singleShot(0, &main, [&] {
        auto *dialog = qobject_cast<TForm_ParallelRoute *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const int item = dialog->CB_FlexTrack_dntr_->findText(QStringLiteral("Flexible track"), Qt::MatchStartsWith);
        dialog->CB_FlexTrack_dntr_->setCurrentIndex(item);
        dialog->E_Dist_dntr_->setText(QStringLiteral("50"));
        dialog->SB_A_dntr_->click();
        laid = plan.RailCount() - 1;
        dialog->B_OK_dntr_->click();
    });
    main.Action(QStringLiteral("ParallelRoute_dntr_"))->trigger();
    ASSERT_EQ(laid, 1) << "the 94 mm arc beside the curve is one flexible piece";
    ASSERT_EQ(plan.RailCount(), 2);
    EXPECT_EQ(plan.UndoTop(), undoBefore + 1);
    const TJunctionPoint &end = plan.ReadRail(0).Joints[1], &routeEnd = plan.ReadRail(1).Joints[1];
    EXPECT_NEAR(std::hypot(end.X - routeEnd.X, end.Y - routeEnd.Y), 50, 0.01);
    EXPECT_NEAR(routeEnd.Direction, end.Direction, 1e-3);
}

// The helix dialog first opens on "The whole helix" for after the build, and keeps what the user left in
// it: a radius typed for flexible track is there again at the next opening, after Cancel and after Create.
TEST_F(TGeneratorSessionTest, TheHelixDialogOpensOnTheWholeHelixAndKeepsTheTypedRadius)
{
    const TRail *flex = nullptr;
    TForm_Main &main = StartOnAFreeEnd("Flexible track", flex);
    ASSERT_NE(flex, nullptr);
    TRailway &plan = main.Railway();
    auto *helix = HelixDialog(main);
    ASSERT_NE(helix, nullptr);
    const auto typeInto = [](QLineEdit *box, const char *text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromLatin1(text));
    };
    struct TShown {
        int AfterCreation = -1;
        QString Track, Radius;
        bool RadiusEnabled = false;
    };
    // Opens the dialog through the Tools menu, notes what it shows, lets `step` work in it and returns.
    const auto open = [&](const std::function<void()> &step) {
        TShown shown;
        QTimer waiting;
        waiting.setInterval(1);
        QObject::connect(&waiting, &QTimer::timeout, helix, [&] {
            if (!helix->isVisible())
                return;
            waiting.stop();
            shown = {helix->CB_AfterHelixCreationSelection->currentIndex(), helix->CB_HelixTrack_dntr_->currentText(),
                     helix->E_Radius_dntr_->text(), helix->E_Radius_dntr_->isEnabled()};
            step();
            if (helix->isVisible())
                helix->B_Cancel_dntr_->click();
        });
        waiting.start();
        ChooseFromMenu(main.Action(QStringLiteral("Tools1"))->menu(), main.Action(QStringLiteral("Helix_dntr_")));
        EXPECT_FALSE(waiting.isActive()) << "the dialog showed";
        return shown;
    };

    const TShown first = open([&] {
        helix->CB_HelixTrack_dntr_->setCurrentIndex(
            helix->CB_HelixTrack_dntr_->findText(QStringLiteral("Flexible track"), Qt::MatchStartsWith));
        typeInto(helix->E_Radius_dntr_, "500");
        typeInto(helix->E_Height_dntr_, "60");
    });
    EXPECT_EQ(first.AfterCreation, 1) << "the whole helix";
    EXPECT_EQ(helix->CB_AfterHelixCreationSelection->itemText(1), QStringLiteral("The whole helix"));

    struct Case {
        const char *How;
        bool Create;
    };
    for (const Case &c : {Case{"after Cancel", false}, Case{"after Create", true}}) {
        SCOPED_TRACE(c.How);
        const int32_t pieces = plan.RailCount();
        const TShown again = open([&] {
            if (c.Create)
                helix->B_Create_dntr_->click();
        });
        EXPECT_TRUE(again.Track.startsWith(QStringLiteral("Flexible track"))) << again.Track.toStdString();
        EXPECT_EQ(again.Radius, QStringLiteral("500"));
        EXPECT_TRUE(again.RadiusEnabled);
        EXPECT_EQ(again.AfterCreation, 1);
        if (c.Create) {
            EXPECT_GT(plan.RailCount(), pieces) << "the helix was built";
        }
    }
    // The built helix stays selected, with no active free end: the user picks one first.
    ChooseFromMenu(main.Action(QStringLiteral("Edit1"))->menu(), main.Action(QStringLiteral("NextFreePoint1")));
    const TShown last = open([] {});
    EXPECT_EQ(last.Radius, QStringLiteral("500")) << "the radius outlives the build";
    EXPECT_EQ(last.AfterCreation, 1);
}

// A refused entry names the box to correct: after the message the dialog's focus is there, whichever box
// had it before.
TEST_F(TGeneratorSessionTest, RefusedEntriesPutTheFocusOnTheBoxToCorrect)
{
    const TRail *flex = nullptr;
    TForm_Main &main = StartOnAFreeEnd("Flexible track", flex);
    ASSERT_NE(flex, nullptr);
    TRailway &plan = main.Railway();

    auto *easement = EasementDialog(main);
    auto *helix = HelixDialog(main);
    ASSERT_NE(easement, nullptr);
    ASSERT_NE(helix, nullptr);
    // Each dialog: its menu item, how a case fills its three entries, its create and close buttons, a control
    // the focus starts in, and the boxes a refusal may name.
    struct TDialogUse {
        QDialog *Dialog;
        const char *Item;
        std::function<void(const QString &, const QString &, const QString &)> Fill;
        QPushButton *Create, *Close;
        QWidget *Start;
        std::vector<QWidget *> Boxes;
    };
    const TDialogUse uses[] = {
        {easement, "Easement_dntr_",
         [&](const QString &transition, const QString &radius, const QString &angle) {
             easement->CB_TransitionType->setCurrentIndex(transition.toInt());
             easement->E_R1_dntr_->setText(radius);
             easement->E_Angle_dntr_->setText(angle);
         },
         easement->B_Create, easement->B_Cancel_dntr_, easement->RB_ToRight,
         {easement->CB_TransitionType, easement->E_R1_dntr_, easement->E_Angle_dntr_}},
        // On flexible track the radius is the user's to enter.
        {helix, "Helix_dntr_",
         [&](const QString &turns, const QString &radius, const QString &height) {
             const int item = helix->CB_HelixTrack_dntr_->findText(QStringLiteral("Flexible track"), Qt::MatchStartsWith);
             helix->CB_HelixTrack_dntr_->setCurrentIndex(item);
             helix->E_Turns_dntr_->setText(turns);
             helix->E_Radius_dntr_->setText(radius);
             helix->E_Height_dntr_->setText(height);
         },
         helix->B_Create_dntr_, helix->B_Cancel_dntr_, helix->CB_Direction_dntr_,
         {helix->E_Turns_dntr_, helix->E_Radius_dntr_, helix->E_Height_dntr_}},
    };
    const struct {
        int Use;
        const char *Entries[3];
        int Focus; ///< index into the dialog's boxes
    } cases[] = {
        {0, {"-1", "500", "30"}, 0}, // easement: transition, radius, angle
        {0, {"0", "", "30"}, 1},
        {0, {"0", "wide", "30"}, 1},
        {0, {"0", "500", ""}, 2},
        {0, {"0", "500", "steep"}, 2},
        {1, {"", "420", "95"}, 0}, // helix: turns, radius, height
        {1, {"-1", "420", "95"}, 0},
        {1, {"1", "", "95"}, 1},
        {1, {"1", "420", ""}, 2},
        {1, {"1", "420", "0"}, 2},
    };
    for (const auto &c : cases) {
        const TDialogUse &use = uses[c.Use];
        SCOPED_TRACE(std::string(use.Item) + " " + c.Entries[0] + "|" + c.Entries[1] + "|" + c.Entries[2]);
        QWidget *focused = nullptr;
        QTimer::singleShot(0, use.Dialog, [&] {
            use.Fill(QString::fromLatin1(c.Entries[0]), QString::fromLatin1(c.Entries[1]),
                     QString::fromLatin1(c.Entries[2]));
            use.Start->setFocus();
            use.Create->click();
            focused = use.Dialog->focusWidget();
            use.Close->click();
        });
        Box.Shown.clear();
        main.Action(QString::fromLatin1(use.Item))->trigger();
        EXPECT_EQ(Box.Shown.size(), 1u);
        EXPECT_EQ(focused, use.Boxes[size_t(c.Focus)]);
    }
    EXPECT_EQ(plan.RailCount(), 1);
}

// Every number box of the generator dialogs keeps what is typed, also past what a layout can take (Create
// refuses it then, naming the limit). A helix typed in and created in the plain mode with "no supports"
// keeps its lowest turn on the ground, marks the turn above as a bridge and leaves its raised joints
// without supports.
TEST_F(TGeneratorSessionTest, GeneratorBoxesKeepWhatIsTypedAndTheHelixTakesItsSupportsAndMarks)
{
    const TRail *flex = nullptr;
    TForm_Main &main = StartOnAFreeEnd("Flexible track", flex);
    ASSERT_NE(flex, nullptr);
    TRailway &plan = main.Railway();
    const auto typeInto = [](QLineEdit *box, const char *text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromLatin1(text));
        return box->text();
    };

    auto *helix = HelixDialog(main);
    ASSERT_NE(helix, nullptr);
    QTimer::singleShot(0, helix, [&] {
        helix->CB_HelixTrack_dntr_->setCurrentIndex(
            helix->CB_HelixTrack_dntr_->findText(QStringLiteral("Flexible track"), Qt::MatchStartsWith));
        EXPECT_EQ(typeInto(helix->E_Height_dntr_, "499999999"), QStringLiteral("499999999"));
        EXPECT_EQ(typeInto(helix->E_Height_dntr_, "-499999999"), QStringLiteral("-499999999"));
        EXPECT_EQ(typeInto(helix->E_Radius_dntr_, "9999999"), QStringLiteral("9999999"));
        EXPECT_EQ(typeInto(helix->E_Turns_dntr_, "5000"), QStringLiteral("5000"));
        EXPECT_EQ(typeInto(helix->E_Height_dntr_, "9999.5"), QStringLiteral("9999.5")) << "within the limit";

        helix->CB_HelixTrack_dntr_->setCurrentIndex(
            helix->CB_HelixTrack_dntr_->findText(QStringLiteral("Curve R2 30"), Qt::MatchStartsWith));
        typeInto(helix->E_Turns_dntr_, "2");
        helix->CB_TurnFrac_dntr_->setCurrentIndex(0);
        typeInto(helix->E_Height_dntr_, "120");
        helix->CB_TrackSupports_dntr_->setCurrentIndex(0);
        // The easement below starts from the helix's exit.
        helix->CB_AfterHelixCreationSelection->setCurrentIndex(0);
        helix->B_Create_dntr_->click();
    });
    main.Action(QStringLiteral("Helix_dntr_"))->trigger();
    ASSERT_EQ(plan.RailCount(), 1 + 24);
    for (int32_t i = 1; i <= 24; ++i) {
        SCOPED_TRACE(i);
        const TRail &piece = plan.ReadRail(i);
        const bool lowestTurn = std::min(piece.Joints[0].Z, piece.Joints[1].Z) < 60 - 1e-6;
        for (const TJunctionPoint &j : piece.Joints) {
            EXPECT_EQ(j.Structure, lowestTurn ? 0 : 2);
            EXPECT_EQ(j.Support, j.Z > 0 ? spFloat : spNone);
        }
    }

    auto *easement = EasementDialog(main);
    ASSERT_NE(easement, nullptr);
    QTimer::singleShot(0, easement, [&] {
        EXPECT_EQ(typeInto(easement->E_R1_dntr_, "123456789"), QStringLiteral("123456789"));
        EXPECT_EQ(typeInto(easement->E_Angle_dntr_, "450"), QStringLiteral("450"));
        easement->B_Cancel_dntr_->click();
    });
    main.Action(QStringLiteral("Easement_dntr_"))->trigger();

    // The parallel route along the first straight, in inches.
    Settings.UnitsMm = false;
    ApplyUnitFactor();
    plan.DeselectAll();
    plan.SetRailSelected(0, true);
    bool typed = false;
    QTimer::singleShot(0, &main, [&] {
        auto *route = qobject_cast<TForm_ParallelRoute *>(QApplication::activeModalWidget());
        ASSERT_NE(route, nullptr);
        typed = true;
        EXPECT_EQ(typeInto(route->E_Dist_dntr_, "99999"), QStringLiteral("99999"));
        EXPECT_EQ(typeInto(route->E_Dist_dntr_, "2.5"), QStringLiteral("2.5"));
        route->B_Cancel_dntr_->click();
    });
    main.Action(QStringLiteral("ParallelRoute_dntr_"))->trigger();
    EXPECT_TRUE(typed);
    EXPECT_EQ(plan.RailCount(), 1 + 24);
}

} // namespace GeneratorSessionTest
