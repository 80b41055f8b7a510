// Tests of the plan's layer list: the operations the layers window calls, what they do to the pieces
// and figures on the layers, and the undo steps they push.
#include "railway_fixture.h"
#include "tests/pushed_undo.h"

namespace RailwayLayersTest {

using namespace RailwayTest;

/** A plan of the five default layers with one piece on each of the layers named. */
class TLayersTest : public TRailwayTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, since it creates the plan. ResetLayers(0) gives the
        // default five layers; another number, as in ResetLayers(1), is the count itself.
        TRailwayTest::SetUp();
        Plan->ResetLayers(0);
    }
    // Adds one piece for each entry, so on an empty plan the position in the list is the piece's
    // index, and a layer may be named twice. Pieces are 50 mm long and start 200 mm apart, so
    // their ends never meet.
    void PiecesOn(std::initializer_list<int32_t> layers)
    {
        int x = 0;
        for (int32_t layer : layers) {
            const int32_t i = Plan->AddRail(Straight(x, 0, 0, 50));
            Plan->GetRail(i)->SetLayer(layer);
            x += 200;
        }
    }
    std::vector<int32_t> PieceLayers() const
    {
        std::vector<int32_t> layers;
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            layers.push_back(Plan->ReadRail(i).Layer);
        return layers;
    }
    // Returns the layer states as numbers, so a whole list can be compared at once: 1 is shown, 0
    // hidden and -1 unset.
    std::vector<int32_t> States() const
    {
        std::vector<int32_t> states;
        for (const TLayerRec &layer : Plan->Layers())
            states.push_back(layer.State);
        return states;
    }
};

TEST_F(TLayersTest, ANewPlanHasFiveLayersOnlyTheFirstCheckedAndActive)
{
    ASSERT_EQ(Plan->LayerCount(), 5);
    EXPECT_EQ(Plan->ActiveLayer(), 0);
    EXPECT_TRUE(Plan->Layers()[0].Visible);
    // The check mark and what is drawn are two different things: Visible is the mark, while
    // IsLayerVisible tells whether the layer's objects show. An unset layer has no mark and still
    // shows them.
    for (int32_t i = 1; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Plan->Layers()[size_t(i)].Visible);
        EXPECT_TRUE(Plan->IsLayerVisible(i)) << "an unset layer shows its objects";
        EXPECT_EQ(Plan->LayerCaption(i), AutomaticLayerCaption(i));
    }
    EXPECT_EQ(States(), (std::vector<int32_t>{1, -1, -1, -1, -1}));
    EXPECT_TRUE(Plan->IsLayerVisible(7)) << "a layer no line named";
}

// The check marks: the active layer cannot be unchecked; unchecking an unset layer changes nothing that
// is drawn and pushes no step; checking shows the layer, unchecking then hides it.
TEST_F(TLayersTest, CheckMarksApplyToTheStates)
{
    struct Case {
        const char *name;
        int32_t layer;
        bool visible;
        bool changed;
        std::vector<int32_t> states;
    } cases[] = {
        {"active layer unchecked", 0, false, false, {1, -1, -1, -1, -1}},
        {"unset layer unchecked", 2, false, false, {1, -1, -1, -1, -1}},
        {"unset layer checked", 2, true, true, {1, -1, 1, -1, -1}},
        {"shown layer unchecked", 2, false, true, {1, -1, 0, -1, -1}},
        {"layer outside the list", 5, true, false, {1, -1, 0, -1, -1}},
    };
    // Pushes a first step, so that UndoTop starts at 0 and each change can be counted from there.
    Plan->PushUndo();
    // The order of the cases matters, as each starts from the states the one before left: layer 2
    // has to be checked in the third case before the fourth can hide it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t top = Plan->UndoTop();
        // The layer call runs first, as an argument, and PushedUndo hands its result on. A step
        // appears only when that result reports a change; a layer method called without PushedUndo
        // leaves UndoTop as it was.
        EXPECT_EQ(PushedUndo(*Plan, Plan->SetLayerVisible(c.layer, c.visible)), c.changed);
        EXPECT_EQ(States(), c.states);
        EXPECT_EQ(Plan->UndoTop(), top + (c.changed ? 1 : 0));
    }
    EXPECT_TRUE(Plan->Layers()[0].Visible);
    EXPECT_FALSE(Plan->IsLayerVisible(2));
}

