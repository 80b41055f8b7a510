/** @file parallel_route_test.cpp The parallel route: the chain walk and its refusals, the distance kept
 *  along straights, curves and flexible track walked either way, heights, piece lengths, failures that
 *  leave nothing behind, and one undo step. */
#include "editing/parallel_route.h"

#include <cmath>
#include <random>

#include "foundation/geometry.h"
#include "tests/editing/editor_fixture.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"

using namespace EditorTest;

namespace ParallelRouteTestImpl {

constexpr int32_t SideA = 1;
constexpr int32_t SideB = -1;

class TParallelRouteTest : public TEditorTest {
protected:
    std::unique_ptr<TFlexRail> Flex = Prototype(914, 300);
    TParallelRouteOptions Options;

    void SetUp() override
    {
        TEditorTest::SetUp();
        Options.Prototype = Flex.get();
    }
    static std::unique_ptr<TFlexRail> Prototype(double length, double minRadius)
    {
        return std::make_unique<TFlexRail>("Flex", "9100", H0Metrics(), At(0, 0, 0), length, minRadius, false);
    }
    static std::unique_ptr<TRail> Curve(const TJunctionPoint &from, double radius, double angle, uint8_t hand)
    {
        return std::make_unique<TCurvedRail>("R", "2", H0Metrics(), At(from.X, from.Y, from.Direction), radius,
                                             angle, hand, false);
    }
    // A flexible piece from the record: 100 straight, 20° to the left at 400, 50 straight.
    static std::unique_ptr<TRail> Bent(const TJunctionPoint &from)
    {
        auto flex = std::make_unique<TFlexRail>("F", "8", H0Metrics(), At(from.X, from.Y, from.Direction), 914, 300, false);
        flex->AddStraightSection(100);
        flex->AddCurvedSection(1, false, 400, 20);
        flex->AddStraightSection(50);
        flex->SetFinished(true);
        return flex;
    }
    const TJunctionPoint &End(int32_t piece, int32_t joint = 1) const { return Plan->ReadRail(piece).Joints.at(size_t(joint)); }
    void SelectAll() { Plan->SelectAll(TSelectWhat::Pieces); }

    // Points along pieces first..last−1 every `step` mm.
    std::vector<TCoord> Samples(int32_t first, int32_t last, double step) const
    {
        std::vector<TCoord> points;
        for (int32_t i = first; i < last; ++i) {
            const TRail &piece = Plan->ReadRail(i);
            const double length = piece.GetLength();
            for (double d = 0; d <= length; d += std::min(step, std::max(length, 1e-9))) {
                TJunctionPoint r;
                piece.GetDataAt(0, r, d);
                points.push_back({r.X, r.Y});
                if (length == 0)
                    break;
            }
        }
        return points;
    }
    // Largest difference between `distance` and the distance of any sampled point of the route (the
    // last `built` pieces) to the source's centre line, sampled finely as a polyline.
    double WorstDistanceError(int32_t sourceCount, int32_t built, double distance) const
    {
        const std::vector<TCoord> line = Samples(0, sourceCount, 0.25);
        const std::vector<TCoord> route = Samples(Plan->RailCount() - built, Plan->RailCount(), 7);
        EXPECT_GT(route.size(), 20u) << "the route is sampled";
        double worst = 0;
        for (const TCoord &p : route) {
            double nearest = 1e300;
            for (size_t k = 0; k + 1 < line.size(); ++k) {
                const TCoord &a = line[k], &b = line[k + 1];
                const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
                const double t = len2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2, 0.0, 1.0) : 0;
                nearest = std::min(nearest, std::hypot(p.X - a.X - t * dx, p.Y - a.Y - t * dy));
            }
            worst = std::max(worst, std::abs(nearest - distance));
        }
        return worst;
    }
    TParallelRouteOutcome Build(double distance, int32_t side, TParallelRoute &route)
    {
        Options.Distance = distance;
        Options.Side = side;
        return route.Apply(Options);
    }
};

} // namespace ParallelRouteTestImpl

using namespace ParallelRouteTestImpl;

