// Plan view painting on generated linked plans of 700 and 20,000 pieces (straights, S-bends of curves and
// turnouts) into a 1920 × 1080 picture: at the zoom that fits the plan and at zoom 1, with sleepers and
// roadbed on, with and without the detail rule, and the repaint after one selected piece moved with the
// settled picture kept. The detail-rule runs count the pixels that differ from the full drawing and give
// their time as a share of the last full drawing's time in the same run. Every
// picture is saved into the working folder, so that a change of the drawing code can be checked against it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "bench/gui_application.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "mainwindow/plan_paint.h"
#include "mainwindow/plan_picture.h"
#include "platform/painter_canvas.h"
#include "switchwork/straight_arrow_rail.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace PlanPaintBench {

constexpr int PictureWidth = 1920;
constexpr int PictureHeight = 1080;

TRailMetrics BenchMetrics()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.Scale = 87;
    m.SleeperWidth = 30;
    m.SleeperDepth = 2.5;
    m.SleeperHeight = 1.5;
    m.RailWidth = 1;
    m.ScaleName = QStringLiteral("H0");
    m.Producer = QStringLiteral("Bench");
    return m;
}

// The joint of a piece that leaves it in the travel direction (the straight end of a turnout).
TJunctionPoint ExitJoint(const TRail &piece, double travel)
{
    TJunctionPoint best = piece.Joints.back();
    double bestTurn = 360;
    for (size_t k = 1; k < piece.Joints.size(); ++k) {
        const double turn = std::abs(std::remainder(piece.Joints[k].Direction - travel, 360.0));
        if (turn < bestTurn) {
            bestTurn = turn;
            best = piece.Joints[k];
        }
    }
    best.Owner = nullptr;
    best.Neighbour = nullptr;
    return best;
}

// Rows 250 mm apart with about 3.4 times as many pieces per row as rows, so that the plan has the
// picture's shape; each row runs straight, left curve, right curve, turnout, each piece placed on the end
// of the one before.
std::unique_ptr<TRailway> MakePlan(int pieces)
{
    const TRailMetrics metrics = BenchMetrics();
    const int rows = std::max(1, int(std::lround(std::sqrt(pieces / 3.4))));
    const int perRow = (pieces + rows - 1) / rows;
    std::vector<std::unique_ptr<TRail>> list;
    for (int row = 0; row < rows; ++row) {
        TJunctionPoint at;
        at.Y = row * 250.0;
        for (int i = 0; i < perRow && int(list.size()) < pieces; ++i) {
            std::unique_ptr<TRail> piece;
            switch (i % 4) {
            case 1:
                piece = std::make_unique<TCurvedRail>("R1", "2", metrics, at, 360, 15, 0, false);
                break;
            case 2:
                piece = std::make_unique<TCurvedRail>("R1", "3", metrics, at, 360, 15, 1, false);
                break;
            case 3:
                piece = std::make_unique<TStraightArrowRail>("W", "5", metrics, at, 2, 188.3, 437.5, 15, 0, 0,
                                                             uint8_t(row % 2), false);
                break;
            default:
                piece = std::make_unique<TStraightRail>("G1", "1", metrics, at, 100, false);
            }
            const double travel = at.Direction;
            at = ExitJoint(*piece, travel);
            list.push_back(std::move(piece));
        }
    }
    auto plan = std::make_unique<TRailway>();
    plan->AppendRails(std::move(list));
    plan->ReconnectAll(false);
    return plan;
}

// The view that fits the plan into the picture, or zoom 1 at the plan's top-left corner.
TPlanView MakeView(const TRailway &plan, bool fit, const TNoiseBitmaps &noise, bool detailRule)
{
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    plan.GetExtents(minX, maxX, minY, maxY, true, false);
    TPlanView view;
    view.Zoom = fit ? std::min(PictureWidth / double(maxX - minX), PictureHeight / double(maxY - minY)) : 1.0;
    view.OffsetX = -int32_t(std::floor(minX));
    view.OffsetY = -int32_t(std::floor(minY));
    view.Brushes = noise.Brushes();
    view.LibrarySleeperWidth = 30;
    view.DetailRule = detailRule;
    return view;
}