TEST_F(TLayersTest, AddTakesTheFirstAutomaticCaptionNotShownYet)
{
    // Puts the caption that the next layer, index 5, would take onto layer 3, in capitals. This
    // also frees automatic caption 3, yet the new layer gets 6: the search goes upwards from the
    // new layer's own index and does not fill earlier gaps.
    ASSERT_TRUE(Plan->RenameLayer(3, AutomaticLayerCaption(5).toUpper()));
    Plan->PushUndo();
    EXPECT_EQ(PushedUndo(*Plan, Plan->AddLayer()), 5);
    EXPECT_EQ(Plan->UndoTop(), 1);
    EXPECT_EQ(Plan->LayerCaption(5), AutomaticLayerCaption(6)) << "letter case is ignored";
    EXPECT_FALSE(Plan->Layers()[5].Named);
    EXPECT_EQ(Plan->ActiveLayer(), 5);
    EXPECT_TRUE(Plan->Layers()[5].Visible);
    // A new layer is checked and active while its state is still unset, unlike the other default
    // layers, which are unset and unchecked. MoveSelectionToLayer depends on this difference.
    EXPECT_EQ(Plan->Layers()[5].State, TLayerState::Unset);
    EXPECT_EQ(Plan->AddLayer(), 6);
    EXPECT_EQ(Plan->LayerCaption(6), AutomaticLayerCaption(7)) << "the caption of number 6 is taken";
}

TEST_F(TLayersTest, RenameRefusesBlankAndUnchangedCaptions)
{
    Plan->PushUndo();
    // Three refusals: a caption of spaces only, the caption the layer already shows, and an index
    // outside the list. None pushes a step, and entering the automatic caption does not turn the
    // layer into a named one.
    EXPECT_FALSE(PushedUndo(*Plan, Plan->RenameLayer(1, QStringLiteral("   "))));
    EXPECT_FALSE(PushedUndo(*Plan, Plan->RenameLayer(1, AutomaticLayerCaption(1))));
    EXPECT_FALSE(PushedUndo(*Plan, Plan->RenameLayer(5, QStringLiteral("Roads"))));
    EXPECT_EQ(Plan->UndoTop(), 0);
    EXPECT_FALSE(Plan->Layers()[1].Named);
    EXPECT_TRUE(PushedUndo(*Plan, Plan->RenameLayer(1, QStringLiteral(" Roads "))));
    EXPECT_EQ(Plan->UndoTop(), 1);
    EXPECT_EQ(Plan->LayerCaption(1), QStringLiteral(" Roads ")) << "kept as typed";
    EXPECT_TRUE(Plan->Layers()[1].Named);
}

TEST_F(TLayersTest, DeleteTakesTheLayersObjectsAndMovesTheLaterLayersDown)
{
    PiecesOn({0, 1, 2, 3, 1});
    Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 5, 5), true);
    Plan->GetFigure(0)->SetLayer(2);
    // Making layer 4 active also shows it, so with layer 3 checked the states before the deletion
    // are 1, -1, -1, 1, 1.
    ASSERT_TRUE(Plan->SetActiveLayer(4));
    ASSERT_TRUE(Plan->SetLayerVisible(3, true));
    Plan->PushUndo();

    EXPECT_TRUE(PushedUndo(*Plan, Plan->DeleteLayer(2)));
    EXPECT_EQ(Plan->UndoTop(), 1);
    // Later layers move down by one together with their objects: the piece from layer 3 is now on
    // layer 2, and those on layers 0 and 1 stay. The states lose their third entry in the same
    // way.
    EXPECT_EQ(PieceLayers(), (std::vector<int32_t>{0, 1, 2, 1})) << "the piece on layer 2 is gone";
    EXPECT_EQ(Plan->FigureCount(), 0);
    ASSERT_EQ(Plan->LayerCount(), 4);
    EXPECT_EQ(Plan->ActiveLayer(), 3) << "the active layer moved down with its index";
    EXPECT_EQ(States(), (std::vector<int32_t>{1, -1, 1, 1}));
    // An automatic caption is derived from the index, so after the shift it would change. Marking
    // every remaining layer as named keeps the captions the user saw: old layer 3 still shows
    // caption 3 at index 2.
    for (int32_t i = 0; i < Plan->LayerCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Plan->Layers()[size_t(i)].Named) << "captions no longer follow the indexes";
    }
    EXPECT_EQ(Plan->LayerCaption(2), AutomaticLayerCaption(3));
    EXPECT_EQ(Plan->SelectedRailCount(), 0);

    // Deleting the active last layer makes the layer before it active.
    EXPECT_TRUE(Plan->DeleteLayer(3));
    EXPECT_EQ(Plan->ActiveLayer(), 2);
    EXPECT_TRUE(Plan->Layers()[2].Visible);

    // The second deletion was called without PushedUndo and made no step of its own, so one undo
    // goes back to the step pushed before the first deletion and restores both layers with their
    // objects.
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(PieceLayers(), (std::vector<int32_t>{0, 1, 2, 3, 1}));
    EXPECT_EQ(Plan->FigureCount(), 1);
    EXPECT_EQ(Plan->LayerCount(), 5);
    EXPECT_EQ(Plan->ActiveLayer(), 4);
    EXPECT_FALSE(Plan->Layers()[2].Named);
}

