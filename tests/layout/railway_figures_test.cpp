// Tests of the figure list and the track-layer index.
#include "railway_fixture.h"
#include "tests/pushed_undo.h"

namespace RailwayFiguresTest {

using namespace RailwayTest;

// Checks how the plan keeps one figure list in drawing order together with a track-layer index:
// figures at positions below the index lie under the tracks, the rest over them. Each test builds
// a list of small boxes, usually after adding a piece, because figures appended to a plan without
// pieces all land under the layer. It then sets the index, performs an insertion, deletion,
// grouping or ungrouping, and checks that the index still separates the same figures.
TEST_F(TRailwayTest, FiguresWithoutPiecesLieUnderTheTrackLayer)
{
    for (int i = 0; i < 3; ++i)
        Plan->AddFigure(std::make_unique<TBoxFigure>(i, 0, i + 1, 1), true);
    EXPECT_EQ(Plan->TrackLayerIndex(), 3);
    Plan->AddRail(Straight(0, 0, 0));
    EXPECT_EQ(Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 1, 1), true), 3);
    EXPECT_EQ(Plan->TrackLayerIndex(), 3);
    // With false the figure goes in at the top of those under the tracks: it takes position 3,
    // pushes the earlier figure over the tracks to 4, and the index follows.
    EXPECT_EQ(PushedUndo(*Plan, Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 1, 1), false)), 3);
    EXPECT_EQ(Plan->TrackLayerIndex(), 4);
    EXPECT_EQ(Plan->UndoTop(), 0);
}

