/** @file rotation_test.cpp The live rotation of the selection: steps from the start state, fixed angles,
 *  exact cancelling, one undo step, and the slider's and up-down's stepping rules. */
#include "editing/rotation.h"

#include <cmath>
#include <random>

#include "figures/fig_rect.h"
#include "layout/plan_edit.h"
#include "tests/editing/editor_fixture.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"

using namespace EditorTest;

namespace RotationTestImpl {

// Every coordinate of the plan that a rotation may touch, to compare bit for bit.
struct TPlanCoords {
    std::vector<double> Values;
    std::vector<int32_t> Links;
    bool operator==(const TPlanCoords &) const = default;
};

class TRotationTest : public TEditorTest {
protected:
    // A straight linked to a curve linked to a finished flexible piece, an unselected straight linked to
    // the straight's free end, a box figure and a square baseboard.
    void SetUp() override
    {
        TEditorTest::SetUp();
        Plan->AddRail(Straight(0, 0, 0, 230));
        Plan->AddRail(std::make_unique<TCurvedRail>("R1", "2", H0Metrics(), At(230, 0, 0), 500, 30, 0, false));
        const TJunctionPoint curveEnd = Plan->ReadRail(1).Joints[1];
        auto flex = std::make_unique<TFlexRail>("F1", "8", H0Metrics(), At(curveEnd.X, curveEnd.Y, curveEnd.Direction),
                                                914, 300, false);
        flex->AddStraightSection(100);
        flex->AddCurvedSection(1, false, 400, 20);
        flex->AddStraightSection(50);
        flex->SetFinished(true);
        Plan->AddRail(std::move(flex));
        Plan->AddRail(Straight(0, 0, 180, 100));
        Plan->ReconnectAll(false);
        Plan->AddFigure(std::make_unique<TFigRect>(100, 200, 5, clRed, 10, 40, 20, 15), true);
        Plan->SetBaseboardPoints({{-100, -100}, {1500, -100}, {1500, 900}, {-100, 900}});
        SelectPieces("ABC");
        Plan->SetFigureSelected(0, true);
        Plan->SelectBaseboard(1);
        Settle();
    }

    TPlanCoords Coords() const
    {
        TPlanCoords c;
        for (int32_t i = 0; i < Plan->RailCount(); ++i) {
            for (const TJunctionPoint &j : Plan->ReadRail(i).Joints)
                c.Values.insert(c.Values.end(), {j.X, j.Y, j.Z, j.Direction});
            for (int32_t k = 0; k < Plan->ReadRail(i).JointCount(); ++k)
                c.Links.push_back(LinkOf(i, k));
        }
        for (int32_t i = 0; i < Plan->FigureCount(); ++i) {
            for (const TCoord &p : Plan->ReadFigure(i).Points)
                c.Values.insert(c.Values.end(), {p.X, p.Y});
            c.Values.push_back(Plan->ReadFigure(i).GetElevation());
        }
        for (const TPoint &p : Plan->Baseboard().GetPoints())
            c.Values.insert(c.Values.end(), {double(p.X), double(p.Y)});
        return c;
    }
};

} // namespace RotationTestImpl

using namespace RotationTestImpl;

// A thousand slider moves and quarter steps, then Cancel: every coordinate, every link and the very
// objects are those of the start.
TEST_F(TRotationTest, CancelAfterManyStepsRestoresEveryCoordinateExactly)
{
    const TPlanCoords start = Coords();
    const TRail *straight = &Plan->ReadRail(0);
    const TFigure *box = &Plan->ReadFigure(0);
    {
        TPlanEdit edit(*Plan);
        TSelectionRotation rotation(edit);
        ASSERT_TRUE(rotation.HasAnything());
        std::mt19937 random(7);
        std::uniform_int_distribution<int> slider(-180, 180);
        double angle = 0;
        for (int step = 0; step < 1000; ++step) {
            angle = step % 3 == 2 ? RotationUpDownStep(angle, step % 2 == 0) : double(slider(random));
            rotation.Apply(angle);
        }
        EXPECT_NE(Coords(), start);
        rotation.Cancel();
        // As the window after a cancelled dialog: the very objects are back, nothing to restore.
        edit.Keep();
    }
    EXPECT_EQ(Coords(), start);
    EXPECT_EQ(&Plan->ReadRail(0), straight) << "the pieces themselves come back";
    EXPECT_EQ(&Plan->ReadFigure(0), box);
    EXPECT_EQ(Plan->UndoTop(), 0) << "no undo step";
}

