#pragma once
/** @file rolling_stock.h TRollingStock: every train on the layout, the locomotives among their cars, the
 *  current free coupler end, and the rolling stock's own undo history, drag backup and spare trains. */
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/junction_point.h"
#include "layout/plan_layers.h"
#include "platform/types.h"
#include "simulation/route_walk.h"

class TFigure;
class TRail;
class TRailcar;
class TRailway;
class TRunMode;
class TSceneObject;
class TTrain;
struct TBuild3DContext;
struct TDrawContext;
struct TPlanDrawState;
struct TPlanView;

/** The trains of the collection in list order (owned). */
using TTrains = std::vector<std::unique_ptr<TTrain>>;
/** The locomotives among the cars of the collection (not owned). */
using TLocos = std::vector<TRailcar *>;
/** Trains kept by an undo step or the backup: copies nobody changes, shared by every step that holds the
 *  same state of a train and freed with the last of them. */
using TTrainCopies = std::vector<std::shared_ptr<const TTrain>>;

/** One undo step of the rolling stock (or the drag backup): every train and the current free coupler end.
 *  No trains means no state is stored. */
struct TUndoRecRTS {
    TTrainCopies Trains;      ///< the trains in list order
    int32_t CurrentPoint = -1; ///< the current free coupler end when the step was taken
    std::vector<uint64_t> LocoOrder; ///< the locomotives' order (vehicle identities) when the step was taken
};

/** The layout as it was when the train-running mode opened: what the mode may change of the plan and
 *  puts back when it closes. The pieces and figures are copies of their own (owned). */
struct TLayoutRecord {
    TLayoutRecord();
    ~TLayoutRecord();
    TLayoutRecord(TLayoutRecord &&) noexcept;
    TLayoutRecord &operator=(TLayoutRecord &&) noexcept;

    TPoints BaseboardPoints;                      ///< the baseboard outline, plan mm; empty: none
    uint8_t BaseboardSelected = 0;                ///< the outline's selected flag
    TBackgroundRec Background;                    ///< the background picture's file (empty: none) and size
    std::vector<std::unique_ptr<TRail>> Rails;    ///< copies of the pieces, in plan order
    std::vector<std::unique_ptr<TFigure>> Figures;///< copies of the figures, in drawing order
    TLayers Layers;                               ///< the layer list: names, ticks and states
    int32_t FreePoint = -1;                       ///< the active free end, −1 none
    int32_t ActiveLayer = 0;
    int32_t TrackLayer = 0;                       ///< the figure index below which figures lie under the tracks
};

/** What the collection tells the windows and the editor. A collection without a listener tells a silent
 *  one. */
class TRollingStockObserver {
public:
    virtual ~TRollingStockObserver() = default;
    /** The trains, which the plan file saves, changed: the plan's saved mark is cleared. */
    virtual void StockChanged() = 0;
    /** An undo step was stored: the vehicle placed last is no longer the one a turn key acts on. */
    virtual void UndoStepStored() = 0;
    /** The vehicle buttons are brought up to date (enabled states follow the current free end). */
    virtual void VehicleButtonsChanged() = 0;
    /** An undo or redo replaced the trains: the editor forgets its coupling and snap pairs and sets the
     *  highlighted pair to 0. */
    virtual void StockStepRestored() = 0;
};

/**
 * The set of all trains. It owns the trains and through them every vehicle. Its undo history holds the 50
 * most recent states; each step keeps a copy of every train, but a train that did not change since the
 * step before shares that step's copy, so a step costs what changed. The present trains are always the
 * collection's own objects, never shared with a step: an edit of a present train cannot reach the
 * history. One collection serves the program; its owner hands it to whoever draws or edits trains.
 */
class TRollingStock {
public:
    static constexpr int32_t UndoDepth = 50; ///< undo steps kept, the base state included

    /** Makes an empty collection without history; it reads whether the train control's power is on from
     *  `mode`. The trains stand on `plan` and are saved with it: every stored, undone or redone step is
     *  told to the plan's listener as a change of the plan (none: nobody is told). Neither is owned; both
     *  outlive the collection. */
    explicit TRollingStock(const TRunMode &mode, TRailway *plan = nullptr);
    /** Frees the spare trains, the backup, the undo steps and the trains, in that order. */
    ~TRollingStock();
    TRollingStock(const TRollingStock &) = delete;
    TRollingStock &operator=(const TRollingStock &) = delete;

    /** Installs the listener (not owned); none puts back the silent one. */
    void SetObserver(TRollingStockObserver *observer);

