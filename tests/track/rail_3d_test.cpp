/** Tests of the straight and curved 3D builders on the scene tree. */
#include "track/rail_3d.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "platform/scene3d/scene_solids.h"
#include "platform/scene3d/scene_tree.h"
#include "tests/track/sample_scene_3d.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"
#include "tests/track/build_context_test.h"

namespace Rail3DTest {

using namespace Scene3DTest;

// Looks at direct children only and compares the hint exactly. With the default, only parts
// without a hint count, which keeps sleepers, separators and other hinted parts out of the cube
// and extrusion totals.
int CountKind(const TSceneObject &root, TSceneKind kind, const QString &hint = QString())
{
    int n = 0;
    for (const auto &c : root.Children())
        if (c->Kind() == kind && c->Hint == hint)
            ++n;
    return n;
}

// Counts direct children of any kind, for parts that are known by their hint rather than by their
// shape.
int CountHint(const TSceneObject &root, const QString &hint)
{
    int n = 0;
    for (const auto &c : root.Children())
        if (c->Hint == hint)
            ++n;
    return n;
}

// The builders read and write globals such as SleeperCount3D and the material libraries, so the
// reset runs on both sides of each test.
class Rail3D : public ::testing::Test {
protected:
    void SetUp() override { ResetScene3DGlobals(); }
    void TearDown() override { ResetScene3DGlobals(); }

    std::unique_ptr<TStraightRail> Straight(double length, const TJunctionPoint &start = J(0, 0, 0))
    {
        return std::make_unique<TStraightRail>(QStringLiteral("S"), QStringLiteral("1"), H0(), start, length, false);
    }
    std::unique_ptr<TCurvedRail> Curve(double angle, uint8_t hand, const TJunctionPoint &start = J(0, 0, 0),
                                       double radius = 360)
    {
        return std::make_unique<TCurvedRail>(QStringLiteral("C"), QStringLiteral("2"), H0(), start, radius, angle, hand, false);
    }

