#pragma once
/** @file kept_trains.h The train lines a plan keeps outside the train-running mode, made to follow its
 *  track: while the lines fit the track each train is tied to the piece it stands on, and the lines are
 *  made again for the track as it is now (the pieces' numbers and the check value), so that adding,
 *  deleting or reordering pieces keeps the trains. */
#include <optional>

#include <QStringList>

#include "layout/plan_file_state.h"

class TRailway;

/** Returns whether the check text before train lines fits the track's check value `current`: the same
 *  text, or within 0.005 at three decimals. None when the text is not a number. */
std::optional<bool> TrainCheckFits(const QString &text, double current);

/** Ties each train of `lines` to the piece it stands on (TKeptTrainLines::Ties): a train line whose last
 *  check value before it fits the plan's track and whose piece number is in the plan. When no train can
 *  be tied the lines keep no ties and are used as they are. */
void TieKeptTrains(TKeptTrainLines &lines, const TRailway &plan);

/** The plan's kept train lines for its track as it is now. */
struct TKeptTrainsForTrack {
    TKeptTrainLines Lines;  ///< the lines to use, tied as the plan's were
    QStringList LeftOut;    ///< the trains left out, each named by its vehicles ("Diesel, Van")
    bool Followed = false;  ///< the lines were made again for the track (every train was tied)
};

/** Returns the plan's kept train lines for the track as it is now. When every train is tied: one check
 *  line with the plan's check value, then each train with the number of its piece now. A train whose
 *  piece is no longer in the plan gets the piece number -1 with `keepMissing` (the trains reader then
 *  names it and leaves it out), or else is left out and named in LeftOut; the locomotives' order line
 *  goes when a train is left out. When a train is not tied, the lines as the plan keeps them. */
TKeptTrainsForTrack KeptTrainsForTrack(const TRailway &plan, bool keepMissing);
