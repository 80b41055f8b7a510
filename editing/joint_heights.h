#pragma once
/** @file joint_heights.h Track heights as editor commands: the height of the picked joint carried to its
 *  linked joint and spread along the selected run of plain track, the run gradients, one height or
 *  height 0 for the whole selection, height steps, supports and bridge or tunnel marks. Each command
 *  checks first, then changes the plan, records one undo step and returns what the window shows. */
#include <cstdint>
#include <functional>
#include <optional>

#include "editing/editor_state.h"
#include "foundation/junction_point.h"
#include "layout/plan_edit.h"

class TRailway;

/** The length of a run of selected plain track measured from a joint, without changing it. */
struct TRunMeasure {
    int32_t Pieces = 0;  ///< pieces the run passes through; 0: no run
    double Length = 0;   ///< their length added up, mm
    double EndZ = 0;     ///< height of the run's last joint, mm
    bool Broken = false; ///< the walk met a joint without owner or a piece without a matching joint
    QString Error;       ///< what broke the walk, as the window shows it; empty when nothing did
};

/**
 * The joint-height commands over one plan and the editor state (neither owned). `State.HeightTarget` is
 * the joint being edited; its Z is also the value the height steps start from.
 */
class TJointHeights {
public:
    /** Works on the plan; each change is one undo step of its own, or with `outer` part of the caller's
     *  edit (a generator that sets a height as part of what it builds), which records the step. */
    TJointHeights(TRailway &plan, TEditorState &state, TPlanEdit *outer = nullptr)
        : Plan(plan), State(state), Outer(outer) {}

    /** Sets the height of the picked joint, carries it to the linked joint (not with Ctrl in `shift`) and
     *  spreads it along the selected runs on both sides, which gives the two run gradients. Repeated
     *  edits of the same joint replace the newest undo step. Refused, with nothing changed, when a run
     *  has no length. @param height mm */
    TEditorResult SetJointHeight(uint8_t shift, double height);
    /** Spreads heights evenly along the selected run of plain track that starts at the joint: the run's
     *  far end keeps its height. A run without pieces, with no length or broken by an error changes
     *  nothing. @return the run's gradient in per mille, positive when it falls away from the joint; 0
     *  when nothing was spread
     *  @param box receives what broke the walk (a message box for the window) unless it holds one
     *  already; none: not reported */
    double RunGradient(const TJunctionPoint &joint, std::optional<TCommandMessage> *box = nullptr);
    /** Measures the run RunGradient would spread, without changing anything; errors are not shown. */
    TRunMeasure MeasureRun(const TJunctionPoint &joint) const;
    /** Gives every selected piece the picked joint's height at all its joints. With `disconnect` the
     *  pieces are detached first, relinked afterwards and one undo step is recorded; without it (a drop
     *  of the selection) nothing is relinked or recorded. Nothing without a picked joint. */
    TEditorResult SetHeightOfSelected(bool disconnect);
    /** Gives every selected piece height 0, detached and relinked, as one undo step. */
    TEditorResult ResetHeightsOfSelected();
    /** Adds a step to the heights of the selected pieces (every joint of plain track and of pieces whose
     *  steps apply to every joint, else joint 0 only; never below 0). Consecutive steps at the same
     *  picked joint merge into one undo step. @param step mm */
    TEditorResult ChangeSelectedTrackHeights(float step);
    /** One click of a height-step button: `tag` above 0 raises, else lowers, by 1 mm (10 with Shift);
     *  with Alt every selected piece, else the picked joint. Nothing without a picked joint. */
    TEditorResult HeightStep(int32_t tag, uint8_t shift);
    /** Sets the support kind at the picked joint and its linked joint, or else at the raised joints of
     *  the selection and their linked joints (spNone at height 0), as one undo step. */
    TEditorResult SetSupports(TSupport kind);
    /** Gives every selected piece the structure mark (0 none, 1 tunnel, 2 bridge) as one undo step;
     *  nothing when no piece is selected. */
    TEditorResult SetBridgeTunnel(uint8_t kind);

    /** Returns the support kind a joint gets at a height: spSolid for a raised joint without support,
     *  spNone at height 0, else the kind it has. */
    static uint8_t SupportForHeight(double z, uint8_t kind);

private:
    TRailway &Plan;
    TEditorState &State;
    TPlanEdit *Outer;

    /** Returns the caller's edit, or opens one in `own`. */
    TPlanEdit &OpenEdit(std::optional<TPlanEdit> &own) { return Outer ? *Outer : own.emplace(Plan); }
    /** Ends an edit of the operation's own as one step (the caller's edit is the caller's to end). */
    void CommitOwn(std::optional<TPlanEdit> &own, const QString &caption);

    /** Walks the run from the joint and hands each piece with its entry and exit joint to `visit`
     *  (none: only measures). */
    TRunMeasure WalkRun(const TJunctionPoint &joint, const std::function<void(TRail &, int32_t, int32_t)> &visit) const;
    /** Ends an edit of the operation's own as one undo step, or joins the newest step when the picked
     *  joint was edited last; notes the joint either way. */
    void RecordHeightEdit(std::optional<TPlanEdit> &own);
};
