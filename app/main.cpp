/** @file main.cpp Program start-up. */
#include <QApplication>
#include <QMainWindow>

#include "foundation/ui/message_form.h"
#include "foundation/ui/window_texts.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavroplan"));
    InstallQtMessageBox();
    InstallWindowTextAppliers();

    QMainWindow window;
    window.setObjectName(QStringLiteral("Form_Main"));
    window.setWindowTitle(QStringLiteral("Kavroplan"));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
