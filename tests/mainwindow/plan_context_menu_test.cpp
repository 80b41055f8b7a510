// The plan view's context menu, the flip items and the scroll buttons on the program's own main window.
#include <random>
#include <vector>

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QMouseEvent>

#include "editing/editor.h"
#include "foundation/language_files.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/plan_context_menu.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/scroll_buttons.h"
#include "session_fixture.h"
#include "tests/test_support.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace PlanContextMenuTest {

using namespace CommandsTest;

// The menu's own items are captioned from the language files: the English ones, once the program runs.
class TPlanContextMenuSessionTest : public TEnglishSessionTest {
protected:
    /** Starts the program with one selected straight piece from (0, 0) to (300, 0) in view. */
    TForm_Main &StartWithPiece()
    {
        TForm_Main &main = StartInEnglish(QSize(1000, 700));
        TRailway &plan = main.Railway();
        plan.AddRail(RailwayTest::Straight(0, 0, 0, 300));
        plan.SetRailSelected(0, true);
        plan.PushUndo();
        main.ScrollableView().OffsetX = 100;
        main.ScrollableView().OffsetY = 200;
        main.ViewChanged();
        main.UpdateEditCommands();
        QApplication::processEvents();
        return main;
    }
    static TPlanContextMenu &MenuOf(TForm_Main &main)
    {
        auto *menu = main.findChild<TPlanContextMenu *>(QStringLiteral("PlanContextMenu"));
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
    /** Sends a mouse press or release of a button to a widget at a pixel of it. */
    static void Mouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    static QAction *Item(QMenu *menu, const QString &name)
    {
        for (QAction *action : menu->actions())
            if (action->objectName() == name)
                return action;
        return nullptr;
    }
};

TEST_F(TPlanContextMenuSessionTest, RightClickOnAPieceOffersItsCommandsAndCutsIt)
{
    TForm_Main &main = StartWithPiece();
    TPlanContextMenu &context = MenuOf(main);
    const TPoint at = main.View().PlanToScreen(100, 0);
    // The press reaches the editor first and leaves the right click free for the menu.
    Mouse(main.PaintBox(), QEvent::MouseButtonPress, Qt::RightButton, QPoint(at.X, at.Y));
    Mouse(main.PaintBox(), QEvent::MouseButtonRelease, Qt::RightButton, QPoint(at.X, at.Y));
    EXPECT_TRUE(main.PlanEditor().State.ContextMenuAutoPopup);
    context.BuildContextMenu(at.X, at.Y);
    QMenu *menu = context.Menu();
    for (const char *name : {"ContextMove", "MakeCutout", "EditCut", "Rotate1", "Flip1"})
        EXPECT_NE(Item(menu, QString::fromLatin1(name)), nullptr) << name;
    for (const char *name : {"NewStartPoint1", "Baseboard1_dntr_", "AddText1"})
        EXPECT_EQ(Item(menu, QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(Item(menu, "EditCut"), main.Action("EditCut")) << "bound to the action itself";
    QMenu *flip = Item(menu, "Flip1")->menu();
    ASSERT_NE(flip, nullptr);
    EXPECT_EQ(flip->actions().size(), 2);

    // A picture of the menu opened over the piece.
    main.PaintBox()->repaint();
    menu->popup(main.PaintBox()->mapToGlobal(QPoint(at.X, at.Y)));
    QApplication::processEvents();
    QImage shot = main.grab().toImage();
    {
        QPainter painter(&shot);
        painter.drawPixmap(main.mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->grab());
    }
    EXPECT_TRUE(shot.save(KavroTest::OutputDir(QStringLiteral("editing")) + QStringLiteral("/context_menu_piece.png")));
    menu->hide();

    Item(menu, "MakeCutout")->trigger();
    ASSERT_EQ(main.Railway().RailCount(), 2);
    EXPECT_NEAR(main.Railway().ReadRail(0).GetLength() + main.Railway().ReadRail(1).GetLength(), 300, 1e-9);
    main.Action("EditUndo")->trigger();
    EXPECT_EQ(main.Railway().RailCount(), 1);
}

// "Insert new point" on an edge of the selected outline puts a corner where the menu was opened, selects it
// and shows its coordinates in the status bar and in the control-point boxes, as picking a corner does.
TEST_F(TPlanContextMenuSessionTest, InsertingABaseboardCornerShowsItsCoordinates)
{
    TForm_Main &main = StartInEnglish(QSize(1000, 700));
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    TRailway &plan = main.Railway();
    {
        TPlanEdit edit(plan);
        edit.Baseboard().SetPoints({{0, 0}, {400, 0}, {400, 300}, {0, 300}});
        edit.Commit(QStringLiteral("Baseboard"));
    }
    main.ResetView();
    main.PaintBox()->PlanChanged();
    QApplication::processEvents();
    auto *panel = main.findChild<QWidget *>(QStringLiteral("P_CtrlPoints"));
    auto *boxX = main.findChild<QLineEdit *>(QStringLiteral("E_X_dntr_"));
    auto *boxY = main.findChild<QLineEdit *>(QStringLiteral("E_Y_dntr_"));
    ASSERT_TRUE(panel && boxX && boxY);

    // A click on the right edge selects the outline; a right click on the lower edge opens the menu.
    const TPoint side = main.View().PlanToScreen(400, 130);
    Mouse(main.PaintBox(), QEvent::MouseButtonPress, Qt::LeftButton, QPoint(side.X, side.Y));
    Mouse(main.PaintBox(), QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(side.X, side.Y));
    ASSERT_TRUE(plan.Baseboard().Selected);
    ASSERT_FALSE(panel->isVisible());
    const TPoint at = main.View().PlanToScreen(170, 300);
    Mouse(main.PaintBox(), QEvent::MouseButtonPress, Qt::RightButton, QPoint(at.X, at.Y));
    Mouse(main.PaintBox(), QEvent::MouseButtonRelease, Qt::RightButton, QPoint(at.X, at.Y));
    TPlanContextMenu &context = MenuOf(main);
    context.BuildContextMenu(at.X, at.Y);
    QAction *insert = Item(context.Menu(), QStringLiteral("InsertNewPoint"));
    ASSERT_NE(insert, nullptr);
    const int32_t undoBefore = plan.UndoTop();
    insert->trigger();
    QApplication::processEvents();

    const TBaseboard &board = plan.Baseboard();
    ASSERT_EQ(board.PointCount(), 5);
    ASSERT_EQ(board.SelectedPoint, 3) << "after the lower edge's first corner";
    const TPoint corner = board.GetPoint(3);
    EXPECT_NEAR(corner.X, 170, 2);
    EXPECT_NEAR(corner.Y, 300, 2);
    EXPECT_TRUE(panel->isVisible()) << "the corner's coordinates can be typed";
    EXPECT_EQ(boxX->text(), QString::number(corner.X));
    EXPECT_EQ(boxY->text(), QString::number(corner.Y));
    EXPECT_EQ(main.StatusText(1), QStringLiteral("%1.0; %2.0").arg(corner.X).arg(corner.Y));
    EXPECT_EQ(plan.UndoTop(), undoBefore + 1);

    // A typed X moves the new corner.
    boxX->setFocus();
    boxX->selectAll();
    QTest::keyClicks(boxX, QStringLiteral("150"));
    QTest::keyClick(boxX, Qt::Key_Return);
    EXPECT_EQ(plan.Baseboard().GetPoint(3).X, 150);
}

TEST_F(TPlanContextMenuSessionTest, FlipItemsMirrorTheSelectionAsOneUndoStep)
{
    TForm_Main &main = StartWithPiece();
    TRailway &plan = main.Railway();
    plan.AddRail(std::make_unique<TStraightRail>("G1", "1", RailwayTest::H0Metrics(), RailwayTest::At(0, 100, 30), 100,
                                                 false));
    plan.SetRailSelected(1, true);
    plan.PushUndo();
    main.UpdateEditCommands();
    const double before = plan.ReadRail(1).Joints.at(1).Y;
    ChooseFromMenu(main.Action("Flip1")->menu(), main.Action("Flip_Vertical1"));
    EXPECT_GT(std::abs(plan.ReadRail(1).Joints.at(1).Y - before), 10);
    main.Action("EditUndo")->trigger();
    EXPECT_NEAR(plan.ReadRail(1).Joints.at(1).Y, before, 1e-6);
}

// Two linked curves at a random place, one of them turned end for end, flipped left to right from the
// menu: every end keeps its height and its Y, all ends are mirrored about one vertical line, the curves
// stay linked, and a second flip brings every end back.
TEST_F(TPlanContextMenuSessionTest, FlippingRandomCurvesMirrorsEveryEndAndKeepsHeightsAndLinks)
{
    TForm_Main &main = StartWithPiece();
    TRailway &plan = main.Railway();
    plan.SetRailSelected(0, false);
    std::mt19937 random(5127);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto first = std::make_unique<TCurvedRail>("R1", "1", RailwayTest::H0Metrics(),
                                               RailwayTest::At(uniform(300, 500), uniform(50, 250), uniform(0, 360)),
                                               uniform(200, 700), uniform(10, 60), uint8_t(0), false);
    TJunctionPoint next = first->Joints[1];
    next.Owner = nullptr;
    auto second = std::make_unique<TCurvedRail>("R2", "2", RailwayTest::H0Metrics(), next, uniform(200, 700),
                                                uniform(10, 60), uint8_t(1), false);
    second->ChangeStartJoint(1);
    first->SetHeights({{3.5, spSolid}, {7.25, spArch}});
    second->SetHeights({{11, spPile}, {7.3, spSolid}});
    TRail *a = first.get();
    TRail *b = second.get();
    plan.AddRail(std::move(first));
    plan.AddRail(std::move(second));
    plan.ReconnectAll(false);
    ASSERT_EQ(a->Joints[1].Neighbour, b);
    plan.SetRailSelected(1, true);
    plan.SetRailSelected(2, true);
    plan.PushUndo();
    main.UpdateEditCommands();
    // Every end, found again by its height after the flip.
    struct End {
        double X, Y, Z;
    };
    std::vector<End> before;
    for (const TRail *piece : {a, b})
        for (const TJunctionPoint &j : piece->Joints)
            before.push_back({j.X, j.Y, j.Z});
    auto endAt = [&](double z) {
        for (const TRail *piece : {a, b})
            for (const TJunctionPoint &j : piece->Joints)
                if (j.Z == z)
                    return End{j.X, j.Y, j.Z};
        ADD_FAILURE() << "no end at height " << z;
        return End{};
    };

    ChooseFromMenu(main.Action("Flip1")->menu(), main.Action("Flip_Horizontal1"));
    const double twiceAxis = endAt(before[0].Z).X + before[0].X;
    for (const End &was : before) {
        const End now = endAt(was.Z);
        EXPECT_NEAR(now.Y, was.Y, 1e-6) << was.Z;
        EXPECT_NEAR(now.X + was.X, twiceAxis, 1e-6) << was.Z;
    }
    EXPECT_TRUE(a->IndexOfNeighbour(b) >= 0 && b->IndexOfNeighbour(a) >= 0) << "the curves stay linked";
    EXPECT_GT(std::abs(twiceAxis / 2 - before[0].X), 1) << "the ends moved";

    ChooseFromMenu(main.Action("Flip1")->menu(), main.Action("Flip_Horizontal1"));
    for (const End &was : before) {
        const End now = endAt(was.Z);
        EXPECT_NEAR(now.X, was.X, 1e-3) << was.Z;
        EXPECT_NEAR(now.Y, was.Y, 1e-6) << was.Z;
    }
}

TEST_F(TPlanContextMenuSessionTest, ScrollButtonsAndArrowKeysScrollTheView)
{
    TForm_Main &main = StartWithPiece();
    auto *right = main.findChild<QToolButton *>(QStringLiteral("SB_MoveRight"));
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(right->isVisible());
    auto *timer = main.findChild<QTimer *>(QStringLiteral("MoveTimer"));
    ASSERT_NE(timer, nullptr);
    const int32_t x = main.View().OffsetX;
    Mouse(right, QEvent::MouseButtonPress, Qt::LeftButton, right->rect().center());
    EXPECT_EQ(main.View().OffsetX, x - 10);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 25);
    Mouse(right, QEvent::MouseButtonRelease, Qt::LeftButton, right->rect().center());
    EXPECT_FALSE(timer->isActive());

    const int32_t y = main.View().OffsetY;
    main.EditorHostRef().ScrollView(0, 1, 0);
    EXPECT_EQ(main.View().OffsetY, y - 10);
}

// While a tool has the keyboard the edit commands' shortcuts rest and their tool-bar buttons run nothing;
// afterwards both work again.
TEST_F(TPlanContextMenuSessionTest, ToolKeyboardSuspendsShortcutsAndLoosesEditButtons)
{
    TForm_Main &main = StartWithPiece();
    auto *wiring = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
    auto *undoButton = main.findChild<QToolButton *>(QStringLiteral("SB_Undo"));
    ASSERT_TRUE(wiring && undoButton);
    const QKeySequence undoKey = main.Action("EditUndo")->shortcut();
    ASSERT_FALSE(undoKey.isEmpty());
    ASSERT_TRUE(undoButton->isEnabled());
    const int32_t top = main.Railway().UndoTop();

    wiring->SuspendShortcuts(true);
    wiring->SuspendShortcuts(true); // a second user before the restoration keeps the saved keys
    EXPECT_TRUE(main.Action("EditUndo")->shortcut().isEmpty());
    undoButton->click();
    EXPECT_EQ(main.Railway().UndoTop(), top) << "a loosed button runs nothing";

    wiring->SuspendShortcuts(false);
    EXPECT_EQ(main.Action("EditUndo")->shortcut(), undoKey);
    undoButton->click();
    EXPECT_EQ(main.Railway().UndoTop(), top - 1);
}

} // namespace PlanContextMenuTest
