// The main window in the train-running mode: the edit commands follow the rolling stock and the power,
// the vehicle buttons follow the power and whether their part can be placed, the libraries menu offers
// the vehicles in the five groupings chosen in the settings, and the library files dialog deletes a
// library file.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <map>

#include "session_fixture.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/ui/settings_window.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/train_mode.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/rolling_stock_commands.h"
#include "mainwindow/ui/settings_wiring.h"
#include "simulation/rolling_stock_libraries.h"
#include "simulation/train_running.h"
#include "simulation/ui/vrs_dialog.h"
#include "track/straight_rail.h"
#include "tests/mainwindow/scripted_settings.h"

namespace RollingStockCommandsTest {

using namespace CommandsTest;

void Click(QWidget *widget)
{
    LeftClickAt(widget, QPoint(widget->width() / 2, widget->height() / 2));
}

// A rolling-stock library file: its header lines and its vehicles.
void WriteStockLibrary(const QString &path, const QString &header, const QString &vehicles)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((QStringLiteral("LIBPRODUCER=Test Works\r\nLIBSCALE=1\r\nLIBGAUGE=1435\r\nLIBTYPE=T\r\n") + header +
                vehicles)
                   .toUtf8());
}

// One vehicle part whose first record carries the category as its kind; with `parameterPoints` above 0
// the group also holds a parameter record of that many points.
QString Vehicle(const QString &name, const QString &category, int parameterPoints = 0)
{
    QString text = QStringLiteral("TStraightRail|%1|%1-1|10000\r\n"
                                  "  TRailAccessory|%1|%2|1|CLBLACK|CLRED|0|0|0|[-1500;2000][0;-14000][3000;0][0;14000]||1|1|"
                                  "1000|3000|0|0|0|CLRED||0|0|0|0|0||1\r\n")
                       .arg(name, category);
    if (parameterPoints > 0) {
        QString points;
        for (int i = 0; i < parameterPoints; ++i)
            points += QStringLiteral("[80;9400]");
        text += QStringLiteral("    TSubAccessory|<RCM>||1|CLBLACK|CLBLACK|0|0|0|%1||0|0|0|0|0|0|0|CLBLACK||0|0|0|0|0||1\r\n")
                    .arg(points);
    }
    return text;
}

class TRollingStockCommandsTest : public TProgramSessionTest {
protected:
    QTemporaryDir Stock;
    QString User, Shipped;
    std::unique_ptr<QWidget> SettingsForm;
    std::unique_ptr<QWidget> LibraryFilesForm;
    std::function<void(TForm_Settings &)> Script;
    TSettingsModalRunner PreviousRunner;

    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        User = Stock.path() + QStringLiteral("/user/");
        Shipped = Stock.path() + QStringLiteral("/shipped/");
        QDir().mkpath(User);
        QDir().mkpath(Shipped);
        PreviousRunner = SetSettingsModalRunner(ScriptedSettingsRunner(Script));
    }
    void TearDown() override
    {
        ProgramRunMode().Leave();
        SetSettingsModalRunner(PreviousRunner);
        LibraryFilesForm.reset();
        SettingsForm.reset();
        TProgramSessionTest::TearDown();
    }
    /** Starts the program with the windows start-up makes for the settings. */
    TForm_Main &Start()
    {
        TForm_Main &main = StartProgram(QSize(1280, 800));
        SettingsForm = MakeStartupWindow(QStringLiteral("Form_Settings"));
        LibraryFilesForm = MakeStartupWindow(QStringLiteral("Form_VRS"));
        QApplication::processEvents();
        return main;
    }
    /** Enters the mode as opening the train-running module does: the mode on, the Edit items it adds, the
     *  rolling stock of the two folders in the library panel, the history begun with the trains there are. */
    void EnterMode(TForm_Main &main, const QString &shipped)
    {
        ProgramRunMode().Enter();
        // The mode's change-direction and turn items, disabled as entering leaves them.
        TTrainMode &mode = main.TrainMode();
        mode.MakeModeControls();
        for (QAction *item : {mode.ChangeDirectionAction(), mode.TurnAction()})
            item->setEnabled(false);
        LoadRollingStockLibrariesIntoWindow(main, User, shipped);
        main.TrainRunning().Stock.ClearUndo();
        main.TrainRunning().Stock.SaveUndo();
        QApplication::processEvents();
    }
    /** Opens Settings from the menu; the script runs on the window. */
    void RunSettings(TForm_Main &main, std::function<void(TForm_Settings &)> script)
    {
        Script = std::move(script);
        main.Action(QStringLiteral("Settings1"))->trigger();
        QApplication::processEvents();
        Script = nullptr;
    }
    /** Chooses a grouping in the settings window and accepts it. */
    void ChooseGrouping(TForm_Main &main, int grouping)
    {
        RunSettings(main, [grouping](TForm_Settings &form) {
            form.RTS_CB_VehicleGrouping->setCurrentIndex(grouping);
            form.B_OK->click();
        });
    }
    static bool Enabled(TForm_Main &main, const char *name)
    {
        const QString objectName = QString::fromLatin1(name);
        if (QAction *action = main.findChild<QAction *>(objectName))
            return action->isEnabled();
        QWidget *control = main.findChild<QWidget *>(objectName);
        EXPECT_NE(control, nullptr) << name;
        return control && control->isEnabled();
    }
    /** Returns the palette's shown buttons' captions, top to bottom. */
    static QStringList ShownVehicles(TForm_Main &main)
    {
        std::map<int, QString> byTop;
        for (QToolButton *button : main.LibraryPanel()->PaletteButtons())
            if (!button->isHidden())
                byTop[button->y()] = button->text();
        QStringList names;
        for (const auto &[top, name] : byTop)
            names.append(name);
        return names;
    }
    static QToolButton *ButtonOf(TForm_Main &main, const QString &caption)
    {
        for (QToolButton *button : main.LibraryPanel()->PaletteButtons())
            if (button->text() == caption)
                return button;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }
};

