/** @file update_check_test.cpp The update check end to end against a plain HTTP server on 127.0.0.1 that the
 *  test starts: the offer of a newer version, "up to date", a refused digest, a time-out and an oversize
 *  reply; the daily background check; and the fetch rules (schemes, redirects). Nothing is ever run or
 *  opened here: an accepted offer only asks where to save the file (the download itself is tested through
 *  the main window). */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "foundation/settings_rec.h"
#include "foundation/startup_state.h"
#include "foundation/system_routines.h"
#include "foundation/language_files.h"
#include "foundation/translation.h"
#include "mainwindow/update_check.h"
#include "mainwindow/update_checker.h"
#include "platform/crypto.h"
#include "platform/download.h"
#include "tests/scripted_message_box.h"

namespace UpdateCheckTestImpl {

// A loopback HTTP server: each request gets the reply of its path, or no answer at all.
class TLoopbackServer : public QObject {
public:
    struct TReply {
        QByteArray Status = "200 OK";
        QByteArray Headers;
        QByteArray Body;
        bool Silent = false; ///< never answer (the client's time-out must end the request)
    };

    TLoopbackServer()
    {
        Server.listen(QHostAddress::LocalHost, 0);
        connect(&Server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = Server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString Url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Server.serverPort()).arg(path);
    }

    QHash<QByteArray, TReply> Replies;
    QList<QByteArray> Requested;

private:
    void Serve(QTcpSocket *socket)
    {
        Pending[socket] += socket->readAll();
        if (!Pending[socket].contains("\r\n\r\n"))
            return;
        const QByteArray path = Pending[socket].split(' ').value(1);
        Pending.remove(socket);
        Requested.push_back(path);
        const TReply reply = Replies.value(path, TReply{"404 Not Found", {}, "missing", false});
        if (reply.Silent)
            return;
        socket->write("HTTP/1.1 " + reply.Status + "\r\nContent-Length: " + QByteArray::number(reply.Body.size()) +
                      "\r\nConnection: close\r\n" + reply.Headers + "\r\n" + reply.Body);
        socket->disconnectFromHost();
    }

    QTcpServer Server;
    QHash<QTcpSocket *, QByteArray> Pending;
};

// Records what would be opened instead of opening it.
class TRecordingShell : public TShellService {
public:
    bool OpenUrl(const QUrl &url) override
    {
        Opened.push_back(url);
        return true;
    }
    std::vector<QUrl> Opened;
};

// The save dialog cancelled: records the proposed names.
class TCancelledSaveDialog : public IUpdateDownloadWindows {
public:
    QString AskTargetFile(const QString &proposedName) override
    {
        Proposed << proposedName;
        return QString();
    }
    TDownloadCompleteChoice ShowDownloadComplete(const QString &) override { return TDownloadCompleteChoice::Close; }
    QStringList Proposed;
};

class TScriptedWait : public IUpdateWaitDisplay {
public:
    void Begin(const QString &text, bool) override
    {
        Texts.push_back(text);
        Shown = true;
    }
    void SetPercent(int percent) override { Percents.push_back(percent); }
    bool Running() const override { return Shown && !CancelNow; }
    void End() override { Shown = false; }
    QStringList Texts;
    std::vector<int> Percents;
    bool Shown = false;
    bool CancelNow = false;
};

QByteArray Description(const QString &version)
{
    QString text = QStringLiteral("<Update>\r\n") + UpdateDigestMark + UpdateDigestPlaceholder +
                   QStringLiteral("<\r\n<Program_Version>") + version +
                   QStringLiteral("</Program_Version>\r\n<Distribution_Permissions>\r\nEN|Free for owners|"
                                  "https://shop.example/terms\r\n</Distribution_Permissions>\r\n"
                                  "<Primary_Download_URL>https://downloads.example/setup.exe</Primary_Download_URL>\r\n"
                                  "</Update>\r\n");
    return text.replace(UpdateDigestPlaceholder, Md5Text(text)).toUtf8();
}

// The loopback server is allowed. A server that answers gets all the time a busy machine needs; the
// short time-out is for the server that never answers.
TFetchPolicy TestPolicy(int timeoutMs = 60000)
{
    TFetchPolicy policy = UpdateFetchPolicy();
    policy.AllowLoopbackHttp = true;
    policy.TimeoutMs = timeoutMs;
    return policy;
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTranslation();
        ResetLanguageChoice();
        // The shipped English texts, as the program finds them beside itself.
        SetLanguageProgramFolder(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Langdata/"));
        SwitchLanguage(2);
        ResetMessageBoxState();
        Settings = TSettingsRec();
        AtExitProgram.clear();
        AtExitParameters.clear();
        Before = SetShellService(&Shell);
        for (TUpdateChecker *checker : {&Checker, &ImpatientChecker}) {
            checker->VersionSource = [] { return QStringLiteral("2.0.2"); };
            checker->DownloadWindows = &SaveDialog;
        }
    }
    void TearDown() override
    {
        SetShellService(Before);
        ResetLanguageChoice();
        ResetTranslation();
    }

    // Runs a manual check against a path of the server.
    void CheckManually(const QByteArray &path)
    {
        const QString address = Server.Url(QString::fromLatin1(path));
        // A check against a server that never answers ends in the time-out, which is kept short.
        TUpdateChecker &checker = Server.Replies.value(path).Silent ? ImpatientChecker : Checker;
        checker.AddressSource = [address] { return address; };
        checker.CheckForUpdates(true);
    }

    TLoopbackServer Server;
    TRecordingShell Shell;
    TShellService *Before = nullptr;
    KavroTest::TScriptedMessageBox Boxes;
    TCancelledSaveDialog SaveDialog;
    TScriptedWait Wait;
    TUpdateChecker Checker{Wait, TestPolicy()};
    TUpdateChecker ImpatientChecker{Wait, TestPolicy(400)};
};

} // namespace UpdateCheckTestImpl

