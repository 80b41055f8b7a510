#pragma once
/** @file railway.h TRailway, the plan document: baseboard, track pieces, scenery figures, layers, the
 *  background picture, the active free end, the selection and the undo history of the one plan the
 *  program shows. Its operations are split by topic: railway.cpp (pieces and queries), railway_links.cpp
 *  (links and free ends), railway_hits.cpp (hit tests and selection), railway_undo.cpp (undo),
 *  railway_figures.cpp, railway_layers.cpp (layers and background picture). */
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QString>
#include <QStringList>

#include "figures/baseboard.h"
#include "figures/figure.h"
#include "foundation/plan_preferences.h"
#include "foundation/plan_view.h"
#include "layout/plan_file_state.h"
#include "layout/plan_index.h"
#include "layout/plan_layers.h"
#include "platform/types.h"
#include "layout/railway_observer.h"
#include "layout/shared_list.h"
#include "foundation/junction_point.h"
#include "track/rail.h"

class TCanvas;
class TFlexRail;
class TPlanEdit;
struct TPlanDrawLists;
struct TPlanDrawState;

/** Free-end filter bits of GetFreeEnds. */
namespace TFreeEndFilter {
constexpr int32_t Selected = 1;   ///< ends of selected pieces
constexpr int32_t Unselected = 2; ///< ends of unselected pieces
constexpr int32_t All = 3;
} // namespace TFreeEndFilter

/** SelectAll bits. */
namespace TSelectWhat {
constexpr int32_t Baseboard = 1;
constexpr int32_t Pieces = 2;
constexpr int32_t Figures = 4;
} // namespace TSelectWhat

/** Drawing-flag bit read by the plan document: accessories hidden. */
constexpr int32_t DrawFlagNoAccessories = 0x100;
/** Number of undo steps a new document holds. */
constexpr int32_t MaxUndoDepth = 100;

/** One undo snapshot: the whole plan as it was. Pieces and figures are immutable copies shared with
 *  the neighbouring snapshots wherever they did not change. */
struct TUndoRec {
    bool Filled = false;             ///< the record holds a snapshot
    TPoints BaseboardPoints;         ///< whole plan mm
    uint8_t BaseboardSelected = 0;
    TBackgroundRec Background;
    TSharedList<TRail> Rails;        ///< copies of the pieces, in plan order
    TSharedList<TFigure> Figures;    ///< copies of the figures, in drawing order
    TLayers Layers;
    int32_t FreePoint = -1;          ///< CurrentFreePoint
    int32_t ActiveLayer = 0;
    int32_t TrackLayer = 0;          ///< TrackLayerIndex
    QString Caption;                 ///< what the user did, as the edit that stored it named it
    TDefPrefsRec Preferences;        ///< the plan's preferences
    TKeptTrainLines KeptTrainLines;  ///< the train and car lines kept with the plan
};

/**
 * The plan document. It owns its pieces and figures; links between pieces are symmetric. Every change
 * of the plan goes through one TPlanEdit (layout/plan_edit.h), which ends in one undo step.
 *
 * Undo snapshots share unchanged pieces: a piece taken with GetRail (or named to MarkRailChanged) is
 * copied again at the next PushUndo, every other piece keeps the copy the previous snapshot made. Code
 * that changes a piece must therefore reach it through GetRail after the last PushUndo, or report it
 * with MarkRailChanged (both in constant time); links alone never need this (snapshots hold no links).
 * Reading goes through ReadRail and the const queries of the piece and marks nothing: drawing, hit
 * tests, route walks and saving leave every piece unmarked. Figures likewise with GetFigure,
 * MarkFigureChanged and ReadFigure. While CheckUndoSnapshots is set, PushUndo checks that every
 * unmarked piece and figure still equals its snapshot copy.
 */
class TRailway {
public:
    TRailway();
    ~TRailway();
    TRailway(const TRailway &) = delete;
    TRailway &operator=(const TRailway &) = delete;

    // ---- fields ----
    QString PlanText;               ///< plan text of the last copy or paste
    std::vector<uint64_t> PlanTextSerials; ///< the pieces PlanText was made from by this document's copy
                                           ///< or cut, in its order; empty for text from elsewhere
    QStringList PairCheckList;      ///< keys of the incompatible-pair warnings given while this document
                                    ///< lives: each is given once
    bool PairChecksOff = false;     ///< the next relink warns of no pair (opening a plan, undo and redo, the
                                    ///< layout the train-running mode puts back); the relink ends it

