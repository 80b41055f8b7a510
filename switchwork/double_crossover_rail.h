#pragma once
/** @file double_crossover_rail.h TDoubleCrossoverRail, the scissors crossover: two parallel tracks
 *  joined by two crossover routes that cross between them, built of four simple turnouts. */
#include <array>
#include <cstdint>
#include <memory>

#include <QString>

#include "switchwork/junction_rail.h"

class TStraightArrowRail;

/**
 * The double crossover. Track 1 runs from joint 0 to joint 1, track 2 from joint 2 to joint 3; the
 * second track lies beside the first at the heading + 90 degrees for Hand 0 and − 90 degrees for Hand 1.
 * Each end of each track is a simple turnout (T1 at joint 0, T2 at joint 1, T3 at joint 2, T4 at
 * joint 3), laid points first; the turnouts of one track overlap by 0.2 mm at its middle.
 * Routes: 0 joint 0 to 1 (track 1), 1 joint 0 to 3 (crossover), 2 joint 2 to 3 (track 2), 3 joint 2 to 1
 * (the other crossover). ActiveRoute is 0 (both straight) or 1 (both crossovers).
 */
class TDoubleCrossoverRail : public TJunctionRail<TSideRail> {
public:
    /** Lays the four turnouts from the placement record (its Direction points into the piece along
     *  track 1) and links joint 0 to the record's Owner when `connect` is set.
     *  @param overallLength, trackSpacing, turnoutRadius, leadLength, divergingExtLength mm
     *  @param turnoutAngle degrees @param hand 0 or 1 */
    TDoubleCrossoverRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                         const TJunctionPoint &placement, double overallLength, double trackSpacing,
                         double turnoutRadius, double turnoutAngle, double leadLength, double divergingExtLength,
                         uint8_t hand, bool connect);
    ~TDoubleCrossoverRail() override;

    std::array<std::unique_ptr<TStraightArrowRail>, 4> Turnouts; ///< T1 to T4, made anew on every placement
    double OverallLength = 0;      ///< length of each track, mm
    double TrackSpacing = 0;       ///< between the track centre lines, mm
    double TurnoutRadius = 0;      ///< each turnout's diverging curve, mm
    double TurnoutAngle = 0;       ///< degrees
    double LeadLength = 0;         ///< each turnout's lead straight, mm
    double DivergingExtLength = 0; ///< each turnout's diverging extension, mm

    /** Returns route 0..3 with its joints and sections. @pre 0 <= route <= 3 */
    TJunctionRoute Route(int32_t route) const override;
    int32_t RouteCount() const override { return 4; }
    /** Returns the centre of the piece: halfway along track 1 and halfway across to track 2. */
    TCoord Centre() const;

    /** Stores 0 or 1; anything else becomes 0. The turnouts follow, so that each marks its own part
     *  of the active route. */
    void SetRoute(int32_t route) override;                                            // 11
    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    /** Makes joint 1, 2 or 3 joint 0: the piece is laid again from there, each end keeps its neighbour. */
    void ChangeStartJoint(int32_t index) override;                                    // 20
    void ResetStartJoint() override;                                                  // 21
    /** True with a counterpart part, or without accessories (the other hand is the same shape). */
    bool CanMirror() const override;                                                  // 23
    void Mirror(bool vertical, double axis) override;                                 // 24
    void GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const override; // 27
    /** Returns L for routes 0 and 2, the crossover's length for routes 1 and 3; −1 the active route. mm */
    double RouteLength(int32_t route) const override;                                 // 33
    void WriteDefinition(QByteArray &out) const override;                             // 34
    int32_t GetRouteAt(int32_t joint) const override;                                 // 40
    /** Returns 1 at joints 1 and 3 (route ends), else 0. */
    int32_t GetDirAtJP(int32_t joint) const override;                                 // 41

    bool SameAs(const TRail &other) const override;
    std::vector<TRail *> SubRails() const override;
    TJunctionDrawPlan DrawPlan(int32_t drawFlags) const override;
    std::vector<TPart3D> Parts3D() const override;
    std::vector<TJunctionRoute> RouteWalks3D() const override;

protected:
    /** Draws the name, part number or grade at the centre, never upside down. */
    void DrawOwnLabel(const TDrawContext &dc) const override;
    const char *JunctionClassName() const override { return "TDoubleCrossoverRail"; }
    /** Makes the four turnouts anew from the record. */
    void PlaceParts(const TJunctionPoint &record) override;
    /** The turnouts' joints 0. */
    std::vector<const TJunctionPoint *> JointSources() const override;
};
