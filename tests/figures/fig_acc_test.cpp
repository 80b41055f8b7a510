// Tests of the accessory figure: its objects are the accessory group of a hidden holder piece; the
// figure's placing, turning, mirroring, bounds, drawing, 3D build, copies and lines go through it.
#include "figures/fig_acc.h"

#include <memory>

#include <gtest/gtest.h>

#include "figures/fig_group.h"
#include "platform/recording_canvas.h"
#include "tests/figures/figure_test_support.h"

namespace FigAccTest {

using namespace FigureTest;

// A house: a 20 × 10 mm rectangle with its first corner at plan (x, y), and a chimney as a second
// record.
TRailAccessories House(double x = 100, double y = 50, double yaw = 0)
{
    TRailAccessory r0;
    r0.Name = QStringLiteral("House");
    r0.Kind = QStringLiteral("<HOUSE>");
    r0.Enabled = 1;
    r0.Points = {{x, y}, {20, 0}, {0, 10}, {-20, 0}};
    r0.Height = 12;
    r0.Yaw = yaw;
    r0.VehicleValue = 1.5f;
    r0.FillColourText = QStringLiteral("CLRED");
    r0.FillColour = clRed;
    r0.Colour2D = clBlack;
    TRailAccessory r1;
    r1.Enabled = 1;
    // Every record's first point is measured from the holder's joint, like the house's.
    r1.Points = {{x + 2, y + 2}, {3, 0}, {0, 3}, {-3, 0}};
    r1.Elevation = 12;
    r1.Height = 4;
    return {r0, r1};
}

void ExpectBounds(const TFigure &f, double x1, double y1, double x2, double y2)
{
    double a, b, c, d;
    f.GetBounds(a, b, c, d);
    EXPECT_NEAR(a, x1, 1e-9);
    EXPECT_NEAR(b, y1, 1e-9);
    EXPECT_NEAR(c, x2, 1e-9);
    EXPECT_NEAR(d, y2, 1e-9);
}

TEST(TFigAcc, StandsWhereItsFirstPointIsPlaced)
{
    const TFigAcc house(House(), 100, 50, false);
    EXPECT_EQ(house.GetName(), QStringLiteral("House"));
    EXPECT_EQ(house.GetDescription(), QStringLiteral("<HOUSE>"));
    EXPECT_EQ(house.PointCount(), 0);
    ExpectBounds(house, 100, 50, 120, 60);
    ExpectPoint(house.GetCenter(), TCoord{110, 55});
    EXPECT_EQ(house.Records().size(), 2u);

    const TFigAcc moved(House(), 0, 0, false);
    ExpectBounds(moved, 0, 0, 20, 10);
    EXPECT_EQ(moved.Records().front().TurnOnCross, 0) << "the side flag is cleared";
}

// Records read from accessory lines carry the side flag: the first placement turns the group round when
// it crosses to the other side of the holder's axis, measured from where it was or, when placed at the
// view centre, from the positive side.
TEST(TFigAcc, FirstPlacementTurnsTheGroupWhenItCrossesTheAxis)
{
    struct Case {
        double from, to;
        bool assumePositiveSide;
        double yaw;
    } cases[] = {
        {100, -50, false, 180}, {100, 50, false, 0}, {-100, 50, false, 180},
        {-100, 50, true, 0},    {100, -50, true, 180},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << (c.assumePositiveSide ? " at the centre" : ""));
        TRailAccessories records = House(c.from, 0);
        records.front().TurnOnCross = 1;
        TFigAcc figure(records, c.to, 0, c.assumePositiveSide);
        EXPECT_EQ(figure.Records().front().Yaw, c.yaw);
        figure.Move(float(-2 * c.to), 0);
        EXPECT_EQ(figure.Records().front().Yaw, c.yaw) << "later moves never turn it";
    }
}

TEST(TFigAcc, IsAlwaysTallAndNeverShapesTheTerrain)
{
    TFigAcc house(House(), 0, 0, false);
    EXPECT_EQ(house.GetHeight(), 999);
    house.SetElevation(7.5f);
    EXPECT_EQ(house.GetElevation(), 7.5);
    EXPECT_EQ(house.Holder->Joints.at(1).Z, 7.5);
    EXPECT_EQ(house.GetHeight(), 999);
    house.SetGrounded(true);
    TRegions regions{{TPoint{}}};
    house.GetTerrainRegion(regions, 10);
    EXPECT_TRUE(regions.empty());
}

