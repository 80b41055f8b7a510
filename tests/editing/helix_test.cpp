// The helix generator: pieces per turn for curved and flexible parts, the read-outs and their colour
// thresholds, heights from entry to exit, a descending helix's piece order, choosing the exit as the
// free end (or leaving the free end when the exit is linked), the refusals, and one undo step.
#include "editing/helix.h"

#include <cmath>
#include <set>

#include "editor_fixture.h"
#include "layout/plan_edit.h"
#include "viewer3d/terrain_grid.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace HelixTest {

using namespace EditorTest;

// Fixture for tests that build a helix at the end of one straight. The straight is piece 0 of
// Plan, so the helix pieces start at index 1 and RailCount() - 1 is their number. A test adjusts
// Params and Choice and then calls Create with a curved or flexible part as the pattern.
class THelixTest : public TEditorTest {
protected:
    // EntryHeight has to be set before SetTurns, because SetTurns derives ExitHeight from it. A
    // test that changes EntryHeight also brings piece 0 to that height, so that the helix starts
    // level with the track.
    THelixParams Params;
    THelixChoice Choice;

    // The straight must be in the plan before SelectEnd can find its free end. The two settings
    // are pinned because they are shared state; with them, the minimum radius named in the refusal
    // test is the 300 mm that Flex passes by default.
    void SetUp() override
    {
        TEditorTest::SetUp();
        Settings.FlexMinRadiusMode = 0;
        Settings.GlobalValueTakesPrecedence = false;
        Plan->AddRail(Straight(0, 0, 0));
        SelectEnd();
        Settle();
        Params.EntryHeight = 0;
        SetTurns(1.5f, 60);
    }
    // Makes the end at X = 100 current, the far end of the straight that starts at 0. The position
    // in the list of free ends serves as the free point index. If no end lies there the current
    // one stays, so tests call this again after an undo has taken away a helix whose exit had
    // become current.
    void SelectEnd()
    {
        TJunctionPoints ends;
        Plan->GetFreeEnds(3, ends);
        for (size_t i = 0; i < ends.size(); ++i)
            if (std::fabs(ends[i].X - 100) < 1e-9)
                Plan->SetCurrentFreePointIndex(int32_t(i));
    }
    // Keeps the three heights consistent: entry 100 with a difference of -60 gives exit 40. A
    // negative height makes a descending helix.
    void SetTurns(float turns, float height, float radius = 400)
    {
        Params.Turns = turns;
        Params.Radius = radius;
        Params.HeightDifference = height;
        Params.ExitHeight = Params.EntryHeight + height;
    }
    // The default of 30° gives 12 pieces per turn, the number on which most index and height
    // calculations in these tests rest. The position at the origin does not matter for them, as
    // the helix starts at the current free end.
    static std::unique_ptr<TCurvedRail> Curve(double angle, double radius = 360)
    {
        return std::make_unique<TCurvedRail>("R2", "2", H0Metrics(), At(0, 0, 0), radius, angle, 0, false);
    }
    // Length and minimum radius decide what can be built: the length limits the angle of one arc
    // at the chosen helix radius, and a helix radius below minRadius is refused.
    static std::unique_ptr<TFlexRail> Flex(double length = 1000, double minRadius = 300)
    {
        return std::make_unique<TFlexRail>("Gleis", "9", H0Metrics(), At(0, 0, 0), length, minRadius, false);
    }
    // As the Create button: the helix is one edit, one step when it was built.
    THelixOutcome Create(const TRail &part)
    {
        // CreateHelix works inside this edit, and Commit runs only when Built is set. A refused
        // helix is therefore not committed, which the refusal test checks through an unchanged
        // UndoTop.
        TPlanEdit edit(*Plan);
        const THelixOutcome out = CreateHelix(edit, Editor->State, Host, part, Params, Choice);
        if (out.Built)
            edit.Commit(QStringLiteral("Helix"));
        return out;
    }
};

