// Tests of the readers of piece attribute and accessory lines.
#include "tests/layout/plan_file_fixture.h"

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "layout/piece_records.h"
#include "track/flex_path.h"
#include "track/stretch_rail.h"

namespace PlanFileRecordsTest {

using namespace PlanFileTest;

// The eleventh field packs up to four parts split by ";": the centre rail flag, its offset, then
// the offset and width of a further rail line. Parts left out read as 0, so "1;2.5" gives flag 1,
// offset 2.5 and no further rail, while "1;0;3;0.8" keeps the rail on the axis and adds a line at
// 3 of width 0.8. The gauge is not always the number as written: 44.45 must come back as 45.
TEST(TPieceRecords, MetricsLineCentreRailFieldAndGauge)
{
    struct Case {
        const char *name;
        QString line;
        double gauge;
        uint8_t centre;
        float offset, auxOffset, auxWidth;
    } cases[] = {
        {"plain", QStringLiteral("16.5|87|1|2|28|1|2|0|P|H0|0|0"), 16.5, 0, 0, 0, 0},
        {"centre rail on the axis", QStringLiteral("16.5|87|1|2|28|1|2|0|P|H0|1|0"), 16.5, 1, 0, 0, 0},
        {"moved centre rail", QStringLiteral("16.5|87|1|2|28|1|2|0|P|H0|1;2.5|0"), 16.5, 1, 2.5f, 0, 0},
        {"further rail line", QStringLiteral("16.5|87|1|2|28|1|2|0|P|H0|1;0;3;0.8|0"), 16.5, 1, 0, 3, 0.8f},
        {"old gauge text", QStringLiteral("44.45|87|1|2|28|1|2|0|P|H0|0|0"), 45, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRailMetrics m;
        m.TrackOffset = 9; // a previous piece's values never survive
        ReadMetricsFields(c.line, m, TDecimalSeparator::Dot);
        EXPECT_DOUBLE_EQ(m.Gauge, c.gauge);
        EXPECT_EQ(m.HasCenterRail, c.centre);
        EXPECT_FLOAT_EQ(m.TrackOffset, c.offset);
        EXPECT_FLOAT_EQ(m.SecondTrackOffset, c.auxOffset);
        EXPECT_FLOAT_EQ(m.SecondTrackWidth, c.auxWidth);
    }
    TRailMetrics m;
    // The separator is passed in and not guessed from the text, so a comma under Dot is a
    // conversion error and not 16.5 or 16. The second check puts the bad number in a later part of
    // the rail field, which must fail as loudly as the first field does.
    EXPECT_THROW(ReadMetricsFields(QStringLiteral("16,5|87"), m, TDecimalSeparator::Dot), EConvertError);
    EXPECT_THROW(ReadMetricsFields(QStringLiteral("16.5|87|1|2|28|1|2|0|P|H0|1;x|0"), m, TDecimalSeparator::Dot),
                 EConvertError);
}

// The whole flag set is compared, so a tag that sets one flag too many fails as well. That matters
// for [-RB2D], which begins like [-RB] but must give NoRoadbed2D alone.
TEST(TPieceRecords, PropertyTagsMatchInAnyCase)
{
    EXPECT_EQ(ParsePropFlags(QStringLiteral("[tao][90dc]")), TRailProp::TaO | TRailProp::Deg90DC);
    EXPECT_EQ(ParsePropFlags(QStringLiteral("[-RB2D]")), TRailProp::NoRoadbed2D);
    EXPECT_EQ(ParsePropFlags(QStringLiteral("[CO][FE][OLD][BCR][-RB][-TS]")),
              TRailProp::Cut | TRailProp::Easement | TRailProp::Obsolete | TRailProp::BCR | TRailProp::NoRoadbed |
                  TRailProp::NoSleepers);
}

// A quoted value runs to its quote followed by "]", so a lone "]" or a lone apostrophe inside
// stays part of the text; an unquoted value stops at the first "]". A missing tag and an unclosed
// one both give an empty string, and since QString() equals any empty QString, the test does not
// tell null from empty.
TEST(TPieceRecords, TagValuesEndAtTheirTerminator)
{
    // The last row guards against searching an upper-cased copy and using the found position in
    // the original. Upper case turns ß into SS, one character longer, so the value would start one
    // place late and read "b" instead of "ab". Its literal is split after \x9F because the
    // following e is a hex digit and would be taken into the escape.
    struct Case {
        const char *name;
        QString key, text, value;
    } cases[] = {
        {"quoted", QStringLiteral("[HINT="), QStringLiteral("[hint=\"a ] b\"][MOV]"), QStringLiteral("a ] b")},
        {"apostrophes", QStringLiteral("[HINT="), QStringLiteral("[HINT='x'y']"), QStringLiteral("x'y")},
        {"plain", QStringLiteral("[VD="), QStringLiteral("[MOV][vd=12.5]"), QStringLiteral("12.5")},
        {"unterminated", QStringLiteral("[HINT="), QStringLiteral("[HINT=\"open"), QString()},
        {"missing", QStringLiteral("[GRP="), QStringLiteral("[MOV]"), QString()},
        {"case of a letter that grows in upper case", QStringLiteral("[RSC="),
         QString::fromUtf8("[HINT=\"stra\xC3\x9F" "e\"][RSC=ab]"), QStringLiteral("ab")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtractTagValue(c.key, c.text), c.value);
    }
}

// The line stops at field 25, the tag field, so everything after it must come from defaults. Field
// 17 holds the yaw, 7.5, which is where the expected preview turn comes from.
TEST(TPieceRecords, AccessoryLineDefaultsAndTags)
{
    TRailAccessory r;
    // Fields 26 to 32 missing: SingleC-like zoom 1, texture factor = scale (0), preview turn = yaw.
    ReadAccessoryFields(QStringLiteral("TRailAccessoryCut"),
                        QStringLiteral("  lamp |k|0|||15|0|0||1|||1|2|3|4|7.5|||0|0|0|0|0|[HINT=\"[MOV]\"][GRP=4][RCTXY=1;2;3;;5;6;Rot]"),
                        2002, r, TDecimalSeparator::Dot);
    EXPECT_EQ(r.Name, QStringLiteral("lamp"));
    EXPECT_EQ(r.Shape, asPolygon);
    EXPECT_EQ(r.Continue, 1);
    EXPECT_EQ(r.Enabled, 1) << "field 10 holds 1 and the record is not fixed";
    EXPECT_EQ(r.Show2D, 0) << "no points";
    EXPECT_FLOAT_EQ(r.PreviewZoom, 1);
    EXPECT_FLOAT_EQ(r.TexScale2, 0);
    EXPECT_FLOAT_EQ(r.PreviewTurn, 7.5f);
    EXPECT_EQ(r.Movable, 0) << "a flag tag inside a hint is the hint's text";
    EXPECT_EQ(r.Hint, QStringLiteral("[MOV]"));
    EXPECT_EQ(r.OptionGroup, 4);
    EXPECT_EQ(r.MotionKind, 2);
    // The empty fourth part of the tag reads as 0 and does not fail, unlike the two-part tag
    // further down, which throws. The extra parentheses are needed because the macro would
    // otherwise split its arguments at the commas inside the braces.
    EXPECT_EQ(r.Motion, (TSpecData{1, 2, 3, 0, 0, 5, 6, 2}));
    EXPECT_EQ(r.TurnOnCross, 1);
    EXPECT_EQ(r.Colour2D, -1);

    // A group number this large must be refused, not cut down: reduced to 16 bits, 70000 would
    // become 4464 and silently join another group.
    EXPECT_THROW(ReadAccessoryFields(QStringLiteral("TRailAccessory"), QStringLiteral("||||||||||||||||||||||||[GRP=70000]"),
                                     2002, r, TDecimalSeparator::Dot),
                 EKavroError);
    EXPECT_THROW(ReadAccessoryFields(QStringLiteral("TRailAccessory"), QStringLiteral("||||||||||||||||||||||||[RCTXY=1;2]"),
                                     2002, r, TDecimalSeparator::Dot),
                 EConvertError);
    // Older files had no turn on sub-records.
    ReadAccessoryFields(QStringLiteral("TSubAccessorySphere"), QStringLiteral("a|b|1||||||||||||||9"), 929, r,
                        TDecimalSeparator::Dot);
    EXPECT_EQ(r.Shape, asSphere);
    EXPECT_DOUBLE_EQ(r.Yaw, 0);
}

// The points field is read from the line's bytes as StrToCoords reads its text: the same points, no
// points for a malformed frame, and the same error for a number that does not convert.
TEST(TPieceRecords, AccessoryPointsReadAsTheirText)
{
    // The list mixes well-formed points with blanks, a comma decimal, exponent form, broken
    // brackets, wrong part counts and a letter that takes two bytes in UTF-8. No results are
    // written down here: StrToCoords supplies them, so a deliberate change to it moves the
    // expectation too.
    const char *fields[] = {"[5;-10][6;-12]", "[ 1.5 ;2,25][3e1;-0]", "[1;2]x", "[1;2][3]", "[1;2", "1;2]",
                            "[;]", "[1;a]", "[1;2;3]", "[ü;1]", "[]", "[1;2][]"};
    for (const char *field : fields) {
        SCOPED_TRACE(field);
        const QString text = QString::fromUtf8(field);
        TCoords expected;
        QString expectedError;
        try {
            expected = StrToCoords(text);
        } catch (const EConvertError &e) {
            expectedError = e.Message;
        }
        TRailAccessory r;
        QString error;
        try {
            ReadAccessoryFields(QStringLiteral("TRailAccessory"), QStringLiteral("a|k|0|||0|0|0|") + text, 2002, r,
                                TDecimalSeparator::Dot);
        } catch (const EConvertError &e) {
            error = e.Message;
        }
        // Comparing messages covers both directions, since an error on one side only leaves the
        // other string empty. Points are compared only when nothing was thrown, as expected is
        // never assigned otherwise.
        EXPECT_EQ(error, expectedError);
        if (expectedError.isEmpty()) {
            EXPECT_EQ(r.Points, expected);
        }
    }
}

// A sub-record joins an existing group, so order matters: before any TRailAccessory line there is
// nothing to join and it is dropped without an error. Once attached, the ordinary name "lamp" is
// cleared while "<RB3D>" is kept.
TEST(TPieceRecords, SubAccessoriesKeepOnlySystemNames)
{
    auto piece = Straight(0, 0, 0, 10);
    TRailAccessory r;
    r.Name = QStringLiteral("lamp");
    r.Kind = QStringLiteral("<RB3D>");
    AttachAccessory(*piece, QStringLiteral("TSubAccessory"), r);
    EXPECT_EQ(piece->AccessoryGroupCount(), 0) << "dropped without a group";
    AttachAccessory(*piece, QStringLiteral("TRailAccessory"), r);
    AttachAccessory(*piece, QStringLiteral("TSubAccessoryCone"), r);
    // ASSERT stops the test here, because the next lines index the second entry and would read
    // past the end if it had not been attached.
    ASSERT_EQ(piece->Accessories[0].size(), 2u);
    EXPECT_EQ(piece->Accessories[0][1].Name, QString());
    EXPECT_EQ(piece->Accessories[0][1].Kind, QStringLiteral("<RB3D>"));
}

TEST(TPieceRecords, HeightsGapsAndStartPoint)
{
    auto piece = Straight(0, 0, 0, 10);
    // With the support fields left out, each joint's support follows from its height: 5 gives a
    // solid support, 0 gives none.
    ApplyHeightsFields(QStringLiteral("5|0"), *piece, TDecimalSeparator::Dot);
    EXPECT_EQ(piece->Joints[0].Support, spSolid);
    EXPECT_EQ(piece->Joints[1].Support, spNone);
    ApplyHeightsFields(QStringLiteral("5|1|9|4"), *piece, TDecimalSeparator::Dot);
    EXPECT_EQ(piece->Joints[0].Support, spFloat) << "clamped to the last support kind";
    EXPECT_EQ(piece->Joints[1].Support, spFloat);
    EXPECT_THROW(ApplyHeightsFields(QStringLiteral("5"), *piece, TDecimalSeparator::Dot), EConvertError);
    // Gap codes cover the signed byte range. One step below it throws and is not clamped, unlike
    // the support kinds above, and both limits must survive a read and a write.
    EXPECT_THROW(ApplyGapCodesFields(QStringLiteral("-129|0"), *piece), EKavroError);
    ApplyGapCodesFields(QStringLiteral("-128|127"), *piece);
    EXPECT_EQ(WriteGapCodesLine(*piece), QStringLiteral("RG|-128|127"));

    TJunctionPoint record;
    // The line carries no height, so the preset 4 must be reset to 0. The same record is then read
    // again without its fourth field, which shows that the structure of 2 from the first read does
    // not linger.
    record.Z = 4;
    ReadStartPointFields(QStringLiteral("1.5|2|90|7"), record, TDecimalSeparator::Dot);
    EXPECT_EQ(record.Structure, 2) << "clamped to a bridge";
    EXPECT_DOUBLE_EQ(record.Z, 0);
    ReadStartPointFields(QStringLiteral("1.5|2|90"), record, TDecimalSeparator::Dot);
    EXPECT_EQ(record.Structure, 0);
    // The digits are hexadecimal with the last pair in the lowest byte, hence 255.
    EXPECT_EQ(ReadColorField(QStringLiteral("0000FF")), 255);
    // Common number parsers accept "nan", and a NaN would slip through later range checks because
    // every ordering comparison with it is false.
    EXPECT_THROW(ReadPlanNumber(QStringLiteral("nan"), TDecimalSeparator::Dot), EConvertError);
    EXPECT_DOUBLE_EQ(ReadPlanNumber(QStringLiteral(" 2,5 "), TDecimalSeparator::Comma), 2.5);
}


// The plan writer appends each record's bytes to the text it builds: they are the record's text, and
// its numbers are written in the general format with "." at the edges of that format (a rounded
// negative zero, the smallest plain number, the exponent form below and above the plain range). Heights
// that round to 0 leave the RH line out, as the reader would read none back.
TEST(TPieceRecords, RecordNumbersAtTheFormatEdges)
{
    struct Case {
        const char *name;
        double x, y, length, z;
        const char *definition;
        const char *startPoint;
        const char *heights; ///< the RH line's start; empty: no RH line
    };
    // Coordinates are rounded to four decimals and heights to two, so 0.00012 becomes 0.0001,
    // -0.00004 becomes 0 without a sign, and 0.001 counts as no height. The length is not rounded
    // that way: 1e-5 stays 0.00001, and 9.99e-6 switches to exponent form. Fifteen significant
    // digits are the upper limit, which leaves 123456789012.3456 only three decimals.
    const Case cases[] = {
        {"negative zero", -0.0, -0.00004, -0.0, -0.001, "TStraightRail|G1|24188|0\r\n", "SP|0|0|", ""},
        {"smallest plain number", 0.00012, 1e-5, 1e-5, 0.25, "TStraightRail|G1|24188|0.00001\r\n", "SP|0.0001|0|",
         "  RH|0.25|"},
        {"below the plain range", 2.5, -7, 9.99e-6, 1e-3, "TStraightRail|G1|24188|9.99E-6\r\n", "SP|2.5|-7|", ""},
        {"large values", 123456789012.3456, -98765.43214, 1e15, 12345.678, "TStraightRail|G1|24188|1E15\r\n",
         "SP|123456789012.346|-98765.4321|", "  RH|12345.68|"},
        {"fifteen digits", 0.1 + 0.2, 1.0 / 3, 999999999999999.4, -2.5, "TStraightRail|G1|24188|999999999999999\r\n",
         "SP|0.3|0.3333|", "  RH|-2.5|"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto piece = Straight(c.x, c.y, 0, c.length);
        piece->SetAllHeights(c.z);
        TPlanWriteState state;
        const QString text = WritePieceRecord(*piece, true, false, state);
        // Starting with text in the buffer shows that the writer appends and does not overwrite.
        // Both calls share one state, so the first must leave nothing in it that changes the
        // second.
        QByteArray bytes("before\r\n");
        WritePieceRecord(bytes, *piece, true, false, state);
        EXPECT_EQ(bytes.toStdString(), "before\r\n" + text.toStdString());
        const std::string record = text.toStdString();
        // Searching backwards from position 0 can only match at the start, so this is a "begins
        // with" check.
        EXPECT_EQ(record.rfind(c.definition, 0), 0u) << record;
        EXPECT_NE(record.find(std::string("\r\n  ") + c.startPoint), std::string::npos) << record;
        if (*c.heights) {
            EXPECT_NE(record.find(std::string("\r\n") + c.heights), std::string::npos) << record;
        } else {
            EXPECT_EQ(record.find("RH|"), std::string::npos) << record;
        }
        // No field of the record may contain a comma, which would catch a decimal comma or digit
        // grouping taken from the locale.
        EXPECT_EQ(record.find(','), std::string::npos) << record;
    }
}
} // namespace PlanFileRecordsTest

namespace PlanFileRecordsTest {

// Library pieces store only their reference; extendable pieces keep their accessories all the same.
TEST(TPieceRecords, LibraryPiecesWriteAccessoryLinesOnlyWhenExtendable)
{
    TRailAccessory lamp;
    InitRailAccessory(lamp);
    lamp.Name = QStringLiteral("Lamp");
    struct Case {
        const char *name;
        std::unique_ptr<TRail> piece;
        bool accessories;
    } cases[] = {
        {"straight", Straight(0, 0, 0, 100), false},
        {"extendable track",
         std::make_unique<TStretchRail>(QStringLiteral("E"), QStringLiteral("1"), TestMetrics(), Placement(0, 0, 0), 100, 200, false),
         true},
        {"extendable road",
         std::make_unique<TStretchPath>(QStringLiteral("E"), QStringLiteral("1"), TestMetrics(), Placement(0, 0, 0), 100, 200, false),
         true},
        {"flexible road",
         std::make_unique<TFlexPath>(QStringLiteral("F"), QStringLiteral("1"), TestMetrics(), Placement(0, 0, 0), 500, 100, false),
         false},
    };
    // The cases own their pieces through unique_ptr and cannot be copied, so the loop needs a
    // reference.
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each piece gets the same lamp, so a missing line is the writer's choice and not a piece
        // without accessories. The flexible road row shows that a piece of adjustable shape does
        // not count as extendable.
        c.piece->AddAccessoryGroup(lamp, false);
        c.piece->LibraryRef = QStringLiteral("col/key");
        TPlanWriteState state;
        const QString record = WritePieceRecord(*c.piece, true, false, state);
        EXPECT_EQ(record.contains(QLatin1String("TRailAccessory|Lamp|")), c.accessories) << record.toStdString();
    }
}

} // namespace PlanFileRecordsTest