// One straight, 60 mm to side A: one flexible piece of one 230 mm straight section beside joint 0,
// heading the same way.
TEST_F(TParallelRouteTest, SingleStraight)
{
    Plan->AddRail(Straight(0, 0, 0, 230));
    SelectAll();
    TParallelRoute route(*Plan);
    ASSERT_TRUE(route.CheckChain());
    ASSERT_EQ(Build(60, SideA, route), TParallelRouteOutcome::Built);
    ASSERT_EQ(route.BuiltPieceCount(), 1);
    const auto &flex = dynamic_cast<const TFlexRail &>(Plan->ReadRail(1));
    ASSERT_EQ(flex.SectionCount(), 1);
    EXPECT_NEAR(flex.GetLength(), 230, 1e-9);
    EXPECT_TRUE(flex.Finished);
    EXPECT_NEAR(End(1, 0).X, 0, 1e-9);
    EXPECT_NEAR(End(1, 0).Y, -60, 1e-9);
    EXPECT_NEAR(End(1, 1).X, 230, 1e-9);
    EXPECT_NEAR(End(1, 1).Direction, 0, 1e-9);
    EXPECT_EQ(flex.Name, QStringLiteral("Flex"));
    EXPECT_EQ(flex.PartNumber, QStringLiteral("9100"));
}

// A curve of hand 1 (radius 500, 30°): side A lies inside (440), side B outside (560); hand 0 the other
// way round. The distance holds all along.
TEST_F(TParallelRouteTest, CurvesWidenOrNarrowByTheDistance)
{
    struct Case {
        uint8_t Hand;
        int32_t Side;
        double Radius;
    };
    for (const Case &c : {Case{1, SideA, 440}, Case{1, SideB, 560}, Case{0, SideA, 560}, Case{0, SideB, 440}}) {
        SCOPED_TRACE(testing::Message() << "hand " << int(c.Hand) << " side " << c.Side);
        Plan->Clear();
        Plan->AddRail(Curve(At(0, 0, 0), 500, 30, c.Hand));
        SelectAll();
        TParallelRoute route(*Plan);
        ASSERT_EQ(Build(60, c.Side, route), TParallelRouteOutcome::Built);
        const auto &flex = dynamic_cast<const TFlexRail &>(Plan->ReadRail(1));
        ASSERT_EQ(flex.SectionCount(), 1);
        const auto &arc = dynamic_cast<const TCurvedRail &>(*flex.GetSection(0));
        EXPECT_NEAR(arc.Radius, c.Radius, 1e-9);
        EXPECT_NEAR(arc.Angle, 30, 1e-9);
        EXPECT_LT(WorstDistanceError(1, 1, 60), 0.01);
    }
}

// A chain of a straight, a curve, a flexible piece and a straight met from its joint 1, walked from the
// open end of the first straight: at several distances on both sides the route keeps its distance
// within 0.01 mm, and it ends beside the chain's far end.
TEST_F(TParallelRouteTest, KeepsTheDistanceAlongAMixedChain)
{
    Plan->AddRail(Straight(0, 0, 0, 230));
    Plan->AddRail(Curve(End(0), 500, 30, 0));
    Plan->AddRail(Bent(End(1)));
    const TJunctionPoint far = End(2);
    // The last straight lies with its joint 1 on the flexible piece's end.
    TJunctionPoint from;
    from.X = far.X + 150 * std::cos(far.Direction * M_PI / 180);
    from.Y = far.Y + 150 * std::sin(far.Direction * M_PI / 180);
    Plan->AddRail(Straight(from.X, from.Y, far.Direction + 180, 150));
    Plan->ReconnectAll(false);
    ASSERT_EQ(LinkOf(2, 1), 3);
    ASSERT_EQ(LinkOf(3, 1), 2);
    SelectAll();

    for (double distance : {20.0, 45.5, 80.0}) {
        for (int32_t side : {SideA, SideB}) {
            SCOPED_TRACE(testing::Message() << distance << " mm, side " << side);
            TParallelRoute route(*Plan);
            ASSERT_EQ(Build(distance, side, route), TParallelRouteOutcome::Built);
            EXPECT_LT(WorstDistanceError(4, route.BuiltPieceCount(), distance), 0.01);
            const TJunctionPoint &routeEnd = End(Plan->RailCount() - 1);
            EXPECT_NEAR(std::hypot(routeEnd.X - End(3, 0).X, routeEnd.Y - End(3, 0).Y), distance, 0.01);
            route.RemoveBuiltPieces();
            EXPECT_EQ(Plan->RailCount(), 4);
        }
    }
}