// For curves the count is 360 / angle × turns: 30° gives 12 × 1.5 = 18 and 22.5° gives 16 × 1.25 =
// 20. A flexible piece of 1000 mm reaches 1000 / 500 rad, about 115°, at R 500, so a 90° arc fits
// and 1 1/2 turns take 6. At R 700 it reaches about 82°, and the expected 45° arcs make 8 × 1.5 =
// 12.
TEST_F(THelixTest, PiecesPerTurnOfCurvedAndFlexibleParts)
{
    struct Case {
        const char *name;
        double angle;      // curved part; 0: flexible part
        double radius;     // helix radius (flexible) or curve radius, mm
        float turns;
        int32_t pieces;
    } cases[] = {
        {"30° curves, 1 1/2 turns", 30, 360, 1.5f, 18},
        {"30° curves, 1 1/4 turns", 30, 360, 1.25f, 15},
        {"22.5° curves, 1 1/4 turns", 22.5, 360, 1.25f, 20},
        {"flex of 1000 mm at R 500: 90° arcs", 0, 500, 1.5f, 6},
        {"flex of 1000 mm at R 700: 45° arcs", 0, 700, 1.5f, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the helix of the previous case until only the straight is left. The assertion
        // on Undo also ends the loop: if an undo failed, the count would stay above 1 and the loop
        // would not finish.
        while (Plan->RailCount() > 1)
            ASSERT_TRUE(Plan->Undo());
        SelectEnd();
        SetTurns(c.turns, 60, float(c.radius));
        // Both branches are converted to a pointer to TRail because the conditional operator finds
        // no common type for pointers to two different derived classes.
        std::unique_ptr<TRail> part = c.angle > 0 ? std::unique_ptr<TRail>(Curve(c.angle, c.radius))
                                                  : std::unique_ptr<TRail>(Flex());
        const THelixOutcome out = Create(*part);
        EXPECT_FALSE(out.Refusal.has_value());
        EXPECT_TRUE(out.Built && out.Close);
        EXPECT_EQ(Plan->RailCount() - 1, c.pieces);
        // Every piece is an arc of the helix radius; the last one ends turned by the whole turns' angle.
        const TRail &last = Plan->ReadRail(Plan->RailCount() - 1);
        // Only the part beyond whole turns shows in the final direction: 1 1/2 turns are 540° and
        // leave 180°, 1 1/4 turns are 450° and leave 90°. The straight points along 0°, so nothing
        // has to be added for the entry.
        const double turned = std::fmod(c.turns * 360, 360.0);
        EXPECT_NEAR(NormalizeAngle(last.Joints[1].Direction - turned), 0, 1e-6);
        EXPECT_NEAR(last.Joints[1].Z, 60, 1e-6);
        for (int32_t i = 1; i < Plan->RailCount(); ++i)
            EXPECT_TRUE(Plan->ReadRail(i).Selected);
    }
}

// Two turns of 30° curves are 24 pieces, so with the straight the plan holds 25. Each piece climbs
// 80 / 24 mm, about 3.33: piece 1 goes from 0 to 3.33 and piece 24 from 76.67 to 80.
TEST_F(THelixTest, HeightsClimbEvenlyAndTheBuildIsOneUndoStep)
{
    SetTurns(2, 80);
    const int32_t before = Plan->UndoTop();
    const auto part = Curve(30);
    const THelixOutcome out = Create(*part);
    ASSERT_TRUE(out.Built);
    EXPECT_EQ(Plan->UndoTop(), before + 1);
    // A null Owner means that no joint is picked for height editing, so building a helix leaves no
    // picked joint behind.
    EXPECT_EQ(Editor->State.HeightTarget.Owner, nullptr);
    ASSERT_EQ(Plan->RailCount(), 25);
    for (int32_t i = 1; i < 25; ++i) {
        SCOPED_TRACE(i);
        // In a climbing helix joint 0 is the lower, entry side of a piece and joint 1 its exit
        // side. Piece i starts at the height where piece i - 1 ended, so the two checks together
        // also rule out a step between neighbours.
        EXPECT_NEAR(Plan->ReadRail(i).Joints[0].Z, 80.0 * (i - 1) / 24, 1e-6);
        EXPECT_NEAR(Plan->ReadRail(i).Joints[1].Z, 80.0 * i / 24, 1e-6);
    }
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 1);
}

// Bent flexible pieces climb too, in one step.
TEST_F(THelixTest, FlexibleHelixClimbsInOneStep)
{
    const int32_t before = Plan->UndoTop();
    const auto part = Flex();
    // At R 500 a piece of 1000 mm becomes a 90° arc, so each piece is both bent and raised. One
    // Undo must take back the bending, the heights and the pieces together.
    SetTurns(1, 50, 500);
    ASSERT_TRUE(Create(*part).Built);
    EXPECT_EQ(Plan->UndoTop(), before + 1);
    EXPECT_NEAR(Plan->ReadRail(Plan->RailCount() - 1).Joints[1].Z, 50, 1e-6);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 1);
}

