#pragma once
/** @file curved_arrow_rail2.h TCurvedArrowRail2, the curved turnout built of a simple turnout whose
 *  straight route runs on into a second curve, so that both routes curve the same way. */
#include <cstdint>
#include <memory>

#include <QString>

#include "switchwork/junction_rail.h"

class TCurvedRail;
class TStraightArrowRail;

/**
 * The curved turnout with an inner turnout. Its ends are the points end T (the inner turnout's points),
 * B (the inner turnout's diverging end, the end of route 1) and A (the second curve's far end, the end
 * of route 0). Anchor 2 gives joints T, B, A (the normal form, StartJoint 0), anchor 0 B, T, A and
 * anchor 1 A, T, B (StartJoint 1). Route 0 runs through the inner turnout's straight and the second
 * curve, route 1 over the inner turnout's diverging curve. The hand byte of the side rail stays 0.
 */
class TCurvedArrowRail2 : public TJunctionRail<TSideRail> {
public:
    /** Builds the inner turnout (no lead) and the second curve for the anchor from the placement record
     *  (its Direction points into the piece) and links joint 0 to the record's Owner when `connect`.
     *  @param anchor 0 end B, 1 end A, 2 points end on the record (others count as 2)
     *  @param turnoutRadius, radius2, straightLength, divergingExtLength mm (extension 0: none)
     *  @param turnoutAngle, angle2 degrees @param curveDirection 0 both routes turn clockwise on the
     *  plan, 1 counter-clockwise */
    TCurvedArrowRail2(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                      const TJunctionPoint &placement, uint8_t anchor, double turnoutRadius, double radius2,
                      double turnoutAngle, double angle2, double straightLength, double divergingExtLength,
                      uint8_t curveDirection, bool connect);
    ~TCurvedArrowRail2() override;

    std::unique_ptr<TCurvedRail> SecondCurve;        ///< after the inner straight; the label carrier
    std::unique_ptr<TStraightArrowRail> InnerTurnout;///< at the points end, without a lead

    /** Returns the inner turnout's curve radius, mm. */
    double GetTurnoutRadius() const;
    /** Returns the inner turnout's curve angle, degrees. */
    double GetTurnoutAngle() const;
    /** Returns the way both routes turn from the points: 0 clockwise on the plan, 1 counter-clockwise. */
    uint8_t GetCurveDirection() const;
    /** Returns the inner turnout's straight length, mm. */
    double GetStraightLength() const;
    /** Returns the inner turnout's diverging extension, 0 without one, mm. */
    double GetDivergingExtLength() const;
    /** Returns the second curve's radius, mm. */
    double GetRadius2() const;
    /** Returns the second curve's angle, degrees. */
    double GetAngle2() const;

    /** Returns the joint index of the points end T for the anchor. */
    int32_t PointsJoint() const;
    /** Returns the joint index of route 1's far end B for the anchor. */
    int32_t Route1EndJoint() const;
    /** Returns the joint index of route 0's far end A for the anchor. */
    int32_t Route0EndJoint() const;
    /** Returns route 0 or 1 with its joints and sections. @pre route is 0 or 1 */
    TJunctionRoute Route(int32_t route) const override;
    int32_t RouteCount() const override { return 2; }

    /** Stores the route (anything but 0 and 1 becomes 0) and gives it to the inner turnout. */
    void SetRoute(int32_t route) override;                                            // 11
    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    /** Mirrors the piece in points-first order; both routes turn the other way. */
    void Mirror(bool vertical, double axis) override;                                 // 24
    void GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const override; // 27
    /** Returns route 0 or 1's length; −1 the active route. mm */
    double RouteLength(int32_t route) const override;                                 // 33
    void WriteDefinition(QByteArray &out) const override;                             // 34

    bool SameAs(const TRail &other) const override;
    std::vector<TRail *> SubRails() const override;
    TJunctionDrawPlan DrawPlan(int32_t drawFlags) const override;
    std::vector<TPart3D> Parts3D() const override;
    std::vector<TJunctionRoute> RouteWalks3D() const override;

protected:
    const char *JunctionClassName() const override { return "TCurvedArrowRail2"; }
    TRail *LabelCarrier() const override;
    void PlaceParts(const TJunctionPoint &record) override;
    std::vector<const TJunctionPoint *> JointSources() const override;
    std::span<const TAnchorChange> AnchorChanges() const override;
    /** The second curve. */
    std::vector<TRail *> AnchorParts() const override;
    void AnchorInnerParts() override;
};