TEST_F(TLayersTest, DeleteRefusesTheOnlyLayerAndIndexesOutsideTheList)
{
    EXPECT_FALSE(PushedUndo(*Plan, Plan->DeleteLayer(5)));
    EXPECT_FALSE(PushedUndo(*Plan, Plan->DeleteLayer(-1)));
    // With a single layer left, index 0 is valid and the deletion is still refused, because a plan
    // must keep at least one layer; the piece on it stays too.
    Plan->ResetLayers(1);
    PiecesOn({0});
    EXPECT_FALSE(PushedUndo(*Plan, Plan->DeleteLayer(0)));
    EXPECT_EQ(Plan->LayerCount(), 1);
    EXPECT_EQ(Plan->RailCount(), 1);
    // No step was pushed in this test, so UndoTop is still at its empty value.
    EXPECT_EQ(Plan->UndoTop(), -1);
}

// Moving a layer up or down swaps what lies on the two layers, not only their captions.
TEST_F(TLayersTest, SwapExchangesTheLayersAndTheirObjects)
{
    PiecesOn({0, 1, 2, 1});
    Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 5, 5), true);
    Plan->GetFigure(0)->SetLayer(2);
    ASSERT_TRUE(Plan->RenameLayer(1, QStringLiteral("Roads")));
    // Unchecking an unset layer changes nothing, so layer 2 has to be checked first to become
    // truly hidden.
    ASSERT_TRUE(Plan->SetLayerVisible(2, true));
    ASSERT_TRUE(Plan->SetLayerVisible(2, false));
    ASSERT_TRUE(Plan->SetActiveLayer(1));

    EXPECT_TRUE(PushedUndo(*Plan, Plan->SwapLayers(1, 2)));
    // Every object on layer 1 goes to layer 2 and the other way round, so 0, 1, 2, 1 becomes 0, 2,
    // 1, 2. The states 1, 1, 0 become 1, 0, 1 and the active index follows its layer from 1 to 2.
    EXPECT_EQ(PieceLayers(), (std::vector<int32_t>{0, 2, 1, 2}));
    EXPECT_EQ(Plan->ReadFigure(0).Layer, 1);
    EXPECT_EQ(Plan->LayerCaption(2), QStringLiteral("Roads"));
    EXPECT_EQ(Plan->LayerCaption(1), AutomaticLayerCaption(2));
    // The layer that moved to index 1 keeps the automatic caption 2, which no longer fits its
    // index, so it has to count as named.
    EXPECT_TRUE(Plan->Layers()[1].Named);
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 0, 1, -1, -1}));
    EXPECT_EQ(Plan->ActiveLayer(), 2);

    EXPECT_FALSE(PushedUndo(*Plan, Plan->SwapLayers(0, -1))) << "layer 0 moved up";
    EXPECT_FALSE(PushedUndo(*Plan, Plan->SwapLayers(4, 5))) << "the last layer moved down";
    EXPECT_FALSE(PushedUndo(*Plan, Plan->SwapLayers(2, 2)));
    EXPECT_EQ(Plan->UndoTop(), 0);
}

TEST_F(TLayersTest, SetActiveLayerChecksAndShowsIt)
{
    Plan->PushUndo();
    EXPECT_FALSE(PushedUndo(*Plan, Plan->SetActiveLayer(0))) << "already active";
    EXPECT_FALSE(PushedUndo(*Plan, Plan->SetActiveLayer(5)));
    EXPECT_EQ(Plan->UndoTop(), 0);
    EXPECT_TRUE(PushedUndo(*Plan, Plan->SetActiveLayer(3)));
    EXPECT_EQ(Plan->UndoTop(), 1) << "one step, the check included";
    EXPECT_EQ(Plan->ActiveLayer(), 3);
    EXPECT_EQ(States(), (std::vector<int32_t>{1, -1, -1, 1, -1}));
    // Called without PushedUndo, the change is still made but leaves no step to undo.
    EXPECT_TRUE(Plan->SetActiveLayer(0));
    EXPECT_EQ(Plan->UndoTop(), 1) << "train-running mode pushes nothing";
}

