/** @file rolling_stock_select_test.cpp Picking and selecting rolling stock: the vehicle and the coupling
 *  under a pixel, the 3D picks, the rubber band, stepping the current free end, the selection
 *  operations, and the boxes the vehicles keep, which must never hide what the tests would find. */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/plan_view.h"
#include "platform/scene3d/scene_object.h"
#include "simulation/car_collisions.h"
#include "tests/simulation/rolling_stock_fixture.h"
#include "tests/simulation/shipped_stock_scene.h"

namespace {

using namespace StockTest;

class TRollingStockSelectTest : public TRollingStockTest {
protected:
    void SetUp() override
    {
        TRollingStockTest::SetUp();
        View.Zoom = 2;
        View.OffsetX = 50;
        View.OffsetY = 100;
    }
    void TearDown() override
    {
        Stock.Clear();
        TRollingStockTest::TearDown();
    }

    /** Lays the cars (with their orientations) as LayTrain does: a straight along +X from (0, y), the first
     *  car's front `distance` mm along it. */
    TTrain *LayBuilt(double y, std::vector<std::unique_ptr<TRailcar>> cars, const std::vector<int32_t> &orientations,
                     double distance = 300)
    {
        TStraightRail *s = Track.Straight(J(0, y, 0), 2000);
        auto train = std::make_unique<TTrain>(QString(), QString());
        for (size_t i = 0; i < cars.size(); ++i)
            train->AddCar(std::move(cars[i]), i < orientations.size() ? orientations[i] : 1);
        EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(s, 0, distance, false));
        Track.ClearMarks();
        EXPECT_TRUE(train->Compute());
        TTrain *raw = train.get();
        Stock.AddTrain(std::move(train));
        return raw;
    }
    TRailcar &Car(int32_t train, int32_t car) const { return *Stock.GetTrain(train)->GetCar(car); }
    TPoint Px(double x, double y) const { return View.PlanToScreen(x, y); }
    /** The plan point `along` mm from the body's joint 0 towards its joint 1. */
    static TCoord OnAxis(const TRailcar &car, double along)
    {
        const TJunctionPoint &a = car.Body->Joints[0];
        const TJunctionPoint &b = car.Body->Joints[1];
        const double l = std::hypot(b.X - a.X, b.Y - a.Y);
        return TCoord{a.X + along * (b.X - a.X) / l, a.Y + along * (b.Y - a.Y) / l};
    }
    /** The coupler of the car that faces the next car of its train. */
    static const TStraightRail &Facing(const TRailcar &car)
    {
        return car.Orientation == 1 ? *car.RearCoupler : *car.FrontCoupler;
    }
    std::pair<int32_t, int32_t> CarAt(TPoint p, bool locosOnly) const
    {
        int32_t train = -2;
        const int32_t car = Stock.CarAtPoint(View, p.X, p.Y, locosOnly, train);
        return {train, car};
    }
    std::pair<int32_t, int32_t> CouplingAt(TPoint p) const
    {
        int32_t train = -2;
        const int32_t coupling = Stock.CouplingAtPoint(View, p.X, p.Y, train);
        return {train, coupling};
    }
    std::vector<bool> SelectedFlags() const
    {
        std::vector<bool> flags;
        for (int32_t t = 0; t < Stock.TrainCount(); ++t)
            for (int32_t c = 0; c < Stock.GetTrain(t)->CarCount(); ++c)
                flags.push_back(Car(t, c).IsSelected());
        return flags;
    }

    TPlanView View;
};

using TPick = std::pair<int32_t, int32_t>; // train, car or coupling