    // ---- document state, changed through operations ----
    /** The baseboard outline; emptied by Clear, never replaced. */
    const TBaseboard &Baseboard() const { return Board; }
    /** Gives the baseboard outline these corners, as a plan read or paste does. */
    void SetBaseboardPoints(const TPoints &points);
    /** Empties the baseboard outline and forgets its selection. */
    void ClearBaseboard();
    /** Selects or deselects the baseboard outline. */
    void SelectBaseboard(bool selected);
    /** Selects a corner of the baseboard outline (−1 none). */
    void SelectBaseboardCorner(int32_t corner);
    /** Shows or hides the corner handles of the selected outline. */
    void ShowBaseboardCorners(bool shown);
    /** Returns the index into the free-end list (both filter bits) of the active free end; −1 none. */
    int32_t CurrentFreePoint() const { return FreePointIndex; }
    /** Returns the plan drawing flags; the document reads DrawFlagNoAccessories. */
    int32_t DrawFlags() const { return DrawFlagBits; }
    /** Sets the plan drawing flags. */
    void SetDrawFlags(int32_t flags) { DrawFlagBits = flags; }
    /** Returns the start point on empty ground; Z = −1 when none was set since Clear. */
    const TJunctionPoint &StartPoint() const { return StartJoint; }
    /** Replaces the start point (its shown state stays). */
    void SetStartPoint(const TJunctionPoint &point) { StartJoint = point; }
    /** Returns whether the start point is shown; it is then entry 0 of the free-end list. */
    uint8_t StartPointShown() const { return StartShown; }
    /** Shows or hides the start point. */
    void SetStartPointShown(bool shown) { StartShown = shown ? 1 : 0; }
    /** Returns the figure index below which figures lie under the tracks. */
    int32_t TrackLayerIndex() const { return TrackLayer; }
    /** Sets the figure index below which figures lie under the tracks. */
    void SetTrackLayerIndex(int32_t index) { TrackLayer = index; }

    // ---- saved data beside the objects ----
    /** Returns the plan's preferences ("PREF|" lines): bridge and tunnel order, 3D colours and terrain,
     *  joint tolerances. */
    const TDefPrefsRec &Preferences() const { return PlanPrefs; }
    /** Replaces the plan's preferences, within the caller's plan edit. */
    void SetPreferences(const TDefPrefsRec &prefs) { PlanPrefs = prefs; }
    /** Returns the joint tolerances of the plan's preferences. */
    TJoinLimits JoinLimits() const { return TJoinLimits{PlanPrefs.JoinDistanceTolerance, PlanPrefs.JoinAngleTolerance}; }
    /** Returns the "# CS=" line and the train and car lines the plan was read with, in file order;
     *  written back when the plan is saved in train-running mode. */
    const TKeptTrainLines &KeptTrainLines() const { return TrainLines; }
    void SetKeptTrainLines(TKeptTrainLines lines) { TrainLines = std::move(lines); }
    /** Returns the save stamp written at the head of the plan's text (empty: none taken yet). */
    const QString &SaveStamp() const { return Stamp; }
    /** Replaces the save stamp; a save and a copy take a new one (MakeSaveStamp), an opened plan the
     *  one its text carries. Not undone: a stamp once written is never given back. */
    void SetSaveStamp(const QString &stamp) { Stamp = stamp; }
    /** Returns the sleeper width of the plan's library, mm: named by the plan text's "LIBSLEEPERWIDTH"
     *  line or handed over by the library choice; sizes the start point's marker. Not undone. */
    double LibrarySleeperWidth() const { return SleeperWidth; }
    void SetLibrarySleeperWidth(double width) { SleeperWidth = width; }

    /** Connects the windows and the editor, which listen to the document's notices (not owned; none:
     *  nobody listens). */
    void SetObserver(TRailwayObserver *observer);
    TRailwayObserver &Observer() const { return *ObserverRef; }

