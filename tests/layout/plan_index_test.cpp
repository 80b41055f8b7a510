// The hit tests look through an index of where the pieces lie: on random plans, and after each kind of
// change the plan goes through, they must answer exactly as a scan over every piece in list order does.
#include <cmath>
#include <functional>
#include <algorithm>
#include <random>
#include <set>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "layout/plan_edit.h"
#include "railway_fixture.h"
#include "switchwork/straight_arrow_rail.h"
#include "track/joint_compat.h"
#include "switchwork/turntable_rail.h"
#include "tests/switchwork/rail_container_support.h"
#include "track/rail_accessory.h"

namespace PlanIndexTest {

using namespace RailwayTest;

// ---- the scans the index must agree with -------------------------------------------------------

bool InPolygon(const TPoints &polygon, int32_t x, int32_t y)
{
    // An empty outline holds no point. Returning here also means PointsBounds is not asked for the
    // bounds of nothing.
    if (polygon.empty())
        return false;
    const TRect box = PointsBounds(polygon);
    // The box is closed on its four sides, so a point on its edge still goes on to PointInPolygon,
    // which alone decides about borders.
    if (x < box.Left || x > box.Right || y < box.Top || y > box.Bottom)
        return false;
    return PointInPolygon(polygon, TPoint{x, y});
}

// Returns an index into the list GetFreeEnds gives for TFreeEndFilter::All, or -1. The lowest
// matching index wins, the reverse of ScanRailAt. Ends on hidden layers are passed over but still
// counted: with four hidden ends in front, the first visible one answers as 4.
int32_t ScanFreeEndAt(const TRailway &plan, const TPlanView &view, int32_t x, int32_t y)
{
    TJunctionPoints ends;
    plan.GetFreeEnds(TFreeEndFilter::All, ends);
    for (size_t i = 0; i < ends.size(); ++i) {
        const TJunctionPoint &e = ends[i];
        // An end without an owner has no layer that could hide it, so it stays a candidate.
        if (e.Owner && !plan.IsLayerVisible(e.Owner->Layer))
            continue;
        const double r = RailwayMarkerRadius(e, plan.LibrarySleeperWidth());
        if (InPolygon(TrianglePoints(view, e, r), x, y))
            return int32_t(i);
    }
    return -1;
}

// Tells whether a picture point lies in one of the group's records that can be hit. The outlines
// come back already seen through the view, so they are compared with x and y directly.
bool ScanAccessoryHit(const TPlanView &view, const TRail &piece, int32_t group, int32_t x, int32_t y)
{
    const TRailAccessories &records = piece.GetAccessoryGroup(group);
    // The first record decides for the whole group: if it has no points, later records are not
    // looked at either.
    if (records.empty() || records[0].Points.empty())
        return false;
    TCoordsArr polygons;
    piece.GetAccessoryOutline(group, &view, polygons);
    // Counts outlines, not records, because records that are switched off or empty have no outline
    // in the list. With the second of three records disabled, the third reads polygons[1].
    size_t p = 0;
    for (const TRailAccessory &r : records) {
        if (!r.Show2D || !r.Enabled || r.Points.empty())
            continue;
        // The outline must be taken before the next test: a record that is not on top, or is a
        // profile, cannot be hit but still uses up its place in the list. Skipping it first would
        // pair the records after it with the wrong outlines.
        const TCoords &outline = polygons[p++];
        if (!r.OnTop || r.Shape == asProfile2D || r.Shape == asProfile3D)
            continue;
        TPoints screen;
        for (const TCoord &c : outline)
            screen.push_back(TPoint{CheckedInt(c.X), CheckedInt(c.Y)});
        if (InPolygon(screen, x, y))
            return true;
    }
    return false;
}

// Tests the piece's own outline, without accessories, at the half width the piece itself reports.
bool ScanOutlineHit(const TPlanView &view, const TRail &piece, int32_t x, int32_t y)
{
    TPoints outline;
    piece.GetOutline(&view, -1, outline, piece.HalfWidth());
    // A result of exactly one point is not an outline but a count: its X tells how many parts the
    // piece has. X = 3 means asking again for parts 0, 1 and 2, and a hit in one of them is
    // enough.
    if (outline.size() != 1)
        return InPolygon(outline, x, y);
    for (int32_t part = 0; part < outline[0].X; ++part) {
        TPoints partOutline;
        piece.GetOutline(&view, part, partOutline, piece.HalfWidth());
        if (InPolygon(partOutline, x, y))
            return true;
    }
    return false;
}

// The later piece wins; turntables only after every other piece.
int32_t ScanRailAt(const TRailway &plan, const TPlanView &view, int32_t x, int32_t y, int32_t &group)
{
    // Stays -1 when nothing is hit and also when the track outline answers; it names a group only
    // for a hit on an accessory.
    group = -1;
    const bool accessoriesShown = !(plan.DrawFlags() & DrawFlagNoAccessories);
    // Two passes over the list put turntables last whatever their index: where a straight at index
    // 3 and a turntable at index 7 overlap, the answer is 3.
    for (const bool turntables : {false, true}) {
        for (int32_t i = plan.RailCount() - 1; i >= 0; --i) {
            const TRail &piece = plan.ReadRail(i);
            if (!plan.IsLayerVisible(piece.Layer) || IsTurntablePiece(piece) != turntables)
                continue;
            // With accessories hidden, pieces carrying the TaO flag still answer through theirs,
            // but a turntable does not, even with the flag.
            if (accessoriesShown || (!turntables && (piece.PropFlags & TRailProp::TaO))) {
                // Accessories come before the outline of the same piece, and the lowest group that
                // is hit wins. A piece later in the list still beats both.
                for (int32_t g = 0; g < piece.AccessoryGroupCount(); ++g) {
                    if (ScanAccessoryHit(view, piece, g, x, y)) {
                        group = g;
                        return i;
                    }
                }
            }
            if (ScanOutlineHit(view, piece, x, y))
                return i;
        }
    }
    return -1;
}

// Finds the pieces lying wholly inside the band, as list indexes. The band must have its corners
// sorted, since a left edge beyond the right one leaves no room for a joint.
std::set<int32_t> ScanRubberBand(const TRailway &plan, const TPlanView &view, TRect band)
{
    // Turns picture coordinates back into plan coordinates: divide by the zoom, round, then take
    // off the offset. With Left = 100, Zoom = 2.5 and OffsetX = -30 this gives 40 + 30 = 70.
    const double left = DRound(band.Left / view.Zoom) - double(view.OffsetX);
    const double top = DRound(band.Top / view.Zoom) - double(view.OffsetY);
    const double right = DRound(band.Right / view.Zoom) - double(view.OffsetX);
    const double bottom = DRound(band.Bottom / view.Zoom) - double(view.OffsetY);
    std::set<int32_t> inside;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (!plan.IsLayerVisible(piece.Layer))
            continue;
        bool all = true;
        // The comparisons are strict, so one joint exactly on the edge keeps the piece out. Only
        // joints count; a curve may bulge beyond the band between them.
        for (const TJunctionPoint &j : piece.Joints)
            all = all && j.X > left && j.Y > top && j.X < right && j.Y < bottom;
        if (all)
            inside.insert(i);
    }
    return inside;
}

