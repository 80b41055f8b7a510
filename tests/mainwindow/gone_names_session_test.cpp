// Every command that removes or replaces pieces, run on the program's own main window as a user runs it,
// from three states the window keeps names in: a joint picked for height editing, a start point the user
// placed, and a selection. Three H0 straights are laid from the palette first. After each command the
// window must name only what the plan still holds: no crash while it paints, nothing drawn picked that is
// gone, no height prompt without a picked joint, a position panel that shows the active free end or the
// picked joint as they are now, the user's start point kept by every command that leaves it in use, and
// part buttons marked only for parts the plan still holds.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "gone_names_session.h"

namespace GoneNamesSessionTest {

/** One command that removes or replaces pieces. */
struct TRow {
    const char *Name;
    std::function<void(TGoneNamesSessionTest &)> Setup;  ///< what the command needs besides a selection; none: nothing
    std::function<void(TGoneNamesSessionTest &)> Select; ///< the selection it works on; none: Select all tracks
    std::function<void(TGoneNamesSessionTest &)> Run;
    bool KeepsStartPoint;                                ///< the start point the user placed stays
    bool KeepsActiveEnd = false;                         ///< and stays the active free end
};

TEST_F(TGoneNamesSessionTest, EveryCommandThatRemovesOrReplacesPiecesLeavesNoNameOfWhatIsGone)
{
    using T = TGoneNamesSessionTest;
    const auto selectAll = [](T &t) { t.Menu("Edit1", "SelectAllTracks1"); };
    // A click on a selected piece would start moving the selection: the selection is cleared first.
    const auto clickLastPiece = [](T &t) {
        t.Click(QPoint(t.View()->width() - 10, 10));
        t.Click(t.LastPieceMiddle());
        ASSERT_EQ(t.Plan().SelectedRailCount(), 1);
    };
    const auto toFlex = [](T &t) {
        t.Menu("Edit1", "SelectAllTracks1");
        t.ConvertToFlex();
    };
    const auto showFigures = [](T &) {
        TrackLibraries().ShowFiguresTab();
        QApplication::processEvents();
    };
    const auto escOn = [](int tool) { return [tool](T &t) { t.EscOnFigureInProgress(tool); }; };
    const TRow rows[] = {
        {"Tools > Convert to flexible track", nullptr, selectAll, [](T &t) { t.ConvertToFlex(); }, true},
        {"Delete", nullptr, clickLastPiece, [](T &t) { TypeIn(*t.Main, Qt::Key_Delete); }, true},
        {"Ctrl+X", nullptr, clickLastPiece, [](T &t) { TypeIn(*t.Main, Qt::Key_X, Qt::ControlModifier); }, true},
        {"Ctrl+Z", nullptr, nullptr, [](T &t) { TypeIn(*t.Main, Qt::Key_Z, Qt::ControlModifier); }, false},
        {"Ctrl+Shift+Z", [](T &t) { TypeIn(*t.Main, Qt::Key_Z, Qt::ControlModifier); }, nullptr,
         [](T &t) { TypeIn(*t.Main, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }, false},
        {"Split the flexible piece", toFlex, clickLastPiece, [](T &t) { t.RightClickCommand("SplitFexRail"); }, true},
        {"Cut the piece in two", nullptr, clickLastPiece, [](T &t) { t.RightClickCommand("MakeCutout"); }, true},
        {"Edit > Flip > Horizontal", nullptr, selectAll, [](T &t) { t.Menu("Flip1", "Flip_Horizontal1"); }, true},
        {"Edit > Flip > Vertical", nullptr, selectAll, [](T &t) { t.Menu("Flip1", "Flip_Vertical1"); }, true},
        {"Esc while a flexible piece is re-shaped", toFlex, clickLastPiece,
         [](T &t) {
             t.RightClickCommand("EditFlexRail");
             t.Mouse(QEvent::MouseMove, t.LastPieceMiddle() + QPoint(30, 40));
             TypeIn(*t.Main, Qt::Key_Escape);
         },
         true},
        // The drawing starts at the start point, else at the free end of the one piece selected.
        {"the toolbox's Delete of a chained flexible drawing",
         [](T &t) { t.Menu("View1", "Toolbox1_dntr_"); },
         [clickLastPiece](T &t) {
             if (!t.Plan().StartPointShown())
                 clickLastPiece(t);
         },
         [](T &t) {
             t.Palette("Flexible track");
             ASSERT_TRUE(t.Main->PlanEditor().State.FlexDrawing);
             auto *length = t.Toolbox()->findChild<QLineEdit *>(QStringLiteral("E_FL_dntr_"));
             ASSERT_NE(length, nullptr);
             length->setText(QStringLiteral("1000"));
             emit length->returnPressed();
             QApplication::processEvents();
             EXPECT_EQ(t.Main->PlanEditor().FlexState().FlexExtraPieces, 1) << "900 + 100 mm chained";
             t.Toolbox()->findChild<QPushButton *>(QStringLiteral("B_FlexDelete"))->click();
             QApplication::processEvents();
             t.Mouse(QEvent::MouseMove, QPoint(20, 20));
             t.Mouse(QEvent::MouseMove, QPoint(40, 30));
         },
         false},
        {"Tools > Parallel route, OK", nullptr, selectAll, [](T &t) { t.ParallelRoute(true); }, true},
        {"Tools > Parallel route, Cancel", nullptr, selectAll, [](T &t) { t.ParallelRoute(false); }, true},
        {"Esc on a rectangle in progress", showFigures, nullptr, escOn(TFigureToolNo::Rectangle), true, true},
        {"Esc on a polygon in progress", showFigures, nullptr, escOn(TFigureToolNo::Polygon), true, true},
        {"Esc on a circle in progress", showFigures, nullptr, escOn(TFigureToolNo::Circle), true, true},
        {"Esc on a horizontal cylinder in progress", showFigures, nullptr, escOn(TFigureToolNo::HCylinder), true, true},
        {"Esc on a ramp in progress", showFigures, nullptr, escOn(TFigureToolNo::Ramp), true, true},
        // A fourth straight on the second layer, whose right free end is the one a height is picked at.
        {"the layers window's delete of a layer in use",
         [](T &t) {
             t.Menu("View1", "Layers1_dntr_");
             t.ClickSecondLayer();
             t.Palette("Straight");
             ASSERT_EQ(t.Plan().ReadRail(3).Layer, 1);
             t.Main->ZoomToFit1_dntr_Click();
             QApplication::processEvents();
         },
         nullptr,
         [](T &t) {
             t.ClickSecondLayer();
             t.AnswerNextBox(mrYes);
             QTest::mouseClick(t.Layers().findChild<QToolButton *>(QStringLiteral("SB_Del")), Qt::LeftButton);
             QApplication::processEvents();
             ASSERT_EQ(t.Plan().RailCount(), 3) << "the layer's piece went with it";
         },
         true},
        {"File > Open", nullptr, nullptr, [](T &t) { t.OpenOtherPlan(); }, false},
        {"File > New", nullptr, nullptr,
         [](T &t) {
             t.AnswerNextBox(mrNo);
             t.Menu("File1", "New1");
         },
         false},
    };
    for (const TRow &row : rows) {
        for (const TStart start : {TStart::HeightPicked, TStart::StartPointPlaced, TStart::Selection}) {
            SCOPED_TRACE(std::string(row.Name) + ", with " + StartName(start));
            Start();
            LayThreeStraights();
            if (row.Setup)
                row.Setup(*this);
            const auto select = [&] {
                if (row.Select)
                    row.Select(*this);
                else if (start != TStart::StartPointPlaced)
                    selectAll(*this);
            };
            // Placing a start point clears the selection, and clearing a selection lets a picked joint go:
            // each state is made in the order a user needs.
            if (start == TStart::HeightPicked) {
                select();
                PickRightFreeEnd();
            } else if (start == TStart::StartPointPlaced) {
                PlaceStartPoint();
                if (row.Select)
                    row.Select(*this);
            } else {
                select();
                ASSERT_GT(Plan().SelectedRailCount(), 0);
            }
            if (HasFatalFailure())
                return;
            const TJunctionPoint placed = Plan().StartPoint();
            const int32_t activeBefore = Plan().CurrentFreePoint();
            row.Run(*this);
            if (HasFatalFailure())
                return;
            CheckNames(start, placed, activeBefore, row.KeepsStartPoint, row.KeepsActiveEnd);
            Program.reset();
            QApplication::processEvents();
        }
    }
}

} // namespace GoneNamesSessionTest
