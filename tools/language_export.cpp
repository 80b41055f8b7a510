/** @file language_export.cpp Writes the base language file "langdata.default": every translatable text of
 *  the program's windows, with the built-in message table among them, as the program's own export makes it.
 *  Usage: kavro_langexport <output file> */
#include <cstdio>

#include <QApplication>

#include "foundation/ui/language_windows.h"
#include "foundation/ui/translator_window.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavro_langexport <output file>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TLanguageWindows windows;
    if (!TForm_Translator::ExportUITexts(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
