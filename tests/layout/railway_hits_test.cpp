// Tests of hit tests and selection.
#include "foundation/settings_rec.h"
#include "tests/pushed_undo.h"
#include "railway_fixture.h"
#include "track/flex_rail.h"

namespace RailwayHitsTest {

using namespace RailwayTest;

// Screen = plan at zoom 1 and offset 0. A straight from (100, 100) to (200, 100).
TEST_F(TRailwayTest, RubberBandSelectsOnlyWhatLiesStrictlyInside)
{
    // The box spans Y 120 to 140, so a rectangle that ends at Y 115 can take the piece on Y = 100
    // without the figure.
    Plan->AddRail(Straight(100, 100, 0));
    Plan->AddFigure(std::make_unique<TBoxFigure>(120, 120, 140, 140), true);
    struct Case {
        const char *name;
        int32_t x1, y1, x2, y2;
        int pieces, figures;
    } cases[] = {
        {"around everything, corners given backwards", 250, 150, 50, 50, 1, 1},
        {"cuts the piece", 150, 50, 250, 150, 0, 0},
        {"joint on the left edge", 100, 50, 250, 115, 0, 0},
        {"joint just inside the left edge", 99, 50, 250, 115, 1, 0},
        {"figure only", 110, 110, 150, 150, 0, 1},
        {"figure corner on the edge", 120, 110, 150, 150, 0, 0},
    };
    // The cases run on one plan without clearing the selection in between. The second expects
    // nothing selected right after the first selected both, so each call has to replace the
    // earlier selection. The edge cases differ by one pixel: with the left side at X = 100 the
    // joint at X = 100 is on the border and the piece is left out, with 99 it is inside.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->SelectInRectangle(View, c.x1, c.y1, c.x2, c.y2, false, TJunctionPoint());
        EXPECT_EQ(Plan->SelectedRailCount(), c.pieces);
        EXPECT_EQ(Plan->SelectedFigureCount(), c.figures);
    }
    // Hiding layer 0 leaves it active, which separates the two ways to select: the rubber band
    // goes by what is shown, while SelectLayer goes by the layer index.
    HideLayers({0});
    Plan->SelectInRectangle(View, 0, 0, 300, 300, false, TJunctionPoint());
    EXPECT_EQ(Plan->SelectedRailCount() + Plan->SelectedFigureCount(), 0);
    ASSERT_EQ(Plan->ActiveLayer(), 0);
    Plan->SelectLayer(0); // the active layer is selected even while hidden
    EXPECT_EQ(Plan->SelectedRailCount() + Plan->SelectedFigureCount(), 2);
}

TEST_F(TRailwayTest, RubberBandFollowsZoomAndOffset)
{
    // A screen position is (plan + offset) * zoom. The left joint lands at (100 - 50) * 2 = 100,
    // the right one at (200 - 50) * 2 = 300, and the piece's Y at 100 * 2 = 200. A band starting
    // at X = 90 therefore holds both joints, while one starting at 110 cuts the left joint off.
    View.Zoom = 2;
    View.OffsetX = -50;
    Plan->AddRail(Straight(100, 100, 0)); // screen X 100 .. 300
    Plan->SelectInRectangle(View, 90, 150, 310, 250, false, TJunctionPoint());
    EXPECT_EQ(Plan->SelectedRailCount(), 1);
    Plan->SelectInRectangle(View, 110, 150, 310, 250, false, TJunctionPoint());
    EXPECT_EQ(Plan->SelectedRailCount(), 0);
}

