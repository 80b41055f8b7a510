/** @file editor_keys_x_session_test.cpp Keys the editor takes on the plan, pressed on the X server's keyboard
 *  as a user presses them, each from a fresh program window: Esc on a polygon in progress keeps the user's
 *  start point, Esc that ends a flexible drawing leaves the toolbox whole, Ctrl+Z and Ctrl+X that remove
 *  the piece whose height is picked end the height prompt, and the U key converts the control-point boxes
 *  to the new unit. */
#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "editing/editor.h"
#include "figures/fig_vcylinder.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/toolbox_window.h"
#include "tests/mainwindow/gl/x_keyboard.h"
#include "tests/mainwindow/gone_names_session.h"

namespace EditorKeysXSessionTest {

using namespace CommandsTest;
using GoneNamesSessionTest::TGoneNamesSessionTest;
using GoneNamesSessionTest::TStart;

class TEditorKeysXSessionTest : public TGoneNamesSessionTest {
public:
    /** Presses the keys on the X keyboard, the plan view holding the window's keys. */
    void Press(QKeyCombination keys) override
    {
        ASSERT_TRUE(XKeyboard::PressOnKeyboard(*Main, View(), keys))
            << "other programs on the display kept the keyboard";
    }
    /** Nothing is picked for height editing, nor drawn picked. */
    void ExpectNoHeightPicked()
    {
        View()->repaint();
        QApplication::processEvents();
        EXPECT_EQ(Main->PlanEditor().State.HeightTarget.Owner, nullptr) << "a joint is still picked";
        EXPECT_EQ(View()->DrawState().HeightTarget.Owner, nullptr) << "the plan view draws a joint picked";
    }
};

/** One key pressed on the keyboard, from a fresh program window. */
struct TRow {
    const char *Name;
    std::function<void(TEditorKeysXSessionTest &)> Run; ///< starts the program, presses the key and checks
};

TEST_F(TEditorKeysXSessionTest, EachKeyPressedOnTheKeyboardLeavesTheWindowRight)
{
    if (const QString missing = XKeyboard::MissingKeyboard(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    using T = TEditorKeysXSessionTest;
    const auto pickedThenRemoved = [](const std::function<void(T &)> &select, QKeyCombination keys) {
        return [select, keys](T &t) {
            t.Start();
            t.LayThreeStraights();
            select(t);
            t.PickRightFreeEnd();
            if (t.HasFatalFailure())
                return;
            const TJunctionPoint placed = t.Plan().StartPoint();
            const int32_t activeBefore = t.Plan().CurrentFreePoint();
            t.Press(keys);
            ASSERT_EQ(t.Plan().RailCount(), 2) << "the key removed the piece whose height is picked";
            t.ExpectNoHeightPicked();
            // No height prompt either, and the position panel shows what is there.
            t.CheckNames(TStart::HeightPicked, placed, activeBefore, true, false);
        };
    };
    const TRow rows[] = {
        {"Esc on a polygon in progress",
         [](T &t) {
             t.Start();
             t.PlaceStartPoint();
             if (t.HasFatalFailure())
                 return;
             const TJunctionPoint placed = t.Plan().StartPoint();
             TrackLibraries().ShowFiguresTab();
             QApplication::processEvents();
             t.EscOnFigureInProgress(TFigureToolNo::Polygon);
             t.CheckNames(TStart::StartPointPlaced, placed, 0, true, true);
         }},
        {"Esc in a flexible drawing, then View > Toolbox",
         [](T &t) {
             t.Start();
             t.Palette("Straight");
             t.Palette("Flexible track");
             ASSERT_TRUE(t.Main->PlanEditor().State.FlexDrawing);
             t.Mouse(QEvent::MouseMove, QPoint(300, 300));
             t.Mouse(QEvent::MouseMove, QPoint(420, 260));
             t.Press(Qt::Key_Escape);
             ASSERT_FALSE(t.Main->PlanEditor().State.FlexDrawing);
             TForm_Toolbox *toolbox = t.Toolbox();
             ASSERT_NE(toolbox, nullptr);
             ASSERT_FALSE(toolbox->isVisible());
             t.Menu("View1", "Toolbox1_dntr_");
             ASSERT_TRUE(toolbox->isVisible());
             auto *selector = toolbox->findChild<QComboBox *>(QStringLiteral("CB_ToolSelector_dntr_"));
             ASSERT_NE(selector, nullptr);
             EXPECT_TRUE(selector->isEnabled());
             EXPECT_EQ(toolbox->CurrentTool(), 0);
             for (int tool = 0; tool < 7; ++tool)
                 EXPECT_EQ(toolbox->Panel(tool)->isVisible(), tool == 0) << "panel " << tool;
             const QWidget *panel = toolbox->Panel(0);
             EXPECT_GE(toolbox->height(), selector->height() + panel->height())
                 << toolbox->width() << " x " << toolbox->height();
             EXPECT_GE(toolbox->width(), panel->width());
         }},
        {"Ctrl+Z with a height picked at the last piece's free end",
         pickedThenRemoved([](T &t) { t.Menu("Edit1", "SelectAllTracks1"); }, Qt::ControlModifier | Qt::Key_Z)},
        // A click on a selected piece would start moving the selection: the selection is cleared first.
        {"Ctrl+X with a height picked at the last piece's free end",
         pickedThenRemoved(
             [](T &t) {
                 t.Click(QPoint(t.View()->width() - 10, 10));
                 t.Click(t.LastPieceMiddle());
                 ASSERT_EQ(t.Plan().SelectedRailCount(), 1);
             },
             Qt::ControlModifier | Qt::Key_X)},
        // The lower-right handle of a circle lies at (350, 330) mm: 13.78 and 12.99 in, which read 350.0 and
        // 329.9 mm; converted, the boxes read the point itself.
        {"the U key with the control-point boxes showing a circle's handle",
         [](T &t) {
             TForm_Main &main = t.Start(false);
             TRailway &plan = t.Plan();
             plan.AddFigure(std::make_unique<TFigVCylinder>(260, 240, clGreen, 90.0f), true);
             plan.PushUndo();
             main.ResetView();
             t.View()->PlanChanged();
             QApplication::processEvents();
             // Clicks as the window system gives them, the plan view taking the keyboard.
             const auto click = [&t](double x, double y) {
                 QTest::mouseClick(t.View(), Qt::LeftButton, Qt::NoModifier, t.Pixel(x, y));
                 QApplication::processEvents();
             };
             click(260, 240);
             ASSERT_EQ(plan.SingleSelectedFigureIndex(), 0);
             click(350, 330);
             auto *boxX = main.findChild<QLineEdit *>(QStringLiteral("E_X_dntr_"));
             auto *boxY = main.findChild<QLineEdit *>(QStringLiteral("E_Y_dntr_"));
             ASSERT_TRUE(boxX && boxY && boxX->isVisible());
             ASSERT_EQ(boxX->text() + u';' + boxY->text(), QStringLiteral("13.78;12.99"));

             t.Press(Qt::Key_U);
             ASSERT_TRUE(Settings.UnitsMm) << "the U key switches to millimetres";
             EXPECT_EQ(boxX->text() + u';' + boxY->text(), QStringLiteral("350;330")) << "the boxes read millimetres";
             EXPECT_EQ(main.StatusText(1), QStringLiteral("350.0; 330.0"));

             click(600, 100);
             const auto &circle = dynamic_cast<const TFigVCylinder &>(plan.ReadFigure(0));
             EXPECT_NEAR(circle.X, 260, 1e-4);
             EXPECT_NEAR(circle.Y, 240, 1e-4);
             EXPECT_NEAR(circle.Radius, 90, 1e-4);
         }},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        ResetSettings();
        row.Run(*this);
        Program.reset();
        QApplication::processEvents();
        if (HasFatalFailure())
            return;
    }
}

// Esc pressed on the keyboard on a figure drawn with a joint's height picked: a rubber figure (rectangle,
// circle, horizontal cylinder, ramp) only ends its tool, so the key goes on to let the pick go; a polygon
// in progress is dropped, which is all the key does, so the pick stays.
TEST_F(TEditorKeysXSessionTest, EscOnAFigureInProgressWithAHeightPicked)
{
    if (const QString missing = XKeyboard::MissingKeyboard(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    struct TFigureRow {
        const char *Name;
        uint8_t Tool;
        bool KeepsPick;
    };
    const TFigureRow rows[] = {
        {"rectangle", TFigureToolNo::Rectangle, false},
        {"circle (a standing cylinder)", TFigureToolNo::Circle, false},
        {"horizontal cylinder", TFigureToolNo::HCylinder, false},
        {"ramp", TFigureToolNo::Ramp, false},
        {"polygon", TFigureToolNo::Polygon, true},
    };
    for (const TFigureRow &row : rows) {
        SCOPED_TRACE(row.Name);
        ResetSettings();
        Start();
        LayThreeStraights();
        Menu("Edit1", "SelectAllTracks1");
        PickRightFreeEnd();
        if (HasFatalFailure())
            return;
        const TJunctionPoint picked = RightFreeEnd();
        const int32_t figures = Plan().FigureCount();
        TrackLibraries().ShowFiguresTab();
        QApplication::processEvents();
        EscOnFigureInProgress(row.Tool);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(Main->PlanEditor().FigureTool(), TFigureToolNo::Cursor) << "the tool ended";
        EXPECT_EQ(Plan().FigureCount(), figures) << "no figure was left";
        if (row.KeepsPick) {
            View()->repaint();
            QApplication::processEvents();
            const TJunctionPoint &target = Main->PlanEditor().State.HeightTarget;
            EXPECT_EQ(target.Owner, picked.Owner) << "the picked joint stays";
            EXPECT_EQ(View()->DrawState().HeightTarget.Owner, picked.Owner) << "and is drawn picked";
        } else {
            ExpectNoHeightPicked();
            EXPECT_NE(Main->StatusText(-1), Translate(QStringLiteral("$SetHeight"))) << "the height prompt stays";
        }
        Program.reset();
        QApplication::processEvents();
    }
}

} // namespace EditorKeysXSessionTest
