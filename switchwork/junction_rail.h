#pragma once
/** @file junction_rail.h What every junction piece (turnouts, crossings) shares: the owned plain pieces
 *  it is built of, the operations passed on to them, the walk along a route that trains use, the plan
 *  of its 2D drawing passes, its 3D build with route marks, mirroring with a counterpart part, and the
 *  reports of a route or joint the class does not have. */
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QString>

#include "platform/scene3d/scene_object.h"
#include "track/rail.h"
#include "track/side_rail.h"

class TCurvedRail;
struct TBuild3DContext;
struct TDrawContext;

/** One section of a route, in the order of travel. */
struct TRouteSection {
    bool Curved = false; ///< a curve; else a straight
    double Length = 0;   ///< straight length, mm (0 adds nothing)
    uint8_t Hand = 0;    ///< curve: 0 turns clockwise on the plan, 1 counter-clockwise
    double Radius = 0;   ///< curve radius, mm
    double Angle = 0;    ///< curve angle, degrees

    static TRouteSection Straight(double length) { return TRouteSection{false, length, 0, 0, 0}; }
    static TRouteSection Curve(uint8_t hand, double radius, double angle)
    {
        return TRouteSection{true, 0, hand, radius, angle};
    }
};

/** A route through a junction: where a train enters and leaves it, and what it runs over. */
struct TJunctionRoute {
    int32_t StartJoint = 0;               ///< joint at distance 0
    int32_t EndJoint = 1;                 ///< joint at the route's length
    std::vector<TRouteSection> Sections;  ///< from the start joint on
    int32_t RouteTag = -1;                ///< the active route that shows this walk in 3D; -1: its own index
};

/** One step of a junction's 2D drawing. */
struct TJunctionDrawStep {
    enum TKind : uint8_t {
        Part,               ///< a sub-rail draws itself with Flags
        Accessories,        ///< the junction's accessory groups (the base drawing)
        BallastAccessories, ///< the first (ballast) stage of the accessory drawing
        JointMarkers,       ///< a separator at every junction joint, sleeper width
        AccessoriesOnTop,   ///< the records drawn over the track
        Label,              ///< the junction's own label (classes without a label carrier)
    };
    TKind Kind = Part;
    const TRail *Piece = nullptr; ///< the sub-rail of a Part step
    int32_t Flags = 0;            ///< drawing flags of the step

    bool operator==(const TJunctionDrawStep &) const = default;
};
/** The steps of one drawing, in order. */
using TJunctionDrawPlan = std::vector<TJunctionDrawStep>;

/** Returns the flags with the bits `set` set and then the bits `clear` cleared. */
constexpr int32_t PassFlags(int32_t flags, int32_t set, int32_t clear)
{
    return (flags | set) & ~clear;
}

/** Appends the three layer passes under the rails over the parts, each pass over every part in turn:
 *  the bed, then the sleepers, then the colour fill (no rails, joints or labels; the bits `clear`
 *  cleared besides), so that no part's bed covers another's sleepers. */
void AppendLayerPasses(TJunctionDrawPlan &plan, std::span<const TRail *const> parts, int32_t flags, int32_t clear = 0);

/** A sub-rail's 3D build: the route number its route mark carries (−1: common to every route). */
struct TPart3D {
    TRail *Piece = nullptr;
    int32_t RouteTag = -1;
};

/** Returns the joint record turned round (direction + 180, reduced to [0, 360)): a joint's outward
 *  direction becomes the placement direction into the piece that starts there. */
TJunctionPoint Reversed(const TJunctionPoint &joint);

/** Reports "<className>.<operation>: Wrong route (<index>)" once (later repeats are only logged). */
void ReportWrongRoute(const char *className, const char *operation, int32_t route);
/** Reports "<className>.GetRouteAt: Wrong JP (<index>)" once (later repeats are only logged). */
void ReportWrongJoint(const char *className, int32_t joint);

/** Sets the route walk's record to its start: X = Y = 0, Z = −1, Direction 0, Owner the junction,
 *  no neighbour. */
void ClearRouteRecord(const TRail &junction, TJunctionPoint &record);

/** Starts a route walk's answer: clears the record and resolves `route` (negative: `activeRoute`).
 *  Returns false, having reported the wrong route, when it is not one of the piece's `routeCount`. */
bool StartRouteAnswer(const TRail &junction, const char *className, int32_t &route, int32_t activeRoute,
                      int32_t routeCount, TJunctionPoint &record);

/** A turnout's travel direction at a joint: 0 into the piece at its points, 1 at every other joint. */
inline int32_t DirFromPoints(int32_t joint, int32_t pointsJoint)
{
    return joint != pointsJoint && joint >= 0 ? 1 : 0;
}

