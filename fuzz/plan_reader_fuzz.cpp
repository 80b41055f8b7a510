// Fuzz target of the plan reader, through what opening a plan file, reading a library file and
// pasting clipboard text do: the file layer (ReadPlanFile, LoadPlanFromFile with its second read with
// ","), the envelope, the hand-over of pieces, figures, baseboard, layers and background to the plan,
// the relinking and the replaced first undo step. A plan that was read is then written, read back and
// written again: the texts must be the same (flexible pieces that only a damaged text can make may
// take a few writes to settle), or the target aborts. A plan opened in the simulation mode also has its
// train lines read into trains of the shipped rolling stock (the program folder's ext/Pyxo/), as entering
// the mode does; the trains read are written and read again until their lines settle, or the target
// aborts.
//
// The first byte of an input picks what is done with the rest (most seeds use 0):
//   bits 0–1  0 open it as a plan file; 1 read it as a library file; 2 paste it into an empty plan;
//             3 open it as a plan file and paste it into that plan as well
//   bit 2     the simulation mode is on (trains and active routes are read and written)
//   bit 3     a paste keeps the figures' own layers
//   bit 4     the other readers, chosen by bits 0–1 instead: 0 read it as a library file's header;
//             1 load it as a collection file and open a plan that names each of its keys; 2 paste it
//             from the clipboard (as the paste command takes it); 3 as 0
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
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include "foundation/message_box.h"
#include "foundation/plan_preferences.h"
#include "layout/library_collections.h"
#include "layout/named_pictures.h"
#include "layout/plan_envelope.h"
#include "layout/plan_file_state.h"
#include "layout/plan_paste.h"
#include "layout/plan_edit.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "platform/paths.h"
#include "simulation/library_vehicle.h"
#include "simulation/rolling_stock.h"
#include "simulation/rolling_stock_libraries.h"
#include "simulation/stock_messages.h"
#include "simulation/trains_file.h"
#include "foundation/numbers.h"
#include "foundation/run_mode.h"
#include "track/rail_file_lines.h"
#include "track/rail_services.h"

#include "fuzz/plan_reader_fuzz_seeds.h"

namespace PlanReaderFuzz {

QCoreApplication *App = nullptr;
// This process's folder (its data folder and the files each run writes) and the collection file the
// collection runs write into the program folder's Lib folder, both named after the process id.
QString RunFolder;
QString CollectionName;
// The vehicles of the shipped rolling-stock libraries, read once at start-up.
std::vector<std::unique_ptr<TRail>> *ShippedVehicles = nullptr;

QString WorkFile(const QString &name)
{
    return RunFolder + QStringLiteral("/work/") + name;
}

QString CollectionPath(const QString &name)
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("Lib/") + name + QStringLiteral(".col"));
}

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

// The plain text the plan writers make of the whole plan, under one fixed stamp so that two plans'
// texts compare.
QByteArray PlanText(const TRailway &plan, bool trainRunningMode)
{
    TPlanWriteInput input = GatherPlanWriteInput(plan, true, TMarkerMode::AtTrackLayer, trainRunningMode);
    input.Stamp = QStringLiteral("#@fuzz");
    return BuildPlanPayload(input);
}