// With entry 100 and a difference of -60 the exit lies at 40. The list is turned round so that it
// runs from low to high: index 1 holds the exit piece and index 24 the entry piece. Within a piece
// joint 0 still faces the entry and joint 1 the exit, which is why the checks read joint 0 of
// piece 24 and joint 1 of piece 1.
TEST_F(THelixTest, DescendingHelixListsItsPiecesFromTheExitDown)
{
    Plan->GetRail(0)->SetAllHeights(100);
    Settle();
    Params.EntryHeight = 100;
    SetTurns(2, -60);
    const auto part = Curve(30);
    ASSERT_TRUE(Create(*part).Built);
    ASSERT_EQ(Plan->RailCount(), 25);
    // The entry piece, linked to the straight, is now the last; the exit piece follows the straight.
    EXPECT_EQ(LinkOf(24, 0), 0);
    EXPECT_NEAR(Plan->ReadRail(24).Joints[0].Z, 100, 1e-6);
    EXPECT_NEAR(Plan->ReadRail(1).Joints[1].Z, 40, 1e-6);
    // The exit is a free end; LinkOf gives -1 for a joint without a link.
    EXPECT_EQ(LinkOf(1, 1), -1);
}

// A helix climbing (or descending) in the plain mode keeps its lowest turn on the ground and marks every
// piece above it as a bridge; in the tunnel or bridge mode every piece takes that mark. Raised joints take
// the chosen supports (arches, or none: spFloat), joints at 0 none.
TEST_F(THelixTest, TurnsAboveTheLowestAreBridgesAndTakeTheChosenSupports)
{
    const struct {
        const char *Name;
        double Entry, Height;
        uint8_t Mode;
        int32_t Supports;
    } cases[] = {{"climbing, plain, arches", 0, 120, 0, 1},
                 {"descending, plain, no supports", 120, -120, 0, 0},
                 {"climbing, tunnel", 0, 120, 1, 1},
                 {"descending, bridge", 90, -60, 2, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The straight is moved to the entry height of the case, since the undo at the end of the
        // previous case removes only the helix. The end is then selected again for the new build.
        Plan->GetRail(0)->SetAllHeights(c.Entry);
        SelectEnd();
        Settle();
        Params.EntryHeight = float(c.Entry);
        SetTurns(2, float(c.Height));
        Choice.Structure = c.Mode;
        Choice.Supports = c.Supports;
        const auto part = Curve(30);
        ASSERT_TRUE(Create(*part).Built);
        ASSERT_EQ(Plan->RailCount(), 25);
        const double bottom = std::min(c.Entry, c.Entry + c.Height);
        // Both cases with 120 mm give 60 mm per turn, and the one from 90 down to 30 gives 30 mm
        // per turn.
        const double perTurn = std::fabs(c.Height) / 2;
        int32_t grounded = 0;
        for (int32_t i = 1; i < 25; ++i) {
            SCOPED_TRACE(i);
            const TRail &piece = Plan->ReadRail(i);
            // A piece belongs to the lowest turn when its lower end is less than one turn's rise
            // above the bottom. For 0 to 120 each piece climbs 5 mm: piece 12 starts at 55 and
            // counts, piece 13 starts at 60 and does not. The small tolerance keeps rounding from
            // counting a piece that starts exactly on the boundary.
            const bool lowestTurn = std::min(piece.Joints[0].Z, piece.Joints[1].Z) < bottom + perTurn - 1e-6;
            grounded += lowestTurn ? 1 : 0;
            for (const TJunctionPoint &j : piece.Joints) {
                // A mode other than 0 goes on every piece unchanged. In the plain mode the lowest
                // turn gets 0 and the pieces above it get 2, the bridge mark.
                EXPECT_EQ(j.Structure, c.Mode != 0 ? c.Mode : lowestTurn ? 0 : 2);
                EXPECT_EQ(j.Support, j.Z > 0 ? (c.Supports == 1 ? spArch : spFloat) : spNone);
            }
        }
        // The count is checked separately because the expected mark depends on lowestTurn: if the
        // heights were wrong, every piece could fall on one side of the boundary and the checks
        // above would still agree.
        EXPECT_EQ(grounded, 12) << "one turn of 30° curves";
        ASSERT_TRUE(Plan->Undo());
        ASSERT_EQ(Plan->RailCount(), 1);
    }
}

// A flexible piece's sections carry its bridge or tunnel mark too: each piece of a flexible helix is
// marked through and through, as the copy the undo keeps of it is.
TEST_F(THelixTest, AFlexibleHelixMarksItsPiecesSectionsAsTheirCopiesAre)
{
    const struct {
        const char *Name;
        uint8_t Mode;
    } cases[] = {{"plain: the turns above the lowest are bridges", 0}, {"tunnel", 1}};
    const auto part = Flex();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Choice.Structure = c.Mode;
        // Neither the height nor the radius is a round number, so the comparison with the copy
        // below runs on coordinates and heights that do not come out even.
        SetTurns(2, 93.71828f, 437.123456f);
        ASSERT_TRUE(Create(*part).Built);
        std::set<uint8_t> marks;
        for (int32_t i = 1; i < Plan->RailCount(); ++i) {
            SCOPED_TRACE(i);
            // A cast to a reference throws when the type does not match, so a piece that is not
            // flexible fails the test here instead of being passed over.
            const auto &piece = dynamic_cast<const TFlexRail &>(Plan->ReadRail(i));
            const uint8_t mark = piece.Joints[0].Structure;
            marks.insert(mark);
            EXPECT_EQ(piece.Joints[1].Structure, mark);
            // The sections keep joints of their own, apart from the two outer joints of the piece.
            // Marking only the outer ones would leave the sections at their old mark.
            for (int32_t k = 0; k < piece.SectionCount(); ++k)
                for (const TJunctionPoint &j : piece.GetSection(k)->Joints)
                    EXPECT_EQ(j.Structure, mark) << "section " << k;
            EXPECT_TRUE(piece.CreateCopy()->SameAs(piece));
        }
        // In the plain mode both marks have to occur. Without this check a helix with the same
        // mark on every piece would pass the loop above.
        EXPECT_EQ(marks, (c.Mode == 0 ? std::set<uint8_t>{0, 2} : std::set<uint8_t>{1}));
        // The next step's undo check compares every piece with its copy.
        ASSERT_TRUE(Plan->Undo());
        ASSERT_EQ(Plan->RailCount(), 1);
    }
}

