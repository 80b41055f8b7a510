/** @file command_keys_session_test.cpp Every key of the command table, pressed on the X server's keyboard
 *  (keypad keys included), runs its command: where the command changes what the plan view shows, the
 *  picture its key leaves is the one its menu item leaves, so the command also repaints the plan view itself
 *  rather than leaving it to whatever repaints the window next (a closing menu does). The zoom keys rest while
 *  the zoom is locked, and keypad keys typed into a number box of the window type into it. */
#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "mainwindow/ui/command_table.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/print_preview_controller.h"
#include "tests/mainwindow/gl/x_keyboard.h"
#include "tests/mainwindow/session_fixture.h"

namespace CommandKeysSessionTest {

using namespace CommandsTest;

// The commands with a key that leave the plan view's picture as it was, and why: their rows only check that
// the key asks the item to run (held back, so that no dialog opens). Every other command with a key is a row
// that compares pictures.
const std::map<QString, const char *> LeftOut = {
    {QStringLiteral("Save1"), "saves the plan"},
    {QStringLiteral("Export1"), "opens the export dialog"},
    {QStringLiteral("Print1_dntr_"), "opens the print dialog"},
    {QStringLiteral("EditCopy"), "puts the selection on the clipboard"},
    {QStringLiteral("Rotate1"), "opens the rotation dialog"},
    {QStringLiteral("AddText1"), "arms the text tool: only the cursor and the status text change"},
    {QStringLiteral("Properties1_dntr_"), "opens the properties of the selected figures"},
    {QStringLiteral("Documentation1"), "opens the help pages"},
};

// Pixels two pictures of the same plan may differ by; the smallest change a row makes (the active free
// end's marker moving) is about a thousand.
constexpr qsizetype Tolerance = 16;

/** What the screen shows of the plan view: the window's picture as last painted, not a fresh paint (which
 *  would show the plan as it is whether or not anything repainted it). Read from the window's own picture
 *  rather than from the screen, where windows of other programs on the shared display may lie over it. */
QImage Shown(TForm_Main &main)
{
    const QWidget *view = main.PaintBox();
    const auto *picture = dynamic_cast<const QImage *>(main.backingStore()->paintDevice());
    if (!picture)
        return QImage();
    const qreal ratio = picture->devicePixelRatio();
    const QRect area(view->mapTo(&main, QPoint(0, 0)) * ratio, view->size() * ratio);
    return picture->copy(area).convertToFormat(QImage::Format_RGB32);
}

/** How many pixels differ between two pictures; every pixel when their sizes differ. */
qsizetype DifferingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return std::max(qsizetype(a.width()) * a.height(), qsizetype(b.width()) * b.height());
    qsizetype count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += lineA[x] != lineB[x] ? 1 : 0;
    }
    return count;
}

/** Holds back the shortcut events an action gets, counting them: the key asked the action to run. */
class TShortcutCatch : public QObject {
public:
    explicit TShortcutCatch(QAction &action) : Action(action) { Action.installEventFilter(this); }
    ~TShortcutCatch() override { Action.removeEventFilter(this); }
    int Caught = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &Action || event->type() != QEvent::Shortcut)
            return false;
        ++Caught;
        return true;
    }

private:
    QAction &Action;
};

