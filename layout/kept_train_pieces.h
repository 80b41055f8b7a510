#pragma once
/** @file kept_train_pieces.h The kept trains over edits that put other pieces in a piece's place: a piece
 *  cut or split in two, or converted to flexible track, hands each train on it to the piece that now
 *  holds the train's place; a piece pasted back after its original left the plan takes the original's
 *  place in the kept trains. */
#include <cstdint>
#include <vector>

class TPlanEdit;
class TRail;
class TRailway;

/** A stretch of a piece as it was, held now by another piece of the plan. Distances are plan mm along
 *  the old piece's route from its joint 0. */
struct TPieceStretch {
    double From = 0;              ///< where the stretch begins on the old piece
    double To = 0;                ///< where it ends (From ≤ To)
    const TRail *Piece = nullptr; ///< the piece of the plan that holds it now
    bool Turned = false;          ///< the new piece's joint 0 lies at To, not at From
};

/**
 * Hands the kept trains that stand on the piece `before` (a copy of the piece as it was, before the
 * edit) to the pieces that hold its stretches now: each train to the stretch that holds its place, at the
 * distance that is the same place on the new piece, facing the same way. A train's distance counts along
 * the piece as the train-running mode lays it (from the joint it was placed from), so a piece placed from
 * its other end counts from there. Trains on another piece, on a route other than the first, or on a
 * piece with more than two joints stay as they are; so do trains that are not tied to their pieces.
 * Works in the caller's edit, which stores the lines with the pieces.
 */
void KeptTrainsFollowStretches(TPlanEdit &edit, const TRail &before, const std::vector<TPieceStretch> &stretches);

/** Returns the serials of the pieces of the plan that `PlanText` holds after a copy or cut, in the order
 *  the text has them (selected pieces in plan order). */
std::vector<uint64_t> SelectedPieceSerials(const TRailway &plan);

/**
 * Gives pasted pieces back the identity of the pieces they were copied from, when those are no longer in
 * the plan: the pieces `firstPasted` onwards, pasted from the text the plan's last copy or cut made
 * (`serials`, in the text's order), so that a piece cut and pasted back keeps the trains that stand on
 * it, as a move keeps them. A pasted piece whose original is still in the plan stays a copy of its own.
 * Works in the caller's edit.
 */
void PastedPiecesTakeTheirOriginsPlace(TPlanEdit &edit, int32_t firstPasted, const std::vector<uint64_t> &serials);
