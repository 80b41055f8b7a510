#pragma once
/** @file plan_edit.h TPlanEdit, the one road by which a change reaches the plan document: it hands out
 *  what it changes marked for the undo history, and ends in one undo step with one notice, or puts the
 *  plan back as it was. */
#include <cstdint>

#include <QString>

#include "layout/railway.h"

/** What an edit changed, as bits of the notice TRailwayObserver::PlanEdited sends. */
namespace TPlanPart {
constexpr uint32_t Pieces = 1;       ///< pieces added, removed, moved or changed
constexpr uint32_t Figures = 2;      ///< figures likewise
constexpr uint32_t Baseboard = 4;    ///< the baseboard outline or its selection
constexpr uint32_t Layers = 8;       ///< the layer list or the active layer
constexpr uint32_t Background = 16;  ///< the background picture
constexpr uint32_t Selection = 32;   ///< what is selected
constexpr uint32_t FreePoint = 64;   ///< the active free end or the start point
constexpr uint32_t Preferences = 128;///< the plan's preferences
constexpr uint32_t Trains = 256;     ///< the rolling stock kept with the plan
constexpr uint32_t All = 0xFFFFu;
} // namespace TPlanPart

/**
 * One change of the plan. Made over the document, it remembers the plan as it was; the pieces, figures
 * and parts it hands out are marked for change, so the next undo snapshot copies them. `Commit` stores
 * exactly one undo step and sends one notice of what changed; `Keep` keeps the change without an undo
 * step (reading a plan, changes the train-running mode does not store). Destroyed open, it restores the
 * plan as it was when the edit began: an error or a cancelled dialog leaves nothing behind.
 *
 * At most one edit is open per document at a time: an operation that is part of a larger one takes the
 * caller's edit. The document's own operations (AddRail, DeleteSelection, the layer operations …) are
 * reached through Plan() while the edit is open.
 */
class TPlanEdit {
public:
    /** Opens an edit of the plan. @throws EInternalError (the check macro) when another edit of the same
     *  document is open */
    explicit TPlanEdit(TRailway &plan);
    /** Restores the plan as it was when the edit began, unless it was committed or kept. */
    ~TPlanEdit();
    TPlanEdit(const TPlanEdit &) = delete;
    TPlanEdit &operator=(const TPlanEdit &) = delete;

    /** The document, for its own operations. */
    TRailway &Plan() { return PlanRef; }
    const TRailway &Plan() const { return PlanRef; }

    /** Returns a piece to change (marked, as TRailway::GetRail). @throws EKavroError outside the list */
    TRail *Rail(int32_t index);
    /** Returns a figure to change (marked, as TRailway::GetFigure). @throws EKavroError outside the list */
    TFigure *Figure(int32_t index);
    /** Returns the baseboard outline to change. */
    TBaseboard &Baseboard();
    /** Records that parts of the plan changed (TPlanPart bits) for the notice; the hand-outs above record
     *  their own part. */
    void Touch(uint32_t parts) { TouchedParts |= parts; }
    /** Returns the TPlanPart bits recorded so far. */
    uint32_t Touched() const { return TouchedParts; }

    /** Stores the plan as one undo step captioned `caption` and sends one PlanEdited notice; the edit is
     *  closed. Runs the undo snapshot check while CheckUndoSnapshots is set (an unmarked change throws,
     *  and the edit stays open, so it restores the plan when destroyed). With `intoNewest` the change
     *  joins the newest undo step instead (a follow-up of the user action that step holds: a repeated
     *  height step on the same joint, the accessories chosen for a piece just inserted); with no step
     *  stored it becomes one. */
    void Commit(const QString &caption, bool intoNewest = false);
    /** Keeps the change without an undo step and sends one PlanEdited notice; the edit is closed. */
    void Keep();
    /** Restores the plan as it was when the edit began, the start point included, and closes the edit. */
    void Abandon();
    /** Returns whether the edit is still open. */
    bool IsOpen() const { return Open; }
    /** Returns whether the plan is still as it was when the edit began. */
    bool Unchanged() const;

private:
    TRailway &PlanRef;
    TUndoRec Before;
    bool StartPointInUse = false; ///< the start point was in use when the edit began
    TJunctionPoint StartPointBefore; ///< the start point when the edit began, shown or not
    uint32_t TouchedParts = 0;
    bool Open = true;

    void Close();
};