    // ---- pieces and queries ----
    /** Frees every piece and figure, empties the baseboard, hides the start point; the undo history,
     *  layers and background picture stay. */
    void Clear();
    /** Appends a piece and makes its last free end active. @return its index */
    int32_t AddRail(std::unique_ptr<TRail> piece);
    /** Appends many pieces at once, as many AddRail calls without undo would, but counts the free
     *  ends once at the end, so that loading a large plan takes linear time. An empty list changes
     *  nothing. @return the index of the first appended piece (RailCount() for an empty list)
     *  @pre no entry is empty */
    int32_t AppendRails(std::vector<std::unique_ptr<TRail>> pieces);
    /** The same with the free joints of each piece counted already (by a reader, while the piece was
     *  still in the caches). @pre freeJoints[i] == FreeJointCount(*pieces[i]) for every piece */
    int32_t AppendRails(std::vector<std::unique_ptr<TRail>> pieces, const std::vector<int32_t> &freeJoints);
    /** Breaks the piece's links on the neighbours' side, frees it and relinks the plan.
     *  @return false, with nothing changed, for an index outside the list */
    bool RemoveRail(int32_t index);
    /** Returns the piece at an index, to change: marks it, so that the next undo snapshot copies it.
     *  @throws EKavroError "Range check error" for an index outside the list */
    TRail *GetRail(int32_t index);
    /** Returns the piece at an index, to read; marks nothing. @throws EKavroError for an index outside
     *  the list */
    const TRail &ReadRail(int32_t index) const;
    /** Puts another piece into a slot and hands the replaced one back to the caller.
     *  @throws EKavroError for an index outside the list or no piece */
    std::unique_ptr<TRail> SetRail(int32_t index, std::unique_ptr<TRail> piece);
    /** Returns the number of pieces. */
    int32_t RailCount() const { return int32_t(Slots.size()); }
    /** Moves a piece to the end of the list. @return its new index (the index itself when it is the
     *  last; the index unchanged when negative) */
    int32_t MoveRailToEnd(int32_t index);
    /** Returns the index of the record's owner in the list; −1 for none or a piece not in the list. */
    int32_t IndexOfJointOwner(const TJunctionPoint &joint) const;
    /** Returns the joint a record names as it is now (its height and link may have changed): the joint of
     *  the record's owner at the record's place, facing its way. Owner none when the record has no owner,
     *  names a piece the plan no longer holds (its address is never read) or a place where the piece has
     *  no joint any more. */
    TJunctionPoint JointNow(const TJunctionPoint &record) const;
    /** Returns the index of the piece; −1 when it is not in the list. Constant time (after a change of
     *  the list's order, the first call rebuilds the index). */
    int32_t IndexOfRail(const TRail *piece) const;
    /** Tells the document that a piece reached by a pointer of its own has changed; a piece that is not
     *  in the list is ignored. */
    void MarkRailChanged(const TRail *piece);
    /** Clears every piece's Marked byte, a scratch mark nothing saves: no piece counts as changed. */
    void ClearMarks();
    /** Sets KeepHeights of every piece. */
    void SetHeightsFollowJoints(bool keep);
    /** Lets every flexible piece recompute its section labels. */
    void RefreshFlexRails();
    /** Sets the support of the joint of the editor's height target (when its Owner is set), or else of
     *  every joint of the selected pieces. */
    void SetSupports(TSupport kind, const TJunctionPoint &heightTarget);
    /** Returns the largest sleeper width of all pieces, at least DefaultTrackWidth, mm. */
    double MaxRailWidth() const;
    /** Returns the smallest gauge of all pieces; 0 without pieces, mm. */
    double MinGauge() const;
    /** Gives the bounding box of the counted pieces and figures in plan mm; all 0 when none counts. */
    void GetExtents(float &minX, float &maxX, float &minY, float &maxY, bool includeHidden,
                    bool selectedOnly) const;

