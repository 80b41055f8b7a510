#pragma once
/** @file track_profiles.h The track profile collection run before every 3D scene build: each track
 *  piece's ProfileGauge becomes the largest gauge among the plan's track pieces of its scale, so that
 *  narrow-gauge track gets the roadbed and accessory base of the widest track of the same scale. */
#include <functional>
#include <vector>

class TRail;

/** Gives the parts of a compound piece in part order and returns true; false for any other piece.
 *  The switchwork supplies it; without it every piece counts as a plain piece. */
using TCompoundPartsFn = std::function<bool(TRail &piece, std::vector<TRail *> &parts)>;

/** Sets ProfileGauge (through SetProfileGauge) of every track piece, and of every part of a compound
 *  piece, among `pieces` (the plan's pieces in plan order). Plain path pieces are left alone; track
 *  parts of a compound path piece get their own gauge. Gauges and scales compare exactly. */
void PrepareTrackProfiles(const std::vector<TRail *> &pieces, const TCompoundPartsFn &partsOf = {});
