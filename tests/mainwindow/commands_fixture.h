#pragma once
/** @file commands_fixture.h A plan document with the File and Edit commands on a scripted host: file
 *  dialogs answer from a script, the message box from another, and every call to the window is
 *  recorded. */
#include <deque>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/startup_state.h"
#include "foundation/system_routines.h"
#include "layout/plan_edit.h"
#include "layout/plan_file_state.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "mainwindow/edit_commands.h"
#include "mainwindow/plan_commands.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/program_startup.h"
#include "tests/layout/railway_fixture.h"
#include "tests/mainwindow/fake_edit_command_host.h"
#include "tests/mainwindow/fake_plan_command_host.h"
#include "tests/scripted_message_box.h"
#include "track/straight_rail.h"

namespace CommandsTest {

/** Lays one H0 straight of 600 mm from the origin as one undo step, shows it at zoom 1 and returns it. */
inline TRail *LayH0Straight(TForm_Main &main)
{
    TRailMetrics metrics;
    metrics.Gauge = 16.5;
    metrics.Scale = 87;
    metrics.ScaleName = QStringLiteral("H0");
    TRailway &plan = main.Railway();
    plan.AddRail(std::make_unique<TStraightRail>("S", "1", metrics, TJunctionPoint(), 600, false));
    plan.PushUndo();
    main.ResetView();
    main.PaintBox()->PlanChanged();
    QApplication::processEvents();
    return plan.GetRail(0);
}

/** Lays a 200 mm straight from the origin as one undo step, with its far end (x 200) the active free end. */
inline void LayStraightEndingAt200(TRailway &plan, const TRailMetrics &metrics)
{
    plan.AddRail(std::make_unique<TStraightRail>("Straight", "S", metrics, TJunctionPoint{}, 200, false));
    plan.PushUndo();
    TJunctionPoints ends;
    plan.GetFreeEnds(TFreeEndFilter::All, ends);
    for (int32_t i = 0; i < int32_t(ends.size()); ++i)
        if (std::abs(ends[size_t(i)].X - 200) < 0.01)
            plan.SetCurrentFreePointIndex(i);
}

/** The plan view's pixel of a plan point (mm). */
inline QPoint PlanPointPixel(const TForm_Main &main, double x, double y)
{
    const TPoint p = main.View().PlanToScreen(x, y);
    return {p.X, p.Y};
}

/** A left click at a pixel of a widget, as the window system sends it. */
inline void LeftClickAt(QWidget *widget, QPoint at)
{
    const QPointF local(at);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QApplication::processEvents();
}

/** Shows a 400 x 300 mm baseboard one zoom step out from the default view, selects it with a click on its
 *  edge and picks its corner (400, 300) with another: the control-point panel then shows the corner. Returns
 *  the panel's X box. */
inline QLineEdit *PickBaseboardCorner(TForm_Main &main)
{
    {
        TPlanEdit edit(main.Railway());
        edit.Baseboard().SetPoints({{0, 0}, {400, 0}, {400, 300}, {0, 300}});
        edit.Commit(QStringLiteral("Baseboard"));
    }
    main.ResetView();
    main.ZoomOut1Click();
    main.PaintBox()->PlanChanged();
    QApplication::processEvents();
    LeftClickAt(main.PaintBox(), PlanPointPixel(main, 20, 300));
    LeftClickAt(main.PaintBox(), PlanPointPixel(main, 400, 300));
    return main.findChild<QLineEdit *>(QStringLiteral("E_X_dntr_"));
}

/** Chooses an item of a menu as a user would: opens the menu, makes the item active and presses
 *  Return, all through events. */
inline void ChooseFromMenu(QMenu *menu, QAction *item)
{
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(item, nullptr);
    menu->popup(QPoint(10, 10));
    QApplication::processEvents();
    menu->setActiveAction(item);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
    QApplication::processEvents();
}

/** Opens a menu and closes it again, as a user looking into it. */
inline void OpenAndClose(QMenu *menu)
{
    menu->popup(QPoint(10, 10));
    QApplication::processEvents();
    menu->hide();
    QApplication::processEvents();
}


/** The main window as the commands see it, scripted: each command set's side is its shared recording
 *  fake; what both sets ask is answered once, from the File side's fields. */
class TScriptedHost : public TRecordingPlanCommandHost, public TFakeEditCommandHost {
public:
    using TRecordingPlanCommandHost::Busy;
    using TRecordingPlanCommandHost::LastStatus;
    using TRecordingPlanCommandHost::TrackHeightsShown;

