// A save in the train-running mode writes the trains from their owner, the rolling stock, as they stand;
// train lines the mode could not read (the rolling stock then holds none) stay in the file as the plan
// kept them, behind the check value they came with, so that a save never drops trains the user placed
// nor makes them fit a track they did not fit.
#include <gtest/gtest.h>

#include "commands_fixture.h"
#include "foundation/run_mode.h"
#include "layout/plan_file_state.h"
#include "layout/plan_reader.h"
#include "simulation/train_running.h"

namespace SaveWithTrainsTest {

using namespace CommandsTest;

/** The scripted host in the train-running mode. */
class TModeHost : public TScriptedHost {
public:
    TModeHost() { InTrainMode = true; }
};

class TSaveWithTrainsTest : public TCommandsTest {};

TEST_F(TSaveWithTrainsTest, TrainLinesTheModeCouldNotReadStayInTheSavedFile)
{
    AddChain(2);
    const QStringList unread = {QStringLiteral("# CS=12345"), QStringLiteral("TTrain|1|1|0|0"),
                                QStringLiteral("TRailcar|A vehicle no library holds|X-1|0")};
    TKeptTrainLines kept;
    for (const QString &line : unread)
        kept.Append(line.toUtf8());
    Plan->SetKeptTrainLines(std::move(kept));

    TModeHost host;
    TPlanCommands files(*Plan, host);
    TTrainRunning running(*Plan, ProgramRunMode());
    files.Trains = &running;
    files.FileName = PathOf(QStringLiteral("unread.olph"));
    ASSERT_TRUE(files.Save());
    EXPECT_TRUE(Box.Shown.empty());

    TRailway again;
    ASSERT_TRUE(LoadPlanFromFile(again, files.FileName, false).Ok);
    EXPECT_EQ(again.KeptTrainLines().Lines(), unread);
}

} // namespace SaveWithTrainsTest
