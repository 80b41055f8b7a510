#pragma once
/** @file edit_commands.h The Edit menu commands: copy, cut, paste, delete, undo, redo and the selection
 *  commands. Model code: the editor's state and the windows are reached through a host the main window
 *  implements. */
#include <cstdint>

#include <QString>

#include "platform/types.h"

class TPlanEdit;
class TRailway;

/** The vehicle commands of train-running mode, which the simulation carries out. */
enum class TTrainEdit : uint8_t { Delete, Undo, Redo, SelectAll, InvertSelection, SelectTrackSection };

/** What the edit commands ask of the main window and the editor. */
class TEditCommandHost {
public:
    virtual ~TEditCommandHost() = default;
    /** Returns whether the editor is busy (a modal tool or an editing gesture). */
    virtual bool IsBusy() const = 0;
    /** Returns whether train-running mode is on: the commands then act on the vehicles. */
    virtual bool TrainMode() const = 0;
    /** Runs a vehicle command of train-running mode. */
    virtual void RunTrainEdit(TTrainEdit command) = 0;
    /** Returns whether the Alt key is down. */
    virtual bool IsAltDown() const = 0;
    /** Returns whether a joint is picked for height editing. */
    virtual bool HasHeightTarget() const = 0;
    /** Sets the picked joint's height to 0 when numeric height editing is on and the height is above 0.
     *  @return whether a height was deleted */
    virtual bool DeleteHeightAtTarget() = 0;
    /** Forgets the joint picked for height editing. */
    virtual void ClearHeightTarget() = 0;
    /** Shows a figure's information in the status bar (an accessory figure its information panel). */
    virtual void ShowFigureInfo(int32_t figure) = 0;
    /** Shows the wheelset read-out of the status bar again. */
    virtual void ShowWheelsetInfo() = 0;
    /** Shows a text in the message panel of the status bar (empty: clears it). */
    virtual void SetStatusText(const QString &text) = 0;
    /** Repaints the plan view. */
    virtual void Repaint() = 0;
    /** Recomputes which commands are available. */
    virtual void UpdateEditCommands() = 0;
    /** Switches the track-heights display on (pasted pieces brought heights); nothing when it is on. */
    virtual void ShowTrackHeights() = 0;
};

/** Returns whether two edges of a closed outline that are not neighbours cross or touch. Fewer than
 *  four points never cross. */
bool OutlineCrossesItself(const TPoints &points);

/** The Edit menu commands on one plan document. */
class TEditCommands {
public:
    TEditCommands(TRailway &plan, TEditCommandHost &host) : Plan(plan), Host(host) {}

    /** Copies the selection to the clipboard (also while the editor is busy). */
    void Copy();
    /** Copies the selection, then deletes it with an undo step; when the copy fails the selection stays. */
    void Cut();
    /** Pastes the clipboard's plan text; a refused paste changes nothing. @return whether it pasted */
    bool Paste();
    /** Deletes, in this order of what is there: a joint height (numeric height editing), the piece at
     *  the active free end (making the end of its neighbour active, so that repeated presses remove a
     *  run of pieces backwards), the active point of the one selected figure or else the selection,
     *  and the selected baseboard or its selected corner. */
    void Delete();
    /** Steps back in the undo history without warnings about incompatible pairs. */
    void Undo();
    /** Steps forward in the undo history likewise. */
    void Redo();
    /** Selects the baseboard, the pieces and the figures on visible layers. */
    void SelectAll();
    /** Inverts the selection (also while the editor is busy). */
    void InvertSelection();
    /** Selects every piece on visible layers. */
    void SelectAllTracks();
    /** Selects every figure on visible layers. */
    void SelectAllObjects();
    /** Selects the track section of the active free end's piece or of the selection: the linked pieces
     *  of the same colour, or every linked piece while Alt is down. */
    void SelectTrackSection();
    /** Shows the length of the selected track in a message, or that no track is selected. */
    void PathLength();

private:
    void UndoStep(bool redo);
    // The parts of Delete work in the key press's one edit; each returns whether it changed the plan.
    bool DeletePieceAtFreeEnd(TPlanEdit &edit);
    bool DeleteFigurePointOrSelection(TPlanEdit &edit, bool heightDeleted);
    void DeleteBaseboardPart(TPlanEdit &edit);
    void AfterSelection(bool wheelset);

    TRailway &Plan;
    TEditCommandHost &Host;
};
