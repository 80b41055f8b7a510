// The easement builder against the clothoid worked out from its series: where the laid track ends and
// how it faces for a table of radii and angles and both transitions, the step count, a step shorter than
// 1 mm, a large radius, several pieces, one undo step, pieces equal to their undo copies, and the
// dialog's checks.
#include "editing/easement.h"

#include <cmath>

#include "editor_fixture.h"
#include "foundation/numbers.h"
#include "layout/plan_edit.h"
#include "foundation/translation.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace EasementTest {

// As the dialog's OK: the easement is one edit, committed as one step when it was built.
bool BuildEasement(TRailway &plan, const TFlexRail &prototype, bool toLeft, bool straightToCurve, float angle,
                   float radius, TColor trackColor)
{
    TPlanEdit edit(plan);
    const bool built = BuildEasementCurve(edit, prototype, toLeft, straightToCurve, angle, radius, trackColor);
    if (built)
        edit.Commit(QStringLiteral("Easement"));
    return built;
}

using namespace EditorTest;

constexpr double Pi = 3.14159265358979323846;

// End of the clothoid that turns by theta (radians) over length L, from the power series of the Fresnel
// integrals: x = L·Σ(−1)^k θ^2k / ((2k)!(4k+1)), y = L·Σ(−1)^k θ^(2k+1) / ((2k+1)!(4k+3)).
TCoord SeriesEnd(double theta, double length)
{
    double x = 0, y = 0, term = 1; // term = θ^m / m!
    for (int m = 0; m < 40; ++m) {
        if (m > 0)
            term *= theta / m;
        const double sign = (m / 2) % 2 ? -1 : 1;
        if (m % 2 == 0)
            x += sign * term / (2 * m + 1);
        else
            y += sign * term / (2 * m + 1);
    }
    return {length * x, length * y};
}

double AngleDiff(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

class TEasementTest : public TEditorTest {
protected:
    std::unique_ptr<TFlexRail> Proto;

    void SetUp() override
    {
        TEditorTest::SetUp();
        Settings.FlexMinRadiusMode = 0;
        Settings.GlobalValueTakesPrecedence = false;
        Proto = std::make_unique<TFlexRail>("Flex", "9", H0Metrics(), At(0, 0, 0), 1000, 300, false);
        Proto->LibraryRef = QStringLiteral("LIB:9");
        // A straight from (0, 0) to (100, 0); its end at (100, 0), heading 0, is the free joint.
        Plan->AddRail(Straight(0, 0, 0));
        SelectEnd();
        Settle();
    }
    void SelectEnd()
    {
        TJunctionPoints ends;
        Plan->GetFreeEnds(3, ends);
        for (size_t i = 0; i < ends.size(); ++i)
            if (std::fabs(ends[i].X - 100) < 1e-9)
                Plan->SetCurrentFreePointIndex(int32_t(i));
    }
    // The far end of the new chain: the free joint of the new pieces that is not on the straight.
    TJunctionPoint ChainEnd() const
    {
        TJunctionPoints ends;
        Plan->GetFreeEnds(3, ends);
        TJunctionPoint far;
        for (const TJunctionPoint &e : ends)
            if (e.Owner != &Plan->ReadRail(0))
                far = e;
        return far;
    }
    double ChainLength() const
    {
        double sum = 0;
        for (int32_t i = 1; i < Plan->RailCount(); ++i)
            sum += Plan->ReadRail(i).GetLength();
        return sum;
    }
};

TEST(TEasementSampling, CountsStepsUpToTheAngle)
{
    struct Case {
        float angle, radius, step;
        int32_t count;
    } cases[] = {
        {45, 500, 0.02f, 45},     // (44·0.02)² = 0.774 rad stays below 45°
        {90, 200, 0.05f, 24},     // the sine test ends the count past 90° and takes one step back
        {5, 100, 0.05f, 6},       // a short curve still has several steps
        {30, 1000, 0.01f, 73},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << "° R" << c.radius);
        const TEasementSampling s = EasementSampling(c.angle, c.radius);
        EXPECT_FLOAT_EQ(s.Step, c.step);
        EXPECT_EQ(s.Count, c.count);
        EXPECT_NEAR(s.Length, 2 * c.radius * c.angle * Pi / 180, 1e-3);
    }
}

