// Flipping the selection (with its refusal list and help link) and cutting a piece in two.
#include <cmath>
#include <numbers>
#include <tuple>

#include <QUrl>
#include <QUrlQuery>

#include "editing/flip_cut.h"
#include "figures/baseboard.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "tests/layout/railway_fixture.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace {

using namespace RailwayTest;

// A part whose library names no mirror image.
class TUnmirrorable : public TStraightRail {
public:
    using TStraightRail::TStraightRail;
    // In everything else this is an ordinary straight, so a refused flip can be traced to this
    // answer alone.
    bool CanMirror() const override { return false; }
};

// Producer and scale are filled in because the refusal list prints them: "Maker", "H0", "Crossing"
// and "K1" become "- Maker [H0] Crossing (#K1)".
std::unique_ptr<TRail> Unmirrorable(const QString &name, const QString &part, double y)
{
    TRailMetrics metrics = H0Metrics();
    metrics.Producer = QStringLiteral("Maker");
    metrics.ScaleName = QStringLiteral("H0");
    return std::make_unique<TUnmirrorable>(name, part, metrics, At(0, y, 0), 100, false);
}

TRailAccessory Accessory(const char *name)
{
    TRailAccessory record;
    record.Name = QString::fromLatin1(name);
    record.Points = {{0, 0}};
    return record;
}

// HeightTarget stands for the joint whose height is being edited. The operations get it by
// reference and are expected to clear its Owner when they change the plan and to leave it alone
// when they refuse.
class TFlipCutTest : public TRailwayTest {
protected:
    TJunctionPoint HeightTarget;

    void SetUp() override
    {
        // The base class goes first, as the following line already needs its Plan. The pushed
        // state gives the undo stack an entry to return to.
        TRailwayTest::SetUp();
        Plan->PushUndo();
        // The pointer does not address a rail, so it may be compared with null or overwritten but
        // must not be followed.
        HeightTarget.Owner = reinterpret_cast<TRail *>(this); // any non-null value: a joint is being edited
    }
    void SelectAll()
    {
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            Plan->SetRailSelected(i, true);
    }
    // Places are listed by piece and then by joint, so two lists taken at different times can be
    // compared index by index, and back() is the last joint of the last piece.
    std::vector<TCoord> JointPlaces() const
    {
        std::vector<TCoord> places;
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            for (const TJunctionPoint &j : Plan->ReadRail(i).Joints)
                places.push_back({j.X, j.Y});
        return places;
    }
};

TEST_F(TFlipCutTest, FlippingTwiceRestoresEveryPieceAndEachFlipIsOneUndoStep)
{
    Plan->AddRail(Straight(0, 0, 0, 100));
    Plan->AddRail(std::make_unique<TCurvedRail>("R1", "2", H0Metrics(), At(100, 0, 0), 360, 30, 0, false));
    Plan->ReconnectAll(false);
    SelectAll();
    // Pushed after the pieces are linked and selected, so undoing a flip returns to a state that
    // already holds both.
    Plan->PushUndo();
    const std::vector<TCoord> before = JointPlaces();
    // Each pass ends where it began: flip, flip back, undo, redo. That is why `before` still holds
    // for the vertical pass.
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        const int32_t top = Plan->UndoTop();
        TFlipOutcome outcome = FlipSelection(*Plan, HeightTarget, horizontal);
        EXPECT_TRUE(outcome.Changed);
        EXPECT_EQ(HeightTarget.Owner, nullptr);
        EXPECT_EQ(Plan->UndoTop(), top + 1);
        EXPECT_EQ(LinkOf(0, 1), 1) << "the flipped pieces stay linked";
        // The curve starts at x = 100 with radius 360 and turns 30 degrees, so its far end is 360
        // * (1 - cos 30°) = 48 mm off the line of the straight, enough for either flip to move it
        // by more than 1 mm.
        const std::vector<TCoord> flipped = JointPlaces();
        // The curve now bends the other way: its far end lies on the other side of the axis.
        EXPECT_GT(std::abs(flipped.back().Y - before.back().Y) + std::abs(flipped.back().X - before.back().X), 1);
        FlipSelection(*Plan, HeightTarget, horizontal);
        const std::vector<TCoord> back = JointPlaces();
        ASSERT_EQ(back.size(), before.size());
        for (size_t i = 0; i < back.size(); ++i) {
            EXPECT_NEAR(back[i].X, before[i].X, 1e-3) << i;
            EXPECT_NEAR(back[i].Y, before[i].Y, 1e-3) << i;
        }
        // The latest step is the second flip, so undoing it must give the positions after the
        // first flip, not the original ones. The redo below restores the original positions.
        ASSERT_TRUE(Plan->Undo());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR(JointPlaces()[i].X, flipped[i].X, 1e-3) << "undo takes back one flip";
        ASSERT_TRUE(Plan->Redo());
    }
}

