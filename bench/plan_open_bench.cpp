// Opening plan files whose size or shape once made opening slow or memory-hungry, each against reading
// and deciphering the same file in the same run: 20,000 straights laid at one spot (no placement
// lines), a baseboard of 100,000 corners each given twice, and plans of about 100 MB that are one
// flexible piece's line with far more section fields than it counts, one accessory with a long hint,
// and check-value lines only. Per plan: the time of opening it into a fresh plan as the open command
// does (read, decipher, read the lines, relink), the time of the envelope step alone (read the bytes,
// Base64, decipher in place, as the reader takes it), their ratio, and the heap's peak while opening,
// also as a share of the file's size. Times are CPU time of this thread, medians over the rounds.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "layout/plan_envelope.h"
#include "layout/plan_file_state.h"
#include "layout/plan_reader.h"
#include "layout/railway.h"
#include "bench/heap_count.h"

// The heap's peak while a plan opens is counted by the allocator hooks of heap_count.cpp.

namespace PlanOpenBench {

using namespace HeapCount;

constexpr qsizetype LargeFileBytes = qsizetype(100) << 20;
// The plain text that enciphers and encodes to about LargeFileBytes (Base64 adds a third).
constexpr qsizetype LargePlainBytes = LargeFileBytes / 4 * 3;

const QByteArray Head = QByteArrayLiteral("#@bench\r\nV=2.0.2\r\n\r\n");
const QByteArray Tail = QByteArrayLiteral("TLES=1\r\n\r\n# CS=0\r\n\r\n# DRELM EOF\r\n");

// A plan file of the plain text in a folder of its own.
struct TPlanFile {
    QTemporaryDir Dir;
    QString Path;
    bool Ok = false;

    explicit TPlanFile(const QByteArray &plain)
    {
        Path = Dir.filePath(QStringLiteral("open.olph"));
        const QByteArray bytes = EnvelopePlanPayload(plain, FileEnvelopeDigits);
        QFile file(Path);
        Ok = !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
             file.write(bytes) == bytes.size();
    }
    double Bytes() const { return double(QFileInfo(Path).size()); }
};

QByteArray StackedPiecesText()
{
    QByteArray text = Head;
    for (int i = 0; i < 20000; ++i)
        text += "TStraightRail|G1|1|100\r\n\r\n";
    return text + Tail;
}

// Straights whose ends lie within 1 mm of two points, none exactly on another: three in four are laid
// from both sides onto the point (100, 0) and link in pairs there, the fourth point any way from near
// the origin. Every end then lies within the joint tolerance of a crowd of ends at distinct places.
QByteArray StackedWithinOneMmText(int pieces)
{
    QByteArray text = Head;
    uint32_t seed = 12345;
    auto jitter = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int i = 0; i < pieces; ++i) {
        const double x = jitter(), y = jitter();
        const int kind = i % 4;
        const double direction = kind == 3 ? 360 * jitter() : kind == 1 ? 180 : 0;
        text += "TStraightRail|G1|1|100\r\n  SP|" + QByteArray::number(kind == 1 ? 200 + x : x, 'g', 12) + '|' +
                QByteArray::number(y, 'g', 12) + '|' + QByteArray::number(direction, 'g', 12) + "|0\r\n\r\n";
    }
    return text + Tail;
}

QByteArray DuplicateCornersText()
{
    QByteArray text = Head + "BB|";
    for (int i = 0; i < 50000; ++i) {
        // Corners round a large circle, each written twice.
        const double a = 2 * 3.14159265358979323846 * i / 50000;
        const QByteArray corner = '[' + QByteArray::number(int(20000 * std::cos(a))) + ';' +
                                  QByteArray::number(int(20000 * std::sin(a))) + ']';
        text += corner + corner;
    }
    return text + "\r\n\r\n" + Tail;
}

QByteArray FlexLineText()
{
    QByteArray text = Head + "TFlexRail|F1|1|100|0|2|S=50|S=50";
    text.reserve(LargePlainBytes + 64);
    while (text.size() < LargePlainBytes)
        text += "|S=1";
    return text + "\r\n  SP|0|0|0|0\r\n\r\n" + Tail;
}

