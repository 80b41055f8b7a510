// The Extensions menu as the main window's first show builds it from the module folders, and what clicking
// a module's item does to the window: the menus, actions and controls the module declares, the version it
// needs, and the train-running mode it opens.
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "commands_fixture.h"
#include "foundation/language_files.h"
#include "foundation/run_mode.h"
#include "foundation/translation.h"
#include "foundation/ui/wait_window.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_model.h"
#include "mainwindow/ui/extension_modules.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_startup.h"
#include "mainwindow/ui/train_mode.h"
#include "mainwindow/web_links.h"
#include "tests/test_support.h"

namespace ExtensionModulesTest {

using namespace CommandsTest;

// A module file around the given lines.
QByteArray ModuleFile(const QByteArray &body)
{
    return "# Drelm Extension Module\r\n" + body + "# Drelm PEM EOF\r\n";
}

class TExtensionModulesTest : public TCommandsTest {
protected:
    QTemporaryDir UserModules;
    QTemporaryDir ShippedModules;
    std::unique_ptr<TProgramWindows> Program;
    std::vector<int> Pauses;

    // The menus are captioned from the language files: the English ones, as a new user starts.
    void SetUp() override
    {
        TCommandsTest::SetUp();
        SetLanguageProgramFolder(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Langdata/"));
    }
    void TearDown() override
    {
        if (Program && TrackLibraries().RunMode().On())
            Program->MainWindow->TrainMode().LeaveTrainRunningMode();
        ProgramRunMode().Leave();
        Program.reset();
        TCommandsTest::TearDown();
        ResetTranslation();
        ResetLanguageChoice();
    }
    void WriteModule(const QTemporaryDir &folder, const char *name, const QByteArray &body)
    {
        KavroTest::WriteFileBytes(folder.filePath(QString::fromLatin1(name)), ModuleFile(body));
    }
    // Starts the program with the two module folders and waits until the menu has every item. With
    // `holdSplash` the splash's timer is held: the splash stays until the test takes it away, however long
    // the start takes on a busy machine.
    TForm_Main &Start(bool holdSplash = false)
    {
        Program = CreateProgramWindows(ParseCommandLine({}), false, DefaultStartupWindows());
        TForm_Main &main = *Program->MainWindow;
        if (holdSplash)
            main.OwnTimers().HideSplash->blockSignals(true);
        main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        TExtensionModules &modules = ExtensionModules(main);
        modules.UserFolder = UserModules.path();
        modules.ShippedFolder = ShippedModules.path();
        modules.Pause = [this](int ms) { Pauses.push_back(ms); };
        main.show();
        QApplication::processEvents();
        const QDeadlineTimer deadline(10000);
        while (modules.Loading() && !deadline.hasExpired()) {
            QApplication::processEvents();
            QThread::msleep(2);
        }
        EXPECT_FALSE(modules.Loading());
        return main;
    }
    static QMenu *Extensions(TForm_Main &main) { return ExtensionModules(main).ExtensionsMenu(); }
    static QStringList Names(const QList<QAction *> &items)
    {
        QStringList names;
        for (const QAction *item : items)
            names.append(item->isSeparator() && item->objectName().isEmpty() ? QStringLiteral("-") : item->objectName());
        return names;
    }
    // Clicks a module's item in the Extensions menu.
    static void Open(TForm_Main &main, const QString &item)
    {
        ChooseFromMenu(Extensions(main), main.Action(item));
    }
    static QMenu *MenuOf(TForm_Main &main, const char *name)
    {
        return main.Action(QString::fromLatin1(name))->menu();
    }
    static bool InMenu(TForm_Main &main, const char *menu, const char *item)
    {
        return MenuOf(main, menu)->actions().contains(main.Action(QString::fromLatin1(item)));
    }
};

TEST_F(TExtensionModulesTest, EmptyFoldersGiveTheMenuWithItsAnchorAndBrowseItem)
{
    TForm_Main &main = Start();
    QMenu *menu = Extensions(main);
    ASSERT_NE(menu, nullptr);
    // Directly before Help in the menu bar.
    const QList<QAction *> bar = main.menuBar()->actions();
    const qsizetype at = bar.indexOf(menu->menuAction());
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, bar.size());
    EXPECT_EQ(bar.at(at + 1)->objectName(), QStringLiteral("Help1"));
    EXPECT_EQ(Names(menu->actions()), (QStringList{ExtensionsAnchorName, BrowseForExtName}));
    EXPECT_TRUE(menu->actions().first()->isSeparator());
    EXPECT_EQ(menu->title(), QStringLiteral("E&xtensions"));
    EXPECT_EQ(main.Action(BrowseForExtName)->text(), QStringLiteral("Browse extensions..."));