    // ---- joint links and free ends ----
    /** Gives the free-end list: the shown start point, then each free joint of the pieces that pass
     *  the filter (TFreeEndFilter bits), in piece and joint order. */
    void GetFreeEnds(int32_t filter, TJunctionPoints &ends) const;
    /** Returns the length of the whole free-end list (GetFreeEnds with every piece), counted without
     *  building it. */
    int32_t FreeEndCount() const;
    /** Copies entry `index` of the whole free-end list without building it; false (and `end` left as
     *  it was) when the index lies outside the list. */
    bool FreeEndEntry(int32_t index, TJunctionPoint &end) const;
    /** Copies the active free end (Owner and Neighbour none when there is none); a stale index is
     *  set back to 0. */
    void GetCurrentFreePoint(TJunctionPoint &joint);
    /** Stores the active free-end index (−1 clears). */
    void SetCurrentFreePointIndex(int32_t index);
    /** Makes the next free end active, wrapping to the first. */
    void NextFreePoint();
    /** Makes the previous free end active, wrapping to the last. */
    void PrevFreePoint();
    /** Sets and shows the start point and makes it active. @param direction degrees
     *  @param structure the main window's bridge or tunnel mode: 0 plain, 1 tunnel, 2 bridge */
    void SetFreePoint(double x, double y, double direction, uint8_t structure);
    /** Makes the free end of the single selected piece, or the editor's height target when it is a free
     *  joint, active. @return false when there is no such end */
    bool PickFreeEnd(const TJunctionPoint &heightTarget);
    /** Gives the ends of the selection: joints linked to unselected pieces, and free joints too when
     *  includeFree is set. */
    void GetSelectionEnds(bool includeFree, TJunctionPoints &ends) const;
    /** Gives the snap pairs of the dragged selection: other end, then the selection's end, per pair;
     *  an end snaps where its marker point falls in the other end's marker as the view shows them. */
    void FindSnapPairs(const TPlanView &view, TJunctionPoints &pairs) const;
    /** Links an unlinked joint record of a piece to the first matching free end of another piece; the
     *  caller stores the record into its piece. @return false when nothing was linked */
    bool LinkJointToFreeEnd(TJunctionPoint &joint);
    /** Links every matching pair of free ends in the plan; with fixFreePoint the active free end is
     *  chosen again. Runs in time linear in the number of joints. */
    void ReconnectAll(bool fixFreePoint);
    /** Relinks a plan just opened: as ReconnectAll(false) with every piece's KeepHeights set while
     *  it links (heights and supports go along with the links, as read). When `read` lists the free
     *  joints of every piece, they stand in for a walk over the pieces before matching.
     *  @pre the pieces are as the reader left them: unlinked, unmarked, KeepHeights clear, and a
     *  list that names every piece names its free joints in order
     *  @throws EInternalError (the check macro) for a list whose places do not add up to its counts */
    void RelinkOpenedPlan(const TReadFreeJoints &read);
    /** Makes the first free joint (from joint 1 on) of the last piece the active free end. */
    void PickLastRailFreeEnd();
    /** Warns once per key about a linked pair of pieces that do not fit together, while the document
     *  lives; nothing while PairChecksOff is set. */
    void CheckIncompatiblePair(const TRail &piece, const TRail &neighbour);
    /** Breaks every link of a piece on both sides, except a closed end. */
    void UnlinkRail(TRail *piece);
    /** Breaks the links of every piece, or of every selected piece. */
    void UnlinkRails(bool selectedOnly);
    /** Breaks the link named by each record up to highIndex. @return the number of records handled */
    int32_t UnlinkJoints(const TJunctionPoints &records, int32_t highIndex);
    /** Places the chain of linked pieces that starts at b's owner onto record a, piece by piece.
     *  @pre the Marked bytes were cleared */
    void PlaceConnectedRails(const TJunctionPoint &a, const TJunctionPoint &b);
    /** Makes, along the chain of linked pieces from the record's owner, the joint facing the start
     *  every piece's joint 0. @pre the Marked bytes were cleared */
    void ReanchorConnectedRails(const TJunctionPoint &joint);

    // ---- hit tests and selection ----
    // The hit tests take a point in the pixels of the view the caller shows the plan through.
    /** Returns the index in the free-end list of the first end whose marker contains the picture
     *  point; −1 none. */
    int32_t FreeEndAt(const TPlanView &view, int32_t x, int32_t y) const;
    /** Returns FreeEndAt at the moving end of an unfinished flexible piece being drawn: joint 0 while
     *  it has no section, else joint 1, or with `finish` the end the finished piece would have.
     *  @return −1 for no piece or a finished one */
    int32_t FreeEndAtFlexEnd(const TPlanView &view, const TFlexRail *piece, bool finish) const;
    /** Returns the piece under the picture point (later pieces first, pieces on turntables before
     *  the turntable); group = the accessory group hit, else −1. @return −1 for none */
    int32_t RailAt(const TPlanView &view, int32_t x, int32_t y, int32_t &group) const;
    /** Returns the topmost figure under the picture point; −1 none. */
    int32_t FigureAt(const TPlanView &view, int32_t x, int32_t y) const;
    /** Returns the point of a figure within `tolerance` pixels of the picture point; −1 none.
     *  @throws EKavroError for a figure index outside the list */
    int32_t FigureHandleAt(const TPlanView &view, int32_t figure, int32_t x, int32_t y, int32_t tolerance) const;
    /** Shows the handles of the one selected figure when nothing else is selected and the editor's
     *  height target is not set. @return its index, −1 */
    int32_t ShowPointsOfSelectedFigure(const TJunctionPoint &heightTarget);
    /** Selects the pieces and figures strictly inside a rectangle of the view's pixels; with add the
     *  selection and the editor's height target stay, which the shown handles depend on. */
    void SelectInRectangle(const TPlanView &view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool add,
                           const TJunctionPoint &heightTarget);
    /** Clears every selection and the height target. */
    void DeselectAll();
    /** Selects what the TSelectWhat bits name, on visible layers. */
    void SelectAll(int32_t what);
    /** Inverts the selection of pieces and figures on visible layers; hidden ones are deselected. */
    void InvertSelection();
    /** Marks (Marked byte) the pieces linked to the active free end's piece or to the selection. */
    void SelectConnected(bool anyColour);
    /** Marks a piece and, recursively, its linked neighbours of the same colour (any with anyColour). */
    void MarkConnected(TRail *piece, bool anyColour);
    /** Selects every visible piece with the piece's Name and PartNumber. */
    void SelectSameParts(const TRail *piece);
    /** Selects everything on the layer, when it is the active layer. */
    void SelectLayer(int32_t layer);
    /** Selects or deselects one piece (the next snapshot copies it only when something changed). */
    void SetRailSelected(int32_t index, bool selected);
    /** Marks one accessory group of a selected piece as picked on its own (deselecting the piece clears
     *  the mark). @return false when the piece is not selected or has no such group */
    bool PickAccessoryGroup(int32_t index, int32_t group);
    /** Selects or deselects one figure likewise. */
    void SetFigureSelected(int32_t index, bool selected);
    int32_t SelectedRailCount() const;
    int32_t SelectedFigureCount() const;
    int32_t SelectedGroupCount() const;
    /** Returns the index of the selected piece when exactly one is selected, else −1; marks nothing. */
    int32_t SingleSelectedRailIndex() const;
    /** Returns the selected piece when exactly one is selected, else none; taken for change, as with
     *  GetRail. */
    TRail *SingleSelectedRail();
    /** Returns the index of the selected figure when exactly one is selected, else −1; marks nothing. */
    int32_t SingleSelectedFigureIndex() const;
    /** Returns the selected figure when exactly one is selected, else none; taken for change, as with
     *  GetFigure. */
    TFigure *SingleSelectedFigure();
    /** Deletes the selected accessories of the first piece that has any, or else the selected
     *  baseboard, figures and pieces; relinks. */
    void DeleteSelection();
    /** Turns the selected pieces and figures about a centre. @param angle degrees */
    void RotateSelection(const TCoord &centre, double angle);