// The terrain under a helix built from the ground follows its lowest turn: a point of the lowest turn
// with the turn above passing over it keeps the lowest turn's height, so the lower track stays open.
TEST_F(THelixTest, TheTerrainFollowsTheLowestTurnUnderTheTurnsAbove)
{
    // Two turns over 120 mm put the turns 60 mm apart. Piece 4 ends after 4 × 30 = 120° at 120 × 4
    // / 24 = 20 mm; piece 16 ends after 480°, at the same place in plan, at 80 mm.
    SetTurns(2, 120);
    const auto part = Curve(30);
    ASSERT_TRUE(Create(*part).Built);
    // Piece 4 ends a third of the way round the first turn; piece 16 ends right above it, 60 mm higher.
    const TJunctionPoint &low = Plan->ReadRail(4).Joints[1];
    const TJunctionPoint &high = Plan->ReadRail(16).Joints[1];
    // These three are preconditions. If the points did not lie above each other, a ground height
    // read at one of them would say nothing about the other.
    ASSERT_NEAR(low.X, high.X, 1e-3);
    ASSERT_NEAR(low.Y, high.Y, 1e-3);
    ASSERT_NEAR(high.Z - low.Z, 60, 1e-3);
    TTerrain terrain;
    ASSERT_TRUE(BuildTerrainGrid(*Plan, terrain, 3, TTerrainLibrary{}, nullptr));
    float ground = 0;
    ASSERT_TRUE(TerrainHeightAt(terrain, low.X, low.Y, ground));
    // The ground has to lie within 3 mm of the 20 mm of the lower track. Terrain that followed the
    // upper turn would come close to 80 instead.
    EXPECT_NEAR(ground, low.Z, 3) << "the lowest turn lies on the ground";
    EXPECT_LT(ground, high.Z - 2 * RailwayTest::H0Metrics().Gauge) << "the turn above does not bury it";
}

