/** Tests of the 3D trees of flexible track, an easement and a ramp. */
#include "track/flex_rail.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene3d/scene_solids.h"
#include "tests/track/sample_scene_3d.h"
#include "tests/track/test_rail.h"
#include "track/curved_rail.h"
#include "track/ramp_rail.h"
#include "track/straight_rail.h"
#include "tests/track/build_context_test.h"

namespace FlexRail3DTest {

using TrackTest::J;
using Scene3DTest::H0;

/** A section whose build fails after it has seen the groups it was lent. */
class TFailingSection : public TrackTest::TTestRail {
public:
    // Reads the count before throwing, because the flexible piece takes its groups back when the
    // exception reaches it and a count read later would be 0.
    TSceneObject *Build3D(const TBuild3DContext &, TSceneObject *, uint8_t, int32_t) override
    {
        GroupsSeen = AccessoryGroupCount();
        throw std::runtime_error("build failed");
    }
    // Stays -1 until Build3D runs, so a section that was not built can be told from one that was
    // built with 0 groups.
    int32_t GroupsSeen = -1;
};

// Counts the root itself and its whole subtree; sleepers hang below the section holders, so a look
// at the root's direct children would miss them.
int CountHintDeep(const TSceneObject &root, const QString &hint)
{
    int n = root.Hint == hint ? 1 : 0;
    for (const auto &c : root.Children())
        n += CountHintDeep(*c, hint);
    return n;
}

// Resets the 3D globals on both sides of a test, so that neither an earlier test nor a later one
// shares settings with it.
class Flex3D : public ::testing::Test {
protected:
    void SetUp() override { Scene3DTest::ResetScene3DGlobals(); }
    void TearDown() override { Scene3DTest::ResetScene3DGlobals(); }

    // The sections are 100 mm, an arc of 360 × π / 6 = 188.5 mm and 50 mm. Their 338.5 mm stay
    // below the nominal 900, so nothing is cut, and an unfinished piece keeps a rest of 561.5 mm.
    std::unique_ptr<TFlexRail> Flex(bool finished)
    {
        auto flex = std::make_unique<TFlexRail>(QStringLiteral("F"), QStringLiteral("1"), H0(), J(0, 0, 0), 900, 360, false);
        flex->AddStraightSection(100);
        flex->AddCurvedSection(0, false, 360, 30);
        flex->AddStraightSection(50);
        flex->SetFinished(finished);
        return flex;
    }

    // A bed profile 40 wide and 5 high. The kind decides whether the group is lent to the
    // sections, and the red colour lets a test recognise the built solid by its material.
    static TRailAccessory Profile()
    {
        TRailAccessory rb;
        InitRailAccessory(rb);
        rb.Kind = QStringLiteral("<RB3D>");
        rb.Colour3D = QStringLiteral("CLRED");
        rb.Points = {{-20, 0}, {20, 0}, {20, 5}, {-20, 5}};
        return rb;
    }

