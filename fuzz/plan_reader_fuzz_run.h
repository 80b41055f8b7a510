#pragma once
/** @file plan_reader_fuzz_run.h One run of the plan reader fuzz target on one input, shared by the target
 *  and the tests that run its seeds: what the input is read as, the round trip of the plan read, and the
 *  trains read from it. The process-wide set-up (data folder, the collection "fuzz", the shipped rolling
 *  stock, the message box and clipboard) is the caller's. */
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/run_mode.h"
#include "layout/library_collections.h"
#include "layout/named_pictures.h"
#include "layout/plan_edit.h"
#include "layout/plan_envelope.h"
#include "layout/plan_file_state.h"
#include "layout/plan_paste.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "platform/paths.h"
#include "simulation/library_vehicle.h"
#include "simulation/rolling_stock.h"
#include "simulation/stock_messages.h"
#include "simulation/trains_file.h"
#include "track/rail_file_lines.h"
#include "track/rail_services.h"

namespace PlanReaderFuzz {

// This process's folder (its data folder and the files each run writes) and the collection file the
// collection runs write into the program folder's Lib folder, both named after the process id.
inline QString RunFolder;
inline QString CollectionName;
// The vehicles of the shipped rolling-stock libraries, read once at start-up.
inline std::vector<std::unique_ptr<TRail>> *ShippedVehicles = nullptr;
inline const QStringList *Collection = nullptr; ///< the collection "fuzz" as read at start-up

inline QString WorkFile(const QString &name)
{
    return RunFolder + QStringLiteral("/work/") + name;
}

inline QString CollectionPath(const QString &name)
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("Lib/") + name + QStringLiteral(".col"));
}

// Answers every message box unseen, as a closed box answers, without printing it: the messages a
// damaged text makes are expected, and printing each would slow the runs.
class TSilentMessageBox : public IMessageBoxHandler {
public:
    int Show(TMessageRequest &) override { return mrCancel; }
    // A run is silent: a beep per damaged line would only slow it.
    void Beep(TMsgDlgType) override {}
};

/** What one run found. */
struct TFuzzOutcome {
    QString Failure;          ///< why the run failed (a text that did not read back, lines that did not settle)
    int32_t TrainsLoaded = -1;///< trains the plan's train lines gave (−1: none were read)
};

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) &&
           file.write(bytes) == bytes.size();
}

// The plain text the plan writers make of the whole plan, under one fixed stamp so that two plans'
// texts compare.
inline QByteArray PlanText(const TRailway &plan, bool trainRunningMode)
{
    TPlanWriteInput input = GatherPlanWriteInput(plan, true, TMarkerMode::AtTrackLayer, trainRunningMode);
    input.Stamp = QStringLiteral("#@fuzz");
    return BuildPlanPayload(input);
}

// Opens the text as a plan file (the envelope is left out: the inputs reach it) in a fresh plan and
// returns that plan's text.
inline QByteArray ReadBack(const QByteArray &text, bool trainRunningMode)
{
    TRailway again;
    LoadPlanFromBytes(again, PlanFileHeader.toUtf8() + "\r\n" + text, QStringLiteral("written.olph"),
                      trainRunningMode);
    return PlanText(again, trainRunningMode);
}

// The text without what may change once after a damaged text was read: the embedded pictures (written
// for the textures the pieces use, or the line that says one is missing, whichever the first read
// found) and the track-layer marker (a plan left without pieces has every figure under its track layer).
inline QByteArray Settled(const QByteArray &text)
{
    QByteArray out;
    bool skipping = false; // the marker, up to the empty line after it
    bool picture = false;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("# -TL-"))
            skipping = true;
        if (line.startsWith("TImage|"))
            picture = true;
        const bool dropped = skipping || picture || line.startsWith("# Error - Missing image");
        if (skipping && line == "\r")
            skipping = false;
        if (picture && line.startsWith("</TImage>"))
            picture = false;
        if (!dropped)
            out += line + '\n';
    }
    return out;
}

inline QString DifferentTexts(const QByteArray &first, const QByteArray &second)
{
    return QStringLiteral("the plan read back writes a different text\n--- first\n%1\n--- second\n%2\n")
        .arg(QString::fromUtf8(first), QString::fromUtf8(second));
}

