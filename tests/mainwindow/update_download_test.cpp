// The download of an offered update as the user meets it, against a loopback server: Help > Check for
// updates, Yes to the offer, a name typed in the save dialog, the wait window's progress bar, Esc in it,
// and the completion window's buttons. The file lands whole or not at all, and nothing is ever run.
#include <algorithm>
#include <functional>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "foundation/startup_state.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/message_form.h"
#include "foundation/ui/wait_window.h"
#include "mainwindow/ui/shell_wiring.h"
#include "mainwindow/update_check.h"
#include "mainwindow/update_checker.h"
#include "platform/config.h"
#include "platform/crypto.h"
#include "session_fixture.h"

namespace UpdateDownloadTest {

// A loopback server: the update description at "/update.txt", the offered file at "/pkg/..." sent in
// pieces a few tenths of a second apart, or an error status, or a reply cut short.
class TDownloadServer : public QObject {
public:
    TDownloadServer()
    {
        Server.listen(QHostAddress::LocalHost, 0);
        connect(&Server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = Server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(Server.serverPort()).arg(path); }

    QByteArray Description;
    QByteArray Body;              ///< the offered file
    QByteArray Status = "200 OK"; ///< of the file's reply
    int Pieces = 4;               ///< the body is sent in this many pieces
    int SentPieces = -1;          ///< ≥ 0: only this many pieces are sent, then nothing more
    bool CutShort = false;        ///< the connection closes before the last piece
    QList<QByteArray> Requested;

private:
    void Serve(QTcpSocket *socket)
    {
        Pending[socket] += socket->readAll();
        if (!Pending[socket].contains("\r\n\r\n"))
            return;
        const QByteArray path = Pending.take(socket).split(' ').value(1);
        Requested.push_back(path);
        if (path == "/update.txt") {
            Reply(socket, "200 OK", Description);
            return;
        }
        if (Status != "200 OK") {
            Reply(socket, Status, "no such file");
            return;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(Body.size()) +
                      "\r\nConnection: close\r\n\r\n");
        const int pieces = SentPieces >= 0 ? SentPieces : CutShort ? Pieces - 1 : Pieces;
        const qsizetype size = (Body.size() + Pieces - 1) / Pieces;
        for (int i = 0; i < pieces; ++i) {
            QTimer::singleShot(80 * (i + 1), socket, [socket, piece = Body.mid(i * size, size)] { socket->write(piece); });
        }
        if (SentPieces < 0)
            QTimer::singleShot(80 * (pieces + 1), socket, [socket] { socket->disconnectFromHost(); });
    }
    static void Reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &body)
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer Server;
    QHash<QTcpSocket *, QByteArray> Pending;
};

// A description offering version 9.0 with its file at the address.
QByteArray Description(const QString &fileAddress)
{
    QString text = QStringLiteral("<Update>\r\n") + UpdateDigestMark + UpdateDigestPlaceholder +
                   QStringLiteral("<\r\n<Program_Version>9.0</Program_Version>\r\n<Primary_Download_URL>") +
                   fileAddress + QStringLiteral("</Primary_Download_URL>\r\n</Update>\r\n");
    return text.replace(UpdateDigestPlaceholder, Md5Text(text)).toUtf8();
}

// Records what the desktop would open instead of opening it.
class TRecordingShell : public TShellService {
public:
    bool OpenUrl(const QUrl &url) override
    {
        Opened.push_back(url);
        return true;
    }
    std::vector<QUrl> Opened;
};

// What the user saw of the completion window.
struct TCompletion {
    bool Shown = false;
    QString Title;
    QString Message;
    QStringList Buttons; ///< the names of the visible buttons, left to right
    QStringList Captions; ///< their captions
};

class TUpdateDownloadTest : public CommandsTest::TProgramSessionTest {
protected:
    void SetUp() override
    {
        CommandsTest::TProgramSessionTest::SetUp();
        Before = SetShellService(&Shell);
        AtExitProgram.clear();
        Server.Body = QByteArray(40000, 'k') + "end";
    }
    void TearDown() override
    {
        SetShellService(Before);
        QFile::remove(ConfigFilePath());
        CommandsTest::TProgramSessionTest::TearDown();
    }