// Every angle starts from the unturned selection: 90, 90, then −90 ends at −90. The turn keeps the
// distances to the centre, and the unselected piece stays where it was.
TEST_F(TRotationTest, FixedAnglesStartFromTheUnturnedSelection)
{
    const TJunctionPoint before = Plan->ReadRail(0).Joints[0];
    const TJunctionPoint untouched = Plan->ReadRail(3).Joints[0];
    ASSERT_EQ(LinkOf(3, 0), 0);
    TPlanEdit edit(*Plan);
    TSelectionRotation rotation(edit);
    const TCoord c = rotation.Centre();
    for (double angle : {90.0, 90.0, -90.0})
        rotation.Apply(angle);
    EXPECT_EQ(rotation.AppliedAngle(), -90);
    // A turn by −90 takes (dx, dy) from the centre to (dy, −dx) as the pieces turn.
    TCoord expected = c;
    const double rad = -90 * M_PI / 180;
    expected.X = c.X + (before.X - c.X) * std::cos(rad) - (before.Y - c.Y) * std::sin(rad);
    expected.Y = c.Y + (before.X - c.X) * std::sin(rad) + (before.Y - c.Y) * std::cos(rad);
    const TJunctionPoint after = Plan->ReadRail(0).Joints[0];
    EXPECT_NEAR(after.X, expected.X, 1e-3);
    EXPECT_NEAR(after.Y, expected.Y, 1e-3);
    EXPECT_EQ(Plan->ReadRail(3).Joints[0].X, untouched.X);
    EXPECT_EQ(LinkOf(0, 1), 1) << "the turned pieces stay linked among themselves";
    EXPECT_EQ(LinkOf(1, 1), 2);
    EXPECT_EQ(LinkOf(3, 0), -1) << "the unselected piece no longer meets the turned straight";

    rotation.Apply(0);
    EXPECT_NEAR(Plan->ReadRail(0).Joints[0].X, before.X, 1e-9) << "0 shows the start again";
    EXPECT_EQ(LinkOf(3, 0), 0);
    rotation.Cancel();
}

// Keep leaves the turned copies; pushing then records exactly one step, which undo takes back.
TEST_F(TRotationTest, KeepingIsOneUndoStep)
{
    const TPlanCoords start = Coords();
    const TFigure *box = &Plan->ReadFigure(0);
    TPlanEdit edit(*Plan);
    TSelectionRotation rotation(edit);
    rotation.Apply(45);
    rotation.Apply(30);
    EXPECT_NE(rotation.CurrentOf(box), box) << "a copy stands for the figure";
    EXPECT_EQ(rotation.CurrentOf(box), &Plan->ReadFigure(0));
    rotation.Keep();
    const TPlanCoords turned = Coords();
    edit.Commit(QStringLiteral("Rotate"));
    EXPECT_EQ(Plan->UndoTop(), 1);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Coords().Values, start.Values);
    ASSERT_TRUE(Plan->Redo());
    EXPECT_EQ(Coords().Values, turned.Values);
}

