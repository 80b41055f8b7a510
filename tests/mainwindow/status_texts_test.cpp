// The status bar's texts: the information panel's description of every class of piece, the line built
// around it (library parts, accessory names, part numbers, cut, obsolete and symbol pieces, layers,
// flexible pieces' real length, a turntable's centre), positions, free ends, the zoom and the panel count.
#include <functional>

#include <gtest/gtest.h>

#include "../switchwork/rail_container_support.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "mainwindow/status_texts.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/rail_container.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "../test_support.h"
#include "track/curved_path.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/straight_path.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace StatusTextsTest {

// The producer name passed here and the two scale fields set below turn up in the expected lines:
// "Roco" and "H0" form the opening "Roco [H0]", and 87 is both the "1:87" of the flexible track's
// note and the factor of its real length. Changing a value here changes those expectations too.
TRailMetrics Track()
{
    TRailMetrics m = KavroTest::H0TrackMetrics(1, 2, 28, 2, 2.6f, QStringLiteral("Roco"));
    m.ScaleName = QStringLiteral("H0");
    m.Scale = 87;
    return m;
}

// Differs from Track() in the path flag alone. The road pieces built on it expect two fixed
// decimals, "166.00 mm", where track drops trailing zeros and reads "166 mm".
TRailMetrics Road()
{
    TRailMetrics m = Track();
    m.IsPath = 1;
    return m;
}

const TJunctionPoint Origin{};
const QString G1 = QStringLiteral("G1");
const QString NoNumber;

// Relies on the defaults of TInfoPanelFacts: millimetres, no layer text and no move mode. The
// expected lines hold only as long as these defaults do.
TInfoPanelFacts Millimetres()
{
    return TInfoPanelFacts{};
}

// The conversion factor and the caption are separate fields and have to be changed together, or a
// converted number would carry the wrong unit. A length of 166 mm becomes 166 / 25.4 = 6.535,
// shown as "6.54 in".
TInfoPanelFacts Inches()
{
    TInfoPanelFacts facts;
    facts.Units = {false, 25.4f};
    facts.UnitCaption = QStringLiteral("in");
    return facts;
}

class TStatusTextsTest : public ::testing::Test {
protected:
    // Runs before each test, so settings changed by an earlier test can't influence the texts and
    // the order of the tests doesn't matter.
    void SetUp() override { ResetSettings(); }
};