    TSceneDummyCube Root;
};

TEST_F(Flex3D, FinishedPieceBuildsItsSectionsAndReturnsNone)
{
    auto flex = Flex(true);
    // The result is null although objects were built: they hang below Root, and there is no single
    // object to return for several sections.
    EXPECT_EQ(flex->Build3D(Ctx3D(), &Root, 0, 7), nullptr);
    // The same tree as the three sections built on their own.
    TSceneDummyCube alone;
    for (const std::unique_ptr<TRail> &s : flex->Sections)
        s->Build3D(Ctx3D(), &alone, 0, -1);
    EXPECT_EQ(Root.ChildCount(), alone.ChildCount());
    EXPECT_EQ(CountHintDeep(Root, QStringLiteral("Tie3D")), CountHintDeep(alone, QStringLiteral("Tie3D")));
    EXPECT_GT(CountHintDeep(Root, QStringLiteral("Tie3D")), 0);

    // Unfinished: no section, but supports at both joints whatever their height.
    auto open = Flex(false);
    // Both joints are still at height 0. The supports come from the fourth-from-last step's flag
    // below: the build with 1 makes them, the build with 0 leaves the tree empty.
    open->Joints[0].Support = spSolid;
    open->Joints[1].Support = spPile;
    TSceneDummyCube openRoot;
    open->Build3D(Ctx3D(), &openRoot, 1, -1);
    EXPECT_EQ(CountHintDeep(openRoot, QStringLiteral("Tie3D")), 0);
    EXPECT_GT(openRoot.ChildCount(), 0);
    TSceneDummyCube noSupports;
    open->Build3D(Ctx3D(), &noSupports, 0, -1);
    EXPECT_EQ(noSupports.ChildCount(), 0);
}

TEST_F(Flex3D, SectionObjectsReportTheFlexiblePiece)
{
    auto flex = Flex(true);
    // Starts with a stale entry: a size of 3 after the call shows that the list was replaced,
    // since appending would give 4.
    std::vector<TSceneObject *> objects{nullptr};
    flex->Build3DSections(Ctx3D(), &Root, 0, objects, 3);
    ASSERT_EQ(objects.size(), 3u);
    for (TSceneObject *o : objects) {
        ASSERT_NE(o, nullptr);
        // The pointer is compared as the tag base class and then cast back to a rail; both must
        // lead to the flexible piece and not to the section that built the object.
        EXPECT_EQ(o->TagObject, static_cast<TSceneTagObject *>(flex.get()));
        EXPECT_EQ(dynamic_cast<TRail *>(o->TagObject), flex.get());
    }
    auto open = Flex(false);
    // The list still holds the three objects of the finished piece, so the nulls expected below
    // must have been written by this call.
    open->Build3DSections(Ctx3D(), &Root, 0, objects, 3);
    EXPECT_EQ(objects, (std::vector<TSceneObject *>{nullptr, nullptr, nullptr}));
}

TEST_F(Flex3D, SectionsBuildThePieceProfileAndGiveItBack)
{
    auto flex = Flex(true);
    flex->AddAccessoryGroup(Profile(), false);
    flex->Build3D(Ctx3D(), &Root, 0, -1);
    // Every section built the red profile instead of the ballast.
    int red = 0;
    // The solids lie two levels down: Root holds the section holders, and these hold the parts.
    for (const auto &c : Root.Children())
        for (const auto &part : c->Children())
            if (part->Kind() == TSceneKind::ExtrusionSolid &&
                static_cast<const TSceneSolid &>(*part).Mat().Front.Diffuse == QVector4D(1, 0, 0, 1))
                ++red;
    EXPECT_EQ(red, 2); // the two straights; the curve holds its bed in its own solid
    EXPECT_EQ(flex->AccessoryGroupCount(), 1);
    for (const std::unique_ptr<TRail> &s : flex->Sections)
        EXPECT_EQ(s->AccessoryGroupCount(), 0);

    // A group that is no marker stays with the piece.
    auto plain = Flex(true);
    // Same shape and colour as the lent profile; the kind alone makes the difference, so the
    // failing section must see 0 groups.
    TRailAccessory sign = Profile();
    sign.Kind = QStringLiteral("Sign");
    plain->AddAccessoryGroup(sign, false);
    auto failing = std::make_unique<TFailingSection>();
    TFailingSection *probe = failing.get();
    // Pushed straight into Sections, behind the three real ones, so the build fails after those
    // have already had their turn.
    plain->Sections.push_back(std::move(failing));
    TSceneDummyCube other;
    EXPECT_THROW(plain->Build3D(Ctx3D(), &other, 0, -1), std::runtime_error);
    EXPECT_EQ(probe->GroupsSeen, 0);

    // A failing build hands the lent groups back.
    auto lender = Flex(true);
    lender->AddAccessoryGroup(Profile(), false);
    failing = std::make_unique<TFailingSection>();
    probe = failing.get();
    lender->Sections.push_back(std::move(failing));
    EXPECT_THROW(lender->Build3D(Ctx3D(), &other, 0, -1), std::runtime_error);
    EXPECT_EQ(probe->GroupsSeen, 1);
    // The group must have moved back rather than been copied: the section ends with none and the
    // lender with its one.
    EXPECT_EQ(probe->AccessoryGroupCount(), 0);
    ASSERT_EQ(lender->AccessoryGroupCount(), 1);
    EXPECT_EQ(lender->GetAccessoryGroup(0).front().Kind, QStringLiteral("<RB3D>"));
}

TEST_F(Flex3D, PortalsWhereTheTunnelEnds)
{
    auto flex = Flex(true);
    flex->SetBridgeTunnel(1);
    // A plain rail that carries on from joint 1 without a tunnel. It is linked in both directions,
    // and joint 0 of the piece stays without a neighbour.
    TrackTest::TTestRail outside(100, flex->Joints[1].X, flex->Joints[1].Y, NormalizeAngle(flex->Joints[1].Direction));
    outside.Joints[0].Neighbour = flex.get();
    flex->Joints[1].Neighbour = &outside;
    flex->Build3D(Ctx3D(), &Root, 0, -1);
    int portals = 0;
    for (const auto &c : Root.Children())
        if (c->Hint == QLatin1String("Tnl3D"))
            ++portals;
    EXPECT_EQ(portals, 1);
}

TEST_F(Flex3D, EasementSleepersRunEvenlyOverItsSections)
{
    TFlexRail easement(QString(), QString(), H0(), J(0, 0, 0), 900, 360, false);
    for (int i = 0; i < 5; ++i)
        easement.AddStraightSection(21);
    easement.SetFinished(true);
    // Set after the sections are laid, because the sleeper spacing is worked out over the length
    // of them all, here 5 × 21 = 105 mm.
    easement.SetPropFlags(TRailProp::Easement);
    easement.Build3D(Ctx3D(), &Root, 0, -1);
    ASSERT_EQ(Root.ChildCount(), 5);
    std::vector<double> xs;
    // The piece runs along the scene's x axis, and a sleeper's place along its section is the z
    // within the holder. Adding the two works because the piece is straight with heading 0.
    for (const auto &holder : Root.Children())
        for (const auto &c : holder->Children())
            if (c->Hint == QLatin1String("Tie3D"))
                xs.push_back(holder->Position.x() + c->Position.z());
    ASSERT_EQ(xs.size(), 8u);
    // Sorted so that neighbouring entries are neighbouring sleepers. Eight of them leave seven
    // gaps over 92 mm, and 0.01 turns mm into scene units.
    std::sort(xs.begin(), xs.end());
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i] - xs[i - 1], 92.0 / 7 * 0.01, 1e-5) << i;
}

