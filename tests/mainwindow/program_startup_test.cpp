// Start-up as a new user sees it (the main window with the first library and an empty plan, and a picture
// of it), the checkpoint codes of the window order, the exception report through the application object,
// the command line, the settings reset at start, and the tool-button glyphs.
#include "mainwindow/ui/program_startup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <cstring>
#include <iostream>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QClipboard>
#include <QColorDialog>
#include <QMenu>
#include <QMimeData>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <QScreen>
#include <QSet>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "foundation/language_files.h"
#include "foundation/message_box.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/settings_window.h"
#include "foundation/ui/window_texts.h"
#include "foundation/plan_preferences.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "foundation/startup_state.h"
#include "foundation/translation.h"
#include "icons/icon_shapes.h"
#include "icons/toolbar_icons.h"
#include "layout/library_collections.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/button_icons.h"
#include "mainwindow/exception_report.h"
#include "mainwindow/ui/extension_modules.h"
#include "mainwindow/ui/kavro_application.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/settings_wiring.h"
#include "mainwindow/ui/splash_window.h"
#include "mainwindow/ui/train_mode.h"
#include "platform/file_names.h"
#include "platform/paths.h"
#include "track/rail_draw_common.h"
#include "viewer3d/ui/viewer_window.h"
#include "tests/scripted_message_box.h"
#include "tests/mainwindow/program_globals.h"
#include "tests/test_support.h"

namespace ProgramStartupTest {

/** Each test starts as a new user: an empty data folder of its own, fresh globals, scripted boxes. */
class TStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Scratch.isValid());
        SavedDataDir = qgetenv("KAVROPLAN_DATA_DIR");
        DataDir = Scratch.filePath(QStringLiteral("Kavrolph2"));
        qputenv("KAVROPLAN_DATA_DIR", DataDir.toUtf8());
        ResetGlobals();
        StartupCheckpoint = 50;
    }
    void TearDown() override
    {
        Program.reset();
        KavroTest::ForgetStartedProgramGlobals();
        qputenv("KAVROPLAN_DATA_DIR", SavedDataDir);
    }
    static void ResetGlobals()
    {
        KavroTest::ResetStartedProgramGlobals();
    }
    void Start(const QStringList &arguments = {}, bool shiftHeld = false,
               std::vector<TStartupWindowDef> windows = DefaultStartupWindows())
    {
        Program = CreateProgramWindows(ParseCommandLine(arguments), shiftHeld, windows);
    }

    // Starts as the program starts, the language switch reaching the windows, and shows the main window;
    // `beforeShow` sets up the window before its first show.
    void StartShown(TWindowBuilding building, const std::function<void(TForm_Main &)> &beforeShow = {})
    {
        InstallWindowTextAppliers();
        InstallLanguageSwitchSteps();
        Program = CreateProgramWindows(ParseCommandLine({}), false, DefaultStartupWindows(), building);
        if (!Program->MainWindow)
            return;
        TForm_Main &main = *Program->MainWindow;
        main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        main.resize(1280, 800);
        if (beforeShow)
            beforeShow(main);
        main.showNormal();
        QApplication::processEvents();
    }

    // Writes a German language file into the data folder: its name, OK, the File menu's caption and `lines`.
    void WriteGermanFile(const QByteArray &lines)
    {
        ASSERT_TRUE(QDir().mkpath(DataDir));
        KavroTest::WriteFileBytes(DataDir + QStringLiteral("/langdata.DE"),
                                  "$Lang_DE=Deutsch\r\n$b_OK=OK\r\nForm_Main.File1.Caption=&Datei\r\n" + lines);
    }
    // Stores settings in the data folder, the built-in ones as `change` leaves them, as the settings
    // window's OK does; the program's record goes back to the built-in settings.
    void StoreSettings(const std::function<void(TSettingsRec &)> &change)
    {
        ASSERT_TRUE(QDir().mkpath(DataDir));
        change(Settings);
        BuildSettingsFileNames(DataDir);
        ASSERT_TRUE(SaveSettings());
        ResetSettings();
    }
    // Starts as the program starts, the rarely used windows waiting, and chooses German from the language
    // menu. @return the main window, or none when the start or the switch failed (the failure is reported)
    TForm_Main *StartShownInGerman()
    {
        StartShown(TWindowBuilding::OnFirstUse);
        if (!Program->MainWindow) {
            ADD_FAILURE() << "no main window";
            return nullptr;
        }
        SwitchToGermanFromTheMenu(*Program->MainWindow);
        return HasFatalFailure() ? nullptr : Program->MainWindow.get();
    }
    // Chooses German from the language menu; the File menu then reads in German.
    static void SwitchToGermanFromTheMenu(TForm_Main &main)
    {
        QMenu *languages = main.Action(QStringLiteral("Language1"))->menu();
        ASSERT_NE(languages, nullptr);
        QAction *german = nullptr;
        for (QAction *item : languages->actions())
            if (LanguageCode(item->data().toInt()) == QLatin1String("DE"))
                german = item;
        ASSERT_NE(german, nullptr);
        german->trigger();
        QApplication::processEvents();
        ASSERT_EQ(main.Action(QStringLiteral("File1"))->text(), QStringLiteral("&Datei"));
    }

    QTemporaryDir Scratch;
    QByteArray SavedDataDir;
    QString DataDir;
    KavroTest::TScriptedMessageBox Boxes;
    std::unique_ptr<TProgramWindows> Program;
};

/** Records, with each box, the caption and the Yes button's text the box shows. */
class TLanguageBox : public KavroTest::TScriptedMessageBox {
public:
    int Show(TMessageRequest &request) override
    {
        Captions.push_back(MessageCaptions[size_t(request.Type)]);
        YesTexts.push_back(MessageButtonTexts[size_t(TMsgDlgBtn::mbYes)]);
        return TScriptedMessageBox::Show(request);
    }
    QStringList Captions;
    QStringList YesTexts;
};

bool HasCyrillic(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x400 && c.unicode() < 0x530)
            return true;
    return false;
}

/** Stores a language index in the data folder, as the language menu does. */
void StoreLanguage(const QString &dataDir, int32_t index)
{
    const char bytes[4] = {char(index & 0xFF), 0, 0, 0};
    KavroTest::WriteFileBytes(dataDir + QStringLiteral("/init_lng.dat"), QByteArray(bytes, 4));
}

} // namespace ProgramStartupTest

using namespace ProgramStartupTest;