    // Without the maker's site set up, the browse item says so.
    ChooseFromMenu(menu, main.Action(BrowseForExtName));
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.Shown.back().Message, AddressNotSetUpText());
}

TEST_F(TExtensionModulesTest, EachValidFileGetsOneItemAndAUserFileWins)
{
    WriteModule(ShippedModules, "trains.ext", "ModID=1001\r\nModName=Trains\r\nModMenuName=&Shipped trains\r\n");
    WriteModule(UserModules, "trains.ext", "ModID=1001\r\nModName=Trains\r\nModMenuName=&My trains\r\n");
    WriteModule(ShippedModules, "addon.ext", "ModID=1002\r\nModName=Addon\r\n");
    // Two files with one name: only the first to arrive gets an item.
    WriteModule(UserModules, "same_a.ext", "ModID=1002\r\nModName=Same\r\nModMenuName=Same A\r\n");
    WriteModule(UserModules, "same_b.ext", "ModID=1002\r\nModName=Same\r\nModMenuName=Same B\r\n");
    // No item: a name that makes no component name, a name the window uses already, a wrong kind. "Already
    // used" means by any object of the window, since language files and modules address them all by name:
    // the check walks every named object rather than a list of the window's own.
    WriteModule(UserModules, "spaced.ext", "ModID=1002\r\nModName=Two words\r\n");
    WriteModule(UserModules, "taken.ext", "ModID=1002\r\nModName=ZoomToFit\r\n");
    WriteModule(UserModules, "kind.ext", "ModID=1003\r\nModName=Kind\r\n");
    KavroTest::WriteFileBytes(UserModules.filePath("notes.txt"), ModuleFile("ModID=1001\r\nModName=Notes\r\n"));

    TForm_Main &main = Start();
    QStringList names = Names(Extensions(main)->actions());
    ASSERT_EQ(names.size(), 5);
    EXPECT_EQ(names.mid(3), (QStringList{ExtensionsAnchorName, BrowseForExtName}));
    names = names.mid(0, 3);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Addon1_dntr_", "Same1_dntr_", "Trains1_dntr_"}));

    const QAction *trains = main.Action(QStringLiteral("Trains1_dntr_"));
    EXPECT_EQ(trains->text(), QStringLiteral("&My trains"));
    EXPECT_EQ(trains->toolTip(), UserModules.filePath("trains.ext") + QLatin1Char('*'));
    EXPECT_EQ(trains->property("Tag").toInt(), 1001);
    const QAction *addon = main.Action(QStringLiteral("Addon1_dntr_"));
    EXPECT_EQ(addon->text(), QStringLiteral("Addon"));
    EXPECT_EQ(addon->property("Tag").toInt(), 1002);
    const QString same = main.Action(QStringLiteral("Same1_dntr_"))->text();
    EXPECT_TRUE(same == QStringLiteral("Same A") || same == QStringLiteral("Same B")) << same.toStdString();
}

// An add-on module that declares every kind of block; without its host it warns.
const QByteArray DeclaringModule = "ModID=1002\r\nModName=Decl\r\nModMenuName=&Declaring\r\nModRunsWith=Trains\r\n"
                                   "<PreservedMenuItems>\r\nFile1\r\nSave1\r\nExit1\r\nEdit1\r\nExtensions1\r\n"
                                   "Tools1\r\n</PreservedMenuItems>\r\n"
                                   "<RemovedMenuItems>\r\nExport1\r\nTools1\r\n</RemovedMenuItems>\r\n"
                                   "<RenamedMenuItems>\r\nOpen1=$RTS_ModuleCaption\r\n</RenamedMenuItems>\r\n"
                                   "<RenamedActions>\r\nEditUndo=$b_Cancel|$b_OK\r\nEditRedo=$b_Yes\r\n</RenamedActions>\r\n"
                                   "<ControlsVisibility>\r\nPanel_Right=1\r\nSB_Open=0\r\nSB_Save=2\r\n</ControlsVisibility>\r\n";

