// The plan view of the real main window on generated plans of 1,000 and 20,000 pieces, opened as the
// open command opens a plan file: a drag of one piece and of a whole row of 100 selected pieces, a turn
// of the mouse wheel (zoom about the pointer) and a click on a scroll bar's arrow, each at the zoom
// that fits the plan and at zoom 1. Every step is timed from the event to the end of the paint it
// causes (the events it posts are run until the plan view has painted), as the user waits for it.
// Each case runs with the joint heights shown (as the plan opens, its pieces carrying heights) and with
// them switched off. Both plans are measured in the same run; the counters give the median per step of
// each, their ratio and the goal, and for the wheel and the scroll bar the share of steps that moved
// the view (at the fitting zoom the small plan fits the window: its scroll bar has nowhere to go).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "bench/bench_plans.h"
#include "editing/editor.h"
#include "foundation/settings_rec.h"
#include "layout/plan_envelope.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "mainwindow/ui/extension_modules.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/program_startup.h"

namespace WindowBench {

constexpr int WindowWidth = 1920;
constexpr int WindowHeight = 1080;
constexpr int SmallPlan = 1000;
constexpr int LargePlan = 20000;
// Timed steps per plan and case; the median of them is reported.
constexpr int Steps = 40;

enum class TAction { DragOne, DragRow, Wheel, Scroll };
enum class TZoom { Fit, One };

// The application object and a data folder of the bench's own (never the user's), made once.
QTemporaryDir &DataFolder()
{
    static QTemporaryDir folder;
    return folder;
}

void MakeApplication()
{
    static int argc = 1;
    static char name[] = "kavro_window_bench";
    static char *argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KAVROPLAN_DATA_DIR"))
        qputenv("KAVROPLAN_DATA_DIR", DataFolder().path().toUtf8());
    new QApplication(argc, argv);
}

// A generated plan saved once per size, for the window to open.
const QString &PlanFile(int pieces)
{
    static QTemporaryDir folder;
    static std::vector<std::pair<int, QString>> saved;
    for (const auto &[size, path] : saved)
        if (size == pieces)
            return path;
    const QString path = folder.filePath(QStringLiteral("plan%1.olph").arg(pieces));
    std::unique_ptr<TRailway> plan = BenchPlans::MakeLinkedPlan(pieces);
    plan->SetSaveStamp(QStringLiteral("#@bench"));
    SavePlanToFile(*plan, path, false);
    saved.emplace_back(pieces, path);
    return saved.back().second;
}

// The program's windows as start-up makes them, shown at the bench's size, with a count of the plan
// view's paints.
struct TSession {
    std::unique_ptr<TProgramWindows> Program;
    TForm_Main *Main = nullptr;
    TPlanViewWidget *Box = nullptr;
    int Paints = 0;

    TSession()
    {
        Program = CreateProgramWindows(ParseCommandLine({}), false, {});
        Main = Program->MainWindow.get();
        Main->resize(WindowWidth, WindowHeight);
        Main->show();
        Box = Main->PaintBox();
        QObject::connect(Box, &TPlanViewWidget::Painted, Box, [this] { ++Paints; });
        Settle();
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Runs the events one step posts until the plan view has painted; a step that asked for no paint
    // is painted once, so that each timed step ends with a painted view.
    double Timed(const std::function<void()> &step)
    {
        using TClock = std::chrono::steady_clock;
        const int before = Paints;
        const auto t0 = TClock::now();
        step();
        for (int i = 0; i < 20 && Paints == before; ++i)
            QApplication::processEvents();
        if (Paints == before)
            Box->repaint();
        return std::chrono::duration<double, std::milli>(TClock::now() - t0).count();
    }
    void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), Box->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(Box, &event);
    }
    void SendWheel(QPoint at, int angle)
    {
        QWheelEvent event(QPointF(at), Box->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Box, &event);
    }
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The middle row's first piece and the straight that is grabbed (the fifth piece of the row).
int32_t RowStart(const TRailway &plan)
{
    return (plan.RailCount() / BenchPlans::PiecesPerRow / 2) * BenchPlans::PiecesPerRow;
}

// The pixel nearest the plan point (at most three pixels away) where a press hits the piece; none where
// the piece is too thin on the screen to be hit.
std::optional<QPoint> PixelOnPiece(TForm_Main &main, int32_t piece, double x, double y)
{
    const TPoint middle = main.View().PlanToScreen(x, y);
    for (int reach = 0; reach <= 3; ++reach)
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                int32_t group = -1;
                if (main.Railway().RailAt(main.View(), middle.X + dx, middle.Y + dy, group) == piece)
                    return QPoint(middle.X + dx, middle.Y + dy);
            }
    return std::nullopt;
}

