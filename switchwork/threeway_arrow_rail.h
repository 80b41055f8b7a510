#pragma once
/** @file threeway_arrow_rail.h TThreewayArrowRail, the three-way turnout: two simple turnouts in series
 *  on the straight route, the second diverging to the other side. */
#include <cstdint>
#include <memory>

#include <QString>

#include "switchwork/junction_rail.h"

class TStraightArrowRail;

/**
 * The three-way turnout. Its ends are the points end T, S (the straight route's far end), D1 (the first
 * turnout's diverging end) and D2 (the second turnout's). The anchor is the joint index of T and equals
 * StartJoint: anchor 0 gives joints T, D1, D2, S (the normal form), and anchor a puts on joint j the end
 * that anchor 0 puts on joint j xor a. Route 0 runs T to S, route 1 T to D1, route 2 T to D2 (straight
 * through the first turnout, diverging at the second).
 */
class TThreewayArrowRail : public TJunctionRail<TRail> {
public:
    /** Builds the two turnouts for the anchor from the placement record (its Direction points into the
     *  piece) and links joint 0 to the record's Owner when `connect` is set.
     *  @param anchor the joint index of the points end, 0 to 3 (others count as 0)
     *  @param lead1, straight1, radius1, divergingExt1 the first turnout, mm (lead or extension 0: none)
     *  @param angle1, angle2 degrees @param lead2, straight2, radius2, divergingExt2 the second turnout
     *  @param curveDirection 0 the first turnout diverges clockwise on the plan, 1 counter-clockwise; the
     *  second diverges the other way */
    TThreewayArrowRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                       const TJunctionPoint &placement, uint8_t anchor, double lead1, double straight1,
                       double radius1, double angle1, double divergingExt1, double lead2, double straight2,
                       double radius2, double angle2, double divergingExt2, uint8_t curveDirection, bool connect);
    ~TThreewayArrowRail() override;

    std::unique_ptr<TStraightArrowRail> Turnout1; ///< at the points end
    std::unique_ptr<TStraightArrowRail> Turnout2; ///< at the first one's straight end; the label carrier

    double GetLeadLength1() const;
    double GetStraightLength1() const;
    double GetRadius1() const;
    double GetAngle1() const;
    double GetDivergingExtLength1() const;
    double GetLeadLength2() const;
    double GetStraightLength2() const;
    double GetRadius2() const;
    double GetAngle2() const;
    double GetDivergingExtLength2() const;
    /** Returns the way the first turnout diverges from the points: 0 clockwise, 1 counter-clockwise. */
    uint8_t GetCurveDirection() const;

    /** Returns the joint index of the end that anchor 0 puts on joint `normalIndex` (0 T, 1 D1, 2 D2,
     *  3 S). */
    int32_t JointOf(int32_t normalIndex) const;
    /** Returns route 0, 1 or 2 with its joints and sections. @pre 0 <= route <= 2 */
    TJunctionRoute Route(int32_t route) const override;
    int32_t RouteCount() const override { return 3; }

    /** Stores the route (anything but 0 to 2 becomes 0); the turnouts follow, so that each marks its own
     *  part of it: route 2 sets the first straight and the second diverging. */
    void SetRoute(int32_t route) override;                                            // 11
    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    /** Mirrors the piece in points-first order; both turnouts diverge the other way. */
    void Mirror(bool vertical, double axis) override;                                 // 24
    void GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const override; // 27
    /** Returns the length of route 0, 1 or 2; −1 the active route. mm */
    double RouteLength(int32_t route) const override;                                 // 33
    void WriteDefinition(QByteArray &out) const override;                             // 34

    bool SameAs(const TRail &other) const override;
    std::vector<TRail *> SubRails() const override;
    TJunctionDrawPlan DrawPlan(int32_t drawFlags) const override;
    std::vector<TPart3D> Parts3D() const override;
    std::vector<TJunctionRoute> RouteWalks3D() const override;

protected:
    const char *JunctionClassName() const override { return "TThreewayArrowRail"; }
    TRail *LabelCarrier() const override;
    void PlaceParts(const TJunctionPoint &record) override;
    std::vector<const TJunctionPoint *> JointSources() const override;
    std::span<const TAnchorChange> AnchorChanges() const override;
    void AnchorInnerParts() override;
};
