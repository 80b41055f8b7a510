// Tests of which pieces a library reference names: only a piece its own lines make, so that a plan
// written with its references opens again with the same pieces.
#include "tests/layout/plan_file_fixture.h"

namespace PlanFileReferencesTest {

using namespace PlanFileTest;

TEST_F(TPlanFileTest, LibraryReferencesNameOnlyThePiecesTheirPartsMake)
{
    auto entry = [](const QString &key, const QString &lines) {
        return key + QLatin1Char('=') + QString::fromLatin1(lines.toUtf8().toBase64());
    };
    PutLibraryCollection(QStringLiteral("col"),
                         {entry(QStringLiteral("part"), QStringLiteral("TStraightRail|Ref|7|50\rRM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0")),
                          entry(QStringLiteral("nested"), QStringLiteral("{col/part}")),
                          entry(QStringLiteral("label"), QStringLiteral("TFigText2D||||1;1;0|0|Arial|10|0\r0=Label")),
                          entry(QStringLiteral("metrics"), QStringLiteral("RM|9|160|0.5|1.5|18|1|2|0|P|N|0|0")),
                          entry(QStringLiteral("empty"), QString())});
    struct Case {
        const char *name;
        QString reference;
        TPlanReadMode mode;
        QStringList refs; // LibraryRef of each piece read, the "After" piece last
    } cases[] = {
        {"part that makes the piece", QStringLiteral("{col/part}"), TPlanReadMode::Paste, {QStringLiteral("col/part"), QString()}},
        {"nested part", QStringLiteral("{col/nested}"), TPlanReadMode::Paste, {QStringLiteral("col/part"), QString()}},
        {"part that makes a figure", QStringLiteral("{col/label}"), TPlanReadMode::Paste, {QString()}},
        {"part of attribute lines", QStringLiteral("{col/metrics}"), TPlanReadMode::Paste, {QString()}},
        {"skipped part of a library", QStringLiteral("{col/empty}"), TPlanReadMode::Library, {QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPlanReadOptions options;
        options.Mode = c.mode;
        TPlanReadTarget target;
        ReadPlanLines(SplitPlanLines(c.reference + QStringLiteral("\nTStraightRail|After|8|20\n")), options, target);
        QStringList refs;
        for (const auto &piece : target.Pieces)
            refs << piece->LibraryRef;
        EXPECT_EQ(refs, c.refs);
    }

    // A piece after a reference to a figure part keeps its own definition line when the plan is saved,
    // so the plan opens again with every piece.
    const QString path = PathOf(QStringLiteral("refs.olph"));
    WriteBytes(path, (PlanFileHeader + QStringLiteral("\r\n\r\nV=2.0.2\r\n\r\n{col/label}\r\n\r\n{col/part}\r\n  SP|0|0|0|0\r\n\r\n"
                                                      "TStraightRail|Own|9|30\r\n  SP|100|0|0|0\r\n\r\nTLES=1\r\n\r\n# DRELM EOF\r\n"))
                         .toUtf8());
    LoadPlanFromFile(*Plan, path, false);
    ASSERT_EQ(Plan->RailCount(), 2);
    Save(path);
    auto again = std::make_unique<TRailway>();
    LoadPlanFromFile(*again, path, false);
    ASSERT_EQ(again->RailCount(), 2);
    EXPECT_EQ(again->ReadRail(0).LibraryRef, QStringLiteral("col/part"));
    EXPECT_EQ(again->ReadRail(1).Name, QStringLiteral("Own"));
    EXPECT_EQ(again->FigureCount(), 1);
}

} // namespace PlanFileReferencesTest