TEST_F(TStartupTest, ANewUserSeesTheFirstLibraryAndAnEmptyPlan)
{
    Start();
    ASSERT_NE(Program->MainWindow, nullptr);
    TForm_Main &main = *Program->MainWindow;
    // 200 after the main window, then 100 more before each of the 28 further windows; the settings
    // window (the second, at 400) ends its creation at 415.
    EXPECT_EQ(StartupCheckpoint, 200 + 28 * 100 + 15);
    // The layers window, the roof chooser, the toolbox, the direction chooser, the parallel start point
    // and the easement and helix dialogs keep their places in the order but belong to the main window's
    // commands: one window of each name.
    EXPECT_EQ(Program->Windows.size(), 21u);
    for (const char *name : {"Form_Easement", "Form_Helix", "Form_Toolbox", "Form_Layers", "Form_ChoiceDir",
                             "Form_ParallelSP"}) {
        int windows = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            windows += window->objectName() == QLatin1String(name);
        EXPECT_EQ(windows, 1) << name;
    }
    EXPECT_EQ(Program->Windows.front()->objectName(), QStringLiteral("Form_Translator"));
    EXPECT_EQ(Program->Windows.back()->objectName(), QStringLiteral("Form_ParallelRoute"));
    for (const auto &window : Program->Windows)
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();

    main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
    main.resize(1280, 800);
    // The first showing runs the rest of start-up; the library notices wait for the event loop.
    main.showNormal();
    EXPECT_EQ(StartupCheckpoint, 9050);
    EXPECT_TRUE(main.Timer(QStringLiteral("LibMsgTimer"))->isActive());
    QApplication::processEvents();
    EXPECT_FALSE(TrackLibraries().StartupRunning);
    EXPECT_EQ(main.objectName(), QStringLiteral("Form_Main"));
    EXPECT_EQ(main.Railway().RailCount(), 0);
    EXPECT_EQ(main.Railway().FigureCount(), 0);
    EXPECT_EQ(main.Railway().LayerCount(), DefaultLayerCount);
    ASSERT_NE(TrackLibraries().Current(), nullptr);
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("L_LibName"))->text(), QStringLiteral("H0 sectional track"));
    EXPECT_FALSE(main.LibraryPanel()->PaletteButtons().empty());
    for (const char *name : {"Panel_Left", "PaintBox", "StatusBar", "Splitter_L", "PSB_File", "PSB_Etc", "SB_New",
                             "SB_3D", "PJSB_TrackColor_dntr_", "ContextMenu", "OpenTimer", "LibMsgTimer"})
        EXPECT_NE(main.findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;
    // The system colour dialog waits for its first use, then stays the window's one dialog of that name.
    EXPECT_EQ(main.findChild<QObject *>(QStringLiteral("ColorDlg")), nullptr);
    QColorDialog *colorDialog = main.ColorDialog();
    ASSERT_NE(colorDialog, nullptr);
    EXPECT_EQ(main.findChild<QColorDialog *>(QStringLiteral("ColorDlg")), colorDialog);
    EXPECT_EQ(main.ColorDialog(), colorDialog);
    EXPECT_FALSE(colorDialog->isVisible());
    for (const char *name : {"New1", "Open1", "Save1", "SaveAs1", "Exit1", "EditUndo", "EditRedo", "EditCut",
                             "EditCopy", "EditPaste", "EditDelete", "ZoomToFit1_dntr_", "Layers1_dntr_", "Export1"})
        EXPECT_NE(main.Action(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_FALSE(main.Action(QStringLiteral("Translator1"))->isVisible());
    // The translation engine finds the window's controls by their names.
    QStringList texts;
    CollectComponentTexts(&main, texts, QString(), {});
    for (const char *line : {"Form_Main.New1.Caption=&New", "Form_Main.SB_New.Hint=New plan", "Form_Main.File1.Caption=&File"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(line))) << line;
    QStringList names;
    // Names count per window: the tool windows the main window owns (layers, toolbox) have names of their own.
    const auto windowOf = [](const QObject *object) -> const QWidget * {
        for (; object; object = object->parent())
            if (const auto *widget = qobject_cast<const QWidget *>(object))
                return widget->window();
        return nullptr;
    };
    // A frame placed in the window (the train control) owns the names of its controls, as a window does.
    const auto inFrame = [&main](const QObject *object) {
        for (const QObject *o = object->parent(); o && o != &main; o = o->parent())
            if (o->property("kavroOwner").toBool())
                return true;
        return false;
    };
    for (const QObject *object : main.findChildren<QObject *>())
        if (!object->objectName().isEmpty() && !object->objectName().startsWith(QLatin1String("qt_")) &&
            windowOf(object) == &main && !inFrame(object))
            names.append(object->objectName());
    names.sort();
    QStringList twice;
    for (qsizetype i = 1; i < names.size(); ++i)
        if (names[i] == names[i - 1])
            twice.append(names[i]);
    EXPECT_TRUE(twice.isEmpty()) << "named more than once: " << twice.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(main.Action(QStringLiteral("DRELMBlog1_dntr_"))->isVisible());

    // The layers button and menu item show and hide the layers window together.
    QWidget *layersWindow = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("Form_Layers"))
            layersWindow = window;
    ASSERT_NE(layersWindow, nullptr);
    main.findChild<QToolButton *>(QStringLiteral("SB_Layers"))->click();
    EXPECT_TRUE(layersWindow->isVisible());
    EXPECT_TRUE(main.Action(QStringLiteral("Layers1_dntr_"))->isChecked());
    main.Action(QStringLiteral("Layers1_dntr_"))->trigger();
    EXPECT_FALSE(layersWindow->isVisible());
    EXPECT_FALSE(main.findChild<QToolButton *>(QStringLiteral("SB_Layers"))->isChecked());

    const QString path = KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/start.png");
    ASSERT_TRUE(main.grab().save(path));
    std::cout << "start-up picture: " << path.toStdString() << '\n';

    // Closing writes the placement and the custom colours into the data folder.
    main.close();
    EXPECT_EQ(StartupCheckpoint, 99995);
    TWindowPlacementRec stored;
    EXPECT_TRUE(LoadWindowPlacement(DataDir + QStringLiteral("/ws20.dat"), stored));
    EXPECT_TRUE(QFile::exists(DataDir + QStringLiteral("/custcols.dat")));
}

// A message the user chose not to see again stays away in the next run: the close writes the reminder list,
// the next first showing reads it. A run with no choice in it writes no list.
TEST_F(TStartupTest, WhatTheUserChoseNotToSeeAgainOutlivesTheRun)
{
    const QString list = DataDir + QStringLiteral("/dnd_msgs.dat");
    const QString key = QStringLiteral("SupFUFNO");
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "a choice made" : "no choice");
        ResetGlobals();
        Start({}, false, {});
        TForm_Main &main = *Program->MainWindow;
        main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        main.show();
        QApplication::processEvents();
        if (chosen)
            AddReminder(key, QDate::currentDate());
        EXPECT_TRUE(main.close());
        EXPECT_EQ(QFile::exists(list), chosen);
        Program.reset();
    }
    ResetGlobals();
    EXPECT_FALSE(HasReminder(key));
    Start({}, false, {});
    Program->MainWindow->LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
    Program->MainWindow->show();
    EXPECT_TRUE(HasReminder(key)) << "read at the first showing";
}

// A piece placed from the palette is autosaved into the recovery file. Closing without saving removes that
// file, unless an exception was reported in the run: then it outlives the close for the next start.
TEST_F(TStartupTest, AfterAnExceptionTheRecoveryFileOutlivesTheClose)
{
    const QString recovery = DataDir + QStringLiteral("/Untitled_Recovery.olph_autosave");
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "after an exception" : "without one");
        ResetGlobals();
        QFile::remove(recovery);
        Boxes.Shown.clear();
        Start({}, false, {});
        TForm_Main &main = *Program->MainWindow;
        main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        main.show();
        QApplication::processEvents();
        ASSERT_FALSE(main.LibraryPanel()->PaletteButtons().empty());
        QToolButton *part = main.LibraryPanel()->PaletteButtons().front();
        const QPointF at(part->width() / 2.0, part->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, part->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(part, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, part->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(part, &release);
        QApplication::processEvents();
        ASSERT_EQ(main.Railway().RailCount(), 1);
        // The autosave's time comes at once.
        QTimer *autosave = main.Timer(QStringLiteral("AutoSaveTimer"));
        ASSERT_TRUE(autosave && autosave->isActive());
        autosave->setInterval(0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recovery), 60000);
        autosave->stop();
        if (failed) {
            EXPECT_FALSE(RunReported([] { throw EKavroError(QStringLiteral("Broken piece")); }));
        }
        Boxes.Shown.clear();
        Boxes.Answer(mrNo);
        EXPECT_TRUE(main.close());
        ASSERT_EQ(Boxes.Shown.size(), 1u);
        EXPECT_EQ(Boxes.Shown[0].Message, Translate(QStringLiteral("$wSaveChanges")));
        EXPECT_EQ(QFile::exists(recovery), failed);
        Program.reset();
    }
}

// The layers window and the toolbox, shown with their buttons, go with the main window's close.
TEST_F(TStartupTest, TheCloseHidesTheToolWindows)
{
    Start({}, false, {});
    TForm_Main &main = *Program->MainWindow;
    main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
    main.show();
    QApplication::processEvents();
    const auto window = [](const char *name) -> QWidget * {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String(name))
                return top;
        return nullptr;
    };
    for (const char *button : {"SB_Layers", "SB_Toolbox_dntr_"}) {
        auto *shown = main.findChild<QToolButton *>(QString::fromLatin1(button));
        ASSERT_NE(shown, nullptr) << button;
        shown->click();
    }
    QApplication::processEvents();
    ASSERT_TRUE(window("Form_Layers") && window("Form_Layers")->isVisible());
    ASSERT_TRUE(window("Form_Toolbox") && window("Form_Toolbox")->isVisible());
    EXPECT_TRUE(main.close());
    EXPECT_FALSE(window("Form_Layers") && window("Form_Layers")->isVisible());
    EXPECT_FALSE(window("Form_Toolbox") && window("Form_Toolbox")->isVisible());
}

