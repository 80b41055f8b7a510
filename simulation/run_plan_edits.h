#pragma once
/** @file run_plan_edits.h The changes the train-running mode makes to the plan as it opens and closes:
 *  each is one edit the plan keeps without an undo step, since the mode stores no plan changes, but for
 *  the run's end, which undo must return to. */
#include <cstdint>

#include <QStringList>

class IScaleQuestion;
class TKeptTrainLines;
class TRailway;

/** Replaces the train lines the plan keeps for its file (emptied when the mode takes the trains over,
 *  filled again when it gives them back). */
void ReplaceKeptTrainLines(TRailway &plan, TKeptTrainLines lines);

/** Gives the plan back the trains as the mode leaves them: its kept train lines become `lines`. When their
 *  trains differ from `linesAtEntry` (the lines the mode took its trains from; check lines and the order of
 *  the trains aside), or a turnout stands otherwise than in the newest undo step, the run's end is stored
 *  as an undo step of its own ("Train running"; with `intoNewest` it joins the newest step, which leaving
 *  stored already), so that undoing a later edit returns the trains and turnouts to where the run left
 *  them, and undoing this step to where they stood before. Otherwise the lines are kept without a step.
 *  @return whether a step was stored */
bool StoreRunEnd(TRailway &plan, TKeptTrainLines lines, const QStringList &linesAtEntry, bool intoNewest);

/** Returns the trains of kept train lines, each as its train line and car lines joined by line feeds, sorted;
 *  without the check and order lines. */
QStringList TrainRecords(const QStringList &lines);

/** Places every plain piece (neither compound nor turntable) again from its start joint, so that the
 *  joint it was placed from becomes joint 0 as the running trains need; heights follow the links. */
void PlaceFromStartJoints(TRailway &plan);

/** Puts each pair of linked pieces of different scales to the question until none is left (see
 *  EqualizeConnectedScales). @return true when no such pair is left, false when the user cancelled */
bool EqualizeScalesForRun(TRailway &plan, IScaleQuestion &question);

/** Marks the buffer stops and selects the pieces trains cannot run on, after clearing every mark.
 *  @return how many pieces were selected */
int32_t MarkTracksForRun(TRailway &plan);
