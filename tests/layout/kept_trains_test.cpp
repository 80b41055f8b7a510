// The trains a plan keeps outside the train-running mode follow its pieces: tied while the lines fit the
// track, they are given the pieces' numbers and the check value of the track as it is after adding,
// deleting, reordering and undoing; a train whose piece is gone is named, and lines that never fitted
// stay as they are.
#include "tests/layout/railway_fixture.h"

#include <functional>

#include "foundation/numbers.h"
#include "layout/kept_trains.h"
#include "layout/plan_writer.h"
#include "track/rail_file_lines.h"

namespace KeptTrainsTest {

using namespace RailwayTest;

class TKeptTrainsTest : public TRailwayTest {
protected:
    /** Four straights in a row (of lengths with many decimals), and two trains behind the check value
     *  `check` (none: the plan's): "Loco, Van" placed from piece 1 and "Tank" from piece 3. */
    void KeepTrains(const QString &check = QString())
    {
        for (int i = 0; i < 4; ++i)
            Plan->AddRail(Straight(i * 123.456789, 0.25, 0, 123.456789));
        Plan->ReconnectAll(false);
        Plan->PushUndo();
        TKeptTrainLines lines;
        for (const QString &line :
             {QStringLiteral("# CS=") + (check.isEmpty() ? FloatToStrG(WritableNumber(TrackCheckValue(*Plan))) : check),
              QStringLiteral("TTrain||||2|1|1|0|12.5"), QStringLiteral("  TRailcar|Loco|A1|87|0|1|1"),
              QStringLiteral("  TRailcar|Van|B2|87|0|1|1"), QStringLiteral("TTrain||||1|1|3|0|40.125"),
              QStringLiteral("  TRailcar|Tank|C3|87|0|1|1"), QStringLiteral("# LO=1,0")})
            lines.Append(line.toUtf8());
        TieKeptTrains(lines, *Plan);
        Plan->SetKeptTrainLines(lines);
    }
    /** The piece numbers of the train lines, in order. */
    static std::vector<int32_t> PieceNumbers(const TKeptTrainLines &lines)
    {
        std::vector<int32_t> numbers;
        for (const QString &line : lines.Lines())
            if (line.startsWith(QLatin1String("TTrain|")))
                numbers.push_back(line.split(QLatin1Char('|')).at(6).toInt());
        return numbers;
    }
    QString CheckLine() const { return QStringLiteral("# CS=") + FloatToStrG(WritableNumber(TrackCheckValue(*Plan))); }
};

TEST_F(TKeptTrainsTest, TheTrainsFollowTheirPiecesThroughEditsAndUndo)
{
    KeepTrains();
    const struct {
        const char *Name;
        std::function<void()> Edit;
        std::vector<int32_t> Pieces;
    } steps[] = {
        {"a piece added", [&] { Plan->AddRail(Straight(-500, 0.25, 0, 77.7)); Plan->PushUndo(); }, {1, 3}},
        {"the first piece deleted", [&] { Plan->RemoveRail(0); Plan->PushUndo(); }, {0, 2}},
        {"the train's piece moved to the end", [&] { Plan->MoveRailToEnd(0); Plan->PushUndo(); }, {3, 1}},
        {"undone", [&] { Plan->Undo(); }, {0, 2}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Name);
        step.Edit();
        const TKeptTrainsForTrack now = KeptTrainsForTrack(*Plan, false);
        ASSERT_TRUE(now.Followed);
        EXPECT_TRUE(now.LeftOut.isEmpty());
        EXPECT_EQ(PieceNumbers(now.Lines), step.Pieces);
        const QStringList lines = now.Lines.Lines();
        EXPECT_EQ(lines.front(), CheckLine()) << "behind the track's check value now";
        EXPECT_EQ(lines.back(), QStringLiteral("# LO=1,0"));
        EXPECT_EQ(lines.size(), 7);
        EXPECT_EQ(lines.at(2), QStringLiteral("  TRailcar|Loco|A1|87|0|1|1")) << "the cars as they were";
    }
}

TEST_F(TKeptTrainsTest, ATrainWhosePieceIsDeletedIsNamedAndLeftOutOrMarkedForTheReader)
{
    KeepTrains();
    Plan->RemoveRail(3);
    const TKeptTrainsForTrack saved = KeptTrainsForTrack(*Plan, false);
    EXPECT_EQ(saved.LeftOut, QStringList{QStringLiteral("Tank")});
    EXPECT_EQ(PieceNumbers(saved.Lines), std::vector<int32_t>{1});
    EXPECT_EQ(saved.Lines.Lines(),
              (QStringList{CheckLine(), QStringLiteral("TTrain||||2|1|1|0|12.5"), QStringLiteral("  TRailcar|Loco|A1|87|0|1|1"),
                           QStringLiteral("  TRailcar|Van|B2|87|0|1|1")}))
        << "the locomotives' order goes with the train left out";
    const TKeptTrainsForTrack entered = KeptTrainsForTrack(*Plan, true);
    EXPECT_TRUE(entered.LeftOut.isEmpty());
    EXPECT_EQ(PieceNumbers(entered.Lines), (std::vector<int32_t>{1, -1}));
    // The plan's own lines are not touched: undoing the delete brings the train back.
    Plan->PushUndo();
    Plan->Undo();
    EXPECT_TRUE(KeptTrainsForTrack(*Plan, false).LeftOut.isEmpty());
}

TEST_F(TKeptTrainsTest, LinesThatDidNotFitTheTrackStayAsTheyAre)
{
    KeepTrains(QStringLiteral("12345.678"));
    EXPECT_TRUE(Plan->KeptTrainLines().Ties().empty());
    Plan->RemoveRail(0);
    const TKeptTrainsForTrack now = KeptTrainsForTrack(*Plan, false);
    EXPECT_FALSE(now.Followed);
    EXPECT_EQ(now.Lines, Plan->KeptTrainLines());
}

// Trains that fit the track kept before a train that never did (as the train-running mode gives back the
// trains it placed and, after them, one it could not): the tied ones follow an edit, the other stays as it
// came, behind the check value it came with.
TEST_F(TKeptTrainsTest, TiedTrainsFollowAndATrainThatNeverFittedStaysBehindItsCheckValue)
{
    KeepTrains();
    const QStringList unfit = {QStringLiteral("# CS=12345.678"), QStringLiteral("TTrain||||1|1|2|0|7"),
                               QStringLiteral("  TRailcar|Crane|D4|87|0|1|1")};
    TKeptTrainLines lines;
    for (const QString &line : Plan->KeptTrainLines().Lines().mid(0, 6) + unfit)
        lines.Append(line.toUtf8());
    std::vector<uint64_t> ties = Plan->KeptTrainLines().Ties();
    ASSERT_EQ(ties.size(), 2u);
    ties.push_back(0);
    lines.SetTies(ties);
    Plan->SetKeptTrainLines(lines);
    Plan->RemoveRail(0);
    Plan->PushUndo();

    const TKeptTrainsForTrack now = KeptTrainsForTrack(*Plan, false);
    ASSERT_TRUE(now.Followed);
    EXPECT_TRUE(now.LeftOut.isEmpty());
    EXPECT_EQ(now.Lines.Lines(),
              QStringList({CheckLine(), QStringLiteral("TTrain||||2|1|0|0|12.5"), QStringLiteral("  TRailcar|Loco|A1|87|0|1|1"),
                           QStringLiteral("  TRailcar|Van|B2|87|0|1|1"), QStringLiteral("TTrain||||1|1|2|0|40.125"),
                           QStringLiteral("  TRailcar|Tank|C3|87|0|1|1")}) +
                  unfit);
    EXPECT_EQ(now.Lines.Ties(), ties);
}

// What a plan file carries after its own check line: a check line that no train stands behind (the value an
// earlier file was read with) is left out, so that saving the same plan again writes the same text, while a
// train keeps the check line it stands behind.
TEST(TTrainLinesForFile, LeavesOutCheckLinesNoTrainStandsBehind)
{
    const QString train = QStringLiteral("TTrain||||1|1|0|0|7"), car = QStringLiteral("  TRailcar|Crane|D4|87|0|1|1");
    const struct {
        const char *Name;
        QStringList Lines;
        bool Followed;
        QStringList File;
    } cases[] = {
        {"a train behind a check value that never fitted", {QStringLiteral("# CS=12.5"), train, car}, false,
         {QStringLiteral("# CS=12.5"), train, car}},
        {"the value the plan was read with, before such a train",
         {QStringLiteral("# CS=15.92"), QString(), QStringLiteral("# CS=222.8"), train, car}, false,
         {QString(), QStringLiteral("# CS=222.8"), train, car}},
        {"tied trains made again for the track, then one that never fitted",
         {QStringLiteral("# CS=15.92"), train, car, QStringLiteral("# CS=1"), QStringLiteral("# CS=2"), train, car,
          QStringLiteral("# LO=0")},
         true, {train, car, QStringLiteral("# CS=2"), train, car, QStringLiteral("# LO=0")}},
        {"no train", {QStringLiteral("# CS=15.92"), QStringLiteral("# LO=0")}, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TKeptTrainsForTrack now;
        for (const QString &line : c.Lines)
            now.Lines.Append(line.toUtf8());
        now.Followed = c.Followed;
        EXPECT_EQ(TrainLinesForFile(now), c.File);
    }
}

} // namespace KeptTrainsTest