// Calls InfoGeometryText directly, without the producer, name and part number that InfoPanelText
// puts around it. A new class of piece needs a row of its own here.
TEST_F(TStatusTextsTest, EveryClassOfPieceHasItsGeometryText)
{
    using TMake = std::function<std::unique_ptr<TRail>()>;
    // A row holds a factory rather than a piece, because the constructors differ and because the
    // piece is then built inside the loop, where a failure is already labelled with the row's
    // name.
    struct Case {
        const char *Name;
        TMake Make;
        QString Expected;
    };
    // Looked up in the translations like the text under test, while words such as "(left)" and
    // "(variable)" are expected literally.
    const QString positions = Translate(QStringLiteral("$Positions"));
    // The turnout rows check that the length is a sum: 200 + 30 gives 230 mm in the first, 230 + 0
    // the same in the second. The flag before the last argument picks the side, 1 for left and 0
    // for right. A crossing with two equal lengths shows one "L", and unequal ones are split into
    // "Lm" and "Lc".
    const Case cases[] = {
        {"straight", [] { return std::make_unique<TStraightRail>(G1, NoNumber, Track(), Origin, 166, false); },
         QStringLiteral("L: 166 mm")},
        {"buffer stop", [] { return std::make_unique<TStraightEndRail>(G1, NoNumber, Track(), Origin, 52.5, false); },
         QStringLiteral("L: 52.5 mm")},
        {"straight road", [] { return std::make_unique<TStraightPath>(G1, NoNumber, Road(), Origin, 166, false); },
         QStringLiteral("L: 166.00 mm")},
        {"curve", [] { return std::make_unique<TCurvedRail>(G1, NoNumber, Track(), Origin, 358.5, 30, 0, false); },
         QStringLiteral("R: 358.5 mm / 30°")},
        {"curved road", [] { return std::make_unique<TCurvedPath>(G1, NoNumber, Road(), Origin, 360, 30, 1, false); },
         QStringLiteral("R: 360.00 mm / 30.00°")},
        {"turnout to the left",
         [] { return std::make_unique<TStraightArrowRail>(G1, NoNumber, Track(), Origin, 2, 200, 888, 15, 30, 0, 1, false); },
         QStringLiteral("L: 230 mm / 15° (left)")},
        {"turnout to the right",
         [] { return std::make_unique<TStraightArrowRail>(G1, NoNumber, Track(), Origin, 2, 230, 888, 12.5, 0, 0, 0, false); },
         QStringLiteral("L: 230 mm / 12.5° (right)")},
        {"curved turnout, both curves one way",
         [] {
             // Two equal direction flags, 1 and 1, make the radii an inner and an outer one and
             // add a common side, "(left)".
             return std::make_unique<TCurvedArrowRail>(G1, NoNumber, Track(), Origin, 2, 0, 500, 900, 30, 20, 0, 0, 1, 1, false);
         },
         QStringLiteral("Rin: 500 mm / 30°; Rout: 900 mm / 20° (left)")},
        {"curved turnout, curves both ways",
         [] {
             // With the flags 0 and 1 the curves part, so there is neither an inner radius nor a
             // common side: the text falls back to "R1" and "R2" and names no direction.
             return std::make_unique<TCurvedArrowRail>(G1, NoNumber, Track(), Origin, 2, 0, 500, 900, 30, 20, 0, 0, 0, 1, false);
         },
         QStringLiteral("R1: 500 mm / 30°; R2: 900 mm / 20°")},
        {"curved turnout with inner turnout",
         [] {
             // The 100 is shown after the "@", behind the second curve's radius and angle.
             return std::make_unique<TCurvedArrowRail2>(G1, NoNumber, Track(), Origin, 2, 502.7, 888, 30, 15, 100, 0, 0, false);
         },
         QStringLiteral("Rin: 502.7 mm / 30°; Rout: 888 mm / 15° @ 100 mm (right)")},
        {"crossing", [] { return std::make_unique<TCrossRail>(G1, NoNumber, Track(), Origin, 200, 200, 15, 0, false); },
         QStringLiteral("L: 200 mm / 15°")},
        {"crossing of two lengths",
         [] { return std::make_unique<TCrossRail>(G1, NoNumber, Track(), Origin, 230, 200, 22.5, 0, false); },
         QStringLiteral("Lm: 230 mm / Lc: 200 mm / 22.5°")},
        {"slip crossing",
         [] { return std::make_unique<TCrossArrowRail>(G1, NoNumber, Track(), Origin, 200, 200, 15, 0, true, true, false); },
         QStringLiteral("L: 200 mm / 15° (switch)")},
        {"three-way turnout",
         [] {
             // The length runs through both turnouts: 10 + 100 + 20 + 100 = 230 mm. The two
             // branches have different angles, 15 and 12, and the text shows the 12.
             return std::make_unique<TThreewayArrowRail>(G1, NoNumber, Track(), Origin, 0, 10, 100, 888, 15, 0, 20, 100,
                                                         600, 12, 0, 0, false);
         },
         QStringLiteral("L: 230 mm / 12°")},
        {"double crossover",
         [] {
             // Only the length 400 and the distance 60 are shown; the radius 888 and the angle 15
             // stay out of the text.
             return std::make_unique<TDoubleCrossoverRail>(G1, NoNumber, Track(), Origin, 400, 60, 888, 15, 0, 0, 0, false);
         },
         QStringLiteral("L: 400 mm / D: 60 mm")},
        {"stretch piece",
         [] { return std::make_unique<TStretchRail>(G1, NoNumber, Track(), Origin, 80, 120, false); },
         QStringLiteral("L: 80 mm - 120 mm (variable)")},
        {"stretch road", [] { return std::make_unique<TStretchPath>(G1, NoNumber, Road(), Origin, 80, 120, false); },
         QStringLiteral("L: 80.00 mm - 120.00 mm (variable)")},
        {"flexible track", [] { return std::make_unique<TFlexRail>(G1, NoNumber, Track(), Origin, 914, 300, false); },
         QStringLiteral("Lmax: 914 mm / Rmin: 300 mm")},
        {"flexible road", [] { return std::make_unique<TFlexPath>(G1, NoNumber, Road(), Origin, 914, 300, false); },
         QStringLiteral("Lmax: 914.00 mm / Rmin: 300.00 mm")},
        {"compound piece",
         [] {
             // A compound piece is described by its own Description, word for word, with no
             // measurement added.
             auto piece = RailContainerTest::Turnout(Track(), Origin);
             piece->Description = QStringLiteral("turnout of parts");
             return piece;
         },
         QStringLiteral("turnout of parts")},
        {"turntable",
         [] {
             // The listed positions 3 and 4 are taken off the 24, which leaves 22. Of the two
             // sizes, 300 and 320, the text shows the second.
             return std::make_unique<TTurntableRail>(G1, NoNumber, Track(), Origin, 300, 320, 10, 24, TIntArray{3, 4}, false,
                                                     false);
         },
         QStringLiteral("D: 320 mm / 22 ") + positions},
    };
    for (const Case &c : cases) {
        // Names the row in a failure message. As the check below is an EXPECT, the remaining rows
        // still run after a mismatch.
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TRail> piece = c.Make();
        EXPECT_EQ(InfoGeometryText(*piece, Millimetres()), c.Expected);
    }
}

