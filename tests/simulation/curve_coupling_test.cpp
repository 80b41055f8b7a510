/** @file curve_coupling_test.cpp Placing a shipped vehicle at the free coupler end of a train that stands
 *  on a curve: the vehicles that stand coupled round the curve may be placed there, at either end of the
 *  train, and a vehicle dragged there is coupled, while a vehicle that would stand on another train or on
 *  its own train's far end is still refused. */
#include <memory>

#include <gtest/gtest.h>

#include "foundation/translation.h"
#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/car_collisions.h"
#include "simulation/train_run.h"
#include "simulation/train_running.h"
#include "simulation/vehicle_placement.h"
#include "tests/simulation/recording_run_hooks.h"
#include "tests/simulation/shipped_stock_scene.h"
#include "tests/simulation/stock_fixture.h"

namespace {

using namespace StockTest;

// Placing asks nothing of the windows here: no inversed placement, no scale question.
struct TQuietPlacementHost : IVehiclePlacementHost {
    int32_t AskScale(const QStringList &) override { return -1; }
    bool InversedPlacement() const override { return false; }
    void ClearHeightTarget() override {}
    void RebuildLocoButtons() override {}
    void SetStatusText(const QString &, int32_t) override {}
    void UpdateEditCommands() override {}
    void RepaintPlan() override {}
};

class TCurveCouplingTest : public TStockTest {
protected:
    void SetUp() override
    {
        TStockTest::SetUp();
        Mode.Enter();
        ASSERT_FALSE(Shipped.Read.Vehicles.empty()) << "the build puts the shipped rolling stock beside the program";
    }

    // Lays a closed circle of twelve 30-degree curves of the radius, centred on the origin, as the plan.
    void LayCircle(double radius)
    {
        Plan.Clear();
        TJunctionPoint start = J(0, -radius, 0);
        for (int i = 0; i < 12; ++i) {
            auto curve = std::make_unique<TCurvedRail>(QStringLiteral("C"), QString(), H0(), start, radius, 30, 0, i > 0);
            start = TTrack::Leaving(curve.get(), 1);
            Plan.AddRail(std::move(curve));
        }
        Plan.ReconnectAll(false);
    }
    void SelectOnly(int32_t piece)
    {
        Plan.DeselectAll();
        if (piece >= 0)
            Plan.SetRailSelected(piece, true);
    }
    // Clicks the vehicle button of the shipped item with that part number.
    bool Place(const char *partNumber)
    {
        const int32_t index = Shipped.IndexOf(QString::fromLatin1(partNumber));
        EXPECT_GE(index, 0) << partNumber;
        return PlaceVehicle(Trains, &Shipped.Item(size_t(index)), Host);
    }
    QString LastMessage() const { return Boxes.Shown.empty() ? QString() : Boxes.Shown.back().Message; }