/**
 * Walks a route: lays the route's sections as a temporary flexible piece from the start joint and
 * answers for the distance (mm). On the route the record holds the point, the travel heading and the
 * height; past the end Z stays −1, X is the distance still to go, Y the end joint and Neighbour the
 * piece beyond it; before the start X is the distance back, Y the start joint and Neighbour the piece
 * before it. The record's Owner is the junction.
 */
void WalkRoute(const TRail &junction, const TJunctionRoute &route, TJunctionPoint &record, double distance);

/** Returns the length of the route's sections, mm. */
double SectionsLength(const std::vector<TRouteSection> &sections);

/** How the links follow the physical ends when a junction changes its start joint: joint 0 exchanges
 *  them with joint 1 or 2, every joint takes those of the next or of the previous one, or (Across) a
 *  four-joint junction exchanges those of every joint j with joint j xor the joint chosen. */
enum class TLinkMove : uint8_t { Swap01, Swap02, Forward, Backward, Across };

/** One start-joint change of a junction laid from one of its ends: from anchor From, joint Joint
 *  becomes joint 0 and the anchor becomes To; the sub-rails the bits of Reverse name (bit i: the i-th of
 *  the junction's AnchorParts) then run the other way, and the links follow the physical ends as Links
 *  says. */
struct TAnchorChange {
    uint8_t From = 0;
    int32_t Joint = 0;
    uint8_t To = 0;
    TLinkMove Links = TLinkMove::Swap01;
    uint8_t Reverse = 0;
};

/** The start-joint changes of a three-joint turnout whose anchor 2 puts the points on joint 0 and whose
 *  anchors 0 and 1 put the far end of its first or second branch there. `reverse` gives each row's
 *  Reverse bits, rows in the order (from, joint): (0, 1), (0, 2), (1, 1), (1, 2), (2, 1), (2, 2). */
constexpr std::array<TAnchorChange, 6> ThreeJointAnchorChanges(const std::array<uint8_t, 6> &reverse)
{
    return {{{0, 1, 2, TLinkMove::Swap01, reverse[0]},
             {0, 2, 1, TLinkMove::Swap02, reverse[1]},
             {1, 1, 2, TLinkMove::Forward, reverse[2]},
             {1, 2, 0, TLinkMove::Swap02, reverse[3]},
             {2, 1, 0, TLinkMove::Swap01, reverse[4]},
             {2, 2, 1, TLinkMove::Backward, reverse[5]}}};
}

/** Joint of the points of a three-joint turnout for each anchor. */
constexpr int32_t ThreeJointPointsOf[3] = {1, 1, 0};
/** Joint of the far end of a three-joint turnout's branch 0 or 1 (the end anchor 0 or 1 puts on joint
 *  0) for each anchor. */
constexpr int32_t ThreeJointFarEndOf[2][3] = {{0, 2, 1}, {2, 0, 2}};

/** The start-joint changes of a four-joint junction whose ends of anchor a lie on the joints of anchor 0
 *  exclusive-or a: joint j makes the anchor a xor j, no sub-rail is reversed, the links go Across. */
constexpr std::array<TAnchorChange, 12> FourJointAnchorChanges()
{
    std::array<TAnchorChange, 12> rows{};
    for (uint8_t from = 0; from < 4; ++from)
        for (int32_t joint = 1; joint < 4; ++joint)
            rows[size_t(from * 3 + joint - 1)] = {from, joint, uint8_t(from ^ joint), TLinkMove::Across, 0};
    return rows;
}

/** Turns a sub-rail round (lays it from its joint 1) when it is present and `wanted`. */
void ReversePartIf(TRail *part, bool wanted);

/** Lays a curved sub-rail from its joint 0 again; a reversed curve gets its hand turned over first, so
 *  that it keeps the way it turns. */
void ResetCurvePart(TCurvedRail &curve);

/**
 * Starts a junction's definition line. For a piece from a library appends the whole line,
 * "{<library reference><referenceSuffix>}" and CR LF, and returns false; else appends
 * "<className>|<name>|<part number>" and returns true: the caller appends its fields, each after a
 * "|", and CR LF. Texts are cleaned once more here, so that no name or part number can break the line.
 */
bool StartJunctionDefinition(const TRail &junction, QByteArray &out, const char *className,
                             const char *referenceSuffix = "");

/**
 * The common part of every junction class: the operations that go to the junction and then to each
 * sub-rail, the drawing by plan, the 3D build, and the answers junctions give where a plain piece
 * measures along itself. The junction's 3D objects carry it as their TagObject, so that picking any
 * part of it finds the junction.
 */
