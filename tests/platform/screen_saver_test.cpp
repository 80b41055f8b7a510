// The program's screen-saver hold against a freedesktop ScreenSaver service of the test's own, on a session
// bus of its own (a private dbus-daemon): the calls the service sees, an answer that comes after the hold
// was let go of, the hold let go of when the inhibitor goes; and a session without a bus.
#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/screen_saver.h"

namespace ScreenSaverTest {

const QString ServiceName = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ObjectPath = QStringLiteral("/org/freedesktop/ScreenSaver");

/** The desktop's side: answers Inhibit with cookies 7, 8, … and keeps every call it was sent. */
class TScreenSaverService final : public QDBusVirtualObject {
public:
    QStringList Calls;
    uint NextCookie = 7;

    QString introspect(const QString &) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.ScreenSaver\">"
                              "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"u\" direction=\"out\"/></method>"
                              "<method name=\"UnInhibit\"><arg type=\"u\" direction=\"in\"/></method></interface>");
    }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QList<QVariant> args = message.arguments();
        if (message.interface() != ServiceName)
            return false;
        if (message.member() == QLatin1String("Inhibit") && args.size() == 2) {
            Calls.append(QStringLiteral("Inhibit %1|%2").arg(args[0].toString(), args[1].toString()));
            connection.send(message.createReply(QVariant::fromValue(NextCookie++)));
            return true;
        }
        if (message.member() == QLatin1String("UnInhibit") && args.size() == 1) {
            Calls.append(QStringLiteral("UnInhibit %1").arg(args[0].toUInt()));
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
};

/** A session bus of the test's own: a dbus-daemon on a socket in a private folder. */
class TScreenSaverBusTest : public ::testing::Test {
protected:
    QTemporaryDir Folder;
    QProcess Daemon;
    QString Address;

    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "no dbus-daemon here";
        Address = QStringLiteral("unix:path=") + Folder.filePath(QStringLiteral("bus"));
        // A bus of its own kind: no service is started on demand, everyone may talk to everyone.
        QFile config(Folder.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>" + Address.toUtf8() + "</listen><auth>EXTERNAL</auth>"
                     "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        Daemon.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                              QStringLiteral("--nopidfile")});
        ASSERT_TRUE(Daemon.waitForStarted(30000));
        // The bus is there once a connection to it is accepted.
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            QDBusConnection probe = QDBusConnection::connectToBus(Address, QStringLiteral("ScreenSaverTestProbe"));
            const bool up = probe.isConnected();
            QDBusConnection::disconnectFromBus(QStringLiteral("ScreenSaverTestProbe"));
            if (up)
                return;
            QThread::msleep(20);
        }
        FAIL() << "the private bus did not come up";
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("ScreenSaverTestService"));
        if (Daemon.state() != QProcess::NotRunning) {
            Daemon.terminate();
            if (!Daemon.waitForFinished(30000))
                Daemon.kill();
        }
    }
    /** Puts the service on the bus. */
    void Offer(TScreenSaverService &service)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(Address, QStringLiteral("ScreenSaverTestService"));
        ASSERT_TRUE(bus.isConnected());
        ASSERT_TRUE(bus.registerVirtualObject(ObjectPath, &service, QDBusConnection::SingleNode));
        ASSERT_TRUE(bus.registerService(ServiceName));
    }
    /** Lets the event loop run until `done` holds (at most a generous while). */
    static bool WaitFor(const std::function<bool()> &done)
    {
        const QDeadlineTimer deadline(30000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        return done();
    }
};

TEST_F(TScreenSaverBusTest, HoldsAndLetsGoThroughTheSessionsService)
{
    TScreenSaverService service;
    Offer(service);
    const QString held = QStringLiteral("Inhibit Kavroplan|Trains are running");
    {
        std::unique_ptr<TScreenSaverInhibitor> hold =
            MakeScreenSaverInhibitor(Address, QStringLiteral("Kavroplan"), QStringLiteral("Trains are running"));
        hold->Inhibit();
        ASSERT_TRUE(WaitFor([&] { return service.Calls.size() == 1; }));
        EXPECT_EQ(service.Calls, QStringList{held});
        hold->UnInhibit();
        ASSERT_TRUE(WaitFor([&] { return service.Calls.size() == 2; }));
        EXPECT_EQ(service.Calls.back(), QStringLiteral("UnInhibit 7"));

        // Let go of before the answer came: the cookie the answer brings is given back at once.
        hold->Inhibit();
        hold->UnInhibit();
        ASSERT_TRUE(WaitFor([&] { return service.Calls.size() == 4; }));
        EXPECT_EQ(service.Calls.mid(2), (QStringList{held, QStringLiteral("UnInhibit 8")}));

        // Held when the inhibitor goes: it lets go, whether the answer came before it went or comes after.
        hold->Inhibit();
        ASSERT_TRUE(WaitFor([&] { return service.Calls.size() == 5; }));
    }
    ASSERT_TRUE(WaitFor([&] { return service.Calls.size() == 6; }));
    EXPECT_EQ(service.Calls.back(), QStringLiteral("UnInhibit 9"));
}

// Without a session bus nothing happens and nothing is said: no address, or one where no bus listens.
TEST(TScreenSaverInhibitor, WithoutASessionBusNothingHappensAndNothingIsSaid)
{
    static QStringList said;
    said.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { said.append(message); });
    QTemporaryDir folder;
    for (const QString &address : {QString(), QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("bus"))}) {
        std::unique_ptr<TScreenSaverInhibitor> hold =
            MakeScreenSaverInhibitor(address, QStringLiteral("Kavroplan"), QStringLiteral("Trains are running"));
        hold->Inhibit();
        hold->UnInhibit();
        hold->Inhibit();
        QCoreApplication::processEvents();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
}

} // namespace ScreenSaverTest
