/*
 * Checks which joints may connect, which pairs of parts raise a warning, how wide a piece counts
 * as, and how tunnel portals are drawn. Pieces are built in memory, given their metrics and part
 * names, and handed straight to the functions under test. Warnings are followed through a scripted
 * message box, a list of keys kept per plan and the stored reminders, so an answer has to be set
 * before the call that shows the box. Drawing goes to a recording canvas whose calls are then
 * compared. Several tests write to the shared Settings and View.
 */
#include "track/joint_compat.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/recording_canvas.h"
#include "tests/scripted_message_box.h"
#include "tests/track/test_rail.h"

using TrackTest::TTestRail;

namespace {

class TJointCompat : public TrackTest::TRailFixture {};

TEST_F(TJointCompat, JointsCompatibleTable)
{
    struct Case {
        const char *Name;
        double GaugeA, SleeperA, GaugeB, SleeperB;
        bool OwnerA, OwnerB;
        bool Expected;
    };
    // With both owners present, equal gauges above 0 decide alone, whatever the sleepers; when
    // both gauges are 0, the sleeper widths must match, so 60 meets 60 but not 80. A single owner
    // is enough for a match even at 16.5 against 9, while two ownerless joints never match.
    const Case cases[] = {
        {"no owners", 16.5, 30, 16.5, 30, false, false, false},
        {"one owner", 16.5, 30, 9, 20, true, false, true},
        {"the other owner", 16.5, 30, 9, 20, false, true, true},
        {"same gauge, other sleepers", 16.5, 30, 16.5, 34, true, true, true},
        {"other gauge", 16.5, 30, 9, 30, true, true, false},
        {"one gauge 0", 0, 30, 16.5, 30, true, true, false},
        {"roads of equal width", 0, 60, 0, 60, true, true, true},
        {"roads of other widths", 0, 60, 0, 80, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TTestRail a, b;
        a.Metrics.Gauge = c.GaugeA;
        a.Metrics.SleeperWidth = float(c.SleeperA);
        b.Metrics.Gauge = c.GaugeB;
        b.Metrics.SleeperWidth = float(c.SleeperB);
        // The joints are copies, so changing their owners leaves the pieces as built.
        TJunctionPoint ja = a.Joints[1], jb = b.Joints[0];
        ja.Owner = c.OwnerA ? &a : nullptr;
        jb.Owner = c.OwnerB ? &b : nullptr;
        EXPECT_EQ(JointsCompatible(ja, jb), c.Expected);
        // The swapped call holds the rule to the same answer in either order.
        EXPECT_EQ(JointsCompatible(jb, ja), c.Expected);
    }
}

struct TPartText {
    const char *Producer, *Name, *Number;
};

// The scale is fixed to H0, which is where the H0 in the expected keys and text lines comes from.
// The caller owns the piece.
std::unique_ptr<TTestRail> Part(const TPartText &t)
{
    auto rail = std::make_unique<TTestRail>();
    rail->Metrics.Producer = QLatin1String(t.Producer);
    rail->Metrics.ScaleName = QStringLiteral("H0");
    rail->Name = QLatin1String(t.Name);
    rail->PartNumber = QLatin1String(t.Number);
    return rail;
}

TEST_F(TJointCompat, WarningKeysTable)
{
    struct Case {
        const char *Name;
        TPartText A, B;
        QStringList Keys;
    };
    // Rows 0 and 6 are used again by index after the loop, so insert new rows behind them or
    // adjust those indexes. Where two keys are expected, their order counts too.
    Case cases[] = {
        {"Fleischmann 6107 after itself", {"Fleischmann", "6107", "6107"}, {"Fleischmann", "6107", "6107"},
         {QStringLiteral("Fleischmann-H0-6107-6107")}},
        {"Roco 42213 after itself", {"Roco", "42213", "42213"}, {"Roco", "42213", "42213"},
         {QStringLiteral("Roco-H0-42213-42213")}},
        {"Fleischmann 6107 after another part", {"Fleischmann", "6107", "6107"}, {"Fleischmann", "6103", "6103"}, {}},
        {"same part of an unlisted producer", {"Piko", "6107", "6107"}, {"Piko", "6107", "6107"}, {}},
        {"Marklin curved turnout on one side", {"Marklin", "W", "24772"}, {"Roco", "x", "1"},
         {QStringLiteral("Marklin_24771_24772")}},
        {"Kato set part", {"Roco", "x", "1"}, {"Kato", "N", "2-211"}, {QStringLiteral("Kato_HO_P550")}},
        {"Kato piece named S97P", {"Kato", "S97P", "9"}, {"Roco", "x", "1"}, {QStringLiteral("Kato_HO_P867")}},
        {"both Kato sets", {"Kato", "A", "2-850"}, {"Kato", "B", "2-861"},
         {QStringLiteral("Kato_HO_P550"), QStringLiteral("Kato_HO_P867")}},
        {"nothing", {"Roco", "x", "1"}, {"Tillig", "y", "2"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList keys;
        for (const TPairWarning &w : IncompatiblePairWarnings(*Part(c.A), *Part(c.B))) {
            keys << w.Key;
            EXPECT_FALSE(w.Text.isEmpty());
            EXPECT_TRUE(w.Link.contains(QStringLiteral("/pics/"))) << w.Link.toStdString();
        }
        EXPECT_EQ(keys, c.Keys);
        // A relink skips the check for pairs of which neither piece may concern a warning.
        const bool mayConcern = PairWarningsMayConcern(*Part(c.A)) || PairWarningsMayConcern(*Part(c.B));
        // The check runs one way only: a pair with a warning must have at least one piece flagged
        // beforehand, but a flagged piece may turn out to have none, as Tillig beside Roco shows.
        EXPECT_TRUE(mayConcern || keys.isEmpty());
    }
    EXPECT_FALSE(PairWarningsMayConcern(*Part({"Piko", "6107", "6107"})));
    EXPECT_TRUE(PairWarningsMayConcern(*Part({"Tillig", "y", "2"})));
    // The pieces are temporaries that end with this statement, so the warnings read below must not
    // refer back to them.
    const std::vector<TPairWarning> same = IncompatiblePairWarnings(*Part(cases[0].A), *Part(cases[0].B));
    EXPECT_EQ(same[0].Line, QStringLiteral("Fleischmann [H0] 6107 (#6107)"));
    EXPECT_TRUE(same[0].Link.endsWith(QStringLiteral("pics/Fleischmann-H0-6107-6107.jpg")));
    const std::vector<TPairWarning> kato = IncompatiblePairWarnings(*Part(cases[6].A), *Part(cases[6].B));
    EXPECT_TRUE(kato[0].Text.contains(QStringLiteral("Kato HO P867"))) << "the set name is filled in";
}

// Three key lists stand for three plans. The count of boxes shown goes 1, still 1 after fifty
// repeats, 2 in the second plan, and stays 2 in the third because the reminder outlives the plan.
TEST_F(TJointCompat, EachWarningShowsOncePerPlanAndTheReminderSuppressesIt)
{
    KavroTest::TScriptedMessageBox box;
    const auto pa = Part({"Fleischmann", "6107", "6107"});
    const auto pb = Part({"Fleischmann", "6107", "6107"});
    const TTestRail &a = *pa, &b = *pb;
    QStringList pairChecks;
    // The second argument is the state of the tick box; left unticked here, it must leave no
    // reminder behind.
    box.Answer(mrOk, false);
    CheckIncompatiblePair(pairChecks, a, b);
    // Stops the test here on a wrong count, since the next lines index the first box.
    ASSERT_EQ(box.Shown.size(), 1u);
    EXPECT_EQ(box.Shown[0].ExtraText, QStringLiteral("Fleischmann [H0] 6107 (#6107)"));
    EXPECT_FALSE(box.Shown[0].CheckBoxText.isEmpty());
    EXPECT_EQ(pairChecks, QStringList{QStringLiteral("Fleischmann-H0-6107-6107")});

    for (int i = 0; i < 50; ++i) // a relink of a large plan meets the pair many times
        CheckIncompatiblePair(pairChecks, a, b);
    EXPECT_EQ(box.Shown.size(), 1u);
    EXPECT_FALSE(HasReminder(QStringLiteral("Fleischmann-H0-6107-6107")));

    // An empty list has no noted key, so the same pair asks again.
    QStringList nextPlan;
    box.Answer(mrOk, true);
    CheckIncompatiblePair(nextPlan, a, b);
    EXPECT_EQ(box.Shown.size(), 2u);
    EXPECT_TRUE(HasReminder(QStringLiteral("Fleischmann-H0-6107-6107"))) << "ticked: not again";

    QStringList laterPlan;
    CheckIncompatiblePair(laterPlan, a, b);
    EXPECT_EQ(box.Shown.size(), 2u);
    EXPECT_EQ(laterPlan.size(), 1) << "the key is still noted in the plan";
}

TEST_F(TJointCompat, CancelledOrUntickedBoxAddsNoReminder)
{
    KavroTest::TScriptedMessageBox box;
    const auto pa = Part({"Kato", "S94Q", "1"});
    const auto pb = Part({"Roco", "x", "2"});
    const TTestRail &a = *pa, &b = *pb;
    QStringList pairChecks;
    // The box is ticked as well as cancelled, so only the cancel can keep the reminder out.
    box.Answer(mrCancel, true);
    CheckIncompatiblePair(pairChecks, a, b);
    EXPECT_EQ(box.Shown.size(), 1u);
    EXPECT_FALSE(HasReminder(QStringLiteral("Kato_HO_P867")));
}

// Gauge, sleeper and rail width differ so that each result shows its source: 16.5 / 2 = 8.25, 30 /
// 2 = 15 and 60 / 2 = 30. The first check needs both display settings to be off at the start.
TEST_F(TJointCompat, HalfWidthFollowsPathAndDisplaySettings)
{
    TTestRail rail;
    rail.Metrics.Gauge = 16.5;
    rail.Metrics.SleeperWidth = 30;
    rail.Metrics.RailWidth = 60;
    EXPECT_EQ(rail.HalfWidth(), 8.25);
    Settings.ShowSleepers = true;
    EXPECT_EQ(rail.HalfWidth(), 15);
    // Sleepers go off again so that the borders alone must account for the 15.
    Settings.ShowSleepers = false;
    Settings.ShowBorders = true;
    EXPECT_EQ(rail.HalfWidth(), 15);
    // Borders are still on, so this also shows that a path takes its rail width regardless of that
    // setting.
    rail.Metrics.IsPath = 1;
    EXPECT_EQ(rail.HalfWidth(), 30);
}

} // namespace

namespace {

TEST_F(TJointCompat, TunnelPortalAlternatesElevenSegments)
{
    TRecordingCanvas canvas;
    // Pen and brush get values the portal is not asked to draw with, so a missing restore shows up
    // in the checks after drawing.
    canvas.Pen.Color = clGreen;
    canvas.Pen.Width = 2;
    canvas.Brush.SetColor(clYellow);
    View.Zoom = 2;
    DrawTunnelPortal(Dc(canvas), TrackTest::J(100, 100, 0), clBlack, 4, clSilver, 24.75);
    const std::vector<TCanvasCall> segments = canvas.CallsOf(TCanvasPrimitive::Polygon);
    ASSERT_EQ(segments.size(), 11u);
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segments[i].Brush.Color(), i % 2 == 0 ? clBlack : clSilver);
        EXPECT_EQ(segments[i].Pen.Color, clBlack);
    }
    // The ring runs round the far side of the joint: its middle lies along the joint's direction.
    EXPECT_GT(segments[5].Points[0].X, View.PlanToScreen(100, 100).X);
    EXPECT_EQ(canvas.Pen.Color, clGreen);
    EXPECT_EQ(canvas.Pen.Width, 2);
    EXPECT_EQ(canvas.Brush.Color(), clYellow);

    // Drops the first portal's calls but keeps pen and brush, so the last check covers the restore
    // after this second drawing.
    canvas.ClearCalls();
    DrawPathTunnelPortal(Dc(canvas), TrackTest::J(100, 100, 0), clRed, 40, 30);
    const std::vector<TCanvasCall> bars = canvas.CallsOf(TCanvasPrimitive::Polyline);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].Pen.Width, 6);
    // The 40 passed in is spread evenly across the joint at y 100, giving 120 and 80, and the bar
    // stands 10 ahead of it in x.
    EXPECT_EQ(bars[0].Points[1], View.PlanToScreen(110, 120));
    EXPECT_EQ(bars[0].Points[2], View.PlanToScreen(110, 80));
    EXPECT_EQ(canvas.Pen.Color, clGreen);
}

} // namespace