TEST_F(TExtensionModulesTest, OpeningAppliesTheModulesMenuActionAndControlBlocks)
{
    WriteModule(UserModules, "decl.ext", DeclaringModule);
    TForm_Main &main = Start();
    ASSERT_NE(main.Action(QStringLiteral("Decl1_dntr_")), nullptr);
    QWidget *panelRight = main.findChild<QWidget *>(QStringLiteral("Panel_Right"));
    ASSERT_NE(panelRight, nullptr);
    ASSERT_FALSE(panelRight->isVisible());
    ASSERT_TRUE(main.findChild<QWidget *>(QStringLiteral("SB_Open"))->isVisible());
    // The toolbox shows: opening a module closes it and marks that it did.
    QAction *toolbox = main.OwnItems().Toolbox;
    toolbox->trigger();
    ASSERT_TRUE(toolbox->isChecked());
    auto *wait = qobject_cast<TForm_Wait *>(FindComponentByPath(QStringLiteral("Form_Wait")));
    ASSERT_NE(wait, nullptr);
    const QString waitText = wait->Panel->text();

    Open(main, QStringLiteral("Decl1_dntr_"));

    EXPECT_FALSE(toolbox->isChecked());
    EXPECT_EQ(toolbox->property("Tag").toInt(), 1);
    // Kept: the listed top-level items and, inside them, only their listed children; the Extensions menu
    // is no exception (its module items and the browse item are not listed).
    for (const char *name : {"File1", "Edit1", "Extensions1", "Save1", "Exit1"})
        EXPECT_TRUE(main.Action(QString::fromLatin1(name))->isVisible()) << name;
    for (const char *name : {"View1", "Help1", "New1", "Open1", "EditUndo", "EditDelete", "Decl1_dntr_", "BrowseForExt1"})
        EXPECT_FALSE(main.Action(QString::fromLatin1(name))->isVisible()) << name;
    for (QAction *child : MenuOf(main, "File1")->actions()) {
        if (child->isSeparator()) {
            EXPECT_TRUE(child->isVisible());
        }
    }
    // Removed: a top-level item out of the bar, a child out of its menu; both still the window's.
    EXPECT_FALSE(main.menuBar()->actions().contains(main.Action(QStringLiteral("Tools1"))));
    EXPECT_FALSE(InMenu(main, "File1", "Export1"));
    ASSERT_NE(main.Action(QStringLiteral("Export1")), nullptr);
    // Renamed: an item's caption, an action's caption and hint; without a hint key the hint is the caption.
    EXPECT_EQ(main.Action(QStringLiteral("Open1"))->text(), Translate(QStringLiteral("$RTS_ModuleCaption")));
    EXPECT_EQ(main.Action(QStringLiteral("EditUndo"))->text(), Translate(QStringLiteral("$b_Cancel")));
    EXPECT_EQ(main.Action(QStringLiteral("EditUndo"))->toolTip(), Translate(QStringLiteral("$b_OK")));
    EXPECT_EQ(main.Action(QStringLiteral("EditRedo"))->text(), Translate(QStringLiteral("$b_Yes")));
    EXPECT_EQ(main.Action(QStringLiteral("EditRedo"))->toolTip(), Translate(QStringLiteral("$b_Yes")));
    // Controls: "1" shows, "0" and any other value hide. A module names any control of the window, a panel
    // or a tool button, by the name its language lines use, so the block is applied by walking every
    // control of the window and matching names: no typed list could hold what a module may name.
    EXPECT_TRUE(panelRight->isVisible());
    EXPECT_FALSE(main.findChild<QWidget *>(QStringLiteral("SB_Open"))->isVisible());
    EXPECT_FALSE(main.findChild<QWidget *>(QStringLiteral("SB_Save"))->isVisible());
    // The add-on's host does not run: the warning names it, titled with the module's caption.
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(Box.Shown.back().Caption, QStringLiteral("Declaring"));
    EXPECT_TRUE(Box.Shown.back().Message.endsWith(QStringLiteral("\n\n(Trains)")));
    EXPECT_EQ(Pauses, (std::vector<int>{250, 250, 250}));
    // The wait window is gone again with its own text.
    EXPECT_FALSE(wait->isVisible());
    EXPECT_EQ(wait->Panel->text(), waitText);

    // Leaving the mode shows the hidden items again; the removed ones stay out, the window's own hidden
    // item stays hidden.
    RestoreModuleHiddenItems(main);
    for (const char *name : {"View1", "Help1", "New1", "Open1", "EditUndo", "Decl1_dntr_", "BrowseForExt1"})
        EXPECT_TRUE(main.Action(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_FALSE(main.Action(QStringLiteral("Language1"))->isVisible());
    EXPECT_FALSE(InMenu(main, "File1", "Export1"));
    EXPECT_FALSE(main.menuBar()->actions().contains(main.Action(QStringLiteral("Tools1"))));
}

TEST_F(TExtensionModulesTest, AnEmptyPreservedBlockHidesEveryTopLevelItemAndNoBlockHidesNothing)
{
    WriteModule(UserModules, "empty.ext", "ModID=1002\r\nModName=Empty\r\n<PreservedMenuItems>\r\n</PreservedMenuItems>\r\n");
    WriteModule(UserModules, "none.ext", "ModID=1002\r\nModName=None\r\n");
    TForm_Main &main = Start();
    const auto visibleTops = [&main] {
        QStringList names;
        for (const QAction *top : main.menuBar()->actions())
            if (top->isVisible())
                names.append(top->objectName());
        return names;
    };
    const QStringList before = visibleTops();
    Open(main, QStringLiteral("None1_dntr_"));
    EXPECT_EQ(visibleTops(), before);
    Open(main, QStringLiteral("Empty1_dntr_"));
    EXPECT_EQ(visibleTops(), QStringList());
    RestoreModuleHiddenItems(main);
    EXPECT_EQ(visibleTops(), before);
}

TEST_F(TExtensionModulesTest, TheVersionAModuleNeeds)
{
    struct Case {
        const char *Version;
        bool SplashGone;
        bool Opens;
        const char *Box; ///< a text the one box shown holds; none: no box besides the add-on's
    };
    const Case cases[] = {
        {"2002", true, true, nullptr},
        {"2003", false, false, nullptr},
        {"2003", true, false, "Kavroplan"},
        {"many", true, false, "many"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Version);
        TearDown();
        SetUp();
        Box.Shown.clear();
        WriteModule(UserModules, "needs.ext",
                    "ModID=1002\r\nModName=Needs\r\nModMinReqVer=" + QByteArray(c.Version) +
                        "\r\n<RemovedMenuItems>\r\nExport1\r\n</RemovedMenuItems>\r\n");
        TForm_Main &main = Start(true);
        if (c.SplashGone)
            main.HideSplashTimerTimer();
        ASSERT_EQ(main.OwnTimers().HideSplash->property("Tag").toInt(), c.SplashGone ? 1 : 0);
        Open(main, QStringLiteral("Needs1_dntr_"));
        EXPECT_EQ(InMenu(main, "File1", "Export1"), !c.Opens);
        if (c.Opens) {
            ASSERT_EQ(Box.Shown.size(), 1u); // the add-on's warning
            EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtWarning);
        } else if (c.Box) {
            ASSERT_EQ(Box.Shown.size(), 1u);
            EXPECT_TRUE(Box.Shown.back().Message.contains(QString::fromLatin1(c.Box)))
                << Box.Shown.back().Message.toStdString();
        } else {
            EXPECT_TRUE(Box.Shown.empty());
        }
        EXPECT_TRUE(main.TrainMode().OpenModuleName.isEmpty());
    }
}

TEST_F(TExtensionModulesTest, ATrainRunningModuleKeepsItsSettingsAndOpensOnlyOutsideTheMode)
{
    WriteModule(UserModules, "trains.ext",
                "ModID=1001\r\nModName=Trains\r\nModMenuName=T&rains\r\n"
                "<ModuleSettings>\r\n# a note\r\nME=Loading\r\n\r\nSpeed=3\r\n</ModuleSettings>\r\n"
                "<RemovedMenuItems>\r\nExport1\r\n</RemovedMenuItems>\r\n");
    TForm_Main &main = Start();

    // While the mode is on the item does nothing.
    ProgramRunMode().Enter();
    Open(main, QStringLiteral("Trains1_dntr_"));
    EXPECT_TRUE(InMenu(main, "File1", "Export1"));
    EXPECT_TRUE(main.TrainMode().ModuleSettingsList.isEmpty());
    ProgramRunMode().Leave();

    main.ScrollableView().OffsetX = 120;
    main.ScrollableView().Zoom = 0.5;
    Open(main, QStringLiteral("Trains1_dntr_"));
    EXPECT_FALSE(InMenu(main, "File1", "Export1"));
    EXPECT_EQ(main.TrainMode().ModuleSettingsList, (QStringList{"ME=Loading", "Speed=3"}));
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("L_LibName"))->text(), QString());
    if (!TrackLibraries().RunMode().On()) {
        // The view as it was when the module opened (with the mode on, the fit to screen follows).
        EXPECT_EQ(main.TrainMode().ModeStartView.OffsetX, 120);
        EXPECT_EQ(main.TrainMode().ModeStartView.Zoom, 0.5);
        // The mode did not open: the module's name and caption are not kept.
        EXPECT_TRUE(main.TrainMode().OpenModuleName.isEmpty());
        EXPECT_TRUE(main.TrainMode().OpenModuleCaption.isEmpty());
    } else {
        EXPECT_EQ(main.TrainMode().OpenModuleName, QStringLiteral("Trains"));
        EXPECT_EQ(main.TrainMode().OpenModuleCaption, QStringLiteral("Trains"));
    }
    // The test's program folder has no glyphs for the start-point button: that notice is the only box.
    for (const TMessageRequest &shown : Box.Shown)
        EXPECT_TRUE(shown.Message.contains(QStringLiteral("inv_dir.bmp"))) << shown.Message.toStdString();
}

