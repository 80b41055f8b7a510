/** @file rolling_stock_test.cpp The rolling-stock collection: its trains and locomotives, the free coupler
 *  ends and the hit test on their markers, drawing, and the selection it keeps in the cars. */
#include <cmath>

#include <gtest/gtest.h>

#include <QImage>

#include "foundation/plan_view.h"
#include "layout/plan_draw_state.h"
#include "layout/railway.h"
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"
#include "tests/golden_pictures.h"
#include "tests/simulation/rolling_stock_fixture.h"
#include "tests/simulation/stock_scene.h"
#include "tests/test_support.h"

namespace {

using namespace StockTest;

class TRollingStockCollectionTest : public TRollingStockTest {
protected:
    // Three trains: two cars, one car, three cars (the middle one turned).
    void LayThree()
    {
        LayTrain(0, {{.MaxSpeed = 80}, {}});
        LayTrain(200, {{.Length = 60}});
        TTrain *third = LayTrain(400, {{}, {.MaxSpeed = 120}, {}});
        third->GetCar(1)->SetOrientation(-1);
        ASSERT_TRUE(third->Compute());
    }
    // The tip of a train's outer coupler at its first (false) or last (true) car.
    TJunctionPoint OuterTip(int32_t train, bool last) const
    {
        const TTrain &t = *Stock.GetTrain(train);
        const TRailcar &car = *t.GetCar(last ? t.CarCount() - 1 : 0);
        const bool front = (car.Orientation == 1) != last;
        return (front ? car.FrontCoupler : car.RearCoupler)->Joints[1];
    }
};

// Two ends per train in list order, first car's then last car's; a one-car train gives both of its ends;
// the grabbed vehicle's train is left out; with the power on there are none.
TEST_F(TRollingStockCollectionTest, FreeCouplerEndsComeTwoPerTrain)
{
    TJunctionPoints points;
    Stock.GetFreePoints(points);
    EXPECT_TRUE(points.empty());
    LayThree();
    Stock.GetFreePoints(points);
    ASSERT_EQ(points.size(), 6u);
    for (int32_t t = 0; t < 3; ++t) {
        SCOPED_TRACE(testing::Message() << "train " << t);
        const TTrain &train = *Stock.GetTrain(t);
        for (int32_t end = 0; end < 2; ++end) {
            const TJunctionPoint &p = points[size_t(2 * t + end)];
            const TJunctionPoint tip = OuterTip(t, end == 1);
            EXPECT_DOUBLE_EQ(p.X, tip.X);
            EXPECT_DOUBLE_EQ(p.Y, tip.Y);
            EXPECT_EQ(p.Z, end);
            EXPECT_EQ(p.Neighbour, train.GetCar(end == 1 ? train.CarCount() - 1 : 0)->Body.get());
        }
    }
    EXPECT_GT(points[5].X, points[4].X) << "the third train's last end lies behind its first";

    Stock.GetFreePoints(points, Stock.GetTrain(1)->GetCar(0));
    ASSERT_EQ(points.size(), 4u);
    EXPECT_DOUBLE_EQ(points[2].Y, OuterTip(2, false).Y);
    Stock.GetFreePoints(points, Stock.GetTrain(2)->GetCar(1));
    ASSERT_EQ(points.size(), 4u);
    EXPECT_DOUBLE_EQ(points[3].X, OuterTip(1, true).X);

    Mode.SetPower(true);
    Stock.GetFreePoints(points);
    EXPECT_TRUE(points.empty());
}

// The marker of a free end is a triangle about its tip, as large as the car's gauge, in the view's
// pixels: the tip's pixel hits it, a pixel a gauge and a half away misses; of two ends that touch the
// first in the list wins; with the power on nothing is hit.
TEST_F(TRollingStockCollectionTest, FreePointAtHitsTheMarkerTriangle)
{
    LayThree();
    // A one-car train whose first end touches the first train's last end.
    const TJunctionPoint end1 = OuterTip(0, true);
    LayTrain(600, {{}});
    TPlanView view;
    view.Zoom = 2.5;
    view.OffsetX = 40;
    view.OffsetY = -30;
    TJunctionPoints points;
    Stock.GetFreePoints(points);
    const double gauge = Stock.GetTrain(0)->GetCar(0)->Body->Metrics.Gauge;
    ASSERT_DOUBLE_EQ(gauge, 16.5) << "the body takes the gauge of its track";
    // Offsets from an end in gauges: along the end's outward direction and to its side. The triangle's
    // corners lie a gauge from the tip, its back edge half a gauge behind it, its sides 0.58 gauges to
    // either side of the tip.
    struct Case {
        const char *Name;
        int32_t End;
        double Along, Side;
        int32_t Expected;
    };
    const Case cases[] = {
        {"first end's tip", 0, 0, 0, 0},
        {"last end of the third train", 5, 0, 0, 5},
        {"short of the front corner", 3, 0.9, 0, 3},
        {"beyond the front corner", 3, 1.1, 0, -1},
        {"to the side within", 2, 0, 0.5, 2},
        {"to the side beyond", 2, 0, -0.7, -1},
        {"just before the back edge", 4, -0.45, 0, 4},
        {"behind the back edge", 4, -0.6, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TJunctionPoint &p = points[size_t(c.End)];
        const double a = p.Direction * DegToRad;
        const double x = p.X + gauge * (c.Along * std::cos(a) - c.Side * std::sin(a));
        const double y = p.Y + gauge * (c.Along * std::sin(a) + c.Side * std::cos(a));
        const TPoint pixel = view.PlanToScreen(x, y);
        EXPECT_EQ(Stock.FreePointAt(view, pixel.X, pixel.Y), c.Expected);
    }
    // Move the fourth train's first end onto the first train's last one: the earlier end wins.
    TTrain &fourth = *Stock.GetTrain(3);
    const TJunctionPoint first4 = OuterTip(3, false);
    fourth.GetCar(0)->MoveBy(int32_t(std::lround(end1.X - first4.X)), int32_t(std::lround(end1.Y - first4.Y)));
    const TPoint onBoth = view.PlanToScreen(end1.X, end1.Y);
    EXPECT_EQ(Stock.FreePointAt(view, onBoth.X, onBoth.Y), 1);
    Mode.SetPower(true);
    EXPECT_EQ(Stock.FreePointAt(view, onBoth.X, onBoth.Y), -1);
}

// Drawing: the trains, then a dart per free end, dark grey, the current one red; from the current one
// on the pen is black; the pen comes back as it was. With the power on no darts are drawn, and a
// current end beyond the list marks none.
TEST_F(TRollingStockCollectionTest, DrawMarksTheCurrentEndRed)
{
    LayThree();
    TRailway plan;
    TPlanDrawState state;
    TPlanView view;
    view.Zoom = 0.5;
    view.OffsetX = 100;
    view.OffsetY = 100;
    TJunctionPoints points;
    Stock.GetFreePoints(points);
    struct Case {
        int32_t Current;
        bool Power;
        int32_t Grey, Red;
    };
    const Case cases[] = {{5, false, 5, 1}, {2, false, 5, 1}, {-1, false, 6, 0}, {9, false, 6, 0}, {5, true, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.Current << " power " << c.Power);
        Mode.SetPower(c.Power);
        Stock.CurrentPoint = c.Current;
        TRecordingCanvas canvas(1000, 1000);
        canvas.Pen.Color = clGreen;
        Stock.Draw(TDrawContext{canvas, view}, plan, state);
        EXPECT_EQ(canvas.Pen.Color, clGreen);
        int32_t grey = 0, red = 0, index = 0;
        for (const TCanvasCall &call : canvas.CallsOf(TCanvasPrimitive::Polygon)) {
            const bool dart = call.Brush.Color() == 0x404040 || call.Brush.Color() == clRed;
            if (!dart)
                continue;
            grey += call.Brush.Color() == 0x404040;
            red += call.Brush.Color() == clRed;
            ASSERT_LT(index, int32_t(points.size()));
            const TRect box = PointsBounds(call.Points);
            const TPoint tip = view.PlanToScreen(points[size_t(index)].X, points[size_t(index)].Y);
            EXPECT_TRUE(box.Left <= tip.X && tip.X <= box.Right && box.Top <= tip.Y && tip.Y <= box.Bottom)
                << "dart " << index << " at its end";
            EXPECT_EQ(call.Brush.Color() == clRed, index == c.Current);
            if (c.Current >= 0 && index >= c.Current) {
                EXPECT_EQ(call.Pen.Color, clBlack) << "dart " << index;
            }
            ++index;
        }
        EXPECT_EQ(grey, c.Grey);
        EXPECT_EQ(red, c.Red);
    }
}

// The picture of the collection: a lone locomotive (selected) and a train of three on a curve, with
// their free coupler ends, the first end of the train the current one (red).
TEST_F(TRollingStockCollectionTest, DrawnTrainsWithTheirFreeEnds)
{
    TStockScene scene;
    Stock.AddTrain(std::move(scene.Lone));
    Stock.AddTrain(std::move(scene.Train));
    Stock.CurrentPoint = 2;
    TRailway plan;
    TPlanView view;
    view.Zoom = 1.4;
    QImage image(980, 660, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TPainterCanvas canvas(&image);
        Stock.Draw(TDrawContext{canvas, view}, plan, TPlanDrawState{});
    }
    ASSERT_TRUE(image.save(KavroTest::OutputDir(QStringLiteral("simulation")) +
                           QStringLiteral("/stock_collection.png")));
    KavroTest::ExpectLikeGolden(image, QStringLiteral("simulation"), QStringLiteral("stock_collection"));
    Stock.Clear();
}

// The coupling pairs of a drag are drawn after the free ends: the chosen pair red and lime.
TEST_F(TRollingStockCollectionTest, DrawShowsTheCouplingPairs)
{
    LayThree();
    TRailway plan;
    TPlanView view;
    TJunctionPoints pairs{OuterTip(0, true), OuterTip(1, false)};
    TPlanDrawState state;
    state.SnapPairs = &pairs;
    state.SnapPairIndex = 0;
    TRecordingCanvas canvas(1000, 1000);
    Stock.Draw(TDrawContext{canvas, view}, plan, state);
    const std::vector<TCanvasCall> polygons = canvas.CallsOf(TCanvasPrimitive::Polygon);
    ASSERT_GE(polygons.size(), 2u);
    EXPECT_EQ(polygons[polygons.size() - 2].Brush.Color(), clRed);
    EXPECT_EQ(polygons.back().Brush.Color(), clLime);
}

// The locomotives are the cars with a top speed above 0, in train and car order; deleting a train
// takes its locomotives off the list; indexes outside the lists raise or do nothing.
TEST_F(TRollingStockCollectionTest, LocomotivesFollowTheTrains)
{
    LayThree();
    LayTrain(600, {{.MaxSpeed = 0.0001f}, {.MaxSpeed = 0}});
    Stock.RebuildLocoList();
    ASSERT_EQ(Stock.LocoCount(), 3);
    EXPECT_EQ(Stock.GetLoco(0), Stock.GetTrain(0)->GetCar(0));
    EXPECT_EQ(Stock.GetLoco(1), Stock.GetTrain(2)->GetCar(1));
    EXPECT_EQ(Stock.GetLoco(2), Stock.GetTrain(3)->GetCar(0));
    EXPECT_THROW(Stock.GetLoco(3), EKavroError);
    EXPECT_THROW(Stock.GetTrain(-1), EKavroError);
    EXPECT_THROW(Stock.GetTrain(4), EKavroError);

    TTrain *third = Stock.GetTrain(2);
    EXPECT_EQ(Stock.IndexOfTrain(third), 2);
    Stock.DeleteTrain(0);
    EXPECT_EQ(Stock.IndexOfTrain(third), 1);
    ASSERT_EQ(Stock.LocoCount(), 2);
    EXPECT_EQ(Stock.GetLoco(0), third->GetCar(1));
    Stock.DeleteTrain(3);
    Stock.DeleteTrain(-1);
    EXPECT_EQ(Stock.TrainCount(), 3);
    TTrain stray{QString(), QString()};
    EXPECT_EQ(Stock.IndexOfTrain(&stray), -1);

    Stock.CurrentPoint = 2;
    Stock.Clear();
    EXPECT_EQ(Stock.TrainCount(), 0);
    EXPECT_EQ(Stock.LocoCount(), 0);
    EXPECT_EQ(Stock.CurrentPoint, -1);
}

// A selected car overlapping an unselected one, in any train, is an overlap; nothing selected or
// everything selected never is; cars apart are not.
TEST_F(TRollingStockCollectionTest, SelectionOverlapsOnlyAcrossTheSelectionBorder)
{
    LayTrain(0, {{}, {}});
    LayTrain(0, {{}}, 350);    // on a piece of its own over the first train's first car
    LayTrain(1000, {{}}, 300); // far from both
    EXPECT_FALSE(Stock.SelectionOverlaps());
    struct Case {
        const char *Name;
        int32_t Train, Car;
        bool Expected;
    };
    const Case cases[] = {
        {"car over another train's car", 1, 0, true},
        {"car of a train apart", 2, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Stock.DeselectAll();
        Stock.GetTrain(c.Train)->GetCar(c.Car)->SetSelected(true);
        EXPECT_EQ(Stock.SelectionOverlaps(), c.Expected);
    }
    Stock.CurrentPoint = 1;
    Stock.DeselectAll();
    EXPECT_EQ(Stock.CurrentPoint, 1);
    EXPECT_FALSE(Stock.SelectionOverlaps());
    Stock.SelectAll();
    EXPECT_EQ(Stock.CurrentPoint, -1);
    EXPECT_FALSE(Stock.SelectionOverlaps());
}

} // namespace
