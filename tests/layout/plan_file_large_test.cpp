// Opening plans whose shape makes opening slow or memory-hungry unless it stays linear in the file:
// thousands of pieces laid on one spot, a baseboard of many repeated corners, a flexible piece's line
// with far more fields than it counts, and many check-value lines. The sizes are chosen so that work
// growing with the square of the file would not end within the test run's time-out; the memory cases
// measure the heap.
#include "plan_file_fixture.h"

#include <sys/resource.h>
#include <unistd.h>

#include "foundation/system_routines.h"
#include "track/flex_rail.h"

namespace PlanFileLargeTest {

using namespace PlanFileTest;

// The plain text of a plan of the lines (the reader takes a text without the marker line as it stands).
QByteArray PlanText(const QByteArray &body)
{
    return PlanFileHeader.toUtf8() + "\n\n" + body + "TLES=1\n\n# CS=0\n\n# DRELM EOF\n";
}

// Pieces laid on one spot. Without placement lines every straight lies on the same record, so its ends
// share two spots, none facing another: nothing links. With straights laid from both sides onto one
// point, each facing end meets a crowd of ends that face it and takes the first free one, so the
// pieces link in pairs in list order. The same holds when each piece lies up to 1 mm off the point
// (every end at a place of its own, within the joint tolerance of all the others).
TEST_F(TPlanFileTest, PiecesLaidOnOneSpotOpenAndLinkInListOrder)
{
    constexpr int Pieces = 200000;
    struct Case {
        const char *Name;
        QByteArray Record[2]; ///< records of the even and the odd pieces; "%1" and "%2": the offsets
        bool Scattered;       ///< each piece is moved by up to 1 mm in X and Y
        int LinkedPerPiece;
    };
    const Case cases[] = {
        {"stacked, no placement lines", {"TStraightRail|G1|1|100\n\n", "TStraightRail|G1|1|100\n\n"}, false, 0},
        {"laid from both sides onto one point",
         {"TStraightRail|G1|1|100\n  SP|0|0|0|0\n\n", "TStraightRail|G1|1|100\n  SP|200|0|180|0\n\n"}, false,
         1},
        {"laid from both sides within 1 mm of one point",
         {"TStraightRail|G1|1|100\n  SP|0.%1|0.%2|0|0\n\n", "TStraightRail|G1|1|100\n  SP|200.%1|0.%2|180|0\n\n"},
         true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray body;
        uint32_t seed = 1;
        auto offset = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return QByteArray::number(seed >> 12);
        };
        for (int i = 0; i < Pieces; ++i) {
            if (!c.Scattered) {
                body += c.Record[i % 2];
                continue;
            }
            QByteArray record = c.Record[i % 2];
            record.replace("%1", offset());
            record.replace("%2", offset());
            body += record;
        }
        const QString path = PathOf(QStringLiteral("stacked.olph"));
        WriteBytes(path, PlanText(body));
        ASSERT_TRUE(LoadPlanFromFile(*Plan, path, false).Ok);
        ASSERT_EQ(Plan->RailCount(), Pieces);
        for (int32_t i = 0; i < Pieces; ++i) {
            const TRail &piece = Plan->ReadRail(i);
            int linked = 0;
            for (const TJunctionPoint &j : piece.Joints) {
                if (!j.Neighbour)
                    continue;
                ++linked;
                // Each even piece takes the first odd piece still free: its own neighbour in the list.
                ASSERT_EQ(Plan->IndexOfRail(j.Neighbour), i % 2 == 0 ? i + 1 : i - 1) << "piece " << i;
            }
            ASSERT_EQ(linked, c.LinkedPerPiece) << "piece " << i;
        }
    }
}

// A baseboard line of two million corners, each written twice (the line of a plan saved by a program
// that repeated every corner): every second corner goes, the outline keeps its order.
TEST_F(TPlanFileTest, ABaseboardOfManyRepeatedCornersOpens)
{
    constexpr int Corners = 1000000;
    QByteArray body = "BB|";
    body.reserve(Corners * 24);
    for (int i = 0; i < Corners; ++i) {
        // Corners along two sides of a long thin outline.
        const QByteArray corner = i < Corners / 2 ? '[' + QByteArray::number(i) + ";0]"
                                                  : '[' + QByteArray::number(Corners - i) + ";1]";
        body += corner + corner;
    }
    body += "\n\n";
    const QString path = PathOf(QStringLiteral("baseboard.olph"));
    WriteBytes(path, PlanText(body));
    ASSERT_TRUE(LoadPlanFromFile(*Plan, path, false).Ok);
    ASSERT_EQ(Plan->Baseboard().PointCount(), Corners);
    EXPECT_EQ(Plan->Baseboard().GetPoint(1), (TPoint{1, 0}));
    EXPECT_EQ(Plan->Baseboard().GetPoint(Corners - 1), (TPoint{1, 1}));
}

// The size of the process's address space, from its status file; 0 when unknown.
int64_t AddressSpaceBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Opens the plan with the address space limited to `extra` bytes beyond what the process holds, and
// ends the process: code 0 when the plan opened to one flexible piece of two sections.
[[noreturn]] void OpenOneFlexiblePieceWithin(TRailway &plan, const QString &path, int64_t extra)
{
    const int64_t space = AddressSpaceBytes();
    const rlimit limit{rlim_t(space + extra), rlim_t(space + extra)};
    if (space <= 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        _exit(3);
    const bool ok = LoadPlanFromFile(plan, path, false).Ok && plan.RailCount() == 1 &&
                    dynamic_cast<const TFlexRail &>(plan.ReadRail(0)).SectionCount() == 2;
    _exit(ok ? 0 : 1);
}

// A flexible piece counts two sections, and its line goes on with six million more fields. Reading it
// takes the two sections and never the rest: opening the 24 MB line must fit in 160 MB beyond what the
// process holds (in a child process whose address space is limited that way).
TEST_F(TPlanFileTest, AFlexiblePieceReadsOnlyTheSectionsItCounts)
{
    QByteArray body = "TFlexRail|F1|1|100|0|2|S=50|C=400;10;1";
    body.reserve(26 << 20);
    while (body.size() < (24 << 20))
        body += "|S=1";
    body += "\n  SP|0|0|0|0\n\n";
    const QString path = PathOf(QStringLiteral("flex.olph"));
    WriteBytes(path, PlanText(body));
    body = QByteArray();

    EXPECT_EXIT(OpenOneFlexiblePieceWithin(*Plan, path, int64_t(160) << 20), ::testing::ExitedWithCode(0), "");

    // The sections are the two the line counts, as read without a limit.
    ASSERT_TRUE(LoadPlanFromFile(*Plan, path, false).Ok);
    ASSERT_EQ(Plan->RailCount(), 1);
    EXPECT_EQ(dynamic_cast<const TFlexRail &>(Plan->ReadRail(0)).SectionCount(), 2);
    EXPECT_EQ(dynamic_cast<const TFlexRail &>(Plan->ReadRail(0)).MinRadius(), 400);
}

// The trains section's lines stay after a read (a later save in train-running mode writes the train and
// car lines back). Of a run of check-value lines only the last is kept, the only one the trains after
// it can be checked against; a million of them must not hold the heap.
TEST_F(TPlanFileTest, CheckValueLinesAreKeptOnlyWhereTrainsCanUseThem)
{
    const QByteArray train = "TTrain||||1|0|0|0|0";
    const QByteArray car = "TRailcar|Loco|1|87|0|0|0";
    const QString path = PathOf(QStringLiteral("trains.olph"));
    WriteBytes(path, PlanFileHeader.toUtf8() + "\n\nTStraightRail|G1|1|100\n  SP|0|0|0|0\n\n# CS=1\n# CS=2\n" + train +
                         "\n  " + car + "\n# CS=3|x\n# CS=4\n# CS=5\n# DRELM EOF\n");
    ASSERT_TRUE(LoadPlanFromFile(*Plan, path, true).Ok);
    EXPECT_EQ(Plan->KeptTrainLines().Lines(), (QStringList{QStringLiteral("# CS=2"), QString::fromUtf8(train),
                                               QString::fromUtf8(car), QStringLiteral("# CS=3|x"),
                                               QStringLiteral("# CS=5")}));

    QByteArray body;
    body.reserve(8 << 20);
    for (int i = 0; i < 1000000; ++i)
        body += "# CS=" + QByteArray::number(i % 10) + "\n";
    WriteBytes(path, PlanText(body));
    const int64_t before = GetMemoryInUse();
    ASSERT_TRUE(LoadPlanFromFile(*Plan, path, false).Ok);
    EXPECT_LT(GetMemoryInUse() - before, int64_t(4) << 20);
    EXPECT_EQ(Plan->KeptTrainLines().Lines(), QStringList{QStringLiteral("# CS=0")});
}

} // namespace PlanFileLargeTest
