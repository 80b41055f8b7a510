// The menus of the train-running mode and of editing do the same whatever the other mode's menus did before:
// every enabled item of one mode's menus, chosen as a user chooses it, has the outcome it has when that mode
// is entered fresh (the boxes it shows, the windows it opens, the page it writes, its check mark, the mode it
// leaves the window in), and no enabled item shows an empty submenu.
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "session_fixture.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/extension_modules.h"
#include "mainwindow/ui/main_window.h"
#include "platform/config.h"
#include "platform/paths.h"
#include "simulation/rolling_stock_libraries.h"
#include "simulation/train_running.h"
#include "tests/test_support.h"
#include "track/straight_rail.h"

namespace ModeMenusSessionTest {

using namespace CommandsTest;

/** Records the pages and addresses the program hands to the desktop. */
class TOpenedPages : public TShellService {
public:
    bool OpenUrl(const QUrl &url) override
    {
        Opened.push_back(url);
        return true;
    }
    std::vector<QUrl> Opened;
};

/** What choosing one item of the menus did, as the user meets it. */
struct TItemOutcome {
    QString Item;            ///< the path of menu names down to the item
    QString Caption;         ///< the item's caption when chosen, "(absent)" when the menus do not show it
    bool Enabled = false;
    bool Checked = false;    ///< the check mark after the choice
    QStringList Boxes;       ///< the message boxes shown, as type and text
    QStringList Modal;       ///< the modal windows that came up, by component name
    QStringList Pages;       ///< the files and addresses handed to the desktop, a file with its text
    QStringList Windows;     ///< the other windows showing afterwards
    bool TrainMode = false;
    bool MenusTaken = false; ///< the menu bar gave way to a mode's message (Esc gives it back)
    QString Title;           ///< the main window's caption afterwards
    bool operator==(const TItemOutcome &) const = default;
};

void PrintTo(const TItemOutcome &o, std::ostream *out)
{
    *out << o.Item.toStdString() << " \"" << o.Caption.toStdString() << "\" enabled " << o.Enabled << " checked "
         << o.Checked << " mode " << o.TrainMode << " menus taken " << o.MenusTaken
         << "\n  boxes: " << o.Boxes.join(QStringLiteral(" | ")).toStdString()
         << "\n  modal: " << o.Modal.join(QLatin1Char(' ')).toStdString()
         << "\n  pages: " << o.Pages.join(QStringLiteral(" | ")).left(400).toStdString()
         << "\n  windows: " << o.Windows.join(QLatin1Char(' ')).toStdString() << "\n  title: " << o.Title.toStdString();
}

// An item by the name the window gives it, or by its caption when it has none (a submenu's made items).
QString NameOf(const QAction *item)
{
    return item->objectName().isEmpty() ? QString(item->text()).remove(QLatin1Char('&')) : item->objectName();
}

// Opens a menu as a user does: it pops up, and what it builds as it shows is built.
void ShowMenu(QMenu *menu)
{
    menu->popup(QPoint(10, 10));
    QApplication::processEvents();
}

void CloseMenus()
{
    for (int i = 0; i < 10 && QApplication::activePopupWidget(); ++i) {
        QApplication::activePopupWidget()->close();
        QApplication::processEvents();
    }
}

QList<QAction *> ShownItems(const QMenu *menu)
{
    QList<QAction *> shown;
    for (QAction *item : menu->actions())
        if (item->isVisible() && !item->isSeparator())
            shown.append(item);
    return shown;
}

QList<QAction *> TopMenus(TForm_Main &main)
{
    QList<QAction *> menus;
    for (QAction *item : main.menuBar()->actions())
        if (item->isVisible() && item->menu())
            menus.append(item);
    return menus;
}

/** The items of the menus as a user finds them by opening every menu and submenu. */
struct TMenuWalk {
    std::vector<QStringList> Items; ///< every item without a submenu, as its path of names
    QStringList EmptySubmenus;      ///< enabled items whose submenu showed nothing
};

void WalkMenu(QMenu *menu, const QStringList &path, TMenuWalk &walk)
{
    ShowMenu(menu);
    for (QAction *item : ShownItems(menu)) {
        const QStringList at = path + QStringList{NameOf(item)};
        if (QMenu *sub = item->menu()) {
            ShowMenu(sub);
            if (item->isEnabled() && ShownItems(sub).isEmpty())
                walk.EmptySubmenus.append(at.join(QLatin1Char('/')));
            WalkMenu(sub, at, walk);
        } else {
            walk.Items.push_back(at);
        }
    }
}

TMenuWalk WalkMenus(TForm_Main &main)
{
    TMenuWalk walk;
    for (QAction *top : TopMenus(main)) {
        WalkMenu(top->menu(), {NameOf(top)}, walk);
        CloseMenus();
    }
    return walk;
}

// Opens every top-level menu once and closes it again, as a user looking through them.
void LookThroughMenus(TForm_Main &main)
{
    for (QAction *top : TopMenus(main)) {
        OpenAndClose(top->menu());
        CloseMenus();
    }
}

// The items that end the mode or the program run after all others, in this order.
const QStringList RunLast = {QStringLiteral("ExtRTS_Close1"), QStringLiteral("Pyxo1_dntr_"), QStringLiteral("Exit1")};

std::vector<QStringList> InRunOrder(std::vector<QStringList> items)
{
    std::stable_sort(items.begin(), items.end(), [](const QStringList &a, const QStringList &b) {
        return RunLast.indexOf(a.last()) < RunLast.indexOf(b.last());
    });
    return items;
}

class TModeMenusTest : public TEnglishSessionTest {
protected:
    void SetUp() override
    {
        TEnglishSessionTest::SetUp();
        ShellBefore = SetShellService(&Pages);
        // No web address is set up: the web items say so instead of reaching out.
        const QString conf = ConfigFilePath();
        ConfBefore = QFile::exists(conf) ? KavroTest::ReadFileBytes(conf) : QByteArray();
        QFile::remove(conf);
        // The train-running module and its rolling stock as the user's own, so that the Extensions menu
        // offers the module and the mode finds vehicles and its button pictures.
        const QString program = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/ext/");
        for (const char *file : {"Pyxo.ext", "Pyxo/inv_dir.bmp", "Pyxo/nsp.bmp"})
            ASSERT_TRUE(InstallUserFile(program + QLatin1String(file), DataExtFolder() + QLatin1String(file)));
        ASSERT_TRUE(InstallUserFile(program + QStringLiteral("Pyxo/kavro_rolling_stock.rsl"),
                                    RollingStockFolder() + QStringLiteral("kavro_rolling_stock.rsl")));
    }
    void TearDown() override
    {
        ProgramRunMode().SetPower(false);
        ProgramRunMode().Leave();
        TEnglishSessionTest::TearDown();
        SetShellService(ShellBefore);
        const QString conf = ConfigFilePath();
        if (ConfBefore.isEmpty())
            QFile::remove(conf);
        else
            KavroTest::WriteFileBytes(conf, ConfBefore);
    }