QByteArray LongHintText()
{
    QByteArray text = Head + "TStraightRail|G1|1|100\r\n  SP|0|0|0|0\r\n"
                             "  TRailAccessory|Signal|<SIG>|1|||0|0|0|[0;0]|1|1|1|0|0|0|0|0|||0|0|0|0|0|[HINT=\"";
    text += QByteArray(LargePlainBytes, 'h');
    return text + "\"]|1|0|0|1|0|1|0\r\n\r\n" + Tail;
}

QByteArray CheckLinesText()
{
    QByteArray text = Head;
    text.reserve(LargePlainBytes + 64);
    while (text.size() < LargePlainBytes)
        text += "# CS=0\r\n";
    return text + Tail;
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void OpenAgainstEnvelope(benchmark::State &state, const std::function<QByteArray()> &makeText)
{
    TPlanFile file(makeText());
    if (!file.Ok) {
        state.SkipWithError("the plan file was not written");
        return;
    }
    std::vector<double> opens, envelopes, peaks;
    int32_t pieces = 0;
    for (auto _ : state) {
        const double envelopeStart = ThreadSeconds();
        {
            QFile in(file.Path);
            in.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            QByteArray text = in.readAll();
            qsizetype start = 0;
            if (!DecipherPlanText(text, start, true))
                state.SkipWithError("the file did not decipher");
            benchmark::DoNotOptimize(text.constData());
        }
        envelopes.push_back(ThreadSeconds() - envelopeStart);

        auto plan = std::make_unique<TRailway>();
        malloc_trim(0);
        HeapBytes = 0;
        HeapPeak = 0;
        Counting = true;
        const double openStart = ThreadSeconds();
        const TPlanReadResult result = LoadPlanFromFile(*plan, file.Path, false);
        opens.push_back(ThreadSeconds() - openStart);
        Counting = false;
        peaks.push_back(double(HeapPeak.load()));
        if (!result.Ok)
            state.SkipWithError("the plan did not open");
        pieces = plan->RailCount();
    }
    const double open = Median(opens), envelope = Median(envelopes), peak = Median(peaks);
    state.counters["file_mb"] = file.Bytes() / double(1 << 20);
    state.counters["pieces"] = pieces;
    state.counters["open_ms"] = 1e3 * open;
    state.counters["envelope_ms"] = 1e3 * envelope;
    state.counters["open_per_envelope"] = envelope > 0 ? open / envelope : 0;
    state.counters["heap_peak_mb"] = peak / double(1 << 20);
    state.counters["peak_per_file"] = peak / file.Bytes();
}

void BM_OpenStackedPieces(benchmark::State &state) { OpenAgainstEnvelope(state, StackedPiecesText); }

// Opening 20,000 and 1,000 straights stacked within 1 mm of a point, in the same round, and the ratio of
// their times (linear opening gives about 20).
void BM_OpenStackedWithinOneMm(benchmark::State &state)
{
    TPlanFile small(StackedWithinOneMmText(1000)), large(StackedWithinOneMmText(20000));
    if (!small.Ok || !large.Ok) {
        state.SkipWithError("the plan files were not written");
        return;
    }
    std::vector<double> smalls, larges, ratios;
    auto open = [&state](const TPlanFile &file) {
        auto plan = std::make_unique<TRailway>();
        const double start = ThreadSeconds();
        if (!LoadPlanFromFile(*plan, file.Path, false).Ok)
            state.SkipWithError("the plan did not open");
        return ThreadSeconds() - start;
    };
    for (auto _ : state) {
        const double s = open(small), l = open(large);
        smalls.push_back(s);
        larges.push_back(l);
        ratios.push_back(s > 0 ? l / s : 0);
    }
    state.counters["open_1k_ms"] = 1e3 * Median(smalls);
    state.counters["open_20k_ms"] = 1e3 * Median(larges);
    state.counters["open_20k_per_1k"] = Median(ratios);
}
void BM_OpenDuplicateCorners(benchmark::State &state) { OpenAgainstEnvelope(state, DuplicateCornersText); }
void BM_OpenFlexLine100MB(benchmark::State &state) { OpenAgainstEnvelope(state, FlexLineText); }
void BM_OpenLongHint100MB(benchmark::State &state) { OpenAgainstEnvelope(state, LongHintText); }
void BM_OpenCheckLines100MB(benchmark::State &state) { OpenAgainstEnvelope(state, CheckLinesText); }

BENCHMARK(BM_OpenStackedPieces)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStackedWithinOneMm)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDuplicateCorners)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFlexLine100MB)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLongHint100MB)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCheckLines100MB)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace PlanOpenBench