// Pieces without a mirror image refuse the whole flip and are listed once each, sorted.
TEST_F(TFlipCutTest, UnmirrorablePiecesRefuseTheFlip)
{
    // The two turnouts have the same text and give one entry. The crossing is added last of the
    // three but is listed first, and its accessory's name is appended. The plain straight could be
    // flipped, yet it has to stay put with the others.
    Plan->AddRail(Unmirrorable("Turnout right", "W2", 0));
    Plan->AddRail(Unmirrorable("Turnout right", "W2", 200));
    Plan->AddRail(Unmirrorable("Crossing", "K1", 400));
    Plan->AddRail(Straight(0, 600, 0));
    Plan->GetRail(2)->AddAccessoryGroup(Accessory("Signal"), false);
    SelectAll();
    Plan->PushUndo();
    const std::vector<TCoord> before = JointPlaces();
    const int32_t top = Plan->UndoTop();

    const TFlipOutcome outcome = FlipSelection(*Plan, HeightTarget, true);
    EXPECT_FALSE(outcome.Changed);
    EXPECT_EQ(outcome.Refused,
              (QStringList{"- Maker [H0] Crossing (#K1) - Signal", "- Maker [H0] Turnout right (#W2)"}));
    // Compared without a tolerance, since a refused flip must not touch any joint, not even to
    // move it there and back.
    EXPECT_EQ(JointPlaces(), before);
    EXPECT_EQ(Plan->UndoTop(), top);
    EXPECT_NE(HeightTarget.Owner, nullptr);
    EXPECT_EQ(FlipRefusalText(outcome.Refused),
              Translate("$iCannotFlipItems") + "\n\n- Maker [H0] Crossing (#K1) - Signal\n- Maker [H0] Turnout right (#W2)");
}

TEST_F(TFlipCutTest, BaseboardAloneFlipsAboutItsOwnCentre)
{
    // The corners span x = 0 to 400, so the axis is x = 200 and each x becomes 400 - x: 0 and 400
    // change places and 100 becomes 300, while the y values stay.
    Plan->SetBaseboardPoints({{0, 0}, {400, 0}, {100, 300}});
    Plan->SelectBaseboard(1);
    Plan->AddRail(Straight(1000, 1000, 0)); // not selected: stays
    Plan->PushUndo();
    EXPECT_TRUE(FlipSelection(*Plan, HeightTarget, true).Changed);
    TPoints corners = Plan->Baseboard().GetPoints();
    // Sorted by X and then Y, so the check does not depend on which corner comes first after the
    // flip.
    std::sort(corners.begin(), corners.end(), [](TPoint a, TPoint b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; });
    EXPECT_EQ(corners, (TPoints{{0, 0}, {300, 300}, {400, 0}}));
    EXPECT_DOUBLE_EQ(Plan->ReadRail(0).Joints.at(0).X, 1000);

    // With the board deselected too, the selection is empty: the flip reports no change and
    // records no undo step.
    Plan->SelectBaseboard(0);
    const int32_t top = Plan->UndoTop();
    EXPECT_FALSE(FlipSelection(*Plan, HeightTarget, true).Changed) << "nothing selected";
    EXPECT_EQ(Plan->UndoTop(), top);
}

