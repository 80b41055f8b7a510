#pragma once
/** @file figure_stacking.h The four stacking-order commands of the figures: bring to front, send to
 *  back, place above the tracks and place under the tracks, each a document operation of one undo
 *  step. The plan view draws figures in list order, later ones on top; figures before the plan's
 *  track-layer index lie under the pieces. */
#include <cstdint>

class TPlanEdit;
class TRailway;

/** Where a stacking command moves the selected figures. */
enum class TFigureStacking : uint8_t {
    BringToFront,     ///< to the end of the list, above the pieces
    SendToBack,       ///< to the start of the list
    PlaceAboveTracks, ///< just above the pieces: the lowest figures over them
    PlaceUnderTracks  ///< just under the pieces: the highest figures under them
};

/** Returns whether the command can run: at least one figure and no piece is selected, and for the
 *  two track commands the plan has pieces. */
bool CanChangeFigureStacking(const TRailway &plan, TFigureStacking how);

/**
 * Moves the selected top-level figures, keeping their order among themselves, their layers and their
 * selection, in an edit of its own committed as one undo step. Bring to front and place under the tracks take the figures out
 * through plan text and read them back (the same lines a copy and paste would use), through a buffer
 * of their own: the clipboard is not touched. Send to back and place above the tracks move copies.
 * @return false, with nothing changed and no undo step, when CanChangeFigureStacking says no or the
 *  figures could not be read back
 */
bool ChangeFigureStacking(TRailway &plan, TFigureStacking how);
/** The same in the caller's edit, which the caller commits; a refused command changes nothing. */
bool ChangeFigureStacking(TPlanEdit &edit, TFigureStacking how);