// With a large radius the smallest step would stop at the cap of 6281 steps long before the angle: the
// step grows so that the count reaches the angle, leaving about θ/3000 to the last correction.
TEST(TEasementSampling, LargeRadiusStepGrowsInsteadOfHittingTheCap)
{
    for (float angle : {23.f, 45.f, 60.f, 90.f}) {
        for (float radius : {60000.f, 200000.f, 1e6f}) {
            SCOPED_TRACE(testing::Message() << angle << "° R" << radius);
            const TEasementSampling s = EasementSampling(angle, radius);
            const double theta = angle * Pi / 180;
            EXPECT_LT(s.Count, MaxEasementSteps);
            const double reached = std::pow(double(s.Count) * s.Step, 2);
            EXPECT_LE(std::fabs(theta - reached), theta / 2990);
        }
    }
}

TEST(TEasementGeometry, ClothoidPointsMatchTheSeries)
{
    const TCoords p = ClothoidPoints(45, 785.398, 45);
    ASSERT_EQ(p.size(), 46u);
    const TCoord end = SeriesEnd(Pi / 4, 785.398);
    EXPECT_NEAR(p.back().X, end.X, 1e-6);
    EXPECT_NEAR(p.back().Y, end.Y, 1e-6);
    // Halfway along the length the tangent angle is a quarter of the end's: the curve's own shape.
    const TCoord half = SeriesEnd(Pi / 16, 785.398 / 2);
    const TCoords q = ClothoidPoints(45, 785.398, 2);
    EXPECT_NEAR(q[1].X, half.X, 1e-6);
    EXPECT_NEAR(q[1].Y, half.Y, 1e-6);
}

TEST_F(TEasementTest, EndsOnTheClothoidForRadiiAnglesAndBothTransitions)
{
    struct Case {
        float radius, angle;
        bool toLeft, straightToCurve;
    } cases[] = {
        {500, 45, true, true},    {500, 45, false, true},  {300, 90, true, true},   {1200, 15, false, true},
        {200, 90, false, true},   {800, 5, true, true},    {500, 45, true, false},  {500, 45, false, false},
        {450, 90, true, false},   {2000, 30, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "R" << c.radius << " " << c.angle << "° " << (c.toLeft ? "left" : "right")
                                        << (c.straightToCurve ? " straight-to-curve" : " curve-to-straight"));
        Plan->Undo();
        ASSERT_EQ(Plan->RailCount(), 1);
        SelectEnd();
        ASSERT_TRUE(BuildEasement(*Plan, *Proto, c.toLeft, c.straightToCurve, c.angle, c.radius, clNone));
        const double theta = c.angle * Pi / 180;
        const double length = 2 * c.radius * theta;
        const double side = c.toLeft ? -1 : 1; // a left turn runs towards −Y, its heading falls
        TCoord offset;
        if (c.straightToCurve) {
            const TCoord e = SeriesEnd(theta, length);
            offset = {e.X, side * e.Y};
        } else {
            // The same curve travelled from its curved end: the end seen from the curved end, turned so
            // that the curved end faces the free joint's way.
            const TCoord e = SeriesEnd(theta, length);
            offset = {e.X * std::cos(theta) + e.Y * std::sin(theta), side * (e.X * std::sin(theta) - e.Y * std::cos(theta))};
        }
        const TJunctionPoint end = ChainEnd();
        ASSERT_NE(end.Owner, nullptr);
        EXPECT_NEAR(end.X, 100 + offset.X, 0.05);
        EXPECT_NEAR(end.Y, offset.Y, 0.05);
        EXPECT_NEAR(AngleDiff(end.Direction, side * c.angle), 0, 0.01);
        // The laid track is as long as the curve (the chords of its steps are a little shorter).
        EXPECT_NEAR(ChainLength(), length, 0.05 + length * 5e-4);
        // The new chain hangs on the free joint and ends selected, the straight not.
        EXPECT_GT(LinkOf(0, 1), 0);
        EXPECT_FALSE(Plan->ReadRail(0).Selected);
        for (int32_t i = 1; i < Plan->RailCount(); ++i) {
            const auto &flex = dynamic_cast<const TFlexRail &>(Plan->ReadRail(i));
            EXPECT_TRUE(flex.Selected && flex.Finished);
            EXPECT_EQ(flex.PropFlags & TRailProp::Easement, TRailProp::Easement);
            EXPECT_EQ(flex.LibraryRef, QStringLiteral("LIB:9"));
            for (const auto &section : flex.Sections)
                EXPECT_GT(section->GetLength(), 0);
        }
    }
}

