/** @file rolling_stock.cpp TRollingStock: the trains, the locomotive list, the free coupler ends, drawing,
 *  and the undo history whose steps share the copies of trains that did not change. */
#include "simulation/rolling_stock.h"

#include <unordered_map>
#include <utility>

#include "foundation/canvas_routines.h"
#include "foundation/geometry.h"
#include "foundation/plan_view.h"
#include "foundation/run_mode.h"
#include "layout/plan_draw_state.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "platform/canvas.h"
#include "platform/check.h"
#include "simulation/car_collisions.h"
#include "simulation/railcar.h"
#include "simulation/train.h"
#include "simulation/trains_file.h"

namespace RollingStockImpl {

[[noreturn]] void RangeError()
{
    throw EKavroError(QStringLiteral("Range check error"));
}

// The listener of a collection that no window shows (the package mode, tests, benchmarks): nobody is
// there to hear a notice.
class TSilentStockObserver final : public TRollingStockObserver {
public:
    void StockChanged() override {}
    void UndoStepStored() override {}
    void VehicleButtonsChanged() override {}
    void StockStepRestored() override {}
};

TRollingStockObserver &SilentObserver()
{
    static TSilentStockObserver observer;
    return observer;
}

constexpr TColor FreeEndColour = 0x404040; // dark grey
constexpr TColor CurrentEndColour = clRed;

// The gauge of the car whose coupler end a free point is: the marker's size, plan mm.
double MarkerSize(const TJunctionPoint &point)
{
    return point.Neighbour ? point.Neighbour->Metrics.Gauge : 0;
}

// Two vehicle parts (or two missing ones) that a copy cannot tell apart, their 3D objects included.
bool SamePart(const TStraightRail *a, const TStraightRail *b)
{
    if (!a || !b)
        return a == b;
    return a->Accessories3D == b->Accessories3D && a->SameAs(*b);
}

// Whether copying the car now would give a car equal to `copy`: every field the copy takes over. The
// selection is not kept by copies, so a selected car never equals one (it is copied again, which is
// always correct).
bool SameCar(const TRailcar &a, const TRailcar &b)
{
    return a.Name == b.Name && a.PartNumber == b.PartNumber && a.Params == b.Params && a.Rail == b.Rail &&
           a.EndRail == b.EndRail && a.Route == b.Route && a.Distance == b.Distance && a.Reversed == b.Reversed &&
           a.Orientation == b.Orientation && a.DriveDirection == b.DriveDirection &&
           a.FrontBogieAngle == b.FrontBogieAngle && a.RearBogieAngle == b.RearBogieAngle &&
           a.FrontCouplerGap == b.FrontCouplerGap && a.RearCouplerGap == b.RearCouplerGap &&
           a.JoinLimits.Distance == b.JoinLimits.Distance && a.JoinLimits.Angle == b.JoinLimits.Angle &&
           a.FrontBogie.Flag1 == b.FrontBogie.Flag1 &&
           a.FrontBogie.Flag2 == b.FrontBogie.Flag2 && a.FrontBogie.Spare == b.FrontBogie.Spare &&
           a.RearBogie.Flag1 == b.RearBogie.Flag1 && a.RearBogie.Flag2 == b.RearBogie.Flag2 &&
           a.RearBogie.Spare == b.RearBogie.Spare && a.CentreBogie.Flag1 == b.CentreBogie.Flag1 &&
           a.CentreBogie.Flag2 == b.CentreBogie.Flag2 && a.CentreBogie.Spare == b.CentreBogie.Spare &&
           SamePart(a.Body.get(), b.Body.get()) && SamePart(a.FrontBogie.Piece.get(), b.FrontBogie.Piece.get()) &&
           SamePart(a.RearBogie.Piece.get(), b.RearBogie.Piece.get()) &&
           SamePart(a.CentreBogie.Piece.get(), b.CentreBogie.Piece.get()) &&
           SamePart(a.FrontCoupler.get(), b.FrontCoupler.get()) && SamePart(a.RearCoupler.get(), b.RearCoupler.get());
}

// Whether copying the train now would give a train equal to `copy`. Speed and the crash state are not
// copied, so they do not count.
bool SameTrain(const TTrain &live, const TTrain &copy)
{
    if (live.Id != copy.Id || live.NameText != copy.NameText || live.IdText != copy.IdText ||
        live.LeadCar != copy.LeadCar || live.TargetSpeed != copy.TargetSpeed || live.Direction != copy.Direction ||
        live.Spare != copy.Spare || live.CarCount() != copy.CarCount())
        return false;
    for (int32_t i = 0; i < live.CarCount(); ++i)
        if (!SameCar(*live.Cars[size_t(i)], *copy.Cars[size_t(i)]))
            return false;
    return true;
}

// Whether the cars stand where the copy's stand, as the plan file keeps them (the train's direction is
// not read back; see ReadBack).
bool StandAlike(const TTrain &live, const TTrain &copy)
{
    if (live.CarCount() != copy.CarCount())
        return false;
    for (int32_t k = 0; k < live.CarCount(); ++k) {
        const TRailcar &a = *live.Cars[size_t(k)];
        const TRailcar &b = *copy.Cars[size_t(k)];
        if (a.Name != b.Name || a.PartNumber != b.PartNumber || a.Rail != b.Rail || a.Route != b.Route ||
            a.Distance != b.Distance || a.Reversed != b.Reversed || a.Orientation != b.Orientation ||
            a.DriveDirection != b.DriveDirection)
            return false;
    }
    return true;
}

// A train's lines as the plan file gives them back: the train line's direction (its sixth field) is
// written but never read, since a train read starts at +1 and takes its direction from the locomotive
// driven at power-on. A run that only turned that direction, as switching the power on does on trains
// read from a file, changes nothing the user gets back.
QStringList ReadBack(QStringList lines)
{
    constexpr qsizetype DirectionField = 5;
    if (lines.isEmpty())
        return lines;
    QStringList fields = lines.front().split(QLatin1Char('|'));
    if (fields.size() > DirectionField) {
        fields[DirectionField].clear();
        lines.front() = fields.join(QLatin1Char('|'));
    }
    return lines;
}

// Whether the trains would be read back from the plan file as the copies would: same trains, same lines
// (a train that cannot be written either way is compared by where its cars stand).
bool SavedAlike(const std::vector<std::unique_ptr<TTrain>> &live, const TTrainCopies &copies, const TRailway &plan)
{
    if (live.size() != copies.size())
        return false;
    QStringList now, then;
    for (size_t i = 0; i < live.size(); ++i) {
        const bool written = TrainFileLines(*live[i], plan, now);
        if (written != TrainFileLines(*copies[i], plan, then) ||
            (written ? ReadBack(now) != ReadBack(then) : !StandAlike(*live[i], *copies[i])))
            return false;
    }
    return true;
}

} // namespace RollingStockImpl