    int32_t CurrentPoint = -1; ///< current free coupler end, an index into GetFreePoints; −1 none; unchecked
    std::unique_ptr<TTrain> SpareTrainA; ///< first train copy kept by the run loop's contact handling
    std::unique_ptr<TTrain> SpareTrainB; ///< second train copy kept by the run loop's contact handling
    /** Whom the walks of the trains report the turnouts they throw: the plan the trains stand on (from
     *  the constructor) and, while the power is on, the run as the listener (set by the run). */
    TRouteWalkReport Walk;
    /** The vehicle a press grabbed for a drag (the drag's anchor); none when no drag runs. Every operation
     *  that frees or replaces cars clears it. */
    TRailcar *GrabbedVehicle = nullptr;
    /** The vehicle placed last; the turn key acts on it when no vehicle is selected. Saving an undo step
     *  and every operation that frees or replaces cars clear it. */
    TRailcar *LastPlacedVehicle = nullptr;

    // ---- trains and locomotives ----
    /** Frees every train and its cars; no locomotives, CurrentPoint −1. The history is kept. */
    void Clear();
    /** Appends the train, taking it over. @return its index */
    int32_t AddTrain(std::unique_ptr<TTrain> train);
    /** Returns the train at the index. @throws EKavroError "Range check error" outside the list */
    TTrain *GetTrain(int32_t index) const;
    /** Returns the number of trains. */
    int32_t TrainCount() const { return int32_t(Trains.size()); }
    /** Returns the index of the train, −1 when it is not in the collection. */
    int32_t IndexOfTrain(const TTrain *train) const;
    /** Frees the train at the index with its cars and closes the gap; an index outside the list does
     *  nothing. The locomotive list follows. */
    void DeleteTrain(int32_t index);
    /** Forgets the grabbed and the last placed vehicle when they are cars of the train; whoever frees or
     *  replaces a train's cars calls it first. */
    void ForgetVehiclesOf(const TTrain &train);
    /** Returns the locomotive at the index. @throws EKavroError "Range check error" outside the list */
    TRailcar *GetLoco(int32_t index) const;
    /** Returns the number of locomotives. */
    int32_t LocoCount() const { return int32_t(Locos.size()); }
    /** Returns the vehicle identities of the locomotives in list order, as the list was last rebuilt. */
    const std::vector<uint64_t> &LocoIdentities() const { return LocoIds; }
    /** Lists the cars with a top speed above 0 km/h. The locomotives listed before keep their order (by
     *  vehicle identity, so copies of them too); the others follow in train and car order. Each undo step
     *  keeps the order it was taken with, so that undo and redo (and putting the drag backup back) give
     *  the locomotives the order they had in that state. */
    void RebuildLocoList();
    /** Lists the locomotives (as RebuildLocoList) and then puts the k-th of them, in train and car order,
     *  at place places[k]: the order the list had when the trains were written. Nothing more when the
     *  places are not one for each locomotive. */
    void ArrangeLocos(const std::vector<int32_t> &places);

    // ---- free coupler ends ----
    /** Gives the free coupler ends, two per train in list order (its first car's outer end, then its last
     *  car's), each with the coupler piece as Owner and the car's body as Neighbour. None while the power
     *  is on. @param grabbed a vehicle being dragged: its train's ends are left out; none leaves none out */
    void GetFreePoints(TJunctionPoints &points, const TRailcar *grabbed = nullptr) const;
    /** Returns the first free coupler end whose marker triangle (sized by its car's gauge) holds the
     *  picture pixel (x, y) of the view, −1 none. */
    int32_t FreePointAt(const TPlanView &view, int32_t x, int32_t y) const;
    /** Stores the current free coupler end, unchecked. */
    void SetCurrentPoint(int32_t index) { CurrentPoint = index; }

    // ---- drawing ----
    /** Draws every train, then the free coupler ends as darts (dark grey, the current one red and every
     *  one after it with a black pen), then the state's coupling pairs of a drag. The pen colour is
     *  restored. */
    void Draw(const TDrawContext &dc, const TRailway &plan, const TPlanDrawState &state) const;
    /** Builds every train's 3D objects under the parent, in list order. */
    void Build3D(const TBuild3DContext &context, TSceneObject *parent);

