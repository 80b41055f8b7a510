// Tools › Parallel route on the program's own main window with the H0 library: the command's refusals, the
// dialog's fields and messages, the route laid at once by a side button and taken away by Cancel, Esc or a
// failing build, and kept by OK as one undo step.
#include <cmath>
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "foundation/language_files.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/parallel_route_dialog.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "session_fixture.h"
#include "tests/layout/railway_fixture.h"
#include "tests/test_support.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace ParallelRouteSessionTest {

using namespace CommandsTest;

class TParallelRouteSessionTest : public TEnglishSessionTest {
protected:
    TForm_Main *Main = nullptr;

    /** Starts the program in English and millimetres with the H0 library current. */
    TForm_Main &Start()
    {
        TForm_Main &main = StartInEnglish(QSize(1280, 900));
        Settings.UnitsMm = true;
        ApplyUnitFactor();
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        Main = &main;
        return main;
    }
    const TRail *Part(const QString &name) const
    {
        for (const auto &part : TrackLibraries().LibraryParts)
            if (part->Name == name)
                return part.get();
        return nullptr;
    }
    /** Lays a straight of 230 mm along +X from the origin and a curve of `radius` and 30° after it (to the
     *  left on the screen with `hand`), selects both and records the step. */
    void StraightAndCurve(double radius, uint8_t hand, TColor colour = clNone)
    {
        TRailway &plan = Main->Railway();
        plan.AddRail(RailwayTest::Straight(0, 0, 0, 230));
        const TJunctionPoint &end = plan.ReadRail(0).Joints[1];
        plan.AddRail(std::make_unique<TCurvedRail>("R", "2", RailwayTest::H0Metrics(), RailwayTest::At(end.X, end.Y, end.Direction),
                                                   radius, 30, hand, false));
        plan.ReconnectAll(false);
        for (int32_t i = 0; i < plan.RailCount(); ++i) {
            plan.GetRail(i)->SetColor(colour);
            plan.SetRailSelected(i, true);
        }
        plan.PushUndo();
        Main->UpdateEditCommands();
    }
    /** Chooses Tools › Parallel route; `inDialog` runs while the dialog is open (none: the command refused). */
    void ChooseParallelRoute(const std::function<void(TForm_ParallelRoute &)> &inDialog)
    {
        WhileModalShown<TForm_ParallelRoute>(
            *Main,
            [&] {
                ChooseFromMenu(Main->Action(QStringLiteral("Tools1"))->menu(),
                               Main->Action(QStringLiteral("ParallelRoute_dntr_")));
            },
            [&](TForm_ParallelRoute &dialog) {
                inDialog(dialog);
                if (dialog.isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    dialog.B_Cancel_dntr_->click();
                }
            });
    }
    static void Type(QLineEdit *box, const QString &keys)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, keys);
    }
    /** Chooses an item of a drop-down list as a user does, with the keyboard. */
    static void Choose(QComboBox *list, int item)
    {
        list->setFocus();
        for (int k = list->count(); k > 0 && list->currentIndex() != item; --k)
            QTest::keyClick(list, list->currentIndex() < item ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(list->currentIndex(), item);
    }
    static QString Pair(const char *first, const char *second)
    {
        return Translate(QString::fromLatin1(first)) + QStringLiteral("\n\n") + Translate(QString::fromLatin1(second));
    }
    /** Returns the joint 0 of the first piece laid after the `source` pieces. */
    const TJunctionPoint &RouteStart(int32_t source) const { return Main->Railway().ReadRail(source).Joints[0]; }
};

