// Tests of the Edit menu commands: cut, copy and paste through the offscreen system clipboard, delete's
// cases in their order, undo and redo, and the selection commands.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "commands_fixture.h"
#include "tests/pushed_undo.h"
#include "figures/fig_polygon.h"
#include "layout/plan_edit.h"
#include "layout/plan_envelope.h"
#include "mainwindow/ui/qt_plan_clipboard.h"
#include "tests/layout/fake_plan_clipboard.h"

namespace EditCommandsTest {

using namespace CommandsTest;

// Calls the Edit commands directly on a small plan and compares the pieces, the selection and the
// undo depth with what they were before. On top of the shared fixture it adds a Qt plan clipboard,
// so what Copy or Cut puts out travels through the process-wide system clipboard before Paste
// reads it back. The helpers reduce a plan to short lists of positions or indices that compare in
// one expectation. Several tests run a table of cases on one fixture, so each round first resets
// what the round before it changed: the plan, the selection, the host's counters or the recorded
// messages.
class TEditCommandsTest : public TCommandsTest {
protected:
    // Owned by the fixture and made anew for each test. Tests use it to look at the clipboard or
    // fill it without going through a command.
    std::unique_ptr<TQtPlanClipboard> Clipboard;

    void SetUp() override
    {
        TCommandsTest::SetUp();
        Clipboard = std::make_unique<TQtPlanClipboard>();
        // The system clipboard outlives a single test, so text left by an earlier one would
        // otherwise still be there when this one starts.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // Released before the base fixture takes down the commands and the plan, the reverse of
        // the order in which SetUp made them.
        Clipboard.reset();
        TCommandsTest::TearDown();
    }
    /** Returns the x of joint 0 of every piece, in plan order (the pieces lie along +X). */
    std::vector<int> PieceStarts() const
    {
        std::vector<int> xs;
        // Rounded to whole millimetres so that the lists can be compared exactly, whatever small
        // error a joint's coordinate carries.
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            xs.push_back(int(std::lround(Plan->ReadRail(i).Joints[0].X)));
        return xs;
    }
    // Returns the indices of the selected pieces in ascending plan order, so an expected list has
    // to be written in that order too.
    std::vector<int> SelectedPieces() const
    {
        std::vector<int> selected;
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            if (Plan->ReadRail(i).Selected)
                selected.push_back(i);
        return selected;
    }
    /** Adds a polygon figure with the corners (plan mm), selected, with one active corner. */
    int32_t AddPolygon(const TCoords &corners, int32_t activePoint)
    {
        auto polygon = std::make_unique<TFigPolygon>();
        polygon->SetPoints(corners);
        const int32_t index = Plan->AddFigure(std::move(polygon), true);
        Plan->SetFigureSelected(index, true);
        Plan->PushUndo();
        // Set on the live figure after the step is pushed, so choosing the corner adds no undo
        // step. A caller that reads UndoTop next counts only what its command adds. Passing -1
        // leaves no corner active.
        Plan->GetFigure(index)->ActivePoint = activePoint;
        return index;
    }
};

TEST_F(TEditCommandsTest, CutCopyAndPasteGoThroughTheSystemClipboard)
{
    // Three pieces start at x 0, 100 and 200. Selecting the last two leaves piece 0 as the
    // neighbour that the pasted pieces have to join again.
    AddChain(3);
    Plan->SetRailSelected(1, true);
    Plan->SetRailSelected(2, true);
    Plan->PushUndo();
    EXPECT_FALSE(Clipboard->HasPlanText());

    Edits->Copy();
    EXPECT_TRUE(Clipboard->HasPlanText());
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/x-kavroplan-olph-cbdfmt-2")));
    EXPECT_EQ(Plan->RailCount(), 3) << "copy keeps the plan";

    // Read after the copy, so the cut has to bring the depth to top + 1 and the paste to top + 2.
    const int32_t top = Plan->UndoTop();
    Edits->Cut();
    EXPECT_EQ(PieceStarts(), (std::vector<int>{0}));
    EXPECT_EQ(Plan->UndoTop(), top + 1);

    ASSERT_TRUE(Edits->Paste());
    EXPECT_EQ(PieceStarts(), (std::vector<int>{0, 100, 200}));
    EXPECT_EQ(SelectedPieces(), (std::vector<int>{1, 2})) << "the pasted pieces are the selection";
    EXPECT_EQ(Plan->UndoTop(), top + 2) << "one undo step";
    EXPECT_EQ(Plan->CurrentFreePoint(), -1);
    // Equal positions alone would not show a link. Joint 1 of piece 0 lies at x 100, where the
    // first pasted piece starts, and must point to that very piece.
    EXPECT_EQ(Plan->ReadRail(0).Joints[1].Neighbour, &Plan->ReadRail(1)) << "pasted pieces are relinked";

    // One undo takes back the whole paste but not the cut before it, so only the piece at x 0
    // remains.
    Edits->Undo();
    EXPECT_EQ(PieceStarts(), (std::vector<int>{0}));
    EXPECT_TRUE(Box.Shown.empty());
}

// A cut whose copy the clipboard refused says so and deletes nothing: the selection is nowhere else.
TEST_F(TEditCommandsTest, ACutTheClipboardRefusesKeepsTheSelection)
{
    // Stands in for the clipboard with Accept off, so the put is counted in Puts but refused.
    TRecordingPlanClipboard refusing;
    refusing.Accept = false;
    TPlanClipboard *previous = SetPlanClipboard(&refusing);
    AddChain(3);
    Plan->SetRailSelected(2, true);
    Plan->PushUndo();
    const int32_t top = Plan->UndoTop();
    Edits->Cut();
    // Put back before the first assertion: a failing ASSERT leaves the test at once, and the
    // installed pointer would then refer to a local object that no longer exists.
    SetPlanClipboard(previous);
    EXPECT_EQ(refusing.Puts, 1);
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.LastMessage(), QStringLiteral("Copy to clipboard failed."));
    EXPECT_EQ(PieceStarts(), (std::vector<int>{0, 100, 200}));
    EXPECT_EQ(SelectedPieces(), (std::vector<int>{2}));
    EXPECT_EQ(Plan->UndoTop(), top) << "no undo step";
}

