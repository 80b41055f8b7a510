// Tests of the box kinds: the box, the lying cylinder and the ramp share a centre, length, width and
// angle, their corners and corner drags; they differ in drawing, 3D shape and the height rule.
#include "figures/fig_rect.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "platform/recording_canvas.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "tests/figures/figure_test_support.h"

namespace FigRectTest {

using namespace FigureTest;

TFigRect Box200x100(double angle = 0)
{
    return TFigRect(0, 0, 0, clWhite, angle, 200, 100, 30);
}

TEST(TFigRect, CornersAndEndsFollowCentreSizesAndAngle)
{
    struct Case {
        const char *name;
        double angle;
        TCoord end1, end2, c0, c1, c2, c3;
    } cases[] = {
        {"angle 0", 0, {-100, 0}, {100, 0}, {-100, -50}, {-100, 50}, {100, 50}, {100, -50}},
        {"angle 90", 90, {0, -100}, {0, 100}, {50, -100}, {-50, -100}, {-50, 100}, {50, 100}},
        {"angle 180", 180, {100, 0}, {-100, 0}, {100, 50}, {100, -50}, {-100, -50}, {-100, 50}},
        // cos 30° = 0.8660254037844386, sin 30° = 0.5: the length axis and the sides mix both.
        {"angle 30", 30, {-86.60254037844386, -50}, {86.60254037844386, 50}, {-61.60254037844386, -93.30127018922193},
         {-111.60254037844386, -6.698729810778065}, {61.60254037844386, 93.30127018922193},
         {111.60254037844386, 6.698729810778065}},
        {"angle -120", -120, {50, 86.60254037844386}, {-50, -86.60254037844386}, {6.698729810778065, 111.60254037844386},
         {93.30127018922193, 61.60254037844386}, {-6.698729810778065, -111.60254037844386},
         {-93.30127018922193, -61.60254037844386}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TFigRect box = Box200x100(c.angle);
        ExpectPoint(box.End1, c.end1);
        ExpectPoint(box.End2, c.end2);
        ASSERT_EQ(box.PointCount(), 4);
        ExpectPoint(box.GetPoint(0), c.c0);
        ExpectPoint(box.GetPoint(1), c.c1);
        ExpectPoint(box.GetPoint(2), c.c2);
        ExpectPoint(box.GetPoint(3), c.c3);
    }
}

// Dragging corner k moves it to P while the opposite corner stays; the angle is kept.
TEST(TFigRect, CornerDragKeepsTheOppositeCorner)
{
    struct Case {
        int32_t k;
        TCoord p;
        TCoord centre;
        double length, width;
    } cases[] = {
        {0, {-150, -80}, {-25, -15}, 250, 130},
        {1, {-120, 70}, {-10, 10}, 220, 120},
        {2, {130, 90}, {15, 20}, 230, 140},
        {3, {110, -60}, {5, -5}, 210, 110},
        {2, {-50, 0}, {-75, -25}, 50, 50}, // dragged across: the box now lies on the other side
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.k);
        TFigRect box = Box200x100();
        const TCoord opposite = box.GetPoint((c.k + 2) % 4);
        box.SetPoint(c.k, c.p);
        ExpectPoint(box.GetCenter(), c.centre);
        EXPECT_NEAR(box.Length, c.length, 1e-9);
        EXPECT_NEAR(box.Width, c.width, 1e-9);
        EXPECT_EQ(box.Angle, 0);
        ExpectPoint(box.GetPoint(c.k), c.p);
        ExpectPoint(box.GetPoint((c.k + 2) % 4), opposite);
    }
}

TEST(TFigRect, CornerDragOnATurnedBoxKeepsItsAngle)
{
    TFigRect box = Box200x100(30);
    const TCoord far = box.GetPoint(2);
    const TCoord p = OffsetPoint(box.Corner0.X, box.Corner0.Y, -10, 20, 30 - 90);
    box.SetPoint(0, p);
    EXPECT_EQ(box.Angle, 30);
    ExpectPoint(box.GetPoint(0), p, 1e-9);
    ExpectPoint(box.GetPoint(2), far, 1e-9);
}

TEST(TFigRect, CornerDragsThatWouldCollapseTheBoxAreRefused)
{
    struct Case {
        const char *name;
        int32_t k;
        TCoord p;
    } cases[] = {
        {"onto the far end's line", 0, {99.9, -80}},
        {"onto the far side's line", 0, {-150, 49.8}},
        {"onto another corner", 0, {100, -50}},
        {"not a number", 1, {std::nan(""), 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFigRect box = Box200x100();
        box.SetPoint(c.k, c.p);
        EXPECT_EQ(box.X, 0);
        EXPECT_EQ(box.Y, 0);
        EXPECT_EQ(box.Length, 200);
        EXPECT_EQ(box.Width, 100);
    }
    TFigRect box = Box200x100();
    EXPECT_THROW(box.SetPoint(4, TCoord{}), EKavroError);
}

TEST(TFigHCylinder, HeightIsAlwaysTheDiameter)
{
    TFigHCylinder cylinder(0, 0, 0, clWhite, 0, 200, 20, 77);
    EXPECT_EQ(cylinder.Height, 20) << "the constructor ignores the height given";
    cylinder.SetWidth(40);
    EXPECT_EQ(cylinder.Height, 40);
    cylinder.SetLength(300);
    EXPECT_EQ(cylinder.Height, 40);
    cylinder.SetHeight(12);
    EXPECT_EQ(cylinder.Width, 12);
    ExpectPoint(cylinder.GetPoint(1), TCoord{-150, 6});
    cylinder.SetPoint(0, TCoord{-160, -30});
    EXPECT_EQ(cylinder.Height, cylinder.Width);
    EXPECT_NEAR(cylinder.Width, 36, 1e-9);

    TFigRect box = Box200x100();
    box.SetHeight(12);
    EXPECT_EQ(box.Width, 100) << "a box's height is its own";
}

TEST(TFigRect, TurningAddsToTheAngleWithoutReducingIt)
{
    TFigRect box = Box200x100(300);
    for (int i = 0; i < 3; ++i)
        box.Rotate(30);
    EXPECT_EQ(box.Angle, 390);
    box.Rotate(0);
    EXPECT_EQ(box.Angle, 390);

    // About a far point the centre goes round it and the box turns with it.
    TFigRect moved(100, 0, 0, clWhite, 10, 200, 100, 30);
    moved.RotateAround(TCoord{0, 0}, 90);
    ExpectPoint(moved.GetCenter(), TCoord{0, 100});
    EXPECT_EQ(moved.Angle, 100);
    const TFigRect fresh(0, 100, 0, clWhite, 100, 200, 100, 30);
    ExpectPoint(moved.Corner0, fresh.Corner0, 1e-9);
}

TEST(TFigRect, MirroringReflectsTheCentreAndTheAngle)
{
    struct Case {
        bool flipX;
        TCoord centre;
        double angle;
    } cases[] = {{true, {-10, 20}, 330}, {false, {10, -40}, 150}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flipX);
        TFigRamp ramp(10, 20, 0, clWhite, 30, 200, 100, 30);
        ASSERT_TRUE(ramp.CanMirror());
        ramp.Mirror(c.flipX, c.flipX ? 0 : -10);
        ExpectPoint(ramp.GetCenter(), c.centre);
        EXPECT_EQ(ramp.Angle, c.angle);
        // The corners are those of the turned box at the new place.
        const TFigRamp fresh(c.centre.X, c.centre.Y, 0, clWhite, c.angle, 200, 100, 30);
        ExpectPoint(ramp.Corner0, fresh.Corner0, 1e-9);
    }
}

TEST(TFigRect, TerrainRegionGrowsByTheMarginUnlessGroundedInside)
{
    TFigRect box(0, 0, 0, clWhite, 0, 200, 100, 30);
    box.SetGrounded(true);
    TRegions regions;
    box.GetTerrainRegion(regions, 12.3f);
    ASSERT_EQ(regions.size(), 1u);
    // 24.6 mm longer and wider, each coordinate taken to the nearest whole millimetre.
    EXPECT_EQ(regions[0], (TPoints{{-112, -62}, {-112, 62}, {112, 62}, {112, -62}}));
    box.SetGroundInside(true);
    box.GetTerrainRegion(regions, 12.3f);
    EXPECT_EQ(regions[0], (TPoints{{-100, -50}, {-100, 50}, {100, 50}, {100, -50}}));
    box.SetGroundInside(false);
    box.GetTerrainRegion(regions, 0);
    EXPECT_EQ(regions[0], (TPoints{{-100, -50}, {-100, 50}, {100, 50}, {100, -50}}));
}

TEST(TFigRect, ScreenRegionIsTheCornersInPlanOrPixels)
{
    const TFigRect box(10.4, 20.6, 0, clWhite, 0, 20, 10, 5);
    TRegions regions;
    box.GetScreenRegion(nullptr, regions);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0], (TPoints{{0, 16}, {0, 26}, {20, 26}, {20, 16}}));
    TPlanView view;
    view.Zoom = 2;
    view.OffsetX = 5;
    box.GetScreenRegion(&view, regions);
    EXPECT_EQ(regions[0], (TPoints{{11, 31}, {11, 51}, {51, 51}, {51, 31}}));
    EXPECT_FLOAT_EQ(box.GetPerimeter(), 60);
}

