// The part palette: hint texts by class, picture sizes, the unhide button and the used marks.
#include "layout/part_palette.h"

#include "layout/library_favourites.h"
#include "tests/switchwork/rail_container_support.h"
#include "tests/layout/library_fixture.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_path.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

using namespace LibraryTest;

namespace PartPaletteTest {

// Checks what the part palette shows: hints, picture heights, backgrounds, the order of the
// buttons and their marks. Hints come from PartHintText, which needs a piece and the current
// settings but no library. The button test follows the model's state: a library is discovered and
// selected, the buttons are built, and after a part is marked or hidden they are built again,
// because the list is returned by value and does not follow the model. The model keeps the hidden
// and the used parts between builds.
TRailMetrics PaletteMetrics()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.Scale = 87;
    m.ScaleName = QStringLiteral("H0");
    m.SleeperWidth = 28;
    m.Producer = QStringLiteral("Test Works");
    return m;
}

// Gives a record with a name and a single point. InitRailAccessory has to run first, so that it
// does not overwrite the two fields set here.
TRailAccessory NamedFixedAccessory(const QString &name)
{
    TRailAccessory record;
    InitRailAccessory(record);
    record.Name = name;
    record.Points = {TCoord{0, 20}};
    return record;
}

class TPartPaletteTest : public TLibraryTest {};

} // namespace PartPaletteTest

using namespace PartPaletteTest;