// The curved end sits on the free joint when the transition runs from curve to straight: the tight
// sections come first, the long straight steps last.
TEST_F(TEasementTest, CurveToStraightStartsWithItsTightestSteps)
{
    ASSERT_TRUE(BuildEasement(*Plan, *Proto, true, false, 45, 500, clNone));
    ASSERT_EQ(Plan->RailCount(), 2);
    const auto &flex = dynamic_cast<const TFlexRail &>(Plan->ReadRail(1));
    std::vector<double> turns;
    for (const auto &section : flex.Sections)
        if (const auto *curve = dynamic_cast<const TCurvedRail *>(section.get()))
            turns.push_back(curve->Angle);
    ASSERT_GT(turns.size(), 10u);
    EXPECT_GT(turns[1], turns[turns.size() - 3]);
    EXPECT_EQ(EasementTransitionFor(ChainEnd()), 0); // its far end continues straight
}

TEST_F(TEasementTest, LongEasementFillsEveryPieceButTheLast)
{
    Proto->PieceLength = 300;
    ASSERT_TRUE(BuildEasement(*Plan, *Proto, false, true, 45, 500, clRed));
    ASSERT_EQ(Plan->RailCount(), 4); // 785.4 mm over pieces of 300 mm
    // Full to the thousandth of a millimetre the plan file keeps of a section.
    for (int32_t i = 1; i < 3; ++i)
        EXPECT_NEAR(Plan->ReadRail(i).GetLength(), 300, 1e-3);
    EXPECT_LT(Plan->ReadRail(3).GetLength(), 300);
    for (int32_t i = 1; i < 4; ++i) {
        EXPECT_EQ(LinkOf(i, 0), i - 1);
        EXPECT_EQ(Plan->ReadRail(i).Color, clRed);
    }
    const TJunctionPoint end = ChainEnd();
    const TCoord e = SeriesEnd(Pi / 4, 785.398163);
    EXPECT_NEAR(end.X, 100 + e.X, 0.05);
    EXPECT_NEAR(end.Y, e.Y, 0.05);
}

// A step shorter than 1 mm: no straight of negative length, and the track still ends on the curve.
TEST_F(TEasementTest, StepsShorterThanOneMillimetreLeaveNoNegativeStraight)
{
    const TEasementSampling s = EasementSampling(5, 10);
    ASSERT_LT(s.Length / s.Count, 1.0);
    ASSERT_TRUE(BuildEasement(*Plan, *Proto, true, true, 5, 10, clNone));
    const auto &flex = dynamic_cast<const TFlexRail &>(Plan->ReadRail(1));
    for (const auto &section : flex.Sections)
        EXPECT_GT(section->GetLength(), 0);
    const TCoord e = SeriesEnd(5 * Pi / 180, s.Length);
    const TJunctionPoint end = ChainEnd();
    EXPECT_NEAR(end.X, 100 + e.X, 0.05);
    EXPECT_NEAR(end.Y, -e.Y, 0.05);
    EXPECT_NEAR(AngleDiff(end.Direction, -5), 0, 0.01);
}

TEST_F(TEasementTest, LargeRadiusEndsOnTheCurveAcrossManyPieces)
{
    Proto->PieceLength = 5000;
    ASSERT_TRUE(BuildEasement(*Plan, *Proto, false, true, 60, 150000, clNone));
    const double length = 2 * 150000 * Pi / 3;
    EXPECT_EQ(Plan->RailCount(), 1 + int32_t(std::ceil(length / 5000)));
    const TCoord e = SeriesEnd(Pi / 3, length);
    const TJunctionPoint end = ChainEnd();
    EXPECT_NEAR(end.X, 100 + e.X, 0.05);
    EXPECT_NEAR(end.Y, e.Y, 0.05);
    EXPECT_NEAR(AngleDiff(end.Direction, 60), 0, 0.01);
}

TEST_F(TEasementTest, IsOneUndoStep)
{
    const int32_t before = Plan->UndoTop();
    Proto->PieceLength = 300;
    ASSERT_TRUE(BuildEasement(*Plan, *Proto, true, false, 45, 500, clNone));
    EXPECT_EQ(Plan->UndoTop(), before + 1);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 1);
}