TRollingStock::TRollingStock(const TRunMode &mode, TRailway *plan)
    : Mode(mode), PlanRef(plan), ObserverRef(&RollingStockImpl::SilentObserver())
{
    Walk.Plan = plan;
}

// The trains are saved with the plan: a change of them is a change of the plan, told with the notices an
// edit of the plan sends, so that the views repaint, the commands follow and the plan counts as changed.
void TRollingStock::StockChanged()
{
    ObserverRef->StockChanged();
    if (PlanRef) {
        PlanRef->Observer().PlanChanged();
        PlanRef->Observer().PlanEdited(TPlanPart::Trains);
    }
}

TRollingStock::~TRollingStock()
{
    FreeSpareTrains();
    FreeBackup();
    ClearUndo();
    Clear();
}

void TRollingStock::SetObserver(TRollingStockObserver *observer)
{
    ObserverRef = observer ? observer : &RollingStockImpl::SilentObserver();
}

// ---- trains and locomotives ---------------------------------------------------------------------

void TRollingStock::Clear()
{
    GrabbedVehicle = nullptr;
    LastPlacedVehicle = nullptr;
    Locos.clear();
    LocoIds.clear();
    Trains.clear();
    CurrentPoint = -1;
}

int32_t TRollingStock::AddTrain(std::unique_ptr<TTrain> train)
{
    KAVRO_CHECK(train, "no train added to the rolling stock");
    train->Walk = &Walk;
    Trains.push_back(std::move(train));
    return TrainCount() - 1;
}

TTrain *TRollingStock::GetTrain(int32_t index) const
{
    if (index < 0 || index >= TrainCount())
        RollingStockImpl::RangeError();
    return Trains[size_t(index)].get();
}

int32_t TRollingStock::IndexOfTrain(const TTrain *train) const
{
    for (int32_t i = 0; i < TrainCount(); ++i)
        if (Trains[size_t(i)].get() == train)
            return i;
    return -1;
}