// Lays one H0 straight of 600 mm along +X from the origin, shows the whole plan and selects the piece
// with a click in the plan view.
void LayAndSelectStraight(TForm_Main &main)
{
    TRailway &plan = main.Railway();
    LayH0Straight(main);
    const TPoint at = main.View().PlanToScreen(300, 0);
    LeftClickAt(main.PaintBox(), QPoint(at.X, at.Y));
    ASSERT_TRUE(plan.GetRail(0)->Selected);
}

TEST_F(TRollingStockCommandsTest, EditCommandsFollowTheRollingStockAndThePower)
{
    TForm_Main &main = Start();
    LayAndSelectStraight(main);
    Settings.VehicleGrouping = vgAll;
    EnterMode(main, QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/ext/Pyxo/"));
    ASSERT_FALSE(main.LibraryPanel()->PaletteButtons().empty());
    QToolButton *shipped = main.LibraryPanel()->PaletteButtons().front();

    struct TRow {
        const char *what;
        std::function<void()> step;
        bool undo, redo, repeat, remove, changeDirection, turn, section, selectAll, invert, startPoint, nextPrev;
    };
    const TRow rows[] = {
        {"no trains", [] {}, false, false, false, false, false, false, false, false, false, true, false},
        {"one vehicle placed", [&] { Click(shipped); },
         true, false, true, false, true, false, true, true, false, true, true},
        {"every vehicle selected", [&] { main.Action(QStringLiteral("SelectAll1"))->trigger(); },
         true, false, true, true, true, true, true, true, true, true, true},
        {"power on", [] { ProgramRunMode().SetPower(true); },
         false, false, false, false, true, true, true, true, true, false, false},
        {"power off, placing undone", [&] {
             ProgramRunMode().SetPower(false);
             main.Action(QStringLiteral("EditUndo"))->trigger();
         },
         false, true, true, false, false, false, false, false, false, true, false},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.what);
        row.step();
        QApplication::processEvents();
        EXPECT_EQ(Enabled(main, "EditUndo"), row.undo);
        EXPECT_EQ(Enabled(main, "EditRedo"), row.redo);
        EXPECT_EQ(Enabled(main, "EditRepeatLastRail"), row.repeat);
        EXPECT_EQ(Enabled(main, "EditDelete"), row.remove);
        EXPECT_EQ(Enabled(main, "ExtRTS_ChangeDirection1"), row.changeDirection);
        EXPECT_EQ(Enabled(main, "ExtRTS_Turn1"), row.turn);
        EXPECT_EQ(Enabled(main, "SelectTrackSection1"), row.section);
        EXPECT_EQ(Enabled(main, "SelectAll1"), row.selectAll);
        EXPECT_EQ(Enabled(main, "InvertSelection1"), row.invert);
        EXPECT_EQ(Enabled(main, "SB_NewStartPoint_dntr_"), row.startPoint);
        EXPECT_EQ(Enabled(main, "EditNextFreePoint"), row.nextPrev);
        EXPECT_EQ(Enabled(main, "EditPrevFreePoint"), row.nextPrev);
        for (const char *never : {"EditCut", "EditCopy", "EditPaste"})
            EXPECT_FALSE(Enabled(main, never)) << never;
    }
}