// Later trains are searched first, within a train the first car first; a locomotive-only search passes
// over wagons to what lies beneath them.
TEST_F(TRollingStockSelectTest, CarAtPointPrefersTheLaterTrainAndTheEarlierCar)
{
    // Train 0 on y = 0: a locomotive whose outline reaches 60 mm over the wagon behind it.
    auto loco = MakeCar({.MaxSpeed = 80});
    loco->Body->GetAccessoryGroup(0)[0].Points = OutlineRecord(QString(), 30, 160).Points;
    std::vector<std::unique_ptr<TRailcar>> first;
    first.push_back(std::move(loco));
    first.push_back(MakeCar());
    LayBuilt(0, std::move(first), {1, 1});
    // Train 1 on y = 10: a wagon lying over the locomotive's side towards +Y.
    LayTrain(10, {{}});
    const TRailcar &locoCar = Car(0, 0);
    const TRailcar &wagon = Car(0, 1);
    ASSERT_NEAR(locoCar.Body->Joints[0].Y, 0, 1e-9);
    const double locoMiddle = OnAxis(locoCar, 50).X;
    const double wagonFront = OnAxis(wagon, 10).X;
    const double wagonRear = OnAxis(wagon, 90).X;
    ASSERT_GT(wagonFront, locoCar.Body->Joints[1].X) << "the wagon stands behind the locomotive";

    struct Case {
        const char *Name;
        double X, Y;
        bool LocosOnly;
        TPick Expected;
    };
    const Case cases[] = {
        {"on both trains", locoMiddle, 5, false, {1, 0}},
        {"on both trains, locomotives only", locoMiddle, 5, true, {0, 0}},
        {"on the later train alone", locoMiddle, 20, false, {1, 0}},
        {"on the later train alone, locomotives only", locoMiddle, 20, true, {-1, -1}},
        {"on the locomotive alone", locoMiddle, -10, false, {0, 0}},
        {"where the locomotive reaches over the wagon", wagonFront, -10, false, {0, 0}},
        {"on the wagon alone", wagonRear, -10, false, {0, 1}},
        {"on the wagon alone, locomotives only", wagonRear, -10, true, {-1, -1}},
        {"beside the wagon", wagonRear, -17, false, {-1, -1}},
        {"far away", 1500, 500, false, {-1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CarAt(Px(c.X, c.Y), c.LocosOnly), c.Expected);
    }
}

// The square about the tip of the coupler that faces the next car, as long on each side as that coupler,
// border included; no square behind a train's last car nor before its first.
TEST_F(TRollingStockSelectTest, CouplingAtPointHitsTheSquareAboutTheFacingTip)
{
    LayTrain(0, {{}});
    TTrain *train = LayTrain(200, {{}, {}, {}});
    train->GetCar(1)->SetOrientation(-1);
    Track.ClearMarks();
    ASSERT_TRUE(train->Compute());

    for (int32_t j = 0; j < 2; ++j) {
        SCOPED_TRACE(testing::Message() << "coupling " << j);
        const TStraightRail &coupler = Facing(Car(1, j));
        const TJunctionPoint &e = coupler.Joints[1];
        const double half = coupler.Length / 2;
        const int32_t left = View.PlanToScreenX(e.X - half), right = View.PlanToScreenX(e.X + half);
        const int32_t top = View.PlanToScreenY(e.Y - half), bottom = View.PlanToScreenY(e.Y + half);
        const int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
        ASSERT_GT(right - left, 20) << "the square spans many pixels";
        struct Case {
            const char *Name;
            int32_t X, Y;
            bool Hit;
        };
        const Case cases[] = {
            {"middle", cx, cy, true},          {"left edge", left, cy, true},
            {"left of it", left - 1, cy, false}, {"right edge", right, cy, true},
            {"right of it", right + 1, cy, false}, {"top edge", cx, top, true},
            {"above it", cx, top - 1, false},   {"bottom edge", cx, bottom, true},
            {"below it", cx, bottom + 1, false}, {"top left corner", left, top, true},
            {"bottom right corner", right, bottom, true},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.Name);
            const TPick expected = c.Hit ? TPick{1, j} : TPick{-1, -1};
            EXPECT_EQ(CouplingAt(TPoint{c.X, c.Y}), expected);
        }
    }
    // The turned middle car faces the last car with its front coupler.
    EXPECT_EQ(&Facing(Car(1, 1)), Car(1, 1).FrontCoupler.get());
    // Outer couplers: the lone car's and the train's first and last.
    const TStraightRail *outer[] = {Car(0, 0).FrontCoupler.get(), Car(0, 0).RearCoupler.get(),
                                    Car(1, 0).FrontCoupler.get(), Car(1, 2).RearCoupler.get()};
    for (const TStraightRail *coupler : outer) {
        const TJunctionPoint &e = coupler->Joints[1];
        EXPECT_EQ(CouplingAt(Px(e.X, e.Y)), (TPick{-1, -1}));
    }
}

