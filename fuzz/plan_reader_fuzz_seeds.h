/*
 * Builds the fuzz inputs in three ways: fixture plans taken as they are, texts written out by
 * hand, and plans opened and saved again by the program. WritePlanReaderSeeds drives it all: it
 * clears the shared state, puts the collection and one picture in place, and only then builds the
 * seeds, since opening some of them needs both. The helpers report failure as an empty byte array,
 * which that function turns into false. The mode byte put before each text must agree with the
 * choices in RunPlanReaderInput. Temporary files have fixed names in the output folder, so two
 * writers must not use one folder at once.
 */
#pragma once
/** @file plan_reader_fuzz_seeds.h The seeds of the plan reader fuzz target and the collection its
 *  library references name, made with the program's own writer so that the enciphered seeds open as
 *  saved plans do, and the trains seeds carry the check value of their track and trains of the shipped
 *  rolling stock. Each seed is the mode byte followed by the text. */
#include <memory>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include "foundation/plan_preferences.h"
#include "layout/library_collections.h"
#include "layout/named_pictures.h"
#include "layout/plan_envelope.h"
#include "layout/plan_file_state.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "foundation/run_mode.h"
#include "platform/crypto.h"
#include "simulation/library_vehicle.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/trains_file.h"
#include "track/rail_services.h"
#include "track/straight_rail.h"

