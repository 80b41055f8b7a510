// Tests of the turntable: where its position joints, centre and bridge lie, the route matrix with its
// opposite positions (even and odd counts), turning the bridge with wrapping, walks across the bridge
// driven by the past-the-end answers alone, closed positions, start-joint changes that carry the links
// along, copies of a table anchored at another position, its definition line, its drawing and its 3D
// build with the turning bridge.
#include "switchwork/turntable_rail.h"

#include <cmath>
#include <functional>
#include <memory>

#include "foundation/settings_rec.h"
#include "platform/scene3d/scene_object.h"
#include "platform/scene3d/scene_shapes.h"
#include "tests/switchwork/junction_test_support.h"
#include "tests/track/draw_test_support.h"
#include "tests/track/build_context_test.h"
#include "tests/track/sample_scene_3d.h"
#include "track/rail_draw_common.h"
#include "track/straight_rail.h"

namespace TurntableRailTest {

using namespace JunctionTest;

constexpr double BridgeLength = 300;
constexpr double PitDiameter = 340;

std::unique_ptr<TTurntableRail> Table(const TJunctionPoint &at, int32_t positions, bool rim,
                                      const TIntArray &closed = {})
{
    return std::make_unique<TTurntableRail>(QStringLiteral("Drehscheibe"), QStringLiteral("7286"), H0(), at,
                                            BridgeLength, PitDiameter, 10, positions, closed, rim, false);
}

/** Returns the position whose joint lies at the point, −1 when none. */
int32_t PositionAt(const TTurntableRail &t, const TCoord &p)
{
    return JointIndexAt(t, p);
}

class TurntableRailTest : public TJunctionFixture {};

TEST_F(TurntableRailTest, PositionsLieEvenlyRoundTheCentreOnTheRimOrAtTheBridgeEnds)
{
    struct Case {
        int32_t Positions;
        bool Rim;
        double Heading;
    };
    for (const Case &c : {Case{24, true, 0}, Case{24, false, 0}, Case{5, true, 123.5}, Case{3, false, 301}}) {
        SCOPED_TRACE(testing::Message() << c.Positions << " positions, rim " << c.Rim << ", heading " << c.Heading);
        const TCoord start{40, -25};
        const auto t = Table(J(start.X, start.Y, c.Heading), c.Positions, c.Rim);
        const double r = c.Rim ? PitDiameter / 2 : BridgeLength / 2;
        const TCoord centre = Ahead(start, c.Heading, r);
        EXPECT_NEAR(Distance(t->GetCenter(), centre), 0, 1e-9);
        ASSERT_EQ(t->JointCount(), c.Positions);
        for (int32_t i = 0; i < c.Positions; ++i) {
            const double out = c.Heading + 180 + i * 360.0 / c.Positions;
            ExpectJointAt(t->Joints[size_t(i)], {Ahead(centre, out, r), out}, 1e-9);
            EXPECT_EQ(t->Joints[size_t(i)].Owner, t.get());
            EXPECT_EQ(t->Joints[size_t(i)].Neighbour, nullptr);
        }
        // The bridge is centred in the pit, running from position 0 across, and marked as a bridge.
        ExpectJointAt(t->Bridge->Joints[0], {Ahead(centre, c.Heading + 180, BridgeLength / 2), c.Heading + 180}, 1e-9);
        ExpectJointAt(t->Bridge->Joints[1], {Ahead(centre, c.Heading, BridgeLength / 2), c.Heading}, 1e-9);
        EXPECT_EQ(t->Bridge->Joints[0].Structure, 2);
        EXPECT_EQ(t->Bridge->Joints[1].Structure, 2);
        EXPECT_EQ(t->Bridge->Name, QStringLiteral("Drehscheibe"));
        EXPECT_EQ(t->Bridge->PartNumber, QStringLiteral("7286"));
        EXPECT_DOUBLE_EQ(t->GetLength(), BridgeLength);
        EXPECT_DOUBLE_EQ(t->RouteLength(0), c.Rim ? PitDiameter : BridgeLength);
        EXPECT_EQ(t->ActiveRoute, 0);
    }
}

TEST_F(TurntableRailTest, RouteMatrixOfEvenAndOddCounts)
{
    struct Case {
        int32_t Positions;
        int32_t Active;
        int32_t Opposite;
    };
    const Case cases[] = {{24, 20, 8}, {24, 0, 12}, {24, 12, 0}, {24, 23, 11}, {5, 3, 1}, {5, 0, 2},
                          {5, 2, 4},   {5, 4, 2},  {2, 1, 0},   {1, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Positions << " positions, bridge at " << c.Active);
        const auto t = Table(J(0, 0, 0), c.Positions, true);
        t->SetRoute(c.Active);
        ASSERT_EQ(t->ActiveRoute, c.Active);
        EXPECT_EQ(t->OppositeOf(c.Active), c.Opposite);
        for (int32_t j = 0; j < c.Positions; ++j) {
            SCOPED_TRACE(testing::Message() << "joint " << j);
            const bool onBridge = j == c.Active || j == c.Opposite;
            EXPECT_EQ(t->GetRouteAt(j), j == c.Opposite ? c.Active : j);
            EXPECT_EQ(t->GetDirAtJP(j), j == c.Active ? 0 : (onBridge ? 1 : -1));
        }
    }
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(TurntableRailTest, TurningTheBridgeWrapsAndLaysItFromThePosition)
{
    struct Case {
        int32_t Set;
        int32_t Expected;
    };
    const Case cases[] = {{5, 5}, {-1, 23}, {24, 0}, {23, 23}, {25, 0}, {-7, 23}};
    const auto t = Table(J(10, 20, 30), 24, true);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "SetRoute(" << c.Set << ")");
        t->SetRoute(3); // from elsewhere, so that every case turns the bridge
        t->SetRoute(c.Set);
        EXPECT_EQ(t->ActiveRoute, c.Expected);
        const TJunctionPoint &j = t->Joints[size_t(c.Expected)];
        // The bridge starts at the bridge end on the active position's side and runs across the centre.
        const double in = j.Direction + 180;
        ExpectJointAt(t->Bridge->Joints[0], {Ahead(At(j), in, (PitDiameter - BridgeLength) / 2), j.Direction}, 1e-9);
        EXPECT_NEAR(Distance(At(t->Bridge->Joints[1]), Ahead(t->GetCenter(), in, BridgeLength / 2)), 0, 1e-9);
        EXPECT_EQ(t->Bridge->Joints[1].Structure, 2);
    }
    EXPECT_EQ(t->StartJoint, 0) << "turning the bridge does not anchor the piece elsewhere";
}