    // ---- drawing ----
    /** Draws the plan through the view: figures under the track, the roadbed pass, tunnels, ground pieces
     *  and bridges in the order the plan preferences give, the figures over the track, the selected
     *  pieces in red, the selected figures and text labels, then (with drawMarkers) the free-end and
     *  snap-end markers and, when the state shows them, the joint height labels. A state that leaves the
     *  selection out draws selected pieces and figures as the others. With clipToView, pieces and
     *  figures outside the canvas's drawable part are skipped. Changes no piece or figure. */
    void Draw(TCanvas &canvas, const TPlanView &view, bool drawMarkers, bool clipToView,
              const TPlanDrawState &state) const;
    /** Fills the draw lists from the plan, in plan order, for pieces and figures on visible layers;
     *  without showSelection selected pieces and figures go with the unselected ones. */
    void BuildDrawLists(TPlanDrawLists &lists, bool showSelection) const;
    /** Draws a grey dart at every free end on a visible layer (filled with fill) and the current free end
     *  in red, whatever its layer. */
    void DrawFreePointMarkers(const TDrawContext &dc, bool fill) const;
    /** Draws darts at joints taken in pairs: yellow, but red and lime (aqua for a flexible piece at
     *  another height) in the pair snapPairIndex; flexEndMark marks a flexible piece's second end. */
    void DrawSelectedEnds(const TDrawContext &dc, const TJunctionPoints &joints, int32_t snapPairIndex,
                          bool flexEndMark) const;
    /** Draws grey end crosses at the free ends of the track pieces on visible layers (not road pieces or
     *  turntables), sized by the sleeper width and a quarter gauge pen (train mode). */
    void DrawFreeEndsGrey(const TDrawContext &dc) const;
    /** Gives every joint of every piece, pieces in plan order, joints in their order. */
    void AllJoints(TJunctionPoints &joints) const;
    /** Draws the height labels of the joints (unselected pieces grey-framed, selected red), then the
     *  state's height target with the typed text and its two grades. */
    void DrawJointHeights(const TDrawContext &dc, const TPlanDrawState &state) const;
    /** Fills `joint` with the joint of a selected piece whose height label holds the pixel (x, y); its
     *  Owner stays none when there is none. The canvas measures the labels (its font height is kept). */
    void JointHeightLabelAt(TCanvas &canvas, const TPlanView &view, int32_t x, int32_t y, TJunctionPoint &joint) const;