// A quarter turn of 30° curves is three pieces. With AfterCreation 0 nothing is selected and the
// exit at 20 mm becomes the current free end, so building can go on from there; with 1 all three
// pieces are selected.
TEST_F(THelixTest, AfterCreationSelectsTheExitOrTheWholeHelix)
{
    Choice.AfterCreation = 0;
    SetTurns(0.25f, 20);
    const auto part = Curve(30);
    ASSERT_TRUE(Create(*part).Built);
    EXPECT_EQ(Plan->SelectedRailCount(), 0);
    TJunctionPoint current;
    Plan->GetCurrentFreePoint(current);
    EXPECT_EQ(current.Owner, &Plan->ReadRail(Plan->RailCount() - 1));
    EXPECT_NEAR(current.Z, 20, 1e-6);

    ASSERT_TRUE(Plan->Undo());
    // The first build moved the current free end to its exit, and the undo removed that piece.
    // Without selecting again the second helix might not start at the straight.
    SelectEnd();
    Choice.AfterCreation = 1;
    ASSERT_TRUE(Create(*part).Built);
    EXPECT_EQ(Plan->SelectedRailCount(), 3);
}

// When the exit is no free end the search goes once round the free ends and leaves the current one.
TEST_F(THelixTest, ExitSearchStopsAfterOneCycle)
{
    Plan->AddRail(Straight(500, 0, 0));
    // The two separate straights have free ends at X = 0, 100, 500 and 600. The search starts from
    // index 2. Piece 0 has no joint at X = 55, so it must come back to index 2 and return false,
    // while the end at X = 0 is found and becomes index 0.
    Plan->SetCurrentFreePointIndex(2);
    EXPECT_FALSE(MakeFreeEndCurrent(*Plan, &Plan->ReadRail(0), TCoord{55, 0}));
    EXPECT_EQ(Plan->CurrentFreePoint(), 2);
    EXPECT_TRUE(MakeFreeEndCurrent(*Plan, &Plan->ReadRail(0), TCoord{0, 0}));
    EXPECT_EQ(Plan->CurrentFreePoint(), 0);
    TJunctionPoints none;
    // An empty plan has no free end to go round, so the search must return false at once instead
    // of waiting to meet its starting point.
    Plan->Clear();
    EXPECT_FALSE(MakeFreeEndCurrent(*Plan, nullptr, TCoord{0, 0}));
}

TEST_F(THelixTest, RefusalsLeaveThePlanAsItWas)
{
    // Each case trips one check: 36° curves make 10 pieces per turn and so 12.5 for 1 1/4 turns;
    // 1000 turns of 30° curves would need 12000 pieces; radius 250 is below the minimum of 300;
    // and a flexible part of length 0 cannot form an arc. Only the refusal for too many pieces
    // expects Close to be set.
    struct Case {
        const char *name;
        bool flex;
        double partAngle, flexLength;
        float turns, radius;
        QString message;
        bool closes;
    } cases[] = {
        {"no turns", false, 30, 0, 0, 400, Translate("$eIncorrectValue") + "\n\n(Turns: 0)", false},
        {"36° curves do not make 1 1/4 turns", false, 36, 0, 1.25f, 400,
         Translate("$IncompatibleAngleForRotations1") + "\n\n" + Translate("$IncompatibleAngleForRotations2"), false},
        {"too many pieces", false, 30, 0, 1000, 400,
         Translate("$HelixCreationErr0") + "\n\n(Error code 02)\n\n" + Translate("$HelixCreationErr2"), true},
        {"radius below the flex minimum", true, 0, 1000, 1, 250,
         Translate("$eIncorrectValue") + "\n\nRadius: 250 mm\n\n" + Translate("$TooSmallR") + " 300 mm", false},
        {"no arc fits a piece", true, 0, 0, 1, 400,
         Translate("$HelixCreationErr0") + "\n\n(Error code 01)\n\n" + Translate("$HelixCreationErr1"), false},
    };
    // The captions end up in the messages, so the expected texts "(Turns: 0)" and "Radius: 250 mm"
    // depend on them.
    Choice.TurnsCaption = QStringLiteral("Turns:");
    Choice.RadiusCaption = QStringLiteral("Radius:");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetTurns(c.turns, 60, c.radius);
        std::unique_ptr<TRail> part = c.flex ? std::unique_ptr<TRail>(Flex(c.flexLength))
                                             : std::unique_ptr<TRail>(Curve(c.partAngle));
        const int32_t before = Plan->UndoTop();
        const THelixOutcome out = Create(*part);
        ASSERT_TRUE(out.Refusal.has_value());
        EXPECT_EQ(out.Refusal->Message, c.message);
        EXPECT_EQ(out.Close, c.closes);
        EXPECT_FALSE(out.Built);
        EXPECT_EQ(Plan->RailCount(), 1);
        EXPECT_EQ(Plan->UndoTop(), before);
    }
}