// A train enters at the bridge position (forward) or its opposite (backward) and steps on until
// GetDataAt says it has left: it leaves at the other end having run the route's length.
TEST_F(TurntableRailTest, EveryPositionWalkedAcrossLeavesAtTheOtherEndAfterItsLength)
{
    struct Case {
        int32_t Positions;
        bool Rim;
    };
    for (const Case &c : {Case{24, true}, Case{24, false}, Case{6, true}, Case{5, true}, Case{5, false}}) {
        const auto t = Table(J(-30, 70, 17), c.Positions, c.Rim);
        LinkEveryJoint(*t);
        for (int32_t p = 0; p < c.Positions; ++p) {
            for (bool forward : {true, false}) {
                SCOPED_TRACE(testing::Message() << c.Positions << " positions, rim " << c.Rim << ", bridge at " << p
                                                << (forward ? ", forward" : ", backward"));
                t->SetRoute(p);
                const int32_t entry = forward ? p : t->OppositeOf(p);
                const int32_t exit = forward ? t->OppositeOf(p) : p;
                const int32_t route = t->GetRouteAt(entry);
                EXPECT_EQ(route, p);
                EXPECT_EQ(t->GetDirAtJP(entry), (forward || entry == p) ? 0 : 1);
                const double length = t->RouteLength(route);
                const double step = 9.7 * (forward ? 1 : -1);
                double d = forward ? 0 : length;
                TJunctionPoint r;
                t->GetDataAt(route, r, d);
                ASSERT_GE(r.Z, 0);
                int steps = 0;
                while (r.Z >= 0 && steps++ < 1000) {
                    d += step;
                    t->GetDataAt(route, r, d);
                }
                ASSERT_LT(r.Z, 0);
                EXPECT_EQ(int32_t(r.Y), exit);
                EXPECT_EQ(r.Neighbour, t->Joints[size_t(exit)].Neighbour);
                EXPECT_EQ(r.Owner, t.get());
                const double travelled = forward ? d - r.X : length - (d + r.X);
                EXPECT_NEAR(travelled, length, 1e-9);
                // With an even count the far end of the walk is the opposite position's joint.
                t->GetDataAt(route, r, forward ? length : 0);
                if (c.Positions % 2 == 0 || !forward) {
                    EXPECT_NEAR(Distance(At(r), At(t->Joints[size_t(exit)])), 0, 1e-6);
                }
            }
        }
    }
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(TurntableRailTest, AClosedPositionLeadsNowhere)
{
    const auto t = Table(J(0, 0, 0), 24, true, {8, 20});
    EXPECT_EQ(t->Joints[8].Neighbour, t.get());
    EXPECT_EQ(t->Joints[20].Neighbour, t.get());
    EXPECT_EQ(t->Joints[9].Neighbour, nullptr);
    TrackTest::TTestRail other;
    t->Joints[0].Neighbour = &other;
    t->SetRoute(20);
    TJunctionPoint r;
    t->GetDataAt(-1, r, t->RouteLength(20) + 5); // beyond the closed start: the opposite, position 8
    EXPECT_LT(r.Z, 0);
    EXPECT_EQ(int32_t(r.Y), 8);
    EXPECT_DOUBLE_EQ(r.X, 5);
    EXPECT_EQ(r.Neighbour, nullptr);
    t->GetDataAt(20, r, -3);
    EXPECT_EQ(int32_t(r.Y), 20);
    EXPECT_EQ(r.Neighbour, nullptr);
    // Position 0 has a neighbour: the walk from 12 leads to it.
    t->GetDataAt(12, r, t->RouteLength(12) + 1);
    EXPECT_EQ(int32_t(r.Y), 0);
    EXPECT_EQ(r.Neighbour, &other);
}

TEST_F(TurntableRailTest, RoutesAndJointsItDoesNotHaveAreReportedOnce)
{
    const auto t = Table(J(0, 0, 0), 24, false);
    TJunctionPoint r;
    r.Z = 5;
    t->GetDataAt(24, r, 10);
    EXPECT_EQ(r.Z, -1);
    EXPECT_EQ(r.Neighbour, nullptr);
    t->GetDataAt(24, r, 10);
    EXPECT_EQ(t->RouteLength(30), 0);
    EXPECT_EQ(t->GetRouteAt(24), 0);
    EXPECT_EQ(t->GetRouteAt(-1), 0);
    EXPECT_EQ(t->GetDirAtJP(99), -1);
    EXPECT_EQ(Shown(), QStringList({QStringLiteral("TTurntableRail.GetDataAt: Wrong route (24)"),
                                    QStringLiteral("TTurntableRail.RouteLength: Wrong route (30)"),
                                    QStringLiteral("TTurntableRail.GetRouteAt: Wrong JP (24)"),
                                    QStringLiteral("TTurntableRail.GetRouteAt: Wrong JP (-1)")}));
}

// Re-anchoring a table at another position and laying it from there (as linking a chain of pieces
// does) leaves every end where it was with its neighbour; the start joint and the bridge follow the
// position they were at, and a closed position stays closed where it is.
TEST_F(TurntableRailTest, StartJointChangesCarryLinksClosedPositionsAndBridgeAlong)
{
    struct Case {
        int32_t Positions;
        int32_t First;  // the start joint given first
        int32_t Change; // the joint that becomes joint 0
    };
    const Case cases[] = {{24, 0, 5}, {24, 7, 3}, {24, 7, 7}, {24, 3, 20}, {5, 2, 4}, {5, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Positions << " positions, start " << c.First << ", change " << c.Change);
        const auto t = Table(J(11, 22, 33), c.Positions, true, {1});
        t->SetStartJoint(c.First);
        LinkEveryJoint(*t);
        t->Joints[1].Neighbour = t.get();
        const auto before = LinksByPlace(*t);
        const TCoord bridgeStart = At(t->Bridge->Joints[0]);
        const TCoord centre = t->GetCenter();
        const TJunctionPoint newFirst = Reversed(t->Joints[size_t(c.Change)]);
        t->ChangeStartJoint(c.Change);
        t->PlaceAt(newFirst);
        ExpectSameEndsAndNeighbours(*t, before);
        EXPECT_EQ(t->StartJoint, (c.First - c.Change + c.Positions) % c.Positions);
        EXPECT_EQ(t->ActiveRoute, t->StartJoint);
        EXPECT_NEAR(Distance(At(t->Bridge->Joints[0]), bridgeStart), 0, 1e-9);
        EXPECT_NEAR(Distance(t->GetCenter(), centre), 0, 1e-9);
        // Back to joint 0 at the first place: as a table laid there, with the same links.
        t->ResetStartJoint();
        EXPECT_EQ(t->StartJoint, 0);
        EXPECT_EQ(t->ActiveRoute, 0);
        ExpectSameEndsAndNeighbours(*t, before);
        EXPECT_NEAR(Distance(At(t->Bridge->Joints[0]), Ahead(At(t->Joints[0]), t->Joints[0].Direction + 180,
                                                             (PitDiameter - BridgeLength) / 2)),
                    0, 1e-9);
    }
    // Joint 0 and joints it does not have change nothing.
    const auto t = Table(J(0, 0, 0), 24, true);
    t->SetStartJoint(4);
    for (int32_t j : {0, 24, -1})
        t->ChangeStartJoint(j);
    EXPECT_EQ(t->StartJoint, 4);
    t->SetStartJoint(24);
    EXPECT_EQ(t->StartJoint, 4) << "a start joint that is not a position is not taken";
}

TEST_F(TurntableRailTest, ACopyOfATableAnchoredElsewhereIsTheSameTable)
{
    struct Case {
        int32_t Start;
        int32_t Bridge; // the position the bridge was turned to afterwards
        bool Rim;
        double Z;
    };
    for (const Case &c : {Case{0, 0, true, 0}, Case{9, 9, true, 0}, Case{9, 14, false, 0}, Case{23, 2, true, 35}}) {
        SCOPED_TRACE(testing::Message() << "start " << c.Start << ", bridge " << c.Bridge << ", rim " << c.Rim);
        const auto t = Table(J(100, 50, 75), 24, c.Rim, {3, 15});
        if (c.Z != 0) {
            TJunctionPoint raised = t->Joints[4];
            raised.Z = c.Z;
            t->SetJoint(4, raised);
        }
        t->SetStartJoint(c.Start);
        t->SetRoute(c.Bridge);
        t->AddPositionCount(24);
        LinkEveryJoint(*t);
        t->Joints[7].Neighbour = t.get();
        const auto copy = t->CreateCopy();
        auto *table = dynamic_cast<TTurntableRail *>(copy.get());
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->StartJoint, c.Start);
        EXPECT_EQ(table->ActiveRoute, c.Bridge);
        EXPECT_TRUE(table->OfferedPositionCounts.empty()) << "only library parts offer counts";
        table->OfferedPositionCounts = t->OfferedPositionCounts;
        EXPECT_TRUE(table->SameAs(*t));
        for (int32_t i = 0; i < 24; ++i) {
            SCOPED_TRACE(i);
            ExpectJointAt(table->Joints[size_t(i)], {At(t->Joints[size_t(i)]), t->Joints[size_t(i)].Direction}, 1e-9);
            EXPECT_EQ(table->Joints[size_t(i)].Neighbour, i == 7 ? table : nullptr);
        }
        EXPECT_NEAR(Distance(At(table->Bridge->Joints[0]), At(t->Bridge->Joints[0])), 0, 1e-9);
        EXPECT_DOUBLE_EQ(table->Bridge->Joints[1].Z, c.Z);
        t->SetRoute(c.Bridge + 1);
        EXPECT_FALSE(table->SameAs(*t)) << "the bridge position is compared";
    }
}