TEST_F(TStartupTest, AWindowThatFailsIsReportedWithItsCodeAndStartUpGoesOn)
{
    std::vector<std::pair<QString, int32_t>> seen;
    std::vector<TStartupWindowDef> windows;
    for (const char *name : {"Form_Translator", "Form_Settings", "Form_Layers"}) {
        windows.push_back({QString::fromLatin1(name), [&seen, name]() -> std::unique_ptr<QWidget> {
                               seen.push_back({QString::fromLatin1(name), StartupCheckpoint});
                               if (std::strcmp(name, "Form_Translator") == 0)
                                   throw EKavroError(QStringLiteral("Cannot read the language table"));
                               auto window = std::make_unique<QWidget>();
                               window->setObjectName(QString::fromLatin1(name));
                               return window;
                           },
                           false, {}});
    }
    Start({}, false, windows);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(QStringLiteral("Form_Translator"), int32_t(300)));
    EXPECT_EQ(seen[1], std::make_pair(QStringLiteral("Form_Settings"), int32_t(400)));
    EXPECT_EQ(seen[2], std::make_pair(QStringLiteral("Form_Layers"), int32_t(500)));
    EXPECT_EQ(Program->Windows.size(), 2u);
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_TRUE(Boxes.Shown[0].Message.startsWith(QStringLiteral("Cannot read the language table.\n\n")));
    EXPECT_TRUE(Boxes.Shown[0].Message.endsWith(QStringLiteral("DRELM SU code: 300")));
    EXPECT_EQ(Boxes.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_TRUE(KeepRecoveryFile);
}