namespace PlanReaderFuzzSeeds {

// Replaces the whole file. False when it cannot be opened or takes fewer bytes than given. The
// file closes on return, so the plan loader can open the same path straight afterwards.
inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A missing, unreadable or empty file gives the same empty array, and callers treat it as a
// failure.
inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes a tiny one-colour picture in memory, so that no picture file is needed among the fixtures.
inline QByteArray SmallJpeg()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    // The buffer writes straight into bytes and has to be open before the image is saved into it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Ends each line with CR LF, the last one included: "a" and "b" become "a\r\nb\r\n". An empty
// string in the list therefore gives an empty line, which the plan texts below use to separate
// their blocks.
inline QByteArray Lines(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// The line of track measures shared by the seeds' pieces. It is indented as it stands below a
// piece in a plan; the collection parts, whose lines are not indented, use it trimmed.
const QString Metrics = QStringLiteral("  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|Test Brand|H0|0|0");

// The collection "fuzz": parts of several piece classes, a reference to another part, one to itself,
// an empty part, figure records (one of them cut off at the end of the part) and accessory objects that
// accessory figures stand for.
inline QStringList CollectionLines()
{
    // Each entry is a key and the lines of its part. The keys are what the {fuzz/...} references
    // in the seeds and fixtures name, so renaming one here breaks those references. "self" makes a
    // reader meet a reference that never ends by itself, "trees" names one part twice, and "empty"
    // has no lines at all.
    const QList<std::pair<QString, QStringList>> parts = {
        {QStringLiteral("straight"), {QStringLiteral("TStraightRail|Ref straight|10|120"), Metrics.trimmed()}},
        {QStringLiteral("curve"), {QStringLiteral("TCurvedRail|Ref curve|11|360|30|1"), Metrics.trimmed()}},
        {QStringLiteral("flex"), {QStringLiteral("TFlexRail|Ref flex|12|500|300|2|S=100|C=360;15;0"), Metrics.trimmed()}},
        {QStringLiteral("road"), {QStringLiteral("TStraightPath|Ref road|13|80"),
                                  QStringLiteral("RM|16.5|87|40|2|30|6|2.5|0|Road Works|H0|0|1")}},
        {QStringLiteral("crossing"), {QStringLiteral("TCrossRail|Ref crossing|14|100|100|30|0"), Metrics.trimmed()}},
        {QStringLiteral("turnout"), {QStringLiteral("TStraightArrowRail|Ref turnout|15|2|200|600|15|30|40|0"),
                                     Metrics.trimmed()}},
        {QStringLiteral("tree"), {QStringLiteral("TRailAccessory|Tree|<TREE>|1|||0|0|0|[70;80][4;0][0;4][-4;0]|1|1|1|0|9|"
                                                 "0|0|0|||0|0|0|0|0||1|0|0|1|0|1|0")}},
        {QStringLiteral("trees"), {QStringLiteral("{fuzz/tree}"), QStringLiteral("{fuzz/tree}")}},
        {QStringLiteral("nested"), {QStringLiteral("{fuzz/straight}")}},
        {QStringLiteral("self"), {QStringLiteral("{fuzz/self}")}},
        {QStringLiteral("empty"), {}},
        {QStringLiteral("label"), {QStringLiteral("TFigText2D||||1;1;0|0|Arial|10|0"), QStringLiteral("0=Label")}},
        {QStringLiteral("cut group"), {QStringLiteral("TFigGroup||||2|0|0"),
                                       QStringLiteral("TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0"),
                                       QStringLiteral("TFigText2D||||1;1;0|0|Arial|10|0")}},
    };
    // Each part becomes one line, key=base64, with its own lines joined by CR before encoding, so
    // a part's line breaks cannot split the collection line. Base64 may end in "=", so a reader
    // has to split at the first "=", as ReadCollection does. The part without lines gives just
    // "empty=".
    QStringList lines;
    for (const auto &[key, part] : parts)
        lines << key + QLatin1Char('=') + QString::fromLatin1(part.join(QLatin1Char('\r')).toUtf8().toBase64());
    return lines;
}

// The collection file: its stamp and lines, enciphered.
inline QByteArray Collection()
{
    // The stamp line belongs to the file only: the list handed to PutLibraryCollection starts
    // directly with the first part.
    const QByteArray payload = Lines(QStringList{QStringLiteral("#@collection")} + CollectionLines());
    const QByteArray cipher = EncryptText(payload, PlanBodyIvText(), QString());
    // The marker stands unenciphered on its own line, so that the form of the file can be told
    // before the rest is decoded.
    return PlanBodyMarker.toUtf8() + "\r\n" + cipher.toBase64();
}

// Puts the opening and closing lines of a complete plan around the body, with an empty line at
// each join, so that callers give only pieces and figures. Seeds that must stop in the middle of
// the text do not use it.
inline QByteArray PlainPlan(const QStringList &body)
{
    QStringList lines{PlanFileHeader, QString(), QStringLiteral("V=2.0.2"), QString()};
    lines += body;
    lines << QString() << QStringLiteral("TLES=1") << QString() << PlanEndLine;
    return Lines(lines);
}

// The plan file the writer makes of a plan text.
inline QByteArray Enciphered(const QByteArray &plain, const QString &folder)
{
    // Goes through a real load and save: the plain text is written to a temporary file, opened,
    // and saved over the same path, whose bytes are then the result. Pieces the loader drops are
    // thus absent from the seed. A failed write or save gives an empty array, which later counts
    // as a failed seed.
    TRailway plan;
    const QString path = QDir(folder).filePath(QStringLiteral("seed.tmp"));
    if (!WriteBytes(path, plain))
        return QByteArray();
    // Simulation mode is off for both the load and the save; plans with trains are made by
    // TrainsPlan instead.
    LoadPlanFromFile(plan, path, false);
    // A fixed stamp, set before the save that writes it, so it is the same each time the seeds are
    // made.
    plan.SetSaveStamp(QStringLiteral("#@seed"));
    const TPlanSaveResult saved = SavePlanToFile(plan, path, false);
    // The bytes have to be read before the file is removed.
    const QByteArray bytes = saved.Size > 0 ? ReadBytes(path) : QByteArray();
    QFile::remove(path);
    return bytes;
}

// A plan of five straights of H0 track with two trains of the shipped vehicles, saved as the program
// saves it in the simulation mode: the check value of its track, then one nine-field train line and one
// car line per vehicle. Plain: the header and the plan text; otherwise the enciphered file. Empty when
// a vehicle is missing or a train cannot be placed.
inline QByteArray TrainsPlan(const std::vector<std::unique_ptr<TRail>> &vehicles, const QString &folder, bool plain)
{
    // The pieces lie end to end: each has length 600 and starts at i * 600, so at 0, 600, 1200,
    // 1800 and 2400. The empty string closes each piece's block.
    QStringList body;
    for (int i = 0; i < 5; ++i)
        body << QStringLiteral("TStraightRail|G%1|1|600").arg(i) << Metrics
             << QStringLiteral("  SP|%1|0|0|0").arg(i * 600) << QString();
    TRailway plan;
    const QString path = QDir(folder).filePath(QStringLiteral("trains.tmp"));
    if (!WriteBytes(path, PlainPlan(body)))
        return QByteArray();
    // Opened in simulation mode, as the seed itself will be.
    LoadPlanFromFile(plan, path, true);
    QFile::remove(path);
    // The trains below stand on pieces 1 and 3 by index, so a plan that lost a piece while being
    // read cannot be used.
    if (plan.RailCount() != 5)
        return QByteArray();
    // Simulation mode is entered before the rolling stock is built on it. The plan and the mode
    // are declared ahead of the stock, so the stock and its trains are destroyed first, while the
    // rails they stand on still exist.
    TRunMode mode;
    mode.Enter();
    TRollingStock stock{mode};
    TLibraryVehicles builder;
    // The piece index each train is placed on and its vehicles by name, in the order they are
    // coupled. Piece 2 lies between the two trains' pieces. The names must match the shipped
    // libraries exactly.
    const struct {
        int32_t Piece;
        QStringList Vehicles;
    } trains[] = {{1, {QStringLiteral("Tank locomotive C"), QStringLiteral("Covered goods van")}},
                  {3, {QStringLiteral("Diesel locomotive Bo'Bo'"), QStringLiteral("Passenger coach")}}};
    for (const auto &source : trains) {
        TRail *rail = const_cast<TRail *>(&plan.ReadRail(source.Piece));
        auto train = std::make_unique<TTrain>(QString(), QString());
        for (const QString &name : source.Vehicles) {
            const TStraightRail *item = nullptr;
            // The search goes on after a match, so of several vehicles with one name the last
            // counts. The cast gives null when that one is not a straight rail, and it then counts
            // as missing.
            for (const auto &vehicle : vehicles)
                if (vehicle->Name == name)
                    item = dynamic_cast<const TStraightRail *>(vehicle.get());
            if (!item)
                return QByteArray();
            // The vehicle is built with the measures of the rail it will stand on, and in the way
            // used for vehicles named in a plan file.
            TVehicleBuild built = builder.BuildVehicleFromItem(*item, rail->Metrics, TLibraryVehicles::TItemUse::PlanFile);
            if (!built.Car)
                return QByteArray();
            train->AddCar(std::move(built.Car), 1);
        }
        // Only the first car is put on the rail here, and Compute follows once all cars are added.
        // If either fails, no seed is made rather than one with a train out of place.
        if (!train->GetCar(0)->PlaceOnRail(rail, 0, 300, false) || !train->Compute())
            return QByteArray();
        stock.AddTrain(std::move(train));
    }
    // Taken while the trains stand on the plan. The plan itself holds no train lines, so both
    // forms below are given these explicitly.
    const QStringList lines = TrainsSectionLines(stock, plan).Lines;
    plan.SetSaveStamp(QStringLiteral("#@seed"));
    if (plain) {
        // The payload starts after the file header, so the header is put in front, as ReadBack
        // does. The train lines gathered from the plan are replaced by those of the stock.
        TPlanWriteInput input = GatherPlanWriteInput(plan, true, TMarkerMode::AtTrackLayer, true);
        input.TrainLines = lines;
        return PlanFileHeader.toUtf8() + "\r\n" + BuildPlanPayload(input);
    }
    const TPlanSaveResult saved = SavePlanWithTrains(plan, path, lines);
    const QByteArray bytes = saved.Size > 0 ? ReadBytes(path) : QByteArray();
    QFile::remove(path);
    return bytes;
}

/** Writes the seeds and the collection "fuzz.col" into the folder; false when something failed.
 *  @param vehicles the shipped rolling stock, which the trains seeds are made of */
inline bool WritePlanReaderSeeds(const QString &folder, const QString &fixtures,
                                 const std::vector<std::unique_ptr<TRail>> &vehicles)
{
    // Clears what earlier work left in the process before anything is set up. It has to come
    // first: clearing the library cache or the named pictures later would take away the collection
    // and the "brick" picture put in place below. Both are still there when this function returns.
    ResetPlanPreferences();
    ResetRailServices();
    ResetPlanFileState();
    ClearNamedPictures();
    FreeLibraryFileCache();
    QDir().mkpath(folder);
    const QDir out(folder);
    // The fixtures are read up front, so a missing one stops the work before any seed is written.
    const QByteArray roundTrip = ReadBytes(QDir(fixtures).filePath(QStringLiteral("round_trip_plan.olph")));
    const QByteArray roads = ReadBytes(QDir(fixtures).filePath(QStringLiteral("round_trip_roads_plan.olph")));
    const QByteArray switchwork = ReadBytes(QDir(fixtures).filePath(QStringLiteral("round_trip_switchwork_plan.olph")));
    const QByteArray turntables = ReadBytes(QDir(fixtures).filePath(QStringLiteral("round_trip_turntable_plan.olph")));
    // The figures' accessory objects come from the collection the seeds' references name.
    const QByteArray figures = ReadBytes(QDir(fixtures).filePath(QStringLiteral("round_trip_figures_plan.olph")))
                                   .replace("{objects/Tree}", "{fuzz/tree}");
    const QByteArray labels = ReadBytes(QDir(fixtures).filePath(QStringLiteral("round_trip_labels_plan.olph")));
    const QByteArray roofs = ReadBytes(QDir(fixtures).filePath(QStringLiteral("round_trip_roofs_plan.olph")));
    const QByteArray turnouts = ReadBytes(QDir(fixtures).filePath(QStringLiteral("round_trip_turnouts_plan.olph")));
    const QByteArray compound = ReadBytes(QDir(fixtures).filePath(QStringLiteral("round_trip_rail_container_plan.olph")));
    if (roundTrip.isEmpty() || roads.isEmpty() || switchwork.isEmpty() || turntables.isEmpty() ||
        figures.isEmpty() || labels.isEmpty() || roofs.isEmpty() || turnouts.isEmpty() || compound.isEmpty())
        return false;
    // The enciphered seeds are opened and saved as plans, which needs the collection for the figures.
    PutLibraryCollection(QStringLiteral("fuzz"), CollectionLines());
    // The first fixture's signal names the texture "brick": saved with that picture, the file embeds it.
    if (!StoreNamedJpeg(QStringLiteral("brick"), SmallJpeg()))
        return false;
    // Base64 without line breaks, so the picture takes a single line between its opening and
    // closing tags in the hand-written plan below.
    const QByteArray jpegLine = SmallJpeg().toBase64();

    // Declared outside the block because its PlanText is used for the paste seeds further down.
    TRailway copyPlan;
    {
        const QString path = out.filePath(QStringLiteral("seed.tmp"));
        WriteBytes(path, roundTrip);
        LoadPlanFromFile(copyPlan, path, false);
        QFile::remove(path);
        // Selects pieces 0, 2, 4 and so on. This must happen before the plan is written as text,
        // so that the copy has a selection to work from.
        for (int32_t i = 0; i < copyPlan.RailCount(); i += 2)
            copyPlan.GetRail(i)->SetSelected(true);
        SerializePlanToText(copyPlan, false, TMarkerMode::AtTrackLayer, false);
    }

    // Pairs of file name and text, opened as plans with simulation mode off. The hand-written ones
    // aim at edge cases. A hint quotes [GRP=2] and [VD=x] ahead of the real [GRP=3] and [VD=2.5],
    // to catch a tag search that looks inside quotes. 3.4E38 lies just below the largest float,
    // and 2147483647 is the largest 32-bit count, so adding one to it overflows. The two group
    // seeds given as raw bytes leave out the closing lines, so the text ends while a figure is
    // being read.
    const QList<std::pair<QString, QByteArray>> seeds = {
        {QStringLiteral("plan_every_track_piece"), roundTrip},
        {QStringLiteral("plan_every_road_and_flexible_piece"), roads},
        {QStringLiteral("plan_enciphered_with_picture"), Enciphered(roundTrip, folder)},
        {QStringLiteral("plan_enciphered_roads"), Enciphered(roads, folder)},
        {QStringLiteral("plan_every_switchwork_piece"), switchwork},
        {QStringLiteral("plan_enciphered_switchwork"), Enciphered(switchwork, folder)},
        {QStringLiteral("plan_turntables"), turntables},
        {QStringLiteral("plan_inner_and_threeway_turnouts"), turnouts},
        {QStringLiteral("plan_compound_pieces"), compound},
        {QStringLiteral("plan_enciphered_compound_pieces"), Enciphered(compound, folder)},
        {QStringLiteral("plan_tags_in_hints_ramp_rises_and_part_metrics"),
         PlainPlan({QStringLiteral("!ObjDefs:"),
                    QStringLiteral("TRailAccessory|||||||||||||||||||||||||[HINT=\"see [GRP=2] [MOV] [VD=x] here\"]"
                                   "[FX][GRP=3][VD=2.5][LTB][NRM='][CPS=8][RSC=1;2][TEX='t;0;0;0;1;1;1;1;1;0]"
                                   "[RCTLT=1;2;3;4;5;6;P;1;0;0]"),
                    QString(), QStringLiteral("TRampRail|Ramp|3|9|4|2|SR=30;3.4E38|CR=300;15;1;-2"), Metrics,
                    QStringLiteral("  SP|0|0|0|0"), QString(),
                    QStringLiteral("TRailContainer|Pair|7|2|two parts"),
                    QStringLiteral("  RCdata|0|0|0|2|0|1|TStraightRail|A|1|100"),
                    QStringLiteral("    RCprop|RM|12|87|0.5|1.5|20|1|2|0|Other|TT|0;2|0"),
                    QStringLiteral("  RCdata|0|100|0|2|2|3|TCurvedRail|B|2|300|30|1"),
                    QStringLiteral("  RCroute|1;2"), QStringLiteral("  RCroute_limit|1"), QStringLiteral("  APL|80"),
                    Metrics, QStringLiteral("  SP|0|200|0|0")})},
        {QStringLiteral("plan_every_figure_kind"), figures},
        {QStringLiteral("plan_enciphered_figures"), Enciphered(figures, folder)},
        {QStringLiteral("plan_text_labels"), labels},
        {QStringLiteral("plan_roofs_alone_and_in_groups"), roofs},
        {QStringLiteral("plan_embedded_picture"),
         PlainPlan({QStringLiteral("TStraightRail|G1|1|100"), Metrics, QStringLiteral("  SP|0|0|0|0"),
                    QStringLiteral("  TRailAccessory|Wall|<W>|1|||0|0|0|[0;0][5;5]|1|1|1|0|10|0|0|0|||0|0|0|0|0|"
                                   "[TEX=wall;0;0;0;1;1;1;1;1;0]|1|0|0|1|0|1|0"),
                    QString(), QStringLiteral("# CS=0"), QString(), QStringLiteral("TImage|wall.jpg"),
                    QString::fromLatin1(jpegLine), QStringLiteral("</TImage>")})},
        {QStringLiteral("plan_library_references"),
         PlainPlan({QStringLiteral("{fuzz/straight}"), QStringLiteral("  SP|0|0|0|0"), QString(),
                    QStringLiteral("{fuzz/curve^IL=1}"), QStringLiteral("  SP|120|0|0|0"), QString(),
                    QStringLiteral("{fuzz/flex}"), QStringLiteral("  SP|0|100|0|0"), QString(),
                    QStringLiteral("{fuzz/road}"), QStringLiteral("  SP|0|200|0|0"), QString(),
                    QStringLiteral("{fuzz/nested}"), QStringLiteral("  SP|0|300|0|0"), QString(),
                    QStringLiteral("{fuzz/crossing}"), QString(), QStringLiteral("{fuzz/crossing^IL=1}"),
                    QStringLiteral("  SP|0|400|0|0"), QString(), QStringLiteral("{fuzz/turnout}"),
                    QStringLiteral("  SP|0|500|0|0"), QString(), QStringLiteral("TFigGroup||||2|0|0"),
                    QStringLiteral("  TFigAcc|1|0|0"), QStringLiteral("{fuzz/trees}"), QStringLiteral("&AccDefsEnd"),
                    QStringLiteral("  TFigText2D||||1;1;0|0|Arial|10|0"), QStringLiteral("  0=Trees"), QString(),
                    QStringLiteral("{fuzz/label}"), QString(),
                    QStringLiteral("{fuzz/empty}"), QString(), QStringLiteral("{fuzz/self}")})},
        {QStringLiteral("plan_library_reference_cut_off"), PlainPlan({QStringLiteral("{fuzz/cut group}")})},
        {QStringLiteral("plan_group_label_past_the_end"),
         QByteArray("# DRELM Project File\r\n\r\nV=2.0.2\r\n\r\nTFigGroup||||2|0|0\r\n"
                    "TFigText2D||||10;20;0|0|Arial|12|0\r\n0=x\r\n")},
        {QStringLiteral("plan_accessory_figure_count_overflow"),
         QByteArray("# DRELM Project File\r\n\r\nV=2.0.2\r\n\r\nTFigGroup||||1|0|0\r\nTFigAcc|2147483647|0|0\r\n")},
        {QStringLiteral("plan_commas"),
         PlainPlan({QStringLiteral("TStraightRail|G1|1|100,5"),
                    QStringLiteral("  RM|16,5|87|0,8|2,1|28|1,5|2,5|0|P|H0|0|0"), QStringLiteral("  SP|10,25|0|0|0")})},
    };
    // Opened in the simulation mode: plans whose trains load.
    const QList<std::pair<QString, QByteArray>> trainSeeds = {
        {QStringLiteral("plan_simulation_trains"), TrainsPlan(vehicles, folder, true)},
        {QStringLiteral("plan_enciphered_trains"), TrainsPlan(vehicles, folder, false)},
    };
    // Each of these needs its own mode byte, and the writes at the end pick them by index.
    // Inserting or moving an entry here means changing those indices too, or a text is sent to the
    // wrong reader.
    const QList<std::pair<QString, QByteArray>> otherModes = {
        {QStringLiteral("paste_clipboard_text"), copyPlan.PlanText.toUtf8()},
        {QStringLiteral("library_header"),
         Lines({QStringLiteral("LIBNAME=Fuzz tracks"), QStringLiteral("LIBTYPE=R"), QStringLiteral("LIBGAUGE=44.45"),
                QStringLiteral("LIBSCALE=87"), QStringLiteral("LIBHASCENTERRAIL=1"), QStringLiteral("LIBMASKEDCENTERRAIL=1"),
                QStringLiteral("# comment"), QStringLiteral("TStraightRail|G1|1|230"), QStringLiteral("libmsgtext=Hello"),
                QStringLiteral("LIBMSGTYPE=W"), QStringLiteral("{fuzz/LIBnone}")})},
        {QStringLiteral("collection_file"), Collection()},
        {QStringLiteral("paste_from_clipboard"), copyPlan.PlanText.toUtf8()},
        {QStringLiteral("library_file"),
         Lines({QStringLiteral("LIB|H0|16.5|30"), QStringLiteral("TStraightRail|G1|1|230"), Metrics,
                QStringLiteral("TFlexRail|F|2|500|300|0"), QStringLiteral("!ObjDefs:"),
                QStringLiteral("TRailAccessory|Tree|<TREE>|1|||0|0|0|[0;0]|1|1|1|0|0|0|0|0|||0|0|0|0|0||1|0|0|1|0|1|0"),
                QStringLiteral("{fuzz/straight}"), QStringLiteral("{fuzz/none}")})},
    };
    // Written without a mode byte: this is the collection itself, which the references name, not
    // an input. The same content also becomes the input "collection_file" below, there with its
    // mode byte.
    bool ok = WriteBytes(out.filePath(QStringLiteral("fuzz.col")), Collection());
    // ok stands last in the condition, so one failure does not stop the rest: if the third text is
    // empty, that file is skipped and ok turns false, yet the fourth is still written and ok stays
    // false. The byte 0 is made with a count, because as a C string it would end at once and add
    // nothing.
    for (const auto &[name, text] : seeds)
        ok = !text.isEmpty() && WriteBytes(out.filePath(name), QByteArray(1, '\0') + text) && ok;
    // Mode 4 sets only the simulation bit, so the text is opened as a plan file and its trains are
    // read.
    for (const auto &[name, text] : trainSeeds)
        ok = !text.isEmpty() && WriteBytes(out.filePath(name), QByteArray(1, '\4') + text) && ok;
    // A paste that keeps figure layers, and opening then pasting.
    ok = WriteBytes(out.filePath(QStringLiteral("paste_keeping_layers")), QByteArray(1, '\12') + roundTrip) && ok;
    // The escapes are octal: '\12' above is 10, which is 8 (keep layers) plus 2 (paste). Here 3
    // opens the plan and pastes the same text into it, with the layers bit clear.
    ok = WriteBytes(out.filePath(QStringLiteral("open_and_paste")), QByteArray(1, '\3') + roundTrip) && ok;
    // Mode 2 pastes the copied text directly into an empty plan, without the clipboard.
    ok = WriteBytes(out.filePath(otherModes[0].first), QByteArray(1, '\2') + otherModes[0].second) && ok;
    // Octal 20 is 16, bit 4 alone: the text is read as a library header. The next two are 17, a
    // collection file, and 18, a paste from the clipboard.
    ok = WriteBytes(out.filePath(otherModes[1].first), QByteArray(1, '\20') + otherModes[1].second) && ok;
    ok = WriteBytes(out.filePath(otherModes[2].first), QByteArray(1, '\21') + otherModes[2].second) && ok;
    ok = WriteBytes(out.filePath(otherModes[3].first), QByteArray(1, '\22') + otherModes[3].second) && ok;
    // Mode 1 reads the whole text as a library file, not just its header.
    ok = WriteBytes(out.filePath(otherModes[4].first), QByteArray(1, '\1') + otherModes[4].second) && ok;
    // The writes by index do not look for empty texts. Testing entry 0 covers entry 3 as well,
    // since both hold the same copied text; if it were empty, those seeds would consist of the
    // mode byte alone.
    return ok && !otherModes[0].second.isEmpty();
}

} // namespace PlanReaderFuzzSeeds

using PlanReaderFuzzSeeds::WritePlanReaderSeeds;
