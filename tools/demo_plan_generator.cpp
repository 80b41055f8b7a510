/** @file demo_plan_generator.cpp Makes the demo plan file from its readable source at build time: lays the
 *  pieces from the shipped track library, places the trains with the shipped rolling stock and writes the
 *  plan with its trains through the program's own writer: kavro_demoplan <source> <program folder> <plan file>. */
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/run_mode.h"
#include "layout/library_model.h"
#include "layout/plan_reader.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "simulation/library_vehicle.h"
#include "simulation/rolling_stock.h"
#include "simulation/rolling_stock_libraries.h"
#include "simulation/train.h"
#include "simulation/trains_file.h"

namespace demo_plan_generator {

// Returns 1, so a caller in main can report and leave with one return statement; wrong usage
// leaves with 2 instead.
int Fail(const QString &text)
{
    std::fprintf(stderr, "kavro_demoplan: %s\n", qPrintable(text));
    return 1;
}

/** Reads a library file's header; false when it cannot be read. */
bool ReadHeader(const QString &path, TLibrary &library)
{
    // The record gets its defaults from the path and the file's time before the header is read
    // into it. The notes are dropped: only the Read result counts as success.
    library = DefaultLibraryRecord(path, QFileInfo(path).lastModified());
    TLibraryScanNotes notes;
    return ReadLibraryHeader(path, library, notes) == THeaderReadResult::Read;
}

/** Returns the part of the library with the part number, or null. */
const TRail *PartByNumber(const std::vector<std::unique_ptr<TRail>> &parts, const QString &number)
{
    // The first match wins when a number occurs twice. The pointer is borrowed from the vector, so
    // it is good only while the vector keeps that part.
    for (const std::unique_ptr<TRail> &p : parts)
        if (p->PartNumber == number)
            return p.get();
    return nullptr;
}

/** Returns the part of the library with the name, or null. */
const TRail *PartByName(const std::vector<std::unique_ptr<TRail>> &parts, const QString &name)
{
    for (const std::unique_ptr<TRail> &p : parts)
        if (p->Name == name)
            return p.get();
    return nullptr;
}

/** A start record leaving the piece at its joint, outward. */
TJunctionPoint Leaving(TRail *piece, int32_t joint)
{
    // Works on a copy of the joint, so the piece's own record stays as it is. The caller checks
    // the range first, since at() throws on a bad index.
    TJunctionPoint j = piece->Joints.at(size_t(joint));
    j.Owner = piece;
    j.Neighbour = nullptr;
    return j;
}

// Holds one TRAIN line until every piece is laid and connected. Piece is a key of the named map,
// and Distance is where the first car goes on that piece.
struct TTrainSource {
    QString Piece;
    double Distance = 0;
    QStringList Vehicles;
};

} // namespace demo_plan_generator