TEST_F(TPartPaletteTest, HintTextsByClass)
{
    // The expected ending goes through Translate, so it does not depend on the language in use.
    const QString obsolete = QStringLiteral(" <") + Translate(QStringLiteral("$ObsoletePart")) + QLatin1Char('>');
    struct Case {
        const char *What;
        // A function instead of a finished piece: the piece is made in the loop, after the
        // settings of its case are in place.
        std::function<std::unique_ptr<TRail>()> Make;
        bool Path;
        bool Millimetres;
        bool ByName;
        QString Hint;
    };
    const TJunctionPoint at;
    // Track lengths drop needless decimals, as in 230.93 and 100, while inches and roads show two:
    // 254 / 25.4 is 10.00 in, and a road of 100 is 100.00 mm. The part number follows in brackets
    // with a single "#", even if it brings its own; an empty number leaves the brackets out.
    const Case cases[] = {
        {"straight", [&]() -> std::unique_ptr<TRail> { return std::make_unique<TStraightRail>("Long", "24188", PaletteMetrics(), at, 230.93, false); },
         false, true, true, QStringLiteral("L: 230.93 mm (#24188)")},
        {"number with its own #", [&]() -> std::unique_ptr<TRail> { return std::make_unique<TStraightRail>("S", "#5", PaletteMetrics(), at, 100, false); },
         false, true, true, QStringLiteral("L: 100 mm (#5)")},
        {"inches", [&]() -> std::unique_ptr<TRail> { return std::make_unique<TStraightRail>("S", "", PaletteMetrics(), at, 254, false); },
         false, false, true, QStringLiteral("L: 10.00 in")},
        {"road in mm", [&]() -> std::unique_ptr<TRail> { return std::make_unique<TStraightPath>("Road", "", PaletteMetrics(), at, 100, false); },
         true, true, true, QStringLiteral("L: 100.00 mm")},
        {"curve", [&]() -> std::unique_ptr<TRail> { return std::make_unique<TCurvedRail>("R1", "R1-30", PaletteMetrics(), at, 360, 30, 0, false); },
         false, true, true, QStringLiteral("R: 360 mm / 30°") + QStringLiteral(" (#R1-30)")},
        {"flexible", [&]() -> std::unique_ptr<TRail> { return std::make_unique<TFlexRail>("Flex", "", PaletteMetrics(), at, 900, 300, false); },
         false, true, true, QStringLiteral("Lmax: 900 mm / Rmin: 300 mm")},
        {"extendable", [&]() -> std::unique_ptr<TRail> { return std::make_unique<TStretchRail>("Ext", "E1", PaletteMetrics(), at, 95, 120, false); },
         false, true, true, QStringLiteral("L: 95 mm - 120 mm (variable, #E1)")},
        {"extendable with a named part",
         [&]() -> std::unique_ptr<TRail> {
             // The accessory's name takes the place of the word "variable", in the same brackets
             // as the number.
             auto p = std::make_unique<TStretchRail>("Ext", "E1", PaletteMetrics(), at, 95, 120, false);
             p->AddAccessoryGroup(NamedFixedAccessory(QStringLiteral("Bridge")), false);
             return p;
         },
         false, true, true, QStringLiteral("L: 95 mm - 120 mm (Bridge, #E1)")},
        {"obsolete", [&]() -> std::unique_ptr<TRail> {
             // The mark for an obsolete part is appended after the number, so it stands last.
             auto p = std::make_unique<TStraightRail>("Old", "9", PaletteMetrics(), at, 50, false);
             p->SetPropFlags(TRailProp::Obsolete);
             return p;
         },
         false, true, true, QStringLiteral("L: 50 mm (#9)") + obsolete},
        {"reference to another library's part", [&]() -> std::unique_ptr<TRail> {
             // With a reference set, the piece's own length of 50 is not shown and the number
             // alone remains.
             auto p = std::make_unique<TStraightRail>("Ref", "7", PaletteMetrics(), at, 50, false);
             p->LibraryRef = QStringLiteral("common/S50");
             return p;
         },
         false, true, true, QStringLiteral("(#7)")},
        {"buttons show numbers", [&]() -> std::unique_ptr<TRail> { return std::make_unique<TStraightRail>("Long", "24188", PaletteMetrics(), at, 230.93, false); },
         false, true, false, QStringLiteral("Long - L: 230.93 mm (#24188)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Settings.UnitsMm = c.Millimetres;
        // Carries the new UnitsMm over to the conversion of lengths, so it has to come after the
        // setting and before the hint.
        ApplyUnitFactor();
        // When buttons show numbers, the hint puts the name in front, as "Long - ", since the
        // button no longer gives it.
        Settings.ButtonAsName = c.ByName;
        const std::unique_ptr<TRail> part = c.Make();
        EXPECT_EQ(PartHintText(*part, c.Path), c.Hint);
    }
}

TEST_F(TPartPaletteTest, PictureSizesByLibraryKind)
{
    struct Case {
        QChar Type;
        uint8_t Path;
        int32_t Height;
        TColor Background;
    };
    // The heights are for a width of 96. The type letter and the path flag choose the formula, and
    // the result is rounded: 76.8 becomes 77, not 76.
    const Case cases[] = {
        {QChar(), 0, 34, Settings.HighlightTPColor},              // 96 / 4 + 10
        {QChar(), 1, 72, Settings.HighlightTPColor},              // 96 / 1.5 + 8
        {QLatin1Char('A'), 0, 77, Settings.HighlightTPColor},     // 96 / 1.25 = 76.8
        {QLatin1Char('T'), 0, 28, PalettePlainBackground},        // 96 / 6 + 12
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Height);
        TLibrary library;
        library.LibType = c.Type;
        library.IsPath = c.Path;
        EXPECT_EQ(PalettePictureHeight(library, 96), c.Height);
        EXPECT_EQ(PaletteBackground(library), c.Background);
    }
    // With highlighting switched off, a track library falls back from the highlight colour to the
    // button face.
    Settings.HighlightTPButtons = false;
    TLibrary track;
    EXPECT_EQ(PaletteBackground(track), PaletteButtonFace);
}

TEST_F(TPartPaletteTest, HiddenPartsAndUsedMarks)
{
    const QString lib = Folder(QStringLiteral("prog/Lib"));
    // The file holds three parts, and the indexes 0, 1 and 2 used below for hiding and for the
    // tags follow their order in it.
    WriteLibrary(lib, QStringLiteral("a.lib"),
                 TrackHeader(QStringLiteral("A"), QStringLiteral("H0"), 87) +
                     QStringLiteral("TStraightRail|Long|L1|230.93\r\nTCurvedRail|Curve|R1|360|30|0\r\n"
                                    "TStraightRail|Old|O1|50\r\n  RP|[OLD]\r\n"));
    ASSERT_TRUE(Model.DiscoverLibraries(lib, QStringLiteral("lib")));
    Model.SelectLibrary(0, false);

    std::vector<TPaletteButton> buttons = BuildPartPalette(Model, 100);
    ASSERT_EQ(buttons.size(), 3u);
    // The second button takes rows 36 to 72 over the full width of 100, so it starts where a first
    // button of the same height ends, without a gap.
    EXPECT_EQ(buttons[1].Bounds, (TRect{0, 36, 100, 72}));
    EXPECT_TRUE(buttons[0].HidePopup);
    // The key joins producer, name and part number with bars. It holds no position, so it still
    // fits when hiding a part moves the buttons.
    EXPECT_EQ(buttons[0].UsedKey, QStringLiteral("Test Works|Long|L1"));

    MarkPartButtonUsed(Model, buttons[1].UsedKey);
    EXPECT_EQ(Listener.UsedKeys, QStringList{QStringLiteral("Test Works|Curve|R1")});
    HideLibraryItem(Model, 0);
    buttons = BuildPartPalette(Model, 100);
    // One of three parts goes and the unhide button comes, so the count stays at three and the
    // kind has to tell the difference.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].Kind, TPaletteButton::TKind::Unhide);
    // A part button's tag is its index in the library, and -1 means no part. With part 0 hidden,
    // the first part shown still has tag 1 and not 0, so an action on the button reaches the right
    // part.
    EXPECT_EQ(buttons[0].Tag, -1);
    // The number in brackets is the count of hidden parts.
    EXPECT_TRUE(buttons[0].Hint.endsWith(QStringLiteral(" (1)")));
    EXPECT_EQ(buttons[1].Tag, 1);
    // Two pixels set the unhide button apart, whereas the part buttons above adjoin each other.
    EXPECT_EQ(buttons[1].Bounds.Top, buttons[0].Bounds.Bottom + 2);
    // The mark was set before this list was built, so it has to come from the model and not from
    // the old button.
    EXPECT_TRUE(buttons[1].Used);
    // These references point into the buttons' pictures and end with the next assignment to the
    // list.
    const QImage &used = buttons[1].Picture;
    const QImage &plain = buttons[2].Picture;
    // The lower left pixel shows the background. A TColor has red in its lowest byte and blue in
    // its third, so blue is shifted down by 16 bits.
    EXPECT_EQ(QColor(used.pixel(0, used.height() - 1)).blue(), (Settings.HighlightTPColor >> 16) & 0xFF);
    // A used part's background is one step lower in red than the highlight colour; the unused part
    // below has the highlight colour itself.
    EXPECT_EQ(QColor(used.pixel(0, used.height() - 1)).red(), (Settings.HighlightTPColor & 0xFF) - 1);
    EXPECT_EQ(QColor(plain.pixel(0, plain.height() - 1)).red(), Settings.HighlightTPColor & 0xFF);

    HideLibraryItem(Model, 1);
    HideLibraryItem(Model, 2);
    buttons = BuildPartPalette(Model, 100);
    ASSERT_EQ(buttons.size(), 1u) << "every part hidden: only the unhide button";
    // Three hidden parts give five menu entries, so two of them stand for something other than a
    // single part.
    EXPECT_EQ(UnhideMenuItems(Model.HiddenItems).size(), 5u);

    ClearUsedPartMarks(Model);
    EXPECT_TRUE(Model.UsedParts.isEmpty());
}

TEST_F(TPartPaletteTest, JunctionHintTexts)
{
    const TJunctionPoint at;
    struct Case {
        const char *What;
        std::function<std::unique_ptr<TRail>()> Make;
        QString Hint;
    };
    // Units and button setting stay as the fixture leaves them, so the hints are in millimetres
    // and have no name in front.
    const Case cases[] = {
        {"left turnout", [&]() -> std::unique_ptr<TRail> {
             // The extra straight counts towards the length: 188.3 + 10 = 198.3. The last number
             // picks the side, 1 for left here and 0 for right in the next case.
             return std::make_unique<TStraightArrowRail>("W", "", PaletteMetrics(), at, 2, 188.3, 437.5, 15, 10, 0, 1, false);
         },
         QStringLiteral("L: 198.3 mm / 15° (left)")},
        {"right turnout", [&]() -> std::unique_ptr<TRail> {
             return std::make_unique<TStraightArrowRail>("W", "", PaletteMetrics(), at, 2, 188.3, 437.5, 15, 0, 0, 0, false);
         },
         QStringLiteral("L: 188.3 mm / 15° (right)")},
        {"curved turnout", [&]() -> std::unique_ptr<TRail> {
             // The two curves get a line each, the smaller radius as the inner one, and the side
             // is named once at the end.
             return std::make_unique<TCurvedArrowRail>("B", "", PaletteMetrics(), at, 2, 0, 360, 421.88, 30, 30, 0, 0, 1, 1, false);
         },
         QStringLiteral("Rin: 360 mm / 30°\nRout: 421.88 mm / 30° (left)")},
        {"symmetric turnout: no side", [&]() -> std::unique_ptr<TRail> {
             // The radii and angles are equal and the number before the side is 0, not 1. The
             // branches are then just numbered, and no side is named although the side number is 1
             // here too.
             return std::make_unique<TCurvedArrowRail>("Y", "", PaletteMetrics(), at, 2, 0, 500, 500, 12, 12, 0, 0, 0, 1, false);
         },
         QStringLiteral("R1: 500 mm / 12°\nR2: 500 mm / 12°")},
        {"curved turnout with inner turnout", [&]() -> std::unique_ptr<TRail> {
             // The 64.6 is given after "@" on the outer curve's line. The angle 10.5 keeps its
             // decimal, while 15 gains none.
             return std::make_unique<TCurvedArrowRail2>("B", "", PaletteMetrics(), at, 2, 437.5, 900, 15, 10.5, 64.6, 0, 0, false);
         },
         QStringLiteral("Rin: 437.5 mm / 15°\nRout: 900 mm / 10.5° @ 64.6 mm (right)")},
        {"three-way turnout: the straight through both, the second angle", [&]() -> std::unique_ptr<TRail> {
             // The straight adds up over both turnouts: 10 + 100 + 5 + 120.5 = 235.5. Of the
             // angles 18 and 15, the second is shown.
             return std::make_unique<TThreewayArrowRail>("D", "", PaletteMetrics(), at, 0, 10, 100, 500, 18, 0, 5, 120.5, 600, 15, 0, 0, false);
         },
         QStringLiteral("L: 235.5 mm / 15°")},
        {"crossing", [&]() -> std::unique_ptr<TRail> {
             return std::make_unique<TCrossRail>("K", "", PaletteMetrics(), at, 188.3, 188.3, 15, 0, false);
         },
         QStringLiteral("L: 188.3 mm / 15°")},
        {"crossing of two lengths", [&]() -> std::unique_ptr<TRail> {
             // Two different lengths are told apart as Lm and Lc; equal ones, as in the case
             // before, are given once.
             return std::make_unique<TCrossRail>("K", "", PaletteMetrics(), at, 230, 188.3, 15, 0, false);
         },
         QStringLiteral("Lm: 230 mm / Lc: 188.3 mm / 15°")},
        {"double crossover", [&]() -> std::unique_ptr<TRail> {
             return std::make_unique<TDoubleCrossoverRail>("X", "", PaletteMetrics(), at, 350, 61.88, 437.5, 15, 0, 0, 0, false);
         },
         QStringLiteral("L: 350 mm / D: 61.88 mm")},
        {"compound piece: its description", [&]() -> std::unique_ptr<TRail> {
             // A compound piece has no single length or radius to show, so its description takes
             // that place, followed by the number as for other parts.
             return RailContainerTest::Turnout(PaletteMetrics(), at);
         },
         QStringLiteral("turnout of parts (#77)")},
        {"slip", [&]() -> std::unique_ptr<TRail> {
             return std::make_unique<TCrossArrowRail>("D", "", PaletteMetrics(), at, 188.3, 188.3, 15, 0, 1, 1, false);
         },
         QStringLiteral("L: 188.3 mm / 15° (switch)")},
        {"turntable: its open positions", [&]() -> std::unique_ptr<TRail> {
             // D is the second length, 340, not the 300 before it. Of 24 positions the two in the
             // list, 3 and 15, are not open, which leaves 22.
             return std::make_unique<TTurntableRail>("DS", "", PaletteMetrics(), at, 300, 340, 10, 24, TIntArray{3, 15},
                                                     true, false);
         },
         QStringLiteral("D: 340 mm/ 22 positions")},
        {"turntable offering counts: its menu shows them", [&]() -> std::unique_ptr<TRail> {
             auto table = std::make_unique<TTurntableRail>("DS", "", PaletteMetrics(), at, 283, 310, 10, 48, TIntArray{},
                                                           true, false);
             // Once the piece offers a choice of counts, the hint gives the diameter alone, even
             // though the table was made with 48 positions.
             table->AddPositionCount(48);
             table->AddPositionCount(24);
             return table;
         },
         QStringLiteral("D: 310 mm")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // The piece made here lives until the end of this statement, so it is still there while
        // the hint is worked out and compared.
        EXPECT_EQ(PartHintText(*c.Make(), false), c.Hint);
    }
}
