#pragma once
/** @file session_fixture.h The program's windows started as a new user starts them, with the scripted
 *  host's file names standing in for the file dialogs. */
#include <memory>

#include <QApplication>
#include <QSize>

#include "commands_fixture.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_startup.h"

namespace CommandsTest {

class TProgramSessionTest : public TCommandsTest {
protected:
    std::unique_ptr<TProgramWindows> Program;

    void TearDown() override
    {
        Program.reset();
        TCommandsTest::TearDown();
    }
    /** Starts the program's windows and shows the main window, at `size` when one is given. */
    TForm_Main &StartProgram(QSize size = QSize())
    {
        Program = CreateProgramWindows(ParseCommandLine({}), false, {});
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
};

} // namespace CommandsTest