    // Starts the program with the wait window and the check pointed at the server.
    TForm_Main &Start(const QString &fileAddress)
    {
        Server.Description = Description(fileAddress);
        QFile config(ConfigFilePath());
        EXPECT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("UpdateDescriptionUrl=" + Server.Url(QStringLiteral("/update.txt")).toUtf8() + "\n");
        config.close();
        TForm_Main &main = StartProgram(QSize(1000, 700));
        // The library-notice timer of the start fires first (its daily check meets the loopback address
        // refused), so that only the check the test starts reaches the server, however fast the start.
        if (QTimer *notices = main.OwnTimers().LibMsg) {
            EXPECT_TRUE(QTest::qWaitFor([notices] { return !notices->isActive(); }, 60000));
        }
        WaitWindow = MakeStartupWindow(QStringLiteral("Form_Wait"));
        auto *shell = main.findChild<TShellWiring *>(QStringLiteral("ShellWiring"));
        EXPECT_NE(shell, nullptr);
        TFetchPolicy policy = UpdateFetchPolicy();
        policy.AllowLoopbackHttp = true;
        policy.TimeoutMs = 60000;
        if (shell)
            shell->SetUpdateFetchPolicy(policy);
        if (auto *wait = qobject_cast<TForm_Wait *>(WaitWindow.get()))
            QObject::connect(wait->ProgBar, &QProgressBar::valueChanged, wait, [this, wait](int value) {
                if (wait->ProgBar->isVisible())
                    Progress.push_back(value);
            });
        return main;
    }

    // Runs Help > Check for updates and says Yes to the offer. The save dialog gets `typedName` typed and
    // Enter (empty: Cancel), a question whether to replace a file Yes, and the completion window a click
    // on the button named `completionButton`; with `escAtProgress` Esc goes to the wait window once
    // its bar has moved.
    void CheckAndAccept(TForm_Main &main, const QString &typedName, const QString &completionButton,
                        bool escAtProgress = false)
    {
        Box.Answer(mrYes);
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (escAtProgress && !Progress.empty() && WaitWindow && WaitWindow->isVisible()) {
                escAtProgress = false;
                QTest::keyClick(WaitWindow.get(), Qt::Key_Escape);
            }
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                SaveDialogTitle = dialog->windowTitle();
                SaveDialogFilters = dialog->nameFilters();
                ProposedName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
                if (typedName.isEmpty()) {
                    dialog->reject();
                    return;
                }
                if (dialog == Answered)
                    return;
                Answered = dialog;
                // The name as typed, then the dialog's Save button.
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typedName);
                auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                QTest::mouseClick(box->button(QDialogButtonBox::Save), Qt::LeftButton);
            } else if (auto *question = qobject_cast<QMessageBox *>(modal)) {
                question->button(QMessageBox::Yes)->click();
            } else if (auto *form = qobject_cast<TMessageFormEx *>(modal)) {
                Completion.Shown = true;
                Completion.Title = form->windowTitle();
                Completion.Message = form->findChild<QWidget *>(QStringLiteral("Message"))->property("text").toString();
                QList<QPushButton *> buttons = form->findChildren<QPushButton *>();
                std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
                QPushButton *chosen = nullptr;
                for (QPushButton *button : buttons) {
                    if (!button->isVisible())
                        continue;
                    Completion.Buttons << button->objectName();
                    Completion.Captions << button->text();
                    if (button->objectName() == completionButton)
                        chosen = button;
                }
                if (chosen)
                    QTest::mouseClick(chosen, Qt::LeftButton);
            }
        });
        answer.start(20);
        Box.Shown.clear();
        main.Action(QStringLiteral("CheckForUpdates1"))->trigger();
        answer.stop();
    }

    TDownloadServer Server;
    TRecordingShell Shell;
    TShellService *Before = nullptr;
    std::unique_ptr<QWidget> WaitWindow;
    std::vector<int> Progress;
    QString SaveDialogTitle;
    QStringList SaveDialogFilters;
    QString ProposedName;
    QPointer<QWidget> Answered; ///< the last save dialog answered
    TCompletion Completion;
    QTemporaryDir Folder;
};

TEST_F(TUpdateDownloadTest, TheOfferedFileIsSavedWhereTheUserSaysAndItsFolderOpensOnRequest)
{
    for (const char *button : {"No", "Cancel"}) {
        SCOPED_TRACE(button);
        Shell.Opened.clear();
        Progress.clear();
        Completion = {};
        TForm_Main &main = Start(Server.Url(QStringLiteral("/pkg/kavroplan-9.0.tar.gz?from=site")));
        const QString target = Folder.filePath(QStringLiteral("update.tar.gz"));
        QFile::remove(target);
        CheckAndAccept(main, target, QString::fromLatin1(button));

        EXPECT_EQ(SaveDialogTitle, QStringLiteral("Download"));
        EXPECT_EQ(ProposedName, QStringLiteral("kavroplan-9.0.tar.gz"));
        ASSERT_EQ(SaveDialogFilters.size(), 2);
        EXPECT_TRUE(SaveDialogFilters[0].contains(QStringLiteral("*.tar.gz")));
        EXPECT_FALSE(SaveDialogFilters.join(QString()).contains(QStringLiteral("exe")));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), Server.Body);
        // The bar moved on while the pieces arrived and ended full.
        ASSERT_FALSE(Progress.empty());
        EXPECT_TRUE(std::any_of(Progress.begin(), Progress.end(), [](int p) { return p > 0 && p < 100; }));
        EXPECT_EQ(Progress.back(), 100);
        EXPECT_FALSE(WaitWindow->isVisible());

        ASSERT_TRUE(Completion.Shown);
        EXPECT_EQ(Completion.Title, Translate(QStringLiteral("$DownloadComplete")));
        EXPECT_TRUE(Completion.Message.startsWith(Translate(QStringLiteral("$iDownloadUpdatesOK")))) << Completion.Message.toStdString();
        // Nothing offers to run the file, now or at exit.
        EXPECT_EQ(Completion.Buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Cancel")}));
        EXPECT_EQ(Completion.Captions.value(0), Translate(QStringLiteral("$bOpenFolder")));
        EXPECT_EQ(Completion.Captions.value(1), QStringLiteral("Close"));
        EXPECT_TRUE(AtExitProgram.isEmpty());
        if (QLatin1String(button) == QLatin1String("No")) {
            ASSERT_EQ(Shell.Opened.size(), 1u);
            EXPECT_EQ(Shell.Opened.front(), QUrl::fromLocalFile(Folder.path()));
        } else {
            EXPECT_TRUE(Shell.Opened.empty());
        }
        EXPECT_TRUE(Box.Shown.size() == 1u) << "only the offer: " << Box.LastMessage().toStdString();
        Program.reset();
    }
}