// The header click: with every used layer checked only the active layer stays checked; a second click
// checks every used layer again.
TEST_F(TLayersTest, ToggleUsedLayersShowsOnlyTheActiveLayerAndBack)
{
    PiecesOn({0, 1, 3});
    ASSERT_TRUE(Plan->SetLayerVisible(1, true));
    ASSERT_TRUE(Plan->SetLayerVisible(3, true));
    // Layer 4 is checked but holds nothing. It must not count as used: the first click unchecks it
    // with the others, and the second leaves it hidden.
    ASSERT_TRUE(Plan->SetLayerVisible(4, true));
    Plan->PushUndo();

    EXPECT_TRUE(PushedUndo(*Plan, Plan->ToggleUsedLayers()));
    // Layer 2 was never checked, so it stays unset and is not turned into a hidden layer.
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 0, -1, 0, 0}));
    EXPECT_TRUE(PushedUndo(*Plan, Plan->ToggleUsedLayers()));
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 1, -1, 1, 0})) << "unused layers stay unchecked";
    EXPECT_EQ(Plan->UndoTop(), 2);
}

TEST_F(TLayersTest, MovingTheSelectionToAnUnsetLayerHidesIt)
{
    PiecesOn({0, 0, 1});
    Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 5, 5), true);
    Plan->SetRailSelected(1, true);
    Plan->SetFigureSelected(0, true);
    Plan->PushUndo();

    EXPECT_TRUE(PushedUndo(*Plan, Plan->MoveSelectionToLayer(3)));
    EXPECT_EQ(PieceLayers(), (std::vector<int32_t>{0, 3, 1}));
    EXPECT_EQ(Plan->ReadFigure(0).Layer, 3);
    // Layer 3 was unset, which would show its objects although its box is unchecked. Once objects
    // move onto it, its state is settled to match the box, here to hidden.
    EXPECT_FALSE(Plan->IsLayerVisible(3)) << "the moved objects are hidden, as the unchecked box shows";
    EXPECT_EQ(Plan->UndoTop(), 1);
    // Index 5 is refused here because the plan has only five layers; the AddLayer call below
    // creates that very index.
    EXPECT_FALSE(PushedUndo(*Plan, Plan->MoveSelectionToLayer(5)));
    EXPECT_EQ(Plan->UndoTop(), 1);

    // A layer just added is unset but checked: what moves onto it stays in sight.
    const int32_t added = Plan->AddLayer();
    EXPECT_TRUE(PushedUndo(*Plan, Plan->MoveSelectionToLayer(added)));
    EXPECT_TRUE(Plan->IsLayerVisible(added));
    EXPECT_EQ(Plan->Layers()[size_t(added)].State, TLayerState::Shown);
}

TEST_F(TLayersTest, LayerChangesTellTheWindows)
{
    // The fixture has already worked on the layers, so the counter starts again here. Each of the
    // three calls must then send exactly one notice.
    Watch.LayersChangedCount = 0;
    Plan->AddLayer();
    Plan->RenameLayer(1, QStringLiteral("Roads"));
    Plan->RefreshLayerCaptions();
    EXPECT_EQ(Watch.LayersChangedCount, 3);
    EXPECT_EQ(Plan->LayerCaption(1), QStringLiteral("Roads")) << "a named layer keeps its caption";
}

TEST_F(TLayersTest, BackgroundPictureIsPlanDataWithUndo)
{
    Plan->PushUndo();
    // A size that is not a number is refused as a whole: the plan keeps its background, no step is
    // pushed and the windows hear nothing.
    EXPECT_FALSE(PushedUndo(*Plan, Plan->SetBackground(TBackgroundRec{QStringLiteral("a.jpg"), std::nan(""), 10})));
    EXPECT_EQ(Plan->UndoTop(), 0);
    EXPECT_EQ(Watch.BackgroundChangedCount, 0);

    const TBackgroundRec picture{QStringLiteral("/pictures/a.jpg"), 1200, 800};
    EXPECT_TRUE(PushedUndo(*Plan, Plan->SetBackground(picture)));
    EXPECT_EQ(Watch.BackgroundChangedCount, 1);
    EXPECT_TRUE(PushedUndo(*Plan, Plan->SetBackground(TBackgroundRec{QString(), 1200, 800})));

    // Undo loads the picture with the plan-folder search, redo without.
    ASSERT_TRUE(Plan->Undo());
    // The steps are 0 without a picture, 1 with this one and 2 with the last record set. The first
    // undo lands on step 1, the second on step 0, and the redo returns to step 1.
    EXPECT_EQ(Plan->Background(), picture);
    EXPECT_TRUE(Watch.LastSearchPlanFolder);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->Background(), TBackgroundRec{});
    ASSERT_TRUE(Plan->Redo());
    EXPECT_EQ(Plan->Background(), picture);
    EXPECT_FALSE(Watch.LastSearchPlanFolder);
    const int notices = Watch.BackgroundChangedCount;
    // This step holds the same picture as the one before it, so undoing it changes no background
    // and must send no notice.
    Plan->PushUndo();
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Watch.BackgroundChangedCount, notices) << "an unchanged picture is not loaded again";
}

} // namespace RailwayLayersTest