    // ---- undo ----
    /** Stores the present trains and CurrentPoint as the next step; the steps that could have been redone
     *  are lost and, with all 50 in use, the oldest is dropped. Every step but the base one after
     *  ClearUndo marks the plan as changed. */
    void SaveUndo();
    /** Goes one step back (nothing at step 0), then refreshes: locomotives, vehicle buttons, the editor's
     *  pairs, and the plan marked as changed. Restored cars are unselected. */
    void Undo();
    /** Goes one step forward (nothing at the last step), then refreshes as Undo does. */
    void Redo();
    /** Stores the present state in place of the present step and drops every step above it.
     *  @pre a step is stored */
    void ReplaceLastStep();
    /** Stores the positions at the end of a run: the first run end after an edit adds a step, the one
     *  after it replaces that step (and adds again the time after). Nothing when every train stands as
     *  the present step holds it. */
    void StoreRunEnd();
    /** Returns how many steps can be undone (the present step's index; step 0 is the base state). */
    int32_t UndoCount() const { return UndoIndex; }
    /** Returns how many steps can be redone. */
    int32_t RedoCount() const { return UndoTop - UndoIndex; }
    /** Frees every step; no step is stored afterwards. */
    void ClearUndo();
    /** Returns whether the last stored step holds the positions at the end of a run. */
    bool RunStepSaved() const { return RunStepSavedFlag; }
    /** Returns the undo step at the index, 0 to UndoDepth − 1 (empty above the last stored step). */
    const TUndoRecRTS &UndoStep(int32_t index) const;

    // ---- the drag backup ----
    /** Keeps the present trains and CurrentPoint, replacing the backup held before. */
    void TakeBackup();
    /** Puts the backup's trains (unselected) and current end in place of the present ones; a backup
     *  without trains changes nothing. The backup is kept for another restore. */
    void RestoreBackup();
    /** Frees the backup's trains. */
    void FreeBackup();
    /** Returns whether the backup holds trains. */
    bool HasBackup() const { return !Backup.Trains.empty(); }

    /** Frees both spare trains. */
    void FreeSpareTrains();
    /** Keeps deep copies of trains i and j as the spare trains (the ones kept before are freed). */
    void SaveTrainPair(int32_t i, int32_t j);
    /** Frees trains i and j and puts the spare trains in their places; the spares become none. The
     *  vehicles named by the grab and the last placement are forgotten with their trains, and the
     *  locomotive list follows.
     *  @throws EKavroError "Range check error" for an index outside the list */
    void RestoreTrainPair(int32_t i, int32_t j);

    // ---- selection ----
    /** Unselects every car; CurrentPoint stays. */
    void DeselectAll();
    /** Selects every car; CurrentPoint −1. */
    void SelectAll();
    /** Returns whether some selected car collides with some car that is not selected, in any train
     *  (`CarsCollide`: coupled neighbours may reach into each other). */
    bool SelectionOverlaps() const;
    /** Inverts every car's selection; CurrentPoint −1. */
    void InvertSelection();
    /** Selects whole trains: with a current free coupler end every car of the train it belongs to (ends
     *  2i and 2i + 1 are train i's), else every car of each train that has a selected car. A current end
     *  past the list selects nothing. CurrentPoint stays. */
    void SelectWholeTrains();
    /** Selects the cars whose frame outline lies strictly inside the rectangle of picture pixels of the
     *  view (corners in any order); without `addToSelection` the selection is cleared first. */
    void SelectInRect(const TPlanView &view, int32_t x1, int32_t y1, bool addToSelection, int32_t y2, int32_t x2);
    /** Returns the number of selected cars over all trains. */
    int32_t SelectedCarCount() const;
    /** Returns the selected car when exactly one car is selected, else none. */
    TRailcar *SingleSelectedCar() const;
    /** Returns the car under the picture pixel (x, y) of the view: later trains first, within a train the
     *  first car first; `locosOnly` skips cars without a top speed. @return its index in the train, −1
     *  none (`trainIndex` −1 then) */
    int32_t CarAtPoint(const TPlanView &view, int32_t x, int32_t y, bool locosOnly, int32_t &trainIndex) const;
    /** Returns the coupling (car j to car j + 1) whose hit square holds the picture pixel, −1 none. */
    int32_t CouplingAtPoint(const TPlanView &view, int32_t x, int32_t y, int32_t &trainIndex) const;
    /** Returns the car one of whose body's 3D objects is `picked`, −1 none. */
    int32_t CarAtObject(const TSceneObject *picked, int32_t &trainIndex, bool locosOnly) const;
    /** Returns the coupling whose coupler's 3D object is `picked`; an outer coupler gives −1 or the last
     *  car's index with the train set. −1 with `trainIndex` −1 when nothing matches. */
    int32_t CouplingAtObject(const TSceneObject *picked, int32_t &trainIndex) const;
    /** Makes the next free coupler end current (after the last: the first); −1 when there is none. */
    void NextPoint();
    /** Makes the previous free coupler end current (before the first: the last); −1 when there is none. */
    void PrevPoint();
    /** Returns the car's frame outline in plan mm, one point per step of its frame record; empty without
     *  a frame record. */
    static TCoords CarFrameOutline(const TRailcar &car);

