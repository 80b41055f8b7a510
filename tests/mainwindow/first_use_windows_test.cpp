// What a new user meets in the smaller windows and messages: the menus' keypad and back-tab shortcuts,
// the system information, the parts list without a browser, and the settings reset at start.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QTest>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>

#include "foundation/language_files.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/shell_wiring.h"
#include "mainwindow/update_check.h"
#include "mainwindow/update_checker.h"
#include "platform/config.h"
#include "platform/download.h"
#include "platform/paths.h"
#include "session_fixture.h"

namespace FirstUseWindowsTest {

// A paint device that keeps every text drawn on it, as the user would read it.
class TTextRecorder : public QPaintDevice {
public:
    QStringList Texts;
    QPaintEngine *paintEngine() const override { return &Engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 500;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class TEngine : public QPaintEngine {
    public:
        explicit TEngine(QStringList &texts) : QPaintEngine(AllFeatures), Texts(texts) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { Texts << item.text(); }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        Type type() const override { return User; }
        QStringList &Texts;
    };
    mutable TEngine Engine{Texts};
};

// The menu's own description of an item, as its painting hands it to the style.
class TMenuAccess : public QMenu {
public:
    using QMenu::initStyleOption;
};

// Returns the texts the menu's style draws for an item.
QStringList DrawnItemTexts(QMenu &menu, QAction *item)
{
    QStyleOptionMenuItem option;
    static_cast<TMenuAccess &>(menu).initStyleOption(&option, item);
    option.rect = QRect(0, 0, 400, 24);
    TTextRecorder recorder;
    QPainter painter(&recorder);
    menu.style()->drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
    painter.end();
    return recorder.Texts;
}

// A loopback update server: it answers every request with the body, or never when silent.
class TUpdateServer : public QObject {
public:
    TUpdateServer()
    {
        Server.listen(QHostAddress::LocalHost, 0);
        connect(&Server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = Server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    Pending[socket] += socket->readAll();
                    if (!Pending[socket].contains("\r\n\r\n"))
                        return;
                    Requested.push_back(Pending.take(socket).split(' ').value(1));
                    if (Silent)
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(Body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + Body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Server.serverPort()).arg(QLatin1String(path));
    }
    bool Silent = false;
    QByteArray Body;
    QList<QByteArray> Requested;

private:
    QTcpServer Server;
    QHash<QTcpSocket *, QByteArray> Pending;
};

// The update checks' policy for the loopback server.
TFetchPolicy LoopbackPolicy(int timeoutMs)
{
    TFetchPolicy policy = UpdateFetchPolicy();
    policy.AllowLoopbackHttp = true;
    policy.TimeoutMs = timeoutMs;
    return policy;
}

// Sets the update description's address in the program's configuration file.
void SetUpdateAddress(const QString &address)
{
    QFile file(ConfigFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("UpdateDescriptionUrl=" + address.toUtf8() + "\n");
}

// A desktop without a browser: nothing opens.
class TNoBrowser : public TShellService {
public:
    bool OpenUrl(const QUrl &url) override
    {
        Asked.push_back(url);
        return false;
    }
    std::vector<QUrl> Asked;
};

class TFirstUseTest : public CommandsTest::TProgramSessionTest {
protected:
    void TearDown() override
    {
        CommandsTest::TProgramSessionTest::TearDown();
        // The address set up for a check goes with the test.
        QFile::remove(ConfigFilePath());
    }
    /** Leaves the program through File > Exit and removes what a run leaves behind in its private folder. */
    void File1ExitAndEnd(TForm_Main &main)
    {
        CommandsTest::ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Exit1")));
        Program.reset();
        DeletePrivateTempFolder();
    }
    /** Lays one straight of the shipped H0 library with a click on its part button. */
    static void LayAStraight(TForm_Main &main)
    {
        TLibraryModel &model = TrackLibraries();
        for (int32_t i = 0; i < int32_t(model.Libraries.size()); ++i)
            if (model.Libraries[size_t(i)].Path.endsWith(QStringLiteral("kavro_h0.lib")))
                model.SelectLibrary(i, false);
        QApplication::processEvents();
        ASSERT_NE(main.LibraryPanel(), nullptr);
        for (QToolButton *button : main.LibraryPanel()->PaletteButtons()) {
            const int tag = button->property("Tag").toInt();
            if (tag < 0 || tag >= int(model.LibraryParts.size()) || model.LibraryParts[size_t(tag)]->Name != QLatin1String("Straight"))
                continue;
            const QPointF at(button->width() / 2.0, button->height() / 2.0);
            QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(button, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(button, &release);
            QApplication::processEvents();
            break;
        }
        ASSERT_EQ(main.Railway().RailCount(), 1);
    }
};

} // namespace FirstUseWindowsTest

using namespace FirstUseWindowsTest;

// Keypad keys and the back-tab key read as the keyboard labels them, not in the toolkit's words.
TEST_F(TFirstUseTest, MenuShortcutsReadAsTheKeysAreLabelled)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    struct Case {
        const char *action;
        const char *shown;
    } cases[] = {{"ZoomIn1", "Keypad +"}, {"ZoomOut1", "Keypad -"}, {"ZoomToFit1_dntr_", "Keypad /"},
                 {"ZoomDefault1", "Keypad *"}, {"PrevFreePoint1", "Shift+Tab"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        QAction *item = main.Action(QString::fromLatin1(c.action));
        ASSERT_NE(item, nullptr);
        QMenu *menu = nullptr;
        for (QMenu *m : main.findChildren<QMenu *>())
            if (m->actions().contains(item))
                menu = m;
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(10, 10));
        QApplication::processEvents();
        const QStringList drawn = DrawnItemTexts(*menu, item);
        menu->hide();
        EXPECT_TRUE(drawn.contains(QString::fromLatin1(c.shown))) << drawn.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(drawn.join(QLatin1Char('|')).contains(QStringLiteral("Num+")));
        EXPECT_FALSE(drawn.join(QLatin1Char('|')).contains(QStringLiteral("Backtab")));
    }
    // Other shortcuts keep the toolkit's form.
    QAction *save = main.Action(QStringLiteral("Save1"));
    ASSERT_NE(save, nullptr);
    if (!save->shortcut().isEmpty()) {
        QMenu *file = nullptr;
        for (QMenu *m : main.findChildren<QMenu *>())
            if (m->actions().contains(save))
                file = m;
        ASSERT_NE(file, nullptr);
        file->popup(QPoint(10, 10));
        QApplication::processEvents();
        const QStringList drawn = DrawnItemTexts(*file, save);
        file->hide();
        EXPECT_TRUE(drawn.contains(save->shortcut().toString(QKeySequence::NativeText))) << drawn.join(QLatin1Char('|')).toStdString();
    }
}

// File > Open and File > Save as show the same file types: the program's plans, the older project files and
// all files; a name typed without an extension becomes a plan file.
TEST_F(TFirstUseTest, TheOpenAndSaveDialogsOfferThePlanFileTypes)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    auto *wiring = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
    ASSERT_NE(wiring, nullptr);
    wiring->OpenFileNameProvider = nullptr;
    wiring->SaveFileNameProvider = nullptr;
    const QStringList expected = {QStringLiteral("Kavroplan files (*.olph)"),
                                  QStringLiteral("DRELM project files (*.drelm)"), QStringLiteral("All files (*)")};
    const char *const items[] = {"Open1", "SaveAs1"};
    for (const char *item : items) {
        SCOPED_TRACE(item);
        QStringList filters;
        QString suffix;
        bool seen = false;
        // The dialog is modal: it is read and cancelled once it shows.
        std::function<void()> answer;
        answer = [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, &main, answer);
                return;
            }
            seen = true;
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            dialog->reject();
        };
        QTimer::singleShot(0, &main, answer);
        CommandsTest::ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QString::fromLatin1(item)));
        ASSERT_TRUE(seen);
        EXPECT_EQ(filters, expected);
        EXPECT_EQ(suffix, QStringLiteral("olph"));
    }
}