TEST_F(TRailwayTest, InsertFigureMovesTheTrackLayerIndexAtOrAboveIt)
{
    struct Case {
        int32_t at;
        int32_t trackLayer;
        int32_t count;
    } cases[] = {{0, 3, 5}, {2, 3, 5}, {3, 2, 5}, {4, 2, 5}, {9, 2, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        Plan->Clear();
        Plan->AddRail(Straight(0, 0, 0));
        for (int i = 0; i < 4; ++i)
            Plan->AddFigure(std::make_unique<TBoxFigure>(i, 0, i + 1, 1), true);
        Plan->SetTrackLayerIndex(2);
        Plan->InsertFigure(std::make_unique<TBoxFigure>(9, 9, 10, 10), c.at);
        // The figures start as 0 1 | 2 3. Inserting exactly at the index counts as under the
        // tracks, so position 2 raises it to 3 while position 3 leaves it at 2.
        EXPECT_EQ(Plan->TrackLayerIndex(), c.at <= 2 ? 3 : 2);
        // Position 9 lies past the end of the four figures, yet the figure is still added.
        EXPECT_EQ(Plan->FigureCount(), c.count);
    }
}

TEST_F(TRailwayTest, DeletingFiguresUnderTheTracksLowersTheTrackLayerIndex)
{
    Plan->AddRail(Straight(0, 0, 0));
    for (int i = 0; i < 4; ++i)
        Plan->AddFigure(std::make_unique<TBoxFigure>(i, 0, i + 1, 1), true);
    Plan->SetTrackLayerIndex(2);
    Plan->SetFigureSelected(1, true); // under
    Plan->SetFigureSelected(3, true); // over
    const TFigure *kept = &Plan->ReadFigure(2);
    Plan->DeleteSelectedFigures(false);
    EXPECT_EQ(Plan->FigureCount(), 2);
    // Of the two deleted figures only the one under the tracks counts, so the index drops from 2
    // to 1.
    EXPECT_EQ(Plan->TrackLayerIndex(), 1);
    // The surviving figure moves down the list as the same object, not as a copy.
    EXPECT_EQ(&Plan->ReadFigure(1), kept);
}

TEST_F(TRailwayTest, GroupingKeepsTheGroupOnItsSideOfTheTracks)
{
    Plan->AddRail(Straight(0, 0, 0));
    for (int i = 0; i < 4; ++i)
        Plan->AddFigure(std::make_unique<TBoxFigure>(i, 0, i + 1, 1), true);
    Plan->SetTrackLayerIndex(3);
    Plan->SetFigureSelected(0, true);
    Plan->GroupSelectedFigures();
    EXPECT_EQ(Plan->FigureCount(), 4); // a single figure is not grouped
    EXPECT_EQ(Plan->UndoTop(), -1);

    Plan->SetFigureSelected(2, true);
    Plan->SetLayers(TLayers(6), 5);
    Plan->GroupSelectedFigures();
    Plan->PushUndo();
    ASSERT_EQ(Plan->FigureCount(), 3);
    // Two figures leave the under-track side and one group joins it: 3 - 2 + 1 = 2.
    EXPECT_EQ(Plan->TrackLayerIndex(), 2);
    const TFigure &group = Plan->ReadFigure(1); // top of the under-track figures
    EXPECT_TRUE(group.IsGroup());
    EXPECT_TRUE(group.Selected);
    EXPECT_EQ(group.Layer, 5);
    // The deep count takes the two members in place of their group: 1 + 2 + 1.
    EXPECT_EQ(Plan->FigureCountDeep(), 4);
    EXPECT_EQ(Plan->SelectedGroupCount(), 1);
    EXPECT_EQ(Plan->UndoTop(), 0);

    Plan->UngroupSelectedFigures();
    EXPECT_EQ(Plan->FigureCount(), 4);
    EXPECT_EQ(Plan->TrackLayerIndex(), 3);
    EXPECT_EQ(Plan->SelectedFigureCount(), 2);
    EXPECT_EQ(Plan->SelectedGroupCount(), 0);
    // The members take the group's place at the top of the under-track figures and stay selected.
    EXPECT_TRUE(Plan->ReadFigure(1).Selected && Plan->ReadFigure(2).Selected);
    EXPECT_EQ(Plan->ReadFigure(1).GroupMark, 0);
}

TEST_F(TRailwayTest, GroupingAnyFigureOverTheTracksPutsTheGroupOnTop)
{
    Plan->AddRail(Straight(0, 0, 0));
    for (int i = 0; i < 4; ++i)
        Plan->AddFigure(std::make_unique<TBoxFigure>(i, 0, i + 1, 1), true);
    Plan->SetTrackLayerIndex(2);
    Plan->SetFigureSelected(1, true);
    Plan->SetFigureSelected(2, true);
    Plan->GroupSelectedFigures();
    ASSERT_EQ(Plan->FigureCount(), 3);
    EXPECT_TRUE(Plan->ReadFigure(2).IsGroup());
    // Figure 1 leaves the under-track side and nothing replaces it there, since one member over
    // the tracks is enough to put the group over them.
    EXPECT_EQ(Plan->TrackLayerIndex(), 1);
    Plan->UngroupSelectedFigures();
    EXPECT_EQ(Plan->TrackLayerIndex(), 1);
    EXPECT_EQ(Plan->FigureCount(), 4);
}

// Ungrouping a group under the tracks together with one over them: the members of the first are added
// under the tracks, which moves the second up the list; it is ungrouped all the same, and nothing is lost.
TEST_F(TRailwayTest, UngroupingGroupsOnBothSidesOfTheTracksKeepsEveryMember)
{
    Plan->AddRail(Straight(0, 0, 0));
    for (int i = 0; i < 5; ++i)
        Plan->AddFigure(std::make_unique<TBoxFigure>(i * 3.7, 1.3, i * 3.7 + 2.9, 4.1), true);
    Plan->SetTrackLayerIndex(3);
    Plan->SetFigureSelected(0, true);
    Plan->SetFigureSelected(1, true);
    Plan->GroupSelectedFigures(); // under the tracks: [box 2, group of 0 and 1 | box 3, box 4]
    // A new group stays selected, so without this it would be drawn into the next grouping.
    Plan->DeselectAll();
    ASSERT_EQ(Plan->TrackLayerIndex(), 2);
    Plan->SetFigureSelected(2, true);
    Plan->SetFigureSelected(3, true);
    Plan->GroupSelectedFigures(); // over them: [box 2, group | group of 3 and 4]
    ASSERT_EQ(Plan->FigureCount(), 3);
    ASSERT_EQ(Plan->TrackLayerIndex(), 2);
    // The second group is still selected from its creation, so this selects both.
    Plan->SetFigureSelected(1, true);
    ASSERT_EQ(Plan->SelectedGroupCount(), 2);

    Plan->UngroupSelectedFigures();
    EXPECT_EQ(Plan->SelectedGroupCount(), 0);
    EXPECT_EQ(Plan->FigureCount(), 5);
    EXPECT_EQ(Plan->FigureCountDeep(), 5);
    EXPECT_EQ(Plan->SelectedFigureCount(), 4);
    // Box 2 and the first group's two members now lie under the tracks.
    EXPECT_EQ(Plan->TrackLayerIndex(), 3);
    for (int32_t i = 0; i < Plan->FigureCount(); ++i)
        EXPECT_FALSE(Plan->ReadFigure(i).IsGroup()) << i;
}

} // namespace RailwayFiguresTest