// The locomotive list is rebuilt here rather than left to the caller, so that it never names a freed car.
void TRollingStock::DeleteTrain(int32_t index)
{
    if (index < 0 || index >= TrainCount())
        return;
    ForgetVehiclesOf(*Trains[size_t(index)]);
    Trains.erase(Trains.begin() + index);
    RebuildLocoList();
}

void TRollingStock::ForgetVehiclesOf(const TTrain &train)
{
    if (GrabbedVehicle && GrabbedVehicle->Train == &train)
        GrabbedVehicle = nullptr;
    if (LastPlacedVehicle && LastPlacedVehicle->Train == &train)
        LastPlacedVehicle = nullptr;
}

TRailcar *TRollingStock::GetLoco(int32_t index) const
{
    if (index < 0 || index >= LocoCount())
        RollingStockImpl::RangeError();
    return Locos[size_t(index)];
}

// A locomotive's index names its button, its engine sound and its marker for the whole mode, so the list
// keeps its order: the locomotives listed before stay in their order (found by identity, since undo and
// the run's repairs put copies in place of the cars), the others follow in train and car order. Without
// this, a coupling or uncoupling that reorders the trains would hand one locomotive's button to another.
void TRollingStock::RebuildLocoList()
{
    std::vector<uint64_t> ids;
    Locos = ListLocos(ids);
    LocoOrder = ids;
    LocoIds = std::move(ids);
}

// The locomotives of the present trains in the order a rebuild gives them, with their identities.
TLocos TRollingStock::ListLocos(std::vector<uint64_t> &ids) const
{
    std::vector<TRailcar *> present;
    for (const std::unique_ptr<TTrain> &train : Trains)
        for (const std::unique_ptr<TRailcar> &car : train->Cars)
            if (car->GetMaxSpeed(false) > 0)
                present.push_back(car.get());
    std::unordered_map<uint64_t, TRailcar *> byId;
    for (TRailcar *car : present)
        byId.emplace(car->Id, car);
    TLocos locos;
    ids.clear();
    for (const uint64_t id : LocoOrder) {
        const auto it = byId.find(id);
        if (it == byId.end() || !it->second)
            continue;
        locos.push_back(it->second);
        ids.push_back(id);
        it->second = nullptr;
    }
    for (TRailcar *car : present)
        if (byId[car->Id] == car) {
            locos.push_back(car);
            ids.push_back(car->Id);
            byId[car->Id] = nullptr;
        }
    return locos;
}

// A list that does not match (a locomotive left out when the file was read) keeps train order.
void TRollingStock::ArrangeLocos(const std::vector<int32_t> &places)
{
    RebuildLocoList();
    const size_t n = Locos.size();
    if (places.size() != n)
        return;
    std::vector<uint64_t> ids(n, 0);
    std::vector<bool> taken(n, false);
    for (size_t k = 0; k < n; ++k) {
        const int32_t place = places[k];
        if (place < 0 || size_t(place) >= n || taken[size_t(place)])
            return;
        taken[size_t(place)] = true;
        ids[size_t(place)] = Locos[k]->Id;
    }
    LocoOrder = std::move(ids);
    RebuildLocoList();
}

// ---- free coupler ends --------------------------------------------------------------------------

void TRollingStock::GetFreePoints(TJunctionPoints &points, const TRailcar *grabbed) const
{
    points.clear();
    if (Trains.empty() || Mode.PowerOn())
        return;
    const TTrain *skipped = grabbed ? grabbed->Train : nullptr;
    TJunctionPoints ends;
    for (const std::unique_ptr<TTrain> &train : Trains) {
        if (skipped && train.get() == skipped)
            continue;
        train->GetCouplerPoints(ends);
        points.insert(points.end(), ends.begin(), ends.end());
    }
}

int32_t TRollingStock::FreePointAt(const TPlanView &view, int32_t x, int32_t y) const
{
    TJunctionPoints points;
    GetFreePoints(points);
    for (int32_t i = 0; i < int32_t(points.size()); ++i) {
        const TJunctionPoint &p = points[size_t(i)];
        if (PointInPolygon(TrianglePoints(view, p, RollingStockImpl::MarkerSize(p)), TPoint{x, y}))
            return i;
    }
    return -1;
}

// ---- drawing ------------------------------------------------------------------------------------