TEST_F(TFlipCutTest, HelpLinkIsBuiltFromTheConfiguredHttpsSiteOnly)
{
    struct Case {
        const char *site;
        const char *code;
        const char *expected;
    };
    // A trailing slash on the site is not doubled, and the language code is put in lower case. In
    // "a&b=c #" the reserved characters are percent-encoded; a bare & would begin another
    // parameter and a bare # would end the query. An empty site, another scheme or https without a
    // host gives an empty address.
    const Case cases[] = {
        {"https://maker.example", "DE", "https://maker.example/index.php?l=de&page=help&topic=52&app=kavro&ver=2-0-2"},
        {"https://maker.example/help/", "en", "https://maker.example/help/index.php?l=en&page=help&topic=52&app=kavro&ver=2-0-2"},
        {"https://maker.example", "a&b=c #", "https://maker.example/index.php?l=a%26b%3Dc%20%23&page=help&topic=52&app=kavro&ver=2-0-2"},
        {"", "en", ""},
        {"http://maker.example", "en", ""},
        {"javascript:alert(1)", "en", ""},
        {"https://", "en", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.site);
        const QString address = FlipHelpAddress(c.site, c.code);
        EXPECT_EQ(address, QString::fromLatin1(c.expected));
        if (!address.isEmpty()) {
            // Reading the parameter back from the parsed address shows that the encoded code
            // survives as one value. An empty address has no query, hence the condition.
            EXPECT_EQ(QUrlQuery(QUrl(address)).queryItemValue("l", QUrl::FullyDecoded), QString(c.code).toLower());
        }
    }
}

// Cutting a straight piece between two neighbours: the lengths add up, both parts are marked as cut, the
// chain stays linked and the heights are kept at the outer ends and interpolated at the cut.
TEST_F(TFlipCutTest, CutStraightKeepsLengthLinksAndHeights)
{
    AddChain(3, 100);
    // Linked joints share their height: 10 mm at x = 100, 30 mm at x = 200.
    for (const auto &[piece, joint, z] : {std::tuple{0, 1, 10.0}, {1, 0, 10.0}, {1, 1, 30.0}, {2, 0, 30.0}}) {
        TJunctionPoint j = Plan->ReadRail(piece).Joints.at(size_t(joint));
        j.Z = z;
        Plan->GetRail(piece)->SetJoint(joint, j);
    }
    // Set so that the check for an empty LibraryRef on both parts means something: the cut has to
    // remove it from the first part and not pass it on to the second.
    Plan->GetRail(1)->LibraryRef = QStringLiteral("lib");
    Plan->SetRailSelected(1, true);
    Plan->PushUndo();
    const int32_t top = Plan->UndoTop();

    // The point lies 3 mm beside the track, and the cut is made at the nearest place on it: 25 mm
    // into the piece, which runs from x = 100 to 200. The height there is 10 + (30 - 10) * 25 /
    // 100 = 15.
    const TCutOutcome outcome = CutSelectedRail(*Plan, HeightTarget, TCoord{125, 3});
    ASSERT_TRUE(outcome.Changed) << outcome.Message.toStdString();
    ASSERT_EQ(Plan->RailCount(), 4);
    // The first part keeps index 1 and the second is appended as 3. The static casts are unchecked
    // and rely on a cut straight giving two straights.
    const auto &first = static_cast<const TStraightRail &>(Plan->ReadRail(1));
    const auto &second = static_cast<const TStraightRail &>(Plan->ReadRail(3));
    EXPECT_NEAR(first.Length, 25, 1e-9);
    EXPECT_NEAR(second.Length, 75, 1e-9);
    EXPECT_NEAR(second.Joints.at(1).X, 200, 1e-9);
    for (const TRail *part : {static_cast<const TRail *>(&first), static_cast<const TRail *>(&second)}) {
        EXPECT_TRUE(part->PropFlags & TRailProp::Cut);
        EXPECT_TRUE(part->LibraryRef.isEmpty());
    }
    EXPECT_NEAR(first.Joints.at(0).Z, 10, 1e-9);
    EXPECT_NEAR(first.Joints.at(1).Z, 15, 1e-9);
    EXPECT_NEAR(second.Joints.at(0).Z, 15, 1e-9);
    EXPECT_NEAR(second.Joints.at(1).Z, 30, 1e-9);
    // Along the track the order is now 0, 1, 3, 2: the old neighbour on the right links to the
    // appended part instead of piece 1.
    EXPECT_EQ(LinkOf(0, 1), 1);
    EXPECT_EQ(LinkOf(1, 1), 3);
    EXPECT_EQ(LinkOf(3, 1), 2);
    EXPECT_EQ(LinkOf(2, 0), 3);
    EXPECT_EQ(HeightTarget.Owner, nullptr);
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 3) << "one undo step takes the whole cut back";
    EXPECT_NEAR(static_cast<const TStraightRail &>(Plan->ReadRail(1)).Length, 100, 1e-9);
}

