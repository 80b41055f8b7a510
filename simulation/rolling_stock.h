#pragma once
/** @file rolling_stock.h TRollingStock: every train on the layout, the locomotives among their cars, the
 *  current free coupler end, and the rolling stock's own undo history, drag backup and spare trains. */
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/junction_point.h"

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
};

/** What the collection tells the windows and the editor. Every notice has an empty default, so that a
 *  collection without windows works on its own. */
class TRollingStockObserver {
public:
    virtual ~TRollingStockObserver() = default;
    /** The trains, which the plan file saves, changed: the plan's saved mark is cleared. */
    virtual void StockChanged() {}
    /** An undo step was stored: the vehicle placed last is no longer the one a turn key acts on. */
    virtual void UndoStepStored() {}
    /** The vehicle buttons are brought up to date (enabled states follow the current free end). */
    virtual void VehicleButtonsChanged() {}
    /** An undo or redo replaced the trains: the editor forgets its coupling and snap pairs and sets the
     *  highlighted pair to 0. */
    virtual void StockStepRestored() {}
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
     *  `mode` (not owned, outlives the collection). */
    explicit TRollingStock(const TRunMode &mode);
    /** Frees the spare trains, the backup, the undo steps and the trains, in that order. */
    ~TRollingStock();
    TRollingStock(const TRollingStock &) = delete;
    TRollingStock &operator=(const TRollingStock &) = delete;

    /** Installs the listener (not owned); none puts back the silent one. */
    void SetObserver(TRollingStockObserver *observer);

    int32_t CurrentPoint = -1; ///< current free coupler end, an index into GetFreePoints; −1 none; unchecked
    std::unique_ptr<TTrain> SpareTrainA; ///< first train copy kept by the run loop's contact handling
    std::unique_ptr<TTrain> SpareTrainB; ///< second train copy kept by the run loop's contact handling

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
    /** Returns the locomotive at the index. @throws EKavroError "Range check error" outside the list */
    TRailcar *GetLoco(int32_t index) const;
    /** Returns the number of locomotives. */
    int32_t LocoCount() const { return int32_t(Locos.size()); }
    /** Lists the cars with a top speed above 0 km/h, in train order and within a train in car order. */
    void RebuildLocoList();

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
     *  after it replaces that step (and adds again the time after). */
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

    // ---- selection ----
    /** Unselects every car; CurrentPoint stays. */
    void DeselectAll();
    /** Selects every car; CurrentPoint −1. */
    void SelectAll();
    /** Returns whether some selected car overlaps some car that is not selected, in any train. */
    bool SelectionOverlaps() const;

private:
    const TRunMode &Mode;
    TRollingStockObserver *ObserverRef;
    TTrains Trains;
    TLocos Locos;
    TUndoRecRTS Backup;
    std::array<TUndoRecRTS, UndoDepth> UndoRing;
    int32_t UndoIndex = -1; // the step holding the present state; −1 none stored
    int32_t UndoTop = -1;   // the last stored step; −1 none
    bool RunStepSavedFlag = false;
    // The copy of the layout taken when the train-running mode opens (pieces, figures, baseboard) is kept
    // here with the mode; the destructor frees it after the undo steps and before the trains.

    TUndoRecRTS TakeStep(const TUndoRecRTS *previous) const;
    void StoreStep(TUndoRecRTS step);
    void PutBack(const TUndoRecRTS &step);
    void AfterStepRestored();
};