// The current end is drawn red with a black pen, and the pen stays black for the ends after it, so
// that the markers drawn later keep the outline of the current one.
void TRollingStock::Draw(const TDrawContext &dc, const TRailway &plan, const TPlanDrawState &state) const
{
    using namespace RollingStockImpl;
    TCanvas &canvas = dc.Canvas;
    const TColor savedPen = canvas.Pen.Color;
    for (const std::unique_ptr<TTrain> &train : Trains)
        train->Draw(dc);
    TJunctionPoints points;
    GetFreePoints(points);
    for (int32_t i = 0; i < int32_t(points.size()); ++i) {
        TColor fill = FreeEndColour;
        if (i == CurrentPoint) {
            fill = CurrentEndColour;
            canvas.Pen.Color = clBlack;
        }
        const TJunctionPoint &p = points[size_t(i)];
        DrawJointArrow(dc, p, fill, MarkerSize(p));
    }
    if (state.SnapPairs)
        plan.DrawSelectedEnds(dc, *state.SnapPairs, state.SnapPairIndex, false);
    canvas.Pen.Color = savedPen;
}

void TRollingStock::Build3D(const TBuild3DContext &context, TSceneObject *parent)
{
    for (const std::unique_ptr<TTrain> &train : Trains)
        train->Build3D(context, parent);
}

// ---- undo ---------------------------------------------------------------------------------------

// The present state as a step. Each train that a copy could not tell from its copy in `previous` (found
// by identity, first at the same index) shares that copy; every other train is copied.
TUndoRecRTS TRollingStock::TakeStep(const TUndoRecRTS *previous) const
{
    TUndoRecRTS step;
    step.CurrentPoint = CurrentPoint;
    ListLocos(step.LocoOrder);
    step.Trains.reserve(Trains.size());
    const TTrainCopies none;
    const TTrainCopies &before = previous ? previous->Trains : none;
    std::unordered_map<TTrainId, const std::shared_ptr<const TTrain> *> byId;
    for (size_t i = 0; i < Trains.size(); ++i) {
        const TTrain &live = *Trains[i];
        const std::shared_ptr<const TTrain> *candidate = nullptr;
        if (i < before.size() && before[i]->Id == live.Id) {
            candidate = &before[i];
        } else if (!before.empty()) {
            if (byId.empty())
                for (const std::shared_ptr<const TTrain> &copy : before)
                    byId.emplace(copy->Id, &copy);
            auto it = byId.find(live.Id);
            if (it != byId.end())
                candidate = it->second;
        }
        if (candidate && RollingStockImpl::SameTrain(live, **candidate))
            step.Trains.push_back(*candidate);
        else
            step.Trains.push_back(std::shared_ptr<const TTrain>(live.CreateCopy()));
    }
    return step;
}

// Stores a step taken of the present state at the next place of the history: the history holds the 50
// most recent states as a shifting array (the oldest step leaves at the bottom), and the steps above
// the new one, which could have been redone, are freed.
void TRollingStock::StoreStep(TUndoRecRTS step)
{
    if (UndoIndex >= 0)
        StockChanged();
    if (UndoIndex < UndoDepth - 1) {
        ++UndoIndex;
        for (int32_t k = UndoIndex; k < UndoDepth; ++k)
            UndoRing[size_t(k)] = TUndoRecRTS{};
    } else {
        for (int32_t k = 1; k < UndoDepth; ++k)
            UndoRing[size_t(k - 1)] = std::move(UndoRing[size_t(k)]);
        UndoIndex = UndoDepth - 1;
    }
    UndoRing[size_t(UndoIndex)] = std::move(step);
    UndoTop = UndoIndex;
    // A stored step ends the placement: the turn key no longer acts on the vehicle placed last.
    LastPlacedVehicle = nullptr;
    ObserverRef->UndoStepStored();
    if (!Mode.PowerOn()) {
        RunStepSavedFlag = false;
        ObserverRef->VehicleButtonsChanged();
    }
}

void TRollingStock::SaveUndo()
{
    StoreStep(TakeStep(UndoIndex >= 0 ? &UndoRing[size_t(UndoIndex)] : nullptr));
}