TEST_F(TStartupTest, APlanNamedOnTheCommandLineOpensOnceTheLoopRuns)
{
    struct Case {
        const char *what;
        QStringList arguments;
        bool fails;   // the loader throws
        bool opens;   // the open timer runs
        bool refused; // the loader says why and returns false
    };
    const Case cases[] = {
        {"a plan that opens", {"/plans/oval.olph"}, false, true, false},
        {"a plan that fails", {"/plans/broken.olph"}, true, true, false},
        {"a plan the loader refuses", {"/plans/notaplan.olph"}, false, true, true},
        {"the three-character switch", {"/xy"}, false, false, false},
        {"two arguments", {"a.olph", "b.olph"}, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetGlobals();
        StartupCheckpoint = 50;
        Boxes.Shown.clear();
        Start(c.arguments, false, {});
        TForm_Main &main = *Program->MainWindow;
        QStringList opened;
        main.LoadProject = [&](const QString &name) {
            opened.append(name);
            if (c.fails)
                throw EKavroError(QStringLiteral("Broken plan file"));
            return !c.refused;
        };
        main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        QTimer *open = main.Timer(QStringLiteral("OpenTimer"));
        QTimer *notices = main.Timer(QStringLiteral("LibMsgTimer"));
        // Showing may process events; on a loaded machine the 1 ms timers would fire before they are looked at.
        open->setInterval(60000);
        notices->setInterval(60000);
        main.show();
        EXPECT_EQ(open->isActive(), c.opens);
        EXPECT_EQ(notices->isActive(), !c.opens);
        if (!c.opens) {
            Program.reset();
            continue;
        }
        EXPECT_EQ(open->property("Tag").toInt(), 1);
        // The splash waits for the plan: the activation does not hide it, the end of reading does.
        main.activateWindow();
        QApplication::processEvents();
        EXPECT_TRUE(SplashForm && SplashForm->isVisible());
        // The timer's work, delivered as the application object delivers it.
        open->stop();
        EXPECT_EQ(RunReported([&] { main.OpenTimerTimer(); }), !c.fails);
        EXPECT_FALSE(SplashForm) << "the splash goes once the plan is read or reading failed";
        EXPECT_EQ(opened, c.arguments);
        EXPECT_EQ(open->property("Tag").toInt(), 0);
        const bool failed = c.fails || c.refused;
        EXPECT_EQ(notices->isActive(), !failed) << "no library notices and no update check after a failed open";
        EXPECT_EQ(StartupCheckpoint, failed ? 10000 : 10005);
        if (c.fails) {
            ASSERT_EQ(Boxes.Shown.size(), 1u);
            EXPECT_TRUE(Boxes.Shown[0].Message.endsWith(QStringLiteral("DRELM SU code: 10000")));
        } else {
            EXPECT_TRUE(Boxes.Shown.empty()) << "the loader's own message is all";
        }
        Program.reset();
    }
}

// A stored language index no language has and a plan named on the command line, as a file manager
// starts the program: the language box of the first show comes first and the loop runs inside it, as a
// modal box's does. The splash is gone when the box shows, and the plan opens only after the libraries
// and the language are ready: once the box is answered the plan is open, and no library box was shown.
TEST_F(TStartupTest, APlanNamedOnTheCommandLineOpensAfterTheLanguageBox)
{
    ASSERT_TRUE(QDir().mkpath(DataDir));
    StoreLanguage(DataDir, 40);
    const QString plan = QStringLiteral(KAVRO_SOURCE_DIR "/tests/fixtures/mainwindow/oval_16.olph");
    InstallWindowTextAppliers();
    InstallLanguageSwitchSteps();
    Program = CreateProgramWindows(ParseCommandLine({plan}), false, DefaultStartupWindows(),
                                   TWindowBuilding::OnFirstUse);
    ASSERT_NE(Program->MainWindow, nullptr);
    TForm_Main &main = *Program->MainWindow;
    main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
    main.resize(1280, 800);
    QTimer *open = main.Timer(QStringLiteral("OpenTimer"));
    QStringList splashAtBox;
    Boxes.OnShow = [&](const TMessageRequest &request) {
        splashAtBox.append(SplashForm && SplashForm->isVisible() ? QStringLiteral("splash shown")
                                                                : QStringLiteral("splash gone"));
        // The user reads the box while the loop runs: a pending open has all the time it needs.
        if (request.Message.startsWith(QStringLiteral("Error in interface translation routine."))) {
            EXPECT_TRUE(QTest::qWaitFor([open] { return !open->isActive(); }, 60000));
        }
    };
    ASSERT_TRUE(SplashForm && SplashForm->isVisible());
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(!open->isActive() && open->property("Tag").toInt() == 0, 60000);
    QApplication::processEvents();

    ASSERT_GE(Boxes.Shown.size(), 1u);
    EXPECT_TRUE(Boxes.Shown[0].Message.startsWith(QStringLiteral("Error in interface translation routine.")))
        << Boxes.Shown[0].Message.toStdString();
    for (const TMessageRequest &box : Boxes.Shown)
        EXPECT_FALSE(box.Message.contains(QStringLiteral("track libraries are missing"))) << box.Message.toStdString();
    EXPECT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(splashAtBox.value(0), QStringLiteral("splash gone")) << "the box would lie under the splash";
    EXPECT_GT(main.Railway().RailCount(), 0) << "the plan named is open";
    EXPECT_TRUE(main.windowTitle().contains(QStringLiteral("oval_16"))) << main.windowTitle().toStdString();
    EXPECT_FALSE(SplashForm);
    Program.reset();
    SetTextLinesApplier(nullptr);
    SetInterfaceFontApplier(nullptr);
}

// A file named on the command line that is no plan, through the program's own loader: its message is the
// one box, the empty plan stays untitled, and no library notice or update check follows in that run.
TEST_F(TStartupTest, AFileThatIsNoPlanOnTheCommandLineIsSaidAndNothingFollows)
{
    const QString file = Scratch.filePath(QStringLiteral("letter.olph"));
    KavroTest::WriteFileBytes(file, "Dear reader,\r\nthis is no plan.\r\n");
    Start({file}, false, {});
    TForm_Main &main = *Program->MainWindow;
    main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
    // While the box is read, the plan view behind it shows the empty plan's white, not an unpainted area.
    QColor planAtBox;
    Boxes.OnShow = [&main, &planAtBox](const TMessageRequest &) {
        QApplication::processEvents();
        TPlanViewWidget *view = main.PaintBox();
        const QPoint at = view->mapTo(&main, view->rect().center());
        planAtBox = main.screen()->grabWindow(main.winId()).toImage().pixelColor(at);
    };
    main.show();
    QTimer *open = main.Timer(QStringLiteral("OpenTimer"));
    QTRY_VERIFY_WITH_TIMEOUT(!open->isActive() && open->property("Tag").toInt() == 0, 60000);
    QApplication::processEvents();
    EXPECT_EQ(planAtBox, QColor(Qt::white));
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_FALSE(Boxes.Shown[0].Message.contains(QStringLiteral("DRELM SU code")));
    EXPECT_EQ(main.Railway().RailCount(), 0);
    EXPECT_FALSE(main.Timer(QStringLiteral("LibMsgTimer"))->isActive());
    EXPECT_EQ(StartupCheckpoint, 10000);
    EXPECT_FALSE(SplashForm);
}

TEST_F(TStartupTest, TheFrameFollowsThePlanTheClipboardAndThePreferences)
{
    Start({}, false, {});
    TForm_Main &main = *Program->MainWindow;
    main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
    main.show();
    QApplication::processEvents();

    // Paste follows what the clipboard holds.
    auto *own = new QMimeData;
    own->setData(QStringLiteral("application/x-kavroplan-olph-cbdfmt-2"), "PlanText");
    QGuiApplication::clipboard()->setMimeData(own);
    QApplication::processEvents();
    EXPECT_TRUE(main.Action(QStringLiteral("EditPaste"))->isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("plain words"));
    QApplication::processEvents();
    EXPECT_FALSE(main.Action(QStringLiteral("EditPaste"))->isEnabled());

    // An empty plan offers nothing to undo, select or export.
    for (const char *name : {"EditUndo", "SelectAll1", "Export1", "EditCut"})
        EXPECT_FALSE(main.Action(QString::fromLatin1(name))->isEnabled()) << name;

    // One item per layer of the plan, captioned as the layer shows.
    QMenu layers;
    main.FillMoveToLayerMenu(layers);
    ASSERT_EQ(layers.actions().size(), main.Railway().LayerCount());
    EXPECT_EQ(layers.actions().at(2)->text(), main.Railway().LayerCaption(2));

    TDefPrefsRec prefs = main.Railway().Preferences();
    prefs.BridgesAlwaysOnTop = true;
    main.Railway().SetPreferences(prefs);
    main.UpdateBridgeTunnelMenu(true);
    EXPECT_TRUE(main.Action(QStringLiteral("BridgesAlwaysOnTop1_dntr_"))->isChecked());
    EXPECT_FALSE(main.Action(QStringLiteral("TunnelsAlwaysAtBottom1_dntr_"))->isChecked());
    EXPECT_TRUE(main.Action(QStringLiteral("TunnelsAlwaysAtBottom1_dntr_"))->isEnabled());

    main.EnableToolPanels(false);
    for (const char *name : {"PSB_File", "PSB_Edit", "PSB_Etc"})
        EXPECT_FALSE(main.findChild<QWidget *>(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(TStartupTest, WithoutLibrariesTheFiguresAreShownAndTheChooserIsOff)
{
    Start({}, false, {});
    TForm_Main &main = *Program->MainWindow;
    main.LibraryFolder = Scratch.filePath(QStringLiteral("NoLib")) + QLatin1Char('/');
    QDir().mkpath(main.LibraryFolder);
    main.show();
    EXPECT_EQ(StartupCheckpoint, 9050);
    QApplication::processEvents();
    EXPECT_EQ(TrackLibraries().Current(), nullptr);
    EXPECT_EQ(Settings.FavSlots, 0);
    const auto *chooser = main.findChild<QToolButton *>(QStringLiteral("SB_LibrariesDropDown"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(chooser->isEnabled());
    EXPECT_EQ(chooser->toolTip(), QStringLiteral("Libraries not found"));
}

// A plan named on the command line is fitted to the window: shown small first and then made larger, as a
// window manager maximises it after showing it, the plan is fitted to the larger view. Once the user has
// turned the wheel over the plan, another size leaves the view as the user left it.
TEST_F(TStartupTest, APlanOpenedAtStartIsFittedOnceTheWindowHasItsSize)
{
    Start({QStringLiteral(KAVRO_SOURCE_DIR "/tests/fixtures/mainwindow/oval_16.olph")}, false, {});
    TForm_Main &main = *Program->MainWindow;
    main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
    main.setWindowState(Qt::WindowNoState);
    main.resize(640, 480);
    main.show();
    QTimer *open = main.Timer(QStringLiteral("OpenTimer"));
    ASSERT_TRUE(open->isActive());
    QApplication::processEvents();
    QElapsedTimer waited;
    waited.start();
    while ((open->isActive() || main.Railway().RailCount() == 0) && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_GT(main.Railway().RailCount(), 0);
    const double small = main.View().Zoom;

    // The window manager's size arrives after the fit.
    main.resize(1400, 1000);
    QApplication::processEvents();
    const TPlanView afterResize = main.View();
    EXPECT_GT(afterResize.Zoom, small * 1.5) << "the plan fills the larger view";
    main.Action(QStringLiteral("ZoomToFit1_dntr_"))->trigger();
    EXPECT_EQ(main.View().Zoom, afterResize.Zoom) << "as the fit command fits it";
    EXPECT_EQ(main.View().OffsetX, afterResize.OffsetX);
    EXPECT_EQ(main.View().OffsetY, afterResize.OffsetY);

    // The user zooms with the wheel: the next size keeps that view.
    QWidget *view = main.PaintBox();
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    QApplication::processEvents();
    const TPlanView zoomed = main.View();
    ASSERT_NE(zoomed.Zoom, afterResize.Zoom);
    main.resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(main.View().Zoom, zoomed.Zoom);
    EXPECT_EQ(main.View().OffsetX, zoomed.OffsetX);
    EXPECT_EQ(main.View().OffsetY, zoomed.OffsetY);
}

TEST_F(TStartupTest, ThePlacementOfOneRunIsTheStartOfTheNext)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char *what;
        Qt::WindowState closedAs;
        bool reopensMaximised;
    };
    const Case cases[] = {
        {"closed normal", Qt::WindowNoState, false},
        {"closed maximised", Qt::WindowMaximized, true},
        {"closed minimised opens normal", Qt::WindowMinimized, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetGlobals();
        Start({}, false, {});
        TForm_Main *main = Program->MainWindow.get();
        main->LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        main->setWindowState(Qt::WindowNoState);
        main->show();
        main->setGeometry(screen.left() + 40, screen.top() + 30, 700, 520);
        QApplication::processEvents();
        const QRect normal = main->geometry();
        main->setWindowState(c.closedAs);
        QApplication::processEvents();
        main->close();
        Program.reset();

        TWindowPlacementRec stored;
        ASSERT_TRUE(LoadWindowPlacement(DataDir + QStringLiteral("/ws20.dat"), stored));
        EXPECT_EQ(QRect(stored.Left, stored.Top, stored.Width, stored.Height), normal);

        ResetGlobals();
        Start({}, false, {});
        main = Program->MainWindow.get();
        EXPECT_EQ(main->isMaximized(), c.reopensMaximised);
        EXPECT_FALSE(main->isMinimized());
        EXPECT_EQ(main->normalGeometry().isValid() ? main->normalGeometry() : main->geometry(), normal);
        Program.reset();
    }
    // A damaged file: the window opens maximised.
    KavroTest::WriteFileBytes(DataDir + QStringLiteral("/ws20.dat"), "short");
    ResetGlobals();
    Start({}, false, {});
    EXPECT_TRUE(Program->MainWindow->isMaximized());
}

TEST(TExceptionReport, TheReportCarriesTheSystemErrorAndTheCheckpoint)
{
    struct Case {
        const char *what;
        int code;
        const char *errorText;
        int32_t checkpoint;
        const char *expected;
    };
    const Case cases[] = {
        {"no system error", 0, "", 9030, "List index out of bounds (5).\n\nDRELM SU code: 9030"},
        {"with a system error", 2, "No such file or directory", 10000,
         "List index out of bounds (5).\n\nWin32Err code: 2 - No such file or directory.\n\nDRELM SU code: 10000"},
        {"the cancelled reset question", 0, "", -10, "List index out of bounds (5).\n\nDRELM SU code: -10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExceptionReportText(QStringLiteral("List index out of bounds (5)"), c.code,
                                      QString::fromUtf8(c.errorText), c.checkpoint),
                  QString::fromUtf8(c.expected));
    }
}

namespace ProgramStartupTest {

// An object whose event handler fails on a user event.
class TFailingObject : public QObject {
public:
    int Handled = 0;
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User) {
            ++Handled;
            throw EKavroError(QStringLiteral("Broken piece"));
        }
        return QObject::event(event);
    }
};

} // namespace ProgramStartupTest

TEST(TKavroApplication, AnExceptionInAnEventIsReportedAndTheLoopGoesOn)
{
    // The test runner owns a plain application object; the report path is the one the program's
    // application object takes for every event it delivers.
    KavroTest::TScriptedMessageBox boxes;
    ResetStartupState();
    StartupCheckpoint = 9035;
    TFailingObject target;
    QEvent event(QEvent::User);
    errno = ENOENT;
    EXPECT_FALSE(RunReported([&] { target.event(&event); }));
    EXPECT_EQ(target.Handled, 1);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(boxes.Shown[0].Message.startsWith(QStringLiteral("Broken piece.\n\nWin32Err code: 2 - ")));
    EXPECT_TRUE(boxes.Shown[0].Message.endsWith(QStringLiteral("DRELM SU code: 9035")));
    EXPECT_TRUE(KeepRecoveryFile);
    // The program goes on: the next event is handled and reported again.
    errno = 0;
    QEvent second(QEvent::User);
    EXPECT_FALSE(RunReported([&] { target.event(&second); }));
    EXPECT_EQ(target.Handled, 2);
    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_EQ(boxes.Shown[1].Message, QStringLiteral("Broken piece.\n\nDRELM SU code: 9035"));
    ResetStartupState();
}

TEST(TCommandLine, WhatTheArgumentsAskFor)
{
    struct Case {
        QStringList arguments;
        TCommandLineKind kind;
        bool reset;
    };
    const Case cases[] = {
        {{}, TCommandLineKind::None, false},
        {{"/home/u/plan.olph"}, TCommandLineKind::PlanFile, false},
        {{"pack.drpem"}, TCommandLineKind::Package, false},
        // The package extension compares with letter case: capitals open as a plan.
        {{"pack.DRPEM"}, TCommandLineKind::PlanFile, false},
        {{"/home/u.drpem/plan"}, TCommandLineKind::PlanFile, false},
        {{"/x"}, TCommandLineKind::PlanFile, false},
        {{"/xy"}, TCommandLineKind::Switch, false},
        {{"-xy"}, TCommandLineKind::PlanFile, false},
        {{"a.olph", "b.olph"}, TCommandLineKind::Several, false},
        {{"--reset-settings"}, TCommandLineKind::None, true},
        {{"--reset-settings", "a.olph"}, TCommandLineKind::PlanFile, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const TCommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(CommandLineKind(line), c.kind);
        EXPECT_EQ(line.ResetSettings, c.reset);
    }
}

// The toolkit takes its own options out of what it is given; a name of something that exists, and all
// after "--", is kept from it, whatever it looks like, and comes to the program by its bytes.
TEST(TCommandLine, FileNamesAreKeptFromTheToolkit)
{
    const auto exists = [](const QByteArray &argument) { return argument.endsWith(".olph"); };
    struct Case {
        QList<QByteArray> given;
        std::vector<bool> kept;
        std::vector<bool> leftByToolkit; ///< of those given to it
        QStringList program;
    };
    const Case cases[] = {
        {{"-style=x.olph"}, {true}, {false}, {"-style=x.olph"}},
        {{"-style", "fusion", "plan.olph"}, {false, false, true}, {false, false, false}, {"plan.olph"}},
        {{"--reset-settings", "-platform", "xcb"}, {false, false, false}, {true, false, false}, {"--reset-settings"}},
        {{"--", "-style=new", "-reverse"}, {true, true, true}, {false, false, false}, {"-style=new", "-reverse"}},
        {{"plan\xff\xfe.olph"}, {true}, {false}, {FileNameText("plan\xff\xfe.olph")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given.join(' ').toStdString());
        const std::vector<bool> kept = ArgumentsKeptFromToolkit(c.given, exists);
        EXPECT_EQ(kept, c.kept);
        std::vector<bool> programs = kept;
        for (size_t i = 0; i < programs.size(); ++i)
            programs[i] = programs[i] || c.leftByToolkit[i];
        EXPECT_EQ(ProgramArguments(c.given, programs), c.program);
    }
}

TEST_F(TStartupTest, TheResetAtStartDeletesOnlyTheDataFolder)
{
    struct Case {
        const char *what;
        int answer;
        bool folderGone;
        bool terminated;
    };
    const Case cases[] = {
        {"Yes", mrYes, true, false},
        {"No", mrNo, false, false},
        {"Cancel", mrCancel, false, true},
    };
    const QString beside = Scratch.filePath(QStringLiteral("beside.txt"));
    KavroTest::WriteFileBytes(beside, "not ours");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetGlobals();
        StartupCheckpoint = 50;
        ASSERT_TRUE(QDir().mkpath(DataDir));
        KavroTest::WriteFileBytes(DataDir + QStringLiteral("/settings.dat"), "x");
        Boxes.Shown.clear();
        Boxes.Answer(c.answer);
        // Cancel with the program's own windows: none of them is made around the window that never was.
        Start({}, true, c.terminated ? DefaultStartupWindows() : std::vector<TStartupWindowDef>{});
        ASSERT_GE(Boxes.Shown.size(), 1u);
        EXPECT_TRUE(Boxes.Shown[0].Message.startsWith(QStringLiteral("Kavroplan")));
        EXPECT_TRUE(Boxes.Shown[0].Message.contains(QStringLiteral("\n\n")));
        EXPECT_EQ(QFile::exists(DataDir + QStringLiteral("/settings.dat")), !c.folderGone);
        EXPECT_TRUE(QFile::exists(beside));
        EXPECT_EQ(Program->MainWindow->Terminated(), c.terminated);
        if (c.terminated) {
            EXPECT_EQ(StartupCheckpoint, -10 + 50);
            EXPECT_TRUE(Program->Windows.empty());
            EXPECT_TRUE(Program->Waiting.empty());
            for (QWidget *window : QApplication::topLevelWidgets())
                EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
        }
        Program.reset();
    }
    // Without the data folder there is nothing to reset and nothing is asked.
    ResetGlobals();
    QDir(DataDir).removeRecursively();
    Boxes.Shown.clear();
    Start({}, true, {});
    EXPECT_TRUE(Boxes.Shown.empty());
}

TEST(TButtonIcons, GlyphSizeAndPlacementFollowTheButtons)
{
    struct SizeCase {
        int width, glyph;
    };
    for (const SizeCase &c : {SizeCase{26, 22}, SizeCase{40, 36}, SizeCase{20, 22}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ButtonGlyphSize(c.width), c.glyph);
    }
    struct Case {
        const char *icon;
        TButtonIconPlacement expected;
    };
    const Case cases[] = {
        {"Save", {0, 0, 30}},          {"Tunnel", {-1, 0, 30}},         {"Toolbox_dntr_", {-1, -2, 32}},
        {"Roulette", {0, -1, 30}},     {"3D", {0, 1, 28}},              {"Close", {2, 2, 24}},
        {"IncludeAllPages", {0, 0, 28}}, {"Pages", {0, 0, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(ButtonIconPlacement(QString::fromLatin1(c.icon), 30), c.expected);
    }
}

TEST(TButtonIcons, GlyphsAreDrawnForEveryButtonWhoseNameHoldsAnIcon)
{
    BtnFaceARGB = MakeARGB(255, 240, 240, 240);
    BuildToolbarIcons();
    struct Case {
        const char *button;
        int numGlyphs;
    };
    const Case cases[] = {
        {"SB_Bridge", 1},
        {"PJSB_TrackColor_dntr_", 1}, // a name match is a part of the button's name
        {"SB_Undo", 2},               // the disabled look beside it
        {"B_OK", 0},
        {"SB_Nothing", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        const TButtonGlyph glyph = DrawButtonGlyph(QString::fromLatin1(c.button), 24, BtnFaceARGB);
        EXPECT_EQ(glyph.NumGlyphs, c.numGlyphs);
        if (c.numGlyphs == 0)
            continue;
        EXPECT_EQ(glyph.Image.size(), QSize(24 * c.numGlyphs, 24));
        // The face colour in a corner, the icon's ink somewhere inside.
        EXPECT_EQ(glyph.Image.pixel(0, 0) & 0xFFFFFFu, 0xF0F0F0u);
        bool ink = false;
        for (int y = 0; y < 24 && !ink; ++y)
            for (int x = 0; x < 24 && !ink; ++x)
                ink = (glyph.Image.pixel(x, y) & 0xFFFFFFu) != 0xF0F0F0u;
        EXPECT_TRUE(ink);
    }
}

TEST_F(TStartupTest, EveryWindowTextOfTheProgramHasItsEnglishText)
{
    Start();
    const std::optional<QStringList> base = ReadLanguageFile(
        QStringLiteral(KAVRO_SOURCE_DIR) + QStringLiteral("/data/Langdata/langdata.default"), QStringLiteral("default"));
    const std::optional<QStringList> english = ReadLanguageFile(
        QStringLiteral(KAVRO_SOURCE_DIR) + QStringLiteral("/data/Langdata/langdata.EN"), QStringLiteral("EN"));
    ASSERT_TRUE(base && english);
    QHash<QString, QString> baseTexts, englishTexts;
    for (const QString &line : *base)
        baseTexts.insert(LanguageLineKey(line), LanguageLineText(line));
    for (const QString &line : *english)
        englishTexts.insert(LanguageLineKey(line), LanguageLineText(line));
    const QStringList exported = BuildUITextList();
    ASSERT_GT(exported.size(), 400);
    for (const QString &line : exported) {
        SCOPED_TRACE(line.toStdString());
        // The base file is the program's own export: run kavro_langexport after a window's texts change.
        EXPECT_EQ(baseTexts.value(LanguageLineKey(line), QStringLiteral("<missing>")), LanguageLineText(line));
        EXPECT_FALSE(englishTexts.value(LanguageLineKey(line)).isEmpty());
    }
}

// A language's texts reach every named window and control of the running program: each window name
// is held by one window only, so a path never names a window that Qt happens to list first.
TEST_F(TStartupTest, EveryNamedWindowAndControlReceivesItsTexts)
{
    Start();
    QStringList names;
    for (QObject *window : OwnedComponents(nullptr))
        names.append(window->objectName());
    QStringList twice;
    for (const QString &name : names)
        if (names.count(name) > 1 && !twice.contains(name))
            twice.append(name);
    EXPECT_TRUE(twice.isEmpty()) << twice.join(QStringLiteral(", ")).toStdString();

    // Every text of every component, marked, applied as a language's lines, must come back marked.
    QStringList lines;
    CollectComponentTexts(qApp, lines, QString(), {});
    ASSERT_GT(lines.size(), 400);
    const QString mark = QStringLiteral(" ~marked");
    QStringList marked;
    // The frame on the main window gives its texts under its own name; the language files hold them
    // under the window's, as the program's export writes them.
    for (const QString &line : std::as_const(lines))
        marked.append((line.startsWith(QLatin1String("F_TrainCtrl1.")) ? QStringLiteral("Form_Main.") : QString()) +
                      line + mark);
    ASSERT_TRUE(ApplyTextLines(marked));
    QStringList after;
    CollectComponentTexts(qApp, after, QString(), {});
    for (const QString &line : std::as_const(after)) {
        const QString path = line.left(line.indexOf(QLatin1Char('=')));
        // Components named to be left alone keep their texts.
        if (path.contains(QStringLiteral("_dntr_")))
            continue;
        EXPECT_TRUE(line.endsWith(mark)) << line.toStdString();
    }
}

TEST_F(TStartupTest, MainWindowPicturesInTheBuiltInLanguageAndInEnglish)
{
    Start();
    TForm_Main &main = *Program->MainWindow;
    main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
    main.Timer(QStringLiteral("OpenTimer"))->setInterval(3600000);
    main.resize(1024, 720);
    const QString folder = KavroTest::OutputDir(QStringLiteral("foundation")) + QLatin1Char('/');
    EXPECT_TRUE(main.grab().save(folder + QStringLiteral("main_window_builtin.png")));
    // The first start: no stored language, so the start-up step makes English current.
    main.show();
    QApplication::processEvents();
    EXPECT_EQ(StartupCheckpoint >= 9050, true);
    EXPECT_TRUE(Boxes.Shown.empty());
    for (QAction *action : main.findChildren<QAction *>()) {
        if (action->objectName().isEmpty() || action->isSeparator())
            continue;
        SCOPED_TRACE(action->objectName().toStdString());
        EXPECT_FALSE(action->text().startsWith(QLatin1Char('$')));
        EXPECT_NE(action->text(), MissingTranslationText);
    }
    EXPECT_TRUE(main.grab().save(folder + QStringLiteral("main_window_en.png")));
}

TEST_F(TStartupTest, TheResetQuestionSpeaksTheUsersLanguageAndGivesItsReason)
{
    struct Case {
        const char *what;
        QStringList arguments;
        bool shiftHeld;
        int32_t language; ///< the stored interface language; 0: none stored
        const char *reason;
        const char *otherReason;
        const char *yes;
    };
    const Case cases[] = {
        {"the option, English", {QStringLiteral("--reset-settings")}, false, 0, "--reset-settings", "Shift", "Yes"},
        {"Shift held, English", {}, true, 0, "Shift key", "--reset-settings", "Yes"},
        {"the option, German with a partial file", {QStringLiteral("--reset-settings")}, false, 3, "--reset-settings",
         "Shift", "Ja"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetGlobals();
        StartupCheckpoint = 50;
        ASSERT_TRUE(QDir().mkpath(DataDir));
        if (c.language > 0) {
            StoreLanguage(DataDir, c.language);
            // The user's own file translates the buttons only.
            KavroTest::WriteFileBytes(DataDir + QStringLiteral("/langdata.DE"),
                                      "$b_Yes=Ja\r\n$b_No=Nein\r\n$b_Cancel=Abbrechen\r\n");
        }
        TLanguageBox box;
        box.Answer(mrNo);
        Start(c.arguments, c.shiftHeld, {});
        ASSERT_EQ(box.Shown.size(), 1u);
        const QString question = box.Shown[0].Message;
        EXPECT_TRUE(question.startsWith(QStringLiteral("Kavroplan"))) << question.toStdString();
        EXPECT_TRUE(question.contains(QString::fromLatin1(c.reason))) << question.toStdString();
        EXPECT_FALSE(question.contains(QString::fromLatin1(c.otherReason))) << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("Yes deletes"))) << question.toStdString();
        EXPECT_FALSE(HasCyrillic(question));
        EXPECT_EQ(box.YesTexts[0], QString::fromLatin1(c.yes));
        EXPECT_EQ(box.Captions[0], QStringLiteral("Warning"));
        EXPECT_FALSE(Program->MainWindow->Terminated());
        Program.reset();
        QDir(DataDir).removeRecursively();
    }
}

TEST_F(TStartupTest, APartialLanguageFileShowsEnglishWhereItHasNoText)
{
    ASSERT_TRUE(QDir().mkpath(DataDir));
    StoreLanguage(DataDir, 3);
    KavroTest::WriteFileBytes(DataDir + QStringLiteral("/langdata.DE"),
                              "Form_Main.File1.Caption=&Datei\r\n$b_OK=OK\r\n$Lang_DE=Deutsch\r\n");
    StartShown(TWindowBuilding::AllAtStart);
    ASSERT_NE(Program->MainWindow, nullptr);
    TForm_Main &main = *Program->MainWindow;
    EXPECT_EQ(main.Action(QStringLiteral("File1"))->text(), QStringLiteral("&Datei"));

    // A message the file does not translate: Help > Check for updates, with no address set up.
    TLanguageBox box;
    main.Action(QStringLiteral("CheckForUpdates1"))->trigger();
    ASSERT_EQ(box.Shown.size(), 1u);
    const QString message = box.Shown[0].Message;
    EXPECT_NE(message, MissingTranslationText);
    EXPECT_FALSE(message.contains(MissingTranslationText));
    EXPECT_FALSE(HasCyrillic(message)) << message.toStdString();
    EXPECT_EQ(box.Captions[0], QStringLiteral("Information"));

    // The language menu names the languages the file does not name in English.
    QMenu *languages = main.Action(QStringLiteral("Language1"))->menu();
    ASSERT_NE(languages, nullptr);
    QStringList captions;
    for (QAction *item : languages->actions())
        captions << item->text();
    EXPECT_TRUE(captions.contains(QStringLiteral(" Deutsch (German)"))) << captions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral(" English (English)"))) << captions.join(QLatin1Char('|')).toStdString();
    for (const QString &caption : captions)
        EXPECT_FALSE(HasCyrillic(caption)) << caption.toStdString();
    Program.reset();
    SetTextLinesApplier(nullptr);
    SetInterfaceFontApplier(nullptr);
}

// The windows a user rarely opens are built when first opened, after the start; one built after a
// switch from the language menu shows that language as if it had been there at the switch: its own
// texts and the texts the program derives from them (its name put in a caption).
TEST_F(TStartupTest, AWindowOpenedAfterALanguageSwitchShowsThatLanguage)
{
    WriteGermanFile("Form_About.Caption=\xc3\x9c" "ber Drelm\r\n"
                    "Form_3DViewer.File1.Caption=&Datei\r\n");
    TForm_Main *german = StartShownInGerman();
    ASSERT_NE(german, nullptr);
    TForm_Main &main = *german;
    // Neither the start nor the switch built them.
    EXPECT_EQ(FindLiveComponentByPath(QStringLiteral("Form_About")), nullptr);
    EXPECT_EQ(FindLiveComponentByPath(QStringLiteral("Form_3DViewer")), nullptr);

    struct TCase {
        const char *Command;  // the main window's item that opens the window
        const char *Window;   // the window it opens
        const char *Path;     // a control of it, or the window itself
        QString Caption;      // what that shows in the switched language
    };
    const TCase cases[] = {
        // the window's own caption with the program's name put in
        {"About1", "Form_About", "Form_About", QStringLiteral("\u00dcber Kavroplan")},
        // a menu of the window
        {"ViewIn3D", "Form_3DViewer", "Form_3DViewer.File1", QStringLiteral("&Datei")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Path);
        const QString window = QString::fromLatin1(c.Window);
        // The window opens modal: it is read and closed once it shows.
        QString opened;
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                modal->close();
                closer.stop();
            }
        });
        closer.start();
        QTimer::singleShot(60000, &closer, &QTimer::stop);
        Boxes.Shown.clear();
        main.Action(QString::fromLatin1(c.Command))->trigger();
        closer.stop();
        QApplication::processEvents();
        if (window == QLatin1String("Form_3DViewer") && !KavroTest::OpenGlCoreAvailable()) {
            // Without OpenGL the viewer does not open; the box says why, and the program goes on.
            EXPECT_TRUE(opened.isEmpty());
            ASSERT_EQ(Boxes.Shown.size(), 1u);
            EXPECT_EQ(Boxes.Shown[0].Message, Translate(QStringLiteral("$No3DGraphics")));
            EXPECT_EQ(Boxes.Shown[0].Type, TMsgDlgType::mtError);
            continue;
        }
        EXPECT_EQ(opened, window);
        QObject *shown = FindLiveComponentByPath(QString::fromLatin1(c.Path));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(TextProperty(shown, QStringLiteral("Caption")).value_or(QString()), c.Caption);
    }
    // The windows the user has not opened are still waiting.
    EXPECT_EQ(FindLiveComponentByPath(QStringLiteral("Form_Rotation")), nullptr);
    EXPECT_NE(FindComponentByPath(QStringLiteral("Form_Rotation")), nullptr);
    // The export of the window texts lists the windows not opened yet, too.
    EXPECT_EQ(FindLiveComponentByPath(QStringLiteral("Form_Accessories")), nullptr);
    EXPECT_TRUE(BuildUITextList().contains(QStringLiteral("Form_Accessories.Caption=Accessories")));
    Program.reset();
    SetTextLinesApplier(nullptr);
    SetInterfaceFontApplier(nullptr);
}

/** What the settings window showed when the user opened it, read while it was open. */
struct TSettingsSeen {
    QString Window;         ///< the objectName of the window the runner was given
    bool Inches = false;    ///< the inches button is chosen
    bool Rails = true;      ///< the rails box is ticked
    QString InchesCaption;  ///< the inches button's caption
    QStringList Sections;   ///< the section list's captions
    QString RailwayGroup;   ///< the caption of the 2D section's railway group
};

/** Opens Settings from the main window's menu and reads the window, then cancels it. */
TSettingsSeen OpenSettingsFromTheMenu(TForm_Main &main)
{
    TSettingsSeen seen;
    const TSettingsModalRunner previous = SetSettingsModalRunner([&seen](TForm_Settings &form) {
        form.show();
        QApplication::processEvents();
        seen.Window = form.objectName();
        seen.Inches = form.RB_in->isChecked();
        seen.Rails = form.CB_Rails->isChecked();
        seen.InchesCaption = form.RB_in->text();
        for (int i = 0; i < form.ListBox->count(); ++i)
            seen.Sections << form.ListBox->item(i)->text();
        if (const QWidget *group = form.findChild<QWidget *>(QStringLiteral("GB_Railway")))
            seen.RailwayGroup = TextProperty(const_cast<QWidget *>(group), QStringLiteral("Caption")).value_or(QString());
        form.B_Cancel->click();
        return form.result();
    });
    main.Action(QStringLiteral("Settings1"))->trigger();
    QApplication::processEvents();
    SetSettingsModalRunner(previous);
    return seen;
}

// Reads what a modal window the command opens shows, then closes it.
template <typename TRead>
QString ReadModalWindow(QAction *command, TRead read)
{
    QString shown;
    QTimer reader;
    reader.setInterval(20);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = read(*modal);
            modal->close();
            reader.stop();
        }
    });
    reader.start();
    QTimer::singleShot(60000, &reader, &QTimer::stop);
    command->trigger();
    reader.stop();
    QApplication::processEvents();
    return shown;
}

