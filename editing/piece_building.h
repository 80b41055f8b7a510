#pragma once
/** @file piece_building.h Building a new piece from a library prototype at a free end: which chooser panel
 *  a prototype needs, the choices the piece is built with, and the piece itself placed at the joint. */
#include <cstdint>
#include <memory>

#include "editing/direction_chooser.h"
#include "foundation/junction_point.h"

class TRail;

namespace PieceBuilding {

/** Returns the piece as a T; none when it is of another class. */
template <class T> const T *As(const TRail &piece) { return dynamic_cast<const T *>(&piece); }

/** Returns whether the piece is extendable track (laid at once, then pulled to length). */
bool IsExtendable(const TRail &piece);

/** Returns the chooser panel a prototype needs; None when it is placed at once. */
TChooserPanel PanelFor(const TRail &part);

/** The choices a new piece is built with. */
struct TChoice {
    uint8_t Hand = 0;             ///< side of curves, crossings and double crossovers: 1 left
    uint8_t Anchor = 2;           ///< the turnout joint put on the free end
    int32_t PositionCount = 0;    ///< turntables
    bool SwapCrossArms = false;   ///< a crossing's two lengths exchanged
    bool ClearAccessories = true; ///< a compound piece's copy loses the prototype's accessories
};

/** Builds a new piece of the prototype's class placed at the joint (linked to it when `link`); none for a
 *  class that is not built, or a turntable with a position count out of range. */
std::unique_ptr<TRail> NewPiece(const TRail &p, const TJunctionPoint &j, bool link, const TChoice &c);

/** Returns the hand byte of a side piece; 0 for others. */
uint8_t HandOf(const TRail &piece);

/** Returns the turnout joint a piece was built from, as its class keeps it; 2 for other classes. */
uint8_t AnchorOf(const TRail &piece);

} // namespace PieceBuilding

/** Returns the piece a free end lies on for gauge comparisons: its owner, or a compound piece's part
 *  at the joint; none for a start point. */
const TRail *ReferencePieceAt(const TJunctionPoint &joint);