TEST_F(TFlipCutTest, CutCurveSplitsTheAngleForEitherHand)
{
    for (uint8_t hand : {0, 1}) {
        SCOPED_TRACE(int(hand));
        Plan->Clear();
        Plan->AddRail(std::make_unique<TCurvedRail>("R1", "2", H0Metrics(), At(0, 0, 0), 400, 30, hand, false));
        Plan->SetRailSelected(0, true);
        Plan->PushUndo();
        // `curve` refers to the piece inside the plan, so its length and end are copied out before
        // the cut changes that piece.
        const auto &curve = static_cast<const TCurvedRail &>(Plan->ReadRail(0));
        const double length = curve.GetLength();
        const TCoord end{curve.Joints.at(1).X, curve.Joints.at(1).Y};
        // A point on the arc 10° from the start.
        const double a = 10 * std::numbers::pi / 180;
        // From the origin along +X, hand 0 bends towards +Y and hand 1 towards -Y, so the sign
        // mirrors the point onto the right arc.
        const double sign = hand == 0 ? 1 : -1;
        // The centre of the arc lies 400 mm to the side of the start, which puts the point at
        // about (69.5, ±6.1). Cutting there divides the 30 degrees into 10 and 20.
        const TCoord at{400 * std::sin(a), sign * 400 * (1 - std::cos(a))};
        ASSERT_TRUE(CutSelectedRail(*Plan, HeightTarget, at).Changed);
        ASSERT_EQ(Plan->RailCount(), 2);
        const auto &first = static_cast<const TCurvedRail &>(Plan->ReadRail(0));
        const auto &second = static_cast<const TCurvedRail &>(Plan->ReadRail(1));
        EXPECT_NEAR(first.Angle, 10, 1e-6);
        EXPECT_NEAR(second.Angle, 20, 1e-6);
        EXPECT_NEAR(first.GetLength() + second.GetLength(), length, 1e-6);
        EXPECT_NEAR(second.Joints.at(1).X, end.X, 1e-6);
        EXPECT_NEAR(second.Joints.at(1).Y, end.Y, 1e-6);
        EXPECT_EQ(LinkOf(0, 1), 1);
    }
}

// Cuts that would leave a part of no length, or that the piece cannot take, change nothing.
TEST_F(TFlipCutTest, CutRefusals)
{
    struct Case {
        const char *name;
        TCoord point;
        bool accessories;
        bool message;
    };
    // The piece runs from x = 0 to 100. At 0.5 a first part would have some length, but too little
    // to be accepted, and points past either end are refused rather than moved to the nearest end.
    // These cases return a message; the piece with two accessory groups is refused without one.
    const Case cases[] = {
        {"at the start", {0, 0}, false, true},
        {"almost at the start", {0.5, 0}, false, true},
        {"behind the start", {-3, 0}, false, true},
        {"at the end", {100, 0}, false, true},
        {"beyond the end", {104, 0}, false, true},
        {"two accessory groups", {50, 0}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The plan is emptied for each case, so the new piece has index 0 and carries no
        // accessories from an earlier case.
        Plan->Clear();
        Plan->AddRail(Straight(0, 0, 0, 100));
        if (c.accessories) {
            Plan->GetRail(0)->AddAccessoryGroup(Accessory("A"), false);
            Plan->GetRail(0)->AddAccessoryGroup(Accessory("B"), false);
        }
        Plan->SetRailSelected(0, true);
        Plan->PushUndo();
        const int32_t top = Plan->UndoTop();
        const TCutOutcome outcome = CutSelectedRail(*Plan, HeightTarget, c.point);
        EXPECT_FALSE(outcome.Changed);
        EXPECT_EQ(!outcome.Message.isEmpty(), c.message);
        EXPECT_EQ(Plan->RailCount(), 1);
        EXPECT_NEAR(static_cast<const TStraightRail &>(Plan->ReadRail(0)).Length, 100, 1e-9);
        EXPECT_EQ(Plan->UndoTop(), top);
        // HeightTarget is not set again between the cases, so a single refusal that cleared it
        // would also fail the cases after it.
        EXPECT_NE(HeightTarget.Owner, nullptr);
    }
}

} // namespace