// A switch from the language menu reaches the texts that repeat other texts: the background picture's
// item and button, the Tools menu's settings items and the 3D viewer's, the print window's Cancel, and
// the group captions of the settings window, first opened after the switch.
TEST_F(TStartupTest, ALanguageSwitchReachesTheTextsThatRepeatOthers)
{
    WriteGermanFile("$BkImgOpenDlg=Hintergrundbild\r\n"
                    "Form_Main.Settings1.Caption=&Einstellungen...\r\n"
                    "Form_Main.Preferences1.Caption=&Planeinstellungen...\r\n"
                    "Form_Settings.B_Cancel.Caption=Abbrechen\r\n"
                    "Form_Print.B_Cancel.Caption=Abbrechen\r\n"
                    "Form_Settings.GB_Railway.Caption=Gleise:\r\n");
    StartShown(TWindowBuilding::OnFirstUse);
    ASSERT_NE(Program->MainWindow, nullptr);
    TForm_Main &main = *Program->MainWindow;
    // The viewer was built by its first use before the switch.
    auto *viewer = qobject_cast<TForm_3DViewer *>(FindComponentByPath(QStringLiteral("Form_3DViewer")));
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(FindLiveComponentByPath(QStringLiteral("Form_Settings")), nullptr);
    SwitchToGermanFromTheMenu(main);
    if (HasFatalFailure())
        return;

    const auto caption = [](const QAction *item) { return item ? item->text() : QStringLiteral("(no item)"); };
    EXPECT_EQ(caption(main.Action(QStringLiteral("BackgndImage1_dntr_"))), QStringLiteral("Hintergrundbild..."));
    const auto *pictureButton = main.findChild<QToolButton *>(QStringLiteral("SB_BackgndImage_dntr_"));
    ASSERT_NE(pictureButton, nullptr);
    EXPECT_EQ(pictureButton->toolTip(), QStringLiteral("Hintergrundbild"));

    QMenu *tools = main.Action(QStringLiteral("Tools1"))->menu();
    ASSERT_NE(tools, nullptr);
    QStringList toolItems;
    for (const QAction *item : tools->actions())
        toolItems << item->text();
    EXPECT_TRUE(toolItems.contains(QStringLiteral("&Einstellungen..."))) << toolItems.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(toolItems.contains(QStringLiteral("&Planeinstellungen..."))) << toolItems.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(caption(viewer->Action(QStringLiteral("Settings1_dntr_"))), QStringLiteral("&Einstellungen..."));
    EXPECT_EQ(caption(viewer->Action(QStringLiteral("Preferences1_dntr_"))), QStringLiteral("&Planeinstellungen..."));

    // File > Print: the dialog's Cancel.
    const QString cancel = ReadModalWindow(main.Action(QStringLiteral("Print1_dntr_")), [](QWidget &dialog) {
        const auto *button = dialog.findChild<QPushButton *>(QStringLiteral("B_Cancel"));
        return dialog.objectName() + QLatin1Char(':') + (button ? button->text() : QString());
    });
    EXPECT_EQ(cancel, QStringLiteral("Form_Print:Abbrechen"));

    // Tools > Settings, the window's first opening: its group captions framed, without their colon.
    const TSettingsSeen seen = OpenSettingsFromTheMenu(main);
    EXPECT_EQ(seen.Window, QStringLiteral("Form_Settings"));
    EXPECT_EQ(seen.RailwayGroup, QStringLiteral(" Gleise"));
    Program.reset();
    SetTextLinesApplier(nullptr);
    SetInterfaceFontApplier(nullptr);
}