template <class TBase>
class TJunctionRail : public TBase, public TSceneTagObject {
public:
    /** Which end lies on the placement record and so is joint 0; each class names its ends (junctions
     *  that are not laid by anchor keep 0). */
    uint8_t Anchor = 0;

    /** Sets the name and passes it to the label carrier, so that the label shows the new name. */
    void SetName(const QString &name) override;                                       // 0
    /** Sets the part number and passes it to the label carrier. */
    void SetPartNumber(const QString &number) override;                               // 1
    void SetMetrics(const TRailMetrics &metrics) override;                            // 2
    /** Stores the record; a changed height moves every joint and sub-rail to it (the piece is level). */
    void SetJoint(int32_t index, const TJunctionPoint &joint) override;               // 3
    /** Sets each joint's height and support through SetJoint, as the plan reader and a copy do, so
     *  that the sub-rails follow. */
    void SetHeights(const THeights &heights) override;                                // 4
    void SetColor(TColor color) override;                                             // 6
    void SetPropFlags(uint16_t flags) override;                                       // 7
    void SetProfileGauge(double value) override;                                      // 8
    int32_t GetMemorySize() const override;                                           // 12
    /** Draws the steps of DrawPlan for the context's flags, each with its own flags. */
    void Draw(const TDrawContext &dc) const override;                                 // 14
    /** Builds a group holding the sub-rails (each with its route mark and the junction as TagObject),
     *  the supports at the joints when asked and the accessories; returns the group. The owner tag is
     *  not used: the sub-rails carry their own route numbers. */
    TSceneObject *Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports,
                          int32_t ownerTag) override;                                 // 15
    /** Lays the sub-rails from the record (PlaceParts), reads the joints' geometry from them
     *  (JointSources) and takes the record's structure and support bytes. */
    void PlaceAt(const TJunctionPoint &joint) override;                               // 19
    /** Makes joint `index` joint 0 without moving the piece, by the row of AnchorChanges for the
     *  anchor and the joint: its sub-rails are reversed, the joints are read again from the sub-rails
     *  in the new order and each physical end keeps its neighbour. No row: nothing happens. */
    void ChangeStartJoint(int32_t index) override;                                    // 20
    /** Back to the start joint's order with every sub-rail laid from its own joint 0 (a curve keeps the
     *  way it turns), placed again from joint 0. */
    void ResetStartJoint() override;                                                  // 21
    void MoveBy(float dx, float dy) override;                                         // 22
    void SetBridgeTunnel(uint8_t kind) override;                                      // 28
    /** Turns joint 0 about the centre and places the piece again from it. */
    void RotateAround(const TCoord &centre, float angle) override;                    // 31
    /** Returns the sum of the sub-rails' lengths, mm. */
    double GetLength() const override;                                                // 32
    void SetAllHeights(double z) override;                                            // 36
    /** A junction has no footprint of its own for the terrain: the points stay empty. */
    void GetShapeAt(TPoints &points, double distance, double length, double width) const override; // 37
    /** A junction is level: the height of joint 0 everywhere. */
    double HeightAt(double distance) const override;                                  // 38
    /** Walks the route (Route; negative: the active route) for the distance. */
    void GetDataAt(int32_t route, TJunctionPoint &record, double distance) const override; // 39
    /** Returns the active route at the joint every route starts from, route r at route r's end
     *  joint; reports any other joint. */
    int32_t GetRouteAt(int32_t joint) const override;                                 // 40
    /** Returns 0 at the joint every route starts from, 1 at the other joints. */
    int32_t GetDirAtJP(int32_t joint) const override;                                 // 41
    /** Compares as TRail does, and the sub-rails by what they are and where they lie; a sub-rail's
     *  start joint and joint bytes follow from the junction and are not compared. */
    bool SameAs(const TRail &other) const override;

    /** Returns the present sub-rails in the order the operations reach them. */
    virtual std::vector<TRail *> SubRails() const = 0;
    /** Returns the steps of the 2D drawing for the flags, in drawing order. */
    virtual TJunctionDrawPlan DrawPlan(int32_t drawFlags) const = 0;
    /** Returns the sub-rails to build in 3D, in order, with their route numbers. */
    virtual std::vector<TPart3D> Parts3D() const = 0;
    /** Returns the routes that are built in 3D in place of the sub-rails while trains run, route 0
     *  first, so that the track is exactly what trains follow and each route carries its own route mark;
     *  none (the default) builds the sub-rails then too. */
    virtual std::vector<TJunctionRoute> RouteWalks3D() const { return {}; }
    /** Returns the number of routes GetDataAt walks; none by default (a junction that answers
     *  GetDataAt itself). */
    virtual int32_t RouteCount() const { return 0; }
    /** Returns route `route` (0 .. RouteCount − 1) with its joints and sections. */
    virtual TJunctionRoute Route(int32_t route) const { return {}; }