// ---- lines ---------------------------------------------------------------------------------------

TEST(TFigRect, LinesCarryTheBoxAndReadBackAsTheSameKind)
{
    TFigRect box(100, -50.5, 0, clWhite, 45, 200, 100, 30);
    box.SetGrounded(true);
    EXPECT_EQ(LinesOf(box), QStringList{QStringLiteral("TFigRect||||100;-50.5;0|200;100;30|45|16777215|1|0|0|0")});

    struct Case {
        const char *name;
        std::unique_ptr<TFigRect> figure;
    };
    Case cases[3] = {
        {"box", std::make_unique<TFigRect>(1.23456, -2.5, 3, 255, 33.33333, 10.00004, 20, 5)},
        {"lying cylinder", std::make_unique<TFigHCylinder>(1, 2, 3, 65280, -10, 40, 8, 8)},
        {"ramp", std::make_unique<TFigRamp>(0, 0, 2.5, clNone, 0, 60, 20, -5)},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.figure->SetGroundInside(true);
        c.figure->GroundShapeTerrain = true;
        c.figure->SetTransparency(c.figure->Color == clNone ? 100 : 40);
        const std::unique_ptr<TFigure> read = ReadBack(*c.figure);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(typeid(*read), typeid(*c.figure));
        EXPECT_EQ(LinesOf(*read), LinesOf(*c.figure)) << "written again the same";
        const auto &r = static_cast<const TFigRect &>(*read);
        EXPECT_EQ(r.Color, c.figure->Color);
        EXPECT_EQ(r.Transparency, c.figure->Transparency);
        EXPECT_TRUE(r.GroundInside);
        EXPECT_TRUE(r.GroundShapeTerrain);
        EXPECT_FALSE(r.Grounded);
        EXPECT_NEAR(r.Length, c.figure->Length, 5e-5) << "four decimals are kept";
    }
    const auto box2 = ReadBack(*cases[0].figure);
    EXPECT_EQ(static_cast<const TFigRect &>(*box2).X, 1.2346) << "more than four decimals come back rounded";
    EXPECT_EQ(static_cast<const TFigRect &>(*box2).Angle, 33.3333);
}

