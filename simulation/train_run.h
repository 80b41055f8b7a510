#pragma once
/** @file train_run.h The train run with the power on: every frame each train takes its speed from the
 *  throttle, grades and friction, moves, and meets what its leading end touches (couples, stops at a
 *  buffer stop or crashes). Turnouts are thrown and the engines, turnouts and crashes are heard. Model
 *  code: what a frame does to windows goes through TRunHooks, so that a run can go frame by frame at a
 *  fixed frame rate with no clock and no window. */
#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/look_ahead.h"
#include "simulation/route_walk.h"
#include "simulation/train.h"

class TContactGrid;
class TRail;
class TRailcar;
class TRailway;
class TRollingStock;
class TSceneObject;
class TSoundManager;
struct TSettingsRec;

/** What a frame of the run does to the windows. */
class TRunHooks {
public:
    virtual ~TRunHooks() = default;
    /** Returns the index of the locomotive whose button is down (the driven one), −1 none. */
    virtual int32_t DrivenLocoIndex() const = 0;
    /** Clicks the train control's stop button: the throttle goes to 0 and the driven train's target
     *  speed and engine sound follow. */
    virtual void ClickStop() = 0;
    /** Shows a state image on the button of locomotive `loco`: 0 power off, 1 standing, 2 running,
     *  3 crashed; `redCaption` paints its caption red (a crash). */
    virtual void SetLocoButtonImage(int32_t loco, int32_t image, bool redCaption) = 0;
    /** Shows the driven train's speed (model mm per second), its average top speed in model units and
     *  the scale of its first vehicle. */
    virtual void ShowSpeed(float speed, float averageMaxSpeed, double scale) = 0;
    /** Selects the driven locomotive's button again (after a coupling changed the trains). */
    virtual void SelectCurrentLocoButton() = 0;
    /** A train moved: in 3D its objects follow and the cab camera with the driven locomotive. */
    virtual void TrainMoved(TTrain &train) = 0;
    /** A piece's route changed while the power is on: the 3D view shows the arrows of its new route. */
    virtual void RouteChanged(TRail &piece) = 0;
};

/** What the train step keeps for the contact step of the same train in the same frame. */
struct TFrameValues {
    TRail *LeadRail = nullptr;   ///< the lead vehicle's piece before the move
    int32_t LeadRoute = 0;       ///< its route before the move
    double LeadDistance = 0;     ///< its distance before the move
    bool LeadReversed = false;   ///< its facing before the move
    float PreviousSpeed = 0;     ///< the train's speed at the start of the step
    double Distance = 0;         ///< the frame's signed move, mm
    TCoord LeadingCentre;        ///< the centre of the car leading in the running direction before the move
    bool CrashedThisFrame = false;
};

/**
 * The run of the trains of one rolling stock over one plan. It plays through a sound manager and shows
 * through hooks (neither owned). The driven train and every train a step works on are held by identity,
 * since a coupling deletes one train and a refused one replaces both by their copies.
 */
class TTrainRun final : public ITurnoutListener {
public:
    TTrainRun(TRailway &plan, TRollingStock &stock, const TSettingsRec &settings, TSoundManager &sound,
              TRunHooks &hooks);
    ~TTrainRun() override;
    TTrainRun(const TTrainRun &) = delete;
    TTrainRun &operator=(const TTrainRun &) = delete;

    float FrameRate = 50;               ///< frames per second every per-frame amount is divided by
    std::vector<TRail *> BufferStops;   ///< the plan's buffer stops, collected when the mode checks the tracks
    int32_t CrashSoundIndex = 0;        ///< 0 or 1: the next crash plays "crash-1.wav" or "crash-2.wav"
    bool View3D = false;                ///< the run shows in the 3D viewer (engine sources at the locomotives)

    // ---- power ----
    /** The model steps of switching the power on: no vehicle placed last, crash marks cleared on trains
     *  without a locomotive, one silent engine source per locomotive in locomotive order (at the
     *  locomotive's body in 3D), the listener, the sound made active when `activateSound` and its master
     *  volume. From now on the run hears of every turnout the trains' walks throw (it is the rolling
     *  stock's turnout listener), and the plan of every piece thrown.
     *  @return false when activating the sound failed (the window warns); true when it was not asked */
    bool PowerOn(bool activateSound = true);
    /** The model steps of switching the power off, after the mode's power went off: sound off, every
     *  train's speeds to 0, and the run's undo step stored (the first run end after an edit adds a step,
     *  the next one replaces it). */
    void PowerOff();
    /** Silences the run's sounds (a snapshot is being taken) or gives them their volume back; nothing
     *  while the sound is off. */
    void MuteSound(bool muted);
    /** Returns the train of the driven locomotive, none when no locomotive button is down. */
    TTrain *GetDrivenTrain() const;