// A 2000 mm straight with a 914 mm flexible track: three pieces of 914, 914 and 172 mm, the heights at
// their joints interpolated along the source; marks and colour from the source or from the settings.
TEST_F(TParallelRouteTest, LongStraightSplitsIntoPiecesWithInterpolatedHeights)
{
    auto source = Straight(0, 0, 0, 2000);
    TJunctionPoint j0 = source->Joints[0], j1 = source->Joints[1];
    j0.Z = 10;
    j1.Z = 30;
    j1.Structure = 2;
    j1.Support = 1;
    source->SetJoint(0, j0);
    source->SetJoint(1, j1);
    source->SetColor(0x00FF00);
    Plan->AddRail(std::move(source));
    SelectAll();
    TParallelRoute route(*Plan);
    ASSERT_EQ(Build(50, SideB, route), TParallelRouteOutcome::Built);
    ASSERT_EQ(route.BuiltPieceCount(), 3);
    const double lengths[] = {914, 914, 172};
    const double heights[] = {10 + 20 * 914.0 / 2000, 10 + 20 * 1828.0 / 2000, 30};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TRail &piece = Plan->ReadRail(1 + i);
        EXPECT_NEAR(piece.GetLength(), lengths[i], 1e-6);
        EXPECT_NEAR(piece.Joints[1].Z, heights[i], 1e-9);
        EXPECT_EQ(piece.Color, TColor(0x00FF00));
        EXPECT_EQ(piece.Joints[1].Structure, 2) << "every piece takes the source's far marks";
    }
    EXPECT_NEAR(End(1, 0).Z, 10, 1e-9);
    EXPECT_EQ(LinkOf(1, 1), 2) << "the pieces are linked in a row";
    EXPECT_EQ(LinkOf(2, 1), 3);

    Options.MarksFromSettings = true;
    Options.BridgeTunnelMode = 1;
    Options.ColourFromSettings = true;
    Options.TrackColor = 0x0000FF;
    ASSERT_EQ(Build(50, SideB, route), TParallelRouteOutcome::Built);
    EXPECT_EQ(Plan->RailCount(), 4) << "the previous build gave way";
    EXPECT_EQ(End(3).Structure, 1);
    EXPECT_EQ(Plan->ReadRail(3).Color, TColor(0x0000FF));
}

// A flexible road builds pieces of at most 100 mm whatever its nominal length.
TEST_F(TParallelRouteTest, FlexiblePathBuildsShortPieces)
{
    auto road = std::make_unique<TFlexPath>("Road", "", H0Metrics(), At(0, 0, 0), 1000, 100, false);
    Options.Prototype = road.get();
    Plan->AddRail(Straight(0, 0, 0, 250));
    SelectAll();
    TParallelRoute route(*Plan);
    ASSERT_EQ(Build(40, SideA, route), TParallelRouteOutcome::Built);
    ASSERT_EQ(route.BuiltPieceCount(), 3);
    for (int32_t i = 1; i < Plan->RailCount(); ++i)
        EXPECT_LE(Plan->ReadRail(i).GetLength(), 100 + 1e-9);
}

// Too tight for the track: the inner parallel of a curve the track can follow fails the build; a source
// curve tighter than the track fails the test at distance 0. Nothing stays in the plan either way.
TEST_F(TParallelRouteTest, CurvesTooTightLeaveNothing)
{
    struct Case {
        double Radius;
        int32_t Side;
        TParallelRouteOutcome Expected;
    };
    for (const Case &c : {Case{330, SideA, TParallelRouteOutcome::Failed}, Case{330, SideB, TParallelRouteOutcome::Built},
                          Case{250, SideB, TParallelRouteOutcome::NotFaithful}}) {
        SCOPED_TRACE(c.Radius);
        Plan->Clear();
        Plan->AddRail(Straight(0, 0, 0, 100));
        Plan->AddRail(Curve(End(0), c.Radius, 45, 1));
        Plan->ReconnectAll(false);
        SelectAll();
        TParallelRoute route(*Plan);
        EXPECT_EQ(Build(60, c.Side, route), c.Expected);
        EXPECT_EQ(Plan->RailCount(), c.Expected == TParallelRouteOutcome::Built ? 4 : 2);
        EXPECT_EQ(route.BuiltPieceCount(), c.Expected == TParallelRouteOutcome::Built ? 2 : 0);
    }
}

