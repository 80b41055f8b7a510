// The settings window opened from the main window's menu in a session: what OK changes shows on the
// plan at once, the unit chosen reads in the ruler corner after the program starts again, a click on the
// corner opens the window on the units, and hiding the rulers in print preview lets go of a 1:1 printout
// zoom that no longer fits the sheet.
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "session_fixture.h"
#include "foundation/settings_rec.h"
#include "figures/fig_vcylinder.h"
#include "foundation/ui/settings_window.h"
#include "layout/railway.h"
#include "mainwindow/ui/insert_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/output_commands.h"
#include "mainwindow/ui/parallel_route_dialog.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/print_window.h"
#include "mainwindow/ui/run_controller.h"
#include "mainwindow/status_texts.h"
#include "mainwindow/ui/settings_wiring.h"
#include "mainwindow/ui/start_point_dialog.h"
#include "simulation/ui/train_control_frame.h"
#include "foundation/run_mode.h"
#include "tests/mainwindow/scripted_settings.h"

namespace SettingsSessionTest {

using namespace CommandsTest;

class TSettingsSessionTest : public TProgramSessionTest {
protected:
    std::unique_ptr<QWidget> SettingsForm;
    std::function<void(TForm_Settings &)> Script;
    TSettingsModalRunner PreviousRunner;

    // The settings file lies in the data folder all tests share: each test starts without one and
    // leaves none behind.
    static void RemoveSettingsFile()
    {
        BuildSettingsFileNames();
        QFile::remove(SettingsFileName);
    }
    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        RemoveSettingsFile();
        PreviousRunner = SetSettingsModalRunner(ScriptedSettingsRunner(Script));
    }
    void TearDown() override
    {
        SetSettingsModalRunner(PreviousRunner);
        SettingsForm.reset();
        TProgramSessionTest::TearDown();
        RemoveSettingsFile();
    }
    /** Ends the program of a case before and starts a new one from the built-in settings, none saved. */
    TForm_Main &StartAfresh()
    {
        SettingsForm.reset();
        Program.reset();
        RemoveSettingsFile();
        ResetSettings();
        return StartWithSettings();
    }
    /** Starts the program with its settings window, made after the main window as start-up makes it. */
    TForm_Main &StartWithSettings(QSize size = QSize(1000, 760))
    {
        TForm_Main &main = StartProgram(size);
        SettingsForm = MakeStartupWindow(QStringLiteral("Form_Settings"));
        EXPECT_NE(SettingsForm, nullptr);
        QApplication::processEvents();
        return main;
    }
    /** Opens Settings from the menu; the script runs on the window. */
    void RunSettings(TForm_Main &main, std::function<void(TForm_Settings &)> script)
    {
        Script = std::move(script);
        main.Action(QStringLiteral("Settings1"))->trigger();
        QApplication::processEvents();
        Script = nullptr;
    }
    static QString CornerText(TForm_Main &main)
    {
        return main.findChild<QLabel *>(QStringLiteral("P_Ruler_Corner"))->text();
    }
};

} // namespace SettingsSessionTest

using namespace SettingsSessionTest;

TEST_F(TSettingsSessionTest, WhatOkChangesIsDrawnAtOnce)
{
    TForm_Main &main = StartWithSettings();
    main.Railway().AddRail(RailwayTest::Straight(0, 0, 0, 300));
    main.Railway().PushUndo();
    main.ScrollableView().OffsetX = 100;
    main.ScrollableView().OffsetY = 200;
    main.ViewChanged();
    QApplication::processEvents();
    const QImage before = main.PaintBox()->grab().toImage();
    RunSettings(main, [](TForm_Settings &form) {
        form.CB_Rails->click();
        form.B_OK->click();
    });
    const QImage after = main.PaintBox()->grab().toImage();
    EXPECT_NE(after, before) << "the rails went off: the plan looks different without a zoom";
}

