/*
 * Pins the exact text written for a rail's attributes and accessory records, down to field order,
 * indentation and CR LF line ends. The tests fill a rail or a bare accessory record, run the
 * writers and compare whole strings, so a change of format shows up as a differing literal. The
 * block tests fix the order colour, layer, property flags, accessories, mirror counterpart, route,
 * and which of these drop out for copies and library pieces. The later tests take single lines,
 * record fields, keywords and text cleaning one at a time.
 */
#include "track/rail_file_lines.h"

#include <cmath>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/track/test_rail.h"

using TrackTest::TTestRail;

namespace {

// GoogleTest builds a new fixture object for each test, so State starts fresh there, while the
// writer calls inside one test share it. A check on what was collected therefore depends on the
// calls made before it.
class TRailFileLines : public TrackTest::TRailFixture {
protected:
    TPlanWriteState State; ///< what the writes of one test collect
    // A piece with one signal group of two records and every attribute line.
    void Fill(TTestRail &rail)
    {
        rail.SetColor(0x0000FF);
        rail.SetLayer(2);
        // VehiclePart has no tag of its own in the RP line: these three flags are expected as
        // [TaO][CO].
        rail.SetPropFlags(TRailProp::TaO | TRailProp::Cut | TRailProp::VehiclePart);
        TRailAccessory r0;
        r0.Name = QStringLiteral("Signal");
        r0.Kind = QStringLiteral("sig");
        r0.Enabled = 1;
        // Coordinates are rounded to four decimals and lose trailing zeros: 1.23456 is expected as
        // 1.2346, -2 as -2 and 0.5 as 0.5.
        r0.Points = {{1.23456, -2}, {0.5, 0}};
        r0.Hint = QStringLiteral("Main");
        r0.Movable = 1;
        r0.FixedX = 1;
        // The TEX tag carries the full name wood>oak, but the write state collects just the part
        // before the ">", which is wood.
        r0.Texture.Name = QStringLiteral("wood>oak");
        rail.AddAccessoryGroup(r0, false);
        TRailAccessory sub;
        sub.Shape = asCircle;
        sub.Continue = 1;
        sub.Enabled = 1;
        sub.Points = {{0, 0}, {3, 1}};
        // The record joins the group opened above, so it is written as an indented TSubAccessory
        // line under the group's first record. Circle shape and Continue together make the keyword
        // TSubAccessoryCircleCut.
        rail.AppendAccessory(sub, false);
        rail.SetMirrorName(QStringLiteral("M"));
        rail.SetMirrorPartNumber(QStringLiteral("2"));
        rail.SetRoute(1);
    }
};

const QString GoldenAccessories = QStringLiteral(
    "  TRailAccessory|Signal|sig|1|||0|0|0|[1.2346;-2][0.5;0]|1|1|1|0|0|0|0|0|||0|0|0|0|0|"
    "[HINT=\"Main\"][MOV][FX][TEX=wood>oak; 0;0;0; 1;1;1; 1;1;0]|1|0|0|1|0|1|0\r\n"
    "    TSubAccessoryCircleCut|||1|||0|0|0|[0;0][3;1]|1|1|1|0|0|0|0|0|||0|0|0|0|0||1|0|0|1|0|1|0\r\n");

TEST_F(TRailFileLines, AttributeBlockMatchesGoldenText)
{
    TTestRail rail;
    Fill(rail);
    const QString golden = QStringLiteral("  RC|0000FF\r\n  L#|2\r\n  RP|[TaO][CO]\r\n") + GoldenAccessories +
                           QStringLiteral("  IR|M|2\r\n  AR|1\r\n");
    EXPECT_EQ(WritePieceAttributeLines(rail, true, true, false, State), golden);
    // One entry is expected although two records were written, since the circle record names no
    // texture. The check comes before the second write, which is handed the same State.
    EXPECT_EQ(State.UsedTextureNames, QStringList{QStringLiteral("wood")});

    const QString copyText = QStringLiteral("  RC|0000FF\r\n  RP|[TaO][CO]\r\n") + GoldenAccessories +
                             QStringLiteral("  IR|M|2\r\n");
    EXPECT_EQ(WritePieceAttributeLines(rail, false, false, false, State), copyText) << "no layer, no route";
}

TEST_F(TRailFileLines, LibraryPiecesWriteAccessoriesOnlyWhenExtendable)
{
    TTestRail rail;
    Fill(rail);
    // With a library reference the accessories and the IR line both drop out, although Fill set
    // them. The fourth argument brings the accessories back, but the IR line stays out in either
    // case.
    rail.LibraryRef = QStringLiteral("lib#7");
    const QString head = QStringLiteral("  RC|0000FF\r\n  L#|2\r\n  RP|[TaO][CO]\r\n");
    const QString route = QStringLiteral("  AR|1\r\n");
    EXPECT_EQ(WritePieceAttributeLines(rail, true, false, false, State), head + route);
    EXPECT_EQ(WritePieceAttributeLines(rail, true, false, true, State), head + GoldenAccessories + route);
}

TEST_F(TRailFileLines, SingleLines)
{
    TTestRail rail;
    EXPECT_EQ(WritePieceAttributeLines(rail, true, true, false, State), QString()) << "a plain piece writes nothing";
    rail.SetPropFlags(TRailProp::VehiclePart);
    EXPECT_EQ(WritePropFlagsLine(rail), QString());
    EXPECT_EQ(WritePieceAttributeLines(rail, true, true, false, State), QString()) << "never an empty RP line";
    // 0x05FD has nine bits set (0, 2 to 8 and 10), and nine tags are expected, in this fixed
    // order.
    rail.SetPropFlags(0x05FD);
    EXPECT_EQ(WritePropFlagsLine(rail), QStringLiteral("RP|[TaO][BCR][-RB][-TS][-RB2D][CO][OLD][FE][90DC]"));
    rail.SetColor(0xABCDEF);
    EXPECT_EQ(WriteColorLine(rail), QStringLiteral("RC|ABCDEF"));
    // Colours are padded to six hex digits, so 0x12 becomes 000012.
    rail.SetColor(0x12);
    EXPECT_EQ(WriteColorLine(rail), QStringLiteral("RC|000012"));
    rail.SetMirrorName(QStringLiteral("Left"));
    rail.SetMirrorPartNumber(QStringLiteral("7"));
    rail.SetMirrorLibrary(QStringLiteral("c.lib"));
    EXPECT_EQ(WriteMirrorLine(rail), QStringLiteral("IR|Left|7|c.lib"));
    // A library name of control characters only would be written as blanks that read back as none.
    rail.SetMirrorLibrary(QString(QChar(0)) + QChar(9));
    EXPECT_EQ(WriteMirrorLine(rail), QStringLiteral("IR|Left|7"));
    rail.SetRoute(3);
    EXPECT_EQ(WriteActiveRouteLine(rail), QStringLiteral("AR|3"));
    // A plan keeps its routes in and out of the train-running mode; a copied selection only in the mode.
    for (const auto &[whole, running, written] : {std::tuple{true, false, true}, std::tuple{true, true, true},
                                                  std::tuple{false, false, false}, std::tuple{false, true, true}}) {
        SCOPED_TRACE(testing::Message() << (whole ? "plan" : "copy") << (running ? ", trains running" : ""));
        EXPECT_EQ(WritePieceAttributeLines(rail, whole, running, false, State).contains(QStringLiteral("  AR|3\r\n")),
                  written);
    }
}

TEST_F(TRailFileLines, RecordFieldsAndTags)
{
    struct Case {
        const char *Name;
        std::function<void(TRailAccessory &)> Set;
        QString Fields;
    };
    // A fixed group is written switched on, and a record without points not drawn in 2D, as they read back.
    const QString plainHead = QStringLiteral("|||1|||0|0|0||1|0|1|0|0|0|0|0|||0|0|0|0|0|");
    // The tags stand between head and tail. Without tags the head's closing separator meets the
    // tail's opening one, which leaves an empty field.
    const QString plainTail = QStringLiteral("|1|0|0|1|0|1|0");
    // Each case starts from a default record, so an expected text differs from head plus tail just
    // where its setter acts. 1.236 becomes 1.24, and 12.345f becomes 12.35 because the nearest
    // float lies slightly above 12.345. CR and LF turn into one blank each, hence the two blanks
    // in "a/b  c". Mapping mode 2 adds a fourth block to the TEX tag, which the default mode
    // leaves out.
    const Case cases[] = {
        {"defaults: no points gives two separators in a row", [](TRailAccessory &) {}, plainHead + plainTail},
        {"flags and values in their tags",
         [](TRailAccessory &r) {
             r.FixedY = 1; r.Stb = 1; r.NoOutlineFlag = 1; r.Exclusive = 1; r.Flip = 1;
             r.OptionGroup = 4; r.DetailDistance = 250; r.LightKind = 2; r.NormalsMode = 'S'; r.CircleStep = 7.5f;
         },
         plainHead + QStringLiteral("[FY][STB][BWO][MEI][FLP][GRP=4][VD=250][LTB][NRM=S][CPS=7.5]") + plainTail},
        {"texture with a mapping mode",
         [](TRailAccessory &r) { r.Texture.Name = QStringLiteral("brick"); r.Texture.MappingMode = 2; },
         plainHead + QStringLiteral("[TEX=brick; 0;0;0; 1;1;1; 1;1;0; 2;1;0;0;1;0;0]") + plainTail},
        {"preview values rounded to 2 decimals, vehicle value plain",
         [](TRailAccessory &r) { r.Scale = 0.5; r.PreviewX = 1.236f; r.PreviewZoom = 2; r.VehicleValue = 0.5f; r.PreviewTurn = 12.345f; },
         plainHead + QStringLiteral("|0.5|1.24|0|2|0.5|1|12.35")},
        {"texts that would break the line are cleaned; a hint keeps its \"]\"",
         [](TRailAccessory &r) { r.Name = QStringLiteral("a|b\r\nc"); r.Hint = QStringLiteral("say \"hi\"]"); r.Kind = QStringLiteral("k]"); },
         QStringLiteral("|a/b  c|k)|1|||0|0|0||1|0|1|0|0|0|0|0|||0|0|0|0|0|[HINT=\"say 'hi']\"]") + plainTail},
        {"a number that is not finite is written as 0",
         [](TRailAccessory &r) { r.Rotation = std::nan(""); r.Elevation = INFINITY; },
         plainHead + plainTail},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TRailAccessory r;
        c.Set(r);
        EXPECT_EQ(FormatAccessoryFields(r, State), c.Fields);
        EXPECT_FALSE(FormatAccessoryFields(r, State).contains(QLatin1Char('\n')));
    }
}

TEST_F(TRailFileLines, KeywordsCarryShapeAndContinue)
{
    struct Case {
        uint8_t Shape;
        uint8_t Continue;
        const char *Head;
        const char *Sub;
    };
    // Continue adds "Cut" for polygons and circles; a cone with Continue set keeps its plain
    // keyword.
    const Case cases[] = {
        {asPolygon, 0, "TRailAccessory|", "TSubAccessory|"},
        {asPolygon, 1, "TRailAccessoryCut|", "TSubAccessoryCut|"},
        {asCircle, 1, "TRailAccessoryCircleCut|", "TSubAccessoryCircleCut|"},
        {asCone, 1, "TRailAccessoryCone|", "TSubAccessoryCone|"},
        {asSphere, 0, "TRailAccessorySphere|", "TSubAccessorySphere|"},
        {asProfile2D, 0, "TRailAccessoryPro2D|", "TSubAccessoryPro2D|"},
        {asProfile3D, 0, "TRailAccessoryPro3D|", "TSubAccessoryPro3D|"},
        {asRevolution, 0, "TRailAccessorySpinObj|", "TSubAccessorySpinObj|"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Head);
        TTestRail rail;
        TRailAccessory r;
        r.Shape = c.Shape;
        r.Continue = c.Continue;
        // Builds two groups: group 0 with a first and an appended record, group 1 with a single
        // record.
        rail.AddAccessoryGroup(r, false);
        rail.AppendAccessory(r, false);
        rail.AddAccessoryGroup(r, false);
        // Indent 0 and group 0 give two lines. Each ends in CR LF, so the split yields a third,
        // empty part.
        const QStringList lines = WriteAccessories(rail, 0, 0, State).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[0].startsWith(QLatin1String(c.Head))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(QLatin1String("  ") + QLatin1String(c.Sub))) << lines[1].toStdString();
        // Group -1 writes all groups: two records from group 0 and one from group 1 make three
        // lines. Group 2 is one past the last and must throw.
        EXPECT_EQ(WriteAccessories(rail, 2, -1, State).count(QStringLiteral("\r\n")), 3);
        EXPECT_THROW(WriteAccessories(rail, 2, 2, State), EKavroError);
    }
}

TEST_F(TRailFileLines, CleanPlanText)
{
    EXPECT_TRUE(IsCleanPlanText(QStringLiteral("Weiche 6107 [R1]")) == false) << "']' is refused";
    EXPECT_TRUE(IsCleanPlanText(QStringLiteral("Weiche 6107 (R1)")));
    // Each offending character is replaced by one other, so the text keeps its length; tab and
    // line feed both become a blank.
    EXPECT_EQ(CleanPlanText(QStringLiteral("a|b]c\"d\te\nf")), QStringLiteral("a/b)c'd e f"));
}

} // namespace