TEST_F(TRailwayTest, RailAtPrefersTheLaterPieceAndSkipsHiddenLayers)
{
    Plan->AddRail(Straight(0, 100, 0, 200));
    Plan->AddRail(Straight(100, 0, 90, 200)); // crosses the first at (100, 100)
    // RailAt fills this in as a second result; -1 means the piece hit belongs to no group.
    int32_t group;
    EXPECT_EQ(Plan->RailAt(View, 100, 100, group), 1);
    EXPECT_EQ(group, -1);
    // Y = 101 is 1 mm off the first piece's axis. Y = 140 is 40 mm off, beyond even the 15 mm half
    // width of the sleepers, so nothing is hit there.
    EXPECT_EQ(Plan->RailAt(View, 20, 101, group), 0);
    EXPECT_EQ(Plan->RailAt(View, 20, 140, group), -1);
    // With the later piece out of sight, the same click at the crossing has to fall through to the
    // piece under it.
    Plan->GetRail(1)->SetLayer(2);
    HideLayers({2});
    EXPECT_EQ(Plan->RailAt(View, 100, 100, group), 0);
}

// A track piece is hit across its sleeper width while sleepers or outlines are drawn, else across its
// gauge; a road piece across its road width.
TEST_F(TRailwayTest, RailAtTakesTheDrawnWidth)
{
    struct Case {
        const char *name;
        bool sleepers;
        bool borders;
        bool road;
        int32_t y;   ///< screen Y of the click; the piece runs along Y = 100
        bool hit;
    } cases[] = {
        {"rails only, inside the gauge", false, false, false, 105, true},
        {"rails only, on the sleepers", false, false, false, 112, false},
        {"sleepers shown", true, false, false, 112, true},
        {"outlines shown", false, true, false, 112, true},
        {"sleepers shown, beyond them", true, false, false, 118, false},
        {"road, within its width", false, false, true, 125, true},
    };
    // The click's distance from the axis at Y = 100 decides each case. Half the gauge is 8.25 mm,
    // so 5 hits and 12 misses; half the sleeper width is 15 mm, so 12 hits and 18 misses; half the
    // road width is 30 mm, so 25 hits.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Settings are shared by all cases, so each starts from the defaults and changes only its
        // two switches. Clearing the plan as well keeps the tested piece at index 0.
        ResetSettings();
        Settings.ShowSleepers = c.sleepers;
        Settings.ShowBorders = c.borders;
        Plan->Clear();
        TRailMetrics m = H0Metrics(); // gauge 16.5, sleepers 30 mm wide
        m.IsPath = c.road ? 1 : 0;
        // A road piece carries its full road width in the field that holds the rail width of a
        // track piece.
        m.RailWidth = c.road ? 60 : 1;
        Plan->AddRail(std::make_unique<TStraightRail>("G1", "1", m, At(0, 100, 0), 200, false));
        int32_t group;
        EXPECT_EQ(Plan->RailAt(View, 100, c.y, group), c.hit ? 0 : -1);
    }
    // The settings outlive this test, so the defaults are put back for whatever runs next.
    ResetSettings();
}

TEST_F(TRailwayTest, FreeEndAtFindsTheMarkerTriangle)
{
    Plan->AddRail(Straight(100, 100, 0));
    // Joint 1 at (200, 100) pointing +X: its triangle reaches 30 / 1.75 ≈ 17 px ahead.
    EXPECT_EQ(Plan->FreeEndAt(View, 210, 100), 1);
    // Joint 0 points away from the piece, towards -X, so X = 90 is 10 px ahead of it and inside
    // its triangle. X = 150 is 50 px from both joints, out of reach of either triangle.
    EXPECT_EQ(Plan->FreeEndAt(View, 90, 100), 0);
    EXPECT_EQ(Plan->FreeEndAt(View, 150, 100), -1);
    Plan->GetRail(0)->SetLayer(1);
    HideLayers({1});
    EXPECT_EQ(Plan->FreeEndAt(View, 210, 100), -1);
}