    bool IsBusy() const override { return TRecordingPlanCommandHost::IsBusy(); }
    bool TrainMode() const override { return TRecordingPlanCommandHost::TrainMode(); }
    void SetStatusText(const QString &text) override { TRecordingPlanCommandHost::SetStatusText(text); }
    void ShowTrackHeights() override { TRecordingPlanCommandHost::ShowTrackHeights(); }
    void UpdateEditCommands() override
    {
        TRecordingPlanCommandHost::UpdateEditCommands();
        TFakeEditCommandHost::UpdateEditCommands();
    }
};

/** Fixture: a fresh plan with the default layers, the commands on the scripted host, the scripted
 *  message box and a scratch folder for plan files. Settings, preferences and the recent list start
 *  from their defaults; no recovery file of an earlier test is left. */
class TCommandsTest : public ::testing::Test {
protected:
    QTemporaryDir Folder;
    KavroTest::TScriptedMessageBox Box;
    TScriptedHost Host;
    std::unique_ptr<TRailway> Plan;
    std::unique_ptr<TPlanCommands> Files;
    std::unique_ptr<TEditCommands> Edits;

    void SetUp() override
    {
        ResetSettings();
        ResetPlanPreferences();
        ResetRailwayGlobals();
        ResetPlanFileState();
        KeepRecoveryFile = false;
        TPlanCommands::FlushRecentFiles();
        QFile::remove(GetDataFolder() + QStringLiteral("recent.dat"));
        QFile::remove(GetDataFolder() + QStringLiteral("Untitled_Recovery.olph_autosave"));
        Plan = std::make_unique<TRailway>();
        Plan->ResetLayers(0);
        Plan->PushUndo();
        Files = std::make_unique<TPlanCommands>(*Plan, Host);
        Plan->SetObserver(Files.get());
        Edits = std::make_unique<TEditCommands>(*Plan, Host);
    }
    void TearDown() override
    {
        Plan->SetObserver(nullptr);
        Edits.reset();
        Files.reset();
        Plan.reset();
        KeepRecoveryFile = false;
    }

    /** Returns a full name in the scratch folder. */
    QString PathOf(const QString &name) const { return QDir(Folder.path()).filePath(name); }
    /** Adds straight pieces end to end along +X from the origin, links them and pushes one undo step. */
    void AddChain(int count, double length = 100)
    {
        for (int i = 0; i < count; ++i)
            Plan->AddRail(RailwayTest::Straight(i * length, 0, 0, length));
        Plan->ReconnectAll(true);
        Plan->PushUndo();
    }
    /** Returns the plain text of the whole plan, with a fixed save stamp so that two plans compare. */
    QString PlanText()
    {
        TPlanWriteInput input = GatherPlanWriteInput(*Plan, true, TMarkerMode::AtTrackLayer, false);
        input.Stamp = QStringLiteral("#@fixed");
        const QByteArray payload = BuildPlanPayload(input);
        return QString::fromUtf8(payload);
    }
};

/** Fixture: the commands' fixture with the program's windows made as start-up makes them; `Main` is the
 *  main window, not yet shown. */
class TProgramWindowsTest : public TCommandsTest {
protected:
    std::unique_ptr<TProgramWindows> Program;
    TForm_Main *Main = nullptr;

    void SetUp() override
    {
        TCommandsTest::SetUp();
        Program = CreateProgramWindows(ParseCommandLine({}), false, {});
        Main = Program->MainWindow.get();
    }
    void TearDown() override
    {
        Program.reset();
        TCommandsTest::TearDown();
    }
    /** Shows the main window and lets its first events run. */
    void ShowMain()
    {
        Main->show();
        QApplication::processEvents();
    }
    /** Lets File › Open take its file name from the scripted host instead of a dialog. */
    void OpenNamesFromHost()
    {
        auto *wiring = Main->findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
        ASSERT_NE(wiring, nullptr);
        wiring->OpenFileNameProvider = [this] { return Host.AskOpenFileName(); };
    }
};

} // namespace CommandsTest