    TShippedStock Shipped;
    TRunMode Mode;
    TRailway Plan;
    TTrainRunning Trains{Plan, Mode};
    TQuietPlacementHost Host;
};

// Two coupled vehicles on a curve swing their inner buffer corners into each other, as they do when the
// train runs round it: a vehicle coupled at a free end of a train on an R1 or R2 circle stands, at the
// last vehicle's end as at the first vehicle's.
TEST_F(TCurveCouplingTest, AVehicleCouplesAtAFreeEndOnACurve)
{
    struct Case {
        const char *What;
        double Radius;
        const char *First;  // put on the selected curve
        const char *Second; // coupled at the free end
        int32_t End;        // 0: before the first vehicle, 1: after the last
    };
    const Case cases[] = {
        {"R1: a van behind a lone diesel", 360, "KV-D120", "KV-G10", 1},
        {"R1: a van in front of a lone diesel", 360, "KV-D120", "KV-G10", 0},
        {"R1: a coach behind a tank locomotive", 360, "KV-T60", "KV-A26", 1},
        {"R2: a diesel at a van's free end", 421.88, "KV-G10", "KV-D120", 1},
        {"R2: a diesel in front of a van", 421.88, "KV-G10", "KV-D120", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Trains.Stock.Clear();
        Trains.Stock.ClearUndo();
        Trains.Stock.SaveUndo();
        Trains.Stock.SetCurrentPoint(-1);
        LayCircle(c.Radius);
        Boxes.Shown.clear();
        SelectOnly(3);
        ASSERT_TRUE(Place(c.First)) << LastMessage().toStdString();
        Trains.Stock.SetCurrentPoint(c.End);
        EXPECT_TRUE(Place(c.Second)) << LastMessage().toStdString();
        EXPECT_TRUE(Boxes.Shown.empty()) << LastMessage().toStdString();
        ASSERT_EQ(Trains.Stock.TrainCount(), 1);
        const TTrain &train = *Trains.Stock.GetTrain(0);
        ASSERT_EQ(train.CarCount(), 2);
        EXPECT_EQ(train.GetCar(c.End == 0 ? 0 : 1)->PartNumber, QString::fromLatin1(c.Second));
        // The two stand coupled on the curve: their outlines do touch, which the coupling allows.
        EXPECT_TRUE(CarsOverlap(*train.GetCar(0), *train.GetCar(1))) << "the case shows the curve's overlap";
    }
}

// A vehicle coupled at a free end that would stand on a vehicle of another train is still refused, and
// a train that grows round a small circle is refused when its new vehicle would reach its own first one.
TEST_F(TCurveCouplingTest, AVehicleOnAnotherTrainOrItsOwnFarEndIsStillRefused)
{
    // The diesel (188 mm over buffers) in the middle of the fourth curve (188 mm long), a brake van on
    // each curve beside it: 42 mm are left at either end of the diesel, too little for the van (115 mm).
    LayCircle(360);
    for (const auto &[piece, part] : {std::pair{3, "KV-D120"}, std::pair{2, "KV-P9"}, std::pair{4, "KV-P9"}}) {
        SelectOnly(piece);
        ASSERT_TRUE(Place(part)) << LastMessage().toStdString();
    }
    for (const int32_t end : {0, 1}) {
        SCOPED_TRACE(end);
        Boxes.Shown.clear();
        const int32_t steps = Trains.Stock.UndoCount();
        Trains.Stock.SetCurrentPoint(end);
        EXPECT_FALSE(Place("KV-G10"));
        EXPECT_EQ(LastMessage(), VehicleRefusalText(RefusalCollision));
        EXPECT_EQ(Trains.Stock.GetTrain(0)->CarCount(), 1) << "the refused van is taken away";
        EXPECT_EQ(Trains.Stock.UndoCount(), steps);
    }

    // Coaches (303 mm over buffers) coupled one behind the other round the R1 circle (2262 mm): the
    // eighth would stand on the first.
    Trains.Stock.Clear();
    Trains.Stock.SetCurrentPoint(-1);
    SelectOnly(0);
    ASSERT_TRUE(Place("KV-A26"));
    int32_t placed = 1;
    Boxes.Shown.clear();
    while (placed < 12 && Place("KV-A26"))
        ++placed;
    EXPECT_EQ(placed, 7);
    EXPECT_EQ(LastMessage(), VehicleRefusalText(RefusalCollision));
}

// A van dragged to the diesel's free end on the R1 circle is coupled there: the moved (selected) van and
// the diesel it was coupled to reach into each other as coupled vehicles do on the curve, which is no
// overlap that refuses the drop; a selected van that stands on the diesel without being coupled is one.
TEST_F(TCurveCouplingTest, CarsCoupledByADragOnACurveDoNotCountAsOverlapping)
{
    LayCircle(360);
    for (const auto &[piece, part] : {std::pair{3, "KV-D120"}, std::pair{8, "KV-G10"}}) {
        SelectOnly(piece);
        ASSERT_TRUE(Place(part)) << LastMessage().toStdString();
    }
    TTrain &diesel = *Trains.Stock.GetTrain(0);
    TTrain &van = *Trains.Stock.GetTrain(1);
    van.SelectAll();
    diesel.Couple(van, true, false, false);
    ASSERT_TRUE(diesel.Compute());
    Trains.Stock.DeleteTrain(1);
    ASSERT_EQ(diesel.CarCount(), 2);
    ASSERT_TRUE(CarsOverlap(*diesel.GetCar(0), *diesel.GetCar(1))) << "the curve makes their outlines meet";
    EXPECT_FALSE(CarsCollide(*diesel.GetCar(0), *diesel.GetCar(1)));
    EXPECT_FALSE(Trains.Stock.SelectionOverlaps());

    // The same van as a train of its own on the diesel.
    std::unique_ptr<TTrain> copy = diesel.CreateCopy();
    copy->DeleteCar(0);
    copy->LeadCar = 0;
    ASSERT_TRUE(copy->Compute());
    copy->SelectAll();
    Trains.Stock.DeselectAll();
    Trains.Stock.AddTrain(std::move(copy));
    EXPECT_TRUE(CarsCollide(*Trains.Stock.GetTrain(1)->GetCar(0), *diesel.GetCar(0)));
    EXPECT_TRUE(Trains.Stock.SelectionOverlaps());
}

// A train uncoupled on a curve parts where its two vehicles reached into each other: the locomotive that
// drives away from the van it left runs off, and is no crash; only a move towards a vehicle can hit it.
TEST_F(TCurveCouplingTest, ALocomotiveDrivenAwayFromTheVanItLeftOnACurveRunsOff)
{
    bool droveAway = false;
    for (const int32_t direction : {1, -1}) {
        SCOPED_TRACE(direction);
        Trains.Stock.Clear();
        Trains.Stock.SetCurrentPoint(-1);
        LayCircle(360);
        SelectOnly(3);
        ASSERT_TRUE(Place("KV-D120"));
        Trains.Stock.SetCurrentPoint(1);
        ASSERT_TRUE(Place("KV-G10")) << LastMessage().toStdString();
        ASSERT_EQ(Trains.Stock.TrainCount(), 1);
        ASSERT_NE(Trains.Stock.SplitTrain(0, 0), nullptr);
        ASSERT_EQ(Trains.Stock.TrainCount(), 2);
        TTrain &diesel = *Trains.Stock.GetTrain(0);
        const TRailcar &van = *Trains.Stock.GetTrain(1)->GetCar(0);
        ASSERT_TRUE(CarsOverlap(*diesel.GetCar(0), van)) << "the parted vehicles still reach into each other";
        const double before = CoordDistance(diesel.GetCar(0)->GetCentre(), van.GetCentre());

        Settings.Gravity = false;
        TRecordingSoundManager sound;
        TRecordingRunHooks hooks;
        TTrainRun run(Plan, Trains.Stock, Settings, sound, hooks);
        run.FrameRate = 50;
        diesel.Direction = direction;
        diesel.TargetSpeed = 100;
        for (int frame = 0; frame < 25; ++frame)
            run.RunFrame();
        const TTrain &moved = *Trains.Stock.GetTrain(0);
        const double after = CoordDistance(moved.GetCar(0)->GetCentre(), Trains.Stock.GetTrain(1)->GetCar(0)->GetCentre());
        if (after > before + 20) {
            droveAway = true;
            EXPECT_FALSE(moved.Crashed);
        }
    }
    EXPECT_TRUE(droveAway) << "one direction takes the diesel away from the van";
}

} // namespace
