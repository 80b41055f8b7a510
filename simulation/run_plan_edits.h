#pragma once
/** @file run_plan_edits.h The changes the train-running mode makes to the plan as it opens and closes:
 *  each is one edit the plan keeps without an undo step, since the mode stores no plan changes. */
#include <cstdint>

class IScaleQuestion;
class TKeptTrainLines;
class TRailway;

/** Replaces the train lines the plan keeps for its file (emptied when the mode takes the trains over,
 *  filled again when it gives them back). */
void ReplaceKeptTrainLines(TRailway &plan, TKeptTrainLines lines);

/** Places every plain piece (neither compound nor turntable) again from its start joint, so that the
 *  joint it was placed from becomes joint 0 as the running trains need; heights follow the links. */
void PlaceFromStartJoints(TRailway &plan);

/** Puts each pair of linked pieces of different scales to the question until none is left (see
 *  EqualizeConnectedScales). @return true when no such pair is left, false when the user cancelled */
bool EqualizeScalesForRun(TRailway &plan, IScaleQuestion &question);

/** Marks the buffer stops and selects the pieces trains cannot run on, after clearing every mark.
 *  @return how many pieces were selected */
int32_t MarkTracksForRun(TRailway &plan);
