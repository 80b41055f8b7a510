// The baseboard outline on the program's own main window: drawn corner by corner with the mouse from the
// Edit menu, made round the plan at once with Shift, its corners dragged, inserted and deleted through the
// plan view's own right-click menu, each an undo step of its own.
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "editing/editor.h"
#include "figures/baseboard.h"
#include "foundation/language_files.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/layers_window.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/toolbox_window.h"
#include "session_fixture.h"
#include "tests/layout/railway_fixture.h"
#include "tests/test_support.h"
#include "track/straight_rail.h"

namespace BaseboardSessionTest {

using namespace CommandsTest;

class TBaseboardSessionTest : public TEnglishSessionTest {
protected:
    TForm_Main *Main = nullptr;

    /** Starts the program in English and millimetres, the plan's origin in view. */
    TForm_Main &Start()
    {
        TForm_Main &main = StartInEnglish(QSize(1000, 700));
        Settings.UnitsMm = true;
        ApplyUnitFactor();
        main.ScrollableView().OffsetX = 100;
        main.ScrollableView().OffsetY = 100;
        main.ViewChanged();
        main.UpdateEditCommands();
        QApplication::processEvents();
        Main = &main;
        return main;
    }
    QPoint Pixel(int32_t x, int32_t y) const
    {
        const TPoint p = Main->View().PlanToScreen(x, y);
        return QPoint(p.X, p.Y);
    }
    /** Sends a mouse event to the plan view as the window system does. */
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QWidget *view = Main->PaintBox();
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button)
                                      : type == QEvent::MouseMove     ? Qt::MouseButtons(button)
                                                                      : Qt::MouseButtons(Qt::NoButton);
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, keys);
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
    }
    void MoveTo(QPoint at) { Mouse(QEvent::MouseMove, Qt::NoButton, at); }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, button, at);
        Mouse(QEvent::MouseButtonRelease, button, at);
    }
    /** Right-clicks the plan view at a pixel and chooses the item of the menu that opens there; returns
     *  the menu's item names (the item is chosen only when it is there and enabled). */
    QStringList ChooseFromPlanMenu(QPoint at, const QString &name)
    {
        QStringList names;
        QWidget *view = Main->PaintBox();
        QCursor::setPos(view->mapToGlobal(at));
        Click(at, Qt::RightButton);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
        auto *menu = Main->findChild<QMenu *>(QStringLiteral("ContextMenu"));
        if (!menu || !menu->isVisible())
            return names;
        QAction *chosen = nullptr;
        for (QAction *item : menu->actions()) {
            if (!item->isSeparator())
                names << item->objectName();
            if (item->objectName() == name && item->isEnabled())
                chosen = item;
        }
        if (chosen) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
        QApplication::processEvents();
        return names;
    }
    void SetOutline(const TPoints &points)
    {
        TPlanEdit edit(Main->Railway());
        edit.Baseboard().SetPoints(points);
        edit.Commit(QStringLiteral("Baseboard"));
        Main->UpdateEditCommands();
        Main->PaintBox()->PlanChanged();
        QApplication::processEvents();
    }
    void SavePicture(const QString &name)
    {
        Main->PaintBox()->grab().save(KavroTest::OutputDir(QStringLiteral("scenario")) + QLatin1Char('/') + name);
    }
    /** Chooses an item of the Edit menu as a user would, Shift held on the key that chooses it when asked. */
    void ChooseFromEditMenu(const char *name, bool shift = false)
    {
        QMenu *menu = Main->Action(QStringLiteral("Edit1"))->menu();
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(10, 10));
        QApplication::processEvents();
        menu->setActiveAction(Main->Action(QString::fromLatin1(name)));
        QTest::keyClick(menu, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
    }
    /** Returns the captions of the menu bar's items that show. */
    QStringList MenuBarItems() const
    {
        QStringList shown;
        for (QAction *item : Main->menuBar()->actions())
            if (item->isVisible())
                shown << item->text();
        return shown;
    }
    /** Returns the colour of the plan view's picture at a pixel. */
    QRgb PixelColour(QPoint at) const { return Main->PaintBox()->grab().toImage().pixel(at); }
    static QString Warning(const char *key)
    {
        QString text = Translate(QString::fromLatin1(key));
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    }
};