TEST_F(TEditCommandsTest, CuttingEveryPieceMakesTheStartPointActive)
{
    AddChain(2);
    // Places the start point at x 500, clear of the chain, which ends at x 200. Once the cut has
    // removed both pieces, this point, index 0, has to be the active one.
    Plan->SetFreePoint(0, 500, 0, 0);
    Plan->SelectAll(TSelectWhat::Pieces);
    Plan->PushUndo();
    Edits->Cut();
    EXPECT_EQ(Plan->RailCount(), 0);
    EXPECT_TRUE(Plan->StartPointShown());
    EXPECT_EQ(Plan->CurrentFreePoint(), 0);
}

// Tries three clipboards that hold no usable plan. The first two lack the plan format, the third
// has the format but no bytes, and the differing messages show that the two conditions are told
// apart. Plain text is refused for its format, even when its words name a project file.
TEST_F(TEditCommandsTest, ARefusedPasteLeavesThePlanAsItWas)
{
    struct Case {
        const char *name;
        std::function<void()> fill;
        QString message;
    };
    const Case cases[] = {
        {"empty clipboard", [] { QGuiApplication::clipboard()->clear(); }, QStringLiteral("Wrong clipboard format.")},
        {"plain text", [] { QGuiApplication::clipboard()->setText(QStringLiteral("# DRELM Project File")); },
         QStringLiteral("Wrong clipboard format.")},
        {"the format without data",
         [] {
             auto *data = new QMimeData;
             data->setData(QString::fromLatin1(PlanClipboardMimeType), QByteArray());
             // The clipboard takes ownership of the data object, so it is not deleted here.
             QGuiApplication::clipboard()->setMimeData(data);
         },
         QStringLiteral("No valid data in the clipboard.")},
    };
    AddChain(2);
    Plan->SetRailSelected(0, true);
    Plan->PushUndo();
    const QString before = PlanText();
    const int32_t top = Plan->UndoTop();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.fill();
        // Emptied for each case, so that the count of one below covers this paste alone.
        Box.Shown.clear();
        EXPECT_FALSE(Edits->Paste());
        ASSERT_EQ(Box.Shown.size(), 1u);
        EXPECT_EQ(Box.Shown[0].Message, c.message);
        EXPECT_EQ(Box.Shown[0].Type, TMsgDlgType::mtError);
        // The text comparison covers the plan's written content; the selection and the undo depth
        // are checked separately below.
        EXPECT_EQ(PlanText(), before);
        EXPECT_EQ(SelectedPieces(), (std::vector<int>{0}));
        EXPECT_EQ(Plan->UndoTop(), top);
    }
}