    // ---- undo history ----
    /** Stores the plan as the newest snapshot; drops the redo tail and, in a full ring, the oldest.
     *  @throws EInternalError (the check macro) while CheckUndoSnapshots is set, naming the first piece
     *  or figure that changed since the last snapshot without being marked; the history is then left as
     *  it was */
    void PushUndo();
    /** Steps back one snapshot, rebuilds the plan and relinks. @return false when there is none */
    bool Undo();
    /** Steps forward one snapshot likewise. @return false when there is none */
    bool Redo();
    /** Rebuilds the plan from the previous snapshot. @return false (plan untouched) when none */
    bool RestorePrevious();
    /** Rebuilds the plan from the next snapshot. @return false (plan untouched) when none */
    bool RestoreNext();
    /** Replaces the newest snapshot by the current plan. */
    void ReplaceLastUndo();
    /** The same for a plan just opened, without copying its pieces yet: nothing can be undone before
     *  the plan changes, so the snapshot takes its copies of the pieces when something first changes
     *  them or the history (any piece handed out or marked, added, removed or moved; any snapshot,
     *  step or change of the ring). It then holds what it would have held had they been copied now. */
    void ReplaceLastUndoDeferringPieces();
    /** Throws the newest snapshot away without touching the plan. */
    void DiscardLastUndo();
    /** Frees every snapshot. */
    void ClearUndo();
    /** Frees the oldest snapshot and moves the others down one place. */
    void DropOldestUndo();
    /** Resizes the ring to depth + 1 records (depth 1 to 100); records cut off are freed. */
    void SetUndoDepth(int32_t depth);
    int32_t UndoTop() const { return UndoTopIndex; }
    int32_t UndoLast() const { return UndoLastIndex; }
    int32_t RedoCount() const { return UndoLastIndex - UndoTopIndex; }
    /** Returns the number of records of the ring (depth + 1). */
    int32_t UndoRecordCount() const { return int32_t(UndoRecs.size()); }
    /** Returns a record of the ring, to inspect (a snapshot that defers its piece copies takes them
     *  first). @pre 0 ≤ index < UndoRecordCount */
    const TUndoRec &UndoRecord(int32_t index) const;

    // ---- figure list and the track layer ----
    /** Adds a figure: appended (over the tracks), or with append clear and pieces present inserted at
     *  TrackLayerIndex. @return its index */
    int32_t AddFigure(std::unique_ptr<TFigure> figure, bool append);
    /** Inserts a figure at an index (appends past the end); TrackLayerIndex follows. */
    void InsertFigure(std::unique_ptr<TFigure> figure, int32_t index);
    int32_t FigureCount() const { return int32_t(FigureSlots.size()); }
    /** Returns the number of figures with each group counted as its leaves. */
    int32_t FigureCountDeep() const;
    /** Returns a figure to change: marks it, so that the next snapshot copies it.
     *  @throws EKavroError for an index outside the list */
    TFigure *GetFigure(int32_t index);
    /** Returns a figure to read; marks nothing. @throws EKavroError for an index outside the list */
    const TFigure &ReadFigure(int32_t index) const;
    /** Puts a figure in the place of the one at the index and hands the old one back, as SetRail does
     *  for pieces. @throws EKavroError for an index outside the list or no figure */
    std::unique_ptr<TFigure> SetFigure(int32_t index, std::unique_ptr<TFigure> figure);
    /** Returns the index of the figure; −1 when it is not in the list. Constant time, as IndexOfRail. */
    int32_t IndexOfFigure(const TFigure *figure) const;
    /** Tells the document that a figure reached by a pointer of its own has changed; a figure that is
     *  not in the list is ignored. */
    void MarkFigureChanged(const TFigure *figure);
    /** Frees the selected figures, or only the selected groups; TrackLayerIndex follows. */
    void DeleteSelectedFigures(bool groupsOnly);
    /** Frees the figure at an index; TrackLayerIndex follows. No undo step.
     *  @throws EKavroError "Range check error" for an index outside the list */
    void RemoveFigure(int32_t index);
    /** Makes one group of two or more selected figures and selects it. */
    void GroupSelectedFigures();
    /** Replaces the selected groups by their members, which become the selection. */
    void UngroupSelectedFigures();

