#pragma once
/** @file cross_arrow_rail.h TCrossArrowRail, the slip crossing: a crossing with a slip curve on one side
 *  (single slip) or both (double slip), each adding a route from the first straight to the second. */
#include <cstdint>
#include <memory>

#include <QString>

#include "switchwork/cross_rail.h"

class TCurvedRail;

/**
 * The slip crossing. Slip curve 1 joins joint 0 to joint 3 (route 2), slip curve 2 joint 1 to joint 2
 * (route 3); each is tangent to both straights and lies in an obtuse angle of the crossing, meeting each
 * straight min(L1, L2) / 2 from the crossing point. ActiveRoute is 0 after construction.
 */
class TCrossArrowRail : public TCrossRail {
public:
    /** Builds the crossing, then the slip curves asked for.
     *  @param firstLength, secondLength mm @param angle degrees @param il 0 or 1 */
    TCrossArrowRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                    const TJunctionPoint &placement, double firstLength, double secondLength, double angle,
                    uint8_t il, bool slip1, bool slip2, bool connect);
    ~TCrossArrowRail() override;

    uint8_t HasSlip1 = 0;                      ///< a slip curve on the joint-0 side, route 2 (joint 0 to 3)
    std::unique_ptr<TCurvedRail> SlipCurve1;   ///< that curve; exists exactly while HasSlip1 is set
    uint8_t HasSlip2 = 0;                      ///< a slip curve on the joint-1 side, route 3 (joint 1 to 2)
    std::unique_ptr<TCurvedRail> SlipCurve2;   ///< that curve; exists exactly while HasSlip2 is set

    /** Returns the radius of a slip curve that meets the straights `offset` mm nearer the crossing
     *  point than min(L1, L2) / 2. mm */
    double SlipRadius(double offset) const;
    /** Returns |L2 − L1| / 2, the straight part of a slip route beside its curve, mm. */
    double SlipOffset() const;
    /** Returns whether the route exists: 0 and 1 always, 2 with slip 1, 3 with slip 2. */
    bool HasRoute(int32_t route) const;
    /** Returns slip route 2 or 3 with its joints and sections. @pre HasRoute(route) and route ≥ 2 */
    TJunctionRoute SlipRoute(int32_t route) const;

    /** Stores the route: outside 0..3 it becomes 0; then 2 without slip 1 becomes 3, and 3 without
     *  slip 2 becomes 0. */
    void SetRoute(int32_t route) override;                                            // 11
    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    void PlaceAt(const TJunctionPoint &joint) override;                               // 19
    /** The crossing's change; the slip curves are built again on their new sides and the active route
     *  keeps the track it was set to. */
    void ChangeStartJoint(int32_t index) override;                                    // 20
    void GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const override; // 27
    /** Returns the length of a route; a negative route is the active one. mm */
    double RouteLength(int32_t route) const override;                                       // 33
    void WriteDefinition(QByteArray &out) const override;                             // 34
    void GetDataAt(int32_t route, TJunctionPoint &record, double distance) const override;  // 39
    /** Returns the active route where it passes the joint, else the crossing's straight route. */
    int32_t GetRouteAt(int32_t joint) const override;                                       // 40
    /** Returns whether a train entering at the joint runs backwards along GetRouteAt's route. */
    int32_t GetDirAtJP(int32_t joint) const override;                                       // 41

    bool SameAs(const TRail &other) const override;
    std::vector<TRail *> SubRails() const override;
    TJunctionDrawPlan DrawPlan(int32_t drawFlags) const override;
    std::vector<TPart3D> Parts3D() const override;
    /** With both slips on equal straights the slip curves carry the sleepers: the straights are built
     *  without. */
    TSceneObject *Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports,
                          int32_t ownerTag) override;                                 // 15

protected:
    const char *JunctionClassName() const override { return "TCrossArrowRail"; }
    /** The slip curves turn the other way with the crossing and stay on their sides. */
    void MirrorGeometry(bool vertical, double axis) override;

private:
    /** Returns the start record of the slip curve on the side of joint 0 (side 0) or joint 1 (side 1). */
    TJunctionPoint SlipStart(int32_t side) const;
    /** Makes the slip curve of a side by the slip geometry. */
    std::unique_ptr<TCurvedRail> MakeSlipCurve(int32_t side) const;
    /** Returns whether both slips exist on straights of equal length. */
    bool DoubleSlipOfEqualLengths() const;
};