class TCommandKeysSessionTest : public TProgramSessionTest {
protected:
    /** The plan view's pixel of a plan point. */
    static QPoint PixelOf(TForm_Main &main, double x, double y)
    {
        const TPoint p = main.View().PlanToScreen(x, y);
        return {p.X, p.Y};
    }
    /** Shows the plan every command starts from and lets the window paint it: a track section of three
     *  straights with its middle piece selected and a free end active, a single straight apart from it
     *  that the clipboard holds, a step to undo and one to redo, the view zoomed out one step from the
     *  default and the window's keys on the plan view. */
    static void ShowStartingPlan(TForm_Main &main)
    {
        TRailway &plan = main.Railway();
        plan.Clear();
        for (int i = 0; i < 3; ++i)
            plan.AddRail(RailwayTest::Straight(100 + i * 150, 150, 0, 150));
        plan.AddRail(RailwayTest::Straight(150, 350, 0, 200));
        plan.ReconnectAll(false);
        plan.PushUndo();
        plan.AddRail(RailwayTest::Straight(100, 500, 0, 400));
        plan.PushUndo();
        plan.Undo();
        plan.GetRail(3)->SetSelected(true);
        main.Wired().Commands->EditCommands().Copy();
        plan.DeselectAll();
        plan.GetRail(1)->SetSelected(true);
        plan.SetCurrentFreePointIndex(0);
        main.ResetView();
        main.ZoomOut1Click();
        main.PaintBox()->PlanChanged();
        main.UpdateEditCommands();
        main.PaintBox()->setFocus();
        QApplication::processEvents();
    }
    /** Presses a command's key on the keyboard and runs its item, each time from the start `prepare` shows:
     *  the item changes the plan view's picture, and the key leaves the picture the item leaves. */
    static void ExpectKeyDrawsWhatItemDraws(TForm_Main &main, const TCommand &command, QAction &item,
                                            const std::function<void()> &prepare,
                                            const std::function<void()> &runItem)
    {
        // What its key leaves on the screen once the events the command posted have run.
        QImage start;
        bool enabled = false;
        ASSERT_TRUE(XKeyboard::PressOnKeyboard(main, main.PaintBox(), command.Keys, [&] {
            prepare();
            start = Shown(main);
            enabled = item.isEnabled();
        })) << KeptKeyboard;
        ASSERT_TRUE(enabled) << "the start enables it";
        const QImage byKey = Shown(main);

        prepare();
        runItem();
        const QImage byItem = Shown(main);

        EXPECT_GT(DifferingPixels(start, byItem), Tolerance)
            << "the command leaves the starting plan's look as it was: if it never changes the plan view, it "
               "goes into LeftOut with its reason";
        EXPECT_LE(DifferingPixels(byKey, byItem), Tolerance) << "its key leaves another picture than its item";
    }
    static constexpr const char *KeptKeyboard = "other programs on the display kept the keyboard";
};