// The road never bends tighter than its smallest radius, so a kink may fill what is left of a piece; a
// straight that then keeps no length is no section. Every piece of the chain equals the copy an undo
// step keeps of it (the next step's check compares them), for track and road, with angles and radii of
// many decimals.
TEST_F(TEasementTest, EveryPieceOfTheChainEqualsItsUndoCopy)
{
    // As the shipped libraries give them: 600 mm pieces, 150 mm the smallest radius.
    const TFlexPath road("Flexible road", "RD-F", H0Metrics(), At(0, 0, 0), 600, 150, false);
    const TFlexRail track("Flexible track", "F-600", H0Metrics(), At(0, 0, 0), 600, 150, false);
    struct Case {
        float radius, angle;
        bool toLeft, straightToCurve;
    } cases[] = {
        {1679.52294921875f, 148.15376281738281f, false, true}, {456.789123f, 33.3333333f, true, false},
        {222.222222f, 91.2345678f, false, false},               {1234.56789f, 7.65432109f, true, true},
        {987.654321f, 63.0123456f, false, true},
    };
    for (const TFlexRail *prototype : {static_cast<const TFlexRail *>(&road), &track}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << prototype->Name.toStdString() << " R" << c.radius << " " << c.angle
                                            << "° " << (c.toLeft ? "left" : "right")
                                            << (c.straightToCurve ? " straight-to-curve" : " curve-to-straight"));
            ASSERT_EQ(Plan->RailCount(), 1);
            SelectEnd();
            ASSERT_TRUE(BuildEasement(*Plan, *prototype, c.toLeft, c.straightToCurve, c.angle, c.radius, clNone));
            for (int32_t i = 1; i < Plan->RailCount(); ++i) {
                const auto &piece = dynamic_cast<const TFlexRail &>(Plan->ReadRail(i));
                EXPECT_TRUE(piece.SameAs(*piece.CreateCopy())) << "piece " << i;
                for (const auto &section : piece.Sections)
                    EXPECT_GT(section->GetLength(), 0) << "piece " << i;
            }
            EXPECT_NO_THROW(Plan->PushUndo()) << "the undo check finds the chain as it was stored";
            ASSERT_TRUE(Plan->Undo());
            ASSERT_TRUE(Plan->Undo());
        }
    }
}

TEST_F(TEasementTest, RefusedWithoutAFreeJoint)
{
    Plan->SetCurrentFreePointIndex(-1);
    Plan->SetStartPointShown(0);
    const int32_t before = Plan->UndoTop();
    TJunctionPoint j;
    Plan->GetCurrentFreePoint(j);
    if (!j.Owner) {
        EXPECT_FALSE(BuildEasement(*Plan, *Proto, true, true, 45, 500, clNone));
        EXPECT_EQ(Plan->RailCount(), 1);
        EXPECT_EQ(Plan->UndoTop(), before);
    }
}

TEST_F(TEasementTest, TransitionFollowsThePieceOfTheFreeJoint)
{
    EXPECT_EQ(EasementTransitionFor(Plan->ReadRail(0).Joints[1]), 0);
    auto curve = std::make_unique<TCurvedRail>("C", "2", H0Metrics(), At(0, 500, 0), 400, 30, 0, false);
    EXPECT_EQ(EasementTransitionFor(curve->Joints[1]), 1);
    TFlexRail flex("F", "9", H0Metrics(), At(0, 900, 0), 1000, 100, false);
    flex.AddStraightSection(100);
    flex.AddCurvedSection(0, false, 300, 20);
    flex.SetFinished(true);
    EXPECT_EQ(EasementTransitionFor(flex.Joints[0]), 0);
    EXPECT_EQ(EasementTransitionFor(flex.Joints[1]), 1);
    EXPECT_EQ(EasementTransitionFor(TJunctionPoint{}), -1);
}

TEST(TEasementParts, ListsBendableFlexibleTrackAndPaths)
{
    std::vector<std::unique_ptr<TRail>> parts;
    parts.push_back(Straight(0, 0, 0));
    parts.push_back(std::make_unique<TFlexRail>("F", "1", H0Metrics(), At(0, 0, 0), 900, 300, false));
    parts.push_back(std::make_unique<TStretchRail>("S", "2", H0Metrics(), At(0, 0, 0), 100, 200, false));
    parts.push_back(std::make_unique<TFlexPath>("P", "3", H0Metrics(), At(0, 0, 0), 900, 300, false));
    EXPECT_EQ(EasementFlexParts(parts), (std::vector<int32_t>{1, 3}));
}