    // Owns what is built under it until the test ends, so returned holders stay valid. Pieces
    // built one after another pile up here; the loops that need a clean tree use a local root
    // instead.
    TSceneDummyCube Root;
};

// ---- straight -----------------------------------------------------------------------------------

TEST_F(Rail3D, LevelStraightHasItsPartsUnderOneHolder)
{
    auto s = Straight(100, J(10, 20, 30));
    TSceneObject *holder = s->Build3D(Ctx3D(), &Root, 1, -1);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(Root.ChildCount(), 1); // level at height 0: no supports, no portals
    EXPECT_EQ(holder->Kind(), TSceneKind::DummyCube);
    EXPECT_EQ(CountKind(*holder, TSceneKind::ExtrusionSolid), 1);       // ballast
    EXPECT_EQ(CountKind(*holder, TSceneKind::Cube), 4 + 1);              // rails and end marker
    EXPECT_EQ(CountHint(*holder, QStringLiteral("Sep3D")), 2);
    EXPECT_EQ(CountHint(*holder, QStringLiteral("Tie3D")), 8);          // round(100 / 13)
    EXPECT_EQ(SleeperCount3D, 8);
    ASSERT_EQ(CountHint(*holder, QStringLiteral("R3D")), 1);
    for (const auto &c : holder->Children()) {
        if (c->Hint == QLatin1String("R3D")) {
            EXPECT_FALSE(c->Visible);
            EXPECT_EQ(c->Tag, -1);
        }
    }
    // The end marker is the last child and has no Parts set. The cast relies on that child being a
    // cube, so appending another kind of part after it would break this check.
    EXPECT_EQ(static_cast<TSceneCube *>(holder->Children().back().get())->Parts, 0);
    const double pg = 16.5;
    // Scene units are hundredths of a millimetre value: the base height 16.5 / 4 + 1 = 5.125 mm
    // becomes 0.05125. The start height is 0 here, so nothing is added to it.
    EXPECT_NEAR(holder->Position.y(), (pg / 4 + 1) * 0.01, 1e-6);
    // The holder sits at the middle of the piece, 50 mm along direction 30. That gives x = 10 +
    // 43.3 = 53.3 mm, or 0.533, and plan y = 20 + 25 = 45 mm, which becomes scene z = 0.45.
    EXPECT_NEAR(holder->Position.x(), (10 + std::cos(M_PI / 6) * 50) * 0.01, 1e-6);
    EXPECT_NEAR(holder->Position.z(), (20 + std::sin(M_PI / 6) * 50) * 0.01, 1e-6);
    // The piece runs along the holder's own z axis, so a plan direction of 30 degrees needs a turn
    // of 90 - 30 = 60.
    EXPECT_FLOAT_EQ(holder->TurnAngle(), 60);
    EXPECT_FLOAT_EQ(holder->PitchAngle(), 0);
    EXPECT_FLOAT_EQ(holder->Scale.z(), 1);
}

TEST_F(Rail3D, GradeTiltsAndStretchesTheHolder)
{
    // The pitch is the arc tangent of rise over plan length: atan(10 / 100) = 5.7106 degrees,
    // negative when the piece falls. Equal heights give no pitch, however high the piece lies.
    const struct {
        double Z0, Z1, Pitch;
    } cases[] = {{0, 10, 5.7106}, {10, 0, -5.7106}, {20, 20, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Z0 << " -> " << c.Z1);
        TSceneDummyCube root;
        auto s = Straight(100);
        s->Joints[0].Z = c.Z0;
        s->Joints[1].Z = c.Z1;
        TSceneObject *holder = s->Build3D(Ctx3D(), &root, 0, -1);
        EXPECT_NEAR(holder->PitchAngle(), c.Pitch, 1e-3);
        // The length of 100 mm is measured in the plan, so a tilted holder has to be stretched to
        // the slope length, sqrt(100² + 10²) / 100 = 1.00499, to reach both joints.
        EXPECT_NEAR(holder->Scale.z(), c.Z0 == c.Z1 ? 1.0 : std::sqrt(10100.0) / 100, 1e-6);
        // The centre lies at the mean of the joint heights: for 0 to 10 that is 5.125 + 5 = 10.125
        // mm, or 0.10125.
        EXPECT_NEAR(holder->Position.y(), (16.5 / 4 + 1 + (c.Z0 + c.Z1) / 2) * 0.01, 1e-6);
        // The rail bottom reaches both joints at their heights.
        TMeshData mesh;
        for (const auto &child : holder->Children())
            if (child->Material() && child->Material()->Front.Diffuse == TRail3DColours::Copper) {
                TMeshData one;
                child->BuildMesh(one);
                // BuildMesh gives points in the child's own space. The absolute matrix adds the
                // holder's tilt, stretch and position, without which the bounds could not be
                // compared with joint heights.
                mesh.Append(one, child->AbsoluteMatrix());
            }
        const TSceneBounds b = mesh.Bounds();
        EXPECT_NEAR(b.Min.y(), (std::min(c.Z0, c.Z1) + 16.5 / 4 + 1) * 0.01, 1e-4);
    }
}

TEST_F(Rail3D, PropertyFlagsLeaveOutTheirParts)
{
    // The piece is the same in each row, so the plain row is the baseline for the others. A centre
    // rail adds two cubes, 5 + 2 = 7, but only one with BCR. A sleeper option of -1 has the same
    // effect on the counts as the NoSleepers flag.
    const struct {
        const char *Name;
        uint16_t Flags;
        uint8_t CenterRail;
        float SleeperOption;
        int Extrusions, Separators, Sleepers, Cubes; // Cubes: rails, centre rail and end marker
    } cases[] = {
        {"plain", 0, 0, 0, 1, 2, 8, 5},
        {"[-RB]", TRailProp::NoRoadbed, 0, 0, 0, 2, 8, 5},
        {"[FE]", TRailProp::Easement, 0, 0, 1, 0, 8, 5},
        {"[-TS]", TRailProp::NoSleepers, 0, 0, 1, 2, 0, 5},
        {"hidden sleepers", 0, 0, -1, 1, 2, 0, 5},
        {"centre rail", 0, 1, 0, 1, 2, 8, 7},
        {"[BCR] centre rail", TRailProp::BCR, 1, 0, 1, 2, 8, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TSceneDummyCube root;
        auto s = Straight(100);
        // Assigned after construction, which works because Build3D reads the flags and metrics
        // when it is called.
        s->PropFlags = c.Flags;
        s->Metrics.HasCenterRail = c.CenterRail;
        s->Metrics.SleeperOption = c.SleeperOption;
        TSceneObject *holder = s->Build3D(Ctx3D(), &root, 1, 3);
        EXPECT_EQ(CountKind(*holder, TSceneKind::ExtrusionSolid), c.Extrusions);
        EXPECT_EQ(CountHint(*holder, QStringLiteral("Sep3D")), c.Separators);
        EXPECT_EQ(CountHint(*holder, QStringLiteral("Tie3D")), c.Sleepers);
        EXPECT_EQ(CountKind(*holder, TSceneKind::Cube), c.Cubes);
    }
}

// The settings hide these parts but do not leave them out: children found with these hints must
// carry Visible = false, unlike the property flags, which remove them from the tree.
TEST_F(Rail3D, SettingsHideSeparatorsAndSleepers)
{
    Settings.ShowSeparators3D = false;
    Settings.ShowSleepers3D = false;
    auto s = Straight(100);
    TSceneObject *holder = s->Build3D(Ctx3D(), &Root, 1, -1);
    for (const auto &c : holder->Children()) {
        if (c->Hint == QLatin1String("Sep3D") || c->Hint == QLatin1String("Tie3D")) {
            EXPECT_FALSE(c->Visible);
        }
    }
}

TEST_F(Rail3D, BridgeGetsCustomProfileAndDefaultDeck)
{
    auto s = Straight(100);
    s->SetBridgeTunnel(2);
    TRailAccessory rb;
    InitRailAccessory(rb);
    rb.Kind = QStringLiteral("<RB3D>");
    rb.Colour3D = QStringLiteral("CLRED");
    rb.Points = {{-20, 0}, {20, 0}, {20, 5}, {-20, 5}};
    s->AddAccessoryGroup(rb, false);
    // A copy of the same profile under the 2D kind. It must not become a third extrusion, which
    // the count of two beds below checks.
    TRailAccessory flat = rb;
    flat.Kind = QStringLiteral("<RB2D>");
    s->AppendAccessory(flat, false);
    TSceneObject *holder = s->Build3D(Ctx3D(), &Root, 0, -1);
    // Borrowed pointers: the holder keeps ownership, and the order is the order of building,
    // custom profile first and default deck second.
    std::vector<const TSceneExtrusionSolid *> beds;
    for (const auto &c : holder->Children())
        if (c->Kind() == TSceneKind::ExtrusionSolid)
            beds.push_back(static_cast<const TSceneExtrusionSolid *>(c.get()));
    ASSERT_EQ(beds.size(), 2u);
    EXPECT_EQ(beds[0]->Contours[0].size(), 4u);
    // The third profile point {20, 5} is scaled by 0.01 and its y is negated, giving -0.05.
    EXPECT_NEAR(beds[0]->Contours[0][2].y(), -0.05, 1e-9); // (point X, −point Y)
    EXPECT_EQ(beds[0]->Mat().Front.Diffuse, QVector4D(1, 0, 0, 1));
    EXPECT_NEAR(beds[1]->Contours[0][1].x(), 0.30, 1e-6); // the deck is as wide as the sleepers
    EXPECT_EQ(beds[1]->Mat().Front.Diffuse, TRail3DColours::Grey70);
    EXPECT_FLOAT_EQ(beds[1]->RollAngle(), 180);
    // Sleepers of a bridge are grey.
    for (const auto &c : holder->Children()) {
        if (c->Hint == QLatin1String("Tie3D")) {
            EXPECT_EQ(c->Material()->Front.Diffuse, TRail3DColours::BridgeSleeper);
        }
    }
}

TEST_F(Rail3D, RoadbedMaterialsComeFromTheViewerLibraries)
{
    // The N material is added first, so an H0 piece that merely took the first gravel entry would
    // fail the name check below.
    GLWorkMat.AddMaterial(QStringLiteral("Gravel_Light_Grey_N"))->Tag = 16000;
    GLWorkMat.AddMaterial(QStringLiteral("Gravel_Light_Grey_H0"))->Tag = 8700;
    GLMatLib.AddMaterial(QStringLiteral("Cork"));
    auto plain = Straight(100);
    TSceneObject *holder = plain->Build3D(Ctx3D(), &Root, 0, -1);
    // Relies on the roadbed being the holder's first child; building another part before it would
    // make this cast wrong.
    const auto *bed = static_cast<const TSceneSolid *>(holder->Child(0));
    EXPECT_EQ(bed->Mat().MaterialLibrary, &GLWorkMat);
    EXPECT_EQ(bed->Mat().LibMaterialName, QStringLiteral("Gravel_Light_Grey_H0"));

    auto cork = Straight(100);
    TRailAccessory rb;
    InitRailAccessory(rb);
    rb.Kind = QStringLiteral("<RB3D>");
    rb.Points = {{-20, 0}, {20, 0}, {20, 5}};
    // The leading $ sends the lookup to GLMatLib and is not part of the name there, as the entry
    // was added as plain Cork. The null check below confirms that the name resolves to a real
    // entry.
    rb.Texture.Name = QStringLiteral("$Cork");
    cork->AddAccessoryGroup(rb, false);
    holder = cork->Build3D(Ctx3D(), &Root, 0, -1);
    bed = static_cast<const TSceneSolid *>(holder->Child(0));
    EXPECT_EQ(bed->Mat().MaterialLibrary, &GLMatLib);
    EXPECT_NE(bed->Mat().LibMaterial(), nullptr);
}

TEST_F(Rail3D, TunnelTubeOnlyWhileTrainsRun)
{
    // Both pieces are tunnels in both rounds, so the running state in the context alone decides
    // whether the tube is built.
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        TSceneDummyCube root;
        auto s = Straight(100);
        s->SetBridgeTunnel(1);
        auto c = Curve(30, 1);
        c->SetBridgeTunnel(1);
        EXPECT_EQ(CountHint(*s->Build3D(Ctx3D(running), &root, 0, -1), QStringLiteral("Tnl3D")), running ? 1 : 0);
        EXPECT_EQ(CountHint(*c->Build3D(Ctx3D(running), &root, 0, -1), QStringLiteral("Tnl3D")), running ? 1 : 0);
    }
}

// The tube of a curve is the straight's cross-section swept about the centre: the same points in the
// same order round the tube, closed, so that its wall has no gap.
TEST_F(Rail3D, TunnelTubeHasOneClosedCrossSectionOnStraightAndCurve)
{
    // Returns the first child with the tunnel hint, or null when there is none, so callers assert
    // before using it. The object stays owned by the holder.
    auto tubeOf = [](const TSceneObject &holder) -> const TSceneObject * {
        for (const auto &c : holder.Children())
            if (c->Hint == QLatin1String("Tnl3D"))
                return c.get();
        return nullptr;
    };
    auto s = Straight(100);
    s->SetBridgeTunnel(1);
    const auto *straightTube = static_cast<const TSceneExtrusionSolid *>(tubeOf(*s->Build3D(Ctx3D(true), &Root, 0, -1)));
    ASSERT_NE(straightTube, nullptr);
    // A reference into the tube under Root, which outlives the loop; the curves below go under a
    // root of their own.
    const TContour2D &section = straightTube->Contours.at(0);
    ASSERT_GE(section.size(), 3u);

    for (uint8_t hand : {0, 1}) {
        SCOPED_TRACE(int(hand));
        TSceneDummyCube root;
        auto c = Curve(30, hand);
        c->SetBridgeTunnel(1);
        const auto *tube = static_cast<const TSceneRevolutionSolid *>(tubeOf(*c->Build3D(Ctx3D(true), &root, 0, -1)));
        ASSERT_NE(tube, nullptr);
        const std::vector<QPointF> &nodes = tube->Nodes;
        // One node more than the straight's section has points, because the curve repeats its
        // first node to close the round.
        ASSERT_EQ(nodes.size(), section.size() + 1);
        EXPECT_EQ(nodes.front(), nodes.back());
        // Find where the curve's round starts on the straight's and walk both together.
        const double r = 3.6; // 360 mm
        // Starts at section.size() as the mark for not found, which the assertion after the search
        // catches. The curve's nodes are measured from its centre, so the radius of 360 mm, 3.6 in
        // scene units, is taken off x before comparing.
        size_t start = section.size();
        for (size_t i = 0; i < section.size(); ++i)
            if (std::abs(section[i].x() - (nodes[0].x() - r)) < 1e-9 && std::abs(section[i].y() - nodes[0].y()) < 1e-9)
                start = i;
        ASSERT_LT(start, section.size());
        for (size_t k = 0; k < nodes.size(); ++k) {
            // The modulo wraps the walk round the section. At the last k it is back at the start
            // point, so the closing node is checked as well. A reversed order of points would
            // fail.
            const QPointF &p = section[(start + k) % section.size()];
            EXPECT_NEAR(nodes[k].x() - r, p.x(), 1e-9) << k;
            EXPECT_NEAR(nodes[k].y(), p.y(), 1e-9) << k;
        }
    }
}

TEST_F(Rail3D, SleeperCountsAndPositions)
{
    // Shorter than 1.3 sleeper depths: none; round(L / 13) = 1: one in the middle.
    auto tiny = Straight(6);
    TSceneObject *holder = tiny->Build3D(Ctx3D(), &Root, 0, -1);
    EXPECT_EQ(CountHint(*holder, QStringLiteral("Tie3D")), 0);
    // 10 / 13 = 0.77 rounds to one sleeper, whose z of 0 is the middle because the holder's origin
    // lies there.
    auto one = Straight(10);
    holder = one->Build3D(Ctx3D(), &Root, 0, -1);
    ASSERT_EQ(CountHint(*holder, QStringLiteral("Tie3D")), 1);
    for (const auto &c : holder->Children()) {
        if (c->Hint == QLatin1String("Tie3D")) {
            EXPECT_FLOAT_EQ(c->Position.z(), 0);
        }
    }
    // A layout of three sleepers 4 mm from joint 0, 10 mm apart.
    auto laid = Straight(100);
    // The values are the count, the distance of the first sleeper from joint 0 and the spacing.
    laid->SleeperLayout = {3, 4, 10};
    holder = laid->Build3D(Ctx3D(), &Root, 0, -1);
    std::vector<float> z;
    for (const auto &c : holder->Children())
        if (c->Hint == QLatin1String("Tie3D"))
            z.push_back(c->Position.z());
    ASSERT_EQ(z.size(), 3u);
    // Positions count from the middle at 50 mm: the first sleeper is at 4 - 50 = -46 mm, or -0.46,
    // and the third at 4 + 20 - 50 = -26 mm, or -0.26.
    EXPECT_NEAR(z[0], -0.46, 1e-6);
    EXPECT_NEAR(z[2], -0.26, 1e-6);
    // An absurd layout count is held.
    auto absurd = Straight(100);
    // 1e12 is beyond the range of a 32-bit int, so the count has to be limited before it drives a
    // loop or is converted.
    absurd->SleeperLayout = {1e12f, 0, 1};
    absurd->Build3D(Ctx3D(), &Root, 0, -1);
    // The bound leaves room for the sleepers of the pieces built earlier in this test, on top of
    // the limit for one piece.
    EXPECT_LE(SleeperCount3D, 1 + 1 + 3 + MaxSleepers3D);
}

TEST_F(Rail3D, SleeperColourFromAccessoryIsResolvedOnce)
{
    for (bool curved : {false, true}) {
        SCOPED_TRACE(curved);
        std::unique_ptr<TRail> piece;
        if (curved)
            piece = Curve(30, 0);
        else
            piece = Straight(100);
        TRailAccessory cs;
        InitRailAccessory(cs);
        cs.Kind = QStringLiteral("<CSLP>");
        cs.Fixed = 1;
        // The colour is given as text with FillColour left at -1. Build3D must look the name up
        // and store the result in the piece's own accessory, which is read back below.
        cs.FillColourText = QStringLiteral("CLBLUE");
        cs.FillColour = -1;
        piece->AddAccessoryGroup(cs, false);
        TSceneObject *holder = piece->Build3D(Ctx3D(), &Root, 0, -1);
        EXPECT_EQ(piece->GetAccessoryGroup(0).front().FillColour, clBlue);
        int blue = 0;
        for (const auto &c : holder->Children())
            if (c->Hint == QLatin1String("Tie3D")) {
                EXPECT_EQ(c->Material()->Front.Diffuse, QVector4D(0, 0, 1, 1));
                ++blue;
            }
        // Without this the loop would also pass for a piece that got no sleepers.
        EXPECT_GT(blue, 0);
    }
}

// ---- curve --------------------------------------------------------------------------------------

TEST_F(Rail3D, TinyCurveBuildsNothing)
{
    // At radius 360 this sweep is an arc of about 0.003 mm. Build3D then returns null and adds
    // nothing to the parent, so a caller has to allow for a null result.
    auto c = Curve(0.0005, 1);
    EXPECT_EQ(c->Build3D(Ctx3D(), &Root, 1, -1), nullptr);
    EXPECT_EQ(Root.ChildCount(), 0);
}

TEST_F(Rail3D, CurveSlicesFollowSweepAndGrade)
{
    // Both hands of the graded curve expect the same slice count, so the hand may change only the
    // sign of the climb, not the division.
    const struct {
        double Angle, Z1;
        uint8_t Hand;
        int Slices;
    } cases[] = {{30, 0, 1, 512}, {0.5, 0, 0, 720}, {31.830988618379067, 10, 1, 25600}, {31.830988618379067, 10, 0, 25600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Angle << " hand " << int(c.Hand));
        TSceneDummyCube root;
        auto piece = Curve(c.Angle, c.Hand); // 31.83° of radius 360 is 200 mm long
        piece->Joints[1].Z = c.Z1;
        // A curve's top object is itself a revolution solid, where a straight has a dummy cube,
        // which is why this cast holds.
        auto *solid = static_cast<TSceneRevolutionSolid *>(piece->Build3D(Ctx3D(), &root, 0, -1));
        ASSERT_NE(solid, nullptr);
        EXPECT_EQ(solid->Slices(), c.Slices);
        int swept = 0;
        for (const auto &child : solid->Children()) {
            if (child->Kind() != TSceneKind::RevolutionSolid)
                continue;
            ++swept;
            const auto *r = static_cast<const TSceneRevolutionSolid *>(child.get());
            EXPECT_EQ(r->Slices(), c.Slices);
            // The climb is given per full turn, so the rise over the sweep is scaled up: 360 /
            // 31.831 × 10 mm × 0.01 = 1.131. Hand 0 takes it with the opposite sign, and a level
            // curve gives 0.
            const double perTurn = 360 / c.Angle * c.Z1 * 0.01;
            EXPECT_NEAR(r->YOffsetPerTurn, c.Hand == 1 ? perTurn : -perTurn, 1e-4);
            // The mesh follows the chord tolerance, not the slice count.
            EXPECT_LT(r->SegmentCount(), 400);
        }
        EXPECT_EQ(swept, 6); // roadbed, four rail solids, route mark
        EXPECT_EQ(CountHint(*solid, QStringLiteral("Sep3D")), 2);
        EXPECT_EQ(static_cast<TSceneCube *>(solid->Children().back().get())->Parts, 0);
    }
}

// The rails of a straight and of the curve that follows it meet at the shared joint: the bounds of
// the rail vertices lying in the joint's cross plane agree within 0.01 mm.
TEST_F(Rail3D, StraightAndFollowingCurveMeetAtTheJoint)
{
    const struct {
        uint8_t Hand;
        double Rise; // of the straight and again of the curve, mm
    } cases[] = {{0, 0}, {1, 0}, {0, 10}, {1, 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "hand " << int(c.Hand) << " rise " << c.Rise);
        TSceneDummyCube root;
        auto s = Straight(100, J(0, 0, 0, 5));
        s->Joints[1].Z = 5 + c.Rise;
        // Copied only after the height was set, so the curve starts from the raised joint. With a
        // rise of 10 the joints lie at 5, 15 and 25 mm.
        TJunctionPoint next = s->Joints[1];
        auto curve = Curve(40, c.Hand, next);
        curve->Joints[1].Z = 5 + 2 * c.Rise;
        TSceneObject *a = s->Build3D(Ctx3D(), &root, 0, -1);
        TSceneObject *b = curve->Build3D(Ctx3D(), &root, 0, -1);
        auto railEnds = [](const TSceneObject &holder) {
            TSceneBounds bounds;
            for (const auto &child : holder.Children()) {
                const TSceneObjectMaterial *m = child->Material();
                // Both rail materials are needed, since the comparison covers the rails from
                // bottom to top. Children without a material are skipped before their colour is
                // read.
                if (!m || (m->Front.Diffuse != TRail3DColours::Copper && m->Front.Diffuse != TRail3DColours::Silver))
                    continue;
                TMeshData mesh;
                child->BuildMesh(mesh);
                TMeshData absolute;
                absolute.Append(mesh, child->AbsoluteMatrix());
                // The joint's x of 100 mm is 1.0 in the scene, and the window of 0.004 takes in
                // points up to 0.4 mm on either side of it.
                for (const QVector3D &p : absolute.Positions)
                    if (std::abs(p.x() - 1.0f) < 0.004f) // the joint lies at x = 100 mm
                        bounds.Include(p);
            }
            return bounds;
        };
        const TSceneBounds ea = railEnds(*a), eb = railEnds(*b);
        // Bounds that took in no point are not valid, and comparing them would say nothing about
        // the joint.
        ASSERT_TRUE(ea.Valid && eb.Valid);
        constexpr float Tol = 0.0001f; // 0.01 mm
        EXPECT_NEAR(ea.Min.y(), eb.Min.y(), Tol);
        EXPECT_NEAR(ea.Min.z(), eb.Min.z(), Tol);
        EXPECT_NEAR(ea.Max.z(), eb.Max.z(), Tol);
        if (c.Rise == 0) { // on a grade the straight's end faces lean with the slope
            EXPECT_NEAR(ea.Max.y(), eb.Max.y(), Tol);
            EXPECT_NEAR(ea.Min.x(), eb.Min.x(), Tol);
            EXPECT_NEAR(ea.Max.x(), eb.Max.x(), Tol);
        }
    }
}

TEST_F(Rail3D, CurveSleepersLieOnTheArcAtTheirHeights)
{
    auto c = Curve(30, 1, J(0, 0, 0, 0));
    c->Joints[1].Z = 12;
    TSceneObject *solid = c->Build3D(Ctx3D(), &Root, 0, -1);
    // The arc is 360 × π / 6 = 188.5 mm, and 188.5 / 13 = 14.4997 rounds to 14. The value is just
    // under a half, so a slight change of radius or spacing can shift the count.
    const int n = int(std::nearbyint(360 * M_PI / 6 / 13));
    ASSERT_EQ(CountHint(*solid, QStringLiteral("Tie3D")), n);
    float lastY = -1e9f;
    for (const auto &child : solid->Children()) {
        if (child->Hint != QLatin1String("Tie3D"))
            continue;
        const QVector3D p = child->AbsolutePosition();
        // The distance from the curve's centre in the ground plane must be the radius, 3.6 units,
        // with plan y again taken as scene z.
        EXPECT_NEAR(std::hypot(p.x() - c->CenterX * 0.01, p.z() - c->CenterY * 0.01), 3.6, 1e-4);
        // Also fixes the order: sleepers are added from joint 0 towards the higher joint 1, so
        // each lies above the one before.
        EXPECT_GT(p.y(), lastY);
        lastY = p.y();
        EXPECT_NE(child->PitchAngle(), 0);
    }
    // The last sleeper sits half a step below joint 1's height (plus the piece's base).
    EXPECT_NEAR(lastY, (16.5 / 4 + 12 - 12.0 / n / 2 + 1) * 0.01, 1e-4);
}

} // namespace Rail3DTest
