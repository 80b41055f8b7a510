/** @file vehicle_placement.cpp Placing a library vehicle on the plan. */
#include "simulation/vehicle_placement.h"

#include <memory>

#include "foundation/geometry.h"
#include "foundation/message_box.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "layout/library_notices.h"
#include "layout/railway.h"
#include "simulation/car_collisions.h"
#include "simulation/railcar.h"
#include "simulation/stock_messages.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "track/straight_rail.h"

namespace VehiclePlacementImpl {

// One key per command: every placement begins a message run of its own.
const QString MessageKey = QStringLiteral("PlaceVehicle");

void Refuse(const QString &reason)
{
    ReportStockMessage(MessageKey, VehicleRefusalText(reason), TMsgDlgType::mtInformation);
}

// Returns the reason the vehicle just added to the train cannot stay, empty when it can: the train laid
// out, the front couplers of the lead car and the vehicle at one height, no vehicle overlapped (of its
// own train only those beyond its coupled neighbours), no buffer hit. The buffer stops near enough to
// the vehicle's centre are the only ones tested.
QString CheckPlacement(TTrainRunning &trains, TTrain &train, const TRailcar &car)
{
    if (!train.Compute())
        return RefusalOutsideTrack;
    if (train.CarCount() > 1 && train.GetCar(train.LeadCar)->Params.FrontCouplerHeight != car.Params.FrontCouplerHeight)
        return RefusalIncompatibleCouplers;
    const TRollingStock &stock = trains.Stock;
    for (int32_t t = 0; t < stock.TrainCount(); ++t) {
        const TTrain &other = *stock.GetTrain(t);
        for (int32_t c = 0; c < other.CarCount(); ++c) {
            const TRailcar *placed = other.GetCar(c);
            if (placed != &car && CarsCollide(*placed, car))
                return RefusalCollision;
        }
    }
    const TRailway &plan = trains.Plan;
    const TCoord centre = car.GetCentre();
    const double reach = car.Params.ReachRadius / car.Params.Scale;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (!dynamic_cast<const TStraightEndRail *>(&piece) || piece.Joints.empty())
            continue;
        const double d = CoordDistance(TCoord{piece.Joints[0].X, piece.Joints[0].Y}, centre);
        if (piece.GetLength() + reach > d && CarHitsBufferStop(car, piece))
            return RefusalAccessoryOverlap;
    }
    return QString();
}

} // namespace VehiclePlacementImpl

QString VehicleRefusalText(const QString &reason)
{
    return Translate(QStringLiteral("$RTS_CannotPlaceVehicle")) + QStringLiteral("\n\n") + reason;
}

QString GaugeHelpAddress()
{
    return MakerWebAddress(QStringLiteral("index.php?l=") + LanguageCodeOf(CurrentLanguage).toLower() +
                           QStringLiteral("&page=help&ext=pyxo&topic=16"));
}