// Curves whose angles have more decimals than a flexible piece keeps (the angle a cut leaves, random
// ones) are laid to their end in as many pieces as their length takes, on either side and with either
// kind of flexible track; so are straights of random length. The route keeps the distance and ends
// beside the source's end.
TEST_F(TParallelRouteTest, RunsOfAnyAngleAndLengthEnd)
{
    struct Case {
        double Radius;
        double Angle; // 0: a straight of `Radius` mm
    };
    std::vector<Case> cases = {{360, 15.4932314392396}, {421.88, 4.95064109317621}, {421.88, 25.0493589068238},
                               {500, 30}, {1000, 0.00031}};
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> radius(320, 3000), angle(0.0001, 180), length(0.0004, 3000);
    for (int i = 0; i < 12; ++i)
        cases.push_back({radius(random), angle(random)});
    for (int i = 0; i < 6; ++i)
        cases.push_back({length(random), 0});
    auto road = std::make_unique<TFlexPath>("Road", "", H0Metrics(), At(0, 0, 0), 1000, 100, false);
    for (const Case &c : cases)
        for (const TRail *prototype : {static_cast<const TRail *>(Flex.get()), static_cast<const TRail *>(road.get())})
            for (const int32_t side : {SideA, SideB}) {
                SCOPED_TRACE(testing::Message() << c.Radius << " " << c.Angle << " " << prototype->Name.toStdString() << " " << side);
                Plan->Clear();
                if (c.Angle > 0)
                    Plan->AddRail(Curve(At(0, 0, 0), c.Radius, c.Angle, 1));
                else
                    Plan->AddRail(Straight(0, 0, 0, c.Radius));
                SelectAll();
                Options.Prototype = prototype;
                TParallelRoute route(*Plan);
                ASSERT_EQ(Build(40, side, route), TParallelRouteOutcome::Built);
                const double perPiece = dynamic_cast<const TFlexPath *>(prototype) ? 100 : 914;
                const double laid = c.Angle > 0 ? (c.Radius - side * 40) * c.Angle * M_PI / 180 : c.Radius;
                EXPECT_LE(route.BuiltPieceCount(), std::ceil(laid / perPiece) + 1);
                for (int32_t k = 1; k < Plan->RailCount(); ++k)
                    EXPECT_GT(dynamic_cast<const TFlexRail &>(Plan->ReadRail(k)).SectionCount(), 0);
                const TJunctionPoint &end = End(0, 1), &routeEnd = End(Plan->RailCount() - 1, 1);
                EXPECT_NEAR(std::hypot(routeEnd.X - end.X, routeEnd.Y - end.Y), 40, 0.01);
            }
}

// A piece of no length in the chain lays no piece of its own: the route goes on beside it without a
// gap. A chain of nothing but such a piece lays nothing and is refused; so is a curve the track could
// only lay in steps shorter than the angle a piece keeps.
TEST_F(TParallelRouteTest, NothingToLayLaysNoPiece)
{
    Plan->AddRail(Straight(0, 0, 0, 100));
    Plan->AddRail(Straight(100, 0, 0, 0));
    Plan->AddRail(Curve(End(1), 500, 30, 1));
    Plan->ReconnectAll(false);
    SelectAll();
    TParallelRoute route(*Plan);
    ASSERT_EQ(Build(40, SideA, route), TParallelRouteOutcome::Built);
    ASSERT_EQ(route.BuiltPieceCount(), 2);
    for (int32_t k = 3; k < 5; ++k)
        EXPECT_GT(dynamic_cast<const TFlexRail &>(Plan->ReadRail(k)).SectionCount(), 0);
    EXPECT_EQ(LinkOf(3, 1), 4) << "the pieces beside the straight and the curve are linked";
    EXPECT_LT(WorstDistanceError(3, 2, 40), 0.01);

    Plan->Clear();
    Plan->AddRail(Straight(0, 0, 0, 0));
    SelectAll();
    TParallelRoute nothing(*Plan);
    EXPECT_EQ(Build(40, SideA, nothing), TParallelRouteOutcome::NotFaithful);
    EXPECT_EQ(Plan->RailCount(), 1);

    Plan->Clear();
    Plan->AddRail(Curve(At(0, 0, 0), 2000000, 0.05, 0));
    SelectAll();
    auto shortTrack = Prototype(1, 300);
    Options.Prototype = shortTrack.get();
    TParallelRoute tooShort(*Plan);
    EXPECT_NE(Build(40, SideA, tooShort), TParallelRouteOutcome::Built);
    EXPECT_EQ(Plan->RailCount(), 1);
}