// Opens the plan of that size as the open command does, selects what is dragged and sets the zoom;
// returns the grabbed straight's middle in view pixels.
QPoint Prepare(TSession &session, int pieces, TAction action, TZoom zoom, bool heights)
{
    TForm_Main &main = *session.Main;
    main.LoadProject(PlanFile(pieces));
    TSession::Settle();
    // The plan's heights are shown once it is open; the display is switched as the user switches it.
    if (QAction *shown = main.Action(QStringLiteral("ShowTrackHeights1")); shown && shown->isChecked() != heights)
        shown->trigger();
    TRailway &plan = main.Railway();
    const int32_t first = RowStart(plan);
    const TRail &grabbed = plan.ReadRail(first + 4);
    const double gx = (grabbed.Joints[0].X + grabbed.Joints[1].X) / 2;
    const double gy = (grabbed.Joints[0].Y + grabbed.Joints[1].Y) / 2;
    if (action == TAction::DragOne)
        plan.SetRailSelected(first + 4, true);
    else if (action == TAction::DragRow)
        for (int32_t i = first; i < first + BenchPlans::PiecesPerRow && i < plan.RailCount(); ++i)
            plan.SetRailSelected(i, true);
    main.UpdateEditCommands();
    main.Action(QStringLiteral("ZoomToFit1_dntr_"))->trigger();
    if (zoom == TZoom::One) {
        // Zoom 1 through its command, then the scroll bars bring the grabbed piece to the middle.
        main.Action(QStringLiteral("ZoomDefault1"))->trigger();
        auto *horizontal = main.findChild<QScrollBar *>(QStringLiteral("HorzScrollBar"));
        auto *vertical = main.findChild<QScrollBar *>(QStringLiteral("VertScrollBar"));
        if (horizontal && vertical) {
            horizontal->setValue(int(gx - session.Box->width() / 2.0));
            vertical->setValue(int(gy - session.Box->height() / 2.0));
        }
    }
    main.PlanChanged();
    TSession::Settle();
    const TPoint middle = main.View().PlanToScreen(gx, gy);
    return PixelOnPiece(main, first + 4, gx, gy).value_or(QPoint(middle.X, middle.Y));
}