    /** Starts the program anew in English with three straights of 400 mm laid, once the Extensions menu
     *  holds the modules. */
    TForm_Main &StartWithTrack()
    {
        // The mode the last session's items left on is left before that session goes.
        if (Program && ProgramRunMode().On())
            Program->MainWindow->TrainMode().LeaveTrainRunningMode();
        Program.reset();
        // Each session starts in English as a new user's does, the windows start-up makes with it.
        ResetTranslation();
        ResetLanguageChoice();
        SetLanguageProgramFolder(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Langdata/"));
        TForm_Main &main = StartInEnglish(QSize(1280, 800), DefaultStartupWindows());
        TExtensionModules &modules = ExtensionModules(main);
        modules.Pause = [](int) {};
        const QDeadlineTimer deadline(10000);
        while (modules.Loading() && !deadline.hasExpired()) {
            QApplication::processEvents();
            QThread::msleep(2);
        }
        EXPECT_FALSE(modules.Loading());
        TRailway &plan = main.Railway();
        TPlanEdit edit(plan);
        for (int i = 0; i < 3; ++i) {
            TJunctionPoint start;
            start.X = i * 400.0;
            plan.AddRail(std::make_unique<TStraightRail>(QStringLiteral("S"), QStringLiteral("1"),
                                                         KavroTest::H0TrackMetrics(1, 2.5f, 30, 2, 5), start, 400, false));
        }
        edit.Touch(TPlanPart::Pieces);
        edit.Commit(QStringLiteral("Lay"));
        plan.ReconnectAll(false);
        main.ResetView();
        QApplication::processEvents();
        return main;
    }
    /** Enters the train-running mode through its item of the Extensions menu. */
    void EnterThroughExtensions(TForm_Main &main)
    {
        ChooseFromMenu(ExtensionModules(main).ExtensionsMenu(), main.Action(QStringLiteral("Pyxo1_dntr_")));
        ASSERT_TRUE(ProgramRunMode().On());
    }
    /** Puts a covered goods van of the shipped stock on the middle straight, as the user does: the piece
     *  clicked, then the vehicle's button. */
    void PlaceVan(TForm_Main &main)
    {
        const TRail &piece = main.Railway().ReadRail(1);
        TJunctionPoint middle;
        piece.GetDataAt(0, middle, piece.RouteLength(0) / 2);
        const TPoint p = main.View().PlanToScreen(middle.X, middle.Y);
        LeftClickAt(main.PaintBox(), QPoint(p.X, p.Y));
        for (QToolButton *button : main.LibraryPanel()->PaletteButtons()) {
            const int tag = button->property("Tag").toInt();
            if (tag >= 0 && size_t(tag) < TrackLibraries().LibraryParts.size() &&
                TrackLibraries().LibraryParts[size_t(tag)]->PartNumber == QLatin1String("KV-G10")) {
                LeftClickAt(button, QPoint(button->width() / 2, button->height() / 2));
                break;
            }
        }
        ASSERT_EQ(main.TrainRunning().Stock.TrainCount(), 1);
    }

    /** Chooses the item at the end of the path as a user does, opening each menu on the way, and records
     *  what that did. Confirmations are cancelled; modal windows are closed as they come up. */
    TItemOutcome Choose(TForm_Main &main, const QStringList &path)
    {
        TItemOutcome outcome;
        outcome.Item = path.join(QLatin1Char('/'));
        QMenu *menu = nullptr;
        QAction *item = nullptr;
        for (qsizetype level = 0; level < path.size(); ++level) {
            const QList<QAction *> items = menu ? ShownItems(menu) : TopMenus(main);
            const auto found = std::find_if(items.begin(), items.end(),
                                            [&](QAction *a) { return NameOf(a) == path[level]; });
            item = found == items.end() ? nullptr : *found;
            if (!item || level + 1 == path.size())
                break;
            menu = item->menu();
            if (!menu) {
                item = nullptr;
                break;
            }
            ShowMenu(menu);
        }
        if (!item || !menu) {
            CloseMenus();
            outcome.Caption = QStringLiteral("(absent)");
            return outcome;
        }
        outcome.Caption = QString(item->text()).remove(QLatin1Char('&'));
        outcome.Enabled = item->isEnabled();
        Box.Shown.clear();
        Pages.Opened.clear();
        if (outcome.Enabled) {
            QTimer closer;
            closer.setInterval(5);
            QObject::connect(&closer, &QTimer::timeout, [&outcome] {
                QWidget *modal = QApplication::activeModalWidget();
                if (!modal)
                    return;
                outcome.Modal.append(modal->objectName());
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            });
            closer.start();
            menu->setActiveAction(item);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &press);
            QApplication::processEvents();
            closer.stop();
        }
        CloseMenus();
        outcome.Checked = item->isChecked();
        for (const TMessageRequest &box : Box.Shown)
            outcome.Boxes.append(QString::number(int(box.Type)) + QLatin1Char(' ') + box.Message);
        for (const QUrl &url : Pages.Opened) {
            if (!url.isLocalFile()) {
                outcome.Pages.append(url.toString());
                continue;
            }
            QFile file(url.toLocalFile());
            outcome.Pages.append(QFileInfo(file).fileName() + QLatin1Char('\n') +
                                 (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString()));
        }
        // The splash screen goes on its own clock.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window != &main && window->isVisible() && !qobject_cast<QMenu *>(window) &&
                window->objectName() != QLatin1String("Form_Splash"))
                outcome.Windows.append(window->objectName());
        outcome.Windows.sort();
        outcome.TrainMode = ProgramRunMode().On();
        outcome.Title = main.windowTitle();
        // An item that starts drawing on the plan takes the menus away until Esc, as the user's Esc ends it.
        const QAction *message = main.findChild<QAction *>(QStringLiteral("MsgMenuItem_dntr_"));
        for (int i = 0; i < 3 && message && message->isVisible(); ++i) {
            outcome.MenusTaken = true;
            main.activateWindow();
            main.PaintBox()->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(main.windowHandle(), Qt::Key_Escape);
            QApplication::processEvents();
        }
        return outcome;
    }
    /** Chooses every item in turn, those that end the mode or the program last. */
    std::vector<TItemOutcome> ChooseEach(TForm_Main &main, const std::vector<QStringList> &items)
    {
        const int answer = Box.DefaultAnswer;
        Box.DefaultAnswer = mrCancel;
        std::vector<TItemOutcome> outcomes;
        for (const QStringList &path : InRunOrder(items))
            outcomes.push_back(Choose(main, path));
        Box.DefaultAnswer = answer;
        return outcomes;
    }