// A closed ring is copied once, from joint 0 of the piece where the walk closed it.
TEST_F(TParallelRouteTest, RingIsCopiedOnce)
{
    Plan->AddRail(Curve(At(0, 0, 0), 400, 90, 0));
    for (int i = 0; i < 3; ++i)
        Plan->AddRail(Curve(End(i), 400, 90, 0));
    Plan->ReconnectAll(false);
    ASSERT_EQ(LinkOf(3, 1), 0);
    SelectAll();
    TParallelRoute route(*Plan);
    ASSERT_EQ(Build(50, SideB, route), TParallelRouteOutcome::Built);
    EXPECT_EQ(route.BuiltPieceCount(), 4) << "one piece per quarter: 550 mm of radius 350 fit a 914 mm track";
    EXPECT_LT(WorstDistanceError(4, 4, 50), 0.01);
    const TJunctionPoint &first = End(4, 0), &last = End(7, 1);
    EXPECT_NEAR(std::hypot(first.X - last.X, first.Y - last.Y), 0, 0.01) << "the copy closes on itself";
}

// The command refuses without flexible track to build with, without a selection, for runs that are
// not one chain, and for an easement.
TEST_F(TParallelRouteTest, CommandRefusals)
{
    std::vector<std::unique_ptr<TRail>> parts;
    parts.push_back(Straight(0, 0, 0, 100));
    Plan->AddRail(Straight(0, 0, 0, 100));
    Plan->AddRail(Straight(100, 0, 0, 100));
    Plan->AddRail(Straight(500, 0, 0, 100));
    Plan->ReconnectAll(false);
    EXPECT_EQ(ParallelRouteRefusal(*Plan, nullptr), TParallelRouteRefusal::NoFlexes);
    EXPECT_EQ(ParallelRouteRefusal(*Plan, &parts), TParallelRouteRefusal::NoFlexes);
    parts.push_back(Prototype(914, 300));
    EXPECT_EQ(ParallelRouteRefusal(*Plan, &parts), TParallelRouteRefusal::NoSelection);
    SelectPieces("AB");
    EXPECT_EQ(ParallelRouteRefusal(*Plan, &parts), TParallelRouteRefusal::None);
    SelectPieces("C");
    EXPECT_EQ(ParallelRouteRefusal(*Plan, &parts), TParallelRouteRefusal::CannotCreate) << "two separate runs";
    Plan->DeselectAll();
    SelectPieces("C");
    EXPECT_EQ(ParallelRouteRefusal(*Plan, &parts), TParallelRouteRefusal::None);
    Plan->GetRail(2)->SetPropFlags(TRailProp::Easement);
    EXPECT_EQ(ParallelRouteRefusal(*Plan, &parts), TParallelRouteRefusal::CannotCreate);

    const std::vector<TParallelFlexChoice> choices = ParallelFlexChoices(parts);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].PartIndex, 1);
    EXPECT_EQ(choices[0].Caption, QStringLiteral("Flex (#9100)"));
}