// Which end of a car faces its neighbour is read from where the cars stand: a car whose orientation was
// changed without the train being placed again still has its coupling where it meets the next car, and
// the coupler at its other end gives none.
TEST_F(TRollingStockSelectTest, TheCouplingLiesWhereTheCarsMeetWhateverTheOrientationSays)
{
    TTrain *train = LayTrain(0, {{}, {}, {}});
    train->GetCar(1)->SetOrientation(-1);
    for (int32_t j = 0; j < 2; ++j) {
        SCOPED_TRACE(testing::Message() << "coupling " << j);
        const TCoord next = Car(0, j + 1).GetCentre();
        const TStraightRail *front = Car(0, j).FrontCoupler.get(), *rear = Car(0, j).RearCoupler.get();
        const auto distance = [&](const TStraightRail *c) {
            return std::hypot(c->Joints[1].X - next.X, c->Joints[1].Y - next.Y);
        };
        const TStraightRail *meeting = distance(front) < distance(rear) ? front : rear;
        const TStraightRail *away = meeting == front ? rear : front;
        EXPECT_EQ(CouplingAt(Px(meeting->Joints[1].X, meeting->Joints[1].Y)), (TPick{0, j}));
        if (j == 1) { // car 1's other end meets car 0: that coupling, not this one
            EXPECT_EQ(CouplingAt(Px(away->Joints[1].X, away->Joints[1].Y)), (TPick{0, 0}));
        }
    }
}

// A 3D pick of a body gives its car; of a coupler, the coupling on that side of the car, which for the
// outer couplers is -1 before the first car and the last car's own index behind it.
TEST_F(TRollingStockSelectTest, ThreeDPicksGiveTheCarAndTheCouplingOnItsSide)
{
    LayTrain(0, {{.MaxSpeed = 60}});
    TTrain *train = LayTrain(200, {{}, {.MaxSpeed = 90}, {}});
    train->GetCar(1)->SetOrientation(-1);
    Track.ClearMarks();
    ASSERT_TRUE(train->Compute());
    // Two objects for every part of every car.
    std::vector<std::unique_ptr<TSceneObject>> objects;
    std::map<const TSceneObject *, std::string> names;
    auto give = [&](TRail &part, const std::string &name) {
        TArrayOfAccessories3D list;
        for (int k = 0; k < 2; ++k) {
            objects.push_back(std::make_unique<TSceneObject>(TSceneKind::DummyCube));
            list.push_back(objects.back().get());
            names[objects.back().get()] = name;
        }
        part.SetAccessories3D(list);
    };
    for (int32_t t = 0; t < 2; ++t)
        for (int32_t c = 0; c < Stock.GetTrain(t)->CarCount(); ++c) {
            const std::string car = std::to_string(t) + "/" + std::to_string(c);
            give(*Car(t, c).Body, car + " body");
            give(*Car(t, c).FrontCoupler, car + " front");
            give(*Car(t, c).RearCoupler, car + " rear");
        }
    auto objectOf = [&](const TRail &part, int k) { return part.Accessories3D[size_t(k)]; };

    struct CouplingCase {
        int32_t Train, Car;
        bool Front;
        TPick Expected;
    };
    const CouplingCase couplings[] = {
        {0, 0, true, {0, -1}}, {0, 0, false, {0, 0}},                       // a lone car
        {1, 0, true, {1, -1}}, {1, 0, false, {1, 0}},                       // facing forwards
        {1, 1, true, {1, 1}},  {1, 1, false, {1, 0}},                       // turned about
        {1, 2, true, {1, 1}},  {1, 2, false, {1, 2}},                       // the last car
    };
    for (const CouplingCase &c : couplings) {
        const TRail &part = c.Front ? *Car(c.Train, c.Car).FrontCoupler : *Car(c.Train, c.Car).RearCoupler;
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(names[objectOf(part, k)]);
            int32_t t = -2;
            const int32_t j = Stock.CouplingAtObject(objectOf(part, k), t);
            EXPECT_EQ(TPick(t, j), c.Expected);
        }
    }

    struct CarCase {
        int32_t Train, Car;
        bool LocosOnly;
        TPick Expected;
    };
    const CarCase cars[] = {
        {0, 0, false, {0, 0}}, {0, 0, true, {0, 0}}, {1, 0, false, {1, 0}},
        {1, 0, true, {-1, -1}}, {1, 1, true, {1, 1}}, {1, 2, false, {1, 2}},
    };
    for (const CarCase &c : cars) {
        SCOPED_TRACE(names[objectOf(*Car(c.Train, c.Car).Body, 1)] + (c.LocosOnly ? ", locomotives only" : ""));
        int32_t t = -2;
        const int32_t car = Stock.CarAtObject(objectOf(*Car(c.Train, c.Car).Body, 1), t, c.LocosOnly);
        EXPECT_EQ(TPick(t, car), c.Expected);
    }

    // Objects of no car, a coupler's object asked for a car, and none at all.
    TSceneObject stranger(TSceneKind::Cube);
    const TSceneObject *misses[] = {&stranger, objectOf(*Car(1, 1).FrontCoupler, 0), nullptr};
    for (const TSceneObject *miss : misses) {
        int32_t t = -2;
        EXPECT_EQ(Stock.CarAtObject(miss, t, false), -1);
        EXPECT_EQ(t, -1);
    }
    const TSceneObject *couplingMisses[] = {&stranger, objectOf(*Car(1, 1).Body, 0), nullptr};
    for (const TSceneObject *miss : couplingMisses) {
        int32_t t = -2;
        EXPECT_EQ(Stock.CouplingAtObject(miss, t), -1);
        EXPECT_EQ(t, -1);
    }
}

