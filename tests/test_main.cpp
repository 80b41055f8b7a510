/** @file test_main.cpp Shared main() of the test executables: a QApplication for the tests, none while listing. */
#include <cstring>
#include <QApplication>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // gtest_discover_tests runs the binary with --gtest_list_tests, possibly without a display: no Qt
    // application then. Look before InitGoogleTest, which removes the gtest flags from argv.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    // Run directly (not through ctest), a test binary still needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Never let a test touch the user's real data folder: ctest sets one per folder, a direct run gets
    // a throw-away one.
    QTemporaryDir scratchData;
    if (qEnvironmentVariableIsEmpty("KAVROPLAN_DATA_DIR"))
        qputenv("KAVROPLAN_DATA_DIR", scratchData.path().toUtf8());

    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