TEST_F(TFirstUseTest, SystemInformationNamesTheProgramAndShowsReadableFacts)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    const std::unique_ptr<QWidget> about = MakeStartupWindow(QStringLiteral("Form_About"));
    ASSERT_NE(about, nullptr);
    // Help > About, then its "System info..." button.
    QTimer::singleShot(0, [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("Form_About") && window->isVisible())
                if (auto *button = window->findChild<QPushButton *>(QStringLiteral("B_SysInfo_dntr_")))
                    button->click();
    });
    Box.Shown.clear();
    main.Action(QStringLiteral("About1"))->trigger();
    ASSERT_FALSE(Box.Shown.empty());
    const TMessageRequest &shown = Box.Shown.back();
    EXPECT_EQ(shown.Caption, QStringLiteral("Kavroplan - System information"));
    const QStringList lines = shown.Message.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Kavroplan v. "))) << lines[0].toStdString();
    for (const QString &line : lines)
        for (QChar c : line)
            EXPECT_GE(c.unicode(), 0x20) << "a control character in: " << line.toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("CPU: ")));
    EXPECT_FALSE(lines[3].endsWith(QLatin1Char(' ')));
    // Installed, available and used memory: what is available never exceeds what is installed.
    const QString ram = lines[5];
    EXPECT_TRUE(ram.startsWith(QStringLiteral("RAM (installed / available / used by Kavroplan): "))) << ram.toStdString();
    const QStringList values = ram.section(QStringLiteral(": "), 1).split(QStringLiteral(" / "));
    ASSERT_EQ(values.size(), 3);
    const double installedMb = values[0].section(QLatin1Char(' '), 0, 0).toDouble() * 1024;
    const double availableMb = values[1].section(QLatin1Char(' '), 0, 0).toDouble();
    EXPECT_GT(availableMb, 0);
    EXPECT_LE(availableMb, installedMb + 1);
}