// The band selects the cars whose frame lies strictly inside it, in whole plan mm; the corners may come
// in any order; without adding it clears the selection first, even when it selects nothing.
TEST_F(TRollingStockSelectTest, RubberBandSelectsFramesLyingInside)
{
    // Half a millimetre off the whole millimetres, so that no frame edge lies on the band's.
    LayTrain(0.5, {{}}, 300.5);
    LayTrain(200.5, {{}}, 300.5);
    TCoords frame = TRollingStock::CarFrameOutline(Car(0, 0));
    ASSERT_EQ(frame.size(), 4u);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const TCoord &p : frame) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    EXPECT_NEAR(maxX - minX, 100, 1e-6);
    EXPECT_NEAR(maxY - minY, 30, 1e-6);
    // The band about the first car's frame, each edge the whole mm just outside it, widened by the
    // given mm (negative: cutting into the frame).
    const double l0 = std::floor(minX), r0 = std::ceil(maxX), t0 = std::floor(minY), b0 = std::ceil(maxY);
    auto pixelX = [&](double mm) { return int32_t(std::lround((mm + View.OffsetX) * View.Zoom)); };
    auto pixelY = [&](double mm) { return int32_t(std::lround((mm + View.OffsetY) * View.Zoom)); };
    struct Case {
        const char *Name;
        double Left, Top, Right, Bottom; // widening of each edge, mm
        bool Swapped;                    // corners given right-bottom first
        bool Add;
        std::vector<bool> Before, After;
    };
    const Case cases[] = {
        {"just around the first car", 0, 0, 0, 0, false, false, {false, true}, {true, false}},
        {"corners the other way round", 0, 0, 0, 0, true, false, {false, false}, {true, false}},
        {"one mm into its left end", -1, 0, 0, 0, false, false, {false, false}, {false, false}},
        {"one mm into its right end", 0, 0, -1, 0, false, false, {false, false}, {false, false}},
        {"one mm into its side", 0, -1, 0, 0, false, false, {false, false}, {false, false}},
        {"one mm into its other side", 0, 0, 0, -1, false, false, {false, false}, {false, false}},
        {"around both cars", 0, 0, 0, 200, false, false, {false, false}, {true, true}},
        {"around nothing clears the selection", -60, 0, 0, 0, false, false, {true, true}, {false, false}},
        {"around nothing, adding", -60, 0, 0, 0, false, true, {false, true}, {false, true}},
        {"adding the first car", 0, 0, 0, 0, false, true, {false, true}, {true, true}},
        {"adding never unselects", -1, 0, 0, 0, false, true, {true, false}, {true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        for (int32_t t = 0; t < 2; ++t)
            Car(t, 0).SetSelected(c.Before[size_t(t)]);
        int32_t x1 = pixelX(l0 - c.Left), y1 = pixelY(t0 - c.Top);
        int32_t x2 = pixelX(r0 + c.Right), y2 = pixelY(b0 + c.Bottom);
        if (c.Swapped) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        Stock.SelectInRect(View, x1, y1, c.Add, y2, x2);
        EXPECT_EQ(SelectedFlags(), c.After);
    }
    // A car without a frame counts as lying inside any band.
    LayTrain(400.5, {{.Frame = false}});
    EXPECT_TRUE(TRollingStock::CarFrameOutline(Car(2, 0)).empty());
    Stock.SelectInRect(View, pixelX(l0), pixelY(t0), false, pixelY(b0), pixelX(l0 + 10));
    EXPECT_EQ(SelectedFlags(), (std::vector<bool>{false, false, true}));
}

// The next end after the last is the first, the previous before the first is the last; -1 steps to
// the first or the last; with no free ends, or the power on, none is current.
TEST_F(TRollingStockSelectTest, NextAndPreviousFreeEndWrapAround)
{
    struct Case {
        int32_t From;
        bool Next;
        int32_t Expected;
    };
    const Case empty[] = {{-1, true, -1}, {2, true, -1}, {-1, false, -1}, {0, false, -1}};
    for (const Case &c : empty) {
        Stock.SetCurrentPoint(c.From);
        c.Next ? Stock.NextPoint() : Stock.PrevPoint();
        EXPECT_EQ(Stock.CurrentPoint, c.Expected) << "no trains, from " << c.From;
    }
    LayTrain(0, {{}, {}});
    LayTrain(200, {{}});
    const Case cases[] = {
        {-1, true, 0}, {0, true, 1}, {2, true, 3}, {3, true, 0}, {-1, false, 3},
        {0, false, 3}, {1, false, 0}, {3, false, 2}, {7, false, 3},
    };
    for (const Case &c : cases) {
        Stock.SetCurrentPoint(c.From);
        c.Next ? Stock.NextPoint() : Stock.PrevPoint();
        EXPECT_EQ(Stock.CurrentPoint, c.Expected) << (c.Next ? "next" : "previous") << " from " << c.From;
    }
    Mode.SetPower(true);
    for (const bool next : {true, false}) {
        Stock.SetCurrentPoint(1);
        next ? Stock.NextPoint() : Stock.PrevPoint();
        EXPECT_EQ(Stock.CurrentPoint, -1) << "power on";
    }
}

// Selecting all and inverting drop the current end, unselecting all keeps it; the count and the single
// selected car follow the flags.
TEST_F(TRollingStockSelectTest, SelectionOperationsAndTheSingleSelectedCar)
{
    LayTrain(0, {{}, {}});
    LayTrain(200, {{}});
    EXPECT_EQ(Stock.SelectedCarCount(), 0);
    EXPECT_EQ(Stock.SingleSelectedCar(), nullptr);

    Car(1, 0).SetSelected(true);
    EXPECT_EQ(Stock.SelectedCarCount(), 1);
    EXPECT_EQ(Stock.SingleSelectedCar(), &Car(1, 0));

    Stock.SetCurrentPoint(2);
    Stock.InvertSelection();
    EXPECT_EQ(SelectedFlags(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Stock.CurrentPoint, -1);
    EXPECT_EQ(Stock.SelectedCarCount(), 2);
    EXPECT_EQ(Stock.SingleSelectedCar(), nullptr);

    Stock.SetCurrentPoint(1);
    Stock.DeselectAll();
    EXPECT_EQ(Stock.CurrentPoint, 1);
    EXPECT_EQ(Stock.SelectedCarCount(), 0);

    Stock.SelectAll();
    EXPECT_EQ(Stock.CurrentPoint, -1);
    EXPECT_EQ(Stock.SelectedCarCount(), 3);
    Stock.SetCurrentPoint(0);
    Stock.InvertSelection();
    EXPECT_EQ(Stock.SelectedCarCount(), 0);
    EXPECT_EQ(Stock.CurrentPoint, -1);
}

// ---- the boxes ----

/** The shipped vehicles on their curves and three built cars: one whose outline group is turned forward
 *  about a point well ahead of it (reaching farther than its couplers) and carries a ring sector, one with an outline turned to stick out sideways,
 *  one without a frame. */
class TVehicleBoxesTest : public TRollingStockSelectTest {
protected:
    void LayScene()
    {
        Scene = std::make_unique<TShippedStockScene>();
        for (std::unique_ptr<TTrain> &train : Scene->Lone)
            Stock.AddTrain(std::move(train));
        for (std::unique_ptr<TTrain> &train : Scene->Trains)
            Stock.AddTrain(std::move(train));

        auto turned = MakeCar({.Length = 90, .MaxSpeed = 50});
        TRailAccessories &group = turned->Body->GetAccessoryGroup(0);
        group[0].Yaw = 150;
        group[0].Points[0] = TCoord{10, 70};
        TRailAccessory cab = OutlineRecord(QStringLiteral("Cab"), 20, 40);
        cab.Points[0] = TCoord{-30, 20};
        TRailAccessory lamp = OutlineRecord(QStringLiteral("Lamp"), 0, 0);
        lamp.Shape = asCircle;
        lamp.Points = {TCoord{15, -60}, TCoord{25, 8}, TCoord{0, 270}};
        turned->Body->AppendAccessory(cab, false);
        turned->Body->AppendAccessory(lamp, false);

        auto sideways = MakeCar({.Length = 80, .Bogies = true});
        TRailAccessory arm = OutlineRecord(QStringLiteral("Arm"), 8, 70);
        arm.Rotation = 100;
        sideways->Body->AppendAccessory(arm, false);

        std::vector<std::unique_ptr<TRailcar>> cars;
        cars.push_back(std::move(turned));
        cars.push_back(std::move(sideways));
        cars.push_back(MakeCar({.Frame = false, .CentreBogie = true}));
        LayBuilt(-300, std::move(cars), {1, -1, 1});
        Scene->Track.ClearMarks();
    }
    /** Calls `check` for every car of the collection. */
    void ForEachCar(const std::function<void(TRailcar &, const std::string &)> &check)
    {
        for (int32_t t = 0; t < Stock.TrainCount(); ++t)
            for (int32_t c = 0; c < Stock.GetTrain(t)->CarCount(); ++c) {
                TRailcar &car = Car(t, c);
                check(car, std::to_string(t) + "/" + std::to_string(c) + " " + car.PartNumber.toStdString());
            }
    }
    /** Checks that the box holds every outline of every part, the frame, the couplers' bases and tips
     *  and the square about each tip that picks a coupling, and that it reaches less than twice as far
     *  from joint 0 as the farthest of them. */
    void ExpectBoxesHoldEverything()
    {
        ForEachCar([&](TRailcar &car, const std::string &name) {
            SCOPED_TRACE(name);
            const TPlanBox &b = car.Bounds;
            ASSERT_FALSE(b.Empty());
            const TJunctionPoint &j0 = car.Body->Joints[0];
            double farthest = 0; // of everything checked, from joint 0
            auto expectInside = [&](double x, double y, const char *what) {
                EXPECT_TRUE(b.Left <= x && x <= b.Right && b.Top <= y && y <= b.Bottom)
                    << what << " at " << x << ", " << y;
                farthest = std::max(farthest, std::hypot(x - j0.X, y - j0.Y));
            };
            for (const TRail *part : {static_cast<const TRail *>(car.Body.get()), static_cast<const TRail *>(car.FrontBogie.Piece.get()),
                                      static_cast<const TRail *>(car.RearBogie.Piece.get()), static_cast<const TRail *>(car.CentreBogie.Piece.get()),
                                      static_cast<const TRail *>(car.FrontCoupler.get()), static_cast<const TRail *>(car.RearCoupler.get())}) {
                if (!part)
                    continue;
                for (const TJunctionPoint &j : part->Joints)
                    expectInside(j.X, j.Y, "a joint");
                for (int32_t g = 0; g < part->AccessoryGroupCount(); ++g) {
                    TCoordsArr outline;
                    part->GetAccessoryOutline(g, nullptr, outline);
                    for (const TCoords &polygon : outline)
                        for (const TCoord &p : polygon)
                            expectInside(p.X, p.Y, "an outline");
                }
            }
            for (const TCoord &p : TRollingStock::CarFrameOutline(car))
                expectInside(p.X, p.Y, "a frame corner");
            for (const TStraightRail *coupler : {car.FrontCoupler.get(), car.RearCoupler.get()}) {
                const TJunctionPoint &e = coupler->Joints[1];
                const double h = coupler->Length / 2;
                expectInside(e.X - h, e.Y - h, "a coupling square");
                expectInside(e.X + h, e.Y + h, "a coupling square");
            }
            EXPECT_LT(b.Right - b.Left, 4 * farthest) << "the box stays near the vehicle";
        });
    }
    /** For one car at a time: the hit tests give the same at pixels on its outlines, its coupling squares
     *  and on a ring two pixels outside its box (every other pixel), with its box and without it. An outline
     *  reaching out of the box crosses the ring. */
    void ExpectBoxesHideNoHit()
    {
        int64_t compared = 0;
        ForEachCar([&](TRailcar &car, const std::string &name) {
            SCOPED_TRACE(name);
            const TPlanBox box = car.Bounds;
            ASSERT_FALSE(box.Empty());
            std::vector<TPoint> pixels;
            const int32_t l = View.PlanToScreenX(box.Left), r = View.PlanToScreenX(box.Right);
            const int32_t t = View.PlanToScreenY(box.Top), b = View.PlanToScreenY(box.Bottom);
            for (int32_t x = l - 2; x <= r + 2; x += 2)
                for (int32_t y : {t - 2, b + 2})
                    pixels.push_back(TPoint{x, y});
            for (int32_t y = t - 2; y <= b + 2; y += 2)
                for (int32_t x : {l - 2, r + 2})
                    pixels.push_back(TPoint{x, y});
            TCoordsArr outline;
            for (int32_t g = 0; g < car.Body->AccessoryGroupCount(); ++g) {
                car.Body->GetAccessoryOutline(g, &View, outline);
                for (const TCoords &polygon : outline)
                    for (const TCoord &p : polygon)
                        for (int32_t dx = -2; dx <= 2; ++dx)
                            for (int32_t dy = -2; dy <= 2; ++dy)
                                pixels.push_back(TPoint{int32_t(p.X) + dx, int32_t(p.Y) + dy});
            }
            for (const TStraightRail *coupler : {car.FrontCoupler.get(), car.RearCoupler.get()}) {
                const TJunctionPoint &e = coupler->Joints[1];
                const double h = coupler->Length / 2;
                for (const double sx : {-h, h})
                    for (const double sy : {-h, h}) {
                        const TPoint corner = Px(e.X + sx, e.Y + sy);
                        for (int32_t d = -1; d <= 1; ++d)
                            pixels.push_back(TPoint{corner.X + d, corner.Y + d});
                    }
            }
            std::vector<std::array<TPick, 3>> without, with;
            for (std::vector<std::array<TPick, 3>> *results : {&without, &with}) {
                car.Bounds = results == &without ? TPlanBox{} : box;
                for (const TPoint &p : pixels)
                    results->push_back({CarAt(p, false), CarAt(p, true), CouplingAt(p)});
            }
            for (size_t i = 0; i < pixels.size(); ++i)
                ASSERT_EQ(with[i], without[i]) << "pixel " << pixels[i].X << ", " << pixels[i].Y;
            compared += int64_t(pixels.size());
        });
        EXPECT_GT(compared, 5000);
    }
    /** Bands about every car's frame, grown and cut by a mm on each side, select the same with the boxes
     *  and without. */
    void ExpectBoxesChangeNoBand()
    {
        std::vector<TPlanBox> boxes;
        ForEachCar([&](TRailcar &car, const std::string &) { boxes.push_back(car.Bounds); });
        std::vector<std::array<int32_t, 4>> bands;
        ForEachCar([&](TRailcar &car, const std::string &) {
            TPlanBox f;
            for (const TCoord &p : TRollingStock::CarFrameOutline(car))
                f.Add(p.X, p.Y);
            if (f.Empty())
                return;
            for (int32_t side = 0; side < 4; ++side)
                for (const double d : {-1.0, 1.0}) {
                    double e[4] = {std::floor(f.Left) - 1, std::floor(f.Top) - 1, std::ceil(f.Right) + 1,
                                   std::ceil(f.Bottom) + 1};
                    e[side] += side < 2 ? -d : d;
                    bands.push_back({int32_t((e[0] + View.OffsetX) * View.Zoom), int32_t((e[1] + View.OffsetY) * View.Zoom),
                                     int32_t((e[2] + View.OffsetX) * View.Zoom), int32_t((e[3] + View.OffsetY) * View.Zoom)});
                }
        });
        for (const std::array<int32_t, 4> &band : bands) {
            size_t k = 0;
            ForEachCar([&](TRailcar &car, const std::string &) { car.Bounds = boxes[k++]; });
            Stock.SelectInRect(View, band[0], band[1], false, band[3], band[2]);
            const std::vector<bool> withBoxes = SelectedFlags();
            ForEachCar([&](TRailcar &car, const std::string &) { car.Bounds = TPlanBox{}; });
            Stock.SelectInRect(View, band[0], band[1], false, band[3], band[2]);
            ASSERT_EQ(withBoxes, SelectedFlags()) << "band " << band[0] << ", " << band[1] << " to " << band[2] << ", " << band[3];
        }
        size_t k = 0;
        ForEachCar([&](TRailcar &car, const std::string &) { car.Bounds = boxes[k++]; });
    }

    std::unique_ptr<TShippedStockScene> Scene; // outlives the trains: TearDown frees them first
};

// Every placed vehicle keeps a box holding all that the hit, band, overlap and coupler tests look at,
// after laying, after a move along the track, and in the copies an undo step brings back.
TEST_F(TVehicleBoxesTest, BoxesHoldEverythingTheTestsLookAt)
{
    LayScene();
    View.Zoom = 1.5;
    View.OffsetX = 400;
    View.OffsetY = 500;
    {
        SCOPED_TRACE("as laid");
        ExpectBoxesHoldEverything();
    }
    Stock.ClearUndo();
    Stock.SaveUndo();
    const int32_t last = Stock.TrainCount() - 1;
    for (int32_t t = 0; t < Stock.TrainCount(); ++t) {
        Scene->Track.ClearMarks();
        Track.ClearMarks();
        Stock.GetTrain(t)->Move(t == last ? 250 : 35);
    }
    {
        SCOPED_TRACE("moved");
        ExpectBoxesHoldEverything();
        ExpectBoxesHideNoHit();
    }
    Stock.SaveUndo();
    Stock.Undo();
    {
        SCOPED_TRACE("brought back by undo");
        ExpectBoxesHoldEverything();
    }
}

// With the boxes the hit tests and the band find exactly what they find without them.
TEST_F(TVehicleBoxesTest, BoxesChangeNoHitAndNoBand)
{
    LayScene();
    for (const double zoom : {0.7, 2.5}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        View.Zoom = zoom;
        View.OffsetX = 400;
        View.OffsetY = 500;
        ExpectBoxesHideNoHit();
        ExpectBoxesChangeNoBand();
    }
}

} // namespace
