#pragma once
/** @file editor_insert.h Placing library parts at the plan's active free end: the part buttons'
 *  insertion in up to two passes (the direction chooser, the turntable position menu), flexible parts
 *  that start flex drawing, repeating the last inserted piece, and the two start-point commands. Each
 *  command validates, changes the plan with one undo step and returns what the window shows. */
#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

#include "editing/accessory_chooser.h"
#include "editing/direction_chooser.h"
#include "editing/editor_state.h"
#include "foundation/library_routines.h"
#include "foundation/plan_view.h"
#include "platform/types.h"

class TEditor;
class TEditorHost;
class TFlexRail;
class TLibraryModel;
class TRail;
class TRailway;

/** Returns the message for a part or generator that finds no free end to start from: with free ends in
 *  the plan (none of them active, as after opening a plan) it says how to make one active; without any,
 *  that there is none. */
QString NoStartPointText(const TRailway &plan);

/** What the insertion asks of the main window beyond the editor's host. */
class TInsertHost {
public:
    virtual ~TInsertHost() = default;
    /** Returns the colour new pieces take (the track colour button's); clNone: their standard colour. */
    virtual TColor TrackColor() const = 0;
    /** Returns the size of the plan view in pixels (the middle of an empty plan is the start point). */
    virtual TPoint DrawingAreaSize() const = 0;
    /** Shows the direction chooser beside the part button of the tag (the chooser's state says which
     *  panel). */
    virtual void ShowDirectionChooser(int32_t tag) = 0;
    /** Opens the turntable position menu of the part beside its part button. */
    virtual void ShowTurntableMenu(int32_t tag) = 0;
    /** Returns whether a new piece with optional accessory groups shows the accessory chooser (the main
     *  menu's "always show" option). */
    virtual bool AlwaysShowAccessories() const = 0;
    /** Opens the accessory chooser for the piece just inserted. The window answers later, through
     *  TPartInsertion::AccessoriesChosen, so that the insertion never waits inside a dialog. */
    virtual void ShowAccessoryChooser(const TAccessoryChooser &chooser) = 0;
};

/** Who asks for the insertion: a part button (first pass), a chooser button (second pass), or an
 *  item of the turntable position menu. */
enum class TInsertSender : uint8_t { PartButton, ChooserButton, TurntableItem };

/** The side of a parallel start point and the way it faces. */
struct TParallelStartPoint {
    QString DistanceText;   ///< the typed distance in the display unit
    bool RightSide = false; ///< item 1 of the side choice (else item 0, left)
    bool Inverse = false;   ///< item 1 of the direction choice (else item 0, the base joint's direction)
};

/**
 * The part insertion over the editor's plan, view and state. Owns the copy of the last inserted piece
 * and the direction chooser's state. Implements the turntable inserter, so the position menu's items
 * insert through it.
 */
class TPartInsertion : public TTurntableInserter {
public:
    /** Works for the editor with its view and host, the insertion host and the library parts (none
     *  owned; all must outlive the insertion). */
    TPartInsertion(TEditor &editor, const TPlanView &view, TEditorHost &host, TInsertHost &insertHost,
                   TLibraryModel &library);
    ~TPartInsertion() override;

    TDirectionChooser Chooser;                 ///< the direction chooser's state
    std::unique_ptr<TRail> LastInsertedPiece;  ///< the copy the repeat command builds from; none yet
    TEditorResult LastResult;                  ///< what the latest turntable-menu insertion returned

    /** The part buttons' command: inserts library part `tag` at the active free end (or, on an empty
     *  plan, at a start point in the middle of the plan view). A part that needs a choice shows the
     *  chooser on the first pass and is built on the chooser button's pass; a turntable that offers
     *  position counts opens its menu first. @param positionCount the menu item's count */
    TEditorResult InsertPartAtStartPoint(TInsertSender sender, int32_t tag, int32_t positionCount = 0);
    /** A chooser button: stores its choice and runs the second pass.
     *  @return nothing changed for a name that is no button of the panel shown */
    TEditorResult ChooserButtonClick(const QString &buttonName);
    /** The chooser lost the focus or Esc was pressed on it: it closes and nothing is placed. */
    TEditorResult ChooserDeactivate();
    /** Inserts a turntable part with a chosen count (the position menu's items). */
    void InsertTurntable(int partIndex, int positionCount) override;

    /** The accessory chooser opened after an insertion has closed: with `accepted`, each listed group of
     *  the new piece is switched on or off as its item is checked, and the prototype keeps the choice for
     *  its next insertion; otherwise the listed groups of the new piece are switched off and the prototype
     *  is left alone. The insertion's undo step then holds the choice.
     *  @return nothing changed when no chooser is pending or its piece is no longer the one inserted */
    TEditorResult AccessoriesChosen(bool accepted, const TAccessoryChooser &chooser);
    /** Returns whether a chooser opened after an insertion is still waiting for its answer. */
    bool AccessoryChoicePending() const { return PendingAccessories.Piece != nullptr; }
    /** The plan changed: the piece a waiting accessory chooser was opened for is let go when the plan no
     *  longer holds it at its place in the list (its answer then changes nothing). */
    void FollowPlan();

    /** A palette item dragged onto the plan view reached the pixel: outside train mode the item of `tag`
     *  is added there, selected and without an undo step, and floats with the mouse in the editor's move
     *  mode until the release. @return nothing changed in train mode or for a tag without an item */
    TEditorResult DropLibraryItem(int32_t tag, int32_t x, int32_t y);
    /** The tag of the palette item dropped last, until its release; −1 none. */
    int32_t DroppedTag = -1;

    /** Places another piece like the last inserted one at the active free end. */
    TEditorResult RepeatLastRail();

    /** The new-start-point command: arms the plan view so that the next left press places a start
     *  point, or disarms it when armed. */
    TEditorResult NewStartPoint();
    /** Computes the parallel point of a base joint: `distance` display units to its left or right,
     *  facing its way or the opposite way. */
    static TJunctionPoint ParallelPoint(const TJunctionPoint &base, double distance, const TParallelStartPoint &choice);
    /** Returns the base joint of a parallel start point: the active free end when it lies on a piece,
     *  else the joint picked for height editing; Owner none when neither. */
    TJunctionPoint ParallelBase();
    /** The parallel-start-point command after its dialog: with `accepted` and a distance that converts,
     *  the start point is set beside the base joint; otherwise the start point is taken out of use. */
    TEditorResult ParallelStartPoint(bool accepted, const TParallelStartPoint &choice);

private:
    TEditor &Editor;
    TRailway &Plan;
    const TPlanView &View;
    TEditorHost &Host;
    TInsertHost &InsertHost;
    TLibraryModel &Library;
    // The piece whose accessory chooser is open after its insertion, and its prototype's tag.
    struct {
        const TRail *Piece = nullptr;
        int32_t Index = -1;
        int32_t Part = -1;
    } PendingAccessories;

    bool FindFreeJoint(TEditorResult &result);
    void TakeFreeJointAsStartPoint();
    std::unique_ptr<TRail> BuildFromPrototype(const TRail &part, TInsertSender sender, int32_t tag,
                                              int32_t positionCount, const TJunctionPoint &joint, bool link,
                                              TEditorResult &result);
    void FinishCommon(TRail &piece, const TRail &source);
    void StartFlexDrawing(std::unique_ptr<TRail> piece, bool fromRepeat, TEditorResult &result);
    void PlaceWhole(std::unique_ptr<TRail> piece, TEditorResult &result);
    void CopyAccessories(const TRail &part, TRail &piece);
    void OfferAccessories(int32_t tag);
    bool LibraryPieceReleased();
};