// Per stationary end (free-end list order), the first selection end whose marker point lies in its
// marker and fits it.
TJunctionPoints ScanSnapPairs(const TRailway &plan, const TPlanView &view)
{
    // The result is a flat list in twos, the stationary end first and its selection end after it,
    // so its size is twice the number of pairs.
    TJunctionPoints selectionEnds, others, pairs;
    plan.GetSelectionEnds(true, selectionEnds);
    plan.GetFreeEnds(TFreeEndFilter::Unselected, others);
    for (const TJunctionPoint &f : others) {
        const TPoints triangle = TrianglePoints(view, f, RailwayMarkerRadius(f, plan.LibrarySleeperWidth()));
        for (const TJunctionPoint &s : selectionEnds) {
            const double r = RailwayMarkerRadius(s, plan.LibrarySleeperWidth());
            const double a = s.Direction * M_PI / 180.0;
            // The marker point lies one marker radius from the joint along its direction, which is
            // in degrees. For direction 90 and r = 10 it is ten units further in Y, before the
            // view is applied.
            const TPoint m = view.PlanToScreen(s.X + r * std::cos(a), s.Y + r * std::sin(a));
            if (s.Owner && InPolygon(triangle, m.X, m.Y) && JointsCompatible(f, s)) {
                pairs.push_back(f);
                pairs.push_back(s);
                // One partner is enough for a stationary end. The same selection end may still be
                // paired again with another stationary end.
                break;
            }
        }
    }
    return pairs;
}