// While trains run, a switch from the language menu captions the train-running module's item anew, and
// what repeats that caption follows: the settings' simulation section and the window caption.
TEST_F(TStartupTest, ALanguageSwitchWhileTrainsRunRenamesTheModuleAndItsSection)
{
    WriteGermanFile("$RTS_ModuleCaption=Zugbetrieb\r\n");
    StartShown(TWindowBuilding::OnFirstUse, [](TForm_Main &main) {
        TExtensionModules &modules = ExtensionModules(main);
        modules.ShippedFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/ext/");
        modules.Pause = [](int) {};
    });
    ASSERT_NE(Program->MainWindow, nullptr);
    TForm_Main &main = *Program->MainWindow;
    EXPECT_TRUE(QTest::qWaitFor([&main] { return !ExtensionModules(main).Loading(); }, 10000));
    QAction *item = main.Action(QStringLiteral("Pyxo1_dntr_"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Train running"));
    item->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(ProgramRunMode().On());

    SwitchToGermanFromTheMenu(main);
    EXPECT_EQ(item->text(), QStringLiteral("Zugbetrieb"));
    const TSettingsSeen seen = OpenSettingsFromTheMenu(main);
    EXPECT_TRUE(seen.Sections.contains(QStringLiteral("Zugbetrieb"))) << seen.Sections.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(seen.Sections.contains(QStringLiteral("Train running")));
    EXPECT_TRUE(main.windowTitle().contains(QStringLiteral("Zugbetrieb"))) << main.windowTitle().toStdString();

    main.TrainMode().LeaveTrainRunningMode();
    Program.reset();
    ProgramRunMode().Leave();
    SetTextLinesApplier(nullptr);
    SetInterfaceFontApplier(nullptr);
}

// The settings are read at their place in the start, the settings window waits until the user opens
// it: what the stored settings decide shows at once (the ruler corner's unit, the rails not drawn), a
// key that changes a setting before the window exists is kept, and the window opened later from the
// menu shows the settings as they stand, not read again.
TEST_F(TStartupTest, TheSettingsReadAtStartHoldBeforeTheSettingsWindowIsOpened)
{
    StoreSettings([](TSettingsRec &settings) {
        settings.UnitsMm = false;
        settings.ShowRails = false;
    });

    StartShown(TWindowBuilding::OnFirstUse);
    ASSERT_NE(Program->MainWindow, nullptr);
    TForm_Main &main = *Program->MainWindow;
    EXPECT_EQ(FindLiveComponentByPath(QStringLiteral("Form_Settings")), nullptr) << "the start built the settings window";
    EXPECT_FALSE(Settings.UnitsMm);
    const auto *corner = main.findChild<QLabel *>(QStringLiteral("P_Ruler_Corner"));
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->text(), QStringLiteral("in"));
    EXPECT_TRUE(corner->toolTip().startsWith(QStringLiteral("Inches "))) << corner->toolTip().toStdString();
    EXPECT_NE(main.Railway().DrawFlags() & TDrawFlag::NoRails, 0);
    // The parts-list item takes the settings' section caption, as when the window was there.
    EXPECT_EQ(main.Action(QStringLiteral("PartsList1_dntr_"))->text(), QStringLiteral("Parts list"));

    // The unit key before the window exists: the corner follows, the window is still not built.
    main.PaintBox()->setFocus();
    QApplication::processEvents();
    QKeyEvent unitKey(QEvent::KeyPress, Qt::Key_U, Qt::NoModifier, QStringLiteral("u"));
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &main, &unitKey);
    QApplication::processEvents();
    ASSERT_TRUE(Settings.UnitsMm);
    EXPECT_EQ(corner->text(), QStringLiteral("mm"));
    EXPECT_TRUE(corner->toolTip().startsWith(QStringLiteral("Millimetres "))) << corner->toolTip().toStdString();
    EXPECT_EQ(FindLiveComponentByPath(QStringLiteral("Form_Settings")), nullptr);

    const TSettingsSeen seen = OpenSettingsFromTheMenu(main);
    EXPECT_EQ(seen.Window, QStringLiteral("Form_Settings"));
    EXPECT_FALSE(seen.Inches) << "the window read the stored unit again over the key's";
    EXPECT_FALSE(seen.Rails);
    EXPECT_TRUE(Settings.UnitsMm);
    EXPECT_NE(FindLiveComponentByPath(QStringLiteral("Form_Settings")), nullptr);
    Program.reset();
    SetTextLinesApplier(nullptr);
    SetInterfaceFontApplier(nullptr);
}

