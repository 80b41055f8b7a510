/*
 * Checks drawing helpers by what they leave behind instead of by pictures. The 2D tests pass a
 * recording canvas to the helper and then inspect the recorded polygons, outlines, pens and fonts,
 * while the 3D test reads the material of a cube after it was coloured. The fixture only supplies
 * a fresh plan view for each test.
 */
#include <gtest/gtest.h>

#include "foundation/canvas_routines.h"
#include "foundation/library_routines.h"
#include "platform/recording_canvas.h"
#include "platform/scene3d/scene_object.h"
#include "platform/scene3d/scene_shapes.h"
#include "track/rail.h"

namespace {

TJunctionPoint JointAt(double x, double y, double direction)
{
    TJunctionPoint joint;
    joint.X = x;
    joint.Y = y;
    joint.Direction = direction;
    return joint;
}

} // namespace

class SmallDrawing : public ::testing::Test {
protected:
    TPlanView View;
};

TEST_F(SmallDrawing, EllipseArcDrawsSectorsAsPolygonsAndFullCirclesSeamless)
{
    struct Case {
        const char *name;
        TCoords coords;
        int arcFlag;
        bool centreFirst;   // a pie starts at its centre
        bool drawn;
    };
    // The first pair is the centre offset, the second holds the two radii and the third the
    // angles. The angles count only with flag 1; with flag 2 the same three pairs give a full
    // circle.
    const Case cases[] = {
        {"two entries: full circle", {{0, 0}, {20, 0}}, 1, false, true},
        {"inner equal to outer: full disc", {{0, 0}, {20, 20}}, 0, false, true},
        {"sector with flag 1", {{0, 0}, {20, 0}, {0, 90}}, 1, true, true},
        {"angles ignored without flag 1", {{0, 0}, {20, 0}, {0, 90}}, 2, false, true},
        {"too few entries", {{0, 0}}, 1, false, false},
    };
    // The offset puts a joint at the plan origin on canvas point (100, 100), the centre that the
    // checks below expect.
    View.OffsetX = 100;
    View.OffsetY = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingCanvas canvas(400, 400);
        TPoints points;
        DrawEllipseArc(&canvas, View, JointAt(0, 0, 0), c.coords, c.arcFlag, points);
        const auto polygons = canvas.CallsOf(TCanvasPrimitive::Polygon);
        if (!c.drawn) {
            EXPECT_TRUE(points.empty());
            EXPECT_TRUE(polygons.empty());
            continue;
        }
        ASSERT_EQ(polygons.size(), 1u);
        // The points handed back to the caller must be the very ones that were filled.
        EXPECT_EQ(polygons[0].Points, points);
        // A full circle or ring is filled seamlessly (pen in the brush colour) and then outlined.
        const size_t outlines = canvas.CallsOf(TCanvasPrimitive::Polyline).size();
        // A sector gets its outline from the polygon's own pen, so no separate line is drawn for
        // it.
        EXPECT_EQ(outlines, c.centreFirst ? 0u : 1u);
        if (!c.centreFirst) {
            EXPECT_EQ(polygons[0].Pen.Color, polygons[0].Brush.Color());
        }
        EXPECT_EQ(points.front() == (TPoint{100, 100}), c.centreFirst);
        // Every outline point of a plain circle or disc lies on the 20 mm radius round (100, 100).
        if (!c.centreFirst) {
            // Rounding to whole pixels can move a point by up to half a pixel in each direction,
            // about 0.71 in all, so 0.75 is just wide enough.
            for (const TPoint &p : points)
                EXPECT_NEAR(std::hypot(p.X - 100.0, p.Y - 100.0), 20.0, 0.75);
        }
    }
}

TEST_F(SmallDrawing, EllipseArcWithoutCanvasOnlyBuildsPoints)
{
    TPoints points;
    // Without a canvas nothing can be drawn, but the points must still be filled in for callers
    // that need only the shape.
    DrawEllipseArc(nullptr, View, JointAt(10, 10, 45), {{0, 0}, {10, 5}}, 0, points);
    EXPECT_GT(points.size(), 10u); // outer and inner ring
}

TEST_F(SmallDrawing, WingdingsIndentIsAtLeastOneBulletWide)
{
    TRecordingCanvas canvas(100, 100);
    canvas.Font.Name = QStringLiteral("Arial");
    const QString indent = WingdingsIndent(canvas);
    // The helper has to switch fonts to measure the bullet, and must put the caller's font back.
    EXPECT_EQ(canvas.Font.Name, QStringLiteral("Arial"));
    ASSERT_FALSE(indent.isEmpty());
    EXPECT_EQ(indent.count(QLatin1Char(' ')), indent.size());
    // The bullet is measured in Wingdings, but the indent is made of spaces in the text font, so
    // the font is switched back before the widths are compared.
    canvas.Font.Name = QStringLiteral("Wingdings");
    const int bullet = canvas.TextWidth(QStringLiteral("\""));
    canvas.Font.Name = QStringLiteral("Arial");
    EXPECT_GE(canvas.TextWidth(indent), bullet);
}

TEST(SetSceneObjectColor, WireFrameOrColouredByTransparency)
{
    struct Case {
        TColor color;
        uint8_t transparency;
        TPolygonMode mode;
        float diffuseRed;
        float alpha;
        TBlendingMode blending;
    };
    // No colour and full transparency both give an opaque wire frame, so the object stays visible.
    // Otherwise alpha is 1 minus the percentage: 40 gives 0.6 and turns blending on.
    const Case cases[] = {
        {clNone, 0, pmLines, 1.0f, 1.0f, bmOpaque},
        {clRed, 100, pmLines, 1.0f, 1.0f, bmOpaque},
        {clRed, 0, pmFill, 1.0f, 1.0f, bmOpaque},
        {clBlue, 40, pmFill, 0.0f, 0.6f, bmTransparency},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.color << " transparency " << int(c.transparency));
        TSceneCube cube;
        SetSceneObjectColor(&cube, c.color, c.transparency);
        EXPECT_EQ(cube.Mat().PolygonMode, c.mode);
        EXPECT_FLOAT_EQ(cube.Mat().Front.Diffuse.x(), c.diffuseRed);
        EXPECT_FLOAT_EQ(cube.Mat().Front.Diffuse.w(), c.alpha);
        EXPECT_FLOAT_EQ(cube.Mat().Front.Ambient.w(), c.alpha);
        EXPECT_EQ(cube.Mat().BlendingMode, c.blending);
    }
    SetSceneObjectColor(nullptr, clRed, 0); // no object: nothing to do
}