// Cancel leaves the source exactly as it was; a kept route is one undo step.
TEST_F(TParallelRouteTest, CancelLeavesThePlanAndOkIsOneUndoStep)
{
    Plan->AddRail(Straight(0, 0, 0, 230));
    Plan->AddRail(Curve(End(0), 500, 30, 1));
    Plan->ReconnectAll(false);
    SelectAll();
    Settle();
    const int32_t undoTop = Plan->UndoTop();
    std::vector<TJunctionPoint> before = {End(0, 0), End(0, 1), End(1, 0), End(1, 1)};
    {
        TParallelRoute route(*Plan);
        ASSERT_EQ(Build(40, SideA, route), TParallelRouteOutcome::Built);
        ASSERT_EQ(Build(40, SideB, route), TParallelRouteOutcome::Built);
        route.RemoveBuiltPieces();
    }
    ASSERT_EQ(Plan->RailCount(), 2);
    const std::vector<TJunctionPoint> after = {End(0, 0), End(0, 1), End(1, 0), End(1, 1)};
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(after[k].X, before[k].X);
        EXPECT_EQ(after[k].Y, before[k].Y);
        EXPECT_EQ(after[k].Direction, before[k].Direction);
    }
    EXPECT_EQ(LinkOf(0, 1), 1);

    TParallelRoute route(*Plan);
    ASSERT_EQ(Build(40, SideA, route), TParallelRouteOutcome::Built);
    Plan->PushUndo();
    EXPECT_EQ(Plan->UndoTop(), undoTop + 1);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 2);
}

// The typed distance: missing, not a number, not above 0, beyond what a layout spans, and the unit factor.
TEST(ParallelRouteDistance, ReadsTheField)
{
    struct Case {
        const char *Text;
        double Factor;
        TDistanceReading Expected;
        double Distance;
    };
    for (const Case &c : {Case{"", 1, TDistanceReading::Missing, 0}, Case{"abc", 1, TDistanceReading::Invalid, 0},
                          Case{"0", 1, TDistanceReading::Invalid, 0}, Case{"-5", 1, TDistanceReading::Invalid, 0},
                          Case{"45.5", 1, TDistanceReading::Valid, 45.5}, Case{"2", 25.4, TDistanceReading::Valid, 50.8},
                          Case{"12,5", 1, TDistanceReading::Valid, 12.5},
                          Case{"100000", 1, TDistanceReading::Valid, 100000},
                          Case{"100000.1", 1, TDistanceReading::TooLarge, 0},
                          Case{"3938", 25.4, TDistanceReading::TooLarge, 0}}) {
        SCOPED_TRACE(c.Text);
        double d = 0;
        EXPECT_EQ(ReadParallelDistance(QString::fromLatin1(c.Text), c.Factor, d), c.Expected);
        if (c.Expected == TDistanceReading::Valid) {
            EXPECT_NEAR(d, c.Distance, 1e-12);
        }
    }
}

// The parallel route command ends its edit as the dialog answered: OK with pieces laid is one undo step,
// OK with none changes nothing, and a cancel takes the laid pieces out again.
TEST_F(TParallelRouteTest, TheCommandStepsOnlyForOkWithPiecesLaid)
{
    struct Case {
        const char *Name;
        bool Lay;
        bool Accepted;
        int32_t Pieces;
        bool Step;
    };
    const Case cases[] = {{"OK with a piece", true, true, 2, true},
                          {"OK with none", false, true, 1, false},
                          {"cancel after laying", true, false, 1, false}};
    Plan->AddRail(Straight(0, 0, 0, 230));
    SelectAll();
    Plan->PushUndo();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const int32_t top = Plan->UndoTop();
        const bool stepped = BuildParallelRouteByDialog(*Plan, [&] {
            TParallelRouteAnswer answer{c.Accepted, 0};
            if (c.Lay) {
                TParallelRoute route(*Plan);
                EXPECT_TRUE(route.CheckChain());
                EXPECT_EQ(Build(60, SideA, route), TParallelRouteOutcome::Built);
                answer.BuiltPieces = route.BuiltPieceCount();
            }
            return answer;
        });
        EXPECT_EQ(stepped, c.Step);
        EXPECT_EQ(Plan->RailCount(), c.Pieces);
        EXPECT_EQ(Plan->UndoTop(), top + (c.Step ? 1 : 0));
        if (c.Step) {
            EXPECT_EQ(Plan->UndoRecord(Plan->UndoTop()).Caption, QStringLiteral("Parallel route"));
            ASSERT_TRUE(Plan->Undo());
            SelectAll();
        }
    }
}