TEST(TFigAcc, TurningAddsToTheTurnAngleAndMovesThePlacementPoint)
{
    TFigAcc house(House(), 100, 50, false);
    house.RotateAround(TCoord{0, 0}, 0);
    EXPECT_EQ(house.Records().front().Yaw, 0);
    house.RotateAround(TCoord{0, 0}, 90);
    EXPECT_EQ(house.Records().front().Yaw, 90);
    ExpectPoint(house.PlacementPoint(), TCoord{-50, 100}, 1e-9);
    ExpectBounds(house, -60, 100, -50, 120);
    house.RotateAround(TCoord{0, 0}, 300);
    EXPECT_NEAR(house.Records().front().Yaw, 30, 1e-9) << "reduced into [0, 360)";

    TFigAcc turned(House(), 100, 50, false);
    turned.Rotate(90);
    ExpectPoint(turned.GetCenter(), TCoord{110, 55}, 1e-9); // turned about its own centre
}

TEST(TFigAcc, MirroringTurnsTheObjectsInsteadOfReflectingThem)
{
    struct Case {
        bool flipX;
        double yaw;
    } cases[] = {{true, 330}, {false, 150}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flipX);
        TFigAcc house(House(100, 50, 30), 100, 50, false);
        const TCoord centre = house.GetCenter();
        ASSERT_TRUE(house.CanMirror());
        house.Mirror(c.flipX, 0);
        EXPECT_NEAR(house.Records().front().Yaw, c.yaw, 1e-9);
        // The centre goes to the mirror place; the group turns about it.
        const TCoord mirrored = c.flipX ? TCoord{-centre.X, centre.Y} : TCoord{centre.X, -centre.Y};
        ExpectPoint(house.GetCenter(), mirrored, 1e-4);
    }
}

TEST(TFigAcc, MovingShiftsTheObjects)
{
    TFigAcc house(House(), 100, 50, false);
    house.Move(-30, 5);
    ExpectBounds(house, 70, 55, 90, 65);
    TRegions regions;
    house.GetScreenRegion(nullptr, regions);
    ASSERT_EQ(regions.size(), 2u) << "one polygon per record";
    EXPECT_EQ(regions[0], (TPoints{{70, 55}, {90, 55}, {90, 65}, {70, 65}}));
    TPlanView view;
    view.Zoom = 2;
    house.GetScreenRegion(&view, regions);
    EXPECT_EQ(regions[0][2], (TPoint{180, 130}));
}

TEST(TFigAcc, DrawsOnlyItsObjects)
{
    const TFigAcc house(House(), 100, 50, false);
    TRecordingCanvas canvas;
    TPlanView view;
    house.Draw(TDrawContext{canvas, view, 0});
    const auto polygons = canvas.CallsOf(TCanvasPrimitive::Polygon);
    ASSERT_EQ(polygons.size(), 2u) << canvas.Dump().toStdString();
    EXPECT_EQ(polygons[0].Points, (TPoints{{100, 50}, {120, 50}, {120, 60}, {100, 60}}));
    EXPECT_EQ(polygons[0].Brush.Color(), clRed);
    EXPECT_TRUE(canvas.CallsOf(TCanvasPrimitive::Line).empty()) << "no rails, joints or ticks of the holder";
    canvas.ClearCalls();
    house.DrawHandles(TDrawContext{canvas, view, 0}, 3);
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST(TFigAcc, BuildsItsObjectsOnItsElevationAndAdditionalHeight)
{
    TFigAcc house(House(), 100, 50, false);
    house.SetElevation(10);
    house.ExtraHeight = 2;
    TSceneDummyCube root;
    house.Build3D(Ctx3D(), &root);
    ASSERT_EQ(root.ChildCount(), 1) << "one group cube";
    EXPECT_NEAR(root.Child(0)->Position.y(), (10 + 1.5 + 2) * 0.01, 1e-6);
    ASSERT_GE(root.Child(0)->ChildCount(), 1);
    const TSceneBounds box = SceneBox(*root.Child(0)->Child(0));
    ExpectScenePoint(box.Min, 100, 50, 13.5, 1e-3);
    ExpectScenePoint(box.Max, 120, 60, 25.5, 1e-3);
}

TEST(TFigAcc, CopiesKeepEverythingButTheExtraHeight)
{
    TFigAcc house(House(100, 50, 45), 100, 50, false);
    house.SetElevation(3);
    house.SetGrounded(true);
    house.SetColor(clBlue);
    house.SetTransparency(25);
    house.SetLayer(2);
    house.ExtraHeight = 4;
    house.Holder->LibraryRef = QStringLiteral("lib/House");
    const std::unique_ptr<TFigure> copy = house.CreateCopy();
    const auto *c = dynamic_cast<const TFigAcc *>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->SameAs(house));
    EXPECT_EQ(c->GetElevation(), 3);
    EXPECT_TRUE(c->Grounded);
    EXPECT_EQ(c->Color, clBlue);
    EXPECT_EQ(c->Transparency, 25);
    EXPECT_EQ(c->Layer, 2);
    EXPECT_EQ(c->ExtraHeight, 0);
    EXPECT_EQ(c->Holder->LibraryRef, QStringLiteral("lib/House"));
}