struct TBenchPlans {
    std::map<int, std::unique_ptr<TRailway>> Plans;
    std::map<int, QImage> FullDetail; // the fit-zoom picture without the detail rule
    std::map<int, double> FullMs;     // its time per paint
    TNoiseBitmaps Noise;

    TBenchPlans() { MakeNoiseBitmaps(Noise); }
    TRailway &Plan(int pieces)
    {
        auto &plan = Plans[pieces];
        if (!plan)
            plan = MakePlan(pieces);
        return *plan;
    }
};

TBenchPlans &Plans()
{
    // Text measuring needs a GUI application.
    BenchGui::MakeGuiApplication();
    static TBenchPlans plans;
    return plans;
}

void UseSettings()
{
    ResetSettings();
    Settings.ShowSleepers = true;
    Settings.ShowRoadbed = true;
    Settings.ShowGrid = false;
}

void Paint(QImage &picture, const TRailway &plan, const TPlanView &view)
{
    TPainterCanvas canvas(&picture);
    PaintPlanView(canvas, view, plan, TPlanPaintState{}, picture.width(), picture.height());
}

double DifferingShare(const QImage &a, const QImage &b)
{
    int64_t differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differing += (pa[x] & 0xFFFFFF) != (pb[x] & 0xFFFFFF);
    }
    return double(differing) / (double(a.width()) * a.height());
}

// Arguments: pieces, fit zoom (1) or zoom 1 (0), detail rule on (1) or off (0).
void BM_PaintPlan(benchmark::State &state)
{
    UseSettings();
    const int pieces = int(state.range(0));
    const bool fit = state.range(1) != 0;
    const bool detail = state.range(2) != 0;
    TRailway &plan = Plans().Plan(pieces);
    plan.SetDrawFlags(GetDrawFlags(Settings));
    const TPlanView view = MakeView(plan, fit, Plans().Noise, detail);
    QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Paint(picture, plan, view);
        benchmark::DoNotOptimize(picture.constBits());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count()
                      / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["zoom"] = view.Zoom;
    if (!fit)
        picture.save(QStringLiteral("plan_paint_%1_zoom1.png").arg(pieces));
    if (fit) {
        QImage &full = Plans().FullDetail[pieces];
        if (!detail) {
            full = picture;
            Plans().FullMs[pieces] = ms;
            picture.save(QStringLiteral("plan_paint_%1_full.png").arg(pieces));
        } else {
            picture.save(QStringLiteral("plan_paint_%1_detail_rule.png").arg(pieces));
            if (!full.isNull())
                state.counters["differing_pixels_pct"] = 100.0 * DifferingShare(picture, full);
            if (const auto f = Plans().FullMs.find(pieces); f != Plans().FullMs.end() && f->second > 0)
                state.counters["share_of_full_time"] = ms / f->second;
        }
    }
}

// A repaint after one selected piece moved: the settled picture is kept, only the moving part is drawn.
void BM_RepaintAfterMove(benchmark::State &state)
{
    UseSettings();
    const int pieces = int(state.range(0));
    TRailway &plan = Plans().Plan(pieces);
    plan.SetDrawFlags(GetDrawFlags(Settings));
    const int32_t index = plan.RailCount() / 2;
    plan.SetRailSelected(index, true);
    const TPlanView view = MakeView(plan, true, Plans().Noise, true);
    QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
    TCachedPlanPicture cache;
    cache.Paint(picture, view, plan, TPlanPaintState{});
    float step = 5;
    for (auto _ : state) {
        plan.GetRail(index)->MoveBy(step, 0);
        step = -step;
        benchmark::DoNotOptimize(cache.Paint(picture, view, plan, TPlanPaintState{}));
    }
    plan.SetRailSelected(index, false);
}

} // namespace PlanPaintBench

BENCHMARK(PlanPaintBench::BM_PaintPlan)
    ->ArgNames({"pieces", "fit", "detail"})
    ->Args({700, 1, 0})
    ->Args({700, 1, 1})
    ->Args({700, 0, 1})
    ->Args({20000, 1, 0})
    ->Args({20000, 1, 1})
    ->Args({20000, 0, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PlanPaintBench::BM_RepaintAfterMove)->ArgNames({"pieces"})->Arg(700)->Arg(20000)->Unit(benchmark::kMillisecond);
