/** @file trains_file.cpp Writing the trains into the plan file and reading them back. */
#include "simulation/trains_file.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>

#include "foundation/numbers.h"
#include "foundation/message_box.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "layout/kept_trains.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "simulation/car_collisions.h"
#include "simulation/library_vehicle.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/stock_messages.h"
#include "simulation/train.h"
#include "track/rail_file_lines.h"
#include "track/straight_rail.h"

namespace TrainsFileImpl {

const QLatin1String TrainKeyword("TTrain");
const QLatin1String CarKeyword("TRailcar");
const QLatin1String CheckPrefix("# CS=");
// The places of the locomotives in the button list, in the order the trains file holds them.
const QLatin1String LocoOrderPrefix("# LO=");

// Real numbers as the plan writer writes them, so that the check value reads back to the same text.
QString Num(double x)
{
    return FloatToStrG(WritableNumber(x));
}

// A name or part number that would shift the fields of its line, or break it in two.
bool ShiftsFields(const QString &text)
{
    return text.contains(QLatin1Char('|')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Turns the automatic throwing of turnouts off while it lives, so that placing a copy throws nothing.
class TNoAutoThrow {
public:
    TNoAutoThrow() : Was(Settings.AutoThrowSwitches) { Settings.AutoThrowSwitches = false; }
    ~TNoAutoThrow() { Settings.AutoThrowSwitches = Was; }
    TNoAutoThrow(const TNoAutoThrow &) = delete;
    TNoAutoThrow &operator=(const TNoAutoThrow &) = delete;

private:
    bool Was;
};

// The area a car's overlap test can reach: its frame outline and its couplers' ends.
struct TCarBox {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    const TRailcar *Car = nullptr;
};

TCarBox BoxOf(const TRailcar &car)
{
    TCarBox box;
    box.Car = &car;
    bool any = false;
    auto take = [&](double x, double y) {
        if (!any) {
            box.X0 = box.X1 = x;
            box.Y0 = box.Y1 = y;
            any = true;
            return;
        }
        box.X0 = std::min(box.X0, x);
        box.X1 = std::max(box.X1, x);
        box.Y0 = std::min(box.Y0, y);
        box.Y1 = std::max(box.Y1, y);
    };
    const TPolygonF frame = CarFramePolygon(car);
    for (size_t i = 0; i < frame.X.size() && i < frame.Y.size(); ++i)
        take(frame.X[i], frame.Y[i]);
    for (const TStraightRail *coupler : {car.FrontCoupler.get(), car.RearCoupler.get()})
        if (coupler)
            for (const TJunctionPoint &j : coupler->Joints)
                take(j.X, j.Y);
    // Margin for the single-precision outline.
    box.X0 -= 1;
    box.Y0 -= 1;
    box.X1 += 1;
    box.Y1 += 1;
    return box;
}

bool BoxesMeet(const TCarBox &a, const TCarBox &b)
{
    return a.X0 <= b.X1 && b.X0 <= a.X1 && a.Y0 <= b.Y1 && b.Y0 <= a.Y1;
}

// The cars already standing, with their boxes: each train read is tested against them alone, and only
// the pairs whose boxes meet go through the full overlap test.
class TStandingCars {
public:
    void Add(const TTrain &train)
    {
        for (const std::unique_ptr<TRailcar> &car : train.Cars)
            Boxes.push_back(BoxOf(*car));
    }
    bool Overlaps(const TTrain &train) const
    {
        for (const std::unique_ptr<TRailcar> &car : train.Cars) {
            const TCarBox box = BoxOf(*car);
            for (const TCarBox &other : Boxes)
                if (BoxesMeet(box, other) && CarsOverlap(*car, *other.Car))
                    return true;
        }
        return false;
    }

private:
    std::vector<TCarBox> Boxes;
};

// How many cars of each vehicle (name and part number) stand, kept up to date as trains are read, so
// that the maximum count of a vehicle is tested without going through every car each time.
class TVehicleCounts {
public:
    using TKey = std::pair<QString, QString>;
    void Add(const TTrain &train)
    {
        for (const std::unique_ptr<TRailcar> &car : train.Cars)
            AddCar(*car);
    }
    void AddCar(const TRailcar &car) { ++Counts[TKey(car.Name, car.PartNumber)]; }
    int32_t Of(const TKey &key) const { return Counts.value(key, 0); }

private:
    QHash<TKey, int32_t> Counts;
};

// Names noted once each, sorted without regard to case (case decides between equal spellings).
void NoteName(QStringList &names, const QString &name)
{
    auto less = [](const QString &a, const QString &b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    };
    const auto at = std::lower_bound(names.begin(), names.end(), name, less);
    if (at == names.end() || *at != name)
        names.insert(at, name);
}

QString DashList(const QStringList &items)
{
    QString text;
    for (const QString &item : items)
        text += QStringLiteral("\n- ") + item;
    return text;
}

// The fields of a kept line: trimmed, split at "|".
QStringList Fields(const QString &line)
{
    return line.trimmed().split(QLatin1Char('|'));
}

struct TTrainLine {
    int32_t CarCount = 0;
    int32_t PieceIndex = -1;
    int32_t Route = 0;
    double Distance = 0;
};

std::optional<TTrainLine> ReadTrainLine(const QStringList &f)
{
    if (f.size() < 9)
        return std::nullopt;
    TTrainLine t;
    const std::optional<int32_t> count = TryStrToInt(f[4]);
    const std::optional<int32_t> direction = TryStrToInt(f[5]); // read, not applied: trains start at +1
    const std::optional<int32_t> piece = TryStrToInt(f[6]);
    const std::optional<int32_t> route = TryStrToInt(f[7]);
    const std::optional<double> distance = TryStrToFloat(f[8]);
    if (!count || !direction || !piece || !route || !distance || !std::isfinite(*distance))
        return std::nullopt;
    t.CarCount = *count;
    t.PieceIndex = *piece;
    t.Route = *route;
    t.Distance = *distance;
    return t;
}

struct TCarLine {
    QString Name;
    QString PartNumber;
    double Scale = 0;
    bool Reversed = false;
    int32_t Orientation = 1;
    int32_t DriveDirection = 1;
};

std::optional<TCarLine> ReadCarLine(const QStringList &f)
{
    if (f.size() < 7)
        return std::nullopt;
    TCarLine c;
    c.Name = f[1];
    c.PartNumber = f[2];
    const std::optional<double> scale = TryStrToFloat(f[3]);
    const std::optional<int32_t> orientation = TryStrToInt(f[5]);
    const std::optional<int32_t> drive = TryStrToInt(f[6]);
    if (!scale || !orientation || !drive)
        return std::nullopt;
    c.Scale = *scale;
    c.Reversed = f[4] == QLatin1String("1");
    c.Orientation = *orientation;
    c.DriveDirection = *drive;
    return c;
}

// Scales a vehicle can be built at: a real scale denominator, not a number that only reached the file.
bool UsableScale(double scale)
{
    return std::isfinite(scale) && scale > 0 && scale <= 10000;
}

void ReportStop(const char *key)
{
    ReportStockMessage(QStringLiteral("trains-not-loaded"), Translate(QString::fromLatin1(key)), TMsgDlgType::mtError);
}

/** The reminder of the user who ticked "do not show again" under the missing-vehicles notice. */
const char *const MissingVehiclesReminder = "SupRTSMisVeh";

// The notice names every missing vehicle once; its check box silences it from then on.
void ShowMissingVehicles(const QStringList &missing)
{
    const QString key = QString::fromLatin1(MissingVehiclesReminder);
    if (HasReminder(key))
        return;
    const QString text = Translate(QStringLiteral("$RTS_MissingVehicles1")) + QLatin1Char('\n') + DashList(missing) +
                         QStringLiteral("\n\n") + Translate(QStringLiteral("$RTS_MissingVehicles2")) + QLatin1Char(' ') +
                         Translate(QStringLiteral("$RTS_MissingVehicles3"));
    bool ticked = false;
    const int answer = MessageDlgWithCheckBox(QString(), text, QString(), QString(),
                                              Translate(QStringLiteral("$DoNotShowAgain")), TMsgDlgType::mtWarning,
                                              mbOKOnly, ticked, -1);
    if (answer == mrOk && ticked) {
        AddReminder(key, ReminderToday());
        // A failed write loses the choice only for the next start; this run keeps it.
        SaveReminderList();
    }
}

} // namespace TrainsFileImpl

bool TrainFileLines(const TTrain &train, const TRailway &plan, QStringList &lines)
{
    using namespace TrainsFileImpl;
    lines.clear();
    if (train.Cars.empty())
        return false;
    for (const std::unique_ptr<TRailcar> &car : train.Cars)
        if (ShiftsFields(car->Name) || ShiftsFields(car->PartNumber))
            return false;

    // The position is car 0's as the train would be placed from it; worked out on a copy, so that the
    // train and the turnouts stay as they are.
    const TNoAutoThrow noThrow;
    const std::unique_ptr<TTrain> copy = train.CreateCopy();
    if (!copy->Compute())
        return false;
    copy->LeadCar = 0;
    if (!copy->Compute())
        return false;
    const TRailcar &first = *copy->GetCar(0);
    const int32_t piece = first.Rail ? plan.IndexOfRail(first.Rail) : -1;
    if (piece < 0)
        return false;

    lines.append(QStringLiteral("TTrain||||%1|%2|%3|%4|")
                     .arg(train.CarCount())
                     .arg(train.Direction)
                     .arg(piece)
                     .arg(first.Route) +
                 Num(first.Distance));
    for (const std::unique_ptr<TRailcar> &car : train.Cars)
        lines.append(QStringLiteral("TRailcar|") + car->Name + QLatin1Char('|') + car->PartNumber + QLatin1Char('|') +
                     Num(car->Params.Scale) + QLatin1Char('|') + QLatin1Char(car->Reversed ? '1' : '0') +
                     QLatin1Char('|') + QString::number(car->Orientation) + QLatin1Char('|') +
                     QString::number(car->DriveDirection));
    return true;
}

TTrainsSection TrainsSectionLines(const TRollingStock &stock, const TRailway &plan)
{
    TTrainsSection section;
    QStringList lines;
    std::vector<int32_t> places; // of the written locomotives, in the file's order: their places in the list
    for (int32_t i = 0; i < stock.TrainCount(); ++i) {
        const TTrain &train = *stock.GetTrain(i);
        if (!TrainFileLines(train, plan, lines)) {
            section.NotWritten.append(TrainCaption(train, i));
            continue;
        }
        section.Lines += lines;
        for (const std::unique_ptr<TRailcar> &car : train.Cars)
            for (int32_t l = 0; l < stock.LocoCount(); ++l)
                if (stock.GetLoco(l) == car.get())
                    places.push_back(l);
    }
    // A file read again lists its locomotives in train and car order: where the list has them
    // otherwise (a locomotive coupled in front of one placed before it, a train uncoupled and put last),
    // a line gives each its place among the written ones, so that the buttons come back in that order.
    std::vector<int32_t> sorted = places;
    std::sort(sorted.begin(), sorted.end());
    QStringList ranks;
    bool inOrder = true;
    for (size_t k = 0; k < places.size(); ++k) {
        const auto rank = std::lower_bound(sorted.begin(), sorted.end(), places[k]) - sorted.begin();
        inOrder = inOrder && rank == qsizetype(k);
        ranks.append(QString::number(rank));
    }
    if (!inOrder)
        section.Lines.append(TrainsFileImpl::LocoOrderPrefix + ranks.join(QLatin1Char(',')));
    return section;
}

void ReportTrainsNotWritten(const QStringList &captions)
{
    if (captions.isEmpty())
        return;
    // A save is a command of its own: its warning shows even when an earlier save gave the same one.
    BeginStockMessageRun();
    ReportStockMessage(QStringLiteral("trains-not-saved"),
                       Translate(QStringLiteral("$RTS_TrainsNotSaved")) + TrainsFileImpl::DashList(captions),
                       TMsgDlgType::mtWarning);
}

TPlanSaveResult SavePlanAndTrains(TRailway &plan, const QString &fileName, const TRollingStock &stock)
{
    const TTrainsSection section = TrainsSectionLines(stock, plan);
    const TPlanSaveResult result = SavePlanWithTrains(plan, fileName, section.Lines);
    ReportTrainsNotWritten(section.NotWritten);
    return result;
}

QString TrainCaption(const TTrain &train, int32_t index)
{
    const QString first = train.Cars.empty() ? QString() : train.Cars.front()->GetDisplayName();
    return TranslateFormat(QStringLiteral("$RTS_TrainCaption"), {int64_t(index) + 1, first});
}

QString TrainVehicleNames(const TTrain &train)
{
    QStringList names;
    for (const std::unique_ptr<TRailcar> &car : train.Cars)
        names.append(car->GetDisplayName());
    return names.join(QStringLiteral(", "));
}

int32_t FindLibraryVehicle(const std::vector<std::unique_ptr<TRail>> &vehicles, const QString &name,
                           const QString &partNumber)
{
    for (size_t i = 0; i < vehicles.size(); ++i)
        if (vehicles[i] && vehicles[i]->Name == name && vehicles[i]->PartNumber == partNumber)
            return int32_t(i);
    return -1;
}

int32_t VehicleLimit(const TRail &vehicle)
{
    if (vehicle.Accessories.empty() || vehicle.Accessories[0].empty())
        return 0;
    return DRound(vehicle.Accessories[0][0].Height);
}

bool VehicleAllowed(const TRail &vehicle, const TTrain *reading, const TRollingStock &stock)
{
    const int32_t limit = VehicleLimit(vehicle);
    if (limit <= 0)
        return true;
    int32_t count = 0;
    auto countIn = [&](const TTrain &train) {
        for (const std::unique_ptr<TRailcar> &car : train.Cars)
            if (car->Name == vehicle.Name && car->PartNumber == vehicle.PartNumber)
                ++count;
    };
    if (reading)
        countIn(*reading);
    for (int32_t i = 0; i < stock.TrainCount(); ++i)
        countIn(*stock.GetTrain(i));
    return count < limit;
}

TTrainsRead LoadTrains(const QStringList &lines, const TTrainsReadContext &context)
{
    using namespace TrainsFileImpl;
    TTrainsRead result;
    // Loading is a command of its own: its messages show even when an earlier load gave the same ones.
    BeginStockMessageRun();
    const double current = TrackCheckValue(context.Plan);
    std::optional<QString> checkText;
    std::vector<int32_t> locoPlaces;
    const bool fresh = context.Stock.TrainCount() == 0;
    QStringList overlapping;
    int32_t trainNumber = 0;
    TStandingCars standing;
    TVehicleCounts counts;
    for (int32_t i = 0; i < context.Stock.TrainCount(); ++i) {
        standing.Add(*context.Stock.GetTrain(i));
        counts.Add(*context.Stock.GetTrain(i));
    }
    context.Stock.DeselectAll();

    for (qsizetype at = 0; at < lines.size(); ++at) {
        const QString line = lines[at].trimmed();
        if (line.startsWith(QLatin1Char('#')) || line.isEmpty()) {
            if (line.startsWith(CheckPrefix))
                checkText = line.mid(CheckPrefix.size());
            if (line.startsWith(LocoOrderPrefix)) {
                locoPlaces.clear();
                for (const QString &place : line.mid(LocoOrderPrefix.size()).split(QLatin1Char(',')))
                    locoPlaces.push_back(place.trimmed().toInt());
            }
            continue;
        }
        const QStringList f = Fields(line);
        if (f[0] != TrainKeyword)
            continue;
        ++trainNumber;

        if (!checkText || checkText->isEmpty()) {
            ReportStop("$RTS_TrainsNoCheckValue");
            result.Stopped = true;
            break;
        }
        if (TrainCheckFits(*checkText, current) != true) {
            ReportStop("$RTS_TrainsDoNotFit");
            result.Stopped = true;
            break;
        }
        const std::optional<TTrainLine> t = ReadTrainLine(f);
        if (!t) {
            ReportStop("$RTS_TrainsUnreadable");
            result.Stopped = true;
            break;
        }
        // A train is named by its vehicles, as the car lines after it give them.
        QStringList vehicles;
        for (qsizetype c = at + 1; c < lines.size() && c - at <= t->CarCount; ++c) {
            const QStringList cf = Fields(lines[c]);
            if (cf[0] != CarKeyword)
                break;
            vehicles.append(cf.size() > 1 ? cf[1] : QString());
        }
        const QString trainName = vehicles.join(QStringLiteral(", "));
        if (t->PieceIndex < 0 || t->PieceIndex >= context.Plan.RailCount()) {
            ReportStockMessage(QStringLiteral("train-piece-missing:%1").arg(trainNumber),
                               TranslateFormat(QStringLiteral("$RTS_TrainPieceMissing"), {trainName}),
                               TMsgDlgType::mtError);
            result.TrainsLeftOut.push_back(trainNumber - 1);
            continue;
        }
        // The vehicles only refer to the pieces they stand on; placing them changes no piece of the plan.
        TRail *piece = const_cast<TRail *>(&context.Plan.ReadRail(t->PieceIndex));
        auto train = std::make_unique<TTrain>(QString(), QString());
        TVehicleCounts inTrain;

        // The car lines are those that follow, up to the count; a train cut short ends at the next other line.
        qsizetype used = 0;
        bool placed = true;
        bool unreadable = false;
        for (int32_t k = 0; k < t->CarCount && at + 1 + used < lines.size(); ++k) {
            const QStringList cf = Fields(lines[at + 1 + used]);
            if (cf[0] != CarKeyword)
                break;
            ++used;
            const std::optional<TCarLine> c = ReadCarLine(cf);
            if (!c) {
                unreadable = true;
                break;
            }
            const int32_t index = FindLibraryVehicle(context.Vehicles, c->Name, c->PartNumber);
            const auto *item = index < 0 ? nullptr : dynamic_cast<const TStraightRail *>(context.Vehicles[size_t(index)].get());
            if (!item) {
                NoteName(result.Missing, c->Name);
                continue;
            }
            // The vehicle's own maximum count, over the trains standing and the one being read.
            const int32_t limit = VehicleLimit(*item);
            const TVehicleCounts::TKey key(item->Name, item->PartNumber);
            if (limit > 0 && counts.Of(key) + inTrain.Of(key) >= limit)
                continue;
            if (!UsableScale(c->Scale)) {
                NoteName(result.Missing, c->Name);
                continue;
            }
            TRailMetrics track = piece->Metrics;
            track.Scale = c->Scale;
            TVehicleBuild built = context.Builder.BuildVehicleFromItem(*item, track, TLibraryVehicles::TItemUse::PlanFile);
            if (!built.Car) {
                NoteName(result.Missing, c->Name);
                continue;
            }
            TRailcar *car = built.Car.get();
            car->PlaceOnRail(piece, t->Route, t->Distance, c->Reversed);
            train->AddCar(std::move(built.Car), 0);
            inTrain.AddCar(*car);
            car->SetOrientation(c->Orientation);
            car->SetDriveDirection(c->DriveDirection);
            if (!train->Compute()) {
                placed = false;
                break;
            }
        }
        if (unreadable) {
            ReportStop("$RTS_TrainsUnreadable");
            result.Stopped = true;
            break;
        }
        if (!placed) {
            ReportStockMessage(QStringLiteral("train-not-placed:%1").arg(trainNumber),
                               TranslateFormat(QStringLiteral("$RTS_TrainCannotBePlaced"), {trainName}),
                               TMsgDlgType::mtError);
            result.TrainsLeftOut.push_back(trainNumber - 1);
            continue; // only the train line is used: its car lines are passed over as other lines
        }
        at += used;
        if (train->Cars.empty()) {
            result.TrainsLeftOut.push_back(trainNumber - 1);
            continue;
        }
        // A train that overlaps one already standing (as trains that crashed into each other stand) is
        // kept: dropping it would lose what the user placed. It is selected, so that the user can move it
        // apart, and named by its vehicles.
        if (standing.Overlaps(*train)) {
            overlapping.append(TrainVehicleNames(*train));
            train->SelectAll();
        }
        standing.Add(*train);
        counts.Add(*train);
        context.Stock.AddTrain(std::move(train));
        ++result.TrainsAdded;
    }

    // The train reading stopped at, and every train after it, were not read.
    if (result.Stopped) {
        int32_t trains = 0;
        for (const QString &line : lines) {
            const QString trimmed = line.trimmed();
            trains += !trimmed.startsWith(QLatin1Char('#')) && Fields(trimmed)[0] == TrainKeyword ? 1 : 0;
        }
        for (int32_t n = trainNumber - 1; n < trains; ++n)
            result.TrainsLeftOut.push_back(n);
    }

    // The buttons come back in the order they had; a file whose trains were not all read keeps train order.
    if (fresh && !result.Stopped && !locoPlaces.empty())
        context.Stock.ArrangeLocos(locoPlaces);
    result.Overlapping = overlapping;
    if (!overlapping.isEmpty())
        ReportStockMessage(QStringLiteral("trains-overlap"),
                           Translate(QStringLiteral("$RTS_TrainsOverlapKept")) + DashList(overlapping),
                           TMsgDlgType::mtWarning);
    if (!result.Missing.isEmpty())
        ShowMissingVehicles(result.Missing);
    return result;
}
