// Library previews: pieces laid across their picture and put back, accessory captions line by line.
#include "layout/library_previews.h"

#include <algorithm>

#include "platform/recording_canvas.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "tests/layout/library_fixture.h"
#include "tests/switchwork/rail_container_support.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

using namespace LibraryTest;

namespace LibraryPreviewsTest {

// Draws previews of rail pieces and accessories onto a canvas that records its calls, then judges
// the picture from the recorded points and texts. The tests of a piece's placement follow one
// path: copy the joints, call DrawPreview, collect the drawn points, and compare the joints with
// the copy. The copy has to come first, because DrawPreview works on the piece itself, moving it
// for the picture and back again. Positions are picture pixels with Y growing downward, so the
// bottom edge is the picture's height. The metrics give the pieces a scale of 87, from which two
// of the tests work out their zoom.
TRailMetrics PreviewMetrics()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.Scale = 87;
    m.RailWidth = 0.8f;
    m.SleeperWidth = 28;
    m.SleeperDepth = 2.5f;
    return m;
}

// Every point the drawing calls used.
TPoints DrawnPoints(const TRecordingCanvas &canvas)
{
    TPoints points;
    // Text is left out because its point belongs to the label and not to the track: counting it
    // would shift the outermost points that the tests measure.
    for (const TCanvasCall &call : canvas.Calls())
        if (call.Primitive != TCanvasPrimitive::Text)
            points.insert(points.end(), call.Points.begin(), call.Points.end());
    return points;
}

// Returns a copy, not a reference. The tests rely on this: the copy keeps the positions from
// before the drawing while the piece's own joints are moved and restored.
TJunctionPoints Joints(const TRail &piece)
{
    return piece.Joints;
}

class TLibraryPreviewsTest : public TLibraryTest {};

} // namespace LibraryPreviewsTest

using namespace LibraryPreviewsTest;

