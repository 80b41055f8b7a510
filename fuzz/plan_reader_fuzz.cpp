// Fuzz target of the plan reader, through what opening a plan file, reading a library file and
// pasting clipboard text do: the file layer (ReadPlanFile, LoadPlanFromFile with its second read with
// ","), the envelope, the hand-over of pieces, figures, baseboard, layers and background to the plan,
// the relinking and the replaced first undo step. A plan that was read is then written, read back and
// written again: the texts must be the same (only the embedded pictures and the track-layer marker of
// a damaged text may take one more write to settle), or the target aborts. A plan opened in the
// simulation mode also has its train lines read into trains of the shipped rolling stock (the program
// folder's ext/Pyxo/), as entering the mode does; the trains read are written and read again until
// their lines settle, or the target aborts. One run is RunPlanReaderInput (fuzz/plan_reader_fuzz_run.h),
// which the tests also run on the seeds; the first byte of an input picks what is done with the rest.
//
// The seeds are in fuzz/seeds/plan_reader; library references name the collection "fuzz", which the
// fuzz build places in its program folder's Lib folder. With KAVRO_FUZZ_MAKE_SEEDS set to a folder and
// KAVRO_FUZZ_FIXTURES to tests/fixtures/layout, the target writes the seeds and the collection there
// and exits. With KAVRO_FUZZ_REPORT set, each run prints one line: the trains its train lines gave.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/types.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/message_box.h"
#include "layout/library_collections.h"
#include "platform/paths.h"
#include "simulation/rolling_stock_libraries.h"

#include "fuzz/plan_reader_fuzz_run.h"
#include "fuzz/plan_reader_fuzz_seeds.h"

namespace PlanReaderFuzz {

TSilentMessageBox *MessageBox = nullptr;

// The folder that holds one folder per process: in memory where the system offers a memory file
// system.
QString FoldersRoot()
{
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return base + QStringLiteral("/kavro-plan-fuzz");
}

bool ProcessAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Removes what processes that ended without cleaning up left behind: fork mode starts a process per
// job, and one that a finding or a time-out ends runs no exit handlers.
void RemoveLeftovers()
{
    const QDir root(FoldersRoot());
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (number && !ProcessAlive(pid))
            QDir(root.filePath(name)).removeRecursively();
    }
    const QDir lib(QDir(ProgramFolder()).filePath(QStringLiteral("Lib")));
    for (const QString &name : lib.entryList({QStringLiteral("fuzzrun*.col")}, QDir::Files)) {
        bool number = false;
        const qint64 pid = name.mid(7, name.size() - 11).toLongLong(&number);
        if (number && !ProcessAlive(pid))
            QFile::remove(lib.filePath(name));
    }
}

void RemoveOwnFolders()
{
    if (!RunFolder.isEmpty())
        QDir(RunFolder).removeRecursively();
    if (!CollectionName.isEmpty())
        QFile::remove(CollectionPath(CollectionName));
}

} // namespace PlanReaderFuzz

// AddressSanitizer's defaults for a long program run cost more than the target itself on these small
// inputs: every freed block waits in a 256 MB quarantine, so each run works on fresh pages (page faults
// and zero-filling), and each allocation records a 30-frame stack. A run allocates far less than 16 MB,
// so a use after free within a run is still caught; 8 frames still name the allocating routine. The
// allocator hands memory it got back to the system every few seconds, and each run then takes it again
// page by page: a run needs the same few megabytes every time, so it keeps them (a third more runs a
// second; the resident size grows by a few per cent).
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=8:allocator_release_to_os_interval_ms=-1";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    using namespace PlanReaderFuzz;
    new QCoreApplication(*argc, *argv);
    RemoveLeftovers();
    const QString pid = QString::number(qint64(::getpid()));
    RunFolder = FoldersRoot() + QLatin1Char('/') + pid;
    CollectionName = QStringLiteral("fuzzrun") + pid;
    if (!QDir().mkpath(RunFolder + QStringLiteral("/data")) || !QDir().mkpath(RunFolder + QStringLiteral("/work"))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(RunFolder));
        std::abort();
    }
    std::atexit(RemoveOwnFolders);
    setenv("KAVROPLAN_DATA_DIR", QString(RunFolder + QStringLiteral("/data")).toLocal8Bit().constData(), 1);
    MessageBox = new TSilentMessageBox();
    Clipboard = new TInputClipboard();
    SetMessageBoxHandler(MessageBox);
    TLibraryScanNotes notes;
    TRollingStockRead stock =
        ReadRollingStockLibraries(DiscoverRollingStockLibraries(RollingStockFolder(), ShippedRollingStockFolder(), notes));
    ShippedVehicles = new std::vector<std::unique_ptr<TRail>>(std::move(stock.Vehicles));
    if (ShippedVehicles->empty())
        std::fprintf(stderr, "no shipped rolling stock in %s\n", qPrintable(ShippedRollingStockFolder()));
    // The trains seeds are laid with the shipped vehicles.
    if (const char *seeds = std::getenv("KAVRO_FUZZ_MAKE_SEEDS"))
        std::exit(WritePlanReaderSeeds(QString::fromLocal8Bit(seeds), QString::fromLocal8Bit(std::getenv("KAVRO_FUZZ_FIXTURES")),
                                       *ShippedVehicles)
                      ? 0
                      : 1);
    // The collection the library references name, read once as the program reads it once: reading
    // and deciphering it again on every run cost more than most runs.
    if (const QStringList *collection = CacheLibraryFile(QStringLiteral("fuzz")))
        Collection = new QStringList(*collection);
    else
        std::fprintf(stderr, "the collection \"fuzz\" is missing from the program folder's Lib folder\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace PlanReaderFuzz;
    const TFuzzOutcome outcome = RunPlanReaderInput(data, size);
    if (std::getenv("KAVRO_FUZZ_REPORT"))
        std::fprintf(stderr, "trains loaded: %d\n", outcome.TrainsLoaded);
    if (!outcome.Failure.isEmpty()) {
        const QByteArray failure = outcome.Failure.toUtf8();
        std::fwrite(failure.constData(), 1, size_t(failure.size()), stderr);
        std::fputc('\n', stderr);
        std::abort();
    }
    return 0;
}
