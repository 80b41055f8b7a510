/** @file run_frame.cpp One frame of the run: every train moved and its contacts handled in list order. */
#include "simulation/train_run.h"

#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/contact_grid.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "track/straight_rail.h"

namespace RunFrameImpl {

// A train's step reads its cars, their parts and the parts' joints, all scattered over the heap; with
// many trains none of it is still in the cache from the frame before. The trains ahead of the one that
// steps are asked for, one link of the chain per train (the train, its list of cars, the cars, their
// parts and the pieces under them, the joints of both and the handles of the parts' looks), so that
// the loads overlap with the steps before them instead of each stalling the step that needs it. Only
// hints: nothing is read that is not there.
constexpr int32_t Stages = 5;

// Asks for every line the bytes touch: a block that does not start on a line spreads over one more.
void PrefetchBytes(const void *p, size_t bytes)
{
    if (bytes == 0)
        return;
    constexpr uintptr_t Line = 64;
    const uintptr_t first = reinterpret_cast<uintptr_t>(p) & ~(Line - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(p) + bytes - 1) & ~(Line - 1);
    for (uintptr_t line = first; line <= last; line += Line)
        __builtin_prefetch(reinterpret_cast<const void *>(line));
}

// A piece's lines a run reads: the fields every piece keeps at its front for that, and the first
// `ownBytes` of its own class's fields after them; the lines between are left alone, so that the
// loads asked for are the ones the step needs.
void PrefetchPiece(const TRail &piece, size_t ownBytes)
{
    const char *start = reinterpret_cast<const char *>(&piece);
    PrefetchBytes(start, size_t(reinterpret_cast<const char *>(&piece.ProfileGauge + 1) - start));
    PrefetchBytes(start + sizeof(TRail), ownBytes);
}

// Visits the parts of every car, saying which are in a coupler's slot (their class's fields reach
// further, and the part is not read to tell its class: that would wait for the load asked for).
template <class TVisit>
void EachPart(const TTrain &train, TVisit visit)
{
    for (const std::unique_ptr<TRailcar> &car : train.Cars) {
        for (const TStraightRail *part :
             {car->Body.get(), car->FrontBogie.Piece.get(), car->RearBogie.Piece.get(), car->CentreBogie.Piece.get()})
            if (part)
                visit(*part, false);
        for (const TStraightRail *part : {car->FrontCoupler.get(), car->RearCoupler.get()})
            if (part)
                visit(*part, true);
    }
}

void PrefetchStage(const TTrain &train, int32_t stage)
{
    switch (stage) {
    case 4:
        PrefetchBytes(&train, sizeof(TTrain));
        break;
    case 3:
        PrefetchBytes(train.Cars.data(), train.Cars.size() * sizeof(train.Cars[0]));
        break;
    case 2:
        // A car's fields up to its identity: the names and 3D groups behind it are not read.
        for (const std::unique_ptr<TRailcar> &car : train.Cars)
            PrefetchBytes(car.get(), size_t(reinterpret_cast<const char *>(&car->Id) -
                                            reinterpret_cast<const char *>(car.get())));
        break;
    case 1:
        EachPart(train, [](const TStraightRail &part, bool coupler) {
            PrefetchPiece(part, (coupler ? sizeof(TCouplerPiece) : sizeof(TStraightRail)) - sizeof(TRail));
        });
        for (const std::unique_ptr<TRailcar> &car : train.Cars)
            for (const TRail *piece : {car->Rail, car->EndRail})
                if (piece)
                    PrefetchPiece(*piece, 64);
        break;
    default:
        // Of the accessory groups only the couplers' handles are read (which look they show).
        EachPart(train, [](const TStraightRail &part, bool coupler) {
            PrefetchBytes(part.Joints.data(), part.Joints.size() * sizeof(TJunctionPoint));
            if (coupler)
                PrefetchBytes(part.Accessories.data(), part.Accessories.size() * sizeof(part.Accessories[0]));
        });
        for (const std::unique_ptr<TRailcar> &car : train.Cars)
            for (const TRail *piece : {car->Rail, car->EndRail})
                if (piece)
                    PrefetchBytes(piece->Joints.data(), piece->Joints.size() * sizeof(TJunctionPoint));
        break;
    }
}

// Before train n steps: the next train's joints, the one after's parts and so on.
void PrefetchAhead(const TRollingStock &stock, int32_t n)
{
    for (int32_t stage = 0; stage < Stages; ++stage)
        if (n + 1 + stage < stock.TrainCount())
            PrefetchStage(*stock.GetTrain(n + 1 + stage), stage);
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
    try {
        for (int32_t n = 0; n < Stock.TrainCount(); ++n) {
            RunFrameImpl::PrefetchAhead(Stock, n);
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
    Sound.UpdateSources();
}