    // ---- layers ----
    // The layer list belongs to the plan: it is saved and kept in undo snapshots. The layers window
    // shows it and calls the operations below inside a plan edit; each checks its input, changes the
    // list and sends LayersChanged. The edit commits outside train-running mode and keeps inside it.
    /** Returns the layers, in order; never empty. */
    const TLayers &Layers() const { return LayerList; }
    /** Returns the number of layers. */
    int32_t LayerCount() const { return int32_t(LayerList.size()); }
    /** Returns the active layer: the layer new pieces, figures and groups take. */
    int32_t ActiveLayer() const { return ActiveLayerIndex; }
    /** Returns the caption the layer shows: its own, else the automatic caption of its index. */
    QString LayerCaption(int32_t layer) const;
    /** Returns whether the plan shows what lies on the layer: any state but hidden. A layer outside the
     *  list (a piece read with a layer no layer line named) counts as shown. */
    bool IsLayerVisible(int32_t layer) const;
    /** Returns whether a piece or a top-level figure lies on the layer. */
    bool IsLayerUsed(int32_t layer) const;
    /** Replaces the layer list and the active layer as they were read or stored, without an undo step;
     *  an empty list becomes one shown layer, an active layer outside the list becomes 0. */
    void SetLayers(const TLayers &layers, int32_t activeLayer);
    /** Makes the list `count` layers (DefaultLayerCount when count ≤ 0) with automatic captions: layer 0
     *  checked, shown and active, the others unchecked and unset. No undo step (a new plan, or the
     *  list a plan file's layer lines extend). */
    void ResetLayers(int32_t count);
    /** Appends a layer, unset, captioned with the first automatic caption "$Layer n" (n from the layer
     *  count on) that no layer shows yet, letter case ignored, and makes it active. @return its index */
    int32_t AddLayer();
    /** Names a layer as typed. @return false, with nothing changed, for a layer outside the list or a
     *  caption that is blank or equal to the shown one */
    bool RenameLayer(int32_t layer, const QString &caption);
    /** Deletes a layer with the pieces and figures on it (the selection then is empty); the later
     *  layers and what lies on them move down one index, every caption is kept as the user's own, and
     *  the layer at the deleted index (or the new last one) becomes active and checked.
     *  @return false, with nothing changed, for a layer outside the list or the only layer */
    bool DeleteLayer(int32_t layer);
    /** Exchanges two layers: captions, check marks and states, and what lies on them; both captions are
     *  kept as the user's own and `other` becomes the active, checked layer.
     *  @return false, with nothing changed, for a layer outside the list or two equal layers */
    bool SwapLayers(int32_t layer, int32_t other);
    /** Sets a layer's check mark and applies it: checked makes the layer shown, unchecked hides a shown
     *  layer (an unset one stays unset). The active layer cannot be unchecked.
     *  @return whether the visibility changed */
    bool SetLayerVisible(int32_t layer, bool visible);
    /** Makes a layer active; it is checked and shown. @return false, with nothing changed, for a layer
     *  outside the list or the active layer itself */
    bool SetActiveLayer(int32_t layer);
    /** Shows only the active layer when every used layer is checked, else checks every used layer.
     *  @return whether any visibility changed */
    bool ToggleUsedLayers();
    /** Puts every selected piece and figure on a layer; an unset layer takes the state its check mark
     *  shows (hidden when unchecked). @return false, with nothing changed, for a layer outside the list */
    bool MoveSelectionToLayer(int32_t layer);
    /** Gives every layer the user did not name its automatic caption again (the language changed). */
    void RefreshLayerCaptions();

    // ---- background picture ----
    /** Returns the background picture's file and size. */
    const TBackgroundRec &Background() const { return BackgroundRec; }
    /** Sets the background picture (an empty name: none) and sends BackgroundChanged, which passes
     *  searchPlanFolder on (a plan being read, an undo step). @return false, with nothing changed, for
     *  a size that is not finite */
    bool SetBackground(const TBackgroundRec &background, bool searchPlanFolder = false);

private:
    friend class TPlanEdit;
    /** Gives the snapshot before the newest the active free end the edit that stored the newest began
     *  from (its `before`), when that snapshot holds the same pieces: an undo of the step then returns to
     *  that end. */
    void NoteFreePointBefore(const TUndoRec &before);

    TBaseboard Board;
    int32_t FreePointIndex = -1;
    int32_t DrawFlagBits = 0;
    TJunctionPoint StartJoint;
    uint8_t StartShown = 0;
    int32_t TrackLayer = 0;
    TPlanEdit *OpenEdit = nullptr; ///< the edit open on this document, if any

    struct TRailSlot {
        std::unique_ptr<TRail> Rail;
        std::shared_ptr<const TRail> Base; ///< the snapshot copy equal to Rail; none when changed
    };
    struct TFigureSlot {
        std::unique_ptr<TFigure> Figure;
        std::shared_ptr<const TFigure> Base;
    };

    TRailwayObserver *ObserverRef = nullptr;
    std::vector<TRailSlot> Slots;
    TLayers LayerList{TLayerRec{}}; // one shown layer until the windows reset the list
    TDefPrefsRec PlanPrefs;
    TKeptTrainLines TrainLines;
    QString Stamp;
    double SleeperWidth = 0;
    int32_t ActiveLayerIndex = 0;
    TBackgroundRec BackgroundRec;
    std::vector<TFigureSlot> FigureSlots;

    // Copy-on-write state of the undo history: the shared lists the Base pointers come from, the
    // slots changed since, and whether pieces were added, removed or moved since.
    TSharedList<TRail> RailsBase;
    TSharedList<TFigure> FiguresBase;
    std::vector<int32_t> ChangedRails;
    std::vector<int32_t> ChangedFigures;
    bool RailsReshaped = true;
    bool FiguresReshaped = true;

    std::vector<TUndoRec> UndoRecs;
    int32_t UndoTopIndex = -1;
    int32_t UndoLastIndex = -1;
    // The record whose piece copies are deferred (−1 none): until they are taken no piece has changed,
    // added, removed or moved since it was stored. While CheckUndoSnapshots is set, copies made when
    // it was stored check that.
    int32_t DeferredPiecesRecord = -1;
    std::vector<std::unique_ptr<TRail>> DeferredPiecesCheck;