using namespace UpdateCheckTestImpl;

TEST_F(UpdateCheckTest, ManualCheckReportsEveryOutcome)
{
    QByteArray broken = Description(QStringLiteral("2.1.0"));
    broken.replace("Free for", "Free four");
    Server.Replies["/newer"] = {"200 OK", {}, Description(QStringLiteral("2.1.0")), false};
    Server.Replies["/same"] = {"200 OK", {}, Description(QStringLiteral("2.0.2.0")), false};
    Server.Replies["/broken"] = {"200 OK", {}, broken, false};
    Server.Replies["/slow"] = {"200 OK", {}, {}, true};
    Server.Replies["/huge"] = {"200 OK", {}, QByteArray(UpdateDescriptionMaxBytes + 1, 'x'), false};
    Server.Replies["/moved"] = {"302 Found", "Location: http://downloads.example/plain\r\n", {}, false};
    struct Case {
        const char *What;
        QByteArray Path;
        int Answer;            // the answer to the offer
        TMsgDlgType Type;      // of the last box
        const char *Contains;  // in the last box's message
        bool AsksWhereToSave;
    };
    const Case cases[] = {
        {"newer, declined", "/newer", mrNo, TMsgDlgType::mtConfirmation, "2.1.0", false},
        {"newer, accepted", "/newer", mrYes, TMsgDlgType::mtConfirmation, "2.1.0", true},
        {"same version", "/same", mrOk, TMsgDlgType::mtInformation, "Kavroplan is up to date", false},
        {"wrong digest", "/broken", mrOk, TMsgDlgType::mtWarning, "(Bad checksum)", false},
        {"no answer", "/slow", mrOk, TMsgDlgType::mtError, "(Connection timeout)", false},
        {"oversize reply", "/huge", mrOk, TMsgDlgType::mtError, "(Cannot load data)", false},
        {"not found", "/nothing", mrOk, TMsgDlgType::mtError, "(Resource not found)", false},
        {"redirect to another plain address", "/moved", mrOk, TMsgDlgType::mtError, "(Security problem)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Boxes.Shown.clear();
        Shell.Opened.clear();
        SaveDialog.Proposed.clear();
        Boxes.Answer(c.Answer);
        // The check returns by itself: the server that never answers ends in the policy's time-out.
        CheckManually(c.Path);
        ASSERT_FALSE(Boxes.Shown.empty());
        const TMessageRequest &last = Boxes.Shown.back();
        EXPECT_EQ(last.Type, c.Type);
        EXPECT_TRUE(last.Message.contains(QString::fromLatin1(c.Contains))) << last.Message.toStdString();
        EXPECT_FALSE(Wait.Shown) << "the wait window stays open";
        EXPECT_EQ(Wait.Texts.back(), QStringLiteral("Checking..."));
        // Nothing is ever run or opened; an accepted offer asks where to save the file.
        EXPECT_TRUE(AtExitProgram.isEmpty());
        EXPECT_TRUE(Shell.Opened.empty());
        EXPECT_EQ(SaveDialog.Proposed, c.AsksWhereToSave ? QStringList{QStringLiteral("setup.exe")} : QStringList{});
    }
    // The offer: question, the permission note as a link of outside origin, the rest as plain text.
    Boxes.Shown.clear();
    Boxes.Answer(mrCancel);
    CheckManually("/newer");
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    const TMessageRequest &offer = Boxes.Shown.front();
    EXPECT_EQ(offer.Buttons, mbYesNoCancel);
    EXPECT_EQ(offer.ExtraText, QStringLiteral("<+b>Free for owners"));
    EXPECT_EQ(offer.Link, QStringLiteral("https://shop.example/terms"));
    EXPECT_EQ(offer.LinkOrigin, TTextOrigin::Outside);
    EXPECT_TRUE(offer.CheckBoxText.startsWith(QStringLiteral("<-cb>")));
}

TEST_F(UpdateCheckTest, DownloadAddressThatIsNoSecureWebAddressIsRefused)
{
    for (const char *address : {"file:///usr/bin/xterm", "^MC^Exit1", "http://downloads.example/setup.exe"}) {
        SCOPED_TRACE(address);
        QString changed = QString::fromUtf8(Description(QStringLiteral("9")));
        const QString digest = *DescriptionValue(changed, UpdateDigestMark);
        changed.replace(digest, UpdateDigestPlaceholder);
        changed.replace(QStringLiteral("https://downloads.example/setup.exe"), QString::fromLatin1(address));
        changed.replace(UpdateDigestPlaceholder, Md5Text(changed));
        Server.Replies["/odd"] = {"200 OK", {}, changed.toUtf8(), false};
        Boxes.Shown.clear();
        Boxes.Answer(mrYes);
        CheckManually("/odd");
        EXPECT_TRUE(Shell.Opened.empty());
        EXPECT_TRUE(SaveDialog.Proposed.isEmpty());
        ASSERT_EQ(Boxes.Shown.size(), 2u);
        EXPECT_EQ(Boxes.Shown.back().Type, TMsgDlgType::mtError);
        EXPECT_TRUE(Boxes.LastMessage().contains(QStringLiteral("https://"))) << Boxes.LastMessage().toStdString();
    }
}

TEST_F(UpdateCheckTest, HidingTheWaitWindowAbortsTheFetch)
{
    Server.Replies["/newer"] = {"200 OK", {}, Description(QStringLiteral("2.1.0")), false};
    Wait.CancelNow = true;
    CheckManually("/newer");
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown.front().Message, QStringLiteral("The operation was aborted."));
}

