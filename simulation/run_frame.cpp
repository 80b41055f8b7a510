/** @file run_frame.cpp One frame of the run: every train moved and its contacts handled in list order. */
#include "simulation/train_run.h"

#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/contact_grid.h"
#include "simulation/look_ahead.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "track/straight_rail.h"

namespace RunFrameImpl {

// A train's step reads its cars, their parts and the parts' joints, all scattered over the heap; with
// many trains none of it is still in the cache from the frame before. The trains ahead of the one that
// steps are asked for, one link of the chain per train (the train, its list of cars, the cars, their
// parts and the pieces under them, the joints of both and the handles of the parts' looks), so that
// the loads overlap with the steps before them instead of each stalling the step that needs it. Each
// link reads the pointers the link before asked for one train earlier.
constexpr int32_t Stages = 5;

// A piece's lines a run reads: the fields every piece keeps at its front for that, with `metrics` the
// metrics behind them, and the first `ownBytes` of its own class's fields after all the others; the
// lines between are left alone, so that the loads asked for are the ones the step needs.
void NotePiece(TLookAhead &ahead, const TRail &piece, bool metrics, size_t ownBytes)
{
    const char *start = reinterpret_cast<const char *>(&piece);
    const char *end = metrics ? reinterpret_cast<const char *>(&piece.Metrics + 1)
                              : reinterpret_cast<const char *>(&piece.ProfileGauge + 1);
    ahead.Note(start, size_t(end - start));
    ahead.Note(start + sizeof(TRail), ownBytes);
}

// The slot a part of a car is in, as far as the look-ahead tells them apart: the body compares its
// metrics with the track's in every frame (the other parts take them only after it took other ones), a
// coupler's class has more fields.
enum class TPartKind { Body, Bogie, Coupler };

// Visits the parts of every car with the kind of their slot (the part is not read to tell its class:
// that would wait for the load asked for).
template <class TVisit>
void EachPart(const TTrain &train, TVisit visit)
{
    for (const std::unique_ptr<TRailcar> &car : train.Cars) {
        visit(*car->Body, TPartKind::Body);
        for (const TStraightRail *part :
             {car->FrontBogie.Piece.get(), car->RearBogie.Piece.get(), car->CentreBogie.Piece.get()})
            if (part)
                visit(*part, TPartKind::Bogie);
        for (const TStraightRail *part : {car->FrontCoupler.get(), car->RearCoupler.get()})
            if (part)
                visit(*part, TPartKind::Coupler);
    }
}

void NoteStage(TLookAhead &ahead, const TTrain &train, int32_t stage)
{
    switch (stage) {
    case 4:
        ahead.Note(&train, sizeof(TTrain));
        break;
    case 3:
        ahead.Note(train.Cars.data(), train.Cars.size() * sizeof(train.Cars[0]));
        break;
    case 2:
        // A car's fields up to its identity: the names and 3D groups behind it are not read.
        for (const std::unique_ptr<TRailcar> &car : train.Cars)
            ahead.Note(car.get(), size_t(reinterpret_cast<const char *>(&car->Id) -
                                         reinterpret_cast<const char *>(car.get())));
        break;
    case 1:
        EachPart(train, [&ahead](const TStraightRail &part, TPartKind kind) {
            const size_t own = kind == TPartKind::Coupler ? sizeof(TCouplerPiece) : sizeof(TStraightRail);
            NotePiece(ahead, part, kind == TPartKind::Body, own - sizeof(TRail));
        });
        for (const std::unique_ptr<TRailcar> &car : train.Cars)
            for (const TRail *piece : {car->Rail, car->EndRail})
                if (piece)
                    NotePiece(ahead, *piece, true, 64);
        break;
    default:
        // Of the accessory groups only the couplers' handles are read (which look they show).
        EachPart(train, [&ahead](const TStraightRail &part, TPartKind kind) {
            ahead.Note(part.Joints.data(), part.Joints.size() * sizeof(TJunctionPoint));
            if (kind == TPartKind::Coupler)
                ahead.Note(part.Accessories.data(), part.Accessories.size() * sizeof(part.Accessories[0]));
        });
        for (const std::unique_ptr<TRailcar> &car : train.Cars)
            for (const TRail *piece : {car->Rail, car->EndRail})
                if (piece)
                    ahead.Note(piece->Joints.data(), piece->Joints.size() * sizeof(TJunctionPoint));
        break;
    }
}

// Before train n steps: notes the next train's joints, the one after's parts and so on.
void NoteAhead(TLookAhead &ahead, const TRollingStock &stock, int32_t n)
{
    for (int32_t stage = 0; stage < Stages; ++stage)
        if (n + 1 + stage < stock.TrainCount())
            NoteStage(ahead, *stock.GetTrain(n + 1 + stage), stage);
}

} // namespace RunFrameImpl

// The number of trains is read afresh for every train, since a coupling removes one; the contact step
// lowers n when the train it removed stood before train n. Each train is moved and has its contacts
// handled before the next one is touched, so the cells hold every train where it stands now.
void TTrainRun::RunFrame()
{
    Plan.ClearMarks();
    const TTrain *drivenTrain = GetDrivenTrain();
    const TTrainId driven = drivenTrain ? drivenTrain->Id : 0;
    TContactGrid &cells = ContactCells();
    if (!AllPairContacts)
        cells.Sync(Stock);
    InFrame = true;
    Ahead.Forget();
    const TLookAheadScope aheadInScope(Ahead);
    try {
        for (int32_t n = 0; n < Stock.TrainCount(); ++n) {
            // What the step before did not ask for is needed now; the lines noted for the trains ahead
            // are asked for a share at each car the step places.
            Ahead.AskRest();
            RunFrameImpl::NoteAhead(Ahead, Stock, n);
            Ahead.Spread(Stock.GetTrain(n)->CarCount());
            TFrameValues values;
            // A train that could not move stands where the cells hold it; a moved one is filed again at
            // the end of its contact step.
            if (TrainStep(n, driven, values))
                ContactStep(n, values);
        }
    } catch (...) {
        InFrame = false;
        throw;
    }
    InFrame = false;
    PartCrashedTrains();
    Sound.UpdateSources();
}