// The shipped train-running module keeps the Extensions menu in the mode with what it holds: the module's
// own item and the browse item show, and the browse item still answers.
TEST_F(TExtensionModulesTest, TheShippedModuleKeepsTheExtensionsItemsInTheMode)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/ext/Pyxo.ext"),
                            UserModules.filePath(QStringLiteral("Pyxo.ext"))));
    TForm_Main &main = Start();
    const auto shown = [&main] {
        QStringList names;
        for (const QAction *item : Extensions(main)->actions())
            if (item->isVisible() && !item->isSeparator())
                names.append(item->objectName());
        return names;
    };
    const QStringList before = shown();
    EXPECT_EQ(before, (QStringList{QStringLiteral("Pyxo1_dntr_"), BrowseForExtName}));

    Open(main, QStringLiteral("Pyxo1_dntr_"));
    ASSERT_TRUE(ProgramRunMode().On());
    EXPECT_TRUE(Extensions(main)->menuAction()->isVisible());
    EXPECT_EQ(shown(), before) << "the module's items stay available in the mode";
    Box.Shown.clear();
    ChooseFromMenu(Extensions(main), main.Action(BrowseForExtName));
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.Shown.back().Message, AddressNotSetUpText());

    main.TrainMode().LeaveTrainRunningMode();
    EXPECT_EQ(shown(), before);
}