protected:
    /** Takes the name, part number and metrics; the profile gauge is the metrics' gauge. */
    TJunctionRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics);
    TJunctionRail() = default;

    /** Returns the class name that reports and the definition line use. */
    virtual const char *JunctionClassName() const = 0;
    /** Returns the sub-rail that shows the junction's label and keeps a copy of its name and part
     *  number; none by default. */
    virtual TRail *LabelCarrier() const { return nullptr; }
    /** Lays the sub-rails from the placement record (its Direction points into the junction). */
    virtual void PlaceParts(const TJunctionPoint &record) {}
    /** Returns the sub-rail joints that are the junction's joints 0, 1, … in the present order. */
    virtual std::vector<const TJunctionPoint *> JointSources() const { return {}; }
    /** Returns the start-joint changes, one row for each anchor and joint; none by default. */
    virtual std::span<const TAnchorChange> AnchorChanges() const { return {}; }
    /** Returns the sub-rails the Reverse bits of AnchorChanges name, bit 0 first; null where absent. */
    virtual std::vector<TRail *> AnchorParts() const { return {}; }
    /** Gives the sub-rails that are junctions themselves the anchor that matches Anchor; nothing by
     *  default. */
    virtual void AnchorInnerParts() {}
    /** Lays the sub-rails (PlaceParts), appends the joints read from them (JointSources), takes the
     *  record's bytes and finishes construction: the end of a constructor. */
    void BuildJoints(const TJunctionPoint &placement, bool connect);

    /** Returns whether two sub-rails are the same plain piece in the same place; a sub-rail that is a
     *  junction itself compares its own sub-rails. */
    static bool SamePart(const TRail &a, const TRail &b);
    /** Draws the junction's own label (a Label step); nothing by default. */
    virtual void DrawOwnLabel(const TDrawContext &dc) const {}
    /** Returns the accessory groups the sub-rails build with (roadbed profiles, sleeper colours);
     *  none by default. */
    virtual TAccessories AccessoriesForParts() const { return {}; }
    /** Sets the placement record's structure byte on every joint, and its support kind unless
     *  KeepHeights is set. */
    void TakeRecordBytes(const TJunctionPoint &record);
    /** Appends a joint copied whole from a sub-rail joint, owned by the junction and not linked. */
    void AppendJoint(const TJunctionPoint &source);
    /** Gives joint `index` the position, height and direction of a sub-rail joint. */
    void CopyJointGeometry(int32_t index, const TJunctionPoint &source);
    /** Gives joints 0, 1, … in turn the geometry of the sub-rail joints, one source each. */
    void CopyJointGeometries(std::span<const TJunctionPoint *const> sources);
    /** Moves the links as a start-joint change to joint `index` asks. */
    void MoveLinks(TLinkMove move, int32_t index);
    /** Exchanges the links of every joint j with those of joint j xor `index` (1..3): a four-joint
     *  junction whose joint `index` becomes joint 0. */
    void SwapLinksAcross(int32_t index);
    /** Sizes the per-joint supports to one spNone per joint and links joint 0 when asked (the end of
     *  every constructor). */
    void FinishConstruction(const TJunctionPoint &placement, bool connect);
};

extern template class TJunctionRail<TRail>;
extern template class TJunctionRail<TSideRail>;

/** What mirroring does with the accessories of a junction. */
struct TMirrorAccessories {
    enum TAction : uint8_t {
        FlipMarked,       ///< no mirror library: the groups marked to flip are mirrored
        TakeReference,    ///< the library reference becomes the mirror library ("collection/key")
        TakeCounterpart,  ///< the groups of the counterpart part replace the piece's own
    };
    TAction Action = FlipMarked;
    std::unique_ptr<TRail> Counterpart; ///< the counterpart part (TakeCounterpart)
};

/**
 * Decides what mirroring does with the junction's accessories and fetches the counterpart part where
 * one is needed. When it cannot be fetched, says so once and returns false: the caller then leaves the
 * piece as it was.
 */
bool PrepareMirrorAccessories(const TRail &junction, TMirrorAccessories &plan);

/**
 * Ends mirroring a junction: applies the accessory plan, then, when `exchangeNames`, makes the
 * counterpart's name and part number the piece's own and keeps the old ones (taken from the label
 * carrier) as the counterpart's; the label carrier gets the new ones. Names are exchanged only when a
 * counterpart name or part number is set, so that a piece never loses its own.
 */
void FinishMirror(TRail &junction, TMirrorAccessories &plan, TRail &labelCarrier, bool exchangeNames);
