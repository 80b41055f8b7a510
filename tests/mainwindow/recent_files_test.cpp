// The recent files as a user meets them: a plan named on the command line relative to the folder the
// program was started in opens again from File > Recent files after a start from another folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include "layout/plan_writer.h"
#include "session_fixture.h"

namespace RecentFilesTest {

using namespace CommandsTest;

class TRecentFilesTest : public TProgramSessionTest {
protected:
    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        StartFolder = QDir::currentPath();
    }
    void TearDown() override
    {
        QDir::setCurrent(StartFolder);
        TProgramSessionTest::TearDown();
    }
    void ExpectOneEntryThatOpens(const QString &name, int pieces, const QString &shown);
    QString StartFolder;
};

} // namespace RecentFilesTest

using namespace RecentFilesTest;

TEST_F(TRecentFilesTest, APlanNamedRelativeToTheStartFolderOpensFromAnotherFolder)
{
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("plans")));
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("elsewhere")));
    {
        TRailway source;
        source.ResetLayers(0);
        for (int i = 0; i < 3; ++i)
            source.AddRail(RailwayTest::Straight(i * 100, 0, 0));
        source.ReconnectAll(false);
        source.PushUndo();
        ASSERT_GT(SavePlanToFile(source, PathOf(QStringLiteral("plans/demo.olph")), false).Size, 0);
    }

    // kavroplan plans/demo.olph, started in the scratch folder.
    ASSERT_TRUE(QDir::setCurrent(Folder.path()));
    Program = CreateProgramWindows(ParseCommandLine({QStringLiteral("plans/demo.olph")}), false, {});
    ASSERT_NE(Program->MainWindow, nullptr);
    TForm_Main &first = *Program->MainWindow;
    first.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
    first.show();
    ASSERT_TRUE(QTest::qWaitFor([&first] { return first.Railway().RailCount() == 3; }, 10000));
    ChooseFromMenu(first.Action(QStringLiteral("File1"))->menu(), first.Action(QStringLiteral("Exit1")));
    Program.reset();

    // Started again from another folder: the first recent file opens without a word.
    ASSERT_TRUE(QDir::setCurrent(PathOf(QStringLiteral("elsewhere"))));
    TForm_Main &again = StartProgram();
    auto *recent = again.findChild<QAction *>(QStringLiteral("Recent_1"));
    ASSERT_NE(recent, nullptr);
    Box.Shown.clear();
    ChooseFromMenu(again.Action(QStringLiteral("Recent"))->menu(), recent);
    EXPECT_TRUE(Box.Shown.empty()) << (Box.Shown.empty() ? std::string() : Box.Shown[0].Message.toStdString());
    EXPECT_EQ(again.Railway().RailCount(), 3);
}

// A plan of `pieces` straights saved under `name` is opened from the command line and the program quits; at
// the next start File > Recent files holds it as one entry, shown as `shown`, that opens the plan.
void TRecentFilesTest::ExpectOneEntryThatOpens(const QString &name, int pieces, const QString &shown)
{
    {
        TRailway source;
        source.ResetLayers(0);
        for (int i = 0; i < pieces; ++i)
            source.AddRail(RailwayTest::Straight(i * 100, 0, 0));
        source.ReconnectAll(false);
        source.PushUndo();
        ASSERT_GT(SavePlanToFile(source, PathOf(name), false).Size, 0);
    }
    Program = CreateProgramWindows(ParseCommandLine({PathOf(name)}), false, {});
    ASSERT_NE(Program->MainWindow, nullptr);
    TForm_Main &first = *Program->MainWindow;
    first.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
    first.show();
    ASSERT_TRUE(QTest::qWaitFor([&first, pieces] { return first.Railway().RailCount() == pieces; }, 10000));
    ChooseFromMenu(first.Action(QStringLiteral("File1"))->menu(), first.Action(QStringLiteral("Exit1")));
    Program.reset();

    TForm_Main &again = StartProgram();
    auto *recent = again.findChild<QAction *>(QStringLiteral("Recent_1"));
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text(), shown);
    EXPECT_EQ(again.findChild<QAction *>(QStringLiteral("Recent_2")), nullptr) << "the name was split in two";
    Box.Shown.clear();
    ChooseFromMenu(again.Action(QStringLiteral("Recent"))->menu(), recent);
    EXPECT_TRUE(Box.Shown.empty()) << (Box.Shown.empty() ? std::string() : Box.Shown[0].Message.toStdString());
    EXPECT_EQ(again.Railway().RailCount(), pieces);
}

// A plan whose name holds bidi controls, a line separator and an "&": File > Recent files shows the name
// as a box shows it (each such character a "?", the "&" a letter), and the entry still opens the plan.
TEST_F(TRecentFilesTest, AHostileFileNameIsShownCleanedAndStillOpens)
{
    ExpectOneEntryThatOpens(QStringLiteral("plan\u202Eevil\u2028more&x.olph"), 2,
                            QStringLiteral("1 plan?evil?more&&x.olph"));
}

// A line break in a plan's name does not split its entry of the recent list in two: after the next start
// it is one entry, shown cleaned on one line, that opens the plan.
TEST_F(TRecentFilesTest, ALineBreakInAPlansNameKeepsItOneEntry)
{
    ExpectOneEntryThatOpens(QStringLiteral("plan\nsecond\r.olph"), 3, QStringLiteral("1 plan?second?.olph"));
}
