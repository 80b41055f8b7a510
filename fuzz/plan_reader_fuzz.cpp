// Fuzz target of the plan reader, through what opening a plan file, reading a library file and
// pasting clipboard text do: the file layer (ReadPlanFile, LoadPlanFromFile with its second read with
// ","), the envelope, the hand-over of pieces, figures, baseboard, layers and background to the plan,
// the relinking and the replaced first undo step. A plan that was read is then written, read back and
// written again: the texts must be the same (flexible pieces that only a damaged text can make may
// take a few writes to settle), or the target aborts.
//
// The first byte of an input picks what is done with the rest (the seeds use 0):
//   bits 0–1  0 open it as a plan file; 1 read it as a library file; 2 paste it into an empty plan;
//             3 open it as a plan file and paste it into that plan as well
//   bit 2     the simulation mode is on (trains and active routes are read and written)
//   bit 3     a paste keeps the figures' own layers
// The seeds are in fuzz/seeds/plan_reader; library references name the collection "fuzz", which the
// fuzz build places in its program folder's Lib folder. With KAVRO_FUZZ_MAKE_SEEDS set to a folder and
// KAVRO_FUZZ_FIXTURES to tests/fixtures/layout, the target writes the seeds and the collection there
// and exits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/message_box.h"
#include "foundation/plan_preferences.h"
#include "layout/library_collections.h"
#include "layout/named_pictures.h"
#include "layout/plan_envelope.h"
#include "layout/plan_file_state.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "track/rail_services.h"

#include "fuzz/plan_reader_fuzz_seeds.h"

namespace PlanReaderFuzz {

QTemporaryDir *DataDir = nullptr;
QTemporaryDir *WorkDir = nullptr;
QCoreApplication *App = nullptr;

// Answers every message box unseen, as a closed box answers, without printing it: the messages a
// damaged text makes are expected, and printing each would slow the runs.
class TSilentMessageBox : public IMessageBoxHandler {
public:
    int Show(TMessageRequest &) override { return mrCancel; }
};

TSilentMessageBox *MessageBox = nullptr;
const QStringList *Collection = nullptr; ///< the collection "fuzz" as read at start-up

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

// The plain text the plan writers make of the whole plan.
QByteArray PlanText(const TRailway &plan, bool trainRunningMode)
{
    return BuildPlanPayload(GatherPlanWriteInput(plan, true, TMarkerMode::AtTrackLayer, trainRunningMode));
}

// Opens the text as a plan file (the envelope is left out: the inputs reach it) in a fresh plan and
// returns that plan's text.
QByteArray ReadBack(const QByteArray &text, bool trainRunningMode)
{
    // The trains loader empties the trains list after a read; without it the lines would pile up.
    TrainsList.clear();
    TRailway again;
    LoadPlanFromBytes(again, PlanFileHeader.toUtf8() + "\r\n" + text, QStringLiteral("written.olph"),
                      trainRunningMode);
    return PlanText(again, trainRunningMode);
}

// The text without what may change while a damaged text settles: the records of flexible pieces
// (their sections are written rounded, a section can round to nothing and a piece without sections is
// written but not read), the check value that sums their lengths, the embedded pictures (written for
// the textures the pieces use, or the line that says one is missing) and the track-layer marker (a plan left without pieces has every figure
// under its track layer).
QByteArray Settled(const QByteArray &text)
{
    QByteArray out;
    bool skipping = false; // a flexible piece's record or the marker, up to the empty line after it
    bool picture = false;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("TFlexRail|") || line.startsWith("TFlexPath|") || line.startsWith("TRampRail|") ||
            line.startsWith("# -TL-"))
            skipping = true;
        if (line.startsWith("TImage|"))
            picture = true;
        const bool dropped = skipping || picture || line.startsWith("# CS=") || line.startsWith("# Error - Missing image");
        if (skipping && line == "\r")
            skipping = false;
        if (picture && line.startsWith("</TImage>"))
            picture = false;
        if (!dropped)
            out += line + '\n';
    }
    return out;
}

void Fail(const QByteArray &first, const QByteArray &second)
{
    std::fprintf(stderr, "the plan read back writes a different text\n--- first\n%s\n--- second\n%s\n",
                 first.constData(), second.constData());
    std::abort();
}

