#pragma once
/** @file gui_application.h The GUI application the benches that paint or measure text need. */
#include <QGuiApplication>

namespace BenchGui {

/** Makes the process's GUI application on first use, on the offscreen platform unless QT_QPA_PLATFORM
 *  names another, so that painting needs no display. */
inline void MakeGuiApplication()
{
    static int argc = 1;
    static char name[] = "kavro_bench";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

} // namespace BenchGui