    // ---- editing and dragging ----
    /** Frees the selected cars (trains left empty are removed, the others recomputed), then stores an undo
     *  step when asked. */
    void DeleteSelected(bool storeUndoStep);
    /** Splits the train behind the car: the cars after it become a new train appended to the collection.
     *  @return the new train; the train itself for carIndex −1; none when nothing can be split off */
    TTrain *SplitTrain(int32_t trainIndex, int32_t carIndex);
    /** Gives the bounds of the run of selected cars around the car; −1, −1 for none or an unselected car. */
    void SelectedRunBounds(const TRailcar *car, int32_t &first, int32_t &last) const;
    /** Selects only the run of selected cars around the car; nothing for none or an unselected car. */
    void SelectRunOnly(const TRailcar *car);
    /** Makes the run of selected cars around the car a train of its own. @return that train; none for
     *  none or an unselected car */
    TTrain *DetachSelectedCars(TRailcar *car);
    /** Lists where the grabbed vehicle's train would couple on release: pairs of a free coupler end of
     *  another train followed by a coupler end of the grabbed train. Empty without a grabbed vehicle. */
    void FindCouplerContacts(const TPlanView &view, TJunctionPoints &contacts) const;
    /** Moves the grabbed vehicle to the track under the picture pixel and places its train from it; a
     *  turnout the train's walk throws stays thrown and is reported to the plan.
     *  @return whether the train could be placed there; false, with nothing moved, off plain track */
    bool DragVehicleOnTrack(TRailway &plan, const TPlanView &view, int32_t x, int32_t y);
    /** Places every car standing on the piece again at the piece's present route (after it was switched or
     *  turned), keeping its distance and facing; trains are not recomputed. */
    void ReplaceCarsOnRail(const TRail &piece);
    /** Returns whether the turntable may turn: no train stands partly on it. */
    bool TrainFitsOnTurntable(const TRail &turntable) const;

    // ---- the layout kept while the train-running mode is open ----
    /** Keeps the plan as it is now in the layout record (the record held before is cleared): baseboard,
     *  background picture, copies of the pieces and figures, layers, active free end, active layer and
     *  track layer. */
    void StoreLayout(const TRailway &plan);
    /**
     * Puts the kept layout back into the plan and clears the record: the plan's pieces and figures become
     * copies of the kept ones (what the mode changed goes back, but a turnout or turntable keeps the route
     * it stands at now: the plan is saved with it), the free end none, the baseboard and the track layer
     * as kept. Only when the record held pieces or figures are the layers looked at: with `restoreLayers`
     * the layer list becomes the kept one; otherwise it stays and counts as changed when a layer's tick
     * or caption differs from the kept one. A changed layer list stores one undo step, unless the plan is
     * unchanged since it was read or made (its history holds no step after the first); otherwise the plan
     * keeps its history as it was.
     * @return whether an undo step was stored
     */
    bool RestoreLayout(TRailway &plan, bool restoreLayers);
    /** Frees the kept pieces and figures and empties the kept baseboard. */
    void ClearLayoutRecord();
    /** Returns the layout record (empty outside the train-running mode). */
    const TLayoutRecord &LayoutRecord() const { return Layout; }

private:
    const TRunMode &Mode;
    TRailway *PlanRef;
    TRollingStockObserver *ObserverRef;
    TTrains Trains;
    TLocos Locos;
    std::vector<uint64_t> LocoIds;   // the vehicle identities of Locos, in the same order
    std::vector<uint64_t> LocoOrder; // the order the next rebuild keeps; a restored step brings its own
    TUndoRecRTS Backup;
    std::array<TUndoRecRTS, UndoDepth> UndoRing;
    int32_t UndoIndex = -1; // the step holding the present state; −1 none stored
    int32_t UndoTop = -1;   // the last stored step; −1 none
    bool RunStepSavedFlag = false;
    // The copy of the layout taken when the train-running mode opens (pieces, figures, baseboard) is kept
    // here with the mode and freed when it closes, or with the collection.
    TLayoutRecord Layout;

    TLocos ListLocos(std::vector<uint64_t> &ids) const;
    TUndoRecRTS TakeStep(const TUndoRecRTS *previous) const;
    void StoreStep(TUndoRecRTS step);
    void PutBack(const TUndoRecRTS &step);
    void AfterStepRestored();
    void StockChanged();
};
