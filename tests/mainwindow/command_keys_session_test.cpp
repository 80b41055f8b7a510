// Every command of the command table that has a key and changes what the plan view shows puts the same
// picture on the screen whether its key or its menu item ran it: the command repaints the plan view
// itself, rather than leaving it to whatever repaints the window next (a closing menu does).
#include <algorithm>
#include <map>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "session_fixture.h"
#include "layout/railway.h"
#include "mainwindow/ui/command_table.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"

namespace CommandKeysSessionTest {

using namespace CommandsTest;

// The commands with a key that leave the plan view's picture as it was, and why. Every other command with
// a key is a row of the test.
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
 *  would show the plan as it is whether or not anything repainted it). */
QImage Shown(TForm_Main &main)
{
    const QWidget *view = main.PaintBox();
    const QPoint at = view->mapTo(&main, QPoint(0, 0));
    return main.screen()
        ->grabWindow(main.winId(), at.x(), at.y(), view->width(), view->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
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

class TCommandKeysSessionTest : public TProgramSessionTest {
protected:
    /** Shows the plan every command starts from and lets the window paint it: a track section of three
     *  straights with its middle piece selected and a free end active, a single straight apart from it
     *  that the clipboard holds, a step to undo and one to redo, the view zoomed out one step from the
     *  default and the keyboard on the plan view. */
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
        main.activateWindow();
        main.PaintBox()->setFocus();
        QApplication::processEvents();
    }
};

TEST_F(TCommandKeysSessionTest, EachKeyDrawsWhatItsMenuDraws)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    // The repeat command lays again the piece laid last from the palette.
    SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
    QToolButton *straight = PaletteButton(main, QStringLiteral("Straight 188"));
    ASSERT_NE(straight, nullptr);
    QTest::mouseClick(straight, Qt::LeftButton);
    QApplication::processEvents();

    for (const auto &[id, reason] : LeftOut) {
        const TCommand *command = FindCommand(id);
        EXPECT_TRUE(command && command->Keys.key() != Qt::Key_unknown) << id.toStdString() << " has no key";
    }
    for (const TCommand &command : CommandTable()) {
        const QString id = QLatin1String(command.Id);
        if (command.Keys.key() == Qt::Key_unknown || LeftOut.count(id))
            continue;
        SCOPED_TRACE(id.toStdString());
        QAction *item = main.Action(id);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(command.Menu, nullptr) << "a command with a key is a menu item";
        QMenu *menu = main.Action(QLatin1String(command.Menu))->menu();

        ShowStartingPlan(main);
        const QImage start = Shown(main);
        ASSERT_TRUE(item->isEnabled()) << "the starting plan enables it";
        // What its key leaves on the screen once the events the command posted have run.
        TypeIn(main, command.Keys.key(), command.Keys.keyboardModifiers());
        const QImage byKey = Shown(main);

        ShowStartingPlan(main);
        ChooseFromMenu(menu, item);
        const QImage byMenu = Shown(main);

        EXPECT_GT(DifferingPixels(start, byMenu), Tolerance)
            << "the command leaves the starting plan's look as it was: if it never changes the plan view, it "
               "goes into LeftOut with its reason";
        EXPECT_LE(DifferingPixels(byKey, byMenu), Tolerance) << "its key leaves another picture than its menu";
    }
}

} // namespace CommandKeysSessionTest