// The gradient is the height over the length of track: 60 / 2513.3 is 2.4 %, still in the normal
// colour, 2.8 % and 3.2 % are orange, and 3.6 % is red and bold. A descending helix keeps its
// minus sign in the gradient but is coloured by size, and its height per turn is shown without a
// sign.
TEST(THelixReadouts, GradeAndClearanceColours)
{
    ResetSettings();
    // This test has no fixture, so it sets the shared settings itself. ApplyUnitFactor has to
    // follow each change of UnitsMm for the new unit to take effect.
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    struct Case {
        float turns, height;
        double scale;
        QString grade;
        TColor gradeColor;
        bool gradeBold;
        QString perTurn;
        TColor perTurnColor;
        bool perTurnBold;
    } cases[] = {
        // radius 400: one turn is 2513.3 mm of track
        {1, 60, 200, "2.4 %", HelixDialogColor, false, "60.0 mm", HelixDialogColor, false},
        {1, 70, 200, "2.8 %", HelixWarnOrange, false, "70.0 mm", HelixDialogColor, false},
        {1, 90, 200, "3.6 %", HelixWarnRed, true, "90.0 mm", HelixDialogColor, false},
        {1, -90, 200, "-3.6 %", HelixWarnRed, true, "90.0 mm", HelixDialogColor, false},
        // clearance in full size: 80 mm × 87 = 6960 mm, 90 → 7830, 60 → 5220
        {2, 160, 87, "3.2 %", HelixWarnOrange, false, "80.0 mm", HelixWarnOrange, false},
        {2, 180, 87, "3.6 %", HelixWarnRed, true, "90.0 mm", HelixDialogColor, false},
        {2, 120, 87, "2.4 %", HelixDialogColor, false, "60.0 mm", HelixWarnRed, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grade.toStdString());
        THelixParams p{c.turns, 400, c.height, 10, 10 + c.height};
        const THelixReadouts r = HelixReadouts(true, p, c.scale, "mm");
        EXPECT_EQ(r.Gradient.Text, c.grade);
        EXPECT_EQ(r.Gradient.Color, c.gradeColor);
        EXPECT_EQ(r.Gradient.Bold, c.gradeBold);
        EXPECT_EQ(r.HeightPerTurn.Text, c.perTurn);
        EXPECT_EQ(r.HeightPerTurn.Color, c.perTurnColor);
        EXPECT_EQ(r.HeightPerTurn.Bold, c.perTurnBold);
    }
    // Entry 30 with a difference of -60 ends at -30, below the base, which turns the exit height
    // red and bold. Two turns share the 60 mm, giving 30 mm per turn.
    THelixParams below{2, 400, -60, 30, -30};
    THelixReadouts r = HelixReadouts(true, below, 87, "mm");
    EXPECT_EQ(r.ExitHeight.Text, QStringLiteral("-30.0 mm"));
    EXPECT_TRUE(r.ExitHeight.Bold);
    EXPECT_EQ(r.ExitHeight.Color, HelixWarnRed);
    EXPECT_EQ(r.HeightPerTurn.Text, QStringLiteral("30.0 mm"));

    // With percent switched off the same ratio is shown per mille: 60 / 2513.3 is 23.9 ‰. In
    // inches 60 mm become 60 / 25.4 = 2.36, with two decimals.
    Settings.GradientsInPercent = false;
    r = HelixReadouts(true, THelixParams{1, 400, 60, 0, 60}, 87, "mm");
    EXPECT_EQ(r.Gradient.Text, QStringLiteral("23.9 ") + QChar(0x2030));
    Settings.UnitsMm = false;
    ApplyUnitFactor();
    r = HelixReadouts(true, THelixParams{1, 400, 60, 0, 60}, 87, "in");
    EXPECT_EQ(r.HeightPerTurn.Text, QStringLiteral("2.36 in"));
    // Without turns there is no track length to divide by, and without a height difference there
    // is no climb to show. Both give "(?)" and a grey exit height.
    for (const THelixParams &p : {THelixParams{0, 400, 60, 0, 60}, THelixParams{1, 400, 0, 0, 0}}) {
        r = HelixReadouts(true, p, 87, "mm");
        EXPECT_EQ(r.Gradient.Text, QStringLiteral("(?)"));
        EXPECT_EQ(r.ExitHeight.Color, clGray);
    }
    // The first argument overrides the parameters: with false even complete values give "(?)".
    EXPECT_EQ(HelixReadouts(false, THelixParams{1, 400, 60, 0, 60}, 87, "mm").HeightPerTurn.Text, QStringLiteral("(?)"));
    ResetSettings();
    ApplyUnitFactor();
}

