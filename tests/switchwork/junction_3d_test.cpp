// Tests of the junctions' 3D build on the scene tree: one group per junction holding its sub-rails,
// the hidden "R3D" route marks with their route numbers, the junction as the owner every part is
// picked as, the supports at the joints and the accessories built once.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/scene3d/scene_object.h"
#include "platform/scene3d/scene_solids.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "platform/scene3d/scene_shapes.h"
#include "tests/switchwork/junction_test_support.h"
#include "tests/switchwork/rail_container_support.h"
#include "tests/track/sample_scene_3d.h"
#include "track/curved_rail.h"
#include "track/rail_3d.h"
#include "track/straight_rail.h"

namespace Junction3DTest {

using namespace JunctionTest;

void Walk(const TSceneObject &object, const std::function<void(const TSceneObject &)> &visit)
{
    visit(object);
    for (const auto &child : object.Children())
        Walk(*child, visit);
}

std::vector<int> RouteTags(const TSceneObject &group)
{
    std::vector<int> tags;
    Walk(group, [&](const TSceneObject &o) {
        if (o.Hint == HintRoute3D()) {
            EXPECT_FALSE(o.Visible) << "route marks are hidden until the simulation shows them";
            tags.push_back(o.Tag);
        }
    });
    return tags;
}

int CountHint(const TSceneObject &root, const QString &hint)
{
    int n = 0;
    Walk(root, [&](const TSceneObject &o) { n += o.Hint == hint ? 1 : 0; });
    return n;
}

class Junction3D : public TJunctionFixture {
protected:
    void SetUp() override
    {
        TJunctionFixture::SetUp();
        Scene3DTest::ResetScene3DGlobals();
    }
    void TearDown() override
    {
        Scene3DTest::ResetScene3DGlobals();
        TJunctionFixture::TearDown();
    }

    TSceneDummyCube Root;
};

TEST_F(Junction3D, EveryClassBuildsOneGroupOfSubRailsWithTheirRouteMarks)
{
    struct Case {
        const char *Name;
        std::unique_ptr<TRail> Piece;
        std::vector<int> Tags; // in build order
    };
    std::vector<Case> cases;
    cases.push_back({"simple turnout",
                     std::make_unique<TStraightArrowRail>(QStringLiteral("W"), QStringLiteral("1"), H0(), J(0, 0, 0), 2,
                                                          200, 600, 15, 30, 40, 1, false),
                     {0, 1, -1, 1}});
    cases.push_back({"simple turnout, no lead or extension",
                     std::make_unique<TStraightArrowRail>(QStringLiteral("W"), QStringLiteral("1"), H0(), J(0, 0, 0), 2,
                                                          200, 600, 15, 0, 0, 0, false),
                     {0, 1}});
    cases.push_back({"curved turnout",
                     std::make_unique<TCurvedArrowRail>(QStringLiteral("BW"), QStringLiteral("1"), H0(), J(0, 0, 0), 2, 25,
                                                        500, 900, 30, 20, 35, 15, 0, 0, false),
                     {1, 0, -1, 1, 0}});
    cases.push_back({"crossing",
                     std::make_unique<TCrossRail>(QStringLiteral("K"), QStringLiteral("1"), H0(), J(0, 0, 0), 200, 100, 30,
                                                  0, false),
                     {0, 1}});
    cases.push_back({"double slip",
                     std::make_unique<TCrossArrowRail>(QStringLiteral("DKW"), QStringLiteral("1"), H0(), J(0, 0, 0), 200,
                                                       200, 15, 0, true, true, false),
                     {2, 3, 0, 1}});
    cases.push_back({"single slip",
                     std::make_unique<TCrossArrowRail>(QStringLiteral("EKW"), QStringLiteral("1"), H0(), J(0, 0, 0), 200,
                                                       200, 15, 1, false, true, false),
                     {3, 0, 1}});
    for (Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Root.DeleteChildren();
        TSceneObject *group = c.Piece->Build3D(Ctx3D(), &Root, 0, 7);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(Root.ChildCount(), 1);
        EXPECT_EQ(group, Root.Child(0));
        auto *owner = dynamic_cast<TSceneTagObject *>(c.Piece.get());
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(group->TagObject, owner);
        // One holder per sub-rail, each picked as the junction; the owner tag passed in is not used.
        ASSERT_EQ(group->ChildCount(), int(c.Tags.size()));
        for (const auto &holder : group->Children())
            EXPECT_EQ(holder->TagObject, owner);
        EXPECT_EQ(RouteTags(*group), c.Tags);
    }
}

// The double crossover is built of whole turnouts; each builds its own sub-rails with its own route
// marks (its routes 0 and 1 are the piece's), and every object of them is picked as the piece, never as
// a turnout, which is not in the plan.
TEST_F(Junction3D, DoubleCrossoverBuildsItsFourTurnoutsAllPickedAsThePiece)
{
    TDoubleCrossoverRail x(QStringLiteral("DKV"), QStringLiteral("1"), H0(), J(0, 0, 0), 460, 62, 600, 15, 30, 40, 0,
                           false);
    TSceneObject *group = x.Build3D(Ctx3D(), &Root, 0, 7);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->TagObject, static_cast<TSceneTagObject *>(&x));
    ASSERT_EQ(group->ChildCount(), 4);
    std::vector<int> tags;
    for (int i = 0; i < 4; ++i) {
        const std::vector<int> own = RouteTags(*group->Child(i));
        tags.insert(tags.end(), own.begin(), own.end());
    }
    EXPECT_EQ(tags, std::vector<int>({0, 1, -1, 1, 0, 1, -1, 1, 0, 1, -1, 1, 0, 1, -1, 1}));
    int tagged = 0;
    Walk(*group, [&](const TSceneObject &o) {
        if (!o.TagObject)
            return;
        ++tagged;
        EXPECT_EQ(o.TagObject, static_cast<TSceneTagObject *>(&x));
    });
    EXPECT_GE(tagged, 1 + 4 * 5);
}

