/** @file language_export.cpp Writes the base language file "langdata.default": every translatable text of
 *  the program's windows, with the built-in message table among them, as the program's own export makes it.
 *  Usage: kavro_langexport <output file> (set KAVROPLAN_DATA_DIR to a scratch folder: the windows read the
 *  settings of the data folder when they are made). */
#include <cstdio>

#include <QApplication>

#include "foundation/ui/translator_window.h"
#include "foundation/ui/window_texts.h"
#include "mainwindow/command_line.h"
#include "mainwindow/ui/program_startup.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavro_langexport <output file>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallWindowTextAppliers();
    // The windows as start-up makes them, with nothing switched: their texts are the built-in ones.
    const std::unique_ptr<TProgramWindows> windows = CreateProgramWindows(ParseCommandLine({}), false,
                                                                          DefaultStartupWindows());
    if (!TForm_Translator::ExportUITexts(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
