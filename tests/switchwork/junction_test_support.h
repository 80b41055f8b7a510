#pragma once
/** @file junction_test_support.h Shared pieces of the switchwork tests: the fixture that resets what a
 *  piece reads and records the message boxes, H0 metrics, plan geometry helpers and checks of joints. */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "foundation/once_reports.h"
#include "tests/scripted_message_box.h"
#include "tests/test_support.h"
#include "tests/track/joint_record.h"
#include "tests/track/test_rail.h"
#include "track/rail.h"

namespace JunctionTest {

using TrackTest::J;

/** H0 track: gauge 16.5, sleepers 28 × 2.6 mm, rail head 1 mm. */
inline TRailMetrics H0()
{
    return KavroTest::H0TrackMetrics(1, 2, 28, 2, 2.6f, QStringLiteral("Test"));
}

/** The unit vector of a plan heading (degrees). */
inline TCoord Unit(double heading)
{
    const double a = heading * M_PI / 180;
    return TCoord{std::cos(a), std::sin(a)};
}

/** The point `distance` mm from `from` along the heading. */
inline TCoord Ahead(const TCoord &from, double heading, double distance)
{
    const TCoord u = Unit(heading);
    return TCoord{from.X + u.X * distance, from.Y + u.Y * distance};
}

inline TCoord At(const TJunctionPoint &j) { return TCoord{j.X, j.Y}; }

inline double Distance(const TCoord &a, const TCoord &b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

/** Returns the difference of two headings, reduced to [0, 180] degrees. */
inline double HeadingGap(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

/** The expected position and outward direction of an end of a piece. */
struct TEnd {
    TCoord At;
    double Direction = 0;
};

/** Checks a joint against an expected end within `tolerance` mm (and degrees). */
inline void ExpectJointAt(const TJunctionPoint &joint, const TEnd &end, double tolerance = 1e-9)
{
    EXPECT_NEAR(joint.X, end.At.X, tolerance);
    EXPECT_NEAR(joint.Y, end.At.Y, tolerance);
    EXPECT_NEAR(HeadingGap(joint.Direction, end.Direction), 0, tolerance);
}

/** Returns the index of the joint lying at the point, −1 when none lies within 1e-6 mm. */
inline int32_t JointIndexAt(const TRail &piece, const TCoord &p)
{
    for (int32_t i = 0; i < piece.JointCount(); ++i)
        if (Distance(At(piece.Joints[size_t(i)]), p) < 1e-6)
            return i;
    return -1;
}

/** Resets every global a piece reads and records the message boxes shown. */
class TJunctionFixture : public TrackTest::TRailFixture {
protected:
    void SetUp() override
    {
        TrackTest::TRailFixture::SetUp();
        Box = std::make_unique<KavroTest::TScriptedMessageBox>();
    }
    void TearDown() override
    {
        Box.reset();
        TrackTest::TRailFixture::TearDown();
    }

    /** Returns the texts of the boxes shown so far. */
    QStringList Shown() const
    {
        QStringList texts;
        for (const TMessageRequest &r : Box->Shown)
            texts << r.Message;
        return texts;
    }

    /** Gives each joint of the piece its own neighbour (a test piece), so that links can be followed. */
    void LinkEveryJoint(TRail &piece)
    {
        Neighbours.clear();
        for (int32_t i = 0; i < piece.JointCount(); ++i) {
            Neighbours.push_back(std::make_unique<TrackTest::TTestRail>());
            piece.Joints[size_t(i)].Neighbour = Neighbours.back().get();
        }
    }

    std::unique_ptr<KavroTest::TScriptedMessageBox> Box;
    std::vector<std::unique_ptr<TRail>> Neighbours;
};

/** The position and neighbour of every joint, to compare a piece before and after a change. */
struct TJointLink {
    TCoord At;
    TRail *Neighbour = nullptr;
};
inline std::vector<TJointLink> LinksByPlace(const TRail &piece)
{
    std::vector<TJointLink> links;
    for (const TJunctionPoint &j : piece.Joints)
        links.push_back({At(j), j.Neighbour});
    return links;
}

/** Checks that every end of `before` is still an end of the piece, with the same neighbour. */
inline void ExpectSameEndsAndNeighbours(const TRail &piece, const std::vector<TJointLink> &before)
{
    ASSERT_EQ(size_t(piece.JointCount()), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "end that was joint " << k);
        const int32_t now = JointIndexAt(piece, before[k].At);
        ASSERT_GE(now, 0) << "the end moved";
        EXPECT_EQ(piece.Joints[size_t(now)].Neighbour, before[k].Neighbour);
    }
}

} // namespace JunctionTest