TEST_F(TLibraryPreviewsTest, PiecesLieCentredAcrossThePictureAndArePutBack)
{
    // A start away from the origin and turned by 75 makes both halves of the test count: the
    // picture must come out level in spite of it, and a piece left at the origin or at angle 0
    // afterwards would be noticed.
    TJunctionPoint start;
    start.X = 500;
    start.Y = -40;
    start.Direction = 75;
    struct Case {
        const char *What;
        std::unique_ptr<TRail> Piece;
    };
    // The two curves differ in one number, 0 or 1, so they bend to opposite sides and have to be
    // levelled in both directions.
    Case cases[] = {
        {"straight", std::make_unique<TStraightRail>(QStringLiteral("Long"), QStringLiteral("L1"), PreviewMetrics(), start, 230.93, false)},
        {"curve", std::make_unique<TCurvedRail>(QStringLiteral("Curve"), QStringLiteral("R1"), PreviewMetrics(), start, 360, 30, 0, false)},
        {"curve of the other hand", std::make_unique<TCurvedRail>(QStringLiteral("Curve"), QStringLiteral("R1"), PreviewMetrics(), start, 360, 30, 1, false)},
        {"flexible", std::make_unique<TFlexRail>(QStringLiteral("Flex"), QStringLiteral("F1"), PreviewMetrics(), start, 900, 300, false)},
    };
    const int32_t width = 96;
    const int32_t height = 34;
    for (Case &c : cases) {
        SCOPED_TRACE(c.What);
        const TJunctionPoints before = Joints(*c.Piece);
        // The zoom follows from scale and picture width: 87 * 96 / 32000 is 0.261. The flexible
        // piece gets a quarter of that, about 0.065, because 900 * 0.261 is 235, far more than the
        // 96 pixels of width.
        const double zoom = c.Piece->Metrics.Scale * width / 32000.0 * (QString::fromLatin1(c.What) == "flexible" ? 0.25 : 1);
        TRecordingCanvas canvas(width, height);
        DrawPreview(*c.Piece, canvas, width, height, 200, true, zoom);

        const TPoints points = DrawnPoints(canvas);
        // The test must stop here on an empty list: minmax_element would return the end, and
        // reading through left or right would be undefined.
        ASSERT_FALSE(points.empty()) << canvas.Dump().toStdString();
        // Both results are iterators into points, so the list has to stay unchanged while they are
        // used. Among equal X values, left is the first such point and right the last.
        const auto [left, right] = std::minmax_element(points.begin(), points.end(),
                                                       [](const TPoint &a, const TPoint &b) { return a.X < b.X; });
        // Dividing by 2.0 keeps a half pixel. For a width of 96 the middle is 48, so 45 to 51
        // passes.
        EXPECT_NEAR((left->X + right->X) / 2.0, width / 2.0, 3.0) << "centred across the picture";
        // Level ends show that the piece was turned for the picture. For a curve this means that
        // its chord lies flat, not the tangent at its start.
        EXPECT_NEAR(left->Y, right->Y, 2) << "both ends at one height";
        const std::vector<TCanvasCall> texts = canvas.CallsOf(TCanvasPrimitive::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].Text, c.Piece->Name);
        // The text's point gives its upper edge, so adding the text height must land exactly on
        // the bottom edge, 34.
        EXPECT_EQ(texts[0].Points[0].Y + canvas.TextHeight(c.Piece->Name), height);

        EXPECT_EQ(Joints(*c.Piece).size(), before.size());
        // The tolerance of 1e-9 leaves room for the rounding of moving and turning there and back,
        // but not for a step left undone.
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_NEAR(c.Piece->Joints[i].X, before[i].X, 1e-9);
            EXPECT_NEAR(c.Piece->Joints[i].Y, before[i].Y, 1e-9);
            EXPECT_NEAR(c.Piece->Joints[i].Direction, before[i].Direction, 1e-9);
        }
        // The cast gives null for the straight piece and the curves, so the check runs for the
        // flexible one. That piece starts without a section and has to end without one, otherwise
        // showing a part would change it.
        if (auto *flex = dynamic_cast<TFlexRail *>(c.Piece.get())) {
            EXPECT_EQ(flex->SectionCount(), 0) << "the section added for the picture is gone";
        }
    }
}

// Each kind of turnout is moved up or down by the way it diverges, so that all its tracks lie in the
// picture above the label, and it is put back afterwards.
TEST_F(TLibraryPreviewsTest, TurnoutsOfTurnoutsLieInsideTheirPicture)
{
    const TJunctionPoint start;
    struct Case {
        const char *What;
        std::unique_ptr<TRail> Piece;
    };
    // The two entries of a kind have the same dimensions and differ in the last number, 0 or 1,
    // which picks the side. This exercises the shift in both directions.
    Case cases[] = {
        {"curved turnout with inner turnout, right",
         std::make_unique<TCurvedArrowRail2>(QStringLiteral("BWI"), QString(), PreviewMetrics(), start, 2, 437.5, 437.5, 15, 15, 64.6, 0, 0, false)},
        {"curved turnout with inner turnout, left",
         std::make_unique<TCurvedArrowRail2>(QStringLiteral("BWI"), QString(), PreviewMetrics(), start, 2, 437.5, 437.5, 15, 15, 64.6, 0, 1, false)},
        {"three-way turnout, first right",
         std::make_unique<TThreewayArrowRail>(QStringLiteral("DWW"), QString(), PreviewMetrics(), start, 0, 0, 77, 437.5, 15, 0, 0, 111.3, 437.5, 15, 0, 0, false)},
        {"three-way turnout, first left",
         std::make_unique<TThreewayArrowRail>(QStringLiteral("DWW"), QString(), PreviewMetrics(), start, 0, 0, 77, 437.5, 15, 0, 0, 111.3, 437.5, 15, 0, 1, false)},
    };
    const int32_t width = 96;
    // Whole-number division: 96 / 4 + 10 is 34, the height the palette uses for a track picture of
    // this width.
    const int32_t height = width / 4 + 10;
    for (Case &c : cases) {
        SCOPED_TRACE(c.What);
        const TJunctionPoints before = Joints(*c.Piece);
        TRecordingCanvas canvas(width, height);
        DrawPreview(*c.Piece, canvas, width, height, 200, true, c.Piece->Metrics.Scale * width / 32000.0);
        const TPoints points = DrawnPoints(canvas);
        ASSERT_FALSE(points.empty());
        // Sideways a point may overhang by one pixel, so -1 to 97 passes. Up and down there is no
        // such allowance, and 0 to 34 is the limit.
        for (const TPoint &p : points) {
            EXPECT_GE(p.X, -1);
            EXPECT_LE(p.X, width + 1);
            EXPECT_GE(p.Y, 0);
            EXPECT_LE(p.Y, height);
        }
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_NEAR(c.Piece->Joints[i].X, before[i].X, 1e-9);
            EXPECT_NEAR(c.Piece->Joints[i].Y, before[i].Y, 1e-9);
        }
    }
}