TEST_F(Flex3D, RampSectionsClimbByTheirRises)
{
    TRampRail ramp(QStringLiteral("R"), QStringLiteral("1"), H0(), J(0, 0, 0), false);
    for (double rise : {2, 4, 6, 8, 10, 8, 6, 4, 2})
        ramp.AddStraightRampSection(25, rise);
    ramp.SetFinished(true);
    ramp.Build3D(Ctx3D(), &Root, 0, -1);
    ASSERT_EQ(Root.ChildCount(), 9);
    // Running sums of the rises, with one entry more than there are sections: section i climbs
    // from ends[i] to ends[i + 1], and the last entry is the total of 50.
    const double ends[] = {0, 2, 6, 12, 20, 30, 38, 44, 48, 50};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const TSceneObject &holder = *Root.Children()[size_t(i)];
        // Holders sit at the middle height of their section (above the bed) and tilt with its grade.
        const double mid = (ends[i] + ends[i + 1]) / 2 * 0.01;
        // The first section climbs from 0 to 2, so its middle is at 1 mm or 0.01 units; taking
        // that off leaves the level of the bed. Section 4, from 20 to 30, must then sit 0.25 above
        // it.
        const double base = Root.Children()[0]->Position.y() - 0.01;
        EXPECT_NEAR(holder.Position.y() - base, mid, 1e-5);
    }
}

} // namespace FlexRail3DTest