TEST_F(TurntableRailTest, MovingTurningAndHeightsTakeTheWholeTable)
{
    const auto t = Table(J(0, 0, 0), 12, true);
    t->SetStartJoint(3);
    t->MoveBy(10, -20);
    EXPECT_NEAR(Distance(t->GetCenter(), {PitDiameter / 2 + 10, -20}), 0, 1e-6);
    EXPECT_NEAR(Distance(At(t->Joints[0]), {10, -20}), 0, 1e-6);
    EXPECT_NEAR(Distance(At(t->Bridge->Joints[0]), Ahead(At(t->Joints[3]), t->Joints[3].Direction + 180, 20)), 0, 1e-6);
    // Turning about its own centre: the centre stays, the table is anchored at joint 0 again and every
    // joint and the bridge turn by the angle.
    const TCoord centre = t->GetCenter();
    const TCoord bridgeBefore = At(t->Bridge->Joints[0]);
    t->Rotate(30);
    EXPECT_EQ(t->StartJoint, 0);
    EXPECT_NEAR(Distance(t->GetCenter(), centre), 0, 1e-6);
    // Joint 0 now lies where the start position, turned by 30 degrees, was.
    const double was = DirectionAngle(centre, bridgeBefore);
    EXPECT_NEAR(HeadingGap(t->Joints[0].Direction, was + 30), 0, 1e-4);
    EXPECT_NEAR(HeadingGap(t->Bridge->Joints[0].Direction, was + 30), 0, 1e-4);
    // A joint given another height lifts the whole table with its bridge.
    TJunctionPoint j = t->Joints[5];
    j.Z = 12;
    t->SetJoint(5, j);
    for (const TJunctionPoint &k : t->Joints)
        EXPECT_DOUBLE_EQ(k.Z, 12);
    EXPECT_DOUBLE_EQ(t->Bridge->Joints[1].Z, 12);
    // A bridge or tunnel mark goes to the joints; the bridge stays a bridge.
    t->SetBridgeTunnel(1);
    EXPECT_EQ(t->Joints[4].Structure, 1);
    EXPECT_EQ(t->Bridge->Joints[0].Structure, 2);
}