// Edit › Create baseboard empties the outline (the old one stays grey behind), gives the menu bar only the
// cancel text and disables the tool bar and the part buttons. Left clicks fix corners where the pointer is;
// a right click with too few corners or a crossing outline only says why; a right click on a sound outline
// closes it, turned to run clockwise on the screen, as one undo step, and gives everything back.
TEST_F(TBaseboardSessionTest, AnOutlineDrawnWithTheMouseIsOneUndoStep)
{
    TForm_Main &main = Start();
    TRailway &plan = main.Railway();
    QAction *board = main.Action(QStringLiteral("Baseboard1_dntr_"));
    const TPoints old{{-60, 320}, {40, 320}, {40, 380}, {-60, 380}};
    const TPoints counterclockwise{{0, 0}, {0, 250}, {410, 250}, {410, 0}};
    const TPoints clockwise{{0, 0}, {410, 0}, {410, 250}, {0, 250}};
    const TPoints bowTie{{0, 0}, {410, 250}, {410, 0}, {0, 250}};
    const struct {
        const char *Name;
        TPoints Corners;
        TPoints Outline; ///< empty: the right click is refused and Esc ends the drawing
    } cases[] = {
        {"drawn counterclockwise: turned round", counterclockwise, {{410, 0}, {410, 250}, {0, 250}, {0, 0}}},
        {"drawn clockwise: kept", clockwise, clockwise},
        {"crossing itself: not closed", bowTie, {}},
        {"crossing itself only through the closing edge: not closed", {{0, 0}, {410, 0}, {410, 250}, {600, 100}}, {}},
    };
    TForm_Layers &layers = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->LayersWindow();
    auto *toolbox = main.findChild<TForm_Toolbox *>(QStringLiteral("Form_Toolbox"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        SetOutline(old);
        if (!layers.isVisible())
            main.Action(QStringLiteral("Layers1_dntr_"))->trigger();
        if (!toolbox || !toolbox->isVisible())
            main.Action(QStringLiteral("Toolbox1_dntr_"))->trigger();
        toolbox = main.findChild<TForm_Toolbox *>(QStringLiteral("Form_Toolbox"));
        ASSERT_TRUE(layers.isVisible() && toolbox && toolbox->isVisible());
        EXPECT_EQ(board->text(), Translate(QStringLiteral("$RecreateBaseboard")));
        const int32_t undoBefore = plan.UndoTop();
        ChooseFromEditMenu("Baseboard1_dntr_");
        ASSERT_TRUE(main.PlanEditor().State.BaseboardDrawing);
        EXPECT_TRUE(board->isChecked());
        EXPECT_EQ(plan.Baseboard().PointCount(), 0);
        EXPECT_EQ(main.StatusText(-1), Translate(QStringLiteral("$BaseboardStatus")));
        EXPECT_EQ(MenuBarItems(), QStringList{Translate(QStringLiteral("$CancelBaseboardMenuMsg"))});
        EXPECT_FALSE(main.findChild<QWidget *>(QStringLiteral("PSB_File"))->isEnabled());
        EXPECT_FALSE(main.LibraryPanel()->PaletteArea()->isEnabled());
        EXPECT_EQ(PixelColour(Pixel(-10, 320)), qRgb(0x80, 0x80, 0x80)) << "the old outline shows grey";
        EXPECT_FALSE(layers.isVisible());
        EXPECT_FALSE(toolbox->isVisible());

        Click(Pixel(c.Corners[0].X, c.Corners[0].Y));
        MoveTo(Pixel(c.Corners[1].X, c.Corners[1].Y));
        Click(Pixel(c.Corners[1].X, c.Corners[1].Y), Qt::RightButton);
        EXPECT_EQ(main.StatusText(-1), Warning("$wNotEnoughBBpoints"));
        ASSERT_TRUE(main.PlanEditor().State.BaseboardDrawing);
        for (size_t i = 1; i < c.Corners.size(); ++i) {
            MoveTo(Pixel(c.Corners[i].X, c.Corners[i].Y));
            if (i + 1 < c.Corners.size())
                Click(Pixel(c.Corners[i].X, c.Corners[i].Y));
        }
        Mouse(QEvent::MouseButtonPress, Qt::RightButton, Pixel(c.Corners.back().X, c.Corners.back().Y));
        const Qt::CursorShape pressed = main.PaintBox()->cursor().shape();
        Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Pixel(c.Corners.back().X, c.Corners.back().Y));
        if (c.Outline.empty()) {
            EXPECT_EQ(main.StatusText(-1), Warning("$wCannotCloseBBshape"));
            EXPECT_EQ(pressed, Qt::ForbiddenCursor) << "the pointer says no until the release";
            EXPECT_TRUE(main.PlanEditor().State.BaseboardDrawing);
            // The menu bar's one item ends the drawing as Esc does.
            QMenuBar *bar = main.menuBar();
            auto *cancel = main.findChild<QAction *>(QStringLiteral("MsgMenuItem_dntr_"));
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(cancel).center());
            QApplication::processEvents();
            EXPECT_FALSE(main.PlanEditor().State.BaseboardDrawing);
            EXPECT_EQ(plan.Baseboard().GetPoints(), old) << "Esc puts the old outline back";
            EXPECT_EQ(plan.UndoTop(), undoBefore);
        } else {
            SavePicture(QStringLiteral("baseboard-drawn.png"));
            EXPECT_FALSE(main.PlanEditor().State.BaseboardDrawing);
            EXPECT_EQ(plan.Baseboard().GetPoints(), c.Outline);
            EXPECT_EQ(plan.UndoTop(), undoBefore + 1);
            EXPECT_EQ(PixelColour(Pixel(200, 250)), qRgb(0, 0, 0xFF)) << "the new outline shows blue";
            EXPECT_NE(PixelColour(Pixel(-10, 320)), qRgb(0x80, 0x80, 0x80)) << "the old one has gone";
            // With the plan's size shown, each edge's length stands outside the outline: above the top edge.
            ChooseFromMenu(main.Action(QStringLiteral("View1"))->menu(), main.Action(QStringLiteral("ShowArea1")));
            const QImage picture = main.PaintBox()->grab().toImage();
            const auto bluePixels = [&picture](QRect area) {
                int count = 0;
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x) {
                        const QColor colour = picture.pixelColor(x, y);
                        count += colour.blue() > 150 && colour.red() < 100 && colour.green() < 100;
                    }
                return count;
            };
            const QPoint top = Pixel(205, 0);
            EXPECT_GT(bluePixels(QRect(top.x() - 30, top.y() - 25, 60, 20)), 10) << "the top edge's length above it";
            EXPECT_EQ(bluePixels(QRect(top.x() - 30, top.y() + 5, 60, 20)), 0) << "nothing inside";
            SavePicture(QStringLiteral("baseboard-dimensions.png"));
            ChooseFromMenu(main.Action(QStringLiteral("View1"))->menu(), main.Action(QStringLiteral("ShowArea1")));
            ChooseFromEditMenu("EditUndo");
            EXPECT_EQ(plan.Baseboard().GetPoints(), old);
            ChooseFromEditMenu("EditRedo");
            EXPECT_EQ(plan.Baseboard().GetPoints(), c.Outline);
        }
        EXPECT_FALSE(board->isChecked());
        EXPECT_TRUE(layers.isVisible());
        EXPECT_TRUE(toolbox->isVisible());
        EXPECT_GT(MenuBarItems().size(), 3);
        EXPECT_TRUE(main.findChild<QWidget *>(QStringLiteral("PSB_File"))->isEnabled());
        EXPECT_TRUE(main.LibraryPanel()->PaletteArea()->isEnabled());
    }
}