// A turntable lies centred by its pit when its joints lie on the rim, else by its bridge: either way the
// pit circle's middle is the picture's, less the two pixels of the margin.
TEST_F(TLibraryPreviewsTest, ATurntableIsCentredByItsPitOrItsBridge)
{
    TJunctionPoint start;
    start.X = -300;
    start.Y = 80;
    start.Direction = 200;
    for (bool rim : {true, false}) {
        SCOPED_TRACE(rim ? "joints on the rim" : "joints at the bridge ends");
        // The rounds differ in the rim flag alone. It changes how far the joints lie from the
        // middle, yet the circles must come out in the same place.
        TTurntableRail table(QStringLiteral("DS"), QString(), PreviewMetrics(), start, 200, 300, 10, 12, TIntArray{}, rim,
                             false);
        const TJunctionPoints before = table.Joints;
        const int32_t width = 240;
        const int32_t height = 200;
        TRecordingCanvas canvas(width, height);
        DrawPreview(table, canvas, width, height, 0, false, 0.5);
        int circles = 0;
        for (const TCanvasCall &call : canvas.CallsOf(TCanvasPrimitive::Polyline)) {
            // Circles are told from other lines by their point count: a polyline of 60 points or
            // more is taken for one. A circle drawn with fewer points would be skipped here and
            // then be missing from the count below.
            if (call.Points.size() < 60)
                continue;
            ++circles;
            const auto [left, right] = std::minmax_element(call.Points.begin(), call.Points.end(),
                                                           [](const TPoint &a, const TPoint &b) { return a.X < b.X; });
            // For a width of 240 the expected middle is 118, so 116.5 to 119.5 passes.
            EXPECT_NEAR((left->X + right->X) / 2.0, width / 2.0 - 2, 1.5);
        }
        // The count also backs up the loop, which would check nothing if no circle had been drawn.
        EXPECT_EQ(circles, 2);
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_NEAR(table.Joints[i].X, before[i].X, 1e-9);
            EXPECT_NEAR(table.Joints[i].Y, before[i].Y, 1e-9);
        }
    }
}

TEST_F(TLibraryPreviewsTest, TheLabelIsThePartNumberWhenButtonsShowNumbers)
{
    TStraightRail piece(QStringLiteral("Long"), QStringLiteral("L1"), PreviewMetrics(), TJunctionPoint(), 100, false);
    // This has to be set before the drawing, when the label is chosen: a straight piece shows its
    // name in the first test and its number here.
    Settings.ButtonAsName = false;
    TRecordingCanvas canvas(96, 34);
    DrawPreview(piece, canvas, 96, 34, 200, true, 0.2);
    ASSERT_EQ(canvas.CallsOf(TCanvasPrimitive::Text).size(), 1u);
    EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Text)[0].Text, QStringLiteral("L1"));
}

