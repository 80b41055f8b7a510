#pragma once
/** @file curved_arrow_rail.h TCurvedArrowRail, the curved turnout: two curves of their own radius, angle
 *  and hand leaving a common points end (both the same way for a curved turnout, opposite ways for a
 *  symmetric one), with an optional lead straight and an optional straight after each curve. */
#include <cstdint>
#include <memory>

#include <QString>

#include "switchwork/junction_rail.h"

class TStraightRail;
class TCurvedRail;

/**
 * The curved turnout. Its ends are the points end T, E1 (the far end of route 1 over Curve1) and E2
 * (the far end of route 0 over Curve2); anchor 2 gives joints T, E1, E2 (the normal form, StartJoint 0),
 * anchor 0 E1, T, E2 and anchor 1 E2, T, E1 (StartJoint 1).
 */
class TCurvedArrowRail : public TJunctionRail<TRail> {
public:
    /** Builds the sub-rails for the anchor from the placement record (its Direction points into the
     *  turnout) and links joint 0 to the record's Owner when `connect` is set.
     *  @param anchor 0 end of route 1, 1 end of route 0, 2 points end on the record (others count as 2)
     *  @param leadLength, radius1, radius2, ext1Length, ext2Length mm; a length 0 means none
     *  @param angle1, angle2 degrees @param dir1, dir2 0 clockwise on the plan, 1 counter-clockwise */
    TCurvedArrowRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                     const TJunctionPoint &placement, uint8_t anchor, double leadLength, double radius1,
                     double radius2, double angle1, double angle2, double ext1Length, double ext2Length,
                     uint8_t dir1, uint8_t dir2, bool connect);
    ~TCurvedArrowRail() override;

    std::unique_ptr<TStraightRail> LeadStraight; ///< before the points; none when the lead length is 0
    std::unique_ptr<TCurvedRail> Curve1;         ///< the curve of route 1
    std::unique_ptr<TCurvedRail> Curve2;         ///< the curve of route 0; the label carrier
    std::unique_ptr<TStraightRail> Ext1;         ///< after Curve1; none when its length is 0
    std::unique_ptr<TStraightRail> Ext2;         ///< after Curve2; none when its length is 0
    uint8_t Dir1 = 0;                            ///< hand of Curve1 from the points: 0 clockwise, 1 counter-clockwise
    uint8_t Dir2 = 0;                            ///< hand of Curve2 from the points

    /** Returns the lead length, 0 without a lead, mm. */
    double GetLeadLength() const;
    /** Returns Curve1's radius, mm. */
    double GetRadius1() const;
    /** Returns Curve1's angle, degrees. */
    double GetAngle1() const;
    /** Returns Curve2's radius, mm. */
    double GetRadius2() const;
    /** Returns Curve2's angle, degrees. */
    double GetAngle2() const;
    /** Returns Ext1's length, 0 without it, mm. */
    double GetExtLength1() const;
    /** Returns Ext2's length, 0 without it, mm. */
    double GetExtLength2() const;

    /** Returns the joint index of the points end T for the anchor. */
    int32_t PointsJoint() const;
    /** Returns the joint index of route 1's far end E1 for the anchor. */
    int32_t End1Joint() const;
    /** Returns the joint index of route 0's far end E2 for the anchor. */
    int32_t End2Joint() const;
    /** Returns route 0 or 1 with its joints and sections. @pre route is 0 or 1 */
    TJunctionRoute Route(int32_t route) const override;
    int32_t RouteCount() const override { return 2; }

    /** Stores the route; anything but 0 and 1 becomes 0. */
    void SetRoute(int32_t route) override;                                            // 11
    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    /** Mirrors the turnout in points-first order; both curves turn the other way. */
    void Mirror(bool vertical, double axis) override;                                 // 24
    void GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const override; // 27
    /** Returns the length of route 0 (Curve2) or 1 (Curve1); −1 the active route. mm */
    double RouteLength(int32_t route) const override;                                       // 33
    void WriteDefinition(QByteArray &out) const override;                             // 34

    bool SameAs(const TRail &other) const override;
    std::vector<TRail *> SubRails() const override;
    TJunctionDrawPlan DrawPlan(int32_t drawFlags) const override;
    std::vector<TPart3D> Parts3D() const override;

protected:
    const char *JunctionClassName() const override { return "TCurvedArrowRail"; }
    TRail *LabelCarrier() const override;
    void PlaceParts(const TJunctionPoint &record) override;
    std::vector<const TJunctionPoint *> JointSources() const override;
    std::span<const TAnchorChange> AnchorChanges() const override;
    /** Lead, Curve1, Curve2, Ext1, Ext2. */
    std::vector<TRail *> AnchorParts() const override;
};