TEST_F(TRailwayTest, FreeEndAtFlexEndTakesTheMovingEnd)
{
    // Free ends of the plan, in list order: −100 (0), 0 (1), 100 (2), 200 (3), 500 (4), 600 (5) on the X axis.
    Plan->AddRail(Straight(-100, 0, 0));
    Plan->AddRail(Straight(100, 0, 0));
    Plan->AddRail(Straight(500, 0, 0));
    struct Case {
        int32_t offsetX;
        double zoom;
    } views[] = {{0, 1}, {40, 2.5}};
    // Both views must give the same indexes, since the match depends on plan positions and not on
    // where they fall on the screen. At offset 40 and zoom 2.5 the origin is at screen X 100 and
    // plan X 500 at 1350.
    for (const Case &v : views) {
        SCOPED_TRACE(v.zoom);
        View.OffsetX = v.offsetX;
        View.Zoom = v.zoom;
        EXPECT_EQ(Plan->FreeEndAtFlexEnd(View, nullptr, false), -1);
        // The flexible piece being drawn starts at the origin towards +X; its rest reaches 500.
        TFlexRail piece("F1", "9", H0Metrics(), At(0, 0, 0), 500, 300, false);
        // No section yet: the start joint is the moving end, with or without finishing.
        EXPECT_EQ(Plan->FreeEndAtFlexEnd(View, &piece, false), 1);
        // The flexible piece is a local object that is never added to the plan, so its own ends
        // are not in the list of free ends and cannot be found by mistake.
        EXPECT_EQ(Plan->FreeEndAtFlexEnd(View, &piece, true), 1);
        // The section moves the end of the drawn part to X = 100, which is free end 2, while the
        // unused rest still reaches X = 500, free end 4.
        piece.AddStraightSection(100);
        // Unfinished: the end of the rest; finishing: the end of the last section.
        EXPECT_EQ(Plan->FreeEndAtFlexEnd(View, &piece, false), 4);
        EXPECT_EQ(Plan->FreeEndAtFlexEnd(View, &piece, true), 2);
        // Asking for the finishing position is only a query: the piece stays unfinished and its
        // joint 1 stays at the end of the rest.
        EXPECT_FALSE(piece.Finished);
        EXPECT_DOUBLE_EQ(piece.Joints[1].X, 500);
        // A finished piece has no moving end, so neither form of the question finds a free end.
        piece.SetFinished(true);
        EXPECT_EQ(Plan->FreeEndAtFlexEnd(View, &piece, false), -1);
        EXPECT_EQ(Plan->FreeEndAtFlexEnd(View, &piece, true), -1);
    }
}

TEST_F(TRailwayTest, FigureHitsTakeTheTopmostAndHandlesNeedASingleSelection)
{
    Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 50, 50), true);
    Plan->AddFigure(std::make_unique<TBoxFigure>(25, 25, 75, 75), true);
    // (30, 30) lies in both boxes and the one added later wins; (10, 10) lies in the first box
    // alone.
    EXPECT_EQ(Plan->FigureAt(View, 30, 30), 1);
    EXPECT_EQ(Plan->FigureAt(View, 10, 10), 0);
    EXPECT_EQ(Plan->FigureAt(View, 90, 90), -1);
    // The handle index is the corner index: corner 2 of the second box is (75, 75). (77, 73) is 2
    // px away on each axis, within the tolerance of 4, while (80, 80) is 5 px away on each.
    EXPECT_EQ(Plan->FigureHandleAt(View, 1, 77, 73, 4), 2);
    EXPECT_EQ(Plan->FigureHandleAt(View, 1, 80, 80, 4), -1);
    // A miss returns -1, but a figure index outside the list throws.
    EXPECT_THROW(Plan->FigureHandleAt(View, 2, 0, 0, 4), EKavroError);

    Plan->AddRail(Straight(200, 200, 0));
    Plan->SetFigureSelected(0, true);
    // A default joint stands for no height target. The call also sets ShowPoints on the figure, so
    // it changes the plan's figures as well as giving an index.
    EXPECT_EQ(Plan->ShowPointsOfSelectedFigure(TJunctionPoint()), 0);
    EXPECT_TRUE(Plan->ReadFigure(0).ShowPoints);
    // One selected piece beside the figure is enough to end the single selection, and the call
    // must then clear the ShowPoints it set before.
    Plan->SetRailSelected(0, true);
    EXPECT_EQ(Plan->ShowPointsOfSelectedFigure(TJunctionPoint()), -1);
    EXPECT_FALSE(Plan->ReadFigure(0).ShowPoints);
    Plan->SetRailSelected(0, false);
    EXPECT_EQ(Plan->ShowPointsOfSelectedFigure(Plan->ReadRail(0).Joints[1]), -1) << "a height target is set";
    EXPECT_FALSE(Plan->ReadFigure(0).ShowPoints);
}