// The replaced step still lends its copies to the new one: at a run's end the trains that stood keep
// theirs.
void TRollingStock::ReplaceLastStep()
{
    KAVRO_CHECK(UndoIndex >= 0, "no undo step to replace");
    const TUndoRecRTS replaced = std::exchange(UndoRing[size_t(UndoIndex)], TUndoRecRTS{});
    --UndoIndex;
    if (UndoIndex < 0)
        UndoTop = -1;
    StoreStep(TakeStep(&replaced));
}

// A run in which nothing moved stores nothing: the present step holds the trains as they would be saved
// now (a selection or a marker the run changed is not saved), and the plan stays as it was saved.
void TRollingStock::StoreRunEnd()
{
    if (UndoIndex >= 0 && PlanRef && RollingStockImpl::SavedAlike(Trains, UndoRing[size_t(UndoIndex)].Trains, *PlanRef))
        return;
    if (RunStepSavedFlag) {
        ReplaceLastStep();
    } else {
        SaveUndo();
        RunStepSavedFlag = true;
    }
}

// The present trains become fresh copies of the step's, which keeps its own for later restores. The
// locomotives take the order they had in the step: a deleted one brought back by undo stands where it stood.
void TRollingStock::PutBack(const TUndoRecRTS &step)
{
    Clear();
    LocoOrder = step.LocoOrder;
    Trains.reserve(step.Trains.size());
    for (const std::shared_ptr<const TTrain> &copy : step.Trains) {
        Trains.push_back(copy->CreateCopy());
        Trains.back()->Walk = &Walk;
    }
    CurrentPoint = step.CurrentPoint;
}

void TRollingStock::AfterStepRestored()
{
    ObserverRef->StockStepRestored();
    RebuildLocoList();
    ObserverRef->VehicleButtonsChanged();
    StockChanged();
}

void TRollingStock::Undo()
{
    if (UndoIndex > 0) {
        --UndoIndex;
        PutBack(UndoRing[size_t(UndoIndex)]);
    }
    AfterStepRestored();
}

void TRollingStock::Redo()
{
    if (UndoIndex < UndoTop) {
        ++UndoIndex;
        PutBack(UndoRing[size_t(UndoIndex)]);
    }
    AfterStepRestored();
}

void TRollingStock::ClearUndo()
{
    for (TUndoRecRTS &step : UndoRing)
        step = TUndoRecRTS{};
    UndoIndex = -1;
    UndoTop = -1;
    RunStepSavedFlag = false;
}

const TUndoRecRTS &TRollingStock::UndoStep(int32_t index) const
{
    KAVRO_CHECK(index >= 0 && index < UndoDepth, "undo step index out of range");
    return UndoRing[size_t(index)];
}

// ---- the drag backup ----------------------------------------------------------------------------

void TRollingStock::TakeBackup()
{
    FreeBackup();
    Backup = TakeStep(UndoIndex >= 0 ? &UndoRing[size_t(UndoIndex)] : nullptr);
}

// The locomotive list is rebuilt here as well, so that it never names a freed car.
void TRollingStock::RestoreBackup()
{
    if (Backup.Trains.empty())
        return;
    PutBack(Backup);
    RebuildLocoList();
}

void TRollingStock::FreeBackup()
{
    Backup = TUndoRecRTS{};
}

void TRollingStock::FreeSpareTrains()
{
    SpareTrainA.reset();
    SpareTrainB.reset();
}

// ---- selection ----------------------------------------------------------------------------------

void TRollingStock::DeselectAll()
{
    for (const std::unique_ptr<TTrain> &train : Trains)
        for (const std::unique_ptr<TRailcar> &car : train->Cars)
            car->SetSelected(false);
}

void TRollingStock::SelectAll()
{
    for (const std::unique_ptr<TTrain> &train : Trains)
        train->SelectAll();
    CurrentPoint = -1;
}

// Cars whose boxes (each holding every outline of its car) lie apart cannot overlap; an empty box is
// unknown, and its car is tested.
bool TRollingStock::SelectionOverlaps() const
{
    std::vector<const TRailcar *> selected, unselected;
    for (const std::unique_ptr<TTrain> &train : Trains)
        for (const std::unique_ptr<TRailcar> &car : train->Cars)
            (car->IsSelected() ? selected : unselected).push_back(car.get());
    for (const TRailcar *a : selected)
        for (const TRailcar *b : unselected)
            if ((a->Bounds.Empty() || b->Bounds.Empty() || a->Bounds.Intersects(b->Bounds)) && CarsCollide(*a, *b))
                return true;
    return false;
}
