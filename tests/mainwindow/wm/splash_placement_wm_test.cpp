/** @file splash_placement_wm_test.cpp The main window's default placement under a window manager: started
 *  maximised, a click on the splash picture while it shows gives the window two thirds of the screen,
 *  centred, with the frame counted; so does leaving the maximised state a first start gave, by a double
 *  click on the title bar. The mouse is the X server's, as a user moves it. */
#include <functional>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "foundation/window_routines.h"
#include "tests/mainwindow/gl/x_keyboard.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/splash_window.h"
#include "mainwindow/window_placement_rec.h"
#include "tests/mainwindow/session_fixture.h"

namespace SplashPlacementWmTest {

using namespace CommandsTest;

/** Moves the X server's pointer to a screen point and clicks the left button `count` times. */

class TSplashPlacementWmTest : public TEnglishSessionTest {
protected:
    /** The outer box the main window takes by default: two thirds of the screen, centred. */
    static QRect DefaultBox()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const TWindowBox box = DefaultMainWindowBox(screen.width(), screen.height());
        return QRect(screen.left() + box.Left, screen.top() + box.Top, box.Width, box.Height);
    }
    /** Starts the program as a user does, the splash held on the screen until the test lets it go, and
     *  waits until the window manager shows the main window maximised with its frame. With clickFirst the
     *  splash is clicked while the main window is still being built, as a user's click waits for the
     *  program to take it once the window is shown. */
    TForm_Main &StartHoldingTheSplash(bool clickFirst = false)
    {
        // English chosen before: no box of the start takes the splash away.
        InEnglish();
        Program = CreateProgramWindows(ParseCommandLine({}), false, {});
        TForm_Main &main = *Program->MainWindow;
        main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        // The splash goes by its timer once the window is up: the timer is held.
        main.Timer(QStringLiteral("HideSplashTimer"))->blockSignals(true);
        if (clickFirst) {
            EXPECT_TRUE(SplashForm && QTest::qWaitForWindowExposed(SplashForm.data(), 30000));
            EXPECT_TRUE(SplashForm && XKeyboard::ClickOnScreen(SplashForm->frameGeometry().center()));
        }
        main.show();
        if (clickFirst)
            return main;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const bool maximised = QTest::qWaitFor(
            [&] {
                return main.isMaximized() && main.frameGeometry().width() >= screen.width() - 2 &&
                       main.frameGeometry().height() > main.height();
            },
            30000);
        EXPECT_TRUE(maximised) << "the window manager shows the main window maximised, framed";
        return main;
    }
    /** Waits until the main window's outer box is the default one, in the normal state. The window
     *  manager's frame of a normal window has borders at the sides, that of a maximised one none: the box
     *  counts only once the window knows the frame it has. */
    static bool WaitForDefaultBox(TForm_Main &main)
    {
        return QTest::qWaitFor(
            [&] {
                return main.windowState() == Qt::WindowNoState && main.frameGeometry().width() > main.width() &&
                       main.frameGeometry() == DefaultBox();
            },
            30000);
    }
};

/** How the program started. */
struct TRow {
    const char *Name;
    bool StoredMaximised; ///< a placement stored maximised, with its normal box elsewhere; else none
    bool ClickFirst;      ///< the click comes while the main window is built; else once it shows maximised
};

TEST_F(TSplashPlacementWmTest, AClickOnTheSplashCentresTheMainWindowAtTwoThirdsOfTheScreen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the mouse goes through an X server with xdotool";
    const TRow rows[] = {{"an empty data folder", false, false},
                         {"an empty data folder, clicked while the window is built", false, true},
                         {"a stored maximised placement", true, false},
                         {"a stored maximised placement, clicked while the window is built", true, true}};
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        QFile::remove(WindowPlacementFileName());
        if (row.StoredMaximised) {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            TWindowPlacementRec rec;
            rec.Left = 40;
            rec.Top = 60;
            rec.Width = 900;
            rec.Height = 600;
            rec.DesktopLeft = screen.left();
            rec.DesktopTop = screen.top();
            rec.DesktopWidth = screen.width();
            rec.DesktopHeight = screen.height();
            rec.MonitorCount = 1;
            rec.WindowState = TStoredWindowState::Maximized;
            ASSERT_TRUE(SaveWindowPlacement(WindowPlacementFileName(), rec));
        }
        TForm_Main &main = StartHoldingTheSplash(row.ClickFirst);
        if (HasFatalFailure())
            return;
        if (!row.ClickFirst) {
            ASSERT_TRUE(SplashForm && SplashForm->isVisible());
            SplashForm->raise();
            QApplication::processEvents();
            ASSERT_TRUE(XKeyboard::ClickOnScreen(SplashForm->frameGeometry().center()));
        }
        EXPECT_TRUE(WaitForDefaultBox(main))
            << "the main window's outer box is " << main.frameGeometry().x() << ", " << main.frameGeometry().y()
            << ", " << main.frameGeometry().width() << " x " << main.frameGeometry().height() << ", state "
            << int(main.windowState()) << "; expected " << DefaultBox().x() << ", " << DefaultBox().y() << ", "
            << DefaultBox().width() << " x " << DefaultBox().height();
        main.Timer(QStringLiteral("HideSplashTimer"))->blockSignals(false);
        Program.reset();
        QApplication::processEvents();
    }
}

// A first start maximises the window and keeps the default box as its normal place: leaving the maximised
// state gives the box with the frame counted, not the inside sized as the box.
TEST_F(TSplashPlacementWmTest, LeavingTheMaximisedStateOfAFirstStartGivesTheDefaultBox)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the mouse goes through an X server with xdotool";
    QFile::remove(WindowPlacementFileName());
    TForm_Main &main = StartHoldingTheSplash();
    if (HasFatalFailure())
        return;
    main.Timer(QStringLiteral("HideSplashTimer"))->blockSignals(false);
    main.HideSplashTimerTimer();
    ASSERT_FALSE(SplashForm);
    // The middle of the title bar: the window manager's double click there leaves the maximised state.
    const QRect frame = main.frameGeometry();
    const int caption = main.geometry().top() - frame.top();
    ASSERT_GT(caption, 4) << "the window manager gave the window a title bar";
    ASSERT_TRUE(XKeyboard::ClickOnScreen(QPoint(frame.center().x(), frame.top() + caption / 2), 2));
    EXPECT_TRUE(WaitForDefaultBox(main))
        << "the main window's outer box is " << main.frameGeometry().x() << ", " << main.frameGeometry().y() << ", "
        << main.frameGeometry().width() << " x " << main.frameGeometry().height() << ", state "
        << int(main.windowState()) << "; expected " << DefaultBox().x() << ", " << DefaultBox().y() << ", "
        << DefaultBox().width() << " x " << DefaultBox().height();
}

} // namespace SplashPlacementWmTest
