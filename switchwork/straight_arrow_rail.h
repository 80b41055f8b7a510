#pragma once
/** @file straight_arrow_rail.h TStraightArrowRail, the simple turnout: a straight route and a diverging
 *  curved route leaving a common points end, with an optional lead straight before the points and an
 *  optional straight after the curve. Also the building block of larger junctions. */
#include <cstdint>
#include <memory>

#include <QString>

#include "switchwork/junction_rail.h"

class TStraightRail;
class TCurvedRail;

/**
 * The simple turnout. Its ends are the points end T (the lead's outer end, or the points), the straight
 * end S and the diverging end D; the anchor says which of them lies on the placement record and so is
 * joint 0: anchor 2 gives joints T, S, D (the normal form, StartJoint 0), anchor 0 S, T, D and anchor 1
 * D, T, S (StartJoint 1). Route 0 runs T to S, route 1 T to D.
 */
class TStraightArrowRail : public TJunctionRail<TRail> {
public:
    /** Builds the sub-rails for the anchor from the placement record (its Direction points into the
     *  turnout) and links joint 0 to the record's Owner when `connect` is set.
     *  @param anchor 0 straight end, 1 diverging end, 2 points end on the record (others count as 2)
     *  @param straightLength, curveRadius, leadLength, divergingExtLength mm; a length 0 means no lead
     *  or no extension @param curveAngle degrees @param curveDirection 0 the curve turns clockwise on the
     *  plan, 1 counter-clockwise */
    TStraightArrowRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                       const TJunctionPoint &placement, uint8_t anchor, double straightLength, double curveRadius,
                       double curveAngle, double leadLength, double divergingExtLength, uint8_t curveDirection,
                       bool connect);
    ~TStraightArrowRail() override;

    std::unique_ptr<TStraightRail> MainStraight; ///< the straight route after the points; the label carrier
    std::unique_ptr<TCurvedRail> Curve;          ///< the diverging curve
    std::unique_ptr<TStraightRail> LeadStraight; ///< before the points; none when the lead length is 0
    std::unique_ptr<TStraightRail> DivergingExt; ///< after the curve; none when its length is 0

    /** Returns the straight route's length after the points, mm. */
    double GetStraightLength() const;
    /** Returns the curve's radius, mm. */
    double GetCurveRadius() const;
    /** Returns the curve's angle, degrees. */
    double GetCurveAngle() const;
    /** Returns the way the diverging route turns from the points: 0 clockwise on the plan, 1 counter-
     *  clockwise (whichever end the turnout was laid from). */
    uint8_t GetCurveDirection() const;
    /** Returns the lead length, 0 without a lead, mm. */
    double GetLeadLength() const;
    /** Returns the diverging extension's length, 0 without one, mm. */
    double GetDivergingExtLength() const;

    /** Returns the joint index of the points end T for the anchor. */
    int32_t PointsJoint() const;
    /** Returns the joint index of the straight route's far end S for the anchor. */
    int32_t StraightEndJoint() const;
    /** Returns the joint index of the diverging route's far end D for the anchor. */
    int32_t DivergingEndJoint() const;
    /** Makes the end that anchor `anchor` puts on the record joint 0 (ChangeStartJoint with that end's
     *  joint); the turnout stays where it is. Nothing happens when it has that anchor already. */
    void ChangeAnchor(uint8_t anchor);
    /** Returns route 0 or 1 with its joints and sections. @pre route is 0 or 1 */
    TJunctionRoute Route(int32_t route) const override;
    int32_t RouteCount() const override { return 2; }

    /** Stores the route; anything but 0 and 1 becomes 0. */
    void SetRoute(int32_t route) override;                                            // 11
    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    /** Mirrors the turnout in points-first order; the diverging route turns the other way. */
    void Mirror(bool vertical, double axis) override;                                 // 24
    void GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const override; // 27
    /** Returns route 0 (straight) or 1 (diverging) length; −1 the active route. mm */
    double RouteLength(int32_t route) const override;                                       // 33
    void WriteDefinition(QByteArray &out) const override;                             // 34

    bool SameAs(const TRail &other) const override;
    std::vector<TRail *> SubRails() const override;
    TJunctionDrawPlan DrawPlan(int32_t drawFlags) const override;
    std::vector<TPart3D> Parts3D() const override;

protected:
    TAccessories AccessoriesForParts() const override;
    const char *JunctionClassName() const override { return "TStraightArrowRail"; }
    TRail *LabelCarrier() const override;
    void PlaceParts(const TJunctionPoint &record) override;
    std::vector<const TJunctionPoint *> JointSources() const override;
    std::span<const TAnchorChange> AnchorChanges() const override;
    /** Main straight, curve, lead, diverging extension. */
    std::vector<TRail *> AnchorParts() const override;
};
