#pragma once
/** @file piece_draw_box.h The part of the plan a piece can draw into, for clipping and partial redraws. */

class TRail;

/** Gives the box (plan mm) of a piece's joints. @return false for a piece without joints */
bool JointBox(const TRail &piece, double &minX, double &minY, double &maxX, double &maxY);

/** Gives the plan box (mm) a piece can draw into: every point of a route lies within half its length of
 *  one of the route's ends, so its joints' box grown by half its length, twice its sleeper width, four
 *  gauges and 20 mm (accessories beside the track, labels, route marks). @return false for a piece
 *  without joints or a box that is no number */
bool PieceDrawBox(const TRail &piece, double &left, double &top, double &right, double &bottom);