TEST_F(TSettingsSessionTest, TheRulerCornerShowsTheSavedUnitAfterARestart)
{
    TForm_Main &main = StartWithSettings();
    ASSERT_FALSE(Settings.UnitsMm);
    EXPECT_EQ(CornerText(main), QStringLiteral("in"));
    RunSettings(main, [](TForm_Settings &form) {
        form.RB_mm->click();
        form.B_OK->click();
    });
    // The settings window sits below the main window and cannot name its class: it finds the corner by its
    // path "Form_Main.P_Ruler_Corner", as the language files address it. A renamed corner fails here.
    ASSERT_TRUE(Settings.UnitsMm);
    EXPECT_EQ(CornerText(main), QStringLiteral("mm"));

    // A new run starts from the built-in settings and reads the saved ones when its settings window is made.
    SettingsForm.reset();
    Program.reset();
    ResetSettings();
    TForm_Main &again = StartWithSettings();
    ASSERT_TRUE(Settings.UnitsMm);
    EXPECT_EQ(CornerText(again), QStringLiteral("mm"));
}

// A click on the rulers' corner opens the settings window once, on its units section.
TEST_F(TSettingsSessionTest, TheRulerCornerOpensTheSettingsOnTheUnits)
{
    TForm_Main &main = StartWithSettings();
    auto *corner = main.findChild<QLabel *>(QStringLiteral("P_Ruler_Corner"));
    ASSERT_TRUE(corner && corner->isVisible());
    QStringList shown;
    Script = [&shown](TForm_Settings &form) { shown << form.ShownSection(); };
    QTest::mouseClick(corner, Qt::LeftButton);
    QApplication::processEvents();
    Script = nullptr;
    EXPECT_EQ(shown, QStringList{QStringLiteral("TS_Dimensions")});
}