TEST_F(TurntableRailTest, MirroringNeedsNoClosedPositionsAndNoAccessoriesOrACounterpart)
{
    struct Case {
        TIntArray Closed;
        bool Counterpart;
        bool Expected;
    };
    const Case cases[] = {{{}, false, true}, {{2}, false, false}, {{2}, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Closed.size() << " closed, counterpart " << c.Counterpart);
        const auto t = Table(J(0, 0, 0), 8, true, c.Closed);
        if (c.Counterpart) {
            t->MirrorName = QStringLiteral("L");
            t->MirrorPartNumber = QStringLiteral("1");
        }
        EXPECT_EQ(t->CanMirror(), c.Expected);
    }
    // Mirrored about a vertical axis the pit lies mirrored, with its bridge from joint 0.
    const auto t = Table(J(10, 0, 20), 8, true);
    const TCoord centre = t->GetCenter();
    t->Mirror(true, 0);
    EXPECT_NEAR(Distance(t->GetCenter(), {-centre.X, centre.Y}), 0, 1e-9);
    EXPECT_NEAR(Distance(At(t->Joints[0]), {-10, 0}), 0, 1e-9);
}

TEST_F(TurntableRailTest, DefinitionLine)
{
    auto t = std::make_unique<TTurntableRail>(QStringLiteral("DS|24"), QStringLiteral("7286"), H0(), J(5, 6, 7), 312.5,
                                              360, 12.25, 24, TIntArray{3, 15}, true, false);
    t->LibraryRef = QStringLiteral("lib/ds"); // a turntable always writes its own line
    t->SetStartJoint(5);
    QString line;
    line += t->DefinitionText();
    EXPECT_EQ(line, QStringLiteral("TTurntableRail|DS/24|7286|312.5|360|24|3;15|5|1|12.25\r\n"));
    auto plain = Table(J(0, 0, 0), 3, false);
    line.clear();
    line += plain->DefinitionText();
    EXPECT_EQ(line, QStringLiteral("TTurntableRail|Drehscheibe|7286|300|340|3||0|0|10\r\n"));
}