    // ---- the frame ----
    /** One frame: the occupied marks cleared, then every train in list order moved and its contacts
     *  handled, then the sound sources brought up to date. */
    void RunFrame();
    /** The train step of train n: speed from throttle, gravity and friction, the move, and a train that
     *  cannot move put back and stopped or crashed. @return whether the train moved */
    bool TrainStep(int32_t n, TTrainId driven, TFrameValues &values);
    /** The contact step of train n after it moved; lowers n when it removed a train before it. */
    void ContactStep(int32_t &n, TFrameValues &values);

    // ---- turnouts and halts ----
    /** Sets the piece to the route (plain track is left alone), with the turnout sound when asked. */
    void ThrowTurnout(TRail &piece, int32_t route, bool withSound);
    /** Steps a turnout a person clicked to its next route, with sound. */
    void ToggleTurnoutAt(TRail &piece);
    /** Stops (state −1) or crashes (state 3) the train: target speed 0, its locomotive buttons' images,
     *  the driven train's throttle released, a first crash recorded and heard. */
    void HaltTrain(TTrain &train, int32_t state);
    /** Shows, among the route arrows of the piece's 3D models under the root, those of its present route
     *  (and those that show for every route); hides the others. */
    static void UpdateTurnoutArrows3D(const TRail &piece, TSceneObject &root);
    /** Hides every route arrow under the root. */
    static void HideTurnoutArrows3D(TSceneObject &root);

    /** The vehicle move threw a turnout set against it (no sound) or a person threw one. */
    void TurnoutThrown(TRail &piece, bool withSound) override;

    // ---- the power's sound and state ----
    const TSceneObject *SoundListener = nullptr; ///< 3D: the camera the run is heard from; 2D: none
    /** Returns whether the power is on (between PowerOn and PowerOff). */
    bool Powered() const { return PowerIsOn; }
    // ---- contacts ----
    /** Returns whether (p.X, p.Y) lies inside the polygon of 13 corners at `radius` around (c.X, c.Y), at
     *  the angles 0, 0.5, … 6.0 radians, all in single precision (crossing test). */
    static bool PointWithinRadius(const TJunctionPoint &p, const TJunctionPoint &c, float radius);
    /** Makes the contact step look at every other train and vehicle instead of the near ones its cells
     *  give. The results are the same; the cells only save time (a check of the cells). */
    bool AllPairContacts = false;

private:
    /** Returns the master volume of the run's sounds: the volume setting, halved in the plan view. */
    float RunVolume() const;
    TRailway &Plan;
    TRollingStock &Stock;
    const TSettingsRec &Settings;
    TSoundManager &Sound;
    TRunHooks &Hooks;
    // ---- the power's state, turnouts and halts ----
    bool PowerIsOn = false;
    TRouteWalkReport OuterWalk; // the rolling stock's turnout report PowerOn stood in for
    /** Mutes the engine source of every locomotive of the train. */
    void MuteEngines(const TTrain &train);
    /** Plays the next crash sound, "crash-1.wav" and "crash-2.wav" in turn. */
    void PlayCrashSound();
    std::unique_ptr<TContactGrid> Grid; // candidates of the contact step, kept as trains move
    // ---- contacts ----
    bool InFrame = false;               // a frame runs: the cells are kept up to date by it
    TLookAhead Ahead;                   // the lines the frame's coming train steps will read
    std::vector<int32_t> NearIds;       // scratch of the contact step's searches
    std::vector<int32_t> NearTrains;
    TJunctionPoints EndsBefore;         // scratch of a coupling: this train's ends, the other's, the merged
    TJunctionPoints OtherEnds;
    TJunctionPoints MergedEnds;

    TContactGrid &ContactCells();
    void CouplingStep(int32_t &n, TFrameValues &values);
    void BufferStopStep(int32_t n, TFrameValues &values);
    void OwnVehiclesStep(int32_t n, TFrameValues &values);
    void OtherVehiclesStep(int32_t n, TFrameValues &values);
    bool OtherVehicleHit(TTrain &train, const TRailcar &lead, int32_t j, const TRailcar &car, TFrameValues &values);
    /** Remembers the standing train a first crash ran into (nothing when the other moves). */
    static void NoteCrashedInto(TTrain &train, const TTrain &other);
    /** Ends the crash of every train that has parted from the standing train it crashed into. */
    void PartCrashedTrains();
    void CouplingCandidates(int32_t n, const TRailcar &lead);
    int32_t TrainIndexOf(TTrainId id, int32_t hint) const;
};
