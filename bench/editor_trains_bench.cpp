// A vehicle drag in the train-running mode through the plan editor's move handler: a grabbed train of ten
// cars follows the pointer along its track on a plan of 5,000 pieces, once among 2,000 cars and once
// among 200. Each move places the train, searches the coupler contacts and tests the selection for
// overlaps. The goal is at most 16 ms a move with 2,000 cars and at most twice the time with 200.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_plans.h"
#include "editing/editor.h"
#include "editing/vehicle_tool.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "simulation/railcar.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "track/straight_rail.h"
#include "tests/editing/fake_editor_host.h"

namespace EditorTrainsBench {

constexpr int Pieces = 5000;
constexpr int CarsOfTrain = 10;
constexpr int DraggedRowPiece = 12; // a straight of each row where a train's first car stands

// A rectangle `width` wide and `length` long from the part's start.
TRailAccessory Outline(const QString &name, double length)
{
    TRailAccessory r;
    InitRailAccessory(r);
    r.Name = name;
    r.Enabled = 1;
    r.FillColour = 0x306090;
    r.Points = {{-15, 0}, {0, -length}, {30, 0}, {0, length}};
    return r;
}

std::unique_ptr<TRailcar> Car(const TJoinLimits &limits)
{
    const double length = 100;
    auto car = std::make_unique<TRailcar>(QStringLiteral("Wagon"), QStringLiteral("0815"), length);
    TRailcarParams &p = car->Params;
    p.Scale = 87;
    p.ModelLength = length;
    p.ModelGauge = 16.5;
    p.PrototypeGauge = 1435;
    p.FrontGapParam = 1;
    p.RearGapParam = 1;
    p.FrameIndex = 1;
    p.WheelsetCount = 4;
    car->Body->AddAccessoryGroup(Outline(QStringLiteral("Body"), length), false);
    car->Body->AppendAccessory(Outline(QStringLiteral("<FRM>"), length), false);
    car->CreateCoupler(false);
    car->CreateCoupler(true);
    car->ClearAccessoryTexts();
    car->JoinLimits = limits;
    return car;
}

// One setting of the drag: the plan, its trains (one per row at its twelfth piece, then more per row
// until `cars` cars stand), the editor in the mode and the first train grabbed.
struct TDragScene {
    TRunMode Mode;
    std::unique_ptr<TRailway> Plan = BenchPlans::MakeLinkedPlan(Pieces);
    TTrainRunning Trains{*Plan, Mode};
    TPlanView View;
    TRecordingEditorHost Host;
    TEditor Editor{*Plan, View, Host, Mode};
    TPoint Along[2]; // the pointer's two ends on the straight the grabbed train stands on

    bool Lay(int cars)
    {
        Mode.Enter();
        Editor.SetTrains(&Trains);
        View.OffsetX = 20;
        View.OffsetY = 60;
        const int rows = Pieces / BenchPlans::PiecesPerRow;
        const int trains = cars / CarsOfTrain;
        for (int t = 0; t < trains; ++t) {
            const int row = t % rows, slot = t / rows;
            TRail *piece = Plan->GetRail(row * BenchPlans::PiecesPerRow + DraggedRowPiece + 24 * slot);
            auto train = std::make_unique<TTrain>(QString(), QString());
            for (int c = 0; c < CarsOfTrain; ++c)
                train->AddCar(Car(Plan->JoinLimits()), 1);
            if (!train->GetCar(0)->PlaceOnRail(piece, 0, 20, false) || !train->Compute())
                return false;
            Trains.Stock.AddTrain(std::move(train));
        }
        Trains.Stock.ClearUndo();
        Trains.Stock.SaveUndo();
        const TRail &straight = Plan->ReadRail(DraggedRowPiece);
        for (int k = 0; k < 2; ++k) {
            TJunctionPoint at;
            straight.GetDataAt(0, at, k == 0 ? 30 : 200);
            Along[k] = View.PlanToScreen(at.X, at.Y);
        }
        TTrain *grabbed = Trains.Stock.GetTrain(0);
        grabbed->SelectAll();
        const TCoord centre = grabbed->GetCar(0)->GetCentre();
        const TPoint press = View.PlanToScreen(centre.X, centre.Y);
        Editor.MouseDown(TMouseButton::Left, TShift::Ctrl, press.X, press.Y);
        const TVehicleTool *vehicles = Editor.FindTool<TVehicleTool>();
        return vehicles && vehicles->Dragging;
    }

    // The pointer's position at step `k`: forth and back along the straight, a few pixels per event.
    TPoint Pointer(int k) const
    {
        const int phase = k % 40;
        const double f = (phase < 20 ? phase : 40 - phase) / 20.0;
        return TPoint{Along[0].X + DRound((Along[1].X - Along[0].X) * f), Along[0].Y + DRound((Along[1].Y - Along[0].Y) * f)};
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Each iteration moves the pointer once in each scene. Counters: the median milliseconds of a move with
// 2,000 and with 200 cars, their ratio, the contacts seen and the share of moves whose drop would stand.
void BM_VehicleDragMove(benchmark::State &state)
{
    using TClock = std::chrono::steady_clock;
    ResetSettings();
    ResetPlanPreferences();
    TDragScene many, few;
    if (!many.Lay(2000) || !few.Lay(200)) {
        state.SkipWithError("the trains could not be laid or the press did not grab the train");
        return;
    }
    std::vector<double> manyTimes, fewTimes;
    int step = 0;
    int64_t contacts = 0, placed = 0;
    for (auto _ : state) {
        const TPoint p = many.Pointer(++step);
        TClock::time_point start = TClock::now();
        benchmark::DoNotOptimize(many.Editor.MouseMove(0, p.X, p.Y).SelectionMoved);
        const double m = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
        start = TClock::now();
        benchmark::DoNotOptimize(few.Editor.MouseMove(0, p.X, p.Y).SelectionMoved);
        const double f = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
        contacts += int64_t(many.Editor.State.SnapPairs.size() / 2);
        placed += many.Editor.State.ScreenCursor == TEditorCursor::Default;
        manyTimes.push_back(m);
        fewTimes.push_back(f);
        state.SetIterationTime((m + f) / 1000);
    }
    many.Editor.Escape();
    few.Editor.Escape();
    const double m = Median(manyTimes), f = Median(fewTimes);
    state.counters["ms_move_2000_cars"] = m;
    state.counters["ms_move_200_cars"] = f;
    state.counters["ratio_2000_over_200"] = f > 0 ? m / f : 0;
    state.counters["contacts_per_move"] = step ? double(contacts) / step : 0;
    state.counters["share_placed_on_track"] = step ? double(placed) / step : 0;
}

BENCHMARK(BM_VehicleDragMove)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace EditorTrainsBench
