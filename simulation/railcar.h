#pragma once
/** @file railcar.h TRailcar: one vehicle of the train simulation, built out of straight pieces (body,
 *  up to three bogies, two couplers) that carry its accessory groups; its parameters from the library;
 *  its place on the track (piece, route, distance, facing) and what is derived from it. */
#include <array>
#include <cstdint>
#include <memory>
#include <typeinfo>

#include <QString>

#include "layout/plan_index.h"
#include "platform/types.h"
#include "track/straight_rail.h"

class TSceneObject;
struct TDrawContext;
class TTrain;
struct TBuild3DContext;

/** One bogie slot of a vehicle: the bogie piece (owned) and three bytes nothing sets (kept by copies). */
struct TBogieRec {
    std::unique_ptr<TStraightRail> Piece; ///< the bogie, or none
    uint8_t Flag1 = 0;
    uint8_t Flag2 = 0;
    uint8_t Spare = 0;
};

/** The parameters of a vehicle, read from its library item; lengths are model mm at `Scale`. */
struct TRailcarParams {
    double ModelLength = 0;        ///< the item's length / Scale
    double ReachRadius = 0;        ///< prototype mm; / Scale is the radius of the collision tests
    double FirstValue = 0;         ///< first value of the parameter list; positive on a built vehicle
    double Reserved = 0;           ///< always 0
    double PrototypeGauge = 0;     ///< gauge of the library item, in the library's units
    double Scale = 0;              ///< scale denominator of the track the vehicle was placed on
    double ModelGauge = 0;         ///< PrototypeGauge / Scale to one decimal
    float FrontGapParam = 0;       ///< gap between the body's front end and the front coupler, mm
    float RearGapParam = 0;        ///< gap between the body's rear end and the rear coupler, mm
    float MaxSpeed = 0;            ///< km/h of the prototype; above 0 marks a locomotive
    float ModelMaxSpeed = 0;       ///< model mm per second
    int32_t WheelsetCount = 0;     ///< number of wheelsets
    float FrontCouplerHeight = 0;  ///< mm; 0 = the default height
    float RearCouplerHeight = 0;   ///< mm; 0 = the default height
    int32_t FrameIndex = -1;       ///< record "<FRM>" in the body's first group; −1 none
    int32_t LbdGroup = -1;         ///< group holding "<LBD>"; −1 none
    int32_t MrkGroup = -1;         ///< group holding "<MRK>"; −1 none

    bool operator==(const TRailcarParams &) const = default;
};

/** The state of a chord search: where the walk from the front point towards the rear stands. */
struct TChordSearch {
    TJunctionPoint Front;    ///< the front record; the search turns its heading towards the rear
    TJunctionPoint Found;    ///< the route record of the point found (or of the last sample)
    TRail *Piece = nullptr;  ///< the piece of the last sample
    int32_t Route = 0;       ///< its route
    double Base = 0;         ///< distance of the entry end on that route, mm
    double Step = 0;         ///< distance from the base of the last sample, mm
    int32_t RearFactor = 1;  ///< +1 when the rear lies towards greater distances
    int32_t EntryEnd = 0;    ///< 0 entered at the route's start end, 1 at its far end
};

/**
 * A vehicle. It owns its body, bogie and coupler pieces (vehicle parts: straight pieces with the property
 * flag VehiclePart, not in the plan); it does not own Train, Rail or EndRail. The 3D objects listed in its
 * parts' Accessories3D belong to the 3D scene; copies of a vehicle share them, and share the accessory
 * records of the parts until one of them changes a record.
 */
// The heading from one joint record to another in double precision (worked out for every car and coupler
// in every frame and never saved); where it has no value it is taken with X and Y exchanged and turned
// back by 90 degrees.
double JointHeading(const TJunctionPoint &from, const TJunctionPoint &to);

class TRailcar {
public:
    /** Makes a vehicle off the track with a body of `length` model mm at the plan origin, heading 0. */
    TRailcar(const QString &name, const QString &partNumber, double length);
    ~TRailcar();
    TRailcar(const TRailcar &) = delete;
    TRailcar &operator=(const TRailcar &) = delete;

