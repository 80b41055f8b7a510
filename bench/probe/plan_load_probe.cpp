// Loads a plan file the way the program opens one, to measure memory from outside:
//   plan_load_probe --write N FILE   saves the benchmarks' linked plan of N pieces as FILE
//   plan_load_probe --write-notes M FILE  writes a plan file of M MiB of note lines as FILE
//   plan_load_probe --repeat N FILE  opens FILE N times (for a profiler)
//   plan_load_probe --text FILE      prints the plain text the writers make of the plan FILE opens to
//   plan_load_probe --text-trains FILE  the same with the plan's train lines, as the train-running mode saves
//   plan_load_probe --resave IN OUT  opens the plan file IN and saves the plan as OUT (exit status 1
//                                    when IN does not open or OUT cannot be written)
//   plan_load_probe FILE             opens FILE into a fresh plan and prints what the process holds
// Run the second form under /usr/bin/time -v: its "Maximum resident set size" is the peak while
// opening, the printed resident size the plan's footprint once it is open.
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#include "bench/bench_plans.h"
#include "bench/heap_count.h"
#include "foundation/system_routines.h"
#include "layout/plan_envelope.h"
#include "layout/plan_file_state.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"

// The heap's bytes and their peak come from the allocator hooks of heap_count.cpp, counting from the
// probe's first allocation (glibc keeps freed memory resident, which hides short-lived peaks from the
// resident size).

namespace PlanLoadProbe {

using namespace HeapCount;

// A "Vm…" figure of /proc/self/status in kB, 0 when missing.
long StatusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

long HeapKb()
{
    return long(HeapBytes.load() / 1024);
}

} // namespace PlanLoadProbe

int main(int argc, char **argv)
{
    using namespace PlanLoadProbe;
    KeepFreedMemory();
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        const int pieces = std::atoi(argv[2]);
        auto plan = BenchPlans::MakeLinkedPlan(pieces);
        if (!BenchPlans::IsLinkedAsMade(*plan, pieces)) {
            std::fprintf(stderr, "the generated plan is not linked\n");
            return 1;
        }
        plan->SetSaveStamp(QStringLiteral("#@probe"));
        const TPlanSaveResult saved = SavePlanToFile(*plan, QString::fromLocal8Bit(argv[3]), false);
        std::printf("pieces %d, file bytes %lld\n", pieces, static_cast<long long>(saved.Size));
        return saved.Size > 0 ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--write-notes") == 0) {
        // An enciphered plan text of note lines, which the reader skips: what opening it holds is then
        // all taken by reading the text.
        QByteArray text = QByteArrayLiteral("#@probe\r\nV=2.0.2\r\n\r\n");
        const QByteArray note = QByteArrayLiteral("# note: ") + QByteArray(90, 'x') + "\r\n";
        for (qint64 size = 0; size < qint64(std::atoi(argv[2])) << 20; size += note.size())
            text += note;
        text += "# DRELM EOF\r\n";
        const QByteArray bytes = EnvelopePlanPayload(text, FileEnvelopeDigits);
        QFile file(QString::fromLocal8Bit(argv[3]));
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 1;
        std::printf("file bytes %lld\n", static_cast<long long>(bytes.size()));
        return 0;
    }
    const bool withTrains = argc == 3 && std::strcmp(argv[1], "--text-trains") == 0;
    if (argc == 3 && (withTrains || std::strcmp(argv[1], "--text") == 0)) {
        // The plain text the writers make of the plan the file opens to.
        TRailway plan;
        // With the trains the plan opens as the train-running mode opens it: the turnouts' routes too.
        LoadPlanFromFile(plan, QString::fromLocal8Bit(argv[2]), withTrains);
        const QByteArray text =
            BuildPlanPayload(GatherPlanWriteInput(plan, true, TMarkerMode::AtTrackLayer, withTrains));
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--resave") == 0) {
        // Opens a plan and saves it as another file, as opening and then saving under a new name do,
        // so that round trips can be checked from outside.
        TRailway plan;
        const TPlanReadResult read = LoadPlanFromFile(plan, QString::fromLocal8Bit(argv[2]), false);
        if (!read.Ok || read.EndedEarly) {
            std::fprintf(stderr, "%s does not open: %s\n", argv[2], qPrintable(read.Error));
            return 1;
        }
        plan.SetSaveStamp(QStringLiteral("#@probe"));
        const TPlanSaveResult saved = SavePlanToFile(plan, QString::fromLocal8Bit(argv[3]), false);
        if (saved.Size <= 0) {
            std::fprintf(stderr, "%s cannot be written: %s\n", argv[3], qPrintable(saved.Error));
            return 1;
        }
        std::printf("pieces %d, figures %d, file bytes %lld\n", plan.RailCount(), plan.FigureCount(),
                    static_cast<long long>(saved.Size));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--repeat") == 0) {
        // Loads the file again and again, for a profiler to watch.
        const QString path = QString::fromLocal8Bit(argv[3]);
        for (int i = std::atoi(argv[2]); i > 0; --i) {
            TRailway plan;
            LoadPlanFromFile(plan, path, false);
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s --write N FILE | %s --resave IN OUT | %s --repeat N FILE | %s FILE\n", argv[0],
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const long rssBefore = StatusKb("VmRSS");
    const long heapBefore = HeapKb();
    HeapPeak = HeapBytes.load();
    TRailway plan;
    LoadPlanFromFile(plan, path, false);
    const long rssAfter = StatusKb("VmRSS");
    const long peak = StatusKb("VmHWM");
    // Freed temporaries stay resident until the allocator gives them back; the plan's own footprint is
    // what remains after that.
    malloc_trim(0);
    std::printf("file_kb %lld\npieces %d\nfree_joints %lld\nrss_before_kb %ld\nrss_after_kb %ld\n"
                "rss_after_trim_kb %ld\npeak_rss_kb %ld\nheap_before_kb %ld\nheap_after_kb %ld\nheap_peak_kb %ld\n",
                static_cast<long long>(QFileInfo(path).size() / 1024), plan.RailCount(),
                static_cast<long long>(BenchPlans::FreeJointCount(plan)), rssBefore, rssAfter,
                StatusKb("VmRSS"), peak, heapBefore, HeapKb(), long(HeapPeak.load() / 1024));
    return 0;
}