TEST_F(TCommandKeysSessionTest, EachKeyDrawsWhatItsMenuDraws)
{
    if (const QString missing = XKeyboard::MissingKeyboard(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    TForm_Main &main = StartProgram(QSize(1280, 900));
    // The repeat command lays again the piece laid last from the palette.
    SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
    QToolButton *straight = PaletteButton(main, QStringLiteral("Straight 188"));
    ASSERT_NE(straight, nullptr);
    QTest::mouseClick(straight, Qt::LeftButton);
    QApplication::processEvents();

    QMenu *viewMenu = main.Action(QStringLiteral("View1"))->menu();
    QAction *lock = main.Action(QStringLiteral("ZoomLock1"));
    ASSERT_TRUE(viewMenu && lock);
    for (const auto &[id, reason] : LeftOut) {
        const TCommand *command = FindCommand(id);
        EXPECT_TRUE(command && command->Keys.key() != Qt::Key_unknown) << id.toStdString() << " has no key";
    }
    const auto startingPlan = [&main] { ShowStartingPlan(main); };
    for (const TCommand &command : CommandTable()) {
        const QString id = QLatin1String(command.Id);
        if (command.Keys.key() == Qt::Key_unknown)
            continue;
        SCOPED_TRACE(id.toStdString());
        QAction *item = main.Action(id);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(command.Menu, nullptr) << "a command with a key is a menu item";
        QMenu *menu = main.Action(QLatin1String(command.Menu))->menu();
        ASSERT_FALSE(XKeyboard::XKeyName(command.Keys).isEmpty()) << "the test does not know how to press its key";

        if (LeftOut.count(id)) {
            // Only the key's road is looked at: an item the starting plan disables is enabled for its row.
            TShortcutCatch caught(*item);
            ASSERT_TRUE(XKeyboard::PressOnKeyboard(main, main.PaintBox(), command.Keys, [&] {
                ShowStartingPlan(main);
                item->setEnabled(true);
                caught.Caught = 0;
            })) << KeptKeyboard;
            EXPECT_EQ(caught.Caught, 1) << "its key does not ask its item to run";
            continue;
        }
        ExpectKeyDrawsWhatItemDraws(main, command, *item, startingPlan, [&] { ChooseFromMenu(menu, item); });
        if (HasFatalFailure())
            return;

        if (command.FollowsZoomLock) {
            // With the zoom locked its key rests (its menu item still zooms).
            ChooseFromMenu(viewMenu, lock);
            ASSERT_TRUE(lock->isChecked());
            QImage locked;
            ASSERT_TRUE(XKeyboard::PressOnKeyboard(main, main.PaintBox(), command.Keys, [&] {
                ShowStartingPlan(main);
                locked = Shown(main);
            })) << KeptKeyboard;
            EXPECT_LE(DifferingPixels(locked, Shown(main)), Tolerance) << "its key zooms while the zoom is locked";
            ChooseFromMenu(viewMenu, lock);
            ASSERT_FALSE(lock->isChecked());
        }
    }

    // The print-pages mode takes the menus away but keeps the zoom keys: each draws what its command draws.
    {
        ShowStartingPlan(main);
        TPrintPreviewController &pages = main.PrintPreview();
        pages.TogglePrintPagesMode();
        ASSERT_TRUE(pages.PrintPagesModeOn());
        const auto startingView = [&main] {
            main.ResetView();
            main.ZoomOut1Click();
            main.PaintBox()->PlanChanged();
            QApplication::processEvents();
        };
        int kept = 0;
        for (const TCommand &command : CommandTable()) {
            QAction *item = main.CommandAction(command);
            if (!item || item->shortcut().isEmpty())
                continue;
            SCOPED_TRACE(std::string("print pages: ") + command.Id);
            ++kept;
            ExpectKeyDrawsWhatItemDraws(main, command, *item, startingView, [item] {
                item->trigger();
                QApplication::processEvents();
            });
        }
        EXPECT_EQ(kept, 4) << "the mode keeps the four zoom keys";
        pages.TogglePrintPagesMode();
        ASSERT_FALSE(pages.PrintPagesModeOn());
    }

    // A number box of the window with the keys: the keypad keys type into it as its other keys do (its minus
    // is a sign, the box takes none of the others) and run no command. A corner of a baseboard picked with a
    // click shows in the control-point panel's X box.
    SCOPED_TRACE("the control-point panel's X box has the keys");
    TRailway &plan = main.Railway();
    plan.Clear();
    QLineEdit *boxX = PickBaseboardCorner(main);
    ASSERT_TRUE(boxX && boxX->isVisible());
    const QString corner = boxX->text();
    const QImage view = Shown(main);
    const struct {
        Qt::Key Key;
        QString Text; ///< the box's text after the key, typed before its text
    } typed[] = {{Qt::Key_Minus, QLatin1Char('-') + corner}, {Qt::Key_Plus, corner}, {Qt::Key_Slash, corner},
                 {Qt::Key_Asterisk, corner}};
    for (const auto &c : typed) {
        SCOPED_TRACE(QKeySequence(Qt::KeypadModifier | c.Key).toString().toStdString());
        ASSERT_TRUE(XKeyboard::PressOnKeyboard(main, boxX, Qt::KeypadModifier | c.Key, [&] {
            boxX->setText(corner);
            boxX->setCursorPosition(0);
        })) << KeptKeyboard;
        EXPECT_EQ(boxX->text(), c.Text);
        EXPECT_LE(DifferingPixels(view, Shown(main)), Tolerance) << "the key typed into the box zoomed the plan";
    }
}

} // namespace CommandKeysSessionTest