    // ---- fields every frame of a run reads; the names and identity follow the private ones ----
    TRailcarParams Params;               ///< filled as one unit when the vehicle is built
    std::unique_ptr<TStraightRail> Body; ///< never none; its selection is the vehicle's
    TBogieRec FrontBogie;                ///< groups "<FB>"
    TBogieRec RearBogie;                 ///< groups "<RB>"
    TBogieRec CentreBogie;               ///< groups "<CB>"
    float FrontBogieAngle = 0;           ///< track turn at the front bogie against the body axis, degrees
    float RearBogieAngle = 0;            ///< the same at the rear bogie
    std::unique_ptr<TStraightRail> FrontCoupler; ///< "CplF", or none
    float FrontCouplerGap = 0;           ///< body front end to coupler, model mm
    std::unique_ptr<TStraightRail> RearCoupler;  ///< "CplR", or none
    float RearCouplerGap = 0;            ///< body rear end to coupler, model mm
    TRail *Rail = nullptr;               ///< piece under the front point; none = off the track
    /** A number new to every placement of the parts (the vehicle made or copied, computed, moved), so
     *  that whoever noted the place at one number knows it still stands while the number is the same. */
    uint64_t Placement = 0;
    TRail *EndRail = nullptr;            ///< piece under the rear end of the body
    int32_t Route = 0;                   ///< route of Rail followed
    double Distance = 0;                 ///< along Route from its start end, plan mm
    bool Reversed = false;               ///< false: faces the route's start end (forward decreases Distance)
    int32_t Orientation = 1;             ///< +1 faces the train's first car, −1 the other way
    int32_t DriveDirection = 1;          ///< driving end of a locomotive, +1 or −1
    TTrain *Train = nullptr;             ///< the owning train (not owned)
    TJoinLimits JoinLimits;              ///< the plan's joint tolerances: the track walk finds the next
                                         ///< piece's joint with them and backs up by the distance at each
                                         ///< joint (whoever places the vehicle on a plan sets them)
    /** Holds every outline of the vehicle as it was last placed (body accessories, frame, bogies,
     *  couplers with their tips), so that hit and overlap tests can skip vehicles far away; kept by every
     *  placement. Empty (never placed) means unknown: a test then looks at the vehicle. */
    TPlanBox Bounds;
    /** While set, PlaceCouplers leaves the couplers' looks alone and only notes that it would have shown
     *  the free look: a train that sets the looks of all its couplers after placing its cars does not
     *  switch each look there and back every frame. */
    bool DeferCouplerLooks = false;

    // ---- construction and small operations ----
    /** Makes the front (false) or rear (true) coupler piece from the parameters and the settings'
     *  coupler colours: group 0 the free look, group 1 the coupled look. */
    void CreateCoupler(bool rear);
    /** Stores the slot (the piece it held before is freed). @param which 1 front, 2 rear, 3 centre; any
     *  other value does nothing */
    void SetBogie(TBogieRec rec, int32_t which);
    /** Stores a coupler piece (or none) and its gap in the front or rear slot. */
    void SetCoupler(std::unique_ptr<TStraightRail> piece, float gap, bool rear);
    /** Returns a deep copy: its own parts sharing the accessory records and the 3D objects, the same
     *  parameters, position (computed again when on the track), orientation and train; unselected. */
    std::unique_ptr<TRailcar> CreateCopy() const;
    /** Gives the vehicle an identity of its own, as a vehicle made anew has (a copy keeps the identity of
     *  what it was copied from). */
    void TakeNewIdentity();
    /** Drops the texts the built parts no longer need. */
    void ClearAccessoryTexts();
    /** Returns whether the body is selected. */
    bool IsSelected() const;
    /** Selects or deselects the body and its accessory groups. */
    void SetSelected(bool value);
    /** Returns ModelMaxSpeed (model mm/s) or MaxSpeed (km/h). */
    float GetMaxSpeed(bool modelUnits) const;
    /** Returns body + both couplers + both gaps, model mm. @pre both couplers exist */
    double TotalLength() const;
    /** Returns the middle of the body, plan mm. */
    TCoord GetCentre() const;
    /** Returns the slope of the body from joint 0 to joint 1, degrees (uphill positive). */
    float GetSlopeAngle() const;
    /** Returns the shown name: the current language's part of the body's first record name. */
    QString GetDisplayName() const;
    /** Shifts every part by (dx, dy) plan mm and takes the vehicle off the track. */
    void MoveBy(int32_t dx, int32_t dy);
    /** Stores +1 or −1; other values are ignored. */
    void SetOrientation(int32_t value);
    /** Stores +1 or −1; other values are ignored. */
    void SetDriveDirection(int32_t value);
    /** Stores the owning train. */
    void SetTrain(TTrain *train);
    /** Gives Placement a new number: every change of the parts' place calls it. */
    void NotePlacement();

    // ---- moving along the route ----
    /** Moves the vehicle by `dist` plan mm (positive forwards) along the routes and places it again.
     *  @return false when it could not move (position kept) or could not be placed */
    bool Move(bool rotateWheels, double dist);
    /** Puts the vehicle on a piece: a negative route is 0, the distance is held to the route.
     *  @return the result of Compute */
    bool PlaceOnRail(TRail *rail, int32_t route, double distance, bool reversed);
    /** Turns the vehicle end for end on the stretch it covers. @return the result of the move */
    bool TurnAround();

    // ---- placing the parts ----
    /** Places body, bogies and couplers from the position. @return false when some part could not be
     *  placed (the parts placed before the failure stay) */
    bool Compute();
    /** Walks from the search's front record towards the rear until the straight-line distance reaches
     *  `length` (within 1 mm). The walk is bounded: four times `length` plus backing up at ten pieces.
     *  @return false at a track end, a closed end, a turnout it may not pass, or the bound */
    bool FindChordPoint(TChordSearch &search, double length);
    /** Places the front coupler (which ≥ 0) and the rear one (which ≤ 0) beyond the body ends, with the
     *  free look. */
    void PlaceCouplers(int32_t which);
    /** Shows the free look on the couplers PlaceCouplers placed while looks were deferred, and forgets
     *  them; with `apply` false only forgets them. */
    void TakeDeferredCouplerLooks(bool apply);