// ---- drawing -------------------------------------------------------------------------------------

struct TDrawn {
    TRecordingCanvas Canvas;
    TPlanView View;
};

TEST(TFigRect, DrawsItsCornersWithTheFiguresBrushRule)
{
    struct Case {
        const char *name;
        TColor color;
        TBrushStyle callerStyle;
        TBrushStyle drawnStyle;
        TColor drawnColor;
    } cases[] = {
        {"coloured", 0x00FF00, bsSolid, bsSolid, 0x00FF00},
        {"no colour", clNone, bsSolid, bsClear, clBlue},
        {"selected: the caller's clear brush stays clear", 0x00FF00, bsClear, bsClear, clBlue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDrawn d;
        d.Canvas.Brush.SetColor(clBlue);
        d.Canvas.Brush.SetStyle(c.callerStyle);
        const TFigRect box(50, 40, 0, c.color, 0, 40, 20, 5);
        box.Draw(TDrawContext{d.Canvas, d.View, 0});
        const auto polygons = d.Canvas.CallsOf(TCanvasPrimitive::Polygon);
        ASSERT_EQ(polygons.size(), 1u) << d.Canvas.Dump().toStdString();
        EXPECT_EQ(polygons[0].Points, (TPoints{{30, 30}, {30, 50}, {70, 50}, {70, 30}}));
        EXPECT_EQ(polygons[0].Brush.Style(), c.drawnStyle);
        if (c.drawnStyle == bsSolid) {
            EXPECT_EQ(polygons[0].Brush.Color(), c.drawnColor);
        }
        EXPECT_EQ(d.Canvas.Brush.Style(), c.callerStyle) << "the brush is put back";
        EXPECT_EQ(d.Canvas.Brush.Color(), clBlue);
        EXPECT_TRUE(d.Canvas.CallsOf(TCanvasPrimitive::Rectangle).empty()) << "no handles unless shown";
    }
}

TEST(TFigRect, KindsAddTheirDottedLinesAndHandlesWhenShown)
{
    struct Case {
        const char *name;
        std::unique_ptr<TFigRect> figure;
        TPoints dotted; // the dotted line's ends, none for the box
    };
    Case cases[3] = {
        {"box", std::make_unique<TFigRect>(50, 40, 0, clWhite, 0, 40, 20, 5), {}},
        {"lying cylinder: its axis", std::make_unique<TFigHCylinder>(50, 40, 0, clWhite, 0, 40, 20, 5), {{30, 40}, {70, 40}}},
        {"ramp: its high edge", std::make_unique<TFigRamp>(50, 40, 0, clWhite, 0, 40, 20, 5), {{30, 30}, {70, 30}}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDrawn d;
        c.figure->SetSelected(true);
        c.figure->SetShowPoints(true);
        c.figure->Draw(TDrawContext{d.Canvas, d.View, 0});
        EXPECT_EQ(d.Canvas.CallsOf(TCanvasPrimitive::Rectangle).size(), 4u) << "a handle on every corner";
        const auto lines = d.Canvas.CallsOf(TCanvasPrimitive::Line);
        if (c.dotted.empty()) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].Points, c.dotted);
        EXPECT_EQ(lines[0].Pen.Style, psDot);
        EXPECT_EQ(d.Canvas.Pen.Style, psSolid) << "only this line is dotted";
    }
}