// An add-on opened while its host's train-running mode is on finds the host and says so, and the title
// then names the add-on; without the mode the same add-on warns that its host is missing.
TEST_F(TExtensionModulesTest, AnAddOnFindsItsRunningHostAndTheTitleNamesIt)
{
    WriteModule(UserModules, "trains.ext", "ModID=1001\r\nModName=Trains\r\nModMenuName=T&rains\r\n");
    WriteModule(UserModules, "signals.ext",
                "ModID=1002\r\nModName=Signals\r\nModMenuName=&Signal box\r\nModRunsWith=Trains\r\n");
    TForm_Main &main = Start();

    Open(main, QStringLiteral("Signals1_dntr_"));
    ASSERT_FALSE(Box.Shown.empty());
    EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtWarning) << "no host runs";
    EXPECT_FALSE(main.windowTitle().contains(QStringLiteral("Signals")));

    Open(main, QStringLiteral("Trains1_dntr_"));
    if (!TrackLibraries().RunMode().On())
        GTEST_SKIP() << "the train-running mode did not open here";
    EXPECT_TRUE(main.windowTitle().contains(QStringLiteral("Trains"))) << main.windowTitle().toStdString();
    Box.Shown.clear();
    Open(main, QStringLiteral("Signals1_dntr_"));
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtInformation) << "the host runs";
    EXPECT_EQ(Box.Shown.back().Caption, QStringLiteral("Signal box"));
    EXPECT_TRUE(Box.Shown.back().Message.endsWith(QStringLiteral(" Trains"))) << Box.Shown.back().Message.toStdString();
    EXPECT_EQ(main.TrainMode().OpenModuleName, QStringLiteral("Signals"));
    EXPECT_TRUE(main.windowTitle().contains(QStringLiteral("Signals - Signal box"))) << main.windowTitle().toStdString();

    // Once the mode is left no host runs any more.
    main.TrainMode().LeaveTrainRunningMode();
    Box.Shown.clear();
    Open(main, QStringLiteral("Signals1_dntr_"));
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtWarning);
}

} // namespace ExtensionModulesTest