TEST_F(TurntableRailTest, DefinitionsThatDoNotFitAreRefused)
{
    struct Case {
        TIntArray Counts;
        TIntArray Closed;
        int32_t Start;
        const char *Expected; // empty: it fits
    };
    const Case cases[] = {
        {{24}, {0, 23}, 23, ""},
        {{24, 12, 48}, {}, 0, ""},
        {{1}, {}, 0, ""},
        {{}, {}, 0, "it has no positions."},
        {{0}, {}, 0, "a position count of 0 does not lie between 1 and 360."},
        {{-4}, {}, 0, "a position count of -4 does not lie between 1 and 360."},
        {{361}, {}, 0, "a position count of 361 does not lie between 1 and 360."},
        {{24, 0}, {}, 0, "a position count of 0 does not lie between 1 and 360."},
        {{24}, {24}, 0, "the closed position 24 is not one of its 24 positions."},
        {{24}, {-1}, 0, "the closed position -1 is not one of its 24 positions."},
        {{24}, {}, 24, "the start position 24 is not one of its 24 positions."},
        {{24}, {}, -2, "the start position -2 is not one of its 24 positions."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Expected);
        const QString error = TurntableDefinitionError(QStringLiteral("DS"), c.Counts, c.Closed, c.Start);
        const QString expected = *c.Expected ? QStringLiteral("The turntable \"DS\" was not made: ") +
                                                   QString::fromUtf8(c.Expected)
                                             : QString();
        EXPECT_EQ(error, expected);
    }
}