class TEasementEntryTest : public TEasementTest {
protected:
    TEasementEntry Entry{0, "500", "45", "Radius:", "Angle:", "mm"};
    TEasementValues Values;
    std::optional<TDialogRefusal> Check() { return CheckEasementEntry(Entry, *Proto, Values); }
};

TEST_F(TEasementEntryTest, RefusesInItsOrder)
{
    struct Case {
        const char *name;
        int32_t transition;
        QString radius, angle;
        QString message;
        const char *focus;
    } cases[] = {
        {"no transition", -1, "500", "45", Translate("$SetTransitionType"), "CB_TransitionType"},
        {"no radius", 0, "", "45", Translate("$eMissingValues") + "\n\n(Radius)", "E_R1_dntr_"},
        {"radius not a number", 0, "5x", "45", FormatDelphi(Translate("$eInvalidValue"), {QStringLiteral("\"5x\"")}),
         "E_R1_dntr_"},
        {"radius beyond a layout", 0, "100000.5", "45",
         Translate("$eIncorrectValue") + "\n\nRadius: 100000.5 mm\n\n" + Translate("$LargestAllowedValue") + " 100000 mm",
         "E_R1_dntr_"},
        {"no angle", 0, "500", "", Translate("$eMissingValues") + "\n\n(Angle)", "E_Angle_dntr_"},
        {"angle not a number", 0, "500", "a", FormatDelphi(Translate("$eInvalidValue"), {QStringLiteral("\"a\"")}),
         "E_Angle_dntr_"},
        {"zero radius", 0, "0", "45", Translate("$eIncorrectValue") + "\n\n(" + Translate("$NegativeOrZeroR") + ")",
         "E_R1_dntr_"},
        {"below the piece's minimum", 0, "299.9", "45",
         Translate("$eIncorrectValue") + "\n\n" + Translate("$TooSmallR") + " 300 mm", "E_R1_dntr_"},
        {"angle under 5", 1, "300", "4.9", Translate("$eIncorrectValue") + "\n\n" + Translate("$RangeForA"),
         "E_Angle_dntr_"},
        {"angle over 90", 1, "300", "90.5", Translate("$eIncorrectValue") + "\n\n" + Translate("$RangeForA"),
         "E_Angle_dntr_"},
        {"angle far over 90", 1, "300", "4500", Translate("$eIncorrectValue") + "\n\n" + Translate("$RangeForA"),
         "E_Angle_dntr_"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Entry.Transition = c.transition;
        Entry.RadiusText = c.radius;
        Entry.AngleText = c.angle;
        const std::optional<TDialogRefusal> refusal = Check();
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->Message, c.message);
        EXPECT_EQ(refusal->Focus, QString::fromLatin1(c.focus));
    }
    Entry = {1, "300", "90", "Radius:", "Angle:", "mm"};
    EXPECT_FALSE(Check().has_value());
    EXPECT_FLOAT_EQ(Values.Radius, 300);
    EXPECT_FLOAT_EQ(Values.Angle, 90);
}

TEST_F(TEasementEntryTest, RadiusLimitFollowsTheFlexSettingsAndTheUnit)
{
    struct Case {
        uint8_t mode;
        float global;
        bool precedence;
        double radius, limit; // mm; limit 0: allowed
    } cases[] = {
        {0, 0, false, 299, 300},   {0, 0, false, 300, 0},    {1, 400, true, 350, 400}, {1, 400, true, 250, 400},
        {1, 200, true, 250, 0},    {1, 200, false, 250, 300}, {1, 400, false, 350, 400}, {1, 400, false, 400, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.global << " " << c.precedence << " " << c.radius);
        Settings.FlexMinRadiusMode = c.mode;
        Settings.FlexMinRadius = c.global;
        Settings.GlobalValueTakesPrecedence = c.precedence;
        EXPECT_DOUBLE_EQ(FlexRadiusLimit(*Proto, c.radius), c.limit);
    }
    Settings.FlexMinRadiusMode = 0;
    Settings.UnitsMm = false;
    ApplyUnitFactor();
    Entry = {0, "11", "45", "Radius:", "Angle:", "in"};
    const std::optional<TDialogRefusal> refusal = Check();
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->Message, Translate("$eIncorrectValue") + "\n\n" + Translate("$TooSmallR") + " 11.81 in");
    Entry.RadiusText = "12";
    EXPECT_FALSE(Check().has_value());
    EXPECT_FLOAT_EQ(Values.Radius, 12 * 25.4f);
}

} // namespace EasementTest

