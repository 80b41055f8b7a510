// The main window's command table against the window made from it, the English language file and the
// shipped extension modules: every command is reachable, named and ruled, and every name those files
// address is a command or a control of the window.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QToolButton>

#include "editing/context_menu.h"
#include "session_fixture.h"
#include "mainwindow/ui/command_table.h"
#include "mainwindow/ui/extension_modules.h"
#include "simulation/module_file.h"

namespace CommandTableTest {

using namespace CommandsTest;

QStringList ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
}

// The language file's component names of the main window itself ("Form_Main.<name>.<property>").
QHash<QString, QString> MainWindowTexts(const QStringList &lines)
{
    QHash<QString, QString> texts;
    static const QRegularExpression line(QStringLiteral("^Form_Main\\.([A-Za-z0-9_]+)\\.(Caption|Hint)=(.*)$"));
    for (const QString &text : lines)
        if (const QRegularExpressionMatch m = line.match(text); m.hasMatch())
            texts.insert(m.captured(1) + QLatin1Char('.') + m.captured(2), m.captured(3));
    return texts;
}

bool NeverTranslated(const char *name)
{
    return QLatin1String(name).contains(QLatin1String("_dntr_"));
}

class TCommandTableTest : public TProgramSessionTest {};

TEST_F(TCommandTableTest, EveryCommandHasARuleAPlaceAndAnEnglishText)
{
    TForm_Main &main = StartProgram();
    const QHash<QString, QString> english =
        MainWindowTexts(ReadLines(QStringLiteral(KAVRO_SOURCE_DIR) + QStringLiteral("/data/Langdata/langdata.EN")));
    ASSERT_FALSE(english.isEmpty());
    for (const TCommand &command : CommandTable()) {
        const QString id = QLatin1String(command.Id);
        SCOPED_TRACE(id.toStdString());
        EXPECT_NE(command.Enabled.Scope, TEnabledRule::Unset) << "no enabled rule";
        EXPECT_EQ(FindCommand(id), &command) << "the id is taken by an earlier entry";
        if (command.Kind != TCommandKind::Button) {
            QAction *action = main.Action(id);
            ASSERT_NE(action, nullptr);
            if (command.Menu) {
                const QAction *menu = main.Action(QLatin1String(command.Menu));
                ASSERT_NE(menu, nullptr) << "its menu is no command";
                ASSERT_NE(menu->menu(), nullptr);
                EXPECT_TRUE(menu->menu()->actions().contains(action)) << "not in its menu";
            } else {
                EXPECT_TRUE(command.Kind == TCommandKind::Menu || command.Button.Name) << "in no menu and on no button";
            }
            // The recent-files submenu is named by no language file: it keeps its English caption.
            if (!NeverTranslated(command.Id) && id != QLatin1String("Recent")) {
                EXPECT_EQ(english.value(id + QStringLiteral(".Caption")), QString::fromUtf8(command.Caption));
            }
        }
        if (command.Button.Name) {
            const QString name = QLatin1String(command.Button.Name);
            auto *button = main.findChild<QToolButton *>(name);
            ASSERT_NE(button, nullptr) << "its button is on no panel";
            EXPECT_EQ(FindCommand(name), &command) << "the button name is taken by an earlier entry";
            if (!NeverTranslated(command.Button.Name)) {
                EXPECT_EQ(english.value(name + QStringLiteral(".Hint")), QString::fromUtf8(command.Button.Hint));
            }
        }
    }
    for (const TToolPanel &panel : ToolPanelTable())
        for (const char *name : panel.Buttons)
            EXPECT_NE(FindCommand(QLatin1String(name)), nullptr) << panel.Name << " names no command " << name;
}