TEST_F(TurntableRailTest, OutlineIsThePitCircle)
{
    const auto t = Table(J(0, 0, 0), 24, false);
    TPoints points;
    t->GetOutline(nullptr, -1, points, 99);
    ASSERT_GT(points.size(), 30u);
    for (const TPoint &p : points)
        EXPECT_NEAR(std::hypot(p.X - BridgeLength / 2, p.Y), PitDiameter / 2, 1);
    TPlanView view;
    view.Zoom = 2;
    view.OffsetX = 100;
    t->GetOutline(&view, -1, points, 0);
    for (const TPoint &p : points)
        EXPECT_NEAR(std::hypot(p.X - (100 + BridgeLength / 2) * 2, p.Y), PitDiameter, 1.5);
}

// ---- drawing --------------------------------------------------------------------------------------

constexpr int32_t Plain = 0x10 | 0x20 | 0x80 | 0x400 | 0x800;

class TurntableDrawing : public DrawTest::TDrawFixture {};

// Stubs at the open rim positions only, the bridge without sleepers, the active position marked only
// when routes are shown, and the two pit circles.
TEST_F(TurntableDrawing, StubsBridgeMarkAndCircles)
{
    View.Zoom = 2;
    struct Case {
        bool Rim;
        TIntArray Closed;
        bool ShowRoutes;
        int Stubs;
    };
    const Case cases[] = {{true, {}, false, 6}, {true, {1, 4}, true, 4}, {false, {}, true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "rim " << c.Rim << ", " << c.Closed.size() << " closed, routes "
                                        << c.ShowRoutes);
        Settings.TurnoutRoutes2DColor = clLime;
        auto t = std::make_unique<TTurntableRail>(QString(), QString(), DrawTest::H0(), J(0, 0, 0), BridgeLength,
                                                  PitDiameter, 10, 6, c.Closed, c.Rim, false);
        Canvas.ClearCalls();
        const int32_t flags = Plain | TDrawFlag::NoLabel | (c.ShowRoutes ? TDrawFlag::ShowRoutes : 0);
        t->Draw(TDrawContext{Canvas, View, flags});
        int circles = 0;
        int routeLines = 0;
        for (const TCanvasCall &call : Canvas.Calls()) {
            if (call.Primitive == TCanvasPrimitive::Polyline && call.Points.size() > 60)
                ++circles;
            if (call.Primitive == TCanvasPrimitive::Line && call.Pen.Color == clLime)
                ++routeLines;
        }
        EXPECT_EQ(circles, 2);
        EXPECT_EQ(routeLines, c.ShowRoutes ? 1 : 0);
        // Each track piece draws two rails: the bridge and the stubs.
        const auto s = DrawTest::TDrawSummary::Of(Canvas.Calls(), RailPenWidth(View, t->Metrics), clLime);
        EXPECT_EQ(s.RailLines, 2 * (1 + c.Stubs));
        EXPECT_EQ(s.Sleepers, 0);
        EXPECT_EQ(Canvas.Pen.Color, clBlack) << "the pen is restored";
    }
}