// A distance left in the box of the parallel start point or of the parallel route was typed in the old
// unit: every change of unit (the settings window, the U key on the plan) empties both boxes, so it is never
// taken in the new one, and the free end's read-out follows the new unit; other settings leave the boxes.
TEST_F(TSettingsSessionTest, AChangeOfUnitEmptiesTheParallelDistances)
{
    struct Case {
        const char *name;
        std::function<void(TForm_Main &)> act;
        bool unitChanges;
    };
    const Case cases[] = {
        {"another setting",
         [this](TForm_Main &main) {
             RunSettings(main, [](TForm_Settings &form) {
                 form.CB_Rails->click();
                 form.B_OK->click();
             });
         },
         false},
        {"the settings window's unit",
         [this](TForm_Main &main) {
             RunSettings(main, [](TForm_Settings &form) {
                 (form.RB_mm->isChecked() ? form.RB_in : form.RB_mm)->click();
                 form.B_OK->click();
             });
         },
         true},
        {"the U key on the plan",
         [](TForm_Main &main) {
             main.PaintBox()->setFocus();
             QKeyEvent unitKey(QEvent::KeyPress, Qt::Key_U, Qt::NoModifier, QStringLiteral("u"));
             QApplication::sendEvent(main.PaintBox(), &unitKey);
             QApplication::processEvents();
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TForm_Main &main = StartAfresh();
        TRailway &plan = main.Railway();
        plan.AddRail(RailwayTest::Straight(0, 0, 0, 300));
        plan.PushUndo();
        plan.SetCurrentFreePointIndex(0);
        main.UpdateEditCommands();
        main.ShowFreePointInStatus();
        TForm_ParallelSP *dialog = main.InsertWiring()->ParallelSP();
        ASSERT_NE(dialog, nullptr);
        // Types a distance and closes the dialog from its title bar, which places the point and keeps the text.
        QTimer::singleShot(0, dialog, [dialog] {
            QTest::keyClicks(dialog->E_Dist_dntr_, QStringLiteral("40"));
            dialog->close();
        });
        main.Action(QStringLiteral("ParallelStartPoint1_dntr_"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(dialog->E_Dist_dntr_->text(), QStringLiteral("40"));
        // The same in the parallel route's dialog, opened for the selected straight with flexible track in
        // the current library.
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        plan.SetRailSelected(0, true);
        main.UpdateEditCommands();
        TForm_ParallelRoute *route = nullptr;
        QTimer::singleShot(0, &main, [&route] {
            route = qobject_cast<TForm_ParallelRoute *>(QApplication::activeModalWidget());
            if (!route)
                return;
            QTest::keyClicks(route->E_Dist_dntr_, QStringLiteral("25"));
            QTest::keyClick(route, Qt::Key_Escape);
        });
        main.Action(QStringLiteral("ParallelRoute_dntr_"))->trigger();
        QApplication::processEvents();
        ASSERT_NE(route, nullptr) << "the parallel route's dialog opened";
        ASSERT_EQ(route->E_Dist_dntr_->text(), QStringLiteral("25"));
        plan.DeselectAll();
        // The main window is the active one again once the dialog has gone, as after a user's Esc.
        main.activateWindow();
        QApplication::processEvents();
        const bool mmBefore = Settings.UnitsMm;
        const QString readOutBefore = main.StatusText(1);

        c.act(main);
        EXPECT_EQ(Settings.UnitsMm != mmBefore, c.unitChanges);
        EXPECT_EQ(dialog->E_Dist_dntr_->text().isEmpty(), c.unitChanges);
        EXPECT_EQ(route->E_Dist_dntr_->text().isEmpty(), c.unitChanges);
        TJunctionPoint end;
        plan.GetCurrentFreePoint(end);
        EXPECT_EQ(main.StatusText(1), FreePointText(end, CurrentStatusUnits()));
        EXPECT_EQ(main.StatusText(1) != readOutBefore, c.unitChanges) << main.StatusText(1).toStdString();
    }
}

// The control-point boxes show a circle's picked handle in the unit in force however the unit changes: the
// ruler corner's settings, Tools > Settings... (each while the X box has the keyboard) and the U key on the
// plan. A click on the plan afterwards takes the keyboard from the boxes: an untouched box leaves the circle
// where it was, a typed inch value is taken as the millimetres it was converted to.
TEST_F(TSettingsSessionTest, TheControlPointBoxesFollowEveryChangeOfUnit)
{
    const auto toMillimetres = [](TForm_Settings &form) {
        form.RB_mm->click();
        form.B_OK->click();
    };
    const auto rulerCorner = [&](TForm_Main &main) {
        Script = toMillimetres;
        QTest::mouseClick(main.findChild<QLabel *>(QStringLiteral("P_Ruler_Corner")), Qt::LeftButton);
        QApplication::processEvents();
        Script = nullptr;
    };
    const auto toolsSettings = [&](TForm_Main &main) {
        Script = toMillimetres;
        ChooseFromMenu(main.Action(QStringLiteral("Tools1"))->menu(), main.Action(QStringLiteral("Settings1")));
        Script = nullptr;
    };
    const auto unitKey = [](TForm_Main &main) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_U, Qt::NoModifier, QStringLiteral("u"));
        QApplication::sendEvent(main.PaintBox(), &key);
        QApplication::processEvents();
    };
    struct Case {
        const char *name;
        bool typingInX;    ///< the X box has the keyboard when the unit changes
        const char *typed; ///< typed into the X box first (inches); null: nothing
        std::function<void(TForm_Main &)> act;
        const char *boxes;   ///< "X;Y" after the change
        const char *status;  ///< the status bar's read-out of the point after the change
        double x, y, radius; ///< the circle after the click on the plan
    };
    // The lower-right handle lies at (350, 330) mm: 13.78 and 12.99 in, which read 350.0 and 329.9 mm. 14 in
    // typed for its X, applied when the menu takes the keyboard, makes the right edge 355.6 mm, the left one
    // staying at 170.
    const Case cases[] = {
        {"the ruler corner", true, nullptr, rulerCorner, "350;330", "350.0; 330.0", 260, 240, 90},
        {"Tools > Settings...", true, nullptr, toolsSettings, "350;330", "350.0; 330.0", 260, 240, 90},
        {"the U key on the plan", false, nullptr, unitKey, "350;330", "350.0; 330.0", 260, 240, 90},
        {"Tools > Settings... after 14 typed", true, "14", toolsSettings, "355.6;330", "355.6; 330.0", 262.8, 237.2, 92.8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TForm_Main &main = StartAfresh();
        ASSERT_FALSE(Settings.UnitsMm) << "inches, as a new user starts";
        TRailway &plan = main.Railway();
        plan.AddFigure(std::make_unique<TFigVCylinder>(260, 240, clGreen, 90.0f), true);
        plan.PushUndo();
        main.ResetView();
        main.PaintBox()->PlanChanged();
        QApplication::processEvents();
        const TPlanView &view = main.View();
        const auto pixel = [&view](double x, double y) {
            return QPoint(int(std::lround((x + view.OffsetX) * view.Zoom)), int(std::lround((y + view.OffsetY) * view.Zoom)));
        };
        // Clicks as the window system gives them, the plan view taking the keyboard.
        const auto click = [&main](QPoint at) {
            QTest::mouseClick(main.PaintBox(), Qt::LeftButton, Qt::NoModifier, at);
            QApplication::processEvents();
        };
        click(pixel(260, 240));
        ASSERT_EQ(plan.SingleSelectedFigureIndex(), 0);
        click(pixel(350, 330));
        auto *boxX = main.findChild<QLineEdit *>(QStringLiteral("E_X_dntr_"));
        auto *boxY = main.findChild<QLineEdit *>(QStringLiteral("E_Y_dntr_"));
        ASSERT_TRUE(boxX && boxY && boxX->isVisible());
        ASSERT_EQ(boxX->text() + u';' + boxY->text(), QStringLiteral("13.78;12.99"));
        if (c.typingInX) {
            QTest::mouseClick(boxX, Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), boxX);
        }
        if (c.typed) {
            QTest::keyClick(boxX, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(boxX, QLatin1String(c.typed));
            ASSERT_EQ(boxX->text(), QLatin1String(c.typed));
        }

        c.act(main);
        ASSERT_TRUE(Settings.UnitsMm);
        EXPECT_EQ(boxX->text() + u';' + boxY->text(), QLatin1String(c.boxes)) << "the boxes read millimetres";
        EXPECT_EQ(main.StatusText(1), QLatin1String(c.status));

        click(pixel(600, 100));
        EXPECT_FALSE(boxX->hasFocus());
        const auto &circle = dynamic_cast<const TFigVCylinder &>(plan.ReadFigure(0));
        EXPECT_NEAR(circle.X, c.x, 1e-4);
        EXPECT_NEAR(circle.Y, c.y, 1e-4);
        EXPECT_NEAR(circle.Radius, c.radius, 1e-4);
    }
}

TEST_F(TSettingsSessionTest, HidingTheRulersInPrintPreviewLetsGoOfTheOneToOneZoom)
{
    TForm_Main &main = StartWithSettings();
    main.Railway().AddRail(RailwayTest::Straight(0, 0, 0, 300));
    main.Railway().PushUndo();
    auto *output = main.findChild<TOutputCommands *>(QStringLiteral("OutputCommands"));
    ASSERT_NE(output, nullptr);
    output->PrintDialog()->Printer().setOutputFormat(QPrinter::PdfFormat);
    output->PrintDialog()->Printer().setPageSize(QPageSize(QPageSize::A4));
    Box.DefaultAnswer = mrOk;
    main.Action(QStringLiteral("Zoom1to1forPrintout1"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(main.PrintPreview().PrintPreviewOn());
    ASSERT_GT(main.PrintoutZoom, 0);
    QAction *lock = main.Action(QStringLiteral("ZoomLock1"));
    if (!lock->isChecked())
        lock->trigger();
    ASSERT_TRUE(lock->isChecked());

    RunSettings(main, [](TForm_Settings &form) {
        form.CB_Rulers->click();
        form.B_OK->click();
    });
    EXPECT_FALSE(main.findChild<QWidget *>(QStringLiteral("P_Ruler_Top"))->isVisible());
    EXPECT_FALSE(lock->isChecked()) << "the zoom is free again";
    EXPECT_EQ(main.PrintoutZoom, 0);
}

// In the train-running mode the settings window's OK reaches the train controller at once: the clock row
// appears above the power button when the running time is to be shown, and the dial replaces the bars.
TEST_F(TSettingsSessionTest, InTheTrainModeTheControllerFollowsTheSettingsAtOnce)
{
    TForm_Main &main = StartWithSettings(QSize(1280, 800));
    Settings.ShowTimer = false;
    Settings.DigitalDisplay = true;
    ProgramRunMode().Enter();
    main.findChild<QWidget *>(QStringLiteral("Panel_Right"))->show();
    main.RunControl().AttachMainFrame();
    QApplication::processEvents();
    TF_TrainCtrl &frame = main.RunControl().MainFrame();
    const int compact = frame.P_PwrTmr->height();
    ASSERT_FALSE(frame.DialMode);

    RunSettings(main, [](TForm_Settings &form) {
        form.SimulationBox("RTS_CB_ShowTimer")->setChecked(true);
        form.RTS_RB_AnalogDisplay->setChecked(true);
        form.B_OK->click();
    });
    QApplication::processEvents();
    EXPECT_TRUE(Settings.ShowTimer);
    EXPECT_GT(frame.P_PwrTmr->height(), compact) << "the clock row shows";
    EXPECT_TRUE(frame.DialMode) << "the dial shows";
    ProgramRunMode().Leave();
}