// ---- 3D ------------------------------------------------------------------------------------------

TEST(TFigRect, BoxIsACubeStandingOnItsElevationAlongItsAngle)
{
    const TFigRect box(100, 50, 10, 0x0000FF, 90, 200, 100, 30);
    TSceneDummyCube root;
    box.Build3D(Ctx3D(), &root);
    ASSERT_EQ(root.ChildCount(), 1);
    ASSERT_EQ(root.Child(0)->Kind(), TSceneKind::Cube);
    const TSceneBounds b = SceneBox(*root.Child(0));
    // Turned by 90°, the length runs along plan Y.
    ExpectScenePoint(b.Min, 50, -50, 10);
    ExpectScenePoint(b.Max, 150, 150, 40);
    EXPECT_EQ(root.Child(0)->Material()->PolygonMode, pmFill);
}

TEST(TFigHCylinder, LiesOnItsElevationWithItsAxisFromEndToEnd)
{
    for (double angle : {0.0, 30.0, 90.0}) {
        SCOPED_TRACE(angle);
        const TFigHCylinder cylinder(100, 50, 10, clWhite, angle, 200, 40, 40);
        TSceneDummyCube root;
        cylinder.Build3D(Ctx3D(), &root);
        ASSERT_EQ(root.ChildCount(), 1);
        const auto *c = dynamic_cast<const TSceneCylinder *>(root.Child(0));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Slices(), 32);
        // The ends of the cylinder's own axis lie over End1 and End2 at the axis height.
        const QMatrix4x4 m = c->AbsoluteMatrix();
        const QVector3D a = m.map(QVector3D(0, -c->Height / 2, 0));
        const QVector3D b = m.map(QVector3D(0, c->Height / 2, 0));
        const bool forward = std::hypot(a.x() - cylinder.End1.X * 0.01, a.z() - cylinder.End1.Y * 0.01) < 1e-4;
        ExpectScenePoint(forward ? a : b, cylinder.End1.X, cylinder.End1.Y, 30);
        ExpectScenePoint(forward ? b : a, cylinder.End2.X, cylinder.End2.Y, 30);
        const TSceneBounds box = SceneBox(*c);
        EXPECT_NEAR(box.Min.y(), 0.10, 1e-4) << "it lies on the elevation";
    }
}