int main(int argc, char **argv)
{
    using namespace demo_plan_generator;
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: kavro_demoplan <source> <program folder> <plan file>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QDir program(QString::fromLocal8Bit(argv[2]));
    const QString target = QString::fromLocal8Bit(argv[3]);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read ") + source);

    TRailway plan;
    std::vector<std::unique_ptr<TRail>> parts;
    std::vector<std::unique_ptr<TRail>> vehicles;
    // Piece names to the indices AddRail gave, which ReadRail takes back.
    std::map<QString, int32_t> named;
    std::vector<TTrainSource> trains;
    int32_t lineNumber = 0;
    // Lines take effect in order: a LIBRARY must stand above the pieces cut from it, and a piece
    // above whatever names it.
    for (const QString &raw : PlanTextLines(in.readAll())) {
        // Counted before blank lines and # lines are skipped, so messages give the line as an
        // editor shows it.
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Empty fields are kept and the keyword counts as one: "PIECE|a|123|0||" gives six fields,
        // with an empty f[4] meaning joined to nothing.
        const QStringList f = line.split(QLatin1Char('|'));
        const QString where = source + QLatin1Char(':') + QString::number(lineNumber) + QStringLiteral(": ");
        if (f[0] == QLatin1String("LIBRARY") && f.size() == 2) {
            TLibrary library;
            if (!ReadHeader(program.filePath(f[1]), library) || !ReadLibraryParts(library, parts))
                return Fail(where + QStringLiteral("cannot read the track library ") + f[1]);
        } else if (f[0] == QLatin1String("STOCK") && f.size() == 2) {
            TLibrary library;
            if (!ReadHeader(program.filePath(f[1]), library))
                return Fail(where + QStringLiteral("cannot read the rolling stock ") + f[1]);
            TRollingStockRead read = ReadRollingStockLibraries(TLibraries{library});
            if (!read.LeftOut.isEmpty())
                return Fail(where + QStringLiteral("cannot read the rolling stock ") + f[1]);
            // A later STOCK line replaces the vehicles of an earlier one. Trains are built after
            // the whole source is read, so the last one serves them all.
            vehicles = std::move(read.Vehicles);
        } else if (f[0] == QLatin1String("PIECE") && f.size() == 6) {
            const TRail *part = PartByNumber(parts, f[2]);
            bool ok = false;
            const int32_t first = f[3].toInt(&ok);
            // The null test must come before Joints is touched, and the test for a negative joint
            // before the cast to an unsigned size.
            if (!part || !ok || first < 0 || size_t(first) >= part->Joints.size() || named.count(f[1]))
                return Fail(where + QStringLiteral("no such part or joint, or the name is taken"));
            std::unique_ptr<TRail> piece = part->CreateCopy();
            piece->ChangeStartJoint(first);
            // The first piece keeps the place the library gives its parts.
            if (!f[4].isEmpty()) {
                const auto joined = named.find(f[4]);
                // For "PIECE|b|123|0|a|1", joint 0 of the new piece b is its start joint and is
                // laid against joint 1 of a.
                const int32_t joint = f[5].toInt(&ok);
                if (joined == named.end() || !ok)
                    return Fail(where + QStringLiteral("no piece ") + f[4]);
                TRail *other = const_cast<TRail *>(&plan.ReadRail(joined->second));
                if (joint < 0 || size_t(joint) >= other->Joints.size())
                    return Fail(where + QStringLiteral("no such joint of ") + f[4]);
                piece->PlaceAt(Leaving(other, joint));
            }
            // Laid in place: the joints take the library's numbering again, as trains running need.
            piece->ResetStartJoint();
            named[f[1]] = plan.AddRail(std::move(piece));
        } else if (f[0] == QLatin1String("TRAIN") && f.size() == 4) {
            bool ok = false;
            // The distance is only parsed here. An empty vehicle field still gives a list with one
            // empty name.
            TTrainSource train{f[1], f[2].toDouble(&ok), f[3].split(QLatin1Char(';'))};
            if (!ok || !named.count(train.Piece))
                return Fail(where + QStringLiteral("no piece or distance"));
            trains.push_back(train);
        } else {
            return Fail(where + QStringLiteral("cannot read the line"));
        }
    }
    // Must follow the last piece and precede the count, which reads the Neighbour links.
    plan.ReconnectAll(false);
    // Two pieces of two joints each, joined once, have four joints, two of them linked, so two
    // free ends. The number is only reported and never fails the build.
    int32_t freeEnds = 0;
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        for (const TJunctionPoint &joint : plan.ReadRail(i).Joints)
            freeEnds += joint.Neighbour ? 0 : 1;

    TRunMode mode;
    mode.Enter();
    TRollingStock stock{mode};
    TLibraryVehicles builder;
    for (const TTrainSource &source : trains) {
        // The lookup cannot add a new name, because the TRAIN branch accepted only names already
        // in the map.
        TRail *rail = const_cast<TRail *>(&plan.ReadRail(named[source.Piece]));
        auto train = std::make_unique<TTrain>(QString(), QString());
        for (const QString &name : source.Vehicles) {
            // The cast gives null both for an unknown name and for a part that is no
            // TStraightRail, so both end in the same message.
            const auto *vehicle = dynamic_cast<const TStraightRail *>(PartByName(vehicles, name));
            if (!vehicle)
                return Fail(QStringLiteral("no vehicle ") + name);
            TVehicleBuild built = builder.BuildVehicleFromItem(*vehicle,
                                                               rail->Metrics, TLibraryVehicles::TItemUse::PlanFile);
            if (!built.Car)
                return Fail(QStringLiteral("cannot build the vehicle ") + name);
            train->AddCar(std::move(built.Car), 1);
        }
        // All cars are added before the first is placed and the train computed. The count test
        // comes first, so GetCar(0) is not asked of an empty train.
        if (train->CarCount() == 0 || !train->GetCar(0)->PlaceOnRail(rail, 0, source.Distance, false) ||
            !train->Compute())
            return Fail(QStringLiteral("cannot place the train on ") + source.Piece);
        stock.AddTrain(std::move(train));
    }

    // Makes the missing folders above the target; folders that already exist are fine.
    QDir().mkpath(QFileInfo(target).absolutePath());
    const TPlanSaveResult saved = SavePlanWithTrains(plan, target, TrainsSectionLines(stock, plan).Lines);
    if (saved.Size < 0)
        return Fail(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + saved.Error);
    std::printf("%s: %d pieces, %d free ends, %d trains\n", qPrintable(QFileInfo(target).fileName()), plan.RailCount(),
                freeEnds, stock.TrainCount());
    return 0;
}