// Junctions built of whole turnouts build those turnouts, but their route marks then name the turnouts'
// routes; while trains run they build each of their own routes whole instead, marked with its number,
// and every object is picked as the piece.
TEST_F(Junction3D, TurnoutsOfTurnoutsBuildTheirOwnRoutesWhileTrainsRun)
{
    struct Case {
        const char *Name;
        std::unique_ptr<TRail> Piece;
        int Turnouts;
        std::vector<int> Routes;
    };
    std::vector<Case> cases;
    cases.push_back({"curved turnout with inner turnout",
                     std::make_unique<TCurvedArrowRail2>(QStringLiteral("BWI"), QStringLiteral("1"), H0(), J(0, 0, 0), 0,
                                                         600, 900, 15, 10, 120, 30, 0, false),
                     2, {0, 1}});
    cases.push_back({"three-way turnout",
                     std::make_unique<TThreewayArrowRail>(QStringLiteral("DWW"), QStringLiteral("1"), H0(), J(0, 0, 0), 2,
                                                          20, 100, 500, 18, 25, 10, 140, 700, 14, 35, 1, false),
                     2, {0, 1, 2}});
    cases.push_back({"double crossover",
                     std::make_unique<TDoubleCrossoverRail>(QStringLiteral("DKV"), QStringLiteral("1"), H0(), J(0, 0, 0),
                                                            400, 60, 600, 15, 0, 0, 0, false),
                     4, {0, 1}});
    for (Case &c : cases) {
        for (bool running : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.Name << (running ? ", trains running" : ""));
            Root.DeleteChildren();
            TBuild3DContext context = Ctx3D();
            context.TrainRunningMode = running;
            TSceneObject *group = c.Piece->Build3D(context, &Root, 0, 7);
            ASSERT_NE(group, nullptr);
            auto *owner = dynamic_cast<TSceneTagObject *>(c.Piece.get());
            int tagged = 0;
            Walk(*group, [&](const TSceneObject &o) {
                if (!o.TagObject)
                    return;
                ++tagged;
                EXPECT_EQ(o.TagObject, owner);
            });
            EXPECT_GE(tagged, 2);
            std::vector<int> tags = RouteTags(*group);
            std::sort(tags.begin(), tags.end());
            tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
            if (running) {
                EXPECT_EQ(tags, c.Routes) << "every route marked with its own number, nothing common";
            } else {
                EXPECT_EQ(group->ChildCount(), c.Turnouts);
                EXPECT_FALSE(tags.empty());
            }
        }
    }
}

TEST_F(Junction3D, SupportsStandUnderEveryJointWhenAsked)
{
    TStraightArrowRail t(QStringLiteral("W"), QStringLiteral("1"), H0(), J(0, 0, 0), 2, 200, 600, 15, 0, 0, 0, false);
    t.SetAllHeights(30);
    const int without = t.Build3D(Ctx3D(), &Root, 0, -1)->ChildCount();
    const int with = t.Build3D(Ctx3D(), &Root, 1, -1)->ChildCount();
    EXPECT_EQ(with - without, 2 * 3) << "a block and an empty marker box under each joint";
    // The sub-rails stand at the junction's height.
    for (const TRail *part : t.SubRails())
        EXPECT_EQ(part->Joints[0].Z, 30);
}