TEST_F(TFirstUseTest, PartsListWithoutABrowserSaysWhereThePageIsAndKeepsIt)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    LayAStraight(main);
    TNoBrowser noBrowser;
    TShellService *before = SetShellService(&noBrowser);
    Box.Shown.clear();
    main.Action(QStringLiteral("PartsList1_dntr_"))->trigger();
    SetShellService(before);
    ASSERT_EQ(noBrowser.Asked.size(), 1u);
    const QString page = noBrowser.Asked[0].toLocalFile();
    ASSERT_FALSE(Box.Shown.empty());
    EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(Box.LastMessage().contains(QStringLiteral("unable to launch the default browser")));
    EXPECT_TRUE(Box.LastMessage().contains(QDir::toNativeSeparators(page))) << Box.LastMessage().toStdString();
    ASSERT_TRUE(QFile::exists(page));

    // The program ends (its private temporary folder goes with it); the page stays for the user.
    File1ExitAndEnd(main);
    EXPECT_TRUE(QFile::exists(page)) << page.toStdString();
}

TEST_F(TFirstUseTest, UpdateCheckNamesTheHttpsRuleAndStopsWhenTheUserCancels)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    const std::unique_ptr<QWidget> wait = MakeStartupWindow(QStringLiteral("Form_Wait"));
    ASSERT_NE(wait, nullptr);
    auto *shell = main.findChild<TShellWiring *>(QStringLiteral("ShellWiring"));
    ASSERT_NE(shell, nullptr);

    // A plain address is refused before any request, with the reason.
    SetUpdateAddress(QStringLiteral("http://updates.example/kavroplan.txt"));
    Box.Shown.clear();
    main.Action(QStringLiteral("CheckForUpdates1"))->trigger();
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_TRUE(Box.LastMessage().contains(QStringLiteral("https://"))) << Box.LastMessage().toStdString();
    EXPECT_FALSE(Box.LastMessage().contains(QStringLiteral("Invalid URL"))) << Box.LastMessage().toStdString();

    // A server that never answers: the wait window says how to stop, and Esc stops at once.
    TUpdateServer server;
    server.Silent = true;
    SetUpdateAddress(server.Url("/update.txt"));
    // The fetch's time-out lies far beyond the Esc, so that only the Esc ends the wait.
    shell->SetUpdateFetchPolicy(LoopbackPolicy(60000));
    QString hint;
    // The user presses Esc once the server has the request and the wait window is up and has the keyboard,
    // however long that takes.
    QTimer escWhenWaiting;
    escWhenWaiting.setInterval(10);
    QObject::connect(&escWhenWaiting, &QTimer::timeout, [&] {
        QWidget *waiting = QApplication::activeWindow();
        if (server.Requested.isEmpty() || !waiting || waiting->objectName() != QLatin1String("Form_Wait") ||
            !waiting->isVisible())
            return;
        escWhenWaiting.stop();
        for (QLabel *label : waiting->findChildren<QLabel *>())
            if (label->isVisible() && label->objectName() != QLatin1String("Panel"))
                hint += label->text();
        QWidget *focus = QApplication::focusWidget();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus ? focus : waiting, &escape);
    });
    escWhenWaiting.start();
    Box.Shown.clear();
    // Esc ends the wait before the fetch's time-out: the box says the check was aborted, not timed out.
    main.Action(QStringLiteral("CheckForUpdates1"))->trigger();
    EXPECT_FALSE(server.Requested.isEmpty());
    EXPECT_TRUE(hint.contains(QStringLiteral("Esc"))) << hint.toStdString();
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$OperationAborted")));
}