TEST(TFigAcc, CopiesOfATurnedGroupStayWhereTheOriginalIs)
{
    TRailAccessories records = House(100, 50);
    records.front().Rotation = 90; // a direction offset from the library
    const TFigAcc house(records, 0, 0, false);
    double x1, y1, x2, y2;
    house.GetBounds(x1, y1, x2, y2);
    const std::unique_ptr<TFigure> copy = house.CreateCopy();
    ExpectBounds(*copy, x1, y1, x2, y2);
    EXPECT_TRUE(copy->SameAs(house));
    // Read back from its lines it stands where it stood.
    const std::unique_ptr<TFigure> read = ReadBack(house);
    ASSERT_NE(read, nullptr);
    double a, b, c, d;
    read->GetBounds(a, b, c, d);
    EXPECT_NEAR(a, x1, 1e-3);
    EXPECT_NEAR(b, y1, 1e-3);
    EXPECT_NEAR(c, x2, 1e-3);
    EXPECT_NEAR(d, y2, 1e-3);
}

TEST(TFigAcc, LinesHoldTheAccessoryLinesOrTheLibraryReference)
{
    TFigAcc house(House(), 100, 50, false);
    house.SetElevation(2.5f);
    house.SetGrounded(true);
    const QStringList lines = LinesOf(house);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("TFigAcc|2|2.5|1"));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("  TRailAccessory|House|<HOUSE>|"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QLatin1String("    TSubAccessory|"))) << lines[2].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("&AccDefsEnd"));
    const auto read = ReadLines(lines);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(LinesOf(*read), lines);
    EXPECT_TRUE(read->Grounded);
    EXPECT_EQ(read->GetElevation(), 2.5);

    // Inside a group every line is two blanks deeper.
    const TFigGroup group({&house});
    const QStringList nested = LinesOf(group);
    ASSERT_EQ(nested.size(), 5);
    EXPECT_TRUE(nested[1].startsWith(QLatin1String("  TFigAcc|2|")));
    EXPECT_TRUE(nested[2].startsWith(QLatin1String("    TRailAccessory|")));
    EXPECT_TRUE(nested[3].startsWith(QLatin1String("      TSubAccessory|")));
    EXPECT_EQ(nested[4], QStringLiteral("  &AccDefsEnd"));

    // A figure standing for a library part writes only the reference, without indent.
    house.Holder->LibraryRef = QStringLiteral("objects/House");
    const TFigGroup referring({&house});
    EXPECT_EQ(LinesOf(referring).mid(1), (QStringList{QStringLiteral("  TFigAcc|2|2.5|1"), QStringLiteral("{objects/House}"),
                                                      QStringLiteral("&AccDefsEnd")}));
    // Once moved it no longer lies where the part puts it: its own lines are written again.
    house.Move(1, 0);
    EXPECT_TRUE(house.Holder->LibraryRef.isEmpty());
    EXPECT_EQ(LinesOf(house).size(), 4);
}

} // namespace FigAccTest