// ---- 3D -------------------------------------------------------------------------------------------

void Walk(const TSceneObject &object, const std::function<void(const TSceneObject &)> &visit)
{
    visit(object);
    for (const auto &child : object.Children())
        Walk(*child, visit);
}

class Turntable3D : public TJunctionFixture {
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

TEST_F(Turntable3D, DiscBridgeAndStubsArePickedAsTheTableAndTheBridgeTurnsByOneStep)
{
    const auto t = Table(J(0, 0, 0), 8, true, {2});
    t->SetRoute(1);
    TSceneObject *group = t->Build3D(Ctx3D(), &Root, 1, 5);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(t->Bridge3D, nullptr);
    EXPECT_EQ(group->TagObject, static_cast<TSceneTagObject *>(t.get()));
    EXPECT_EQ(t->Bridge3D->TagObject, static_cast<TSceneTagObject *>(t.get()));
    // The bridge turns about the pit centre.
    const QVector3D pivot = t->Bridge3D->AbsolutePosition();
    EXPECT_NEAR(pivot.x(), t->GetCenter().X * 0.01, 1e-5);
    EXPECT_NEAR(pivot.z(), t->GetCenter().Y * 0.01, 1e-5);
    // The disc: bridge-wide, under the bridge.
    const auto *disc = dynamic_cast<const TSceneCylinder *>(group->Child(0));
    ASSERT_NE(disc, nullptr);
    EXPECT_NEAR(disc->TopRadius, BridgeLength / 2 * 0.01, 1e-6);
    EXPECT_EQ(disc->Slices(), 128);
    // The group holds the disc, the bridge and one stub per open position (7), all picked as the table.
    EXPECT_EQ(group->ChildCount(), 2 + 7);
    for (int i = 2; i < group->ChildCount(); ++i)
        EXPECT_EQ(group->Child(i)->TagObject, static_cast<TSceneTagObject *>(t.get())) << i;
    const float before = t->Bridge3D->TurnAngle();
    t->Rotate3D(true);
    EXPECT_NEAR(t->Bridge3D->TurnAngle() - before, 45, 1e-4);
    t->Rotate3D(false);
    t->Rotate3D(false);
    EXPECT_NEAR(t->Bridge3D->TurnAngle() - before, -45, 1e-4);
}

TEST_F(Turntable3D, ARaisedTableStandsItsDiscOnTheGround)
{
    struct Case {
        uint8_t Support;
        double Z;
        double Height; // the disc's final height, mm
    };
    const double g = H0().Gauge;
    for (const Case &c : {Case{0, 0, g / 2}, Case{1, 40, g / 10 + 40}, Case{3, 40, g / 10 + 40}, Case{4, 40, g / 2}}) {
        SCOPED_TRACE(testing::Message() << "support " << int(c.Support));
        TJunctionPoint at = J(0, 0, 0, c.Z);
        at.Support = c.Support;
        const auto t = Table(at, 8, false);
        TSceneObject *group = t->Build3D(Ctx3D(), &Root, 0, -1);
        const auto *disc = dynamic_cast<const TSceneCylinder *>(group->Child(0));
        ASSERT_NE(disc, nullptr);
        EXPECT_NEAR(disc->Height, c.Height * 0.01, 1e-6);
    }
}

} // namespace TurntableRailTest