// The timed steps of one action on the plan as prepared; empty when the press did not grab the selection.
// `viewChanged` counts the steps after which the view shows another part or zoom (a plan that fits
// the window has nothing to scroll).
std::vector<double> RunSteps(TSession &session, TAction action, QPoint at, int expectedSelected, int &viewChanged)
{
    std::vector<double> times;
    viewChanged = 0;
    const auto timedViewStep = [&](const std::function<void()> &step) {
        const TPlanView before = session.Main->View();
        times.push_back(session.Timed(step));
        const TPlanView &after = session.Main->View();
        viewChanged += before.OffsetX != after.OffsetX || before.OffsetY != after.OffsetY || before.Zoom != after.Zoom;
    };
    TForm_Main &main = *session.Main;
    switch (action) {
    case TAction::DragOne:
    case TAction::DragRow: {
        // Where the piece is too thin to be hit (the fitting zoom of a large plan), the wheel zooms in
        // about it until a press hits it, and back out to the same zoom while the button is held.
        const int32_t piece = RowStart(main.Railway()) + 4;
        const TRail &grabbed = main.Railway().ReadRail(piece);
        const double gx = (grabbed.Joints[0].X + grabbed.Joints[1].X) / 2;
        const double gy = (grabbed.Joints[0].Y + grabbed.Joints[1].Y) / 2;
        int notches = 0;
        std::optional<QPoint> hit = PixelOnPiece(main, piece, gx, gy);
        for (; !hit && notches < 30; ++notches) {
            session.SendWheel(at, 120);
            hit = PixelOnPiece(main, piece, gx, gy);
        }
        if (!hit)
            return times;
        session.SendMouse(QEvent::MouseButtonPress, *hit, Qt::LeftButton);
        for (int i = 0; i < notches; ++i)
            session.SendWheel(*hit, -120);
        at = *hit;
        TSession::Settle();
        if (!main.PlanEditor().State.MoveMode || main.Railway().SelectedRailCount() != expectedSelected) {
            session.SendMouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
            return times;
        }
        // Down across the next rows (200 mm apart) and back, a few pixels per event.
        for (int step = 0; step < Steps; ++step) {
            const int phase = step % 40;
            const int dy = phase < 20 ? phase * 3 : (40 - phase) * 3;
            const QPoint to(at.x() + step % 7, at.y() + 2 + dy);
            times.push_back(session.Timed([&] { session.SendMouse(QEvent::MouseMove, to, Qt::LeftButton); }));
        }
        session.SendMouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
        TSession::Settle();
        break;
    }
    case TAction::Wheel:
        // In and out about the grabbed piece, so that the zoom stays where it was set.
        for (int step = 0; step < Steps; ++step) {
            timedViewStep([&] { session.SendWheel(at, step % 2 == 0 ? 120 : -120); });
        }
        break;
    case TAction::Scroll: {
        auto *bar = main.findChild<QScrollBar *>(QStringLiteral("VertScrollBar"));
        if (!bar)
            return times;
        // A click on the arrow one way, then the other.
        for (int step = 0; step < Steps; ++step)
            timedViewStep([&] {
                bar->triggerAction(step % 2 == 0 ? QAbstractSlider::SliderSingleStepAdd
                                                 : QAbstractSlider::SliderSingleStepSub);
            });
        break;
    }
    }
    return times;
}

// Arguments: the action, the zoom (0 fit, 1 zoom 1), the heights display (1 on, as the plan opens).
void BM_WindowPlanView(benchmark::State &state)
{
    MakeApplication();
    const auto action = TAction(state.range(0));
    const auto zoom = TZoom(state.range(1));
    const bool heights = state.range(2) != 0;
    // One window for every case, kept to the end of the process as the application object is.
    static TSession *session = new TSession();
    const int selected = action == TAction::DragOne ? 1 : action == TAction::DragRow ? BenchPlans::PiecesPerRow : 0;
    double small = 0, large = 0, smallZoom = 0, largeZoom = 0;
    int smallChanged = 0, largeChanged = 0;
    for (auto _ : state) {
        const QPoint smallAt = Prepare(*session, SmallPlan, action, zoom, heights);
        smallZoom = session->Main->View().Zoom;
        const std::vector<double> smallTimes = RunSteps(*session, action, smallAt, selected, smallChanged);
        const QPoint largeAt = Prepare(*session, LargePlan, action, zoom, heights);
        largeZoom = session->Main->View().Zoom;
        const std::vector<double> largeTimes = RunSteps(*session, action, largeAt, selected, largeChanged);
        if (smallTimes.empty() || largeTimes.empty()) {
            state.SkipWithError("the press did not grab the selection");
            return;
        }
        small = Median(smallTimes);
        large = Median(largeTimes);
        state.SetIterationTime(large / 1000);
    }
    const bool drag = action == TAction::DragOne || action == TAction::DragRow;
    // A drag step should show within a frame of 60 Hz, a wheel step within a frame of 30 Hz and a scroll
    // step within 50 ms; each at most three times what the same step takes on the small plan.
    const double goal = drag ? 16 : action == TAction::Wheel ? 1000.0 / 30 : 50;
    state.counters["ms_1k"] = small;
    state.counters["ms_20k"] = large;
    state.counters["ratio_20k_1k"] = small > 0 ? large / small : 0;
    state.counters["goal_ms"] = goal;
    state.counters["goal_ratio"] = 3;
    state.counters["zoom_1k"] = smallZoom;
    state.counters["zoom_20k"] = largeZoom;
    if (!drag) {
        // The share of the steps that moved or zoomed the view: a step that changes nothing paints only.
        state.counters["view_moved_1k"] = double(smallChanged) / Steps;
        state.counters["view_moved_20k"] = double(largeChanged) / Steps;
    }
    state.counters["goal_met"] = (large <= goal && (small > 0 && large / small <= 3)) ? 1 : 0;
    static const char *const Names[] = {"drag 1", "drag 100", "wheel zoom", "scroll"};
    state.SetLabel(std::string(Names[state.range(0)]) + (zoom == TZoom::Fit ? ", fit zoom" : ", zoom 1") +
                   (heights ? ", heights shown" : ""));
}