TEST(TFigRamp, IsAWedgeHighAlongCorner0ToCorner3)
{
    struct Case {
        double height;
        double low, high; // the wedge's lowest and highest points, mm
    } cases[] = {{20, 10, 30}, {-20, -10, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        const TFigRamp ramp(0, 0, 10, clWhite, 30, 200, 100, c.height);
        TSceneDummyCube root;
        ramp.Build3D(Ctx3D(), &root);
        ASSERT_EQ(root.ChildCount(), 1);
        ASSERT_EQ(root.Child(0)->Kind(), TSceneKind::ExtrusionSolid);
        const std::vector<QVector3D> points = SceneVertices(*root.Child(0));
        ASSERT_FALSE(points.empty());
        // Every vertex lies over the ramp's rectangle; the far point of the high edge is Corner3 at
        // the full height, the low edge Corner1–Corner2 at the elevation.
        bool highCorner3 = false, lowCorner2 = false;
        for (const QVector3D &p : points) {
            EXPECT_GE(p.y(), c.low * 0.01 - 1e-4);
            EXPECT_LE(p.y(), c.high * 0.01 + 1e-4);
            const double top = c.height >= 0 ? c.high : c.low;
            if (std::fabs(p.x() - ramp.Corner3.X * 0.01) < 1e-4 && std::fabs(p.z() - ramp.Corner3.Y * 0.01) < 1e-4 &&
                std::fabs(p.y() - top * 0.01) < 1e-4)
                highCorner3 = true;
            if (std::fabs(p.x() - ramp.Corner2.X * 0.01) < 1e-4 && std::fabs(p.z() - ramp.Corner2.Y * 0.01) < 1e-4)
                lowCorner2 = std::fabs(p.y() - 0.1) < 1e-4;
        }
        EXPECT_TRUE(highCorner3);
        EXPECT_TRUE(lowCorner2);
    }
}

TEST(TFigRect, AFigureWithoutColourIsAWhiteWireFrame)
{
    TFigRect box = Box200x100();
    box.SetColor(clNone);
    TSceneDummyCube root;
    box.Build3D(Ctx3D(), &root);
    const TSceneObjectMaterial *m = root.Child(0)->Material();
    EXPECT_EQ(m->PolygonMode, pmLines);
    EXPECT_EQ(m->Front.Diffuse, QVector4D(1, 1, 1, 1));
}

// ---- copies ---------------------------------------------------------------------------------------

TEST(TFigRect, CopiesAreTheSameKindAndEqual)
{
    TFigRamp ramp(1, 2, 3, 255, 40, 50, 60, 70);
    ramp.SetSelected(true);
    ramp.SetShowPoints(true);
    ramp.ActivePoint = 2;
    ramp.SetLayer(3);
    ramp.SetTransparency(20);
    ramp.SetGrounded(true);
    const std::unique_ptr<TFigure> copy = ramp.CreateCopy();
    ASSERT_NE(dynamic_cast<TFigRamp *>(copy.get()), nullptr);
    EXPECT_TRUE(copy->SameAs(ramp));
    EXPECT_TRUE(copy->Selected);
    EXPECT_FALSE(copy->ShowPoints) << "copies do not edit points";
    EXPECT_EQ(copy->ActivePoint, -1);
    ramp.Move(1, 0);
    EXPECT_FALSE(copy->SameAs(ramp));
    EXPECT_FALSE(TFigRect(1, 2, 3, 255, 40, 50, 60, 70).SameAs(TFigRamp(1, 2, 3, 255, 40, 50, 60, 70)))
        << "another kind is never the same";
}

} // namespace FigRectTest