TEST_F(UpdateCheckTest, WithoutAnAddressNothingIsFetched)
{
    Checker.AddressSource = [] { return QString(); };
    Checker.CheckForUpdates(true);
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_TRUE(Boxes.Shown.front().Message.contains(QStringLiteral("not set up")));
    EXPECT_TRUE(Wait.Texts.isEmpty());
    EXPECT_TRUE(Server.Requested.isEmpty());
}

TEST_F(UpdateCheckTest, DailyCheckFetchesOncePerDayOffTheMainThread)
{
    QTemporaryDir dir;
    const QString dateFile = dir.filePath(QStringLiteral("updchk.dat"));
    Server.Replies["/newer"] = {"200 OK", {}, Description(QStringLiteral("2.1.0")), false};
    double now = 46000.5;
    QStringList delivered;
    Qt::HANDLE deliveredOn = nullptr;
    TDailyUpdateCheck daily(
        [&](const QString &text) {
            delivered.push_back(text);
            deliveredOn = QThread::currentThreadId();
            Checker.CheckForUpdates(false, text);
        },
        TestPolicy(), [&] { return now; });
    // A run that fetches waits for the loopback server, which answers only while this thread
    // handles events: a second start made before that must do nothing. A run that does not fetch
    // may already have ended by then, so it is not tried there.
    const auto runOnce = [&](bool fetches = true) {
        if (!daily.Start(Server.Url(QStringLiteral("/newer")), dateFile))
            return false;
        if (fetches) {
            EXPECT_FALSE(daily.Start(Server.Url(QStringLiteral("/newer")), dateFile));
        }
        QElapsedTimer clock;
        clock.start();
        while (daily.Running() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        return true;
    };
    Boxes.Answer(mrNo);
    ASSERT_TRUE(runOnce());
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(deliveredOn, QThread::currentThreadId());
    EXPECT_DOUBLE_EQ(ReadDateFile(dateFile), now);
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown.front().Type, TMsgDlgType::mtConfirmation);

    // Later the same day: no fetch. After midnight: fetched again.
    now = 46000.99;
    ASSERT_TRUE(runOnce(false));
    EXPECT_EQ(delivered.size(), 1);
    EXPECT_EQ(Server.Requested.size(), 1);
    now = 46001.01;
    Boxes.Answer(mrNo);
    ASSERT_TRUE(runOnce());
    EXPECT_EQ(delivered.size(), 2);

    // With the automatic check off, a fetched offer stays silent.
    Settings.AutoCheckForUpdates = false;
    now = 46002.5;
    ASSERT_TRUE(runOnce());
    EXPECT_EQ(delivered.size(), 3);
    EXPECT_EQ(Boxes.Shown.size(), 2u);
    EXPECT_TRUE(Shell.Opened.empty());
}

TEST(FetchRules, OnlyHttpsOrTheTestLoopback)
{
    TFetchPolicy production;
    TFetchPolicy test;
    test.AllowLoopbackHttp = true;
    struct Case {
        const char *Url;
        bool Production;
        bool Test;
    };
    const Case cases[] = {
        {"https://host.example/a", true, true},
        {"http://host.example/a", false, false},
        {"http://127.0.0.1:8080/a", false, true},
        {"http://localhost/a", false, false},
        {"ftp://127.0.0.1/a", false, false},
        {"file:///etc/passwd", false, false},
        {"", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Url);
        EXPECT_EQ(FetchAllowed(QUrl(QString::fromLatin1(c.Url)), production), c.Production);
        EXPECT_EQ(FetchAllowed(QUrl(QString::fromLatin1(c.Url)), test), c.Test);
    }
    EXPECT_EQ(FetchUrl(QUrl(QStringLiteral("http://example.com/")), production).Code, DownloadInvalidUrl);
}
