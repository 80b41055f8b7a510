#pragma once
/** @file cross_rail.h TCrossRail, the crossing: two straight tracks crossing at an angle at the middle of
 *  both, without points. Also the base of the slip crossing. */
#include <cstdint>
#include <initializer_list>
#include <memory>

#include <QString>

#include "switchwork/junction_rail.h"

class TStraightRail;

/**
 * The crossing. Its hand byte (`Hand`, the crossing's IL flag) says which way the second straight is
 * turned from the first: 0 by +CrossAngle (clockwise on the plan), 1 by −CrossAngle. Joints 0 and 1 are
 * the first straight's ends (route 0), joints 2 and 3 the second's (route 1); StartJoint says which of
 * the four defined joints is joint 0 now. ActiveRoute stays −1: there is nothing to set.
 */
class TCrossRail : public TJunctionRail<TSideRail> {
public:
    /** Lays the first straight from the placement record (its Direction points into the crossing) and
     *  the second across its middle; links joint 0 to the record's Owner when `connect` is set.
     *  @param firstLength, secondLength mm @param angle degrees, stored in [0, 360) @param il 0 or 1 */
    TCrossRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
               const TJunctionPoint &placement, double firstLength, double secondLength, double angle, uint8_t il,
               bool connect);
    ~TCrossRail() override;

    std::unique_ptr<TStraightRail> FirstStraight;  ///< joint 0 to joint 1, route 0; the label carrier
    std::unique_ptr<TStraightRail> SecondStraight; ///< joint 2 to joint 3, route 1
    double CrossAngle = 0;                         ///< degrees between the straights, in [0, 360)

    /** Returns the first straight's length L1, mm. */
    double GetFirstLength() const;
    /** Returns the second straight's length L2, mm. */
    double GetSecondLength() const;
    /** Returns the start record of the second straight for a first straight placed from `first`:
     *  L2 / 2 back from the first straight's middle along the second heading. */
    TJunctionPoint PlaceSecondStraight(const TJunctionPoint &first, double secondLength, double firstLength) const;
    /** Returns the crossing point: the middle of the first straight, heading along it from joint 0. */
    TJunctionPoint CrossingPoint() const;

    /** A crossing has no route to set: does nothing. */
    void SetRoute(int32_t route) override;                                            // 11
    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    /** Makes joint 1, 2 or 3 joint 0 without moving the piece; each physical end keeps its neighbour. */
    void ChangeStartJoint(int32_t index) override;                                    // 20
    /** True with a counterpart part, or for equal straights without accessories (its own mirror image). */
    bool CanMirror() const override;                                                  // 23
    void Mirror(bool vertical, double axis) override;                                 // 24
    void GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const override; // 27
    /** Returns L1 + L2, mm. */
    double GetLength() const override;                                                // 32
    /** Returns L1 for route 0 (also for a negative route) and L2 for route 1, mm. */
    double RouteLength(int32_t route) const override;                                       // 33
    void WriteDefinition(QByteArray &out) const override;                             // 34
    void GetDataAt(int32_t route, TJunctionPoint &record, double distance) const override;  // 39
    /** Returns 0 at joints 0 and 1, 1 at joints 2 and 3. */
    int32_t GetRouteAt(int32_t joint) const override;                                       // 40
    /** Returns 1 at joints 1 and 3 (route ends), else 0. */
    int32_t GetDirAtJP(int32_t joint) const override;                                       // 41

    bool SameAs(const TRail &other) const override;
    std::vector<TRail *> SubRails() const override;
    TJunctionDrawPlan DrawPlan(int32_t drawFlags) const override;
    std::vector<TPart3D> Parts3D() const override;

protected:
    const char *JunctionClassName() const override { return "TCrossRail"; }
    TRail *LabelCarrier() const override;
    /** Lays the two straights from the record. */
    void PlaceParts(const TJunctionPoint &record) override;
    /** Joints 0 and 1 of the first straight, then of the second. */
    std::vector<const TJunctionPoint *> JointSources() const override;
    /** Mirrors the straights and turns IL over, placing the piece again (the slip curves with it). */
    virtual void MirrorGeometry(bool vertical, double axis);
    /** Answers GetDataAt for the straight routes 0 and 1 (other routes are the caller's). */
    void StraightData(int32_t route, TJunctionPoint &record, double distance) const;
    /** The crossing's own drawing steps for the flags. */
    TJunctionDrawPlan CrossingDrawPlan(int32_t drawFlags) const;
    /** Writes the definition line under the class name with the fields after IL. */
    void WriteCrossingDefinition(QByteArray &out, const char *className, std::initializer_list<int64_t> extraFields) const;
};
