/*
 * Checks how a piece's accessory records reach the screen, by drawing them on a canvas that
 * records each polygon, ring and line with the pen and brush in force. Each test fills accessory
 * groups on a straight test rail, runs a drawing pass and reads the calls back. The passes share
 * one set of records: the normal and ballast passes divide them by fill colour, and the on-top
 * pass takes the ones held back. Drawing also writes to the rail, storing resolved colours and
 * pivots, so tests that draw twice on it clear only the recorded calls.
 */
#include "track/rail.h"

#include <QImage>

#include <gtest/gtest.h>

#include "platform/recording_canvas.h"
#include "tests/track/test_rail.h"

using TrackTest::TTestRail;

namespace {

// The test framework builds a new fixture object for each test, so changes to the pen, the records
// or the joints do not leak from one test into the next.
class TRailAccessoryDrawing : public TrackTest::TRailFixture {
protected:
    void SetUp() override
    {
        TrackTest::TRailFixture::SetUp();
        Noise = QImage(32, 32, QImage::Format_RGB32);
        Checker = QImage(32, 32, QImage::Format_RGB32);
        // The view keeps plain pointers to the two images, so they must stay alive while anything
        // draws. The ballast test tells them apart by address, not by their pixels, which are
        // never filled in.
        View.Brushes.Noise = &Noise;
        View.Brushes.CheckerNoise = &Checker;
        // Black and white differ from each other and from the colours given to the boxes, so a
        // test can tell a kept pen from a kept brush and see whether drawing put both back.
        Canvas.Pen.Color = clBlack;
        Canvas.Brush.SetColor(clWhite);
    }

    // Builds an enabled polygon record with the colours under test and leaves the other fields at
    // their defaults, so a test states only the field it is about.
    static TRailAccessory Box(TColor line, TColor fill)
    {
        TRailAccessory r;
        r.Enabled = 1;
        r.Colour2D = line;
        r.FillColour = fill;
        // The first point places the shape relative to the start joint; the points after it are
        // steps, not positions. All four become corners of the drawn polygon.
        r.Points = {{0, 0}, {10, 0}, {0, 10}, {-10, 0}};
        return r;
    }

    // Counts what was recorded since the last ClearCalls, so a test that draws again must clear
    // first or it counts both drawings.
    size_t Count(TCanvasPrimitive primitive) const { return Canvas.CallsOf(primitive).size(); }

