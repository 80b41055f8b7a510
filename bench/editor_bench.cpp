// Dragging a selection of 100 linked pieces (one whole row) across a generated plan of 1,000, 5,000 and
// 20,000 pieces through the plan editor, as the plan view does it: each mouse move runs the editor (the
// selection moves, the snap candidates are searched) and repaints the view from its kept settled picture
// plus the moving part. The drag passes over other rows' free ends, so the snap search finds pairs.
// Prints the time per mouse move of the editor and of the repaint.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <QGuiApplication>
#include <QImage>

#include "bench/gui_application.h"
#include "bench/bench_editor_host.h"
#include "bench_plans.h"
#include "editing/editor.h"
#include "foundation/settings_rec.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "mainwindow/plan_paint.h"
#include "mainwindow/plan_picture.h"

namespace EditorBench {

constexpr int PictureWidth = 1920;
constexpr int PictureHeight = 1080;

using BenchGui::MakeGuiApplication;

// Arguments: pieces, zoom in thousandths of a pixel per millimetre.
void BM_DragSelection(benchmark::State &state)
{
    MakeGuiApplication();
    ResetSettings();
    Settings.ShowSleepers = true;
    Settings.ShowRoadbed = true;
    Settings.ShowGrid = false;
    const int pieces = int(state.range(0));
    std::unique_ptr<TRailway> plan = BenchPlans::MakeLinkedPlan(pieces);
    plan->SetDrawFlags(GetDrawFlags(Settings));
    TPlanEdit(*plan).Commit(QStringLiteral("Plan"));
    TNoiseBitmaps noise;
    MakeNoiseBitmaps(noise);

    // The row in the middle of the plan is selected and dragged; the view shows it in its middle.
    const int32_t first = (plan->RailCount() / BenchPlans::PiecesPerRow / 2) * BenchPlans::PiecesPerRow;
    for (int32_t i = first; i < first + BenchPlans::PiecesPerRow && i < plan->RailCount(); ++i)
        plan->SetRailSelected(i, true);
    const TRail &grabbed = plan->ReadRail(first + 4); // a straight
    const double gx = (grabbed.Joints[0].X + grabbed.Joints[1].X) / 2;
    const double gy = (grabbed.Joints[0].Y + grabbed.Joints[1].Y) / 2;
    TPlanView view;
    view.Zoom = double(state.range(1)) / 1000;
    view.OffsetX = int32_t(PictureWidth / 2 / view.Zoom - gx);
    view.OffsetY = int32_t(PictureHeight / 2 / view.Zoom - gy);
    view.Brushes = noise.Brushes();
    view.LibrarySleeperWidth = 30;

    BenchEditor::TNoWindowEditorHost host;
    TEditor editor(*plan, view, host);
    const TPoint press = view.PlanToScreen(gx, gy);
    editor.MouseDown(TMouseButton::Left, 0, press.X, press.Y);
    if (!editor.State.MoveMode) {
        state.SkipWithError("the press did not grab the selection");
        return;
    }
    QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
    TCachedPlanPicture cache;
    TPlanPaintState paint;
    paint.Draw.SnapPairs = &editor.State.SnapPairs;
    editor.MouseMove(0, press.X, press.Y + 1);
    cache.Paint(picture, view, *plan, paint);

    using TClock = std::chrono::steady_clock;
    double editorSeconds = 0, paintSeconds = 0;
    int64_t moves = 0, pairsSeen = 0;
    int step = 0;
    for (auto _ : state) {
        // Down across the next rows (200 mm apart) and back, a few pixels per event.
        const int phase = step++ % 400;
        const int dy = phase < 200 ? phase * 3 : (400 - phase) * 3;
        const auto t0 = TClock::now();
        const TEditorResult result = editor.MouseMove(0, press.X + (phase % 7), press.Y + dy);
        const auto t1 = TClock::now();
        paint.Draw.SnapPairIndex = editor.State.SnapPairIndex;
        benchmark::DoNotOptimize(cache.Paint(picture, view, *plan, paint));
        const auto t2 = TClock::now();
        benchmark::DoNotOptimize(result.SelectionMoved);
        editorSeconds += std::chrono::duration<double>(t1 - t0).count();
        paintSeconds += std::chrono::duration<double>(t2 - t1).count();
        pairsSeen += int64_t(editor.State.SnapPairs.size() / 2);
        ++moves;
    }
    editor.MouseUp(TMouseButton::Left, 0, press.X, press.Y);
    state.counters["editor_ms_per_move"] = moves ? 1000 * editorSeconds / double(moves) : 0;
    state.counters["repaint_ms_per_move"] = moves ? 1000 * paintSeconds / double(moves) : 0;
    state.counters["snap_pairs_per_move"] = moves ? double(pairsSeen) / double(moves) : 0;
}

} // namespace EditorBench

BENCHMARK(EditorBench::BM_DragSelection)
    ->ArgNames({"pieces", "zoom_milli"})
    ->Args({1000, 100})
    ->Args({5000, 100})
    ->Args({20000, 100})
    ->Args({20000, 500})
    ->Unit(benchmark::kMillisecond);
