/*
 * Checks a straight track piece whose single section can be laid at a length between a minimum and
 * a maximum, 166 to 230 in these cases. The tests lay sections on a fresh piece and read back its
 * section count, length, remainder, joints and labels. Finishing the piece brings joint 1 back
 * from the maximum length to the laid length. The definition line of a piece is also split and fed
 * to a new piece, so writing and reading must agree.
 */
#include "track/stretch_rail.h"

#include <memory>

#include <QString>
#include <gtest/gtest.h>

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "tests/track/test_rail.h"
#include "track/straight_rail.h"

namespace StretchRailTest {

using TrackTest::J;

TRailMetrics Metrics()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.SleeperWidth = 30;
    return m;
}

std::unique_ptr<TStretchRail> Stretch(double minLength = 166, double maxLength = 230)
{
    return std::make_unique<TStretchRail>(QStringLiteral("Ext"), QStringLiteral("7"), Metrics(), J(0, 0, 0), minLength,
                                          maxLength, false);
}

QString Definition(const TRail &piece)
{
    QString line;
    line += piece.DefinitionText();
    return line;
}

using TStretchRailFixture = TrackTest::TRailFixture;

TEST_F(TStretchRailFixture, ExtendingReplacesTheOneSectionWithinTheLimits)
{
    // The extra length is added to what is laid, and the result is held between 166 and 230: 200 +
    // 50 = 250 gives 230, while a first section of 100 gives 166.
    struct Case {
        const char *name;
        double first, extra, expected;
    } cases[] = {
        {"extended within the maximum", 200, 20, 220},
        {"extended past the maximum", 200, 50, 230},
        {"shortened", 200, -30, 170},
        {"first section below the minimum", 100, 0, 166},
        {"first section past the maximum", 400, 0, 230},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto piece = Stretch();
        EXPECT_EQ(piece->MinRadiusLimit, -1);
        piece->AddStraightSection(c.first);
        if (c.extra != 0)
            piece->AddStraightSection(c.extra);
        ASSERT_EQ(piece->SectionCount(), 1);
        EXPECT_NEAR(piece->GetLength(), c.expected, 1e-9);
        // The laid section and the remainder share the maximum length, so 170 laid leaves 60, and
        // 230 laid leaves a remainder of length 0.
        EXPECT_NEAR(piece->Remainder->GetLength(), 230 - c.expected, 1e-9);
        // Until the piece is finished, joint 1 stays at the far end of the remainder. The piece
        // starts at the origin and runs along X, so its X equals the length.
        EXPECT_NEAR(piece->Joints[1].X, 230, 1e-9);
        piece->SetFinished(true);
        EXPECT_NEAR(piece->Joints[1].X, c.expected, 1e-9);
    }
}

TEST_F(TStretchRailFixture, NeverBends)
{
    const auto piece = Stretch();
    // A curve is refused both on an empty piece and after a straight section, where it must leave
    // the 200 already laid untouched.
    piece->AddCurvedSection(0, false, 400, 10);
    EXPECT_EQ(piece->SectionCount(), 0);
    piece->AddStraightSection(200);
    piece->AddCurvedSection(1, true, 400, 10);
    EXPECT_EQ(piece->SectionCount(), 1);
    EXPECT_NEAR(piece->GetLength(), 200, 1e-9);
}

TEST_F(TStretchRailFixture, LabelsShowTheCataloguePart)
{
    // The label of an unfinished section is its length in the chosen unit, so millimetres are set
    // and the factor applied before the piece is made.
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    const auto piece = Stretch();
    // The untouched rest carries the part; once something is laid the rest loses it.
    EXPECT_EQ(piece->Remainder->Name, QStringLiteral("Ext"));
    EXPECT_EQ(piece->Remainder->PartNumber, QStringLiteral("7"));
    piece->AddStraightSection(200);
    EXPECT_EQ(piece->Remainder->Name, QString());
    EXPECT_EQ(piece->GetSection(0)->Name, QStringLiteral("(200)"));
    piece->SetFinished(true);
    piece->RefreshSectionLabels();
    EXPECT_EQ(piece->GetSection(0)->Name, QStringLiteral("Ext"));
    EXPECT_EQ(piece->GetSection(0)->PartNumber, QStringLiteral("7"));

    // The copy is taken after finishing, so it has to carry the finished state, the limits and the
    // labels.
    const std::unique_ptr<TRail> copy = piece->CreateCopy();
    auto &twin = dynamic_cast<TStretchRail &>(*copy);
    EXPECT_TRUE(twin.Finished);
    EXPECT_EQ(twin.MinLength, 166);
    EXPECT_EQ(twin.GetSection(0)->Name, QStringLiteral("Ext"));
    EXPECT_EQ(twin.GetSection(0)->PartNumber, QStringLiteral("7"));
    EXPECT_NEAR(twin.GetLength(), 200, 1e-9);
    EXPECT_EQ(Definition(twin), Definition(*piece));
}

TEST_F(TStretchRailFixture, DefinitionLineReadsBack)
{
    struct Case {
        double laid;
        const char *line;
    } cases[] = {
        {200, "TStretchRail|Ext|7|166|230|200\r\n"},
        // Not laid yet: a valid line of length 0, which reads back as no section.
        {0, "TStretchRail|Ext|7|166|230|0\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto piece = Stretch();
        // The library reference is set but does not appear in the expected lines: the definition
        // text has to leave it out.
        piece->LibraryRef = QStringLiteral("lib:ext");
        if (c.laid > 0) {
            piece->AddStraightSection(c.laid);
            piece->SetFinished(true);
        }
        const QString line = Definition(*piece);
        EXPECT_EQ(line, QString::fromLatin1(c.line));

        // Trimming drops the line end, which would otherwise stay attached to the length in the
        // last field.
        const QStringList f = line.trimmed().split(QLatin1Char('|'));
        const auto back = std::make_unique<TStretchRail>(f[1], f[2], Metrics(), J(0, 0, 0), StrToFloatDot(f[3]),
                                                         StrToFloatDot(f[4]), false);
        // ReadLength reports whether it laid a section, and a piece read with a length above 0
        // comes back finished.
        EXPECT_EQ(back->ReadLength(f.value(5)), c.laid > 0);
        EXPECT_EQ(back->Finished, c.laid > 0);
        EXPECT_EQ(Definition(*back), line);
    }
    const auto missing = Stretch();
    // An empty field returns false and lays nothing, but text that is not a number throws, so a
    // caller has two outcomes to handle.
    EXPECT_FALSE(missing->ReadLength(QString()));
    EXPECT_EQ(missing->SectionCount(), 0);
    EXPECT_THROW(missing->ReadLength(QStringLiteral("x")), EConvertError);
    // Section fields of flexible lines are not extendable track's.
    EXPECT_EQ(missing->ReadSections({QStringLiteral("S=100"), QStringLiteral("C=400;10;0")}, 0, 2), 0);
}

} // namespace StretchRailTest