// A failed or stopped download leaves the target as it was, without a half file or a stray temporary one.
TEST_F(TUpdateDownloadTest, AFailedOrStoppedDownloadLeavesNoFileBehindAndSaysWhy)
{
    struct Case {
        const char *What;
        std::function<void(TDownloadServer &)> Serve;
        bool Esc;            ///< Esc in the wait window once the bar has moved
        TMsgDlgType Type;    ///< of the last box
        const char *Says;    ///< the key of the last box's text
    };
    const Case cases[] = {
        {"no such file", [](TDownloadServer &s) { s.Status = "404 Not Found"; }, false, TMsgDlgType::mtError,
         "$eDownloadUpdatesErr"},
        {"the connection drops before the end", [](TDownloadServer &s) { s.CutShort = true; }, false,
         TMsgDlgType::mtError, "$eDownloadUpdatesErr"},
        {"Esc while it arrives", [](TDownloadServer &s) { s.SentPieces = 1; }, true, TMsgDlgType::mtInformation,
         "$OperationAborted"},
    };
    // A target that exists already is kept whole by a failed download too (the platform test shows it);
    // here the save dialog's own question whether to replace it is not in the way.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Server.Status = "200 OK";
        Server.CutShort = false;
        Server.SentPieces = -1;
        c.Serve(Server);
        Progress.clear();
        Completion = {};
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("kavroplan-9.0.tar.gz"));
        TForm_Main &main = Start(Server.Url(QStringLiteral("/pkg/kavroplan-9.0.tar.gz")));
        CheckAndAccept(main, target, QString(), c.Esc);

        EXPECT_FALSE(Completion.Shown);
        ASSERT_EQ(Box.Shown.size(), 2u) << Box.LastMessage().toStdString();
        EXPECT_EQ(Box.Shown.back().Type, c.Type);
        EXPECT_TRUE(Box.LastMessage().startsWith(Translate(QString::fromLatin1(c.Says)))) << Box.LastMessage().toStdString();
        if (c.Type == TMsgDlgType::mtError) {
            EXPECT_TRUE(Box.LastMessage().endsWith(QLatin1Char(')'))) << "says why";
        }
        EXPECT_FALSE(WaitWindow->isVisible());
        const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
        Program.reset();
    }
}

TEST_F(TUpdateDownloadTest, NothingIsFetchedWithoutATargetOrFromAPlainAddress)
{
    // The save dialog cancelled: the file is not asked for.
    TForm_Main &main = Start(Server.Url(QStringLiteral("/pkg/kavroplan-9.0.tar.gz")));
    CheckAndAccept(main, QString(), QString());
    EXPECT_EQ(Server.Requested, QList<QByteArray>{"/update.txt"});
    EXPECT_EQ(Box.Shown.size(), 1u);
    Program.reset();

    // A plain address is refused before the save dialog, with the reason.
    Server.Requested.clear();
    SaveDialogTitle.clear();
    TForm_Main &again = Start(QStringLiteral("http://downloads.example/kavroplan-9.0.tar.gz"));
    CheckAndAccept(again, Folder.filePath(QStringLiteral("x.tar.gz")), QString());
    EXPECT_TRUE(SaveDialogTitle.isEmpty());
    ASSERT_EQ(Box.Shown.size(), 2u);
    EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(Box.LastMessage().contains(QStringLiteral("https://"))) << Box.LastMessage().toStdString();
    EXPECT_EQ(Server.Requested, QList<QByteArray>{"/update.txt"});
}

} // namespace UpdateDownloadTest
