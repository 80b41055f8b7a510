/** @file test_main.cpp Shared main() of the test executables: a QApplication for the tests, none while listing. */
#include <cstring>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QDir>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/translation.h"
#include "layout/railway.h"

namespace {

// The keys and mouse buttons the application counts as held. A test's key click with a modifier leaves that
// modifier held: the test library's last release of it carries it still. Sending a release with nothing held
// the way the test library sends its events (as the window system's) lets go of every one.
void ReleaseHeldKeysAndButtons()
{
    if (!qApp || (QGuiApplication::keyboardModifiers() == Qt::NoModifier && QGuiApplication::mouseButtons() == Qt::NoButton))
        return;
    QObject nobody;
    QKeyEvent key(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&key);
    QApplication::instance()->notify(&nobody, &key);
    QMouseEvent mouse(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&mouse);
    QApplication::instance()->notify(&nobody, &mouse);
}

// Starting the program loads the language tables; put the built-in texts back after every test so that
// a test's messages do not depend on which tests ran before it. No key or mouse button a test left held
// reaches the next one.
class TTranslationRestorer : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        ResetTranslation();
        ReleaseHeldKeysAndButtons();
    }
};

} // namespace

int main(int argc, char **argv)
{
    // gtest_discover_tests runs the binary with --gtest_list_tests, possibly without a display: no Qt
    // application then. Look before InitGoogleTest, which removes the gtest flags from argv.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    ::testing::InitGoogleTest(&argc, argv);
    // Every push of a plan's undo history checks that nothing changed without being marked.
    CheckUndoSnapshots = true;
    if (listing)
        return RUN_ALL_TESTS();

    // Run directly (not through ctest), a test binary still needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Each test process gets its own data folder (never the user's real one, never shared with tests
    // running beside it) and a private runtime folder; sound goes to the null device, the software
    // renderer keeps to two threads.
    QTemporaryDir scratchData;
    QTemporaryDir scratchRuntime;
    // The data folder lies one level down, so that the folders the program keeps beside it (the modules and
    // the rolling stock) go with the scratch folder too.
    if (qEnvironmentVariableIsEmpty("KAVROPLAN_DATA_DIR")) {
        const QString data = scratchData.path() + QStringLiteral("/Kavrolph2");
        QDir().mkpath(data);
        qputenv("KAVROPLAN_DATA_DIR", data.toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", scratchRuntime.path().toUtf8());
    // The program's screen-saver hold asks the session bus: a test never reaches the desktop session it was
    // started from, since the bus it is given is a socket in a scratch folder of its own, where none runs.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("unix:path=") + scratchRuntime.path().toUtf8() + "/no-bus");
    if (qEnvironmentVariableIsEmpty("ALSOFT_DRIVERS"))
        qputenv("ALSOFT_DRIVERS", "null");
    if (qEnvironmentVariableIsEmpty("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", "2");

    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TTranslationRestorer);
    return RUN_ALL_TESTS();
}