// The ruler corner's hint speaks the language the program starts in: the settings that name the unit are
// read before the language is, and the hint follows the language once it is there, as it follows a switch.
TEST_F(TStartupTest, TheRulerCornersHintSpeaksTheLanguageFromTheStart)
{
    WriteGermanFile("Form_Settings.RB_in.Caption=Zoll (in)\r\n$ClickToChange=(zum Wechseln klicken)\r\n");
    StoreSettings([](TSettingsRec &settings) { settings.UnitsMm = false; });
    StartShown(TWindowBuilding::OnFirstUse);
    ASSERT_NE(Program->MainWindow, nullptr);
    TForm_Main &main = *Program->MainWindow;
    const auto *corner = main.findChild<QLabel *>(QStringLiteral("P_Ruler_Corner"));
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->toolTip(), QStringLiteral("Inches (click to change)"));
    SwitchToGermanFromTheMenu(main);
    EXPECT_EQ(corner->toolTip(), QStringLiteral("Zoll (zum Wechseln klicken)"));
    Program.reset();
    SetTextLinesApplier(nullptr);
    SetInterfaceFontApplier(nullptr);
}

// Texts of the settings window that other windows repeat follow a language switch while that window
// is not built yet (the parts-list item, the ruler corner's hint), and the window built afterwards
// shows the language too: its controls and its section list.
TEST_F(TStartupTest, TheSettingsTextsOtherWindowsRepeatFollowTheLanguageBeforeTheWindowIsBuilt)
{
    WriteGermanFile("Form_Settings.RB_in.Caption=Zoll (in)\r\n"
                    "Form_Settings.TS_PartsList.Caption=St\xc3\xbc" "ckliste\r\n");
    StoreSettings([](TSettingsRec &settings) { settings.UnitsMm = false; });
    TForm_Main *german = StartShownInGerman();
    ASSERT_NE(german, nullptr);
    TForm_Main &main = *german;
    EXPECT_EQ(FindLiveComponentByPath(QStringLiteral("Form_Settings")), nullptr);

    const QString partsList = QStringLiteral("St\u00fcckliste");
    EXPECT_EQ(main.Action(QStringLiteral("PartsList1_dntr_"))->text(), partsList);
    const auto *corner = main.findChild<QLabel *>(QStringLiteral("P_Ruler_Corner"));
    ASSERT_NE(corner, nullptr);
    EXPECT_TRUE(corner->toolTip().startsWith(QStringLiteral("Zoll "))) << corner->toolTip().toStdString();

    const TSettingsSeen seen = OpenSettingsFromTheMenu(main);
    EXPECT_EQ(seen.Window, QStringLiteral("Form_Settings"));
    EXPECT_TRUE(seen.Inches);
    EXPECT_EQ(seen.InchesCaption, QStringLiteral("Zoll (in)"));
    EXPECT_TRUE(seen.Sections.contains(partsList)) << seen.Sections.join(QLatin1Char('|')).toStdString();
    Program.reset();
    SetTextLinesApplier(nullptr);
    SetInterfaceFontApplier(nullptr);
}