TEST_F(TRailwayTest, SelectConnectedFollowsLinksOfOneColour)
{
    AddChain(4);
    Plan->GetRail(2)->SetColor(clRed);
    Plan->SetRailSelected(0, true);
    // With no free end active, the walk starts from the selected piece.
    Plan->SetCurrentFreePointIndex(-1);
    Plan->SelectConnected(false);
    const auto marked = [&] {
        std::vector<int> m;
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            m.push_back(Plan->ReadRail(i).Marked);
        return m;
    };
    // The walk stops at the red piece 2. Piece 3 has the colour of piece 0 but stays unmarked,
    // because it can be reached only through piece 2.
    EXPECT_EQ(marked(), (std::vector<int>{1, 1, 0, 0}));
    Plan->SelectConnected(true);
    EXPECT_EQ(marked(), (std::vector<int>{1, 1, 1, 1}));

    Plan->SetFreePoint(500, 500, 0, 0); // the start point is the active free end
    // With the start point active there is no piece to walk from, and the marks of the previous
    // call are cleared, not kept.
    Plan->SelectConnected(true);
    EXPECT_EQ(marked(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(TRailwayTest, DeletingEveryPieceShowsTheStartPointAgain)
{
    Plan->SetFreePoint(0, 0, 0, 0);
    AddChain(3);
    Plan->SetStartPointShown(0);
    Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 1, 1), true);
    Plan->SelectAll(TSelectWhat::Pieces);
    Plan->DeleteSelection();
    Plan->PushUndo();
    EXPECT_EQ(Plan->RailCount(), 0);
    EXPECT_EQ(Plan->FigureCount(), 1);
    EXPECT_TRUE(Plan->StartPointShown());
    EXPECT_EQ(Plan->TrackLayerIndex(), 1);
    // UndoTop is -1 while no step exists, so 0 means the explicit PushUndo made the only step and
    // DeleteSelection pushed none itself.
    EXPECT_EQ(Plan->UndoTop(), 0);
}

TEST_F(TRailwayTest, DeletingAPieceInTheMiddleFreesItsNeighbours)
{
    AddChain(3);
    Plan->SetRailSelected(1, true);
    Plan->DeleteSelection();
    ASSERT_EQ(Plan->RailCount(), 2);
    // Piece 2 has moved down to index 1. The two joints that faced the deleted piece must both be
    // free, or they would keep pointers to a piece that is gone.
    EXPECT_EQ(LinkOf(0, 1), -1);
    EXPECT_EQ(LinkOf(1, 0), -1);
}

TEST_F(TRailwayTest, InvertSelectionDeselectsHiddenPieces)
{
    AddChain(2);
    Plan->GetRail(1)->SetLayer(4);
    // The piece is selected while its layer still shows and goes out of sight afterwards. After
    // the inversion only the piece in view may be selected.
    Plan->SetRailSelected(1, true);
    HideLayers({4});
    Plan->InvertSelection();
    EXPECT_TRUE(Plan->ReadRail(0).Selected);
    EXPECT_FALSE(Plan->ReadRail(1).Selected);
}

} // namespace RailwayHitsTest
