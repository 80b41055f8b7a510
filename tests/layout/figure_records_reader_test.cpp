// Tests of the figure records reader: the figure kinds a record makes, the transparency rules, records
// that are refused alone, records kept line for line, accessory figures standing for library parts,
// and how the plan reader goes on after a figure record.
#include "layout/figure_records_reader.h"

#include <typeinfo>

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_roof.h"
#include "figures/fig_vcylinder.h"
#include "figures/fig_text.h"
#include "foundation/translation.h"
#include "plan_file_fixture.h"

namespace FigureRecordsReaderTest {

using namespace PlanFileTest;

// Reads the lines as one record with default options. A refused record comes back with a null
// Figure, but a field that cannot be converted to a number throws, so callers have to expect both.
TFigureRecordResult Read(const QStringList &lines)
{
    return ReadFigureRecord(lines, TFigureRecordOptions{});
}

// Writes a figure with a fresh write state and cuts the text into lines, ready to compare with the
// lines it was read from. Each written line ends in CR LF, so the split leaves an empty piece at
// the end, which is dropped.
QStringList WrittenLines(const TFigure &figure)
{
    TPlanWriteState state;
    QStringList lines = figure.SaveToStream(0, state).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// The vertex list starts at a fixed point and goes on in steps: (100, 50), (120, 50), (120, 60),
// (100, 60). The bounds check in the library part test relies on these numbers.
const QString HouseLine = QStringLiteral(
    "TRailAccessory|House|<HOUSE>|1|||0|0|0|[100;50][20;0][0;10][-20;0]|1|1|1|0|12|0|0|0|||0|0|0|0|0||1|0|0|1|0|1|0");

TEST_F(TPlanFileTest, EachFigureLineMakesItsKind)
{
    // The order matters: the checks after the loop pick their line by its index in this table.
    struct Case {
        QString line;
        const std::type_info &kind;
    } cases[] = {
        {QStringLiteral("TFigRect||||100;200;0|50;30;10|0|8421504|0|0|0|0"), typeid(TFigRect)},
        {QStringLiteral("TFigHCylinder||||10;20;0|40;8;99|90|255|0|0|0|0"), typeid(TFigHCylinder)},
        {QStringLiteral("TFigRamp||||0;0;0|60;20;5|0|255|1|0|0|0"), typeid(TFigRamp)},
        {QStringLiteral("TFigVCylinder||||5;5|2|1.5|10|65280|0|1|0|0"), typeid(TFigVCylinder)},
        {QStringLiteral("TFigPolygon||||0|12.5|[0;0][10;0][10;10]|255|0|0|1|0"), typeid(TFigPolygon)},
        {QStringLiteral("TFigRoof||||0;0|0;0|40|20|30|40|0|45|5|30|255|128"), typeid(TRoof)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const TFigureRecordResult r = Read({c.line});
        // This must be an ASSERT, as the next line dereferences the figure. It also leaves the
        // test on failure, so the casts after the loop can rely on the kinds found here.
        ASSERT_NE(r.Figure, nullptr);
        // Taking typeid of the dereferenced figure gives its real class, so a class derived from
        // the expected one would not pass.
        EXPECT_EQ(typeid(*r.Figure), c.kind);
    }
    const auto cylinder = Read({cases[1].line});
    // The size field is 40;8;99: the height comes out as the second number, since a lying cylinder
    // is as high as it is deep, and 99 is dropped.
    EXPECT_EQ(static_cast<const TFigHCylinder &>(*cylinder.Figure).Height, 8) << "the written height is not used";
    const auto ramp = Read({cases[2].line});
    // The three ground flags follow the colour in a fixed order. The ramp sets the first, the
    // upright cylinder the second and the polygon the third, so a mix-up of their positions shows
    // in one of these cases.
    EXPECT_TRUE(ramp.Figure->Grounded);
    const auto upright = Read({cases[3].line});
    EXPECT_EQ(upright.Figure->GetElevation(), 1.5);
    EXPECT_EQ(upright.Figure->GetHeight(), 10);
    EXPECT_TRUE(upright.Figure->GroundInside);
    const auto polygon = Read({cases[4].line});
    EXPECT_EQ(polygon.Figure->PointCount(), 3);
    EXPECT_TRUE(polygon.Figure->GroundShapeTerrain);
}

// The value after the three flags may be missing, which gives 0. A figure without colour ends at
// 100 even when 30 is written, so the colour rule wins over the written number.
TEST_F(TPlanFileTest, TransparencyIsOptionalAndAFigureWithoutColourIsTransparent)
{
    struct Case {
        const char *tail;
        // The field is a signed byte, so 250 has to be limited to 100 before it is stored;
        // narrowed directly it would become -6.
        int8_t transparency;
    } cases[] = {
        {"|255|0|0|0", 0},        {"|255|0|0|0|40", 40},      {"|536870911|0|0|0", 100},
        {"|536870911|0|0|0|30", 100}, {"|255|0|0|0|250", 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tail);
        const auto r = Read({QStringLiteral("TFigRect||||0;0;0|10;10;10|0") + QLatin1String(c.tail)});
        ASSERT_NE(r.Figure, nullptr);
        EXPECT_EQ(r.Figure->Transparency, c.transparency);
    }
}

// The outer count of 2 covers direct members only: the inner group is one and the cylinder the
// other, while the box belongs to the inner group's own count.
TEST_F(TPlanFileTest, AGroupReadsItsMembersAndItsOwnGroundFlags)
{
    const auto r = Read({QStringLiteral("TFigGroup||||2|1|1|1"), QStringLiteral("  TFigGroup||||1|0|0|0"),
                         QStringLiteral("    TFigRect||||1;2;0|3;4;5|0|255|0|0|0|0"),
                         QStringLiteral("  TFigVCylinder||||5;5|2|0|10|65280|1|0|0|0")});
    ASSERT_NE(r.Figure, nullptr);
    ASSERT_TRUE(r.Figure->IsGroup());
    EXPECT_TRUE(r.Figure->Grounded);
    EXPECT_TRUE(r.Figure->GroundInside);
    // All three values after the count are 1 in the line, yet this flag is expected to stay off
    // for a group.
    EXPECT_FALSE(r.Figure->GroundShapeTerrain);
    EXPECT_EQ(r.Figure->ChildCount(), 2);
    EXPECT_EQ(r.Figure->GetChild(0).ChildCount(), 1);
    EXPECT_TRUE(r.Figure->GetChild(1).Grounded) << "members keep their own flags";
    // A group has no colour of its own; -1 marks that.
    EXPECT_EQ(r.Figure->Color, -1);
}

// Figure lines are read from their bytes but trimmed as text is: Unicode blanks around a line go,
// other control characters stay part of a label's text; vertices read "." and else "," whatever the
// read's separator, and a vertex that is no number is a conversion error.
TEST_F(TPlanFileTest, FigureLinesAreTrimmedAsTextAndVerticesReadAsTheirText)
{
    const QString ideographicSpace(QChar(0x3000));
    const TFigureRecordResult rect =
        Read({ideographicSpace + QStringLiteral("TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0\t") + ideographicSpace});
    ASSERT_TRUE(rect.Figure);
    EXPECT_EQ(typeid(*rect.Figure), typeid(TFigRect));

    // The control characters stand at both ends of the text on purpose. A trim that drops
    // everything up to the blank would take them too, while here only the indent, the last blank
    // and the U+2003 go.
    const TFigureRecordResult label = Read({QStringLiteral("TFigText2D||||1;2;0|0|Arial|12|0"),
                                            QStringLiteral("  0=") + QChar(1) + QStringLiteral("Hi ") + QChar(1) +
                                                QStringLiteral(" ") + QChar(0x2003)});
    ASSERT_TRUE(label.Figure);
    EXPECT_EQ(static_cast<const TFigText2D &>(*label.Figure).Text, QChar(1) + QStringLiteral("Hi ") + QChar(1));

    // One list mixes the forms a vertex may take: a decimal comma, a blank after the semicolon, a
    // decimal point, a signed zero and an exponent, where 1e1 reads as 10. The semicolon alone
    // parts x from y, which is what lets "1,5" be one number.
    const TFigureRecordResult polygon = Read({QStringLiteral("TFigPolygon||||0|1|[1,5; 2][3;4.25][-0;1e1]|255|0|0|0|0")});
    ASSERT_TRUE(polygon.Figure);
    EXPECT_EQ(static_cast<const TFigPolygon &>(*polygon.Figure).GetPoints(),
              (TCoords{{1.5, 2}, {3, 4.25}, {-0.0, 10}}));
    EXPECT_THROW(Read({QStringLiteral("TFigPolygon||||0|1|[a;1][2;2]|255|0|0|0|0")}), EConvertError);
}

TEST_F(TPlanFileTest, RecordsThatDoNotFitAreRefusedAlone)
{
    QStringList deep;
    // The loop includes the limit, so it makes MaxFigureGroupDepth + 1 groups, one more than
    // allowed, each holding the next as its only member.
    for (int i = 0; i <= MaxFigureGroupDepth; ++i)
        deep << QString(2 * i, QLatin1Char(' ')) + QStringLiteral("TFigGroup||||1|0|0|0");
    deep << QStringLiteral("TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0");
    QString manyVertices;
    // Likewise one vertex too many: indices 0 to MaxFigureVertices give MaxFigureVertices + 1
    // points.
    for (int i = 0; i <= MaxFigureVertices; ++i)
        manyVertices += QStringLiteral("[%1;0]").arg(i);

    // Each case breaks one rule and keeps the rest of its lines readable, so the refusal can be
    // tied to that rule. Leftover lines count as well: two complete boxes handed over as one
    // record are refused, because the second belongs to no figure.
    struct Case {
        const char *name;
        QStringList lines;
    } cases[] = {
        {"polygon without vertices", {QStringLiteral("TFigPolygon||||0|1||255|0|0|0|0")}},
        {"polygon with a broken vertex list", {QStringLiteral("TFigPolygon||||0|1|[0;0][1;1|255|0|0|0|0")}},
        {"polygon with too many vertices", {QStringLiteral("TFigPolygon||||0|1|") + manyVertices + QStringLiteral("|255|0|0|0|0")}},
        {"colour beyond 32 bits", {QStringLiteral("TFigRect||||0;0;0|1;1;1|0|99999999999|0|0|0|0")}},
        {"transparency beyond 32 bits", {QStringLiteral("TFigRect||||0;0;0|1;1;1|0|0|0|0|0|-99999999999")}},
        {"group lacking a member",
         {QStringLiteral("TFigGroup||||3|0|0|0"), QStringLiteral("  TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0")}},
        {"negative group count", {QStringLiteral("TFigGroup||||-1|0|0|0")}},
        {"group member that is no figure", {QStringLiteral("TFigGroup||||1|0|0|0"), QStringLiteral("  L#|2")}},
        {"groups nested too deeply", deep},
        {"lines belonging to no figure",
         {QStringLiteral("TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0"), QStringLiteral("TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0")}},
        {"accessory without a point", {QStringLiteral("TFigAcc|1|0|0"),
                                       QStringLiteral("  TRailAccessory|X|<X>|1|||0|0|0||1|1|1|0|0|0|0|0|||0|0|0|0|0||1|0|0|1|0|1|0"),
                                       QStringLiteral("&AccDefsEnd")}},
        {"accessory block not closed", {QStringLiteral("TFigAcc|1|0|0"), QStringLiteral("  ") + HouseLine}},
        {"accessory block holding another line", {QStringLiteral("TFigAcc|1|0|0"), QStringLiteral("RC|FF"), QStringLiteral("&AccDefsEnd")}},
        {"counted accessory closed by another line",
         {QStringLiteral("TFigGroup||||1|0|0|0"), QStringLiteral("  TFigAcc|1|0|0"), QStringLiteral("    ") + HouseLine,
          QStringLiteral("  TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0")}},
        {"accessory option group out of range",
         {QStringLiteral("TFigAcc|1|0|0"), QString(HouseLine).replace(QStringLiteral("||1|0|0|1|0|1|0"), QStringLiteral("|[GRP=70000]|1|0|0|1|0|1|0")),
          QStringLiteral("&AccDefsEnd")}},
        {"no figure at all", {QStringLiteral("TStraightRail|G1|1|100")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TFigureRecordResult r = Read(c.lines);
        EXPECT_EQ(r.Figure, nullptr);
        // These refusals carry no text of their own. A message is expected only where a library
        // reference cannot be resolved, as in the library part test.
        EXPECT_TRUE(r.Message.isEmpty()) << r.Message.toStdString();
    }
    // A field that is no number at all is the read's conversion error, which the plan loader answers
    // by reading again with "," and otherwise by refusing the file.
    EXPECT_THROW(Read({QStringLiteral("TFigRect||||x;0;0|1;1;1|0|0|0|0|0|0")}), EConvertError);
    // Compare the colour 99999999999 above: that is a number which does not fit and refuses the
    // record, whereas "red" is no number and throws.
    EXPECT_THROW(Read({QStringLiteral("TFigRect||||0;0;0|1;1;1|0|red|0|0|0|0")}), EConvertError);
}

TEST_F(TPlanFileTest, GroupsOfRoofsAndLabelsReadAsFiguresAndWriteTheSameLines)
{
    // Every kind is read now: a group holding a roof and a label is a group of real figures, and nothing
    // of its lines is lost.
    const QStringList group = {QStringLiteral("TFigGroup||||3|0|0|0"), QStringLiteral("  TFigRect||||1;2;0|3;4;5|0|255|0|0|0|0"),
                               QStringLiteral("  TFigRoof||||0;0|0;0|40|20|30|40|0|45|5|30|255|128"),
                               QStringLiteral("  TFigText2D||||10;20;0|0|Arial|12|0"), QStringLiteral("    0=Station")};
    const auto g = Read(group);
    ASSERT_NE(g.Figure, nullptr);
    // TKeptFigureRecord would mean that the lines were merely stored. Without this check the
    // written lines could match even though nothing had been understood.
    EXPECT_EQ(dynamic_cast<const TKeptFigureRecord *>(g.Figure.get()), nullptr);
    ASSERT_TRUE(g.Figure->IsGroup());
    EXPECT_EQ(g.Figure->GetChild(1).FigureClass(), TFigureClass::Roof);
    EXPECT_EQ(g.Figure->GetChild(2).FigureClass(), TFigureClass::Text2D);
    // The comparison is exact, covering indents, field order and the label's text line beneath its
    // own record.
    EXPECT_EQ(WrittenLines(*g.Figure), group);
}

TEST_F(TPlanFileTest, AccessoryFiguresMayStandForALibraryPart)
{
    // Builds one collection entry as key=base64, where the encoded part is the UTF-8 text of the
    // part's lines.
    auto entry = [](const QString &key, const QString &lines) {
        return key + QLatin1Char('=') + QString::fromLatin1(lines.toUtf8().toBase64());
    };
    // "Loop" consists of nothing but a reference to itself, which sets up the endless reference
    // tested at the end.
    PutLibraryCollection(QStringLiteral("objects"),
                         {entry(QStringLiteral("House"), HouseLine), entry(QStringLiteral("Loop"), QStringLiteral("{objects/Loop}"))});

    const QStringList block = {QStringLiteral("TFigAcc|1|2.5|1"), QStringLiteral("{objects/House^X=1}"), QStringLiteral("&AccDefsEnd")};
    const auto r = Read(block);
    // The cast gives null both for a missing figure and for one of another kind, so the single
    // ASSERT below covers the two.
    const auto *house = dynamic_cast<const TFigAcc *>(r.Figure.get());
    ASSERT_NE(house, nullptr);
    // The "^X=1" after the name is not part of the stored reference, and it does not come back
    // when the figure is written either.
    EXPECT_EQ(house->Holder->LibraryRef, QStringLiteral("objects/House"));
    EXPECT_EQ(house->GetName(), QStringLiteral("House"));
    EXPECT_EQ(house->GetElevation(), 2.5);
    EXPECT_TRUE(house->Grounded);
    // The figure writes its reference in place of the part's own lines, so a saved plan keeps
    // pointing at the library.
    EXPECT_EQ(WrittenLines(*house), (QStringList{QStringLiteral("TFigAcc|1|2.5|1"), QStringLiteral("{objects/House}"),
                                                 QStringLiteral("&AccDefsEnd")}));
    double x1, y1, x2, y2;
    house->GetBounds(x1, y1, x2, y2);
    // The bounds prove that the part's geometry was really loaded: the smallest x is 100 and the
    // largest y is 50 + 10 = 60.
    EXPECT_NEAR(x1, 100, 1e-9);
    EXPECT_NEAR(y2, 60, 1e-9);

    // Its own lines beside the reference: the figure is no longer only the part.
    const auto mixed = Read({QStringLiteral("TFigAcc|2|0|0"), QStringLiteral("{objects/House}"), QStringLiteral("  ") + HouseLine,
                             QStringLiteral("&AccDefsEnd")});
    ASSERT_NE(mixed.Figure, nullptr);
    // An empty reference matters for writing: a figure that still named the part would be saved as
    // the part alone, and its extra line would be lost.
    EXPECT_TRUE(static_cast<const TFigAcc &>(*mixed.Figure).Holder->LibraryRef.isEmpty());

    // Inside a group the reference takes the place of the counted lines, and the group goes on after it.
    const auto group = Read({QStringLiteral("TFigGroup||||2|0|0|0"), QStringLiteral("  TFigAcc|1|0|0"),
                             QStringLiteral("{objects/House}"), QStringLiteral("&AccDefsEnd"),
                             QStringLiteral("  TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0")});
    ASSERT_NE(group.Figure, nullptr);
    // The accessory's count of 1 is met by the reference, and its end line closes the block. If
    // either were taken for a group member, the box would not be the second child.
    ASSERT_EQ(group.Figure->ChildCount(), 2);
    EXPECT_EQ(group.Figure->GetChild(0).FigureClass(), TFigureClass::Accessory);
    EXPECT_EQ(typeid(group.Figure->GetChild(1)), typeid(TFigRect));

    // A reference that cannot be resolved refuses the figure too, but with a message naming the
    // part or the collection, so the user can learn what is absent.
    struct Case {
        const char *line;
        QString message;
    } cases[] = {
        {"{objects/None}", QStringLiteral("The library part \"objects/None\" was not found.")},
        {"{nothing/House}", QStringLiteral("The library collection \"nothing\" was not found.")},
        {"{objects/Loop}", QStringLiteral("The library reference \"objects/Loop\" nests too deeply or refers to itself.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto refused = Read({QStringLiteral("TFigAcc|1|0|0"), QLatin1String(c.line), QStringLiteral("&AccDefsEnd")});
        EXPECT_EQ(refused.Figure, nullptr);
        EXPECT_EQ(refused.Message, c.message);
    }
}

// ---- in the plan reader --------------------------------------------------------------------------

QStringList PlanLines(const QString &body)
{
    // Wraps the records in the header and end line of a plan, so that the plan reader takes them
    // as a complete file.
    return SplitPlanLines(PlanFileHeader + QStringLiteral("\n\nTLES=1\n\n") + body + QStringLiteral("\n# DRELM EOF\n"));
}

// Of the four records the two polygons are refused, one for having no vertices and one for an
// unclosed vertex. The box and the cylinder remain, so the cylinder is at index 1.
TEST_F(TPlanFileTest, ARefusedFigureLeavesTheRestOfThePlan)
{
    TPlanReadTarget target;
    const TPlanReadResult r = Shown(ReadPlanLines(
        PlanLines(QStringLiteral("TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0\n\n"
                                 "TFigPolygon||||0|1||255|0|0|0|0\n\n"
                                 "TFigPolygon||||0|1|[0;0|255|0|0|0|0\n\n"
                                 "TFigVCylinder||||5;5|2|0|10|65280|0|0|0|0\n  L#|2\n\n")),
        TPlanReadOptions{}, target));
    // Refused records do not make the read fail; the user is told through the message box instead.
    EXPECT_TRUE(r.Ok);
    ASSERT_EQ(target.Figures.size(), 2u);
    EXPECT_EQ(typeid(*target.Figures[1].Figure), typeid(TFigVCylinder));
    // The layer line follows two refused records and must still reach the cylinder it stands
    // under.
    EXPECT_EQ(target.Figures[1].Figure->Layer, 2);
    ASSERT_EQ(Box.Shown.size(), 1u) << "the broken-file warning, once";
    EXPECT_EQ(Box.Shown[0].Message, Translate(QStringLiteral("$wBrokenFile")));
}

// Counts the plan reader finds wrong while it gathers a record's lines refuse that record alone.
TEST_F(TPlanFileTest, RecordsWhoseCountsDoNotFitTheirLinesAreRefusedAlone)
{
    // The same chain as in the record test, one group past the limit, but as plan text with line
    // ends.
    QString deep;
    for (int i = 0; i <= MaxFigureGroupDepth; ++i)
        deep += QString(2 * i, QLatin1Char(' ')) + QStringLiteral("TFigGroup||||1|0|0|0\n");
    // Centred at (9, 9) so that it cannot be mistaken for the box at (0, 0) that follows every
    // record.
    deep += QStringLiteral("TFigRect||||9;9;0|1;1;1|0|0|0|0|0|0\n");
    struct Case {
        const char *name;
        QString record;
        // For the deep groups this is 2: the box at (9, 9) and the box after the record. In the
        // other cases only the latter is left.
        size_t figures; // read, the box after the record included
    } cases[] = {
        {"negative group count", QStringLiteral("TFigGroup||||-1|0|0|0\n"), 1},
        {"group member that is no figure", QStringLiteral("TFigGroup||||1|0|0|0\n  RC|FF\n"), 1},
        {"negative accessory count in a group",
         QStringLiteral("TFigGroup||||1|0|0|0\n  TFigAcc|-2|0|0\n"), 1},
        // The lines past the depth limit were not taken: the deepest box reads as a figure of its own.
        {"groups nested too deeply", deep, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The message box belongs to the fixture and is shared by all cases; without clearing it,
        // the count of one warning below would fail from the second case on.
        Box.Shown.clear();
        TPlanReadTarget target;
        const TPlanReadResult r = Shown(ReadPlanLines(
            PlanLines(c.record + QStringLiteral("\nTFigRect||||0;0;0|1;1;1|0|0|0|0|0|0\n")), TPlanReadOptions{}, target));
        EXPECT_TRUE(r.Ok) << r.Error.toStdString();
        ASSERT_EQ(target.Figures.size(), c.figures);
        // The last figure must be the box at (0, 0), which shows that the reader found the start
        // of the next record again after the refused one.
        EXPECT_EQ(target.Figures.back().Figure->GetCenter(), (TCoord{0, 0})) << "the box after it is read";
        ASSERT_EQ(Box.Shown.size(), 1u);
        EXPECT_EQ(Box.Shown[0].Message, Translate(QStringLiteral("$wBrokenFile")));
    }
}

// A group of two boxes and a text label takes 1 + 1 + 1 + 2 lines; the next record starts after them.
// Nested groups read their members before the outer group goes on.
TEST_F(TPlanFileTest, FigureRecordsUseTheirLinesAndNoMore)
{
    // No blank lines stand between the records, so only the counts tell the reader where one ends.
    // A count taken wrongly would pull the next record into the group or leave a member outside as
    // a plan figure.
    TPlanReadTarget target;
    Shown(ReadPlanLines(PlanLines(QStringLiteral("TFigGroup||||3|0|0|0\n"
                                                 "  TFigRect||||1;2;0|3;4;5|0|255|0|0|0|0\n"
                                                 "  TFigRect||||5;2;0|3;4;5|0|255|0|0|0|0\n"
                                                 "  TFigText2D||||10;20;0|0|Arial|12|0\n"
                                                 "    0=Station\n"
                                                 "TFigGroup||||2|0|0|0\n"
                                                 "  TFigGroup||||2|0|0|0\n"
                                                 "    TFigRect||||1;2;0|3;4;5|0|255|0|0|0|0\n"
                                                 "    TFigRect||||5;2;0|3;4;5|0|255|0|0|0|0\n"
                                                 "  TFigVCylinder||||5;5|2|0|10|65280|0|0|0|0\n"
                                                 "TFigPolygon||||0|1|[0;0][1;0][1;1]|255|0|0|0|0\n")),
                        TPlanReadOptions{}, target));
    ASSERT_EQ(target.Figures.size(), 3u);
    ASSERT_TRUE(target.Figures[0].Figure->IsGroup());
    EXPECT_EQ(target.Figures[0].Figure->LeafCount(), 3) << "two boxes and the text label";
    ASSERT_TRUE(target.Figures[1].Figure->IsGroup());
    // Leaves are counted through all levels: two boxes in the inner group and the cylinder beside
    // it make 3, although the outer group has just two direct members.
    EXPECT_EQ(target.Figures[1].Figure->LeafCount(), 3);
    EXPECT_EQ(typeid(*target.Figures[2].Figure), typeid(TFigPolygon));
    // No warning may appear, since a line left over or missing would have been reported as a
    // broken file.
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
}

} // namespace FigureRecordsReaderTest