TEST_F(TRollingStockCommandsTest, VehicleButtonsFollowThePowerAndThePartsParameters)
{
    // Parts that cannot be placed: one without the parameter record, one whose record has two points only.
    WriteStockLibrary(User + QStringLiteral("odd.rsl"), QStringLiteral("LIBNAME=Odd\r\n"),
                      Vehicle(QStringLiteral("Bare"), QStringLiteral("C")) +
                          Vehicle(QStringLiteral("Short"), QStringLiteral("C"), 2) +
                          Vehicle(QStringLiteral("Sound"), QStringLiteral("C"), 3));
    TForm_Main &main = Start();
    Settings.VehicleGrouping = vgAll;
    EnterMode(main, Shipped);
    struct TCase {
        const char *vehicle;
        bool powerOff, powerOn;
    };
    const TCase cases[] = {{"Bare", false, false}, {"Short", false, false}, {"Sound", true, false}};
    for (const bool power : {false, true, false}) {
        ProgramRunMode().SetPower(power);
        QApplication::processEvents();
        for (const TCase &c : cases) {
            SCOPED_TRACE(std::string(c.vehicle) + (power ? ", power on" : ", power off"));
            const QToolButton *button = ButtonOf(main, QString::fromLatin1(c.vehicle));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->isEnabled(), power ? c.powerOn : c.powerOff);
        }
    }
}

TEST_F(TRollingStockCommandsTest, TheLibrariesMenuOffersTheVehiclesInTheGroupingChosen)
{
    // Two libraries; the second names no scale. Two region and administration tokens differ only in
    // letter case; one vehicle has no tokens at all.
    WriteStockLibrary(User + QStringLiteral("a.rsl"),
                      QStringLiteral("LIBNAME=Alpha\r\nLIBDESCRIPTION=Steam\r\nLIBSCALENAME=H0\r\n"),
                      Vehicle(QStringLiteral("A1"), QStringLiteral("L^DB=Deutsche Bahn^DE=Germany")) +
                          Vehicle(QStringLiteral("A2"), QStringLiteral("C^db=deutsche bahn^de=germany")));
    WriteStockLibrary(User + QStringLiteral("b.rsl"), QStringLiteral("LIBNAME=Beta\r\n"),
                      Vehicle(QStringLiteral("B1"), QString(QChar(VehicleTypeRailcar)) +
                                                        QStringLiteral("^SNCF=French Railways^FR=France")) +
                          Vehicle(QStringLiteral("B2"), QStringLiteral("C")));
    TForm_Main &main = Start();
    Settings.VehicleGrouping = vgAll;
    EnterMode(main, Shipped);
    QMenu *menu = main.LibraryPanel()->LibrariesMenu();
    const QLabel *name = main.findChild<QLabel *>(QStringLiteral("L_LibName"));
    ASSERT_NE(name, nullptr);
    const QToolButton *dropDown = main.LibraryPanel()->LibrariesButton();

    const QString sep = StockCaptionSeparator();
    struct TCase {
        const char *what;
        int grouping;
        QStringList captions;  ///< the menu's entries
        int chosen;            ///< the entry clicked
        QStringList shown;     ///< the vehicles then shown
        QString label;         ///< the library name label then
    };
    const TCase cases[] = {
        {"by type", vgTypes,
         {Translate(QStringLiteral("$RTS_Locos")), Translate(QStringLiteral("$RTS_Cars")),
          Translate(QStringLiteral("$RTS_Railcars"))},
         1, {"A2", "B2"}, Translate(QStringLiteral("$RTS_Cars"))},
        {"by region: one entry for both spellings, only the exact one shown", vgRegions,
         {sep, QStringLiteral("DE") + sep + QStringLiteral("Germany"), QStringLiteral("FR") + sep + QStringLiteral("France")},
         1, {"A1"}, QStringLiteral("Germany (DE)")},
        {"by administration: the vehicle without tokens in the empty entry", vgAdministrations,
         {QStringLiteral(" ()"), QStringLiteral("Deutsche Bahn (DB)"), QStringLiteral("French Railways (SNCF)")},
         0, {"B2"}, QStringLiteral(" ()")},
        {"by library: no scale name reads [?]", vgLibraries,
         {QStringLiteral("Alpha") + sep + QStringLiteral("Steam [H0]"), QStringLiteral("Beta [?]")},
         1, {"B1", "B2"}, QStringLiteral("Beta")},
        {"all together", vgAll, {}, -1, {"A1", "A2", "B1", "B2"}, Translate(QStringLiteral("$RTS_AllVehicles"))},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        ChooseGrouping(main, c.grouping);
        ASSERT_EQ(Settings.VehicleGrouping, c.grouping);
        QStringList captions;
        for (const QAction *item : menu->actions())
            captions.append(item->text());
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(dropDown->isHidden(), c.grouping == vgAll);
        if (c.chosen >= 0) {
            // A grouping change chooses the first entry; the user chooses another.
            EXPECT_TRUE(menu->actions().value(0)->isChecked());
            ChooseFromMenu(menu, menu->actions().value(c.chosen));
            for (int i = 0; i < menu->actions().size(); ++i)
                EXPECT_EQ(menu->actions().at(i)->isChecked(), i == c.chosen) << i;
        }
        EXPECT_EQ(ShownVehicles(main), c.shown);
        EXPECT_EQ(name->text(), c.label);
    }
}