TEST_F(THelixTest, ReadsItsParametersOrRefuses)
{
    // The whole turns come from the text and the fraction from the index after it: "1" with index
    // 2 gives 1.5. The entry height of 15 is passed separately, so a height of 60 leads to exit
    // 75.
    THelixEntry e{"1", 2, "400", "60", "Turns:", "Radius:", "Height:"};
    THelixParams p;
    ASSERT_FALSE(ReadHelixParameters(e, true, true, 15, p).has_value());
    EXPECT_FLOAT_EQ(p.Turns, 1.5f);
    EXPECT_FLOAT_EQ(p.Radius, 400);
    EXPECT_FLOAT_EQ(p.ExitHeight, 75);
    // Beside the message a refusal names the box that takes the focus and says whether the preview
    // turns white, which these cases expect only for a wrong number of turns. The order of the
    // checks shows as well: -10000.5 from entry 15 would also end below the base, yet the limit is
    // reported first.
    struct Case {
        QString turns, radius, height;
        QString message;
        const char *focus;
        bool white;
    } cases[] = {
        {"", "400", "60", Translate("$eMissingValues") + "\n\n(Turns)", "E_Turns_dntr_", true},
        {"-1", "400", "60", FormatDelphi(Translate("$eInvalidValue"), {QStringLiteral("\"-1\"")}), "E_Turns_dntr_", true},
        {"1", "", "60", Translate("$eMissingValues") + "\n\n(Radius)", "E_Radius_dntr_", false},
        {"1", "0", "60", FormatDelphi(Translate("$eInvalidValue"), {QStringLiteral("\"0\"")}), "E_Radius_dntr_", false},
        {"1", "400", "", Translate("$eMissingValues") + "\n\n(Height)", "E_Height_dntr_", false},
        {"1", "400", "0", FormatDelphi(Translate("$eInvalidValue"), {QStringLiteral("\"0\"")}), "E_Height_dntr_", false},
        {"1", "400", "-20", Translate("$HelixExitBelowBase"), "E_Height_dntr_", false},
        // Beyond what a layout holds (1000 turns, 100 m of radius, 10 m of height up or down) the message names
        // the limit; a count of turns too long for an integer is past it as well.
        {"1001", "400", "60", Translate("$eIncorrectValue") + "\n\nTurns: 1001\n\n" + Translate("$LargestAllowedValue") + " 1000",
         "E_Turns_dntr_", true},
        {"99999999999", "400", "60",
         Translate("$eIncorrectValue") + "\n\nTurns: 99999999999\n\n" + Translate("$LargestAllowedValue") + " 1000",
         "E_Turns_dntr_", true},
        {"1", "100000.1", "60",
         Translate("$eIncorrectValue") + "\n\nRadius: 100000.1 mm\n\n" + Translate("$LargestAllowedValue") + " 100000 mm",
         "E_Radius_dntr_", false},
        {"1", "400", "499999999",
         Translate("$eIncorrectValue") + "\n\nHeight: 499999999 mm\n\n" + Translate("$LargestAllowedValue") + " 10000 mm",
         "E_Height_dntr_", false},
        {"1", "400", "-10000.5",
         Translate("$eIncorrectValue") + "\n\nHeight: -10000.5 mm\n\n" + Translate("$SmallestAllowedValue") + " -10000 mm",
         "E_Height_dntr_", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Only the three texts change from case to case; the captions and the fraction index 2
        // stay from the first entry.
        e.TurnsText = c.turns;
        e.RadiusText = c.radius;
        e.HeightText = c.height;
        const auto refusal = ReadHelixParameters(e, true, true, 15, p);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->Refusal.Message, c.message);
        EXPECT_EQ(refusal->Refusal.Focus, QString::fromLatin1(c.focus));
        EXPECT_EQ(refusal->WhitePreview, c.white);
    }
    // The limits themselves are taken.
    e = {"1000", 0, "100000", "10000", "Turns:", "Radius:", "Height:"};
    // The fraction index is 0 here, since index 2 would make 1000.5 turns and go past the limit.
    EXPECT_FALSE(ReadHelixParameters(e, true, true, 0, p).has_value());
    // In inches the limit is named in inches, rounded down so that the value named is taken.
    Settings.UnitsMm = false;
    // The limit of 10000 mm is 393.7008 in, named as 393.7. An entry of 393.71 in is 10000.23 mm
    // and refused, 393.7 in is 9999.98 mm and taken. For the radius 100000 mm are 3937.008 in, so
    // 3937.01 is refused and 3937 is named.
    ApplyUnitFactor();
    e = {"1", 0, "40", "393.71", "Turns:", "Radius:", "Height:"};
    const auto inches = ReadHelixParameters(e, true, true, 0, p);
    ASSERT_TRUE(inches.has_value());
    EXPECT_EQ(inches->Refusal.Message,
              Translate("$eIncorrectValue") + "\n\nHeight: 393.71 in\n\n" + Translate("$LargestAllowedValue") + " 393.7 in");
    e.HeightText = "393.7";
    EXPECT_FALSE(ReadHelixParameters(e, true, true, 0, p).has_value());
    e = {"1", 0, "3937.01", "4", "Turns:", "Radius:", "Height:"};
    const auto radius = ReadHelixParameters(e, true, true, 0, p);
    ASSERT_TRUE(radius.has_value());
    EXPECT_EQ(radius->Refusal.Message,
              Translate("$eIncorrectValue") + "\n\nRadius: 3937.01 in\n\n" + Translate("$LargestAllowedValue") + " 3937 in");
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    // Without the height an empty height box is fine.
    e = {"2", 0, "400", "", "Turns:", "Radius:", "Height:"};
    // The same empty height is refused in the case list above, where both flags are true.
    EXPECT_FALSE(ReadHelixParameters(e, false, false, 0, p).has_value());
}