// With Shift held on the menu item the outline becomes at once the rectangle round the plan, grown by the
// widest track: one undo step, no drawing.
TEST_F(TBaseboardSessionTest, ShiftMakesTheRectangleRoundThePlan)
{
    TForm_Main &main = Start();
    TRailway &plan = main.Railway();
    plan.AddRail(std::make_unique<TStraightRail>("G1", "1", RailwayTest::H0Metrics(), RailwayTest::At(37, 61, 30), 243,
                                                 false));
    plan.PushUndo();
    main.UpdateEditCommands();
    EXPECT_EQ(main.Action(QStringLiteral("Baseboard1_dntr_"))->text(), Translate(QStringLiteral("$CreateBaseboard")));
    const int32_t undoBefore = plan.UndoTop();
    ChooseFromEditMenu("Baseboard1_dntr_", true);
    EXPECT_FALSE(main.PlanEditor().State.BaseboardDrawing);
    float minX, maxX, minY, maxY;
    plan.GetExtents(minX, maxX, minY, maxY, true, false);
    const int32_t m = DRound(plan.MaxRailWidth());
    ASSERT_GT(m, 0);
    const TPoints expected{{DRound(minX) - m, DRound(minY) - m},
                           {DRound(maxX) + m, DRound(minY) - m},
                           {DRound(maxX) + m, DRound(maxY) + m},
                           {DRound(minX) - m, DRound(maxY) + m}};
    EXPECT_EQ(plan.Baseboard().GetPoints(), expected);
    EXPECT_EQ(plan.UndoTop(), undoBefore + 1);
    EXPECT_EQ(main.Action(QStringLiteral("Baseboard1_dntr_"))->text(), Translate(QStringLiteral("$RecreateBaseboard")));
    EXPECT_TRUE(main.findChild<QWidget *>(QStringLiteral("PSB_File"))->isEnabled());
    ChooseFromEditMenu("EditUndo");
    EXPECT_EQ(plan.Baseboard().PointCount(), 0);

    // The plan view's menu offers the same command away from the track: without Shift it starts drawing.
    const QStringList items = ChooseFromPlanMenu(Pixel(150, 400), QStringLiteral("Baseboard1_dntr_"));
    EXPECT_TRUE(items.contains(QStringLiteral("Baseboard1_dntr_"))) << items.join(u' ').toStdString();
    EXPECT_TRUE(main.PlanEditor().State.BaseboardDrawing);
    EXPECT_EQ(main.StatusText(-1), Translate(QStringLiteral("$BaseboardStatus")));
    QTest::keyClick(main.windowHandle(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(main.PlanEditor().State.BaseboardDrawing);
    EXPECT_EQ(plan.UndoTop(), undoBefore);
}

// On a selected outline the plan view's own menu inserts a corner on the edge under the pointer (its
// coordinates show and can be typed); the corner is dragged with the mouse; the menu deletes it again while
// the outline keeps more than three corners. Each is one undo step, undone in turn.
TEST_F(TBaseboardSessionTest, CornersAreInsertedDraggedAndDeletedEachAsOneUndoStep)
{
    TForm_Main &main = Start();
    TRailway &plan = main.Railway();
    const TPoints square{{0, 0}, {400, 0}, {400, 300}, {0, 300}};
    SetOutline(square);
    Click(Pixel(400, 130));
    ASSERT_TRUE(plan.Baseboard().Selected);
    const int32_t undoBefore = plan.UndoTop();

    QStringList items = ChooseFromPlanMenu(Pixel(170, 300), QStringLiteral("InsertNewPoint"));
    EXPECT_TRUE(items.contains(QStringLiteral("InsertNewPoint"))) << items.join(u' ').toStdString();
    const TPoints inserted{{0, 0}, {400, 0}, {400, 300}, {170, 300}, {0, 300}};
    ASSERT_EQ(plan.Baseboard().GetPoints(), inserted);
    EXPECT_EQ(plan.Baseboard().SelectedPoint, 3);
    EXPECT_EQ(main.StatusText(1), QStringLiteral("170.0; 300.0"));
    auto *boxX = main.findChild<QLineEdit *>(QStringLiteral("E_X_dntr_"));
    auto *boxY = main.findChild<QLineEdit *>(QStringLiteral("E_Y_dntr_"));
    ASSERT_TRUE(boxX && boxY);
    EXPECT_TRUE(boxX->isVisible());
    EXPECT_EQ(boxX->text() + u';' + boxY->text(), QStringLiteral("170;300"));
    EXPECT_EQ(plan.UndoTop(), undoBefore + 1);
    SavePicture(QStringLiteral("baseboard-corner-inserted.png"));

    // The corner dragged down by 60 mm.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Pixel(170, 300));
    Mouse(QEvent::MouseMove, Qt::LeftButton, Pixel(170, 330));
    Mouse(QEvent::MouseMove, Qt::LeftButton, Pixel(170, 360));
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Pixel(170, 360));
    const TPoints dragged{{0, 0}, {400, 0}, {400, 300}, {170, 360}, {0, 300}};
    EXPECT_EQ(plan.Baseboard().GetPoints(), dragged);
    EXPECT_EQ(plan.UndoTop(), undoBefore + 2);
    EXPECT_EQ(plan.Baseboard().SelectedPoint, 3);

    // Deleted through the menu on the selected corner.
    items = ChooseFromPlanMenu(Pixel(170, 360), QStringLiteral("DeleteSelectedPoint"));
    EXPECT_TRUE(items.contains(QStringLiteral("DeleteSelectedPoint"))) << items.join(u' ').toStdString();
    EXPECT_EQ(plan.Baseboard().GetPoints(), square);
    EXPECT_TRUE(plan.Baseboard().Selected);
    EXPECT_EQ(plan.Baseboard().SelectedPoint, -1);
    EXPECT_EQ(plan.UndoTop(), undoBefore + 3);

    ChooseFromEditMenu("EditUndo");
    EXPECT_EQ(plan.Baseboard().GetPoints(), dragged);
    ChooseFromEditMenu("EditUndo");
    EXPECT_EQ(plan.Baseboard().GetPoints(), inserted);
    ChooseFromEditMenu("EditUndo");
    EXPECT_EQ(plan.Baseboard().GetPoints(), square);
}

// In inches the inserted corner shows in inches, in the status bar and in the boxes, and a typed inch value
// moves it by as many inches.
TEST_F(TBaseboardSessionTest, AnInsertedCornerShowsAndTakesInches)
{
    TForm_Main &main = Start();
    Settings.UnitsMm = false;
    ApplyUnitFactor();
    TRailway &plan = main.Railway();
    SetOutline({{0, 0}, {400, 0}, {400, 300}, {0, 300}});
    Click(Pixel(400, 130));
    ASSERT_TRUE(plan.Baseboard().Selected);
    ChooseFromPlanMenu(Pixel(254, 300), QStringLiteral("InsertNewPoint"));
    ASSERT_EQ(plan.Baseboard().PointCount(), 5);
    ASSERT_EQ(plan.Baseboard().GetPoint(3), (TPoint{254, 300}));
    EXPECT_EQ(main.StatusText(1), QStringLiteral("10.00; 11.81"));
    auto *boxX = main.findChild<QLineEdit *>(QStringLiteral("E_X_dntr_"));
    auto *boxY = main.findChild<QLineEdit *>(QStringLiteral("E_Y_dntr_"));
    ASSERT_TRUE(boxX && boxY);
    EXPECT_EQ(boxX->text() + u';' + boxY->text(), QStringLiteral("10;11.81"));
    boxX->setFocus();
    boxX->selectAll();
    QTest::keyClicks(boxX, QStringLiteral("5"));
    QTest::keyClick(boxX, Qt::Key_Return);
    EXPECT_EQ(plan.Baseboard().GetPoint(3).X, 127);
}

// A corner of a three-corner outline cannot go: the menu shows the item disabled and choosing it does nothing.
TEST_F(TBaseboardSessionTest, TheLastThreeCornersStay)
{
    TForm_Main &main = Start();
    TRailway &plan = main.Railway();
    const TPoints triangle{{0, 0}, {400, 0}, {0, 300}};
    SetOutline(triangle);
    Click(Pixel(200, 0));
    ASSERT_TRUE(plan.Baseboard().Selected);
    Click(Pixel(400, 0));
    ASSERT_EQ(plan.Baseboard().SelectedPoint, 1);
    const int32_t undoBefore = plan.UndoTop();
    const QStringList items = ChooseFromPlanMenu(Pixel(400, 0), QStringLiteral("DeleteSelectedPoint"));
    EXPECT_TRUE(items.contains(QStringLiteral("DeleteSelectedPoint"))) << items.join(u' ').toStdString();
    auto *menu = main.findChild<QMenu *>(QStringLiteral("ContextMenu"));
    for (QAction *item : menu->actions()) {
        if (item->objectName() == QStringLiteral("DeleteSelectedPoint")) {
            EXPECT_FALSE(item->isEnabled());
        }
    }
    EXPECT_EQ(plan.Baseboard().GetPoints(), triangle);
    EXPECT_EQ(plan.UndoTop(), undoBefore);
}

} // namespace BaseboardSessionTest
