// The part palette as a new user meets it right after the start: the library notice lies beside the
// library chooser inside the window and lets a click on the part under it lay that part; after a palette
// click, Space (repeat the last piece) lays the next piece as it does after a click on the plan, also
// after the direction chooser has been answered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QTest>
#include <QToolButton>

#include "editing/editor.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/direction_chooser_window.h"
#include "mainwindow/ui/insert_wiring.h"
#include "session_fixture.h"

namespace PaletteClicksTest {

using namespace CommandsTest;

class TPaletteClicksTest : public TProgramSessionTest {
protected:
    /** A left click at the middle of a widget, delivered to its window as the window system does:
     *  whatever lies on top at that point gets it. */
    static void ClickThroughWindow(QWidget *widget)
    {
        QWidget *window = widget->window();
        const QPoint at = widget->mapTo(window, widget->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    /** Scrolls the palette to a part button, as the user would, and clicks it through the window. */
    static void ClickPart(TForm_Main &main, QToolButton *button)
    {
        if (auto *scroller = main.LibraryPanel()->findChild<QScrollArea *>(QStringLiteral("PageScroller")))
            scroller->ensureWidgetVisible(button);
        QApplication::processEvents();
        ClickThroughWindow(button);
    }
    /** Makes the H0 track library the current one. */
    static void SelectH0Library()
    {
        TLibraryModel &model = TrackLibraries();
        for (int32_t i = 0; i < int32_t(model.Libraries.size()); ++i)
            if (model.Libraries[size_t(i)].Path.endsWith(QStringLiteral("kavro_h0.lib")))
                model.SelectLibrary(i, false);
        QApplication::processEvents();
    }
    /** Space pressed with the main window in front. */
    static void PressSpace(TForm_Main &main)
    {
        QTest::keyClick(main.windowHandle(), Qt::Key_Space);
        QApplication::processEvents();
    }
    /** Checks that the balloon lies just below the library chooser, from its left edge, wholly inside the
     *  window and on the screen. */
    static void ExpectBalloonBesideTheChooser(TForm_Main &main)
    {
        TLibraryBalloon *balloon = main.LibraryPanel()->Balloon();
        ASSERT_NE(balloon, nullptr);
        ASSERT_TRUE(balloon->isVisible());
        EXPECT_EQ(balloon->window(), &main) << "the balloon lies in the main window";
        const QWidget *name = main.LibraryPanel()->findChild<QWidget *>(QStringLiteral("P_LibName"));
        ASSERT_NE(name, nullptr);
        const QRect chooser(name->mapToGlobal(QPoint(0, 0)), name->size());
        const QRect shown(balloon->mapToGlobal(QPoint(0, 0)), balloon->size());
        EXPECT_EQ(shown.left(), chooser.left());
        EXPECT_EQ(shown.top(), chooser.bottom() + 3);
        const QRect window(main.mapToGlobal(QPoint(0, 0)), main.size());
        EXPECT_TRUE(window.contains(shown)) << "inside the window";
        EXPECT_TRUE(main.screen()->availableGeometry().contains(shown)) << "on the screen";
    }
};

} // namespace PaletteClicksTest

using namespace PaletteClicksTest;

// At the start, after the window moved and after another library was chosen, the notice sits below the
// chooser; a click on the first part, which it covers, lays the part and closes the notice.
TEST_F(TPaletteClicksTest, TheLibraryNoticeSitsBesideTheChooserAndLetsAClickThrough)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    main.move(0, 0);
    QApplication::processEvents();
    TLibraryModel &model = TrackLibraries();
    struct Case {
        const char *what;
        std::function<void()> step;
    };
    const Case cases[] = {
        {"at the start", [] {}},
        {"after the window moved", [&main] { main.move(40, 30); }},
        {"after the window grew", [&main] { main.resize(1200, 800); }},
        {"after another library was chosen", [&model] { model.SelectLibrary(model.CurrentLibrary, false); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.step();
        QApplication::processEvents();
        ExpectBalloonBesideTheChooser(main);
    }

    QToolButton *first = main.LibraryPanel()->PaletteButtons().at(0);
    TLibraryBalloon *balloon = main.LibraryPanel()->Balloon();
    ASSERT_NE(balloon, nullptr);
    const QRect button(first->mapTo(&main, QPoint(0, 0)), first->size());
    ASSERT_TRUE(balloon->geometry().contains(button.center())) << "the notice covers the first part";
    ClickThroughWindow(first);
    EXPECT_EQ(main.Railway().RailCount(), 1) << "the click laid the part under the notice";
    EXPECT_TRUE(!main.LibraryPanel()->Balloon() || !main.LibraryPanel()->Balloon()->isVisible());
}

// Space after a palette click lays the next piece: after a straight, and after a curve whose direction
// was chosen in the chooser (the chooser gives the keyboard back to the main window).
TEST_F(TPaletteClicksTest, SpaceAfterAPaletteClickLaysTheNextPiece)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    SelectH0Library();
    TRailway &plan = main.Railway();
    QToolButton *straight = PaletteButton(main, QStringLiteral("Straight"));
    ASSERT_NE(straight, nullptr) << "the H0 library is current";
    ClickThroughWindow(straight);
    ASSERT_EQ(plan.RailCount(), 1);
    PressSpace(main);
    EXPECT_EQ(plan.RailCount(), 2) << "Space after a straight from the palette";

    QToolButton *curve = PaletteButton(main, QStringLiteral("Curve R1 30"));
    ASSERT_NE(curve, nullptr);
    ClickThroughWindow(curve);
    TForm_ChoiceDir *chooser = main.InsertWiring()->ChoiceDir();
    ASSERT_TRUE(chooser->isVisible());
    QToolButton *left = chooser->Button(QStringLiteral("SB_ToLeft"));
    ASSERT_NE(left, nullptr);
    ClickThroughWindow(left);
    ASSERT_FALSE(chooser->isVisible());
    ASSERT_EQ(plan.RailCount(), 3);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main, 60000)) << "the chooser hands the keyboard back";
    PressSpace(main);
    EXPECT_EQ(plan.RailCount(), 4) << "Space after a curve whose direction was chosen";
}