// At the fitting zoom a piece is a few pixels long and its joints' height labels cover it: a press there
// picks a height, so the drags at that zoom run with the heights display off.
void WindowCases(benchmark::internal::Benchmark *bench)
{
    for (const TAction action : {TAction::DragOne, TAction::DragRow, TAction::Wheel, TAction::Scroll})
        for (const TZoom zoom : {TZoom::Fit, TZoom::One})
            for (const int heights : {1, 0}) {
                const bool drag = action == TAction::DragOne || action == TAction::DragRow;
                if (drag && zoom == TZoom::Fit && heights)
                    continue;
                bench->Args({int(action), int(zoom), heights});
            }
}

BENCHMARK(WindowBench::BM_WindowPlanView)
    ->ArgNames({"action", "zoom", "heights"})
    ->Apply(WindowCases)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Opening a plan of 1,000 and of 20,000 pieces in the window as the open command does (read, fitted,
// painted: until the events the open posts have run), and then the fit command alone (until it
// returns; the paint it asks for is the paint the other cases time). The median of several repetitions
// of each, both sizes in the same run; the goals: opening grows no faster than the plan (20k ÷ 1k ≤ 20)
// and a fit of the large plan costs at most three fits of the small one. Beside them, the large file's
// envelope step alone (read the bytes, Base64, decipher in place, as the reader takes it) and the
// open's multiple of it.
void BM_OpenAndFit(benchmark::State &state)
{
    MakeApplication();
    static TSession *session = new TSession();
    constexpr int Repetitions = 5;
    using TClock = std::chrono::steady_clock;
    const auto since = [](TClock::time_point t0) {
        return std::chrono::duration<double, std::milli>(TClock::now() - t0).count();
    };
    double open[2] = {}, fit[2] = {}, envelope = 0;
    for (auto _ : state) {
        std::vector<double> opens[2], fits[2], envelopes;
        for (int r = 0; r < Repetitions; ++r) {
            {
                const auto t0 = TClock::now();
                QFile in(PlanFile(LargePlan));
                in.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
                QByteArray text = in.readAll();
                qsizetype start = 0;
                if (!DecipherPlanText(text, start, true))
                    state.SkipWithError("the plan file did not decipher");
                benchmark::DoNotOptimize(text.constData());
                envelopes.push_back(since(t0));
            }
            for (int size = 0; size < 2; ++size) {
                const QString &file = PlanFile(size == 0 ? SmallPlan : LargePlan);
                TForm_Main &main = *session->Main;
                opens[size].push_back(session->Timed([&] { main.LoadProject(file); }));
                TSession::Settle();
                QAction *fitCommand = main.Action(QStringLiteral("ZoomToFit1_dntr_"));
                const auto t0 = TClock::now();
                fitCommand->trigger();
                fits[size].push_back(since(t0));
                TSession::Settle();
            }
        }
        for (int size = 0; size < 2; ++size) {
            open[size] = Median(opens[size]);
            fit[size] = Median(fits[size]);
        }
        envelope = Median(envelopes);
        state.SetIterationTime(open[1] / 1000);
    }
    state.counters["open_ms_1k"] = open[0];
    state.counters["open_ms_20k"] = open[1];
    state.counters["open_ratio_20k_1k"] = open[0] > 0 ? open[1] / open[0] : 0;
    state.counters["open_goal_ratio"] = 20;
    state.counters["envelope_ms_20k"] = envelope;
    state.counters["open_per_envelope_20k"] = envelope > 0 ? open[1] / envelope : 0;
    state.counters["fit_ms_1k"] = fit[0];
    state.counters["fit_ms_20k"] = fit[1];
    state.counters["fit_ratio_20k_1k"] = fit[0] > 0 ? fit[1] / fit[0] : 0;
    state.counters["fit_goal_ratio"] = 3;
    state.counters["goal_met"] =
        (open[0] > 0 && open[1] / open[0] <= 20 && fit[0] > 0 && fit[1] / fit[0] <= 3) ? 1 : 0;
    state.SetLabel("open and fit, 20k pieces against 1k");
}

BENCHMARK(WindowBench::BM_OpenAndFit)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The main window's first show with 20 module files against none: the files are read on worker tasks, so
// the show should not wait for them. Timed from show() to the end of the events it posts (the first
// paint), the median of several windows each; the readers' own time until the last item is in the menu
// is reported beside it.
void BM_FirstShowWithModules(benchmark::State &state)
{
    MakeApplication();
    constexpr int Windows = 7;
    constexpr int ModuleCount = 20;
    QTemporaryDir none;
    QTemporaryDir twenty;
    for (int i = 0; i < ModuleCount; ++i) {
        QFile file(twenty.filePath(QStringLiteral("module%1.ext").arg(i)));
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write(QStringLiteral("<--DATA-->\r\n# Drelm Extension Module\r\nModID=1002\r\nModName=Bench%1\r\n"
                                  "<PreservedMenuItems>\r\nFile1\r\n</PreservedMenuItems>\r\n# Drelm PEM EOF\r\n")
                       .arg(i)
                       .toUtf8());
    }
    using TClock = std::chrono::steady_clock;
    // Shows one main window whose user modules are in `folder`; gives the show's time and the time until
    // every module was loaded (ms).
    const auto showOnce = [](const QString &folder) {
        std::unique_ptr<TProgramWindows> program = CreateProgramWindows(ParseCommandLine({}), false, {});
        TForm_Main &main = *program->MainWindow;
        main.resize(WindowWidth, WindowHeight);
        TExtensionModules &modules = ExtensionModules(main);
        modules.UserFolder = folder;
        modules.ShippedFolder = folder;
        const auto t0 = TClock::now();
        main.show();
        TSession::Settle();
        const double shown = std::chrono::duration<double, std::milli>(TClock::now() - t0).count();
        while (modules.Loading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double loaded = std::chrono::duration<double, std::milli>(TClock::now() - t0).count();
        return std::pair{shown, loaded};
    };
    double withNone = 0, withTwenty = 0, loadedTwenty = 0;
    for (auto _ : state) {
        std::vector<double> noneTimes, twentyTimes, loadTimes;
        for (int i = 0; i < Windows; ++i) {
            noneTimes.push_back(showOnce(none.path()).first);
            const auto [shown, loaded] = showOnce(twenty.path());
            twentyTimes.push_back(shown);
            loadTimes.push_back(loaded);
        }
        withNone = Median(noneTimes);
        withTwenty = Median(twentyTimes);
        loadedTwenty = Median(loadTimes);
        state.SetIterationTime(withTwenty / 1000);
    }
    state.counters["show_ms_none"] = withNone;
    state.counters["show_ms_20"] = withTwenty;
    state.counters["extra_ms_20"] = withTwenty - withNone;
    state.counters["all_loaded_ms_20"] = loadedTwenty;
    state.counters["goal_extra_ms"] = 50;
    state.counters["goal_met"] = withTwenty - withNone <= 50 ? 1 : 0;
    state.SetLabel("first show, 20 module files against none");
}

BENCHMARK(WindowBench::BM_FirstShowWithModules)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace WindowBench