TEST_F(TLibraryPreviewsTest, AccessoryCaptionLinesAreDrawnFromTheBottomUp)
{
    TRailAccessories group(1);
    InitRailAccessory(group[0]);
    // Tabs split the name into caption lines, three in this case.
    group[0].Name = QStringLiteral("Goods\tshed\tlarge");
    group[0].Enabled = 1;
    group[0].Points = {TCoord{0, 0}, TCoord{40, 0}, TCoord{0, 20}, TCoord{-40, 0}};
    const int32_t width = 96;
    // An accessory picture of this width is 96 / 1.25 = 76.8 pixels high, rounded to 77.
    const int32_t height = 77;
    TRecordingCanvas canvas(width, height);
    DrawAccessoryPreview(group, canvas, width, height, true, 0, -90, width / 130.0 + 0.5);
    EXPECT_FALSE(canvas.CallsOf(TCanvasPrimitive::Polygon).empty()) << canvas.Dump().toStdString();
    const std::vector<TCanvasCall> texts = canvas.CallsOf(TCanvasPrimitive::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].Text, QStringLiteral("large"));
    EXPECT_EQ(texts[1].Text, QStringLiteral("shed"));
    EXPECT_EQ(texts[2].Text, QStringLiteral("Goods"));
    // The distance between lines comes from the height of "0", not from each line's own text. If
    // texts were 12 pixels high, the captions would start at 65, 53 and 41, the last line of the
    // name lowest.
    const int32_t step = canvas.TextHeight(QStringLiteral("0"));
    EXPECT_EQ(texts[0].Points[0].Y + canvas.TextHeight(QStringLiteral("large")), height);
    EXPECT_EQ(texts[0].Points[0].Y - texts[1].Points[0].Y, step);
    EXPECT_EQ(texts[1].Points[0].Y - texts[2].Points[0].Y, step);
    // The text's X is its left edge, so lines of different length start at different places. Half
    // the width is added before comparing with the middle, 48.
    for (const TCanvasCall &text : texts)
        EXPECT_NEAR(text.Points[0].X + canvas.TextWidth(text.Text) / 2.0, width / 2.0, 1.0) << "centred";
}

// A compound piece's library gives the preview's direction and height.
TEST_F(TLibraryPreviewsTest, ACompoundPieceLiesAsItsLibrarySays)
{
    struct Case {
        float Angle;
        bool Upright;
    };
    // The same straight run serves both cases: at 0 it must come out wider than high, at 90 higher
    // than wide.
    for (const Case &c : {Case{0, false}, Case{90, true}}) {
        SCOPED_TRACE(testing::Message() << "angle " << c.Angle);
        const auto piece = RailContainerTest::StraightRun(PreviewMetrics(), TJunctionPoint());
        // The angle is stored in the piece and not passed to DrawPreview, so it has to be set
        // before the drawing.
        piece->PreviewAngle = c.Angle;
        const TJunctionPoints before = piece->Joints;
        TRecordingCanvas canvas(96, 34);
        DrawPreview(*piece, canvas, 96, 34, 200, true, 0.26);
        const TPoints points = DrawnPoints(canvas);
        ASSERT_FALSE(points.empty());
        const auto [left, right] = std::minmax_element(points.begin(), points.end(),
                                                       [](const TPoint &a, const TPoint &b) { return a.X < b.X; });
        const auto [top, bottom] = std::minmax_element(points.begin(), points.end(),
                                                       [](const TPoint &a, const TPoint &b) { return a.Y < b.Y; });
        // One comparison covers both cases: the height must exceed the width exactly when the
        // piece should stand upright. A picture as high as it is wide counts as lying.
        EXPECT_EQ(bottom->Y - top->Y > right->X - left->X, c.Upright);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR(piece->Joints[i].X, before[i].X, 1e-9);
    }
}