// The wheel over the part palette steps by the height of its first button: down for a turn towards the
// user, up for one away; with the direction chooser open the turn closes it and still scrolls.
// While the in-place text box is open the palette rests: a click on a part lays nothing under the box;
// once the text is taken (or dropped) the palette lays parts again.
TEST_F(TPaletteClicksTest, ThePaletteRestsWhileTheTextBoxIsOpen)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    SelectH0Library();
    TRailway &plan = main.Railway();
    QToolButton *straight = PaletteButton(main, QStringLiteral("Straight"));
    ASSERT_NE(straight, nullptr) << "the H0 library is current";
    main.Action(QStringLiteral("AddText1"))->trigger();
    QApplication::processEvents();
    QTest::mouseClick(main.PaintBox(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    QApplication::processEvents();
    ASSERT_TRUE(main.PlanEditor().State.TextEditing) << "the box is open";
    ClickThroughWindow(straight);
    EXPECT_EQ(plan.RailCount(), 0) << "nothing laid under the open box";
    EXPECT_TRUE(main.PlanEditor().State.TextEditing);
    QTest::keyClick(main.windowHandle(), Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_FALSE(main.PlanEditor().State.TextEditing);
    ClickThroughWindow(straight);
    EXPECT_EQ(plan.RailCount(), 1) << "the palette lays parts again";
}

TEST_F(TPaletteClicksTest, TheWheelOverThePaletteClosesTheChooserAndStepsByAButton)
{
    TForm_Main &main = StartProgram(QSize(1000, 500));
    SelectH0Library();
    TLibraryPanel &panel = *main.LibraryPanel();
    auto *scroller = panel.findChild<QScrollArea *>(QStringLiteral("PageScroller"));
    ASSERT_NE(scroller, nullptr);
    QScrollBar *bar = scroller->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the palette is longer than its panel";
    const int step = panel.AreaButtons().front()->height();
    ASSERT_GT(step, 20) << "a step that is not the scroll area's own";
    QToolButton *curve = PaletteButton(main, QStringLiteral("Curve R1 30"));
    ASSERT_NE(curve, nullptr);
    TForm_ChoiceDir *chooser = main.InsertWiring()->ChoiceDir();

    // A turn of the wheel over the middle of the palette, given to the main window as the window system
    // gives it (an open pop-up then receives it).
    const auto wheel = [&](int delta) {
        QWidget *over = scroller->viewport();
        const QPointF at = over->mapTo(&main, QPointF(over->rect().center()));
        QWheelEvent turn(at, main.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&turn); // a window system's turn goes on to the parents
        qApp->notify(main.windowHandle(), &turn);
        QApplication::processEvents();
    };
    const struct {
        const char *Name;
        bool ChooserOpen;
        int Delta;
    } cases[] = {
        {"down with the chooser open", true, -120},
        {"down", false, -120},
        {"a turn of 0 counts as down", false, 0},
        {"up with the chooser open", true, 120},
        {"up", false, 120},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.ChooserOpen) {
            ClickThroughWindow(curve);
            ASSERT_TRUE(chooser->isVisible());
        }
        const int before = bar->value();
        wheel(c.Delta);
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_EQ(bar->value() - before, (c.Delta <= 0 ? step : -step));
    }
    EXPECT_EQ(main.Railway().RailCount(), 0) << "a chooser closed by the wheel lays nothing";
}

// While the plan view runs a mode of its own, the part buttons are disabled with the tool bar: a click on
// one lays nothing, and the end of the mode gives both back.
TEST_F(TPaletteClicksTest, APaletteClickDuringAModeLaysNothing)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    SelectH0Library();
    TRailway &plan = main.Railway();
    QToolButton *straight = PaletteButton(main, QStringLiteral("Straight"));
    QToolButton *flexible = PaletteButton(main, QStringLiteral("Flexible track"));
    ASSERT_TRUE(straight && flexible) << "the H0 library is current";
    QWidget *buttons = main.LibraryPanel()->PaletteArea();
    auto *fileButtons = main.findChild<QWidget *>(QStringLiteral("PSB_File"));
    ASSERT_NE(fileButtons, nullptr);
    const struct {
        const char *Name;
        std::function<void()> Start;
    } cases[] = {
        {"drawing a baseboard outline", [&main] { main.Action(QStringLiteral("Baseboard1_dntr_"))->trigger(); }},
        {"drawing a flexible piece", [&] { ClickPart(main, flexible); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Start();
        const int32_t pieces = plan.RailCount();
        EXPECT_FALSE(buttons->isEnabled());
        EXPECT_FALSE(straight->isEnabled());
        EXPECT_FALSE(fileButtons->isEnabled());
        ClickPart(main, straight);
        EXPECT_EQ(plan.RailCount(), pieces) << "the click laid nothing";
        QTest::keyClick(main.windowHandle(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(straight->isEnabled());
        EXPECT_TRUE(fileButtons->isEnabled());
    }
    const int32_t before = plan.RailCount();
    ClickPart(main, straight);
    EXPECT_EQ(plan.RailCount(), before + 1) << "after the modes a click lays the straight";
}