// The rotation command ends its edit as the dialog answered: OK at an angle is one undo step, OK at 0
// and cancel leave the plan as it was without one.
TEST_F(TRotationTest, TheCommandStepsOnlyForOkAtAnAngle)
{
    struct Case {
        const char *Name;
        double Angle;
        bool Ok;
        bool Step;
    };
    const Case cases[] = {{"OK at 30", 30, true, true}, {"OK at 0", 0, true, false}, {"cancel", 30, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TPlanCoords start = Coords();
        const int32_t top = Plan->UndoTop();
        const TFigure *box = &Plan->ReadFigure(0);
        const TFigure *followed = nullptr;
        const bool stepped = RotateSelectionByDialog(*Plan, [&](TSelectionRotation &rotation) {
            rotation.Apply(c.Angle);
            if (c.Ok)
                rotation.Keep();
            else
                rotation.Cancel();
            followed = rotation.CurrentOf(box);
            return TRotationAnswer{c.Ok, c.Angle != 0};
        });
        EXPECT_EQ(stepped, c.Step);
        EXPECT_EQ(Plan->UndoTop(), top + (c.Step ? 1 : 0));
        EXPECT_EQ(followed, &Plan->ReadFigure(0)) << "the figure's reference follows what stands in the plan";
        if (c.Step) {
            EXPECT_NE(Coords().Values, start.Values);
            EXPECT_EQ(Plan->UndoRecord(Plan->UndoTop()).Caption, QStringLiteral("Rotate"));
            ASSERT_TRUE(Plan->Undo());
        }
        EXPECT_EQ(Coords().Values, start.Values);
    }
}

// The centre is the middle of the selection's box; the baseboard joins it when selected and is the
// whole box when nothing else is selected. Cancel gives the outline back.
TEST_F(TRotationTest, CentreOfTheSelectionAndOfTheBaseboardAlone)
{
    Plan->DeselectAll();
    Plan->SelectBaseboard(1);
    EXPECT_TRUE(CanRotateSelection(*Plan));
    const TCoord board = RotationCentre(*Plan);
    EXPECT_EQ(board.X, 700);
    EXPECT_EQ(board.Y, 400);
    const TPoints outline = Plan->Baseboard().GetPoints();
    {
        TPlanEdit edit(*Plan);
        TSelectionRotation rotation(edit);
        rotation.Apply(37);
        EXPECT_NE(Plan->Baseboard().GetPoints(), outline);
    }
    EXPECT_EQ(Plan->Baseboard().GetPoints(), outline) << "ending without Keep cancels";

    Plan->SelectBaseboard(0);
    EXPECT_FALSE(CanRotateSelection(*Plan));
    SelectPieces("A");
    const TCoord straight = RotationCentre(*Plan);
    EXPECT_NEAR(straight.X, 115, 1e-3);
    EXPECT_NEAR(straight.Y, 0, 1e-3);
}

// The up-down steps by quarter degrees within ±180; the wheel moves the slider one degree, a positive
// delta down.
TEST(RotationSteps, UpDownAndWheel)
{
    struct Case {
        double Angle;
        bool Up;
        double Expected;
    };
    for (const Case &c : {Case{10, false, 10.25}, Case{10, true, 9.75}, Case{-180, true, -180},
                          Case{180, false, 180}, Case{-179.75, true, -180}, Case{0, false, 0.25}}) {
        SCOPED_TRACE(testing::Message() << c.Angle << (c.Up ? " up" : " down"));
        EXPECT_EQ(RotationUpDownStep(c.Angle, c.Up), c.Expected);
    }
    EXPECT_EQ(RotationWheelStep(0, 120), -1);
    EXPECT_EQ(RotationWheelStep(0, -120), 1);
    EXPECT_EQ(RotationWheelStep(180, -120), 180);
    EXPECT_EQ(RotationWheelStep(-180, 120), -180);
}

// A typed angle turns as typed, brought within a half turn either way; the thumb grows with the screen's
// pixel density (halves to even) plus one pixel.
TEST(RotationSteps, TypedAnglesAndThumbLength)
{
    const struct {
        const char *Text;
        std::optional<double> Angle;
    } typed[] = {{"270", -90.0},   {"370", 10.0},   {"-270", 90.0},   {"180", 180.0},  {"-180", -180.0},
                 {"540", 180.0},   {"720", 0.0},    {"-190.5", 169.5}, {"12,25", 12.25}, {"1e300", std::nullopt},
                 {"-", std::nullopt}, {"", std::nullopt}, {"inf", std::nullopt}};
    for (const auto &c : typed) {
        SCOPED_TRACE(c.Text);
        const std::optional<double> angle = RotationTypedAngle(QString::fromLatin1(c.Text));
        if (QLatin1String(c.Text) == QLatin1String("1e300")) {
            // A huge number is still a turn within a half turn either way.
            ASSERT_TRUE(angle.has_value());
            EXPECT_LE(std::fabs(*angle), 180);
            continue;
        }
        EXPECT_EQ(angle.has_value(), c.Angle.has_value());
        if (angle && c.Angle) {
            EXPECT_NEAR(*angle, *c.Angle, 1e-9);
        }
    }
    EXPECT_EQ(RotationThumbLength(20, 96), 21);
    EXPECT_EQ(RotationThumbLength(20, 120), 26);
    EXPECT_EQ(RotationThumbLength(20, 144), 31);
    EXPECT_EQ(RotationThumbLength(5, 48), 3) << "2.5 halves to even";
    EXPECT_EQ(RotationThumbLength(7, 48), 5) << "3.5 halves to even";
    EXPECT_EQ(RotationThumbLength(20, 192), 41);
}