// A name a language file or a module gives that names nothing is a caption never shown or an item a module
// cannot keep.
TEST_F(TCommandTableTest, TheNamesTheLanguageFileAndTheModulesAddressAreCommandsOrControls)
{
    // The shipped modules as the user's, so that their own items are in the Extensions menu.
    const QDir modules(QStringLiteral(KAVRO_SOURCE_DIR) + QStringLiteral("/data/ext"));
    const QStringList files = modules.entryList({QStringLiteral("*.ext")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files)
        ASSERT_TRUE(InstallUserFile(modules.filePath(file), ModulesFolder() + file));
    TForm_Main &main = StartProgram();
    const TExtensionModules &loader = ExtensionModules(main);
    const QDeadlineTimer deadline(10000);
    while (loader.Loading() && !deadline.hasExpired())
        QApplication::processEvents();
    ASSERT_FALSE(loader.Loading());
    const auto resolves = [&main](const QString &name) {
        if (FindCommand(name))
            return true;
        if (name.endsWith(QLatin1String("Menu")))
            if (const TCommand *menu = FindCommand(name.chopped(4)); menu && menu->Kind == TCommandKind::Menu)
                return true;
        return main.findChild<QObject *>(name) != nullptr;
    };
    const QString english = QStringLiteral(KAVRO_SOURCE_DIR) + QStringLiteral("/data/Langdata/langdata.EN");
    for (const QString &key : MainWindowTexts(ReadLines(english)).keys()) {
        const QString name = key.section(QLatin1Char('.'), 0, 0);
        EXPECT_TRUE(resolves(name)) << "the English file names " << name.toStdString();
    }
    for (const QString &file : files) {
        bool inList = false;
        for (const QString &raw : ReadLines(modules.filePath(file))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1String("</")))
                inList = false;
            else if (line == QLatin1String("<PreservedMenuItems>") || line == QLatin1String("<RemovedMenuItems>"))
                inList = true;
            else if (inList && !line.isEmpty()) {
                EXPECT_TRUE(resolves(line)) << file.toStdString() << " names " << line.toStdString();
            }
        }
    }
}

// The window keeps what it made for each entry at the entry, and every command the plan's context menu copies,
// binds, labels or asks about is an item or menu of the table: a misspelt name fails here, not as the menu opens.
TEST_F(TCommandTableTest, TheWindowReachesEachCommandThroughItsEntry)
{
    TForm_Main &main = StartProgram();
    for (const TCommand &command : CommandTable()) {
        SCOPED_TRACE(command.Id);
        const QAction *action = main.CommandAction(command);
        if (command.Kind == TCommandKind::Button)
            EXPECT_EQ(action, nullptr);
        else
            EXPECT_EQ(action ? action->objectName() : QString(), QLatin1String(command.Id));
        if (command.Item) {
            EXPECT_EQ((main.OwnItems().*command.Item).data(), action);
        }
        if (command.Button.Name) {
            const QToolButton *button = main.CommandButton(command);
            EXPECT_EQ(button ? button->objectName() : QString(), QLatin1String(command.Button.Name));
        }
    }
    for (const char *name : ContextSourceNames()) {
        const TCommand *command = FindCommand(QLatin1String(name));
        ASSERT_NE(command, nullptr) << "the context menu names " << name;
        EXPECT_STREQ(command->Id, name);
        EXPECT_NE(command->Kind, TCommandKind::Button) << name;
        EXPECT_NE(main.CommandAction(*command), nullptr) << name;
    }
}

// A tool-bar twin runs its menu command once per click: the open and save dialogs are asked once.
TEST_F(TCommandTableTest, AToolBarTwinRunsItsCommandOnce)
{
    TForm_Main &main = StartProgram();
    TCommandWiring *wiring = main.Wired().Commands;
    ASSERT_NE(wiring, nullptr);
    int opens = 0;
    int saves = 0;
    wiring->OpenFileNameProvider = [&opens] {
        ++opens;
        return QString();
    };
    wiring->SaveFileNameProvider = [&saves](const QString &) {
        ++saves;
        return QString();
    };
    const struct {
        const char *button;
        const int *asked;
    } cases[] = {{"SB_Open", &opens}, {"SB_Save", &saves}};
    for (const auto &c : cases) {
        auto *button = main.findChild<QToolButton *>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        const int before = *c.asked;
        button->click();
        QApplication::processEvents();
        EXPECT_EQ(*c.asked - before, 1) << c.button;
    }
}

} // namespace CommandTableTest
