#pragma once
/** @file train.h TTrain: vehicles coupled in order that stand and move together. The lead car carries
 *  the train's position; every other car is placed outwards from it, coupler to coupler. */
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "foundation/junction_point.h"

class TRail;
class TRailcar;
class TSceneObject;
struct TBuild3DContext;
struct TRouteWalkReport;
struct TDrawContext;

/** The cars of a train in coupling order (owned). */
using TCars = std::vector<std::unique_ptr<TRailcar>>;

/** A train's identity: stays the same when the train takes over another's cars and in its copies. */
using TTrainId = uint64_t;

/**
 * A train. It owns its cars; each car's Train names it. Car i + 1 is coupled to car i; a car of
 * Orientation +1 turns its front coupler to the car before it. The run loop moves the train by
 * Speed × Direction × the lead car's Orientation per second.
 */
class TTrain {
public:
    /** Makes a train without cars, Direction +1, with a new identity. */
    TTrain(const QString &nameText, const QString &idText);
    ~TTrain();
    TTrain(const TTrain &) = delete;
    TTrain &operator=(const TTrain &) = delete;

    // ---- fields, in the system's order ----
    QString NameText;          ///< first text of the constructor; empty for every train the system makes
    QString IdText;            ///< second text of the constructor; likewise
    TCars Cars;                ///< the vehicles in coupling order
    int32_t LeadCar = 0;       ///< index of the car the train is placed and moved from
    float TargetSpeed = 0;     ///< model mm per second the train is driven towards
    float Speed = 0;           ///< current speed, model mm per second
    int32_t Direction = 1;     ///< +1 or −1, relative to the lead car's Orientation
    uint8_t Spare = 0;         ///< copied, not otherwise used
    bool Crashed = false;      ///< set by the first crash; such a train is not saved
    int32_t CrashDirection = 0;///< Direction at the crash; 0 when not crashed
    TTrainId CrashedInto = 0;  ///< the train this one crashed into while that one stood; 0 none (not saved)
    TTrainId Id = 0;           ///< stable identity (not saved)
    /** Whom the walks of its cars report the turnouts they throw (the rolling stock's report, set by the
     *  collection that holds the train and kept by copies); none: nobody. Not owned. */
    const TRouteWalkReport *Walk = nullptr;

    /** Returns the number of cars. */
    int32_t CarCount() const { return int32_t(Cars.size()); }
    /** Returns the car at the index. @throws EKavroError "Range check error" outside the cars */
    TRailcar *GetCar(int32_t index) const;
    /** Returns the index of the car, −1 when it is not in the train. */
    int32_t IndexOfCar(const TRailcar *car) const;
    /** Appends the car (taking it over), makes this its train and sets a non-zero orientation.
     *  @return its index */
    int32_t AddCar(std::unique_ptr<TRailcar> car, int32_t orientation);
    /** Puts the car in front of the first one; the lead index follows its car. @return 0 */
    int32_t InsertCarFirst(std::unique_ptr<TRailcar> car, int32_t orientation);
    /** Frees the car at the index; the lead index is held to the last car (−1 when none is left).
     *  An index outside the cars does nothing. */
    void DeleteCar(int32_t index);
    /** Lets the cars after `lastKept` leave the train (−1 all); they are freed with `freeCars`, else
     *  handed back to the caller in coupling order. The lead index is left to the caller.
     *  @return the cars that left and were not freed */
    TCars Truncate(int32_t lastKept, bool freeCars);
    /** Selects every car. */
    void SelectAll();
    /** Returns the number of selected cars. */
    int32_t SelectedCarCount() const;
    /** Returns the mean top speed of the locomotives (km/h, or model mm/s); 0 without locomotives. */
    float AverageMaxSpeed(bool modelUnits) const;
    /** Returns the number of locomotives (cars with a top speed). */
    int32_t LocoCount() const;
    /** Returns the sum of the cars' wheelsets. */
    int32_t WheelsetSum() const;
    /** Stores +1 or −1; other values are ignored. */
    void SetDirection(int32_t value);
    /** Gives the two outer coupler ends: the tip (joint 1) of the first car's outer coupler with Z = 0,
     *  then the last car's with Z = 1; each with Owner = its coupler piece and Neighbour = its car's body
     *  (vehicle parts, not pieces of the plan). A train without cars gives none. */
    void GetCouplerPoints(TJunctionPoints &points) const;
    /** Draws every car through the context's view. */
    void Draw(const TDrawContext &dc) const;
    /** Builds every car's 3D objects under the parent. */
    void Build3D(const TBuild3DContext &context, TSceneObject *parent);
    /** Updates the 3D objects of every car. */
    void Update3D();
    /** Returns a deep copy with the same identity; speed and crash state start afresh. */
    std::unique_ptr<TTrain> CreateCopy() const;
    /** Places every car outwards from the lead car. @return false when a car could not be placed (the
     *  cars before it stay placed, those after it where they were) */
    bool Compute();
    /** Moves the lead car by `dist` plan mm, places the others and turns their wheels. */
    bool Move(double dist);
    /** Takes over every car of `other` at the touching ends (`atEnd`: this train's last car's end,
     *  `otherAtEnd` likewise) and, with `mergeMotion`, settles speed, direction and lead car.
     *  @return 0 without merging; 1 both had locomotives (stopped); 2 only `other` had (its motion
     *  taken over); 3 only this train had (kept); 4 neither (mean signed speed)
     *  @pre other has cars */
    int32_t Couple(TTrain &other, bool atEnd, bool otherAtEnd, bool mergeMotion);

private:
    /** Places the cars as Compute does; with `leadPlaced` the lead car stands where it was just placed
     *  and only the others are placed, its couplers' looks noted by that placement given with theirs. */
    bool Place(bool leadPlaced);
    void AlignCouplers(TRail &pc, TRail &cc, double cl);
    bool PlaceNeighbour(int32_t index, int32_t neighbour, int32_t leadOrientation);
};

/** Returns a new train identity (never 0). */
TTrainId NewTrainId();