    // ---- drawing and 3D ----
    /** Draws the parts through the context's view (red when selected, else black) showing only their
     *  accessories; the context's own flags are not used. */
    void Draw(const TDrawContext &dc) const;
    /** Builds the parts' 3D objects under the parent and orients them. */
    void Build3D(const TBuild3DContext &context, TSceneObject *parent);
    /** Moves and turns the parts' 3D objects after a placement and applies the animated accessories. */
    void Update3D();
    /** Advances the animated accessories of the body by a travelled distance (plan mm, signed). The
     *  animated groups are found on the first call after the vehicle is built (or its body gains or
     *  loses groups); records given motion values later are not animated. */
    void RotateWheels(double dist);

private:
    enum TPartSlot { psBody, psFrontBogie, psRearBogie, psCentreBogie, psFrontCoupler, psRearCoupler, psCount };
    // The body's animated groups (first record with motion values), found once and again whenever the
    // number of body groups changes: a built vehicle's records keep their motion values, only the
    // current angles in them change.
    TIntArray WheelGroups;
    int32_t WheelGroupsOf = -1; // the body's group count when WheelGroups was made; −1 not made
    // How far from body joint 0 the outlines, frame, bogies and couplers can lie, whatever the placement;
    // found at the first placement after the parts were set, −1 until then. Bounds is the square it spans.
    double Reach = -1;
    // The couplers PlaceCouplers placed while looks were deferred.
    std::array<TStraightRail *, 2> DeferredLooks{};
    // Whether the bogies and couplers hold the body's metrics: set when a placement gave them to all of
    // them, cleared when the body takes other metrics or a part is set.
    bool PartsHoldBodyMetrics = false;

public:
    // ---- the fields no frame of a run reads, behind the ones it does ----
    /** Stable identity of the vehicle (not saved): new for every vehicle made, kept by its copies (undo
     *  steps, the drag backup, the run's spare trains), so that a locomotive keeps its place in the
     *  locomotive list while its train is copied, coupled or split. */
    uint64_t Id = 0;
    QString Name;                        ///< library name; may hold "@" language segments
    QString PartNumber;                  ///< library part number

private:
    // For each part, the group each of its 3D objects was built from (empty: by index). Last, behind
    // the fields every frame of a run reads, which it would spread over more cache lines.
    std::array<TIntArray, psCount> ObjectGroups3D;
    TStraightRail *PartAt(int32_t slot) const;
    void OrientPart3D(int32_t slot, double lift);
};

/**
 * A coupler piece: a straight vehicle part of two groups, the free look (group 0) and the coupled look
 * (group 1), each shown or hidden by its first record's Show2D. It keeps both states of each group, so
 * that showing a look takes records shared by every copy instead of giving the piece its own.
 */
class TCouplerPiece final : public TStraightRail {
public:
    using TStraightRail::TStraightRail;

    /** Returns a copy of the same class that keeps the same looks. */
    std::unique_ptr<TRail> CreateCopy() const override;
    /** Keeps the present groups, shown and hidden, as the looks (after they were built or compacted). */
    void KeepLooks();
    /** Shows or hides a group by taking its kept state. @return false when the group is not one of the
     *  kept ones (it was changed since), which leaves it to the caller */
    bool ShowKeptLook(int32_t group, bool shown);
    /** Returns whether the group is the kept look for that state, shared as ShowKeptLook gives it. */
    bool ShowsKeptLook(int32_t group, bool shown) const;

private:
    std::array<std::array<TRailAccessories, 2>, 2> Looks; // per group: hidden, shown
};

/** Returns the part as a coupler piece, or none: a look at its class alone, cheap enough for every
 *  coupler of every car in every frame. */
inline TCouplerPiece *AsCouplerPiece(TRail *part)
{
    return part && typeid(*part) == typeid(TCouplerPiece) ? static_cast<TCouplerPiece *>(part) : nullptr;
}
inline const TCouplerPiece *AsCouplerPiece(const TRail *part)
{
    return part && typeid(*part) == typeid(TCouplerPiece) ? static_cast<const TCouplerPiece *>(part) : nullptr;
}

/** Gives a coupler piece the free look (group 0 shown, group 1 hidden) or the coupled look; groups
 *  already in that state are left untouched, so that copies sharing them keep sharing. */
void SetCouplerLook(TRail *coupler, bool free);

/** Moves and turns each 3D object of a vehicle part to follow the part's place, height and slope, and
 *  applies the motion of animated accessories. @param lift model mm above the part's track
 *  @param groupOfObject the group each object was built from; empty pairs object i with group i */
void OrientVehiclePart3D(TRail &part, double lift, const TIntArray &groupOfObject = {});

/** Returns a vehicle part's first record of the group the object at `object` was built from, or none. */
const TRailAccessory *VehiclePartRecord(const TRail &part, const TIntArray &groupOfObject, int32_t object);