    TOpenedPages Pages;
    TShellService *ShellBefore = nullptr;
    QByteArray ConfBefore;
};

// Compares the outcomes of two sessions item by item.
void ExpectSameOutcomes(const std::vector<TItemOutcome> &fresh, const std::vector<TItemOutcome> &after)
{
    ASSERT_EQ(fresh.size(), after.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(fresh[i].Item.toStdString());
        EXPECT_EQ(after[i], fresh[i]);
    }
}

// The mode's menus, entered fresh and entered after every menu of editing was opened once: each item does
// what it does fresh, Parts list included, whichever kind of parts list the settings choose.
TEST_F(TModeMenusTest, TheModesMenusDoTheSameAfterTheEditingMenusWereOpened)
{
    struct Case {
        const char *What;
        int32_t PartsListContents; ///< 0: the editing item opens a submenu of kinds; else it names its kind
    };
    const Case cases[] = {{"the kinds asked for", 0}, {"a kind chosen in the settings", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<TItemOutcome> outcomes[2];
        std::vector<QStringList> items;
        for (const bool lookedFirst : {false, true}) {
            SCOPED_TRACE(lookedFirst ? "the editing menus opened first" : "entered fresh");
            TForm_Main &main = StartWithTrack();
            Settings.PartsListContents = c.PartsListContents;
            if (lookedFirst)
                LookThroughMenus(main);
            EnterThroughExtensions(main);
            PlaceVan(main);
            const TMenuWalk walk = WalkMenus(main);
            EXPECT_EQ(walk.EmptySubmenus, QStringList());
            if (!lookedFirst)
                items = walk.Items;
            outcomes[lookedFirst] = ChooseEach(main, items);
        }
        ExpectSameOutcomes(outcomes[0], outcomes[1]);
        // Fresh, the mode's parts list lists the rolling stock.
        const auto list = std::find_if(outcomes[0].begin(), outcomes[0].end(), [](const TItemOutcome &o) {
            return o.Item == QLatin1String("File1/PartsList1_dntr_");
        });
        ASSERT_NE(list, outcomes[0].end());
        EXPECT_TRUE(!list->Pages.isEmpty() && list->Pages.front().startsWith(QLatin1String("rslist.html\n")));
    }
}

// Back in editing after the mode: the editing menus do what they do after a visit to the mode in which no
// menu was opened. The parts list was to be grouped by layers before the visit; the mode's plain item keeps
// no kinds, so the grouping is the settings' again either way.
TEST_F(TModeMenusTest, TheEditingMenusDoTheSameAfterTheModesMenusWereOpened)
{
    std::vector<TItemOutcome> outcomes[2];
    std::vector<QStringList> items;
    for (const bool lookedFirst : {false, true}) {
        SCOPED_TRACE(lookedFirst ? "the mode's menus opened first" : "left fresh");
        TForm_Main &main = StartWithTrack();
        const TItemOutcome grouped =
            Choose(main, {QStringLiteral("File1"), QStringLiteral("PartsList1_dntr_"), QStringLiteral("PartsListGroupByLayers1")});
        ASSERT_TRUE(grouped.Enabled);
        EXPECT_NE(grouped.Checked, Settings.PartsListGroupByLayers);
        EnterThroughExtensions(main);
        if (lookedFirst)
            LookThroughMenus(main);
        QToolButton *close = main.findChild<QToolButton *>(QStringLiteral("SB_CloseExtension"));
        ASSERT_NE(close, nullptr);
        close->click();
        QApplication::processEvents();
        ASSERT_FALSE(ProgramRunMode().On());
        const TMenuWalk walk = WalkMenus(main);
        EXPECT_EQ(walk.EmptySubmenus, QStringList());
        if (!lookedFirst)
            items = walk.Items;
        outcomes[lookedFirst] = ChooseEach(main, items);
    }
    ExpectSameOutcomes(outcomes[0], outcomes[1]);
}

} // namespace ModeMenusSessionTest
