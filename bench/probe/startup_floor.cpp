// The floor of the start-up benchmark: a minimal Qt program with one main window and nothing in it,
// started and timed exactly as the program is (the start-up probe built into both ends it at its first
// idle moment after the window was painted).
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
