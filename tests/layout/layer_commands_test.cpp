// Tests of the layer commands: each is one edit whose end the command decides: an undo step for a
// change outside the train-running mode, kept without a step in the mode or when nothing changed.
#include <functional>

#include "foundation/run_mode.h"
#include "layout/layer_commands.h"
#include "railway_fixture.h"

namespace LayerCommandsTest {

using namespace RailwayTest;

// Runs the layer commands from a table, once outside the train-running mode and once inside it,
// and compares the plan's layers and the top of its undo history before and after. The set-up
// gives a plan with reset layers, one straight and a first snapshot, so an undo step shows as the
// top rising by one. A second test covers selecting the active layer's objects, which the mode
// refuses outright.
class TLayerCommandsTest : public TRailwayTest {
protected:
    void SetUp() override
    {
        TRailwayTest::SetUp();
        // The table below counts on layer 0 being the active one after this: making it active
        // again must change nothing.
        Plan->ResetLayers(0);
        Plan->AddRail(Straight(0, 0, 0, 50));
        Plan->PushUndo(); // the first snapshot of the history
    }
};

TEST_F(TLayerCommandsTest, AChangeIsAStepOnlyOutsideTheTrainRunningMode)
{
    using TCommand = std::function<bool(TRailway &, const TRunMode &)>;
    struct Case {
        const char *Name;
        TCommand Run;
        bool Changes;
        QString Caption;
    };
    // Rows that change nothing leave the caption empty, because it is compared only when a step
    // was made. The row for the same caption reads it from the plan, so it holds whatever names
    // the reset gives.
    const Case cases[] = {
        {"rename", [](TRailway &p, const TRunMode &m) { return TLayerCommands::SetCaptionAndCheck(p, m, 1, QStringLiteral("Hills"), false); },
         true, QStringLiteral("Layer")},
        {"check", [](TRailway &p, const TRunMode &m) { return TLayerCommands::SetCaptionAndCheck(p, m, 2, p.LayerCaption(2), true); },
         true, QStringLiteral("Layer")},
        {"same caption and mark", [](TRailway &p, const TRunMode &m) { return TLayerCommands::SetCaptionAndCheck(p, m, 1, p.LayerCaption(1), false); },
         false, QString()},
        {"a row outside the list", [](TRailway &p, const TRunMode &m) { return TLayerCommands::SetCaptionAndCheck(p, m, 9, QStringLiteral("X"), true); },
         false, QString()},
        {"make active", [](TRailway &p, const TRunMode &m) { return TLayerCommands::MakeActive(p, m, 3); }, true,
         QStringLiteral("Active layer")},
        {"the active layer again", [](TRailway &p, const TRunMode &m) { return TLayerCommands::MakeActive(p, m, 0); }, false,
         QString()},
        {"add", [](TRailway &p, const TRunMode &m) { return TLayerCommands::Add(p, m); }, true, QStringLiteral("Add layer")},
        {"delete", [](TRailway &p, const TRunMode &m) { return TLayerCommands::Delete(p, m, 4); }, true,
         QStringLiteral("Delete layer")},
        {"swap", [](TRailway &p, const TRunMode &m) { return TLayerCommands::Swap(p, m, 0, 1); }, true,
         QStringLiteral("Move layer")},
        {"swap with itself", [](TRailway &p, const TRunMode &m) { return TLayerCommands::Swap(p, m, 1, 1); }, false,
         QString()},
        {"toggle used", [](TRailway &p, const TRunMode &m) { return TLayerCommands::ToggleUsed(p, m); }, true,
         QStringLiteral("Layers shown")},
    };
    for (const bool trainMode : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (trainMode ? " in the mode" : ""));
            // The test framework calls this once per test, but each row needs the untouched plan:
            // an earlier add, delete or swap would shift the rows that later indices mean.
            SetUp();
            if (c.Name == std::string("toggle used")) {
                ASSERT_TRUE(Plan->SetLayerVisible(2, true)); // a checked layer that nothing uses
            }
            TRunMode mode;
            if (trainMode)
                mode.Enter();
            // A copy, so the command's changes to the plan do not reach it.
            const TLayers before = Plan->Layers();
            const int32_t top = Plan->UndoTop();

            EXPECT_EQ(c.Run(*Plan, mode), c.Changes);
            EXPECT_EQ(Plan->Layers() != before, c.Changes) << "the change stays in both modes";
            // Adding a layer outside the mode takes the top from n to n + 1; in the mode the layer
            // is added as well, but the top stays at n.
            const bool step = c.Changes && !trainMode;
            EXPECT_EQ(Plan->UndoTop(), top + (step ? 1 : 0));
            // Without a step the top record is still the one from the set-up, whose caption says
            // nothing about the command.
            if (step) {
                EXPECT_EQ(Plan->UndoRecord(Plan->UndoTop()).Caption, c.Caption);
            }
        }
    }
}

TEST_F(TLayerCommandsTest, SelectingTheActiveLayerIsRefusedInTheTrainRunningMode)
{
    for (const bool trainMode : {false, true}) {
        SCOPED_TRACE(trainMode);
        // The first pass leaves the straight selected, so without this the count of 0 expected in
        // the mode would fail.
        Plan->DeselectAll();
        TRunMode mode;
        if (trainMode)
            mode.Enter();
        EXPECT_EQ(TLayerCommands::SelectActiveLayerObjects(*Plan, mode), !trainMode);
        EXPECT_EQ(Plan->SelectedRailCount(), trainMode ? 0 : 1);
    }
}

} // namespace LayerCommandsTest