TEST_F(Junction3D, TurnoutLendsItsTrackGroupsToTheSubRailsAndBuildsItsOtherGroupsOnce)
{
    TStraightArrowRail t(QStringLiteral("W"), QStringLiteral("1"), H0(), J(0, 0, 0), 2, 200, 600, 15, 0, 0, 0, false);
    TRailAccessory profile;
    profile.Name = QStringLiteral("Bed");
    profile.Kind = QStringLiteral("<RB3D>");
    profile.Shape = asProfile3D;
    profile.Points = {{-20, 0}, {20, 0}, {15, 4}, {-15, 4}, {-20, 0}};
    t.AddAccessoryGroup(profile, false);
    TRailAccessory signal;
    signal.Name = QStringLiteral("Signal");
    signal.Kind = QStringLiteral("SIG");
    signal.Enabled = 1;
    signal.Points = {{20, 0}, {0, 5}, {5, 0}, {0, -5}};
    signal.Height = 30;
    t.AddAccessoryGroup(signal, false);

    TSceneObject *group = t.Build3D(Ctx3D(), &Root, 0, -1);
    // The two sub-rails' holders and one group cube, built by the turnout (the profile group builds
    // nothing of its own).
    EXPECT_EQ(group->ChildCount(), 3);
    // The straight's roadbed follows the lent profile: its contour has the profile's points.
    const TSceneObject *main = group->Child(0);
    bool profiled = false;
    for (const auto &child : main->Children()) {
        const auto *bed = dynamic_cast<const TSceneExtrusionSolid *>(child.get());
        if (bed && !bed->Contours.empty() && bed->Contours[0].size() == profile.Points.size())
            profiled = true;
    }
    EXPECT_TRUE(profiled);
    // Lent, not given: the sub-rails hold no groups after the build.
    for (const TRail *part : t.SubRails())
        EXPECT_EQ(part->AccessoryGroupCount(), 0);
    EXPECT_EQ(t.AccessoryGroupCount(), 2);
}

TEST_F(Junction3D, DoubleSlipOnEqualStraightsLeavesTheSleepersToItsSlipCurves)
{
    struct Case {
        double L2;
        bool Slip2;
        bool StraightSleepers;
    };
    for (const Case &c : {Case{200, true, false}, Case{160, true, true}, Case{200, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.L2 << " " << c.Slip2);
        TCrossArrowRail x(QStringLiteral("DKW"), QStringLiteral("1"), H0(), J(0, 0, 0), 200, c.L2, 15, 0, true, c.Slip2,
                          false);
        Root.DeleteChildren();
        TSceneObject *group = x.Build3D(Ctx3D(), &Root, 0, -1);
        const int slips = c.Slip2 ? 2 : 1;
        for (int i = 0; i < group->ChildCount(); ++i) {
            const bool straight = i >= slips;
            const int sleepers = CountHint(*group->Child(i), HintSleeper3D());
            if (straight && !c.StraightSleepers) {
                EXPECT_EQ(sleepers, 0) << i;
            } else {
                EXPECT_GT(sleepers, 0) << i;
            }
        }
        EXPECT_EQ(x.FirstStraight->PropFlags & TRailProp::NoSleepers, 0) << "the straights keep their own flags";
    }
}

// An accessory that follows the grade stands on the track at its place, whether it belongs to a plain
// straight or to a compound piece whose first part is that straight: both climb 20 mm over 200 mm, and the
// accessory 50 mm along them stands 5 mm up, tilted with the grade.
TEST_F(Junction3D, AnAccessoryOnAGradeStandsOnTheTrackOfAPlainOrACompoundPiece)
{
    TRailAccessory lamp;
    InitRailAccessory(lamp);
    lamp.Name = QStringLiteral("Lamp");
    lamp.Shape = asSphere;
    lamp.Enabled = 1;
    lamp.FollowPitch = 1;
    lamp.Points = {{0, -50}, {2, 0}};
    struct Case {
        const char *Name;
        std::unique_ptr<TRail> Piece;
    };
    std::vector<Case> cases;
    cases.push_back({"plain straight", RailContainerTest::Straight(H0(), 200)});
    cases.push_back({"compound piece", RailContainerTest::Turnout(H0(), J(0, 0, 0))});
    for (Case &c : cases) {
        SCOPED_TRACE(c.Name);
        THeights heights(size_t(c.Piece->JointCount()), THeight{0, spSolid});
        heights[1].Z = 20;
        c.Piece->SetHeights(heights);
        c.Piece->AddAccessoryGroup(lamp, false);
        Root.DeleteChildren();
        c.Piece->Build3D(Ctx3D(), &Root, 0, -1);
        const TSceneObject *sphere = nullptr;
        Walk(Root, [&](const TSceneObject &o) {
            if (dynamic_cast<const TSceneSphere *>(&o))
                sphere = &o;
        });
        ASSERT_NE(sphere, nullptr);
        const QVector3D at = sphere->AbsolutePosition();
        EXPECT_NEAR(at.x(), 0.5, 1e-5);
        EXPECT_NEAR(at.z(), 0, 1e-5);
        EXPECT_NEAR(at.y(), (16.5 / 4 + 1 + 5) * 0.01, 1e-5) << "on the track 5 mm up the grade";
        EXPECT_NEAR(std::abs(sphere->Parent()->PitchAngle()), std::atan(20.0 / 200) * 180 / M_PI, 1e-3);
    }
}

} // namespace Junction3DTest
