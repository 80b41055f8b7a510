#pragma once
/** @file pushed_undo.h PushedUndo: a plan operation followed by an undo step, for tests that build a
 *  history step by step without the commands that would open a plan edit. */
#include "layout/railway.h"

/** Stores an undo step of the plan after the operation whose result is passed, and hands the result on. */
template <class T>
T PushedUndo(TRailway &plan, T result)
{
    plan.PushUndo();
    return result;
}

/** For an operation that says whether it changed the plan: the step is stored only when it did. */
inline bool PushedUndo(TRailway &plan, bool changed)
{
    if (changed)
        plan.PushUndo();
    return changed;
}
