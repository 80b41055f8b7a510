#pragma once
/** @file session_fixture.h The program's windows started as a new user starts them, with the scripted
 *  host's file names standing in for the file dialogs. */
#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSize>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "commands_fixture.h"
#include "foundation/language_files.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_startup.h"
#include "mainwindow/ui/train_mode.h"
#include "platform/paths.h"
#include "simulation/rolling_stock_libraries.h"

namespace CommandsTest {

/** A key as the window system delivers it: to the widget that has the keyboard in the window, which is the
 *  active window again once a dialog or menu has closed. Delete comes with the control character DEL, as
 *  the X11 keyboard sends it. */
inline void TypeIn(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!window.isActiveWindow()) {
        window.activateWindow();
        QApplication::processEvents();
    }
    if (key == Qt::Key_Delete)
        QTest::sendKeyEvent(QTest::Click, window.windowHandle(), key, QString(QChar(0x7f)), modifiers);
    else
        QTest::keyClick(window.windowHandle(), key, modifiers);
    QApplication::processEvents();
}

/** Runs `open` (a menu choice that opens a modal dialog of class `T`) and `inDialog` on the dialog once it
 *  is shown; returns whether it was. Opening a menu lets events run before the dialog is up, so the dialog
 *  is looked for until it is. */
template <class T>
bool WhileModalShown(QObject &context, const std::function<void()> &open, const std::function<void(T &)> &inDialog)
{
    bool opened = false;
    QTimer wait;
    wait.setInterval(0);
    QObject::connect(&wait, &QTimer::timeout, &context, [&] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        wait.stop();
        opened = true;
        inDialog(*dialog);
    });
    wait.start();
    open();
    wait.stop();
    QApplication::processEvents();
    return opened;
}

class TProgramSessionTest : public TCommandsTest {
protected:
    std::unique_ptr<TProgramWindows> Program;
    QStringList InstalledUserFiles; ///< files this test put into the user's data folders