// Each row starts from the same straight piece of 166 mm, applies one change and compares the
// whole line, so order, spaces and brackets are checked as well.
TEST_F(TStatusTextsTest, TheLineNamesTheProducerScaleAndPartAroundTheGeometry)
{
    const QString cut = Translate(QStringLiteral("$CuttedTrack"));
    const QString obsolete = Translate(QStringLiteral("$ObsoletePart"));
    const QString inLayer = Translate(QStringLiteral("$InLayer"));
    using TChange = std::function<void(TRail &, TInfoPanelFacts &)>;
    struct Case {
        const char *Name;
        // Receives both the piece and the facts by reference, since some parts of the line come
        // from the one and some from the other.
        TChange Change;
        QString Expected;
    };
    // A part number gets a "#" unless it already starts with one: "42410" becomes "#42410", "#7"
    // stays. A cut piece has its word before the name and its length with two decimals. A scale
    // named "Symbols" replaces the producer with "Drelm" and drops the piece's name.
    const Case cases[] = {
        {"plain", [](TRail &, TInfoPanelFacts &) {}, QStringLiteral("Roco [H0] G1 - L: 166 mm")},
        {"inches", [](TRail &, TInfoPanelFacts &f) { f = Inches(); }, QStringLiteral("Roco [H0] G1 - L: 6.54 in")},
        {"part number", [](TRail &r, TInfoPanelFacts &) { r.PartNumber = QStringLiteral("42410"); },
         QStringLiteral("Roco [H0] G1 - L: 166 mm (#42410)")},
        {"part number with its sign", [](TRail &r, TInfoPanelFacts &) { r.PartNumber = QStringLiteral("#7"); },
         QStringLiteral("Roco [H0] G1 - L: 166 mm (#7)")},
        {"library part: no geometry",
         [](TRail &r, TInfoPanelFacts &) {
             // A library reference suppresses the geometry, so the number follows the dash
             // directly. In the next row there is no number either, and the dash goes as well.
             r.LibraryRef = QStringLiteral("roco/42410");
             r.PartNumber = QStringLiteral("42410");
         },
         QStringLiteral("Roco [H0] G1 - (#42410)")},
        {"library part without a number", [](TRail &r, TInfoPanelFacts &) { r.LibraryRef = QStringLiteral("roco/x"); },
         QStringLiteral("Roco [H0] G1")},
        {"named first accessory and number",
         [](TRail &r, TInfoPanelFacts &) {
             // The accessory's name shares one pair of brackets with the part number and comes
             // first, separated by a comma.
             TRailAccessory named;
             named.Name = QStringLiteral("Signal");
             named.Fixed = 1;
             r.Accessories = {{named}};
             r.PartNumber = QStringLiteral("5");
         },
         QStringLiteral("Roco [H0] G1 - L: 166 mm (Signal, #5)")},
        {"cut piece", [](TRail &r, TInfoPanelFacts &) { r.PropFlags |= TRailProp::Cut; },
         QStringLiteral("Roco [H0] ") + cut + QStringLiteral(" G1 - L: 166.00 mm")},
        {"obsolete piece", [](TRail &r, TInfoPanelFacts &) { r.PropFlags |= TRailProp::Obsolete; },
         QStringLiteral("Roco [H0] G1 - L: 166 mm <") + obsolete + QLatin1Char('>')},
        {"symbol", [](TRail &r, TInfoPanelFacts &) { r.Metrics.ScaleName = QStringLiteral("Symbols"); },
         QStringLiteral("Drelm [Symbols] - L: 166 mm")},
        {"layers shown",
         [](TRail &, TInfoPanelFacts &f) {
             f.LayersShown = true;
             f.LayerCaption = QStringLiteral("Station");
         },
         QStringLiteral("Roco [H0] G1 - L: 166 mm ") + inLayer + QStringLiteral(" Station")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Piece and facts are made anew for each row, because the changes write into them and a
        // flag such as Cut would otherwise carry over into later rows.
        TStraightRail piece(G1, NoNumber, Track(), Origin, 166, false);
        TInfoPanelFacts facts = Millimetres();
        c.Change(piece, facts);
        EXPECT_EQ(InfoPanelText(piece, facts), c.Expected);
    }
}

TEST_F(TStatusTextsTest, FlexiblePiecesAndTurntablesAddTheirNotes)
{
    TFlexRail flex(G1, NoNumber, Track(), Origin, 914, 300, false);
    // Read from the piece, since the 914 given to the constructor is the maximum length. The note
    // shows it in millimetres and then at full size in metres: 500 mm would give 500 * 87 / 1000 =
    // 43.5 m.
    const double length = flex.GetLength();
    const QString actual = Translate(QStringLiteral("$ActualTrackLength"));
    const QString real = Translate(QStringLiteral("$RealScale"));
    const QString line = InfoPanelText(flex, Millimetres());
    EXPECT_TRUE(line.endsWith(QStringLiteral("  >>  ") + actual +
                              FormatDelphi(QStringLiteral(" %.1f mm (1:87); %f m ("), {length, length * 87 / 1000}) + real + QLatin1Char(')')))
        << line.toStdString();
    TInfoPanelFacts moving = Millimetres();
    moving.MoveMode = true;
    EXPECT_FALSE(InfoPanelText(flex, moving).contains(actual)) << "not while pieces are moved";
    // Set only after the checks above, which use the same piece: the easement note takes the very
    // end of the line, where the first check expects the real length.
    flex.PropFlags |= TRailProp::Easement;
    EXPECT_TRUE(InfoPanelText(flex, Inches()).endsWith(QStringLiteral(" ~") + Translate(QStringLiteral("$EasementPart")) +
                                                        QLatin1Char('~')));

    TTurntableRail turntable(G1, NoNumber, Track(), Origin, 300, 320, 10, 24, {}, false, false);
    // The centre is overwritten after construction so that the expected numbers are known, one
    // whole and one negative with a fraction.
    turntable.CentreX = 150;
    turntable.CentreY = -12.5;
    EXPECT_TRUE(InfoPanelText(turntable, Millimetres()).endsWith(QStringLiteral("  >>  Cx: 150; Cy: -12.5")));
}

TEST_F(TStatusTextsTest, PositionsFreeEndsAndZoomReadAsTheUnitAndZoomSay)
{
    const TStatusUnits mm{true, 1.0f};
    // The second value is the number of millimetres in a unit, by which positions are divided.
    const TStatusUnits inch{false, 25.4f};
    struct Case {
        double Zoom;
        TStatusUnits Units;
        QString Expected;
    };
    // The pixel (51, 80) with no offset.
    const Case cases[] = {
        {2, mm, QStringLiteral("25.5; 40.0")},
        {0.5, mm, QStringLiteral("102; 160")},
        {1, mm, QStringLiteral("51; 80")},
        {1, inch, QStringLiteral("2.01; 3.15")},
        {0.4, inch, QStringLiteral("5.0; 7.9")},
    };
    // A position is the pixel divided by the zoom and then by the unit, and the decimals depend on
    // both. At zoom 2, 51 / 2 gives "25.5" and 80 / 2 keeps its decimal as "40.0", while zoom 1
    // shows whole millimetres. At zoom 0.4 in inches, 51 / 0.4 / 25.4 = 5.02 is shown as "5.0",
    // one decimal fewer than at zoom 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Expected.toStdString());
        TPlanView view;
        view.Zoom = c.Zoom;
        EXPECT_EQ(CursorPositionText(view, 51, 80, c.Units), c.Expected);
    }
    TJunctionPoint end;
    end.X = 100;
    // An exact tie in binary, so it pins the rounding: halves go away from zero, to -50.3, where
    // rounding to even would give -50.2. The direction 45.25 below does the same for angles.
    end.Y = -50.25;
    struct EndCase {
        double Direction;
        QString Expected;
    };
    // Directions are brought into the range above -180 up to and including 180: 270 - 360 = -90,
    // -190 + 360 = 170, and 180 keeps its sign.
    for (const EndCase &c : {EndCase{270, QStringLiteral("100.0; -50.3; -90.0°")}, EndCase{180, QStringLiteral("100.0; -50.3; 180.0°")},
                             EndCase{-190, QStringLiteral("100.0; -50.3; 170.0°")}, EndCase{45.25, QStringLiteral("100.0; -50.3; 45.3°")}}) {
        SCOPED_TRACE(c.Direction);
        end.Direction = c.Direction;
        EXPECT_EQ(FreePointText(end, mm), c.Expected);
    }
    EXPECT_EQ(ZoomStatusText(2.5937424601, false), QStringLiteral("2.59x"));
    EXPECT_EQ(ZoomStatusText(1, true), QStringLiteral("1.00x (1:1)"));
    // Three panels are there with no flag set, and either of the two flags tried here adds one.
    EXPECT_EQ(StatusPanelCount({}), 3);
    EXPECT_EQ(StatusPanelCount({false, true, false, false}), 4);
    EXPECT_EQ(StatusPanelCount({false, false, false, true}), 4);
}

} // namespace StatusTextsTest