// Writes the plan, opens what was written and writes that again: the texts must agree, flexible pieces
// and the check value included. Only the pictures and the track-layer marker may change once (see
// Settled); within four writes the text must read back to itself. Returns why not (empty: it did).
inline QString CheckRoundTrip(const TRailway &plan, bool trainRunningMode)
{
    QByteArray text = PlanText(plan, trainRunningMode);
    for (int write = 0; write < 4; ++write) {
        const QByteArray again = ReadBack(text, trainRunningMode);
        if (again == text)
            return QString();
        if (Settled(text) != Settled(again))
            return DifferentTexts(text, again);
        text = again;
    }
    return DifferentTexts(text, ReadBack(text, trainRunningMode));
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

inline TInputClipboard *Clipboard = nullptr;

// The text as a library file's header, as the library table reads each library when it is built.
inline void ReadHeader(const QByteArray &text)
{
    const QString path = WorkFile(QStringLiteral("header.lib"));
    if (!WriteFile(path, text))
        return;
    TLibrary library = DefaultLibraryRecord(path, QDateTime());
    TLibraryScanNotes notes;
    ReadLibraryHeader(path, library, notes);
}

// The text as a collection file in the program's Lib folder, loaded as a library reference loads it;
// then a plan that names each of its keys (up to 64) is opened, and written back as any plan.
inline void ReadCollection(TRailway &plan, const QByteArray &text, bool trainRunningMode)
{
    if (!WriteFile(CollectionPath(CollectionName), text))
        return;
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

// Puts the program-wide state back, before a run and after it: a run that leaves its caches filled
// would look like a leak to the fuzzer, which then runs it again to look for one. The collection read
// at start-up is put back as read (it shares the lines, nothing is copied).
inline void ResetState()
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
inline void ReadTrains(TRailway &plan, TFuzzOutcome &outcome)
{
    if (!ShippedVehicles)
        return;
    const QString check = QStringLiteral("# CS=") + FloatToStrG(WritableNumber(TrackCheckValue(plan)));
    TRunMode mode;
    TLibraryVehicles builder;
    auto stock = std::make_unique<TRollingStock>(mode);
    outcome.TrainsLoaded =
        LoadTrains(plan.KeptTrainLines().Lines(), TTrainsReadContext{plan, *ShippedVehicles, builder, *stock}).TrainsAdded;
    QStringList lines = TrainsSectionLines(*stock, plan).Lines;
    for (int round = 0; round < 3; ++round) {
        auto again = std::make_unique<TRollingStock>(mode);
        LoadTrains(QStringList{check} + lines, TTrainsReadContext{plan, *ShippedVehicles, builder, *again});
        const QStringList next = TrainsSectionLines(*again, plan).Lines;
        if (next == lines)
            return;
        lines = next;
    }
    outcome.Failure = QStringLiteral("the train lines do not settle:\n") + lines.join(QLatin1Char('\n'));
}

inline void StartState()
{
    ResetState();
    if (Collection)
        PutLibraryCollection(QStringLiteral("fuzz"), *Collection);
    if (Clipboard) {
        Clipboard->Text.clear();
        SetPlanClipboard(Clipboard);
    }
}

/**
 * Runs one input. The first byte picks what is done with the rest (most seeds use 0):
 *   bits 0–1  0 open it as a plan file; 1 read it as a library file; 2 paste it into an empty plan;
 *             3 open it as a plan file and paste it into that plan as well
 *   bit 2     the simulation mode is on (trains and active routes are read and written)
 *   bit 3     a paste keeps the figures' own layers
 *   bit 4     the other readers, chosen by bits 0–1 instead: 0 read it as a library file's header;
 *             1 load it as a collection file and open a plan that names each of its keys; 2 paste it
 *             from the clipboard (as the paste command takes it); 3 as 0
 */
inline TFuzzOutcome RunPlanReaderInput(const uint8_t *data, size_t size)
{
    TFuzzOutcome outcome;
    if (size == 0)
        return outcome;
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
            if (Clipboard)
                Clipboard->Text = text;
            PasteFromClipboard(plan, !keepLayers, trainRunningMode);
            break;
        default:
            ReadHeader(text);
            ResetState();
            return outcome;
        }
        outcome.Failure = CheckRoundTrip(plan, trainRunningMode);
        ResetState();
        return outcome;
    }
    switch (choice & 3) {
    case 0: {
        const QString path = WorkFile(QStringLiteral("input.olph"));
        if (!WriteFile(path, text)) {
            outcome.Failure = QStringLiteral("cannot write ") + path;
            return outcome;
        }
        LoadPlanFromFile(plan, path, trainRunningMode);
        if (trainRunningMode)
            ReadTrains(plan, outcome);
        break;
    }
    case 1: {
        const QString path = WorkFile(QStringLiteral("input.lib"));
        if (!WriteFile(path, text)) {
            outcome.Failure = QStringLiteral("cannot write ") + path;
            return outcome;
        }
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
        return outcome;
    }
    case 2:
        plan.PlanText = DecodePlanText(text);
        PastePlanText(plan, keepLayers, trainRunningMode);
        break;
    case 3: {
        const QString path = WorkFile(QStringLiteral("input.olph"));
        if (!WriteFile(path, text)) {
            outcome.Failure = QStringLiteral("cannot write ") + path;
            return outcome;
        }
        LoadPlanFromFile(plan, path, trainRunningMode);
        plan.PlanText = DecodePlanText(text);
        PastePlanText(plan, keepLayers, trainRunningMode);
        TPlanEdit(plan).Commit(QStringLiteral("Paste"));
        break;
    }
    }
    if (outcome.Failure.isEmpty())
        outcome.Failure = CheckRoundTrip(plan, trainRunningMode);
    ResetState();
    return outcome;
}

} // namespace PlanReaderFuzz