// A curve is listed only if whole pieces make a full turn: 360 / 30 gives the "x12", while 33°
// does not divide 360 and gives an empty text, as a straight does. The second argument switches
// the radius to two decimals.
TEST(THelixTrackList, OffersWholeTurnCurvesAndBendableFlex)
{
    ResetSettings();
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    TCurvedRail thirty("R2", "24230", H0Metrics(), At(0, 0, 0), 360, 30, 0, false);
    EXPECT_EQ(HelixTrackItemText(thirty, false, "mm"), QStringLiteral("R2 - R: 360 mm / 30° [x12] (#24230)"));
    EXPECT_EQ(HelixTrackItemText(thirty, true, "mm"), QStringLiteral("R2 - R: 360.00 mm / 30° [x12] (#24230)"));
    TCurvedRail odd("R9", "1", H0Metrics(), At(0, 0, 0), 360, 33, 0, false);
    EXPECT_EQ(HelixTrackItemText(odd, false, "mm"), QString());
    TFlexRail gleis("Gleis", "9", H0Metrics(), At(0, 0, 0), 900, 300, false);
    EXPECT_EQ(HelixTrackItemText(gleis, false, "mm"), QStringLiteral("Gleis (#9) [Flex]"));
    TFlexRail flex("Flex track", "8", H0Metrics(), At(0, 0, 0), 900, 300, false);
    EXPECT_EQ(HelixTrackItemText(flex, false, "mm"), QStringLiteral("Flex track (#8)"));
    EXPECT_EQ(HelixTrackItemText(*Straight(0, 0, 0), false, "mm"), QString());
    // A flexible part has no radius of its own, so its minimum radius is returned; a curve returns
    // the radius it was built with.
    EXPECT_DOUBLE_EQ(HelixPartRadius(flex), 300);
    EXPECT_DOUBLE_EQ(HelixPartRadius(thirty), 360);
}

} // namespace HelixTest
