/*
 * Tests the helpers that act on live widgets: window placement, preparing forms, combo lists,
 * menus, the saved panel width and the font of all forms. Placement tests compare the frame of a
 * real window with the box arithmetic. The turntable menu is driven by triggering its actions,
 * which ask a fake prompter for a number and report the chosen part to a fake inserter. The panel
 * width is saved in a temporary data folder set through the environment.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/system_routines.h"
#include "foundation/ui/library_menus.h"
#include "foundation/ui/system_windows.h"
#include "foundation/ui/window_placement.h"
#include "tests/platform/scoped_env.h"

namespace WindowUiTest {

// Records each request as a pair of part index and position count, in the order of the triggers.
class TMenuInserter : public TTurntableInserter {
public:
    void InsertTurntable(int partIndex, int positionCount) override { Inserted.push_back({partIndex, positionCount}); }
    std::vector<std::pair<int, int>> Inserted;
};

class TMenuPrompter : public TTurntablePrompter {
public:
    // Gives whatever Answer holds at that moment, so a test sets it before triggering an action.
    // It is always an answer, never a cancelled dialog.
    std::optional<QString> InputQuery(const QString &, const QString &) override { return Answer; }
    void ShowError(const QString &message) override { Errors << message; }
    QString Answer;
    QStringList Errors;
};

} // namespace WindowUiTest

TEST(WindowUi, ResetMainWindowPlacementTakesTwoThirdsCentred)
{
    QWidget window;
    // Starting maximized shows that the reset also returns the window to its normal state.
    window.setWindowState(Qt::WindowMaximized);
    ResetMainWindowPlacement(window);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const TWindowBox box = DefaultMainWindowBox(screen.width(), screen.height());
    EXPECT_EQ(window.windowState(), Qt::WindowNoState);
    // The box is the outer frame.
    const QRect frame = window.frameGeometry();
    EXPECT_EQ(frame.width(), box.Width);
    EXPECT_EQ(frame.height(), box.Height);
    // Where the platform does not let a program place its windows, only the size can be checked.
    if (WindowPositioningAllowed()) {
        EXPECT_EQ(frame.left(), screen.left() + box.Left);
        EXPECT_EQ(frame.top(), screen.top() + box.Top);
    }
}

TEST(WindowUi, FitWindowToWorkAreaOnlyInTheNormalStateUnlessForced)
{
    QWidget window;
    window.move(100, 100);
    window.resize(3000, 400);
    FitWindowToWorkArea(window, TWindowBox{0, 0, 1920, 1080}, false);
    // QRect::right() is the last column inside the rectangle, one less than the edge, hence the +
    // 1. The left edge stays at 100 and the width is cut.
    EXPECT_EQ(window.frameGeometry().right() + 1, 1920);
    EXPECT_EQ(window.frameGeometry().left(), 100);

    window.resize(3000, 400);
    window.setWindowState(Qt::WindowMinimized);
    FitWindowToWorkArea(window, TWindowBox{0, 0, 1920, 1080}, false);
    // A minimized window keeps its 3000 pixels until the call is forced.
    EXPECT_EQ(window.width(), 3000);
    FitWindowToWorkArea(window, TWindowBox{0, 0, 1920, 1080}, true);
    EXPECT_EQ(window.frameGeometry().right() + 1, 1920);
}

TEST(WindowUi, PrepareFormOnceShowsEachFormOnce)
{
    int shows = 0;
    class TCountingForm : public QWidget {
    public:
        explicit TCountingForm(int &count) : Count(count) {}
        void showEvent(QShowEvent *) override { ++Count; }
        int &Count;
    };
    TCountingForm form(shows);
    // The prepared names last for the whole run: a fresh name for every repetition of the test.
    static int runs = 0;
    form.setObjectName(QStringLiteral("Form_PrepareOnceTest%1").arg(++runs));
    // The form is shown and hidden again at once: one show event, but not visible afterwards. The
    // second call finds the name already prepared and does nothing.
    PrepareFormOnce(form);
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(form.isVisible());
    PrepareFormOnce(form);
    EXPECT_EQ(shows, 1);
}

TEST(WindowUi, FitComboItemHeightOnlyForDenseScreensAndPlainLists)
{
    QComboBox list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b")});
    QAbstractItemDelegate *before = list.itemDelegate();
    FitComboItemHeight(list, 40, 96);
    // At 96 the list keeps its delegate; at 144 it gets a new one with rows at least 40 high. An
    // editable list keeps its own at both.
    EXPECT_EQ(list.itemDelegate(), before);

    FitComboItemHeight(list, 40, 144);
    ASSERT_NE(list.itemDelegate(), before);
    QStyleOptionViewItem option;
    EXPECT_GE(list.itemDelegate()->sizeHint(option, list.model()->index(0, 0)).height(), 40);

    QComboBox editable;
    editable.setEditable(true);
    QAbstractItemDelegate *editableBefore = editable.itemDelegate();
    FitComboItemHeight(editable, 40, 144);
    EXPECT_EQ(editable.itemDelegate(), editableBefore);
}

TEST(WindowUi, MenusAndSeparators)
{
    QMenu menu;
    QAction *first = menu.addAction(QStringLiteral("First"));
    first->setObjectName(QStringLiteral("Item1"));
    QAction *second = menu.addAction(QStringLiteral("Second"));
    second->setObjectName(QStringLiteral("Item2"));
    QMenu *sub = menu.addMenu(QStringLiteral("Sub"));
    sub->addAction(QStringLiteral("Deep"))->setObjectName(QStringLiteral("Deep1"));
    EXPECT_EQ(FindMenuItem(QStringLiteral("Item2"), menu), second);
    // The search respects case, unlike the component paths, and looks only at the menu's own
    // items: Deep1 in the sub-menu is not found.
    EXPECT_EQ(FindMenuItem(QStringLiteral("item2"), menu), nullptr);
    EXPECT_EQ(FindMenuItem(QStringLiteral("Deep1"), menu), nullptr);

    QAction *separator = NewMenuSeparator(&menu);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(separator->text(), QStringLiteral("-"));
}

TEST(WindowUi, MoveObjectLibsItemLast)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Märklin C"));
    QAction *objects = menu.addAction(QStringLiteral("* (12)"));
    menu.addAction(QStringLiteral("Roco Line"));
    // An item whose text starts with a star is moved to the end behind a new separator, and the
    // star is replaced by a word. In the second menu the star comes last, so nothing changes.
    MoveObjectLibsItemLast(menu);
    const QList<QAction *> items = menu.actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3], objects);
    EXPECT_EQ(objects->text(), QStringLiteral("Обекти (12)"));

    QMenu plain;
    plain.addAction(QStringLiteral("A *"));
    MoveObjectLibsItemLast(plain);
    EXPECT_EQ(plain.actions().size(), 1);
}

TEST(WindowUi, TurntableMenuInsertsTheChosenPart)
{
    WindowUiTest::TMenuInserter inserter;
    WindowUiTest::TMenuPrompter prompter;
    QMenu menu;
    menu.addAction(QStringLiteral("old"));
    // The old item is removed and the counts are sorted. The 24 becomes the default item although
    // it is not the smallest.
    BuildTurntableMenu(menu, {24, 12, 48}, 7, inserter, prompter);
    const QList<QAction *> items = menu.actions();
    // 12, 24, 48, separator, custom sub-menu.
    ASSERT_EQ(items.size(), 5);
    // An item carries its position count in HelpContext and the part index in Tag; in the custom
    // sub-menu Tag holds the input mode instead.
    EXPECT_EQ(items[0]->property("HelpContext").toInt(), 12);
    EXPECT_EQ(menu.defaultAction(), items[1]);
    EXPECT_TRUE(items[1]->font().bold());
    EXPECT_EQ(items[1]->property("Tag").toInt(), 7);
    EXPECT_TRUE(items[3]->isSeparator());
    ASSERT_NE(items[4]->menu(), nullptr);
    EXPECT_EQ(items[4]->text(), QStringLiteral("По избор"));

    items[2]->trigger();
    ASSERT_EQ(inserter.Inserted.size(), 1u);
    EXPECT_EQ(inserter.Inserted[0], std::make_pair(7, 48));

    const QList<QAction *> custom = items[4]->menu()->actions();
    ASSERT_EQ(custom.size(), 2);
    EXPECT_EQ(custom[0]->text(), QStringLiteral("Позиции..."));
    EXPECT_EQ(custom[1]->property("Tag").toInt(), TurntableModeAngle);
    prompter.Answer = QStringLiteral("36");
    custom[0]->trigger();
    ASSERT_EQ(inserter.Inserted.size(), 2u);
    EXPECT_EQ(inserter.Inserted[1], std::make_pair(7, 36));
    // Here the answer is an angle: 360 / 15 gives 24 positions.
    prompter.Answer = QStringLiteral("15");
    custom[1]->trigger();
    ASSERT_EQ(inserter.Inserted.size(), 3u);
    EXPECT_EQ(inserter.Inserted[2], std::make_pair(7, 24));
    EXPECT_TRUE(prompter.Errors.isEmpty());
}

TEST(WindowUi, LeftPanelWidthAndFormsFont)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    PlatformTest::TScopedEnv env;
    env.Set("KAVROPLAN_DATA_DIR", data.path().toUtf8());
    QWidget panel;
    panel.resize(300, 100);
    SaveLeftPanelWidth(panel, 200);
    panel.resize(200, 100);
    RestoreLeftPanelWidth(panel, 150);
    EXPECT_EQ(panel.width(), 300);
    panel.resize(200, 100);
    // A width equal to the default of 200 is not kept, and the 300 saved before is dropped too.
    // The restore then falls back to its own second argument, 150.
    SaveLeftPanelWidth(panel, 200);
    panel.resize(100, 100);
    RestoreLeftPanelWidth(panel, 150);
    EXPECT_EQ(panel.width(), 150);

    QWidget form, dataModule;
    // A top-level widget with this name is passed over when the font is set, so it keeps the
    // family read below.
    dataModule.setObjectName(QStringLiteral("DMS"));
    const QString moduleFamily = dataModule.font().family();
    SetFormsFont(QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(form.font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(dataModule.font().family(), moduleFamily);
}
