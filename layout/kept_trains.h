#pragma once
/** @file kept_trains.h The train lines a plan keeps outside the train-running mode, made to follow its
 *  track: while the lines fit the track each train is tied to the piece it stands on, and the lines are
 *  made again for the track as it is now (the pieces' numbers and the check value), so that adding,
 *  deleting or reordering pieces keeps the trains. */
#include <cstdint>
#include <optional>
#include <vector>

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
    bool Followed = false;  ///< the tied trains were made again for the track: they come first, behind
                            ///< a check line with the track's check value now
};

/** Returns the plan's kept train lines for the track as it is now (the lines of KeptTrainsForTrack below,
 *  with the plan's own). */
TKeptTrainsForTrack KeptTrainsForTrack(const TRailway &plan, bool keepMissing);
/** Returns kept train lines for the plan's track as it is now. When some train is tied: one check line
 *  with the plan's check value, then each tied train with the number of its piece now, and the
 *  locomotives' order line when every train is tied and none is left out; then the trains that are not
 *  tied, as they are, each behind the check line it had. A tied train whose piece is no longer in the
 *  plan gets the piece number -1 with `keepMissing` (the trains reader then names it and leaves it out),
 *  or else is left out and named in LeftOut. When no train is tied, the lines as they are, behind a check
 *  line without a value when their first train had none before it (so that they fit no track). */
TKeptTrainsForTrack KeptTrainsForTrack(const TKeptTrainLines &kept, const TRailway &plan, bool keepMissing);

/** Returns the train lines a plan file carries after the plan's own check line: the lines for the track,
 *  without the check line before the tied trains when they were made again for the track (the file's own
 *  check value stands for them); none without trains. */
QStringList TrainLinesForFile(const TKeptTrainsForTrack &now);

/** Returns the trains `chosen` (their numbers among the train lines, from 0, ascending) of kept lines: each
 *  train line with its car lines, behind the check line it had (one line for a run of trains that had the
 *  same; one without a value for trains that had none), tied as they were. */
TKeptTrainLines KeptTrainsOnly(const TKeptTrainLines &kept, const std::vector<int32_t> &chosen);

/** Appends the trains of `more` to `lines`, each behind the check line it had, tied as they were; other
 *  lines of `more` (the locomotives' order) are left out. */
void AppendKeptTrains(TKeptTrainLines &lines, const TKeptTrainLines &more);