TEST_F(TRollingStockCommandsTest, ThePaletteBuiltAgainKeepsTheChosenEntryAndThePlaceableButtons)
{
    WriteStockLibrary(User + QStringLiteral("a.rsl"), QStringLiteral("LIBNAME=Alpha\r\n"),
                      Vehicle(QStringLiteral("A1"), QStringLiteral("L^DB=Deutsche Bahn^DE=Germany"), 3) +
                          Vehicle(QStringLiteral("A2"), QStringLiteral("C^SNCF=French Railways^FR=France"), 3) +
                          Vehicle(QStringLiteral("A3"), QStringLiteral("C^SNCF=French Railways^FR=France")));
    TForm_Main &main = Start();
    EnterMode(main, Shipped);
    ChooseGrouping(main, vgRegions);
    QMenu *menu = main.LibraryPanel()->LibrariesMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    ChooseFromMenu(menu, menu->actions().at(1));
    ASSERT_EQ(ShownVehicles(main), (QStringList{"A2", "A3"}));

    // Building the palette anew (here for the used-part marks of a new plan) keeps what is shown and
    // which buttons can place a vehicle.
    Settings.HighlightTPButtons = true;
    TrackLibraries().UsedParts.append(QStringLiteral("x"));
    main.Action(QStringLiteral("New1"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(ShownVehicles(main), (QStringList{"A2", "A3"}));
    EXPECT_TRUE(ButtonOf(main, QStringLiteral("A2"))->isEnabled());
    EXPECT_FALSE(ButtonOf(main, QStringLiteral("A3"))->isEnabled());
}

TEST_F(TRollingStockCommandsTest, TheLibraryFilesDialogDeletesTheFileAskedFor)
{
    WriteStockLibrary(User + QStringLiteral("a.rsl"), QStringLiteral("LIBNAME=Alpha\r\nLIBSCALENAME=H0\r\n"),
                      Vehicle(QStringLiteral("A1"), QStringLiteral("C")));
    WriteStockLibrary(User + QStringLiteral("b.rsl"), QStringLiteral("LIBNAME=Beta\r\n"),
                      Vehicle(QStringLiteral("B1"), QStringLiteral("C")));
    WriteStockLibrary(User + QStringLiteral("c.rsl"), QStringLiteral("LIBNAME=Gamma\r\n"),
                      Vehicle(QStringLiteral("C1"), QStringLiteral("C")));
    TForm_Main &main = Start();
    EnterMode(main, Shipped);
    const int menuEntries = int(main.LibraryPanel()->LibrariesMenu()->actions().size());

    auto *dialog = qobject_cast<TForm_VRS *>(LibraryFilesForm.get());
    ASSERT_NE(dialog, nullptr);
    auto listed = [dialog] {
        QStringList texts;
        for (int i = 0; i < dialog->LB_VRS->count(); ++i)
            texts.append(dialog->LB_VRS->item(i)->text());
        return texts;
    };
    QStringList seen;
    bool buttonEnabled = false;
    Box.Shown.clear();
    RunSettings(main, [&](TForm_Settings &form) {
        buttonEnabled = form.B_ManageVRSLibs->isEnabled();
        // The dialog runs modally: the user acts once it is up.
        QTimer::singleShot(0, dialog, [&] {
            seen = listed();
            const QString gamma = User + QStringLiteral("c.rsl");
            // No: nothing happens.
            Box.Answer(mrNo);
            dialog->B_Remove_dntr_->click();
            EXPECT_TRUE(QFile::exists(User + QStringLiteral("a.rsl")));
            EXPECT_EQ(dialog->LB_VRS->count(), 3);
            // A file that cannot be deleted (a folder stands in its place) is reported and stays listed.
            dialog->LB_VRS->setCurrentRow(2);
            QFile::remove(gamma);
            QDir().mkdir(gamma);
            Box.Answer(mrYes);
            dialog->B_Remove_dntr_->click();
            EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtError);
            EXPECT_EQ(dialog->LB_VRS->count(), 3);
            QDir().rmdir(gamma);
            WriteStockLibrary(gamma, QStringLiteral("LIBNAME=Gamma\r\n"), Vehicle(QStringLiteral("C1"), QStringLiteral("C")));
            // Yes on the first and then on the next first: both files go, and the button with the last.
            for (const char *file : {"a.rsl", "b.rsl"}) {
                SCOPED_TRACE(file);
                dialog->LB_VRS->setCurrentRow(0);
                Box.Answer(mrYes);
                dialog->B_Remove_dntr_->click();
                EXPECT_FALSE(QFile::exists(User + QString::fromLatin1(file)));
                EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtInformation);
                EXPECT_TRUE(Box.Shown.back().Message.contains(Translate(QStringLiteral("$RTS_RestartRequired"))));
            }
            EXPECT_EQ(listed(), QStringList{QStringLiteral("Gamma [?]")});
            EXPECT_TRUE(dialog->B_Remove_dntr_->isEnabled());
            EXPECT_EQ(dialog->LB_VRS->currentRow(), 0);
            dialog->B_Close_dntr_->click();
        });
        form.B_ManageVRSLibs->click();
    });
    EXPECT_TRUE(buttonEnabled);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Alpha [H0]"), QStringLiteral("Beta [?]"), QStringLiteral("Gamma [?]")}));
    // The query names the library; the libraries loaded stay until the next start.
    ASSERT_GE(Box.Shown.size(), 2u);
    EXPECT_TRUE(Box.Shown.front().Message.endsWith(QStringLiteral("\n\nAlpha [H0]")));
    EXPECT_EQ(Box.Shown.front().Buttons, mbYesNoCancel);
    EXPECT_EQ(int(main.LibraryPanel()->LibrariesMenu()->actions().size()), menuEntries);

    // The next time the dialog lists what is left; removing the last file leaves the button disabled.
    seen.clear();
    RunSettings(main, [&](TForm_Settings &form) {
        QTimer::singleShot(0, dialog, [&] {
            seen = listed();
            Box.Answer(mrYes);
            dialog->B_Remove_dntr_->click();
            EXPECT_EQ(dialog->LB_VRS->count(), 0);
            EXPECT_FALSE(dialog->B_Remove_dntr_->isEnabled());
            dialog->B_Close_dntr_->click();
        });
        form.B_ManageVRSLibs->click();
    });
    EXPECT_EQ(seen, QStringList{QStringLiteral("Gamma [?]")});
    EXPECT_FALSE(QFile::exists(User + QStringLiteral("c.rsl")));
}

TEST_F(TRollingStockCommandsTest, WithoutRollingStockTheLibraryFilesButtonIsDisabled)
{
    TForm_Main &main = Start();
    EnterMode(main, Shipped);
    EXPECT_TRUE(main.LibraryPanel()->LibrariesMenu()->actions().isEmpty()) << "the track libraries' menu went";
    bool buttonEnabled = true;
    RunSettings(main, [&](TForm_Settings &form) { buttonEnabled = form.B_ManageVRSLibs->isEnabled(); });
    EXPECT_FALSE(buttonEnabled);
}

} // namespace RollingStockCommandsTest