    QImage Noise, Checker;
    TRecordingCanvas Canvas;
    // Length 100, start at (100, 100), direction 0: joint 0 lies at (100, 100) and joint 1 at
    // (200, 100). The expected plan positions below follow from this.
    TTestRail Rail{100, 100, 100, 0};
};

TEST_F(TRailAccessoryDrawing, OnlyEnabledGroupsAndPlainShapesDraw)
{
    TRailAccessory off = Box(clRed, clBlue);
    // Record 0 decides for its whole group when drawing. The enabled record appended next
    // therefore stays undrawn as well.
    off.Enabled = 0;
    Rail.AddAccessoryGroup(off, false);
    Rail.AppendAccessory(Box(clRed, clBlue), false); // enabled sub-record of a switched-off group
    Rail.AddAccessoryGroup(Box(clRed, clBlue), false);
    // AppendAccessory adds to the group added last, here the enabled one. These three shapes have
    // no plan figure, so being enabled does not make them draw.
    for (uint8_t shape : {asProfile2D, asProfile3D, asRevolution}) {
        TRailAccessory r = Box(clRed, clBlue);
        r.Shape = shape;
        Rail.AppendAccessory(r, false);
    }
    TRailAccessory hidden = Box(clRed, clBlue);
    hidden.Show2D = 0;
    Rail.AppendAccessory(hidden, false);

    // Draws the whole piece, not just its accessories. Exactly one recorded call thus also shows
    // that the test rail adds no figure of its own under flags 0.
    Rail.Draw(Dc(Canvas, 0));
    ASSERT_EQ(Canvas.Calls().size(), 1u) << Canvas.Dump().toStdString();
    const TCanvasCall &call = Canvas.Calls()[0];
    EXPECT_EQ(call.Primitive, TCanvasPrimitive::Polygon);
    EXPECT_EQ(call.Points.size(), 4u);
    EXPECT_EQ(call.Pen.Color, clRed);
    EXPECT_EQ(call.Brush.Color(), clBlue);
    EXPECT_EQ(Canvas.Pen.Color, clBlack) << "pen restored";
    EXPECT_EQ(Canvas.Brush.Color(), clWhite) << "brush restored";
}

// The cases share one canvas, so each relies on the drawing before it having put back the black
// pen and white brush. If it had not, the second case would find a red pen instead of black.
TEST_F(TRailAccessoryDrawing, ColourRules)
{
    // The first group of fields is set on the record or the drawing context; the pen and brush
    // fields are what the recorded polygon must carry.
    struct Case {
        const char *Name;
        TColor Line, Fill;
        uint8_t NoOutline;
        int32_t Flags;
        bool Picked;
        TColor PenColor;
        TPenStyle PenStyle;
        int32_t PenWidth;
        TColor BrushColor;
        TBrushStyle BrushStyle;
    };
    // With the black pen and white brush kept, -1 with the text CLOPPOSITE swaps them: the outline
    // turns white and the fill black. clDefault takes them straight: black outline, white fill.
    const Case cases[] = {
        {"plain colours", clRed, clBlue, 0, 0, false, clRed, psSolid, 1, clBlue, bsSolid},
        {"default line and fill take the kept pen and brush", clDefault, clDefault, 0, 0, false, clBlack, psSolid, 1, clWhite, bsSolid},
        {"opposite line takes the brush, opposite fill the pen", -1, -1, 0, 0, false, clWhite, psSolid, 1, clBlack, bsSolid},
        {"no line colour: no outline", clNone, clNone, 0, 0, false, clNone, psClear, 1, clNone, bsClear},
        {"outline left out under flag 4", clRed, clBlue, 1, 4, false, clRed, psClear, 1, clBlue, bsSolid},
        {"outline kept without flag 4", clRed, clBlue, 1, 0, false, clRed, psSolid, 1, clBlue, bsSolid},
        {"picked with default line: wide pen", clDefault, clBlue, 0, 0, true, clBlack, psSolid, 3, clBlue, bsSolid},
        {"picked with its own line colour: thin pen", clRed, clBlue, 0, 0, true, clRed, psSolid, 1, clBlue, bsSolid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new rail for each case, because drawing stores the resolved colour in the record and a
        // reused one would carry over the last case's result.
        TTestRail rail(100, 100, 100, 0);
        TRailAccessory r = Box(c.Line, c.Fill);
        // Both texts are set in all cases but count only where the colour is -1. The clRed and
        // clBlue rows show that a colour already known wins over its text.
        r.ColourText2D = QStringLiteral("CLOPPOSITE");
        r.FillColourText = QStringLiteral("CLOPPOSITE");
        r.NoOutlineFlag = c.NoOutline;
        r.Picked = c.Picked;
        rail.AddAccessoryGroup(r, false);
        Canvas.ClearCalls();
        rail.DrawAccessories(Dc(Canvas, c.Flags), false);
        const std::vector<TCanvasCall> calls = Canvas.CallsOf(TCanvasPrimitive::Polygon);
        // A canvas may leave out a figure with neither outline nor fill.
        if (c.PenStyle == psClear && c.BrushStyle == bsClear && calls.empty())
            continue;
        ASSERT_EQ(calls.size(), 1u) << Canvas.Dump().toStdString();
        EXPECT_EQ(calls[0].Pen.Style, c.PenStyle);
        // A clear pen shows nothing, so its colour and width are left unchecked; the same holds
        // for a clear brush further down.
        if (c.PenStyle != psClear) {
            EXPECT_EQ(calls[0].Pen.Color, c.PenColor);
            EXPECT_EQ(calls[0].Pen.Width, c.PenWidth);
        }
        EXPECT_EQ(calls[0].Brush.Style(), c.BrushStyle);
        if (c.BrushStyle != bsClear) {
            EXPECT_EQ(calls[0].Brush.Color(), c.BrushColor);
        }
    }
}

// A colour read from a file is resolved from its text by the first drawing and kept in the record; the text
// stays for saving. A text that names no colour and does not convert resolves to no colour.
TEST_F(TRailAccessoryDrawing, TheFirstDrawingKeepsTheResolvedColours)
{
    struct Case {
        const char *Line, *Fill;
        TColor Colour2D, FillColour;
        size_t Polygons;
    };
    // A text may be a colour name, a decimal number or a hexadecimal number after a dollar sign:
    // 255 gives 255 and $FF8000 gives 0xFF8000. 12x is neither name nor number and ends as clNone.
    const Case cases[] = {
        {"CLRED", "$FF8000", clRed, 0xFF8000, 1},
        {"255", "clBlue", 255, clBlue, 1},
        {"12x", "7q", clNone, clNone, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Line);
        TTestRail rail(100, 100, 100, 0);
        // -1 marks a colour as not yet resolved, which sends the first drawing to the texts.
        TRailAccessory r = Box(-1, -1);
        r.ColourText2D = QString::fromLatin1(c.Line);
        r.FillColourText = QString::fromLatin1(c.Fill);
        rail.AddAccessoryGroup(r, false);
        // The first pass resolves the texts, the second finds the colours already stored. Both
        // must draw the same and leave the same record.
        for (int pass = 0; pass < 2; ++pass) {
            Canvas.ClearCalls();
            rail.DrawAccessories(Dc(Canvas, 0), false);
            const std::vector<TCanvasCall> calls = Canvas.CallsOf(TCanvasPrimitive::Polygon);
            ASSERT_EQ(calls.size(), c.Polygons) << Canvas.Dump().toStdString();
            if (!calls.empty() && c.Colour2D != clNone) {
                EXPECT_EQ(calls[0].Pen.Color, c.Colour2D);
                EXPECT_EQ(calls[0].Brush.Color(), c.FillColour);
            }
            const TRailAccessory &kept = rail.GetAccessoryGroup(0).front();
            EXPECT_EQ(kept.Colour2D, c.Colour2D);
            EXPECT_EQ(kept.FillColour, c.FillColour);
            EXPECT_EQ(kept.ColourText2D, QString::fromLatin1(c.Line)) << "the text stays for the file";
        }
    }
}

TEST_F(TRailAccessoryDrawing, BallastRecordsDrawOnlyInTheBallastPass)
{
    // The fill colour alone makes a record ballast; both records are otherwise equal and share a
    // group. The second argument of DrawAccessories picks the pass, and each pass must leave the
    // other's record out.
    Rail.AddAccessoryGroup(Box(clRed, clBallast), false);
    Rail.AppendAccessory(Box(clRed, clBlue), false);

    Rail.DrawAccessories(Dc(Canvas, 0), false);
    ASSERT_EQ(Count(TCanvasPrimitive::Polygon), 1u);
    EXPECT_EQ(Canvas.Calls()[0].Brush.Color(), clBlue);

    Canvas.ClearCalls();
    Rail.DrawAccessories(Dc(Canvas, 0), true);
    ASSERT_EQ(Count(TCanvasPrimitive::Polygon), 1u);
    EXPECT_EQ(Canvas.Calls()[0].Brush.Bitmap(), &Noise);
    EXPECT_EQ(Canvas.Brush.Bitmap(), nullptr) << "the bitmap is removed again";

    // Sets the structure of both joints. The checker pattern needs both, which the last step shows
    // by clearing only joint 1 and getting the plain noise back.
    Rail.SetBridgeTunnel(1);
    Canvas.ClearCalls();
    Rail.DrawAccessories(Dc(Canvas, 0), true);
    ASSERT_EQ(Count(TCanvasPrimitive::Polygon), 1u);
    EXPECT_EQ(Canvas.Calls()[0].Brush.Bitmap(), &Checker) << "both ends in a tunnel";

    Rail.Joints[1].Structure = 0;
    Canvas.ClearCalls();
    Rail.DrawAccessories(Dc(Canvas, 0), true);
    EXPECT_EQ(Canvas.Calls()[0].Brush.Bitmap(), &Noise) << "one end outside the tunnel";
}

TEST_F(TRailAccessoryDrawing, CirclesDrawSectorsConesAndSpheresFullRings)
{
    TRailAccessory circle = Box(clRed, clBlue);
    circle.Shape = asCircle;
    // For round shapes the points are parameters: the centre, then outer radius 10 and inner
    // radius 5, then the angles 0 and 90 of the sector.
    circle.Points = {{0, 0}, {10, 5}, {0, 90}};
    Rail.AddAccessoryGroup(circle, false);
    Rail.DrawAccessories(Dc(Canvas, 0), false);
    EXPECT_EQ(Count(TCanvasPrimitive::Polygon), 1u);
    EXPECT_EQ(Count(TCanvasPrimitive::Polyline), 0u) << "a sector is one polygon";

    for (uint8_t shape : {asCone, asSphere}) {
        SCOPED_TRACE(int(shape));
        // Only the shape changes, so the cone and sphere get the same points as the sector, yet
        // they draw the full circle.
        Rail.Accessories[0][0].Shape = shape;
        Canvas.ClearCalls();
        Rail.DrawAccessories(Dc(Canvas, 0), false);
        const std::vector<TCanvasCall> polygons = Canvas.CallsOf(TCanvasPrimitive::Polygon);
        ASSERT_EQ(polygons.size(), 1u);
        // Ring and hole are filled as one polygon, which needs a line joining the two circles.
        // Drawing it in the fill colour keeps that line from showing, and the two polylines then
        // add the real outlines.
        EXPECT_EQ(polygons[0].Pen.Color, clBlue) << "the fill hides its seam";
        const std::vector<TCanvasCall> rings = Canvas.CallsOf(TCanvasPrimitive::Polyline);
        ASSERT_EQ(rings.size(), 2u) << "outer and inner ring";
        EXPECT_EQ(rings[0].Pen.Color, clRed);
    }
}

TEST_F(TRailAccessoryDrawing, OnTopRecordsDrawLast)
{
    TRailAccessory top = Box(clRed, clBlue);
    top.OnTop = 1;
    Rail.AddAccessoryGroup(Box(clRed, clGreen), false);
    Rail.AppendAccessory(top, false);
    // The ordinary pass must leave the on-top record out completely. Drawing it here too would let
    // later figures cover it and then paint it a second time.
    Rail.DrawAccessories(Dc(Canvas, 0), false);
    ASSERT_EQ(Count(TCanvasPrimitive::Polygon), 1u);
    EXPECT_EQ(Canvas.Calls()[0].Brush.Color(), clGreen);
    Canvas.ClearCalls();
    Rail.DrawAccessoriesOnTop(Dc(Canvas, 0));
    ASSERT_EQ(Count(TCanvasPrimitive::Polygon), 1u);
    EXPECT_EQ(Canvas.Calls()[0].Brush.Color(), clBlue);
}

TEST_F(TRailAccessoryDrawing, TurnedGroupsCacheTheirPivot)
{
    TRailAccessory r0 = Box(clRed, clBlue);
    // Side 10 and back -5 from the start joint at (100, 100), direction 0: the pivot lies 5 along
    // the track and 10 across, at (105, 110).
    r0.Points[0] = {10, -5};
    r0.Yaw = 90;
    Rail.AddAccessoryGroup(r0, false);
    Rail.AddAccessoryGroup(Box(clRed, clBlue), false);
    Rail.DrawAccessories(Dc(Canvas, 0), false);
    ASSERT_EQ(Rail.AccessoryPivots.size(), 2u);
    // The stored offset is record 0's point with both signs turned, which moves that point to the
    // pivot before the group is rotated.
    EXPECT_EQ(Rail.AccessoryPivotOffsets[0], (TCoord{-10, 5}));
    EXPECT_NEAR(Rail.AccessoryPivots[0].X, 105, 1e-9);
    EXPECT_NEAR(Rail.AccessoryPivots[0].Y, 110, 1e-9);
    // The group that is not turned still has an entry, because the cache is indexed by group
    // number; its offset is zero.
    EXPECT_EQ(Rail.AccessoryPivotOffsets[1], (TCoord{}));
    // The drawn polygon starts at the pivot.
    EXPECT_EQ(Canvas.CallsOf(TCanvasPrimitive::Polygon)[0].Points[0], View.PlanToScreen(105, 110));
}

// Without a turned group nothing reads the cache: none is kept, and a group no longer turned lets it go.
TEST_F(TRailAccessoryDrawing, PiecesWithoutTurnedGroupsKeepNoPivots)
{
    TRailAccessory r0 = Box(clRed, clBlue);
    r0.Yaw = 90;
    Rail.AddAccessoryGroup(r0, false);
    Rail.AddAccessoryGroup(Box(clRed, clBlue), false);
    Rail.DrawAccessories(Dc(Canvas, 0), false);
    ASSERT_EQ(Rail.AccessoryPivots.size(), 2u);
    // Changes the stored record through the returned reference. The rail is not told, so the next
    // drawing has to notice that no turned group remains.
    Rail.GetAccessoryGroup(0)[0].Yaw = 0;
    Canvas.ClearCalls();
    Rail.DrawAccessories(Dc(Canvas, 0), false);
    // Capacity is checked, not size: clearing a vector would empty it but may keep its memory.
    EXPECT_EQ(Rail.AccessoryPivots.capacity(), 0u);
    EXPECT_EQ(Rail.AccessoryPivotOffsets.capacity(), 0u);
    EXPECT_EQ(Count(TCanvasPrimitive::Polygon), 2u);
}

TEST_F(TRailAccessoryDrawing, JointMarkerCrossesTheJoint)
{
    // The marker is as long as the sleeper width and centred on the joint: 15 to each side of
    // (200, 100) gives y 115 and 85.
    Rail.Metrics.SleeperWidth = 30;
    // The marker brings no colour of its own and draws with the pen it finds on the canvas.
    Canvas.Pen.Color = clRed;
    Rail.DrawJointMarker(Dc(Canvas), Rail.Joints[1], 0);
    const std::vector<TCanvasCall> lines = Canvas.CallsOf(TCanvasPrimitive::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Points[0], View.PlanToScreen(200, 115));
    EXPECT_EQ(lines[0].Points[1], View.PlanToScreen(200, 85));
    EXPECT_EQ(Canvas.Pixel(200, 85), clRed);
}

} // namespace