// Writes the plan, opens what was written and writes that again: the texts must agree. What only a
// damaged text can make and the writer cannot say (flexible pieces whose sections round away or were
// all of unknown kinds) may take a few writes to settle; everything else must read back at once, and
// within four writes the text must read back to itself.
void CheckRoundTrip(const TRailway &plan, bool trainRunningMode)
{
    QByteArray text = PlanText(plan, trainRunningMode);
    for (int write = 0; write < 4; ++write) {
        const QByteArray again = ReadBack(text, trainRunningMode);
        if (again == text)
            return;
        if (Settled(text) != Settled(again))
            Fail(text, again);
        text = again;
    }
    Fail(text, ReadBack(text, trainRunningMode));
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
    App = new QCoreApplication(*argc, *argv);
    DataDir = new QTemporaryDir();
    // Each run writes its input as a file: in memory where the system offers a memory file system.
    WorkDir = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                  ? new QTemporaryDir(QStringLiteral("/dev/shm/kavro-fuzz-XXXXXX"))
                  : new QTemporaryDir();
    setenv("KAVROPLAN_DATA_DIR", DataDir->path().toLocal8Bit().constData(), 1);
    MessageBox = new TSilentMessageBox();
    SetMessageBoxHandler(MessageBox);
    if (const char *seeds = std::getenv("KAVRO_FUZZ_MAKE_SEEDS"))
        std::exit(WritePlanReaderSeeds(QString::fromLocal8Bit(seeds), QString::fromLocal8Bit(std::getenv("KAVRO_FUZZ_FIXTURES")))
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

namespace PlanReaderFuzz {

// Puts the program-wide state back, before a run and after it: a run that leaves its caches filled
// would look like a leak to the fuzzer, which then runs it again to look for one. The collection read
// at start-up is put back as read (it shares the lines, nothing is copied).
void ResetState()
{
    ResetPlanPreferences();
    ResetRailServices();
    ResetPlanFileState();
    ResetRailwayGlobals();
    ClearNamedPictures();
    FreeLibraryFileCache();
}

void StartState()
{
    ResetState();
    if (Collection)
        PutLibraryCollection(QStringLiteral("fuzz"), *Collection);
}

} // namespace PlanReaderFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace PlanReaderFuzz;
    if (size == 0)
        return 0;
    StartState();
    PlanStamp = QStringLiteral("#@fuzz");

    const uint8_t choice = data[0];
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const bool trainRunningMode = (choice & 4) != 0;
    const bool keepLayers = (choice & 8) != 0;
    TRailway plan;
    switch (choice & 3) {
    case 0: {
        const QString path = WorkDir->filePath(QStringLiteral("input.olph"));
        WriteFile(path, text);
        LoadPlanFromFile(plan, path, trainRunningMode);
        break;
    }
    case 1: {
        const QString path = WorkDir->filePath(QStringLiteral("input.lib"));
        WriteFile(path, text);
        TPlanReadOptions options;
        options.Mode = TPlanReadMode::Library;
        options.TrainRunningMode = trainRunningMode;
        TPlanReadTarget target;
        ReadPlanFile(path, options, target);
        // The prototypes a library gives are placed as a plan's pieces are.
        plan.AppendRails(std::move(target.Pieces));
        plan.ReconnectAll(true);
        // A library keeps pieces a plan drops (flexible ones without sections): written, not compared.
        PlanText(plan, trainRunningMode);
        ResetState();
        return 0;
    }
    case 2:
        plan.PlanText = DecodePlanText(text);
        PastePlanText(plan, keepLayers, trainRunningMode);
        break;
    case 3: {
        const QString path = WorkDir->filePath(QStringLiteral("input.olph"));
        WriteFile(path, text);
        LoadPlanFromFile(plan, path, trainRunningMode);
        plan.PlanText = DecodePlanText(text);
        PastePlanText(plan, keepLayers, trainRunningMode);
        plan.PushUndo();
        break;
    }
    }
    CheckRoundTrip(plan, trainRunningMode);
    ResetState();
    return 0;
}