// Damaged clipboard text: the reader stops at the bad line with its message, and nothing of what it
// read before is added.
TEST_F(TEditCommandsTest, APasteOfDamagedTextLeavesThePlanUnchanged)
{
    // A text for one piece in which %1 is the only part that varies. The good and the damaged case
    // can then differ in a single number of the second piece.
    const QString piece = QStringLiteral("TStraightRail|G1|1|100\n"
                                         "  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0\n"
                                         "  SP|%1|0|0|0\n\n");
    const QString head = PlanFileHeader + QStringLiteral("\n\nV=2.0.2\n\n");
    struct Case {
        const char *name;
        QString text;
        bool pastes;
    };
    const Case cases[] = {
        {"good text", head + piece.arg(QStringLiteral("500")) + piece.arg(QStringLiteral("600")) +
                          QStringLiteral("# DRELM EOF\n"), true},
        {"a number that does not convert in the second piece",
         head + piece.arg(QStringLiteral("500")) + piece.arg(QStringLiteral("6x0")) + QStringLiteral("# DRELM EOF\n"),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The good case leaves four pieces behind, so the plan is rebuilt to two, with piece 1
        // selected, before each paste.
        Plan->Clear();
        AddChain(2);
        Plan->SetRailSelected(1, true);
        Plan->PushUndo();
        const QString before = PlanText();
        const int32_t top = Plan->UndoTop();
        // Puts the text under the plan format, so the paste gets past the format check and reaches
        // the reader.
        ASSERT_TRUE(Clipboard->PutPlanText(c.text.toUtf8()));
        Box.Shown.clear();
        EXPECT_EQ(Edits->Paste(), c.pastes);
        if (c.pastes) {
            // Two pieces of the chain plus two pasted ones. The new ones come after the existing
            // ones, hence the indices 2 and 3 in the selection.
            EXPECT_EQ(Plan->RailCount(), 4);
            EXPECT_EQ(SelectedPieces(), (std::vector<int>{2, 3})) << "the pasted pieces replace the selection";
            EXPECT_EQ(Plan->UndoTop(), top + 1);
            EXPECT_TRUE(Box.Shown.empty());
        } else {
            // The first piece of the damaged text, at 500, is well formed. An unchanged plan
            // therefore shows that pieces are not added one by one as they are read.
            EXPECT_EQ(PlanText(), before);
            EXPECT_EQ(SelectedPieces(), (std::vector<int>{1}));
            EXPECT_EQ(Plan->UndoTop(), top);
            EXPECT_EQ(Box.Shown.size(), 1u) << "the reader's message";
        }
    }
}

// Pieces placed one after another, nothing selected: each Delete removes the piece at the active free
// end and makes its predecessor's end active.
TEST_F(TEditCommandsTest, DeleteRemovesARunOfPiecesBackwards)
{
    // Builds the run as a user would lay it. Linking comes before picking the free end, so that
    // the joint shared with the previous piece is already taken and the far end of the new piece
    // becomes active.
    for (int i = 0; i < 3; ++i) {
        Plan->AddRail(RailwayTest::Straight(i * 100, 0, 0));
        Plan->ReconnectAll(false);
        Plan->PickLastRailFreeEnd();
        Plan->PushUndo();
    }
    // The values are the piece counts after each delete. With 2 left, the active end belongs to
    // piece 1 and lies at x 200; with 1 left, it belongs to piece 0 at x 100. At 0 there is no
    // predecessor to check.
    for (int expected : {2, 1, 0}) {
        SCOPED_TRACE(expected);
        Edits->Delete();
        ASSERT_EQ(Plan->RailCount(), expected);
        if (expected > 0) {
            TJunctionPoint active;
            Plan->GetCurrentFreePoint(active);
            EXPECT_EQ(active.Owner, &Plan->ReadRail(expected - 1));
            EXPECT_NEAR(active.X, expected * 100.0, 1e-6);
        }
    }
}

// Here the active point is the start point at x 500 rather than the end of a piece, so Delete has
// no piece to take from it. With piece 1 selected the chain 0, 100, 200 becomes 0, 200; with
// nothing selected it stays whole.
TEST_F(TEditCommandsTest, DeleteWithTheStartPointActiveDeletesOnlyTheSelection)
{
    struct Case {
        const char *name;
        int selected; ///< −1 none
        std::vector<int> starts;
    };
    const Case cases[] = {{"a piece selected", 1, {0, 200}}, {"nothing selected", -1, {0, 100, 200}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        AddChain(3);
        Plan->SetFreePoint(0, 500, 0, 0);
        if (c.selected >= 0)
            Plan->SetRailSelected(c.selected, true);
        Plan->PushUndo();
        Edits->Delete();
        EXPECT_EQ(PieceStarts(), c.starts);
    }
}

// Without corner 1 the new edge runs from (0, 0) to (100, 100), and the edge from the dent (50,
// 20) to (0, 100) crosses it near x 38, so all five corners stay. Without corner 3 a plain square
// of four is left.
TEST_F(TEditCommandsTest, DeleteOfAPolygonCornerKeepsTheOutlineSimple)
{
    // A dented outline: without corner 1 the edge from corner 0 to 2 crosses the dent; corner 3 is the
    // dent itself.
    const TCoords dented{{0, 0}, {100, 0}, {100, 100}, {50, 20}, {0, 100}};
    struct Case {
        const char *name;
        int32_t corner;
        int32_t cornersAfter;
    };
    const Case cases[] = {{"would cross", 1, 5}, {"the dent", 3, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        const int32_t figure = AddPolygon(dented, c.corner);
        const int32_t top = Plan->UndoTop();
        Edits->Delete();
        ASSERT_EQ(Plan->FigureCount(), 1) << "the figure stays";
        EXPECT_EQ(Plan->ReadFigure(figure).PointCount(), c.cornersAfter);
        // Fewer than five corners means that the delete took place and added a step. A refused
        // delete adds none, though it still clears the active corner.
        EXPECT_EQ(Plan->UndoTop(), top + (c.cornersAfter < 5 ? 1 : 0));
        EXPECT_EQ(Plan->ReadFigure(figure).ActivePoint, -1);
        EXPECT_TRUE(Plan->ReadFigure(figure).Selected);
    }
}

// Corner -1 stands for the baseboard selected as a whole, which Delete empties. A square gives up
// one corner and keeps three, while a triangle keeps its three because an outline needs that many.
// The undo depth grows by one in each case, even when the triangle keeps its points.
TEST_F(TEditCommandsTest, DeleteOfTheBaseboardOrOneOfItsCorners)
{
    const TPoints square{{0, 0}, {1000, 0}, {1000, 800}, {0, 800}};
    const TPoints triangle{{0, 0}, {1000, 0}, {0, 800}};
    struct Case {
        const char *name;
        TPoints outline;
        int32_t corner;
        size_t pointsAfter;
    };
    const Case cases[] = {
        {"whole outline", square, -1, 0},
        {"a corner of four", square, 1, 3},
        {"a corner of three", triangle, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The block ends the edit before the selection is made and the undo depth is read, so
            // setting up the outline does not count towards the expected step.
            TPlanEdit edit(*Plan);
            edit.Baseboard().SetPoints(c.outline);
            edit.Keep();
        }
        Plan->SelectBaseboard(true);
        Plan->SelectBaseboardCorner(c.corner);
        const int32_t top = Plan->UndoTop();
        Edits->Delete();
        EXPECT_EQ(Plan->Baseboard().GetPoints().size(), c.pointsAfter);
        EXPECT_EQ(Plan->Baseboard().SelectedPoint, -1);
        EXPECT_EQ(Plan->UndoTop(), top + 1);
    }
}

// A height target takes Delete before the selection does: piece 0 is selected, yet both pieces
// remain. If the host has no height to delete, the target is cleared once; if a height was
// deleted, the target stays and the counter remains 0.
TEST_F(TEditCommandsTest, DeleteWithAHeightTargetKeepsTheSelection)
{
    struct Case {
        const char *name;
        bool heightDeletable;
        int targetClears;
    };
    const Case cases[] = {{"target cleared", false, 1}, {"height deleted, target kept", true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        AddChain(2);
        Plan->SetRailSelected(0, true);
        // No free end is active, so the selected piece is the only other thing that Delete could
        // remove.
        Plan->SetCurrentFreePointIndex(-1);
        Host.HeightTarget = true;
        Host.HeightDeletable = c.heightDeletable;
        // The host lives through all the cases and its counter adds up, so it starts again from
        // zero here.
        Host.HeightTargetClears = 0;
        Edits->Delete();
        EXPECT_EQ(Plan->RailCount(), 2);
        EXPECT_EQ(Host.HeightTargetClears, c.targetClears);
    }
}

TEST_F(TEditCommandsTest, NothingHappensWhileTheEditorIsBusyButCopyAndInvert)
{
    AddChain(2);
    Plan->SetRailSelected(0, true);
    Plan->PushUndo();
    // Set only after the plan is ready. Had SelectAll run, the selection would be 0 and 1 instead
    // of just 0.
    Host.Busy = true;
    Edits->Delete();
    Edits->Cut();
    Edits->SelectAll();
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(SelectedPieces(), (std::vector<int>{0}));
    Edits->Copy();
    EXPECT_TRUE(Clipboard->HasPlanText());
    // Inverting turns the selection of piece 0 into piece 1, which shows that this command is not
    // held back by the busy state.
    Edits->InvertSelection();
    EXPECT_EQ(SelectedPieces(), (std::vector<int>{1}));
}

TEST_F(TEditCommandsTest, SelectTrackSectionStopsAtAnotherColourUnlessAltIsDown)
{
    AddChain(4);
    // Colours the second half of the chain, so the only change of colour lies between pieces 1 and
    // 2. Starting at 0 the walk gives 0 and 1, starting at 3 it gives 2 and 3, and with Alt down
    // it runs through all four.
    Plan->GetRail(2)->SetColor(0x0000FF);
    Plan->GetRail(3)->SetColor(0x0000FF);
    Plan->PushUndo();
    struct Case {
        const char *name;
        int start;
        bool alt;
        std::vector<int> selected;
    };
    const Case cases[] = {
        {"plain pieces", 0, false, {0, 1}},
        {"coloured pieces", 3, false, {2, 3}},
        {"alt", 0, true, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous round's result, so that the walk starts from the one piece selected
        // next.
        Plan->DeselectAll();
        Plan->SetRailSelected(c.start, true);
        Plan->SetCurrentFreePointIndex(-1);
        Host.AltDown = c.alt;
        Edits->SelectTrackSection();
        EXPECT_EQ(SelectedPieces(), c.selected);
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            EXPECT_EQ(Plan->ReadRail(i).Marked, 0) << "the walk's marks are cleared";
    }
}

TEST_F(TEditCommandsTest, TheSelectionCommandsSelectOnVisibleLayers)
{
    AddChain(2);
    {
        TPlanEdit edit(*Plan);
        edit.Baseboard().SetPoints({{0, 0}, {500, 0}, {500, 500}});
        edit.Keep();
    }
    AddPolygon({{0, 0}, {50, 0}, {50, 50}}, -1);
    Plan->DeselectAll();
    struct Case {
        const char *name;
        // A pointer to the command, so one loop can run all three. It is called on the raw pointer
        // from get() because unique_ptr has no ->* operator.
        void (TEditCommands::*command)();
        std::vector<int> pieces;
        int figures;
        bool baseboard;
        // Filled only for the objects case, where the single figure is the whole selection.
        // Selecting everything also includes that figure, but together with pieces and the
        // baseboard, and describes none.
        std::vector<int32_t> figureInfos; ///< the figures whose information the status bar shows
    };
    const Case cases[] = {
        {"all", &TEditCommands::SelectAll, {0, 1}, 1, true, {}},
        {"tracks", &TEditCommands::SelectAllTracks, {0, 1}, 0, false, {}},
        {"objects: the one figure is described", &TEditCommands::SelectAllObjects, {}, 1, false, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Piece 1 is selected before each command, so the objects case, which expects no pieces,
        // proves that the old selection is dropped. The tracks case shows the same for the figure
        // and baseboard left selected by the round before it.
        Plan->SetRailSelected(1, true);
        Host.FigureInfos.clear();
        (Edits.get()->*c.command)();
        EXPECT_EQ(SelectedPieces(), c.pieces);
        EXPECT_EQ(Plan->SelectedFigureCount(), c.figures);
        EXPECT_EQ(bool(Plan->Baseboard().Selected), c.baseboard);
        EXPECT_EQ(Host.FigureInfos, c.figureInfos);
    }
}

// Two pieces of a pair the program warns about: relinking them after an undo or a redo warns of
// nothing; the next relink of an edit warns, and only once while the plan lives.
TEST_F(TEditCommandsTest, UndoAndRedoStepThroughTheHistoryWithoutPairWarnings)
{
    TRailMetrics roco = RailwayTest::H0Metrics();
    roco.Producer = QStringLiteral("Roco");
    roco.ScaleName = QStringLiteral("H0");
    const auto piece = [&roco](double x) {
        return std::make_unique<TStraightRail>("42213", "42213", roco, RailwayTest::At(x, 0, 0), 100, false);
    };
    Plan->AddRail(piece(0));
    // The first piece gets its own step, so the undo below returns to a plan of one piece rather
    // than an empty one.
    Plan->PushUndo();
    PushedUndo(*Plan, Plan->AddRail(piece(100)));

    Edits->Undo();
    EXPECT_EQ(Plan->RailCount(), 1);
    Edits->Redo();
    EXPECT_EQ(Plan->RailCount(), 2);
    // The link has to be made again after the redo, and to the piece that is now in the plan. The
    // empty message list below shows that this happened without a warning.
    EXPECT_EQ(Plan->ReadRail(0).Joints[1].Neighbour, &Plan->ReadRail(1)) << "relinked";
    Edits->Redo(); // nothing left to redo
    EXPECT_TRUE(Box.Shown.empty());

    // Breaks the links so that the next ReconnectAll has to join the pair again, as an edit would.
    Plan->UnlinkRails(false);
    // The answer is scripted before the relink, because the warning box opens inside that call.
    Box.Answer(mrOk, false);
    Plan->ReconnectAll(false);
    ASSERT_EQ(Box.Shown.size(), 1u) << "an edit's relink warns: the pair is one the program warns about";
    Plan->UnlinkRails(false);
    Plan->ReconnectAll(false);
    EXPECT_EQ(Box.Shown.size(), 1u) << "the same pair linked again";
}

} // namespace EditCommandsTest