// Without a selected piece, with a turnout among the selection or with two separate runs the command only
// says why.
TEST_F(TParallelRouteSessionTest, TheCommandRefusesWhatIsNoSingleRunOfTrack)
{
    TForm_Main &main = Start();
    TRailway &plan = main.Railway();
    const TRail *turnout = Part(QStringLiteral("Turnout left 15"));
    ASSERT_NE(turnout, nullptr);
    plan.AddRail(RailwayTest::Straight(0, 0, 0, 230));
    plan.AddRail(RailwayTest::Straight(600, 0, 0, 230));
    plan.AddRail(turnout->CreateCopy());
    plan.ReconnectAll(false);
    plan.PushUndo();
    const struct {
        const char *Name;
        std::vector<int32_t> Selected;
        QString Message;
    } cases[] = {
        {"nothing selected", {}, Translate(QStringLiteral("$NoSelectedTracksToCompute"))},
        {"two separate runs", {0, 1}, Pair("$ParallelRoute_CannotCreate_1", "$ParallelRoute_CannotCreate_2")},
        {"a turnout", {2}, Pair("$ParallelRoute_CannotCreate_1", "$ParallelRoute_CannotCreate_2")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        plan.DeselectAll();
        for (const int32_t i : c.Selected)
            plan.SetRailSelected(i, true);
        main.UpdateEditCommands();
        Box.Shown.clear();
        bool opened = false;
        ChooseParallelRoute([&](TForm_ParallelRoute &dialog) {
            opened = true;
            dialog.B_Cancel_dntr_->click();
        });
        EXPECT_FALSE(opened);
        EXPECT_EQ(Box.LastMessage(), c.Message);
        EXPECT_FALSE(c.Message.contains(QStringLiteral("Err_Missing"))) << "the language file has the texts";
        EXPECT_EQ(plan.RailCount(), 3);
    }
}

// A library whose only flexible pieces are extendable track and a ramp still has flexible track: the
// command opens its dialog, whose list of tracks to build with is empty and disabled, so a side lays
// nothing; a library without any flexible piece is refused.
TEST_F(TParallelRouteSessionTest, ExtendableTrackAndRampsOpenTheDialogWithNothingToBuildWith)
{
    TForm_Main &main = Start();
    const QString folder = PathOf(QStringLiteral("Lib")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile shipped(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/kavro_h0.lib"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray h0 = shipped.readAll();
    QByteArray noFlex = h0;
    noFlex.replace("LIBNAME=H0 sectional track", "LIBNAME=H0 without flexible track");
    const QByteArray flexLine = "TFlexRail|Flexible track|H0-F900|900|300|0\r\n";
    ASSERT_TRUE(noFlex.contains(flexLine));
    noFlex.replace(flexLine, "");
    ASSERT_TRUE(noFlex.contains("\nTStretchRail|") && noFlex.contains("\nTRampRail|"));
    KavroTest::WriteFileBytes(folder + QStringLiteral("h0_no_flex.lib"), noFlex);
    QByteArray noFlexible = noFlex;
    noFlexible.replace("LIBNAME=H0 without flexible track", "LIBNAME=H0 without flexible pieces");
    for (const char *line : {"\nTStretchRail|", "\nTRampRail|"}) {
        const qsizetype at = noFlexible.indexOf(line);
        ASSERT_GE(at, 0);
        // The record runs to the blank line after it.
        const qsizetype end = noFlexible.indexOf("\r\n\r\n", at);
        ASSERT_GT(end, at);
        noFlexible.remove(at + 1, end + 3 - at);
    }
    KavroTest::WriteFileBytes(folder + QStringLiteral("h0_no_flexible.lib"), noFlexible);
    TLibraryModel &model = TrackLibraries();
    main.LibraryFolder = folder;
    ASSERT_TRUE(model.DiscoverLibraries(folder, QStringLiteral("lib")));
    StraightAndCurve(500, 1);

    const struct {
        const char *File;
        bool Opens;
    } cases[] = {{"h0_no_flex.lib", true}, {"h0_no_flexible.lib", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        SelectShippedLibrary(QString::fromLatin1(c.File));
        ASSERT_TRUE(model.Current() && model.Current()->Path.endsWith(QString::fromLatin1(c.File)));
        Box.Shown.clear();
        bool opened = false;
        ChooseParallelRoute([&](TForm_ParallelRoute &dialog) {
            opened = true;
            EXPECT_EQ(dialog.CB_FlexTrack_dntr_->count(), 0);
            EXPECT_FALSE(dialog.CB_FlexTrack_dntr_->isEnabled());
            Type(dialog.E_Dist_dntr_, QStringLiteral("60"));
            QTest::mouseClick(dialog.SB_A_dntr_, Qt::LeftButton);
            EXPECT_EQ(main.Railway().RailCount(), 2) << "nothing to build with";
            QTest::mouseClick(dialog.B_Cancel_dntr_, Qt::LeftButton);
        });
        EXPECT_EQ(opened, c.Opens);
        if (!c.Opens) {
            EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$NoFlexesInSelectedLibrary")));
        }
        EXPECT_EQ(main.Railway().RailCount(), 2);
    }
}

// The dialog offers the library's flexible tracks, the unit and both sides up. The distance takes digits
// only; a side with no or a wrong distance, or a list changed before a side is chosen, says what is
// missing. A side lays the route at once beside the selection on that side, the other side moves it over,
// the colour list builds it again in the current colour; Cancel and Esc take it away, OK keeps it as one
// undo step.
TEST_F(TParallelRouteSessionTest, ASideLaysTheRouteAtOnceAndOnlyOkKeepsIt)
{
    TForm_Main &main = Start();
    TRailway &plan = main.Railway();
    StraightAndCurve(500, 1, clRed);
    main.TrackColor = clGreen;
    const int32_t undoBefore = plan.UndoTop();
    ChooseParallelRoute([&](TForm_ParallelRoute &dialog) {
        EXPECT_EQ(dialog.CB_FlexTrack_dntr_->currentText(), QStringLiteral("Flexible track (#H0-F900)"));
        EXPECT_EQ(dialog.L_MU_dntr_->text(), QStringLiteral("mm"));
        EXPECT_FALSE(dialog.SB_A_dntr_->isChecked() || dialog.SB_B_dntr_->isChecked());
        EXPECT_EQ(dialog.CB_RouteMode_dntr_->currentIndex(), 0);
        EXPECT_EQ(dialog.CB_RouteColor_dntr_->currentIndex(), 0);

        const struct {
            const char *Typed;
            QString Message;
        } refused[] = {
            {"", Translate(QStringLiteral("$eMissingValues")) + QStringLiteral("\n\n(") +
                     dialog.L_Distance_dntr_->text().chopped(1) + QLatin1Char(')')},
            {"0", FormatDelphi(Translate(QStringLiteral("$eInvalidValue")), {QStringLiteral("\"0\"")})},
        };
        for (const auto &r : refused) {
            SCOPED_TRACE(r.Typed);
            Type(dialog.E_Dist_dntr_, QString::fromLatin1(r.Typed));
            dialog.B_OK_dntr_->setFocus();
            QTest::mouseClick(dialog.SB_A_dntr_, Qt::LeftButton);
            EXPECT_EQ(Box.LastMessage(), r.Message);
            EXPECT_FALSE(dialog.SB_A_dntr_->isChecked()) << "the side is released";
            EXPECT_EQ(dialog.focusWidget(), dialog.E_Dist_dntr_);
            EXPECT_EQ(plan.RailCount(), 2);
        }
        Type(dialog.E_Dist_dntr_, QStringLiteral("6x-0"));
        EXPECT_EQ(dialog.E_Dist_dntr_->text(), QStringLiteral("60"));
        Box.Shown.clear();
        Choose(dialog.CB_RouteColor_dntr_, 1);
        EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$ParallelRoute_SelectSide")) + QStringLiteral("\n\n(A or B)"));
        EXPECT_EQ(plan.RailCount(), 2);
        Choose(dialog.CB_RouteColor_dntr_, 0);

        // Side A lies to the right of the way the chain runs from its open end: above the straight on the screen.
        QTest::mouseClick(dialog.SB_A_dntr_, Qt::LeftButton);
        EXPECT_TRUE(dialog.SB_A_dntr_->isChecked());
        const int32_t laid = plan.RailCount() - 2;
        ASSERT_GE(laid, 1);
        EXPECT_NEAR(RouteStart(2).X, 0, 1e-6);
        EXPECT_NEAR(RouteStart(2).Y, -60, 1e-6);
        EXPECT_EQ(plan.ReadRail(2).Color, clRed) << "coloured as the selection";
        main.ZoomToFit1_dntr_Click();
        main.PaintBox()->repaint();
        main.PaintBox()->grab().save(KavroTest::OutputDir(QStringLiteral("scenario")) + QStringLiteral("/parallel-route-side-a.png"));

        QTest::mouseClick(dialog.SB_B_dntr_, Qt::LeftButton);
        EXPECT_TRUE(dialog.SB_B_dntr_->isChecked());
        EXPECT_FALSE(dialog.SB_A_dntr_->isChecked());
        EXPECT_EQ(plan.RailCount(), 2 + laid);
        EXPECT_NEAR(RouteStart(2).Y, 60, 1e-6);

        Choose(dialog.CB_RouteColor_dntr_, 1);
        EXPECT_EQ(plan.RailCount(), 2 + laid);
        EXPECT_EQ(plan.ReadRail(2).Color, clGreen) << "in the current track colour";
        QTest::mouseClick(dialog.B_Cancel_dntr_, Qt::LeftButton);
    });
    EXPECT_EQ(plan.RailCount(), 2);
    EXPECT_EQ(plan.UndoTop(), undoBefore);

    // Opened again, the lists keep their choice and both sides are up; Esc after a side takes the route away.
    ChooseParallelRoute([&](TForm_ParallelRoute &dialog) {
        EXPECT_EQ(dialog.CB_RouteColor_dntr_->currentIndex(), 1);
        EXPECT_FALSE(dialog.SB_A_dntr_->isChecked() || dialog.SB_B_dntr_->isChecked());
        Type(dialog.E_Dist_dntr_, QStringLiteral("45"));
        QTest::mouseClick(dialog.SB_A_dntr_, Qt::LeftButton);
        EXPECT_GT(plan.RailCount(), 2);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(plan.RailCount(), 2);
    EXPECT_EQ(plan.UndoTop(), undoBefore);

    int32_t kept = 0;
    ChooseParallelRoute([&](TForm_ParallelRoute &dialog) {
        Type(dialog.E_Dist_dntr_, QStringLiteral("45"));
        QTest::mouseClick(dialog.SB_A_dntr_, Qt::LeftButton);
        kept = plan.RailCount();
        // Enter in the distance is OK, the dialog's default button.
        dialog.E_Dist_dntr_->setFocus();
        QTest::keyClick(dialog.E_Dist_dntr_, Qt::Key_Return);
    });
    ASSERT_GT(kept, 2);
    EXPECT_EQ(plan.RailCount(), kept);
    EXPECT_EQ(plan.UndoTop(), undoBefore + 1);
    for (int32_t i = 2; i < kept; ++i)
        EXPECT_EQ(plan.ReadRail(i).KeepHeights, 0) << "the route moves and re-places as any piece";
    ChooseFromMenu(main.Action(QStringLiteral("Edit1"))->menu(), main.Action(QStringLiteral("EditUndo")));
    EXPECT_EQ(plan.RailCount(), 2);
    ChooseFromMenu(main.Action(QStringLiteral("Edit1"))->menu(), main.Action(QStringLiteral("EditRedo")));
    EXPECT_EQ(plan.RailCount(), kept);
}

// In inches the dialog shows the unit and takes the distance in inches.
TEST_F(TParallelRouteSessionTest, TheDistanceIsTypedInTheDisplayUnit)
{
    TForm_Main &main = Start();
    Settings.UnitsMm = false;
    ApplyUnitFactor();
    TRailway &plan = main.Railway();
    StraightAndCurve(500, 1);
    ChooseParallelRoute([&](TForm_ParallelRoute &dialog) {
        EXPECT_EQ(dialog.L_MU_dntr_->text(), QStringLiteral("in"));
        Type(dialog.E_Dist_dntr_, QStringLiteral("2.5"));
        QTest::mouseClick(dialog.SB_B_dntr_, Qt::LeftButton);
        ASSERT_GT(plan.RailCount(), 2);
        EXPECT_NEAR(RouteStart(2).Y, 63.5, 1e-6);
        QTest::mouseClick(dialog.B_OK_dntr_, Qt::LeftButton);
    });
    EXPECT_GT(plan.RailCount(), 2);
}

// A parallel tighter than the track bends (the inner side of a 360 mm curve at 80 mm) says so, leaves nothing
// and releases the side; OK without a side asks for one and the dialog stays; the outer side builds. A source
// curve the track cannot follow at all says so for either side. The close box takes a built route away.
TEST_F(TParallelRouteSessionTest, ABuildThatFailsLeavesNothingAndTheDialogOpen)
{
    TForm_Main &main = Start();
    TRailway &plan = main.Railway();
    StraightAndCurve(360, 1);
    const int32_t undoBefore = plan.UndoTop();
    ChooseParallelRoute([&](TForm_ParallelRoute &dialog) {
        Type(dialog.E_Dist_dntr_, QStringLiteral("80"));
        QTest::mouseClick(dialog.SB_A_dntr_, Qt::LeftButton);
        EXPECT_EQ(Box.LastMessage(), Pair("$ParallelRoute_CannotCreate_1", "$ParallelRoute_CannotCreate_3"));
        EXPECT_EQ(plan.RailCount(), 2);
        EXPECT_FALSE(dialog.SB_A_dntr_->isChecked() || dialog.SB_B_dntr_->isChecked());
        QTest::mouseClick(dialog.B_OK_dntr_, Qt::LeftButton);
        EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$ParallelRoute_SelectSide")) + QStringLiteral("\n\n(A or B)"));
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.SB_B_dntr_, Qt::LeftButton);
        EXPECT_GT(plan.RailCount(), 2);
        dialog.close();
    });
    EXPECT_EQ(plan.RailCount(), 2);
    EXPECT_EQ(plan.UndoTop(), undoBefore);

    plan.Clear();
    plan.PushUndo();
    StraightAndCurve(250, 0);
    ChooseParallelRoute([&](TForm_ParallelRoute &dialog) {
        Type(dialog.E_Dist_dntr_, QStringLiteral("30"));
        for (QToolButton *side : {dialog.SB_A_dntr_, dialog.SB_B_dntr_}) {
            Box.Shown.clear();
            QTest::mouseClick(side, Qt::LeftButton);
            EXPECT_EQ(Box.LastMessage(), Pair("$ParallelRoute_CannotCreate_1", "$ParallelRoute_CannotCreate_4"));
            EXPECT_EQ(plan.RailCount(), 2);
        }
        QTest::mouseClick(dialog.B_OK_dntr_, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << "OK with a failing build stays";
        QTest::mouseClick(dialog.B_Cancel_dntr_, Qt::LeftButton);
    });
    EXPECT_EQ(plan.RailCount(), 2);
}

} // namespace ParallelRouteSessionTest