// ---- random plans ------------------------------------------------------------------------------

class TPlanIndexTest : public TRailwayTest {
protected:
    // The fixed seed repeats the same plans and probes from run to run, so a failure comes back.
    // Adding or dropping a single draw shifts everything drawn after it. Another compiler or
    // standard library may give other plans, as the distributions and the order in which arguments
    // are evaluated are left to it.
    std::mt19937 Random{4242};

    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(Random); }
    // Gives 0 to n - 1. The distribution needs n to be at least 1, so callers passing RailCount()
    // rely on the plan not being empty.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Random); }

    // Makes a record that is sometimes switched off, so that the filters in the scan matter: 5/6
    // shown, 5/6 enabled and 3/4 on top leave about 52 in 100 that can be hit, if the shape allows
    // it.
    TRailAccessory Accessory(uint8_t shape)
    {
        TRailAccessory record;
        InitRailAccessory(record);
        record.Shape = shape;
        record.Show2D = uint8_t(Below(6) != 0);
        record.Enabled = uint8_t(Below(6) != 0);
        record.OnTop = uint8_t(Below(4) != 0);
        if (shape == asPolygon)
            record.Points = {{Uniform(-80, 80), Uniform(-80, 80)}, {20, 0}, {0, 15}, {-20, 0}};
        else
            record.Points = {{Uniform(-80, 80), Uniform(-80, 80)}, {Uniform(5, 40), 0}};
        return record;
    }

    // Draws a piece at x, y in one of 24 directions, 0 to 345 in steps of 15. The kinds are
    // weighted by the cases below: plain straights take two of six draws, turntables only one in
    // eighteen.
    std::unique_ptr<TRail> RandomPiece(double x, double y)
    {
        const TJunctionPoint place = At(x, y, double(Below(24) * 15));
        std::unique_ptr<TRail> piece;
        switch (Below(6)) {
        case 0:
        case 1: piece = Straight(x, y, place.Direction, Uniform(40, 250)); break;
        case 2:
            piece = std::make_unique<TCurvedRail>("R1", "2", H0Metrics(), place, Uniform(200, 600), 30,
                                                  uint8_t(Below(2)), false);
            break;
        case 3:
            if (Below(2) == 0)
                piece = std::make_unique<TStraightArrowRail>("W1", "3", H0Metrics(), place, 2, 100, 100, 90, 0, 0,
                                                             uint8_t(Below(2)), false);
            else if (Below(2) == 0)
                piece = RailContainerTest::Turnout(H0Metrics(), place, uint8_t(Below(2)));
            else
                piece = RailContainerTest::ThreeTracks(H0Metrics(), place);
            break;
        case 4:
            // One in three draws of this case becomes a turntable; the others fall through and
            // become a path, like case 5.
            if (Below(3) == 0) {
                piece = std::make_unique<TTurntableRail>(QStringLiteral("DS"), QStringLiteral("1"), H0Metrics(), place,
                                                         300, 340, 10, 8, TIntArray{}, true, false);
                break;
            }
            [[fallthrough]];
        default: {
            TRailMetrics road = H0Metrics();
            road.IsPath = 1;
            road.RailWidth = 60;
            piece = std::make_unique<TStraightRail>("S1", "4", road, place, Uniform(80, 300), false);
        }
        }
        // One piece in four carries an accessory group, and half of those get a second record.
        // That one is sometimes a profile, which has an outline but cannot be hit.
        if (Below(4) == 0) {
            piece->AddAccessoryGroup(Accessory(uint8_t(Below(2) == 0 ? asPolygon : asCircle)), false);
            if (Below(2) == 0)
                piece->AppendAccessory(Accessory(uint8_t(Below(4) == 0 ? asProfile2D : asCircle)), false);
        }
        // The flag makes a difference to the hit tests only once the accessories are hidden, which
        // a late step of the test does.
        if (Below(5) == 0)
            piece->SetPropFlags(TRailProp::TaO);
        // Layers 0 to 3 are used evenly, so hiding 1 and 3 later takes about half of the pieces
        // out of the answers.
        piece->SetLayer(Below(4));
        return piece;
    }

    // Pieces over a square of about two metres, some laid on the free end of the piece before, some
    // exactly over an earlier piece, so that several pieces answer at one point.
    void BuildPlan(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Each pass adds one piece, so Below(i) and i - 1 name pieces already in the plan.
            if (i > 0 && Below(7) == 0) {
                Plan->AddRail(Plan->ReadRail(Below(i)).CreateCopy());
                continue;
            }
            double x = Uniform(-1000, 1000), y = Uniform(-1000, 1000);
            if (i > 0 && Below(3) == 0) {
                // Only the position is taken over. RandomPiece draws its own direction, so the two
                // ends meet but need not fit each other. The piece before must have a joint.
                const TJunctionPoint &end = Plan->ReadRail(i - 1).Joints.back();
                x = end.X;
                y = end.Y;
            }
            Plan->AddRail(RandomPiece(x, y));
        }
        // Linking waits until the last piece is in, so it sees the whole plan at once.
        Plan->ReconnectAll(false);
        Plan->SetFreePoint(Uniform(-500, 500), Uniform(-500, 500), 90, 0);
    }

    // Picture points where answers are close: on and next to every joint, the middle of each piece and
    // of its accessories, and anywhere.
    std::vector<TPoint> ProbePoints(const TPlanView &view)
    {
        std::vector<TPoint> points;
        for (int32_t i = 0; i < Plan->RailCount(); ++i) {
            const TRail &piece = Plan->ReadRail(i);
            for (const TJunctionPoint &j : piece.Joints) {
                const TPoint p = view.PlanToScreen(j.X, j.Y);
                points.push_back(p);
                // Moves the probe by -10 to 10 picture units each way, to land on either side of
                // marker and outline borders.
                points.push_back(TPoint{p.X + Below(21) - 10, p.Y + Below(21) - 10});
            }
            const TCoord centre = piece.GetCenter();
            points.push_back(view.PlanToScreen(centre.X + Uniform(-20, 20), centre.Y + Uniform(-20, 20)));
            for (int32_t g = 0; g < piece.AccessoryGroupCount(); ++g) {
                double x1, x2, y1, y2;
                // The corners are asked for through the view, so unlike the joints they need no
                // PlanToScreen.
                piece.GetAccessoryCorners(g, &view, x1, x2, y1, y2);
                points.push_back(TPoint{int32_t((x1 + x2) / 2), int32_t((y1 + y2) / 2)});
                points.push_back(TPoint{int32_t(x2), int32_t(y1)});
            }
        }
        // Shuffling before the cut makes the 120 points a sample of the whole plan; otherwise only
        // the first pieces would be probed. The min keeps resize from filling a shorter list up
        // with default points.
        std::shuffle(points.begin(), points.end(), Random);
        points.resize(std::min(points.size(), size_t(120)));
        // The range reaches 300 beyond the square the pieces are placed in, so empty ground is
        // probed too.
        for (int k = 0; k < 30; ++k)
            points.push_back(view.PlanToScreen(Uniform(-1300, 1300), Uniform(-1300, 1300)));
        return points;
    }

    // One view as constructed, one zoomed out and one zoomed in, the last two with offsets, so a
    // mistake in converting between picture and plan shows up.
    std::vector<TPlanView> Views() const
    {
        std::vector<TPlanView> views(3);
        views[1].Zoom = 0.37;
        views[1].OffsetX = 1200;
        views[1].OffsetY = -40;
        views[2].Zoom = 2.5;
        views[2].OffsetX = -30;
        views[2].OffsetY = 1100;
        return views;
    }

    // Compares every hit test with its scan; returns the number of points some piece or end answered.
    int CompareWithScans(const std::string &step)
    {
        int answered = 0;
        for (const TPlanView &view : Views()) {
            for (const TPoint &p : ProbePoints(view)) {
                // Both start at -2, a value the scan never leaves behind, so a RailAt that forgets
                // to set the group is noticed.
                int32_t group = -2, scanGroup = -2;
                const int32_t rail = Plan->RailAt(view, p.X, p.Y, group);
                const int32_t scanRail = ScanRailAt(*Plan, view, p.X, p.Y, scanGroup);
                const int32_t end = Plan->FreeEndAt(view, p.X, p.Y);
                const int32_t scanEnd = ScanFreeEndAt(*Plan, view, p.X, p.Y);
                if (rail != scanRail || group != scanGroup || end != scanEnd) {
                    ADD_FAILURE() << step << ": at (" << p.X << ", " << p.Y << ") through zoom " << view.Zoom
                                  << " RailAt gives " << rail << " (group " << group << "), the scan " << scanRail
                                  << " (group " << scanGroup << "); FreeEndAt gives " << end << ", the scan "
                                  << scanEnd;
                    // The first disagreement ends the comparison, as one stale index could
                    // otherwise report hundreds of points. The failure is not fatal; the test loop
                    // finds it through HasFailure.
                    return answered;
                }
                // A point answered by both a piece and an end counts once.
                answered += (rail >= 0 || end >= 0) ? 1 : 0;
            }
        }
        return answered;
    }

    // Rubber bands select what the scan finds inside; the selection is an edit of its own, kept.
    // Returns the number of snap pairs found.
    size_t CompareRubberBands(const std::string &step)
    {
        size_t snapPairs = 0;
        for (const TPlanView &view : Views()) {
            for (int k = 0; k < 6; ++k) {
                const TPoint a = view.PlanToScreen(Uniform(-1300, 1300), Uniform(-1300, 1300));
                const TPoint b = view.PlanToScreen(Uniform(-1300, 1300), Uniform(-1300, 1300));
                // The corners stay in the order they were drawn, so the plan must cope with a band
                // pulled in any direction, while the scan gets them sorted.
                const TRect band{a.X, a.Y, b.X, b.Y};
                const std::set<int32_t> expected =
                    ScanRubberBand(*Plan, view, TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X),
                                                      std::max(a.Y, b.Y)});
                TPlanEdit edit(*Plan);
                Plan->SelectInRectangle(view, band.Left, band.Top, band.Right, band.Bottom, false, TJunctionPoint());
                std::set<int32_t> selected;
                for (int32_t i = 0; i < Plan->RailCount(); ++i)
                    if (Plan->ReadRail(i).Selected)
                        selected.insert(i);
                // The sets must be equal, so a piece left selected by the band before would fail
                // here as well.
                EXPECT_EQ(selected, expected) << step;
                // The selection dragged a little: the snap pairs the plan finds.
                for (const int32_t i : selected)
                    edit.Rail(i)->MoveBy(float(Uniform(-15, 15)), float(Uniform(-15, 15)));
                TJunctionPoints pairs;
                Plan->FindSnapPairs(view, pairs);
                const TJunctionPoints scanned = ScanSnapPairs(*Plan, view);
                EXPECT_EQ(pairs.size(), scanned.size()) << step;
                // A difference in size has been reported but has not stopped the test, so the loop
                // keeps to the shorter list.
                for (size_t n = 0; n < std::min(pairs.size(), scanned.size()); ++n)
                    EXPECT_TRUE(pairs[n].Owner == scanned[n].Owner && pairs[n].X == scanned[n].X &&
                                pairs[n].Y == scanned[n].Y)
                        << step << ", pair entry " << n;
                snapPairs += pairs.size() / 2;
                // Without this the edit would end as an abandoned one when it leaves the scope.
                edit.Keep();
            }
        }
        // Clears the last band's selection, so that the step which deletes a selection removes
        // only the pieces it picked itself.
        TPlanEdit edit(*Plan);
        Plan->DeselectAll();
        edit.Keep();
        return snapPairs;
    }
};

