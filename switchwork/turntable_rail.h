#pragma once
/** @file turntable_rail.h TTurntableRail: a circular pit with position joints spaced evenly round its
 *  centre and a bridge track that turns between them. */
#include <cstdint>
#include <memory>

#include <QString>

#include "platform/types.h"
#include "switchwork/junction_rail.h"

class TStraightRail;

/** The most positions a turntable may have: one per degree. */
constexpr int32_t MaxTurntablePositions = 360;

/**
 * The turntable. Joint i lies on a circle round the centre at joint 0's direction + i × 360 / N, its
 * direction pointing outward; the circle is the pit rim with RimJoints, else the bridge ends. A closed
 * position has the piece itself as neighbour. The active route is the position the bridge starts at;
 * a train crosses from there to the opposite position. StartJoint is the position the piece is anchored
 * from; SetStartJoint also turns the bridge there.
 */
class TTurntableRail : public TJunctionRail<TRail> {
public:
    /** Lays the pit from the placement record (its point becomes joint 0, its direction points into
     *  the pit) and links joint 0 to the record's Owner when `connect` is set. Closed positions that
     *  are not positions of the table are left out.
     *  @param bridgeLength, pitDiameter, pitRimAllowance mm
     *  @pre 1 <= positionCount <= MaxTurntablePositions (the reader refuses other counts) */
    TTurntableRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                   const TJunctionPoint &placement, double bridgeLength, double pitDiameter, double pitRimAllowance,
                   int32_t positionCount, const TIntArray &closedPositions, bool rimJoints, bool connect);
    ~TTurntableRail() override;

    std::unique_ptr<TStraightRail> Bridge; ///< the bridge track, marked as a bridge; carries name and number
    double BridgeLength = 0;               ///< mm
    double PitDiameter = 0;                ///< outer diameter of the pit, mm
    double PitRimAllowance = 0;            ///< the pit floor is PitDiameter − this wide, mm
    int32_t PositionCount = 0;             ///< N
    TIntArray OfferedPositionCounts;       ///< the counts the context menu offers (library parts only)
    TIntArray ClosedPositions;             ///< positions without a track exit, as the definition line lists them
    double CentreX = 0, CentreY = 0;       ///< the pit centre, plan mm
    uint8_t RimJoints = 0;                 ///< 1: joints on the pit rim; 0: at the bridge ends
    TSceneObject *Bridge3D = nullptr;      ///< the bridge's 3D object of the last build (the scene owns it)

    /** Returns the position opposite p: p + N div 2, or p − N div 2 when that passes the last position
     *  (with an odd count the bridge's far end then lies half a step from it). */
    int32_t OppositeOf(int32_t position) const;
    /** Returns the radius of the joint circle, mm. */
    double JointRadius() const;
    /** Appends a count the context menu offers. */
    void AddPositionCount(int32_t count);
    /** Turns the bridge's 3D object by one position step: forward +360 / N degrees, else −360 / N. */
    void Rotate3D(bool forward);

    void SetStartJoint(int32_t index) override;                                       // 10
    /** Turns the bridge to the position: −1 wraps to the last, N to the first. Links stay. */
    void SetRoute(int32_t route) override;                                            // 11
    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    /** The bridge, the track stubs on the rim, the active-position mark and the two pit circles. */
    void Draw(const TDrawContext &dc) const override;                                 // 14
    /** Builds the turning disc with the pit floor, the bridge (kept as Bridge3D, turning about the pit
     *  centre), the rim stubs and the accessories under one group, which it returns. */
    TSceneObject *Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports,
                          int32_t ownerTag) override;                                 // 15
    void PlaceAt(const TJunctionPoint &joint) override;                               // 19
    /** Makes position `index` (1..N−1) joint 0 without moving the piece: the links turn with it and
     *  the start joint follows the position it was at. */
    void ChangeStartJoint(int32_t index) override;                                    // 20
    void ResetStartJoint() override;                                                  // 21
    void MoveBy(float dx, float dy) override;                                         // 22
    /** True with a counterpart part, or with neither closed positions nor accessories. */
    bool CanMirror() const override;                                                  // 23
    /** The pit circle; the part index and half width are not used. */
    void GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const override; // 27
    /** The joints take the mark; the bridge stays a bridge. */
    void SetBridgeTunnel(uint8_t kind) override;                                      // 28
    /** Returns the pit centre. */
    TCoord GetCenter() const override;                                                // 29
    void RotateAround(const TCoord &centre, float angle) override;                    // 31
    /** Returns the bridge's length, mm. */
    double GetLength() const override;                                                // 32
    /** The pit diameter with RimJoints, else the bridge length; every position the same. mm */
    double RouteLength(int32_t route) const override;                                 // 33
    void WriteDefinition(QByteArray &out) const override;                             // 34
    void GetDataAt(int32_t route, TJunctionPoint &record, double distance) const override; // 39
    /** The active route at the opposite of the bridge position, else the joint itself. */
    int32_t GetRouteAt(int32_t joint) const override;                                 // 40
    /** 0 at the bridge position, 1 at its opposite, −1 where the bridge does not lie. */
    int32_t GetDirAtJP(int32_t joint) const override;                                 // 41

    /** The start joint: the definition line's start joint turns the bridge there. */
    int32_t DefinitionRoute() const override;
    bool SameAs(const TRail &other) const override;
    std::vector<TRail *> SubRails() const override;
    /** The accessories, the bridge (without sleepers) and the records on top; Draw adds the pit
     *  after the bridge. */
    TJunctionDrawPlan DrawPlan(int32_t drawFlags) const override;
    std::vector<TPart3D> Parts3D() const override;

protected:
    const char *JunctionClassName() const override { return "TTurntableRail"; }

private:
    /** Lays the bridge from position p: its start on that joint, moved inward to the bridge end when
     *  the joints lie on the rim. */
    void PlaceBridge(int32_t position);
    /** Sets every joint from the placement record: position, outward direction, structure byte, and
     *  height and support kind (`placing`: height unless KeepHeights, support cleared). */
    void PlaceJoints(const TJunctionPoint &record, bool placing);
    /** Returns the counts of the definition line's position count field: N, or the offered counts with
     *  N first. */
    TIntArray CountedPositions() const;
    /** Returns the straight stub from a rim joint inward to the bridge end. */
    std::unique_ptr<TStraightRail> Stub(int32_t position) const;
    /** Returns whether the position is closed (its joint's neighbour is the piece). */
    bool IsClosed(int32_t position) const;
    /** Draws the pit: the rim stubs, the active-position mark and the two circles. */
    void DrawPit(const TDrawContext &dc) const;
    /** Marks the active position in the route colour. */
    void DrawActivePosition(const TDrawContext &dc) const;
};

/** Returns the message refusing a turntable definition whose counts or indices do not fit the table
 *  (no position, too many, a closed position or start joint outside 0..N−1, an offered count that is
 *  not a count), or an empty text when it fits. */
QString TurntableDefinitionError(const QString &name, const TIntArray &counts, const TIntArray &closed,
                                 int32_t startJoint);