// Opens the text as a plan file (the envelope is left out: the inputs reach it) in a fresh plan and
// returns that plan's text.
QByteArray ReadBack(const QByteArray &text, bool trainRunningMode)
{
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

// The clipboard as the paste command finds it: the run's text under the program's format, as the Qt
// clipboard gives it (empty data cannot be read).
class TInputClipboard : public TPlanClipboard {
public:
    QByteArray Text;
    bool PutPlanText(const QByteArray &text) override
    {
        Text = text;
        return true;
    }
    bool HasPlanText() const override { return true; }
    TClipboardRead GetPlanText(QByteArray &text) const override
    {
        text = Text;
        return text.isEmpty() ? TClipboardRead::NoValidData : TClipboardRead::Ok;
    }
};

TInputClipboard *Clipboard = nullptr;

// The text as a library file's header, as the library table reads each library when it is built.
void ReadHeader(const QByteArray &text)
{
    const QString path = WorkFile(QStringLiteral("header.lib"));
    WriteFile(path, text);
    TLibrary library = DefaultLibraryRecord(path, QDateTime());
    TLibraryScanNotes notes;
    ReadLibraryHeader(path, library, notes);
}

// The text as a collection file in the program's Lib folder, loaded as a library reference loads it;
// then a plan that names each of its keys (up to 64) is opened, and written back as any plan.
void ReadCollection(TRailway &plan, const QByteArray &text, bool trainRunningMode)
{
    WriteFile(CollectionPath(CollectionName), text);
    const QStringList *lines = CacheLibraryFile(CollectionName);
    if (!lines)
        return;
    QByteArray body = PlanFileHeader.toUtf8() + "\r\n\r\nV=2.0.2\r\n\r\n";
    int32_t count = 0;
    for (const QString &line : *lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        body += '{' + CollectionName.toUtf8() + '/' + line.left(eq).toUtf8() + "}\r\n  SP|" +
                QByteArray::number(count * 100) + "|0|0|0\r\n\r\n";
        if (++count == 64)
            break;
    }
    body += "TLES=1\r\n\r\n" + PlanEndLine.toUtf8() + "\r\n";
    LoadPlanFromBytes(plan, body, QStringLiteral("collection.olph"), trainRunningMode);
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
    TLibraryScanNotes notes;
    TRollingStockRead stock =
        ReadRollingStockLibraries(DiscoverRollingStockLibraries(RollingStockFolder(), ShippedRollingStockFolder(), notes));
    ShippedVehicles = new std::vector<std::unique_ptr<TRail>>(std::move(stock.Vehicles));
    if (ShippedVehicles->empty())
        std::fprintf(stderr, "no shipped rolling stock in %s\n", qPrintable(ShippedRollingStockFolder()));
    return 0;
}

namespace PlanReaderFuzz {

// Puts the program-wide state back, before a run and after it: a run that leaves its caches filled
// would look like a leak to the fuzzer, which then runs it again to look for one. The collection read
// at start-up is put back as read (it shares the lines, nothing is copied).
void ResetState()
{
    ResetStockMessages();
    ResetPlanPreferences();
    ResetRailServices();
    ResetPlanFileState();
    ResetRailwayGlobals();
    ClearNamedPictures();
    FreeLibraryFileCache();
}

// Reads the plan's train lines into trains of the shipped rolling stock, then writes the trains and
// reads what was written onto the same plan: after at most a few rounds the lines must stay the same.
void ReadTrains(TRailway &plan)
{
    if (!ShippedVehicles)
        return;
    const QString check = QStringLiteral("# CS=") + FloatToStrG(WritableNumber(TrackCheckValue(plan)));
    TRunMode mode;
    TLibraryVehicles builder;
    auto stock = std::make_unique<TRollingStock>(mode);
    LoadTrains(plan.KeptTrainLines().Lines(), TTrainsReadContext{plan, *ShippedVehicles, builder, *stock});
    QStringList lines = TrainsSectionLines(*stock, plan).Lines;
    for (int round = 0; round < 3; ++round) {
        auto again = std::make_unique<TRollingStock>(mode);
        LoadTrains(QStringList{check} + lines, TTrainsReadContext{plan, *ShippedVehicles, builder, *again});
        const QStringList next = TrainsSectionLines(*again, plan).Lines;
        if (next == lines)
            return;
        lines = next;
    }
    std::fprintf(stderr, "the train lines do not settle:\n%s\n", qPrintable(lines.join(QLatin1Char('\n'))));
    std::abort();
}

void StartState()
{
    ResetState();
    if (Collection)
        PutLibraryCollection(QStringLiteral("fuzz"), *Collection);
    Clipboard->Text.clear();
    SetPlanClipboard(Clipboard);
}

} // namespace PlanReaderFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace PlanReaderFuzz;
    if (size == 0)
        return 0;
    StartState();

    const uint8_t choice = data[0];
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const bool trainRunningMode = (choice & 4) != 0;
    const bool keepLayers = (choice & 8) != 0;
    TRailway plan;
    if (choice & 16) {
        switch (choice & 3) {
        case 1:
            ReadCollection(plan, text, trainRunningMode);
            break;
        case 2:
            Clipboard->Text = text;
            PasteFromClipboard(plan, !keepLayers, trainRunningMode);
            break;
        default:
            ReadHeader(text);
            ResetState();
            return 0;
        }
        CheckRoundTrip(plan, trainRunningMode);
        ResetState();
        return 0;
    }
    switch (choice & 3) {
    case 0: {
        const QString path = WorkFile(QStringLiteral("input.olph"));
        WriteFile(path, text);
        LoadPlanFromFile(plan, path, trainRunningMode);
        if (trainRunningMode)
            ReadTrains(plan);
        break;
    }
    case 1: {
        const QString path = WorkFile(QStringLiteral("input.lib"));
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
        const QString path = WorkFile(QStringLiteral("input.olph"));
        WriteFile(path, text);
        LoadPlanFromFile(plan, path, trainRunningMode);
        plan.PlanText = DecodePlanText(text);
        PastePlanText(plan, keepLayers, trainRunningMode);
        TPlanEdit(plan).Commit(QStringLiteral("Paste"));
        break;
    }
    }
    CheckRoundTrip(plan, trainRunningMode);
    ResetState();
    return 0;
}