bool PlaceVehicle(TTrainRunning &trains, const TStraightRail *item, IVehiclePlacementHost &host)
{
    using namespace VehiclePlacementImpl;
    if (!item && !trains.Vehicles.LastVehicleItem().HasItem())
        return false;
    BeginStockMessageRun();
    TRailway &plan = trains.Plan;
    TRollingStock &stock = trains.Stock;

    // Mixed scales: asked once per run of the mode; a cancelled question places nothing.
    if (Settings.HandleMixedScaleTracks && !trains.ScalesEqualised) {
        trains.ScalesEqualised = EqualizeConnectedScales(plan, host);
        if (!trains.ScalesEqualised)
            return false;
    }

    // The target: the one selected piece wins over the current free coupler end.
    const int32_t pieceIndex = plan.SingleSelectedRailIndex();
    TJunctionPoints points;
    stock.GetFreePoints(points);
    const int32_t point = stock.CurrentPoint;
    const bool pointValid = point >= 0 && point < int32_t(points.size()) && points[size_t(point)].Owner;
    if (pieceIndex < 0 && !pointValid) {
        ReportStockMessage(MessageKey, Translate(QStringLiteral("$RTS_NoTrackOrCoupler")), TMsgDlgType::mtInformation);
        return false;
    }
    TRail *piece = nullptr;
    if (pieceIndex >= 0) {
        const TRail &selected = plan.ReadRail(pieceIndex);
        if (selected.NotForTrains || selected.Metrics.IsPath) {
            Refuse(RefusalIncompatibleTrack);
            return false;
        }
        plan.SetRailSelected(pieceIndex, false);
        host.ClearHeightTarget();
        piece = plan.GetRail(pieceIndex);
    }
    // The track's metrics: the piece's, or those the outer coupler at the free end carries.
    const TRailMetrics metrics = piece ? piece->Metrics : points[size_t(point)].Owner->Metrics;
    // Coupled at a free end, the vehicle is put on the piece under the train's lead car first.
    if (!piece) {
        const TTrain &target = *stock.GetTrain(point / 2);
        piece = target.LeadCar >= 0 ? target.GetCar(target.LeadCar)->Rail : nullptr;
        if (!piece) {
            Refuse(RefusalOutsideTrack);
            return false;
        }
    }

    TVehicleBuild built = item ? trains.Vehicles.BuildVehicleFromItem(*item, metrics,
                                                                       TLibraryVehicles::TItemUse::VehicleButton)
                               : trains.Vehicles.BuildVehicleFromLastItem(metrics);
    if (!built.DataComplete) {
        ReportStockMessage(MessageKey, Translate(QStringLiteral("$RTS_WrongVehicleParams")), TMsgDlgType::mtError);
        host.RepaintPlan();
        return false;
    }
    if (!built.GaugeFits || !built.Car) {
        const QString address = GaugeHelpAddress();
        bool checked = false;
        MessageDlgWithCheckBox(QString(), Translate(QStringLiteral("$RTS_GaugeMismatch")),
                               address.isEmpty() ? QString() : Translate(QStringLiteral("$HelpQuestionLink")),
                               address, QString(), TMsgDlgType::mtInformation, mbOKOnly, checked, -1);
        host.RepaintPlan();
        return false;
    }
    std::unique_ptr<TRailcar> vehicle = std::move(built.Car);
    vehicle->JoinLimits = plan.JoinLimits();

    // The train: a new one on the piece, else the one whose free end is current.
    int32_t trainIndex = -1;
    bool atFront = true;
    if (pieceIndex >= 0) {
        trainIndex = stock.AddTrain(std::make_unique<TTrain>(QString(), QString()));
    } else {
        trainIndex = point / 2;
        atFront = point % 2 == 0;
    }
    TTrain &train = *stock.GetTrain(trainIndex);

    const bool inversed = host.InversedPlacement();
    TRailcar &car = *vehicle;
    car.PlaceOnRail(piece, piece->ActiveRoute, piece->RouteLength(0) / 2, !inversed);
    const int32_t carIndex = atFront ? train.InsertCarFirst(std::move(vehicle), 0) : train.AddCar(std::move(vehicle), 0);
    car.SetOrientation(inversed ? -1 : 1);
    car.SetDriveDirection(1);

    const QString reason = CheckPlacement(trains, train, car);
    if (!reason.isEmpty()) {
        Refuse(reason);
        train.DeleteCar(carIndex);
        if (train.CarCount() == 0)
            stock.DeleteTrain(trainIndex);
        else if (reason == RefusalOutsideTrack || reason == RefusalIncompatibleCouplers)
            train.Compute();
    }
    // A first vehicle on a piece makes the end of the last train current, so that the next one couples
    // behind it.
    if (point == -1 && pieceIndex >= 0)
        stock.SetCurrentPoint(stock.TrainCount() * 2 - 1);
    if (reason.isEmpty()) {
        stock.SaveUndo();
        stock.LastPlacedVehicle = &car;
        if (car.Params.MaxSpeed > 0) {
            stock.RebuildLocoList();
            host.RebuildLocoButtons();
        }
        host.SetStatusText(QString(), -1);
    }
    host.UpdateEditCommands();
    host.RepaintPlan();
    return reason.isEmpty();
}
