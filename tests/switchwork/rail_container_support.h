#pragma once
/** @file rail_container_support.h Compound pieces the tests build: a turnout made of a straight and a
 *  curve with explicit routes, three parallel parts with the default routes, and a straight run of
 *  two parts. */
#include <memory>

#include "switchwork/rail_container.h"
#include "tests/track/joint_record.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace RailContainerTest {

inline std::unique_ptr<TRail> Straight(const TRailMetrics &m, double length, const QString &name = QString())
{
    return std::make_unique<TStraightRail>(name, QString(), m, TrackTest::J(0, 0, 0), length, false);
}

inline std::unique_ptr<TRail> Curve(const TRailMetrics &m, double radius, double angle, uint8_t hand)
{
    return std::make_unique<TCurvedRail>(QString(), QString(), m, TrackTest::J(0, 0, 0), radius, angle, hand, false);
}

/** A turnout: part 0 a straight of 200 mm (joints 0 and 1), part 1 a curve R600/15 of `hand` from the
 *  same start (joint 2 at its end, its start follows joint 0's height). Routes [0, 1, 0] and
 *  [0, 2, 1]. */
inline std::unique_ptr<TRailContainer> Turnout(const TRailMetrics &m, const TJunctionPoint &at, uint8_t hand = 0)
{
    auto piece = std::make_unique<TRailContainer>(QStringLiteral("CW"), QStringLiteral("77"),
                                                  QStringLiteral("turnout of parts"), m, at, Straight(m, 200),
                                                  TJPList{1, 2}, 0.0f, 0.0f, false);
    piece->AddPart(Curve(m, 600, 15, hand), TJPList{-1, 3}, 0, 0, 0);
    piece->AddRoute({0, 1, 0});
    piece->AddRoute({0, 2, 1});
    return piece;
}

/** Three parts side by side, 40 mm apart to the right of the heading: a straight of 100 mm, a straight
 *  of 150 mm and a curve R400/30 (hand 1); six joints, two per part, no routes. */
inline std::unique_ptr<TRailContainer> ThreeTracks(const TRailMetrics &m, const TJunctionPoint &at)
{
    auto piece = std::make_unique<TRailContainer>(QStringLiteral("3T"), QStringLiteral("3"), QString(), m, at,
                                                  Straight(m, 100), TJPList{1, 2}, 0.0f, 0.0f, false);
    piece->AddPart(Straight(m, 150), TJPList{3, 4}, 90, 40, 0);
    piece->AddPart(Curve(m, 400, 30, 1), TJPList{5, 6}, 90, 80, 0);
    return piece;
}

/** A straight run: part 0 of 100 mm with maps [1, inner], part 1 of 200 mm after it with [0, 2]. */
inline std::unique_ptr<TRailContainer> StraightRun(const TRailMetrics &m, const TJunctionPoint &at, int32_t inner = 0)
{
    auto piece = std::make_unique<TRailContainer>(QStringLiteral("RUN"), QString(), QString(), m, at, Straight(m, 100),
                                                  TJPList{1, inner}, 0.0f, 0.0f, false);
    piece->AddPart(Straight(m, 200), TJPList{0, 2}, 0, 100, 0);
    return piece;
}

} // namespace RailContainerTest