    void TearDown() override
    {
        Program.reset();
        // The data folder lives as long as the test program: what one test installed there would be found
        // by every later one.
        for (const QString &installed : std::as_const(InstalledUserFiles))
            QFile::remove(installed);
        InstalledUserFiles.clear();
        TCommandsTest::TearDown();
    }
    /** Copies a file into one of the user's data folders (made when missing), replacing what is there, for
     *  this test only: TearDown removes it again.
     *  @return whether it was copied */
    bool InstallUserFile(const QString &from, const QString &to)
    {
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::remove(to);
        InstalledUserFiles.append(to);
        return QFile::copy(from, to);
    }
    /** Makes the window of that name as start-up makes it, with what its place in the order does at
     *  start (null when start-up makes none). */
    static std::unique_ptr<QWidget> MakeStartupWindow(const QString &name)
    {
        for (const TStartupWindowDef &def : DefaultStartupWindows())
            if (def.Name == name) {
                std::unique_ptr<QWidget> window = def.Create();
                if (def.AtStart)
                    def.AtStart();
                return window;
            }
        return nullptr;
    }
    /** Starts the program's windows and shows the main window, at `size` when one is given; `windows` are
     *  the other windows start-up makes (none: only the main window). */
    TForm_Main &StartProgram(QSize size = QSize(), const std::vector<TStartupWindowDef> &windows = {},
                             const QStringList &arguments = {})
    {
        Program = CreateProgramWindows(ParseCommandLine(arguments), false, windows);
        TForm_Main &main = *Program->MainWindow;
        main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        TCommandWiring *wiring = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
        EXPECT_NE(wiring, nullptr);
        if (wiring) {
            wiring->OpenFileNameProvider = [this] { return Host.AskOpenFileName(); };
            wiring->SaveFileNameProvider = [this](const QString &initial) { return Host.AskSaveFileName(initial); };
        }
        if (size.isValid())
            main.resize(size);
        main.show();
        QApplication::processEvents();
        return main;
    }
    /** Makes the shipped track library of that file name ("kavro_h0.lib") the current one, as choosing
     *  it from the menu does, and lets the palette show its parts. */
    static void SelectShippedLibrary(const QString &fileName)
    {
        TLibraryModel &model = TrackLibraries();
        for (int32_t i = 0; i < int32_t(model.Libraries.size()); ++i)
            if (model.Libraries[size_t(i)].Path.endsWith(fileName)) {
                model.SelectLibrary(i, false);
                break;
            }
        QApplication::processEvents();
    }
    /** Returns the palette button of the current library's part of that name; null when it has none. */
    static QToolButton *PaletteButton(TForm_Main &main, const QString &name)
    {
        const TLibraryModel &model = TrackLibraries();
        for (QToolButton *button : main.LibraryPanel()->PaletteButtons()) {
            const int tag = button->property("Tag").toInt();
            if (tag >= 0 && tag < int(model.LibraryParts.size()) && model.LibraryParts[size_t(tag)]->Name == name)
                return button;
        }
        return nullptr;
    }
    /** Saves the plan under `name` in the test folder through File > Save as. */
    void SavePlanAs(TForm_Main &main, const QString &name)
    {
        Host.SaveNames.push_back(PathOf(name));
        ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("SaveAs1")));
    }
    /** Leaves the program through File > Exit, starts it again and opens `name` through File > Open.
     *  @return the new main window */
    TForm_Main &QuitAndOpen(TForm_Main &main, const QString &name, QSize size = QSize())
    {
        Box.Shown.clear();
        ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Exit1")));
        Program.reset();
        TForm_Main &again = StartProgram(size);
        Host.OpenNames.push_back(PathOf(name));
        ChooseFromMenu(again.Action(QStringLiteral("File1"))->menu(), again.Action(QStringLiteral("Open1")));
        return again;
    }
    /** Opens the train-running mode as the module's item does, with the shipped rolling stock as the
     *  user's library (for this test only): the plan's kept trains become the rolling stock's trains. */
    void EnterTrainRunning(TForm_Main &main)
    {
        const QString shipped = ProgramFolder() + QStringLiteral("../bin/ext/Pyxo/kavro_rolling_stock.rsl");
        const QString own = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/ext/Pyxo/kavro_rolling_stock.rsl");
        InstallUserFile(QFileInfo::exists(shipped) ? shipped : own, RollingStockFolder() + QStringLiteral("kavro_rolling_stock.rsl"));
        OpenTrainModule(main);
    }
    /** Opens the mode as the train-running module's menu item does: the module's names and the view kept,
     *  then the set-up. */
    static void OpenTrainModule(TForm_Main &main)
    {
        TTrainMode &mode = main.TrainMode();
        mode.OpenModuleName = QStringLiteral("Pyxo");
        mode.OpenModuleCaption = QStringLiteral("Train running");
        mode.ModeStartView = {double(main.View().OffsetX), double(main.View().OffsetY), main.View().Zoom};
        mode.EnterTrainRunningMode();
        QApplication::processEvents();
    }
};

/** A session whose texts come from the shipped language files, read in English as a new user's program
 *  shows them once it runs; the language choice is forgotten after the test. */
class TEnglishSessionTest : public TProgramSessionTest {
protected:
    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        SetLanguageProgramFolder(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Langdata/"));
    }
    void TearDown() override
    {
        TProgramSessionTest::TearDown();
        ResetTranslation();
        ResetLanguageChoice();
    }
    /** Switches the started program's interface to English. */
    static void InEnglish()
    {
        TranslationTables().FillLanguageList();
        EXPECT_TRUE(SwitchLanguage(2));
    }
    /** Starts the program's windows at `size` and switches them to English. */
    TForm_Main &StartInEnglish(QSize size, const std::vector<TStartupWindowDef> &windows = {})
    {
        TForm_Main &main = StartProgram(size, windows);
        InEnglish();
        return main;
    }
};

/** A session in the train-running mode: whatever a test leaves on, the power goes off and the mode is left
 *  before the windows go, as a user's close does. */
class TRunModeSessionTest : public TProgramSessionTest {
protected:
    void TearDown() override
    {
        ProgramRunMode().SetPower(false);
        ProgramRunMode().Leave();
        TProgramSessionTest::TearDown();
    }
    /** The file commands of the window: whether the plan counts as saved. */
    static TPlanCommands &PlanFiles(TForm_Main &main)
    {
        return main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->PlanCommands();
    }
    /** Whether closing the window now asks to save; the question is cancelled and the window stays. */
    bool ClosingAsks(TForm_Main &main)
    {
        Box.Shown.clear();
        const int answer = Box.DefaultAnswer;
        Box.DefaultAnswer = mrCancel;
        const bool closed = main.close();
        Box.DefaultAnswer = answer;
        if (closed) {
            main.show();
            QApplication::processEvents();
        }
        return !Box.Shown.empty();
    }
};

} // namespace CommandsTest