// Each step changes the plan as the program does (some inside an edit still open when the hit tests
// are asked), and every hit test is compared with its scan after it.
TEST_F(TPlanIndexTest, HitTestsAnswerAsAScanOfEveryPieceAfterEachKindOfChange)
{
    using TStep = std::function<void()>;
    // The same piece may be drawn more than once and is then moved again.
    const auto moveSome = [this](TPlanEdit &edit) {
        for (int k = 0; k < 8; ++k)
            edit.Rail(Below(Plan->RailCount()))->MoveBy(float(Uniform(-300, 300)), float(Uniform(-300, 300)));
    };
    // The steps build on each other and their order matters: undo needs the committed move before
    // it, redo needs the undo, and hidden layers, shown sleepers and hidden accessories stay in
    // force for the steps after them.
    struct Case {
        const char *name;
        TStep step;
    } cases[] = {
        {"plan built, no snapshot yet", [&]() {}},
        {"snapshot taken", [&]() { TPlanEdit(*Plan).Commit(QStringLiteral("Plan")); }},
        {"pieces moved in an edit still open",
         [&]() {
             TPlanEdit edit(*Plan);
             moveSome(edit);
             EXPECT_GT(CompareWithScans("while the edit is open"), 0);
             // Moves pieces again after the hit tests have been asked in the same edit, so an
             // index built for those answers is out of date by the commit.
             moveSome(edit);
             edit.Commit(QStringLiteral("Move"));
         }},
        {"undo", [&]() { EXPECT_TRUE(Plan->Undo()); }},
        {"redo", [&]() { EXPECT_TRUE(Plan->Redo()); }},
        {"edit abandoned",
         [&]() {
             // The edit leaves its scope with neither Commit nor Keep, so its moves are given up.
             TPlanEdit edit(*Plan);
             moveSome(edit);
         }},
        {"pieces added one at a time",
         [&]() {
             TPlanEdit edit(*Plan);
             for (int k = 0; k < 10; ++k) {
                 Plan->AddRail(RandomPiece(Uniform(-1000, 1000), Uniform(-1000, 1000)));
                 TJunctionPoints ends;
                 Plan->GetFreeEnds(TFreeEndFilter::All, ends);
                 // Checked after each single piece: the current free point must be the last entry
                 // of the free-end list, even before anything is reconnected.
                 EXPECT_EQ(Plan->CurrentFreePoint(), int32_t(ends.size()) - 1);
             }
             Plan->ReconnectAll(false);
             edit.Commit(QStringLiteral("Add"));
         }},
        {"pieces linked one joint at a time",
         [&]() {
             TPlanEdit edit(*Plan);
             const int32_t last = Plan->AddRail(RandomPiece(0, 0));
             TJunctionPoint start = Plan->ReadRail(0).Joints.back();
             // The copied joint still names its owner and neighbour. They are cleared so that it
             // serves as a mere place, and it is turned half round, from 30 to 210 for example.
             start.Owner = nullptr;
             start.Neighbour = nullptr;
             start.Direction += 180;
             TRail *piece = edit.Rail(last);
             piece->PlaceAt(start);
             for (int32_t k = 0; k < piece->JointCount(); ++k) {
                 TJunctionPoint j;
                 piece->GetJoint(k, j);
                 // The link is made on the local j, so it has to be written back to the piece, and
                 // only when an end was found.
                 if (Plan->LinkJointToFreeEnd(j))
                     piece->SetJoint(k, j);
             }
             edit.Commit(QStringLiteral("Link"));
         }},
        {"a piece unlinked",
         [&]() {
             TPlanEdit edit(*Plan);
             Plan->UnlinkRail(edit.Rail(Below(Plan->RailCount())));
             edit.Commit(QStringLiteral("Unlink"));
         }},
        {"pieces removed",
         [&]() {
             TPlanEdit edit(*Plan);
             for (int k = 0; k < 5; ++k)
                 Plan->RemoveRail(Below(Plan->RailCount()));
             edit.Commit(QStringLiteral("Remove"));
         }},
        {"selection deleted",
         [&]() {
             TPlanEdit edit(*Plan);
             // A piece may be drawn twice, so between one and six pieces are deleted.
             for (int k = 0; k < 6; ++k)
                 Plan->SetRailSelected(Below(Plan->RailCount()), true);
             Plan->DeleteSelection();
             edit.Commit(QStringLiteral("Delete"));
         }},
        {"a piece replaced and one moved to the end",
         [&]() {
             TPlanEdit edit(*Plan);
             const int32_t replaced = Below(Plan->RailCount());
             // The old piece gives up its links before SetRail puts another in its place.
             Plan->UnlinkRail(edit.Rail(replaced));
             Plan->SetRail(replaced, RandomPiece(Uniform(-900, 900), 0));
             // Changes the list order without moving anything in the plan, which can change the
             // winner wherever pieces overlap.
             Plan->MoveRailToEnd(Below(Plan->RailCount()));
             edit.Commit(QStringLiteral("Replace"));
         }},
        {"layers hidden", [&]() { HideLayers({1, 3}); }},
        {"sleepers shown", [&]() { Settings.ShowSleepers = true; }},
        {"accessories hidden", [&]() { Plan->SetDrawFlags(DrawFlagNoAccessories); }},
        {"pieces added without an edit",
         [&]() {
             for (int k = 0; k < 5; ++k)
                 Plan->AddRail(RandomPiece(Uniform(-1000, 1000), Uniform(-1000, 1000)));
         }},
        {"undo history cleared", [&]() { Plan->ClearUndo(); }},
    };
    // Settings outlive a single test and a step below changes them, so they are reset here and
    // again at the end. The loop leaves by break, so the second reset is reached after a failure
    // too.
    ResetSettings();
    BuildPlan(160);
    int answered = 0;
    size_t snapPairs = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.step();
        // The hit tests come before the rubber bands, because the latter move pieces and would
        // blur what the step itself changed.
        answered += CompareWithScans(c.name);
        snapPairs += CompareRubberBands(c.name);
        if (HasFailure())
            break;
    }
    // The probes land on pieces and ends, not only beside them.
    EXPECT_GT(answered, 2000);
    // Guards against a comparison of empty lists that always agrees. The 17 steps with 18 bands
    // each give 306 chances to find pairs.
    EXPECT_GT(snapPairs, 20u);
    ResetSettings();
}