TEST_F(TFirstUseTest, CheckAtStartSaysWhyAPlainAddressIsNotAskedAndAsksASecureOne)
{
    TUpdateServer server;
    server.Body = "no description";
    SetUpdateAddress(server.Url("/update.txt"));
    Settings.AutoCheckForUpdates = true;
    // The shipped language files, as start-up finds them beside the program.
    SetLanguageProgramFolder(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Langdata/"));
    InitLanguageChoice();
    const auto refusals = [this] {
        QStringList texts;
        for (const TMessageRequest &box : Box.Shown)
            if (box.Message.contains(QStringLiteral("https://")))
                texts << box.Message;
        return texts;
    };
    struct Case {
        const char *what;
        bool testServerAllowed; ///< the loopback server stands in for a secure address
    } cases[] = {{"a plain address", false}, {"an address the checks take", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(UpdateDateFileName());
        server.Requested.clear();
        Box.Shown.clear();
        Program = CreateProgramWindows(ParseCommandLine({}), false, {});
        TForm_Main &main = *Program->MainWindow;
        main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        auto *shell = main.findChild<TShellWiring *>(QStringLiteral("ShellWiring"));
        ASSERT_NE(shell, nullptr);
        if (c.testServerAllowed)
            shell->SetUpdateFetchPolicy(LoopbackPolicy(60000));
        main.resize(1000, 700);
        main.show();
        QElapsedTimer clock;
        clock.start();
        while (server.Requested.isEmpty() && refusals().isEmpty() && clock.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (c.testServerAllowed) {
            EXPECT_EQ(server.Requested, QList<QByteArray>({"/update.txt"}));
            EXPECT_TRUE(refusals().isEmpty());
        } else {
            EXPECT_TRUE(server.Requested.isEmpty());
            ASSERT_EQ(refusals().size(), 1);
            EXPECT_TRUE(refusals()[0].contains(server.Url("/update.txt"))) << refusals()[0].toStdString();
        }
        Program.reset();
    }
    QFile::remove(UpdateDateFileName());
    ResetLanguageChoice();
    ResetTranslation();
}