    // Where each piece and figure stands in its list, for constant-time marking and link checks;
    // rebuilt on first use after the order of a list changed.
    mutable std::unordered_map<const TRail *, int32_t> PieceIndex;
    mutable bool PieceIndexValid = false;
    mutable std::unordered_map<const TFigure *, int32_t> FigureIndex;
    mutable bool FigureIndexValid = false;
    // Where the pieces lie, for the hit tests, and the free joints before each piece; brought up to
    // date by the queries (under its mutex), told of every change by the operations below.
    mutable TPlanIndex HitIndex;

    /** Returns the linked piece after checking that it belongs to the plan.
     *  @throws EKavroError "Range check error" for a link to a piece that is not in the plan */
    TRail *LinkedPiece(TRail *neighbour) const;
    void PiecesChanged();
    void FiguresChanged();
    void ValidatePieceIndex() const;
    void ValidateFigureIndex() const;
    void CheckUnmarkedUnchanged() const;
    void FillSnapshot(TUndoRec &record);
    void FillSnapshotExceptPieces(TUndoRec &record);
    void StoreSnapshot(bool deferPieces);
    void TakeDeferredPieces();
    void RestoreSnapshot(const TUndoRec &record, const TJunctionPoint &startPoint, bool startShown);
    bool UnchangedSince(const TUndoRec &record) const;
    void SetNewestUndoCaption(const QString &caption);
    void TouchRail(int32_t index);
    void TouchFigure(int32_t index);
    void FreeUndoRecord(int32_t index);
    /** Rebuilds the plan from a snapshot; keepHeightTarget leaves a picked joint picked (every piece kept). */
    void RebuildFrom(const TUndoRec &record, bool searchPlanFolder, bool keepHeightTarget = false);
    /** Clear, leaving a joint picked for height editing picked or not. */
    void ClearPlan(bool heightTarget);
    void SelectObjectsOfLayer(int32_t layer);
    void SetLayerOfObjects(int32_t from, int32_t to);
    TSharedList<TRail> SnapshotRails();
    TSharedList<TFigure> SnapshotFigures();
    void Relink(bool fixFreePoint, bool keepHeights, const TReadFreeJoints *read);
    bool LinkJointAmong(TJunctionPoint &joint, const std::vector<int32_t> &candidates, int32_t &otherIndex,
                        int32_t &otherJoint);
    int32_t FreeEndIndexOf(const TRail *piece, int32_t joint) const;
    void ClearJointHeightTarget();
    bool RailVisible(const TRail &piece) const;
    bool FigureVisible(const TFigure &figure) const;
    void MarkConnectedAt(int32_t index, bool anyColour);
    void AfterRailsRemoved(bool anyRemoved);
    void PickLastFreeEndEntry();
    void SyncHitIndexStates() const;
    void SyncHitIndex() const;
    void HitCandidates(const TPlanBox &box, std::vector<int32_t> &found) const;
    int32_t FreeJointsBefore(int32_t slot) const;
    void LinksChanged() { HitIndex.LinksChanged(); }
};

/** The one plan document of the program (created and freed by the main window). */
extern TRailway *Railway;

/** Makes PushUndo check that no piece or figure changed without being marked. On in builds without
 *  NDEBUG; the test programs switch it on; a release program leaves it off (the check compares every
 *  piece on every push). */
extern bool CheckUndoSnapshots;

/** The current library's sleeper width; the least MaxRailWidth returns, mm. A setting of the library
 *  chosen in the program, not of a plan: set by the library choice. */
extern double DefaultTrackWidth;
/** Puts DefaultTrackWidth back to its start value (tests). */
void ResetRailwayGlobals();

/** Returns the radius of an end's marker triangle, mm, as the view draws it and as its hit tests and
 *  snap tests size it: the sleeper width (sleeper depth of road pieces) / 1.75; the start point's from
 *  `librarySleeperWidth` (a picture's
 *  LibrarySleeperWidth when drawn, the plan's in hit and snap tests). A compound piece's part holding the end supplies the metrics; the
 *  end counts as a road end when both the piece and that part are road pieces. */
double RailwayMarkerRadius(const TJunctionPoint &end, double librarySleeperWidth);

/** Returns whether the piece is a compound piece, whose parts may hold joints at one place. */
bool IsCompoundPiece(const TRail &piece);
/** Returns the number of the piece's joints that have no neighbour. */
int32_t FreeJointCount(const TRail &piece);
/** Returns whether the piece is a turntable, which hit tests try after every other piece. */
bool IsTurntablePiece(const TRail &piece);