// Many pieces at one place: the later wins, a hidden one is passed over, and the ends keep their order.
TEST_F(TPlanIndexTest, StackedPiecesAnswerInListOrder)
{
    // Each straight adds two free ends in list order, so piece i owns ends 2i and 2i + 1. With
    // pieces 0 and 1 hidden the first visible end is therefore 4, while RailAt takes the last
    // visible piece.
    struct Case {
        const char *name;
        std::vector<int32_t> hiddenOf; ///< which of the five stacked pieces lie on the hidden layer
        int32_t rail;                  ///< RailAt at the middle of the stack
        int32_t end;                   ///< FreeEndAt at the stack's left end
    } cases[] = {
        {"all shown", {}, 4, 0},
        {"the last hidden", {4}, 3, 0},
        {"all but the first hidden", {1, 2, 3, 4}, 0, 0},
        {"the first two hidden", {0, 1}, 4, 4},
        {"all hidden", {0, 1, 2, 3, 4}, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one plan, so it is emptied before each stack is built.
        Plan->Clear();
        for (int32_t i = 0; i < 5; ++i)
            Plan->AddRail(Straight(0, 0, 0));
        for (int32_t i : c.hiddenOf)
            Plan->GetRail(i)->SetLayer(1);
        HideLayers({1});
        TPlanEdit(*Plan).Commit(QStringLiteral("Stack"));
        int32_t group;
        EXPECT_EQ(Plan->RailAt(View, 50, 0, group), c.rail);
        // The point lies just outside the pieces, which start at x = 0, so it is the end's marker
        // that answers.
        EXPECT_EQ(Plan->FreeEndAt(View, -5, 0), c.end);
    }
}

} // namespace PlanIndexTest
