/** @file screen_saver.cpp The screen saver held off through the desktop session's freedesktop ScreenSaver
 *  service on D-Bus. */
#include "platform/screen_saver.h"

#include <atomic>
#include <cstdint>
#include <optional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>

namespace ScreenSaverImpl {

const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ObjectPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");
/** How long an Inhibit may stay unanswered before it counts as refused, ms. Nobody waits for the answer:
 *  it comes back through the event loop. */
constexpr int AnswerTimeoutMs = 5000;

/** What the calls on their way share with the inhibitor, which may be gone when they are answered. */
struct THold {
    QDBusConnection Bus{QString()};
    bool Wanted = false;            ///< held as the caller last asked
    bool Asking = false;            ///< an Inhibit is on its way
    std::optional<uint32_t> Cookie; ///< the hold the service granted and nobody let go of yet
};

// The answer is not needed: the call goes out and nothing waits for it.
void SendUnInhibit(const QDBusConnection &bus, uint32_t cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("UnInhibit"));
    call << cookie;
    bus.send(call);
}

// The cookie the answer brings is kept while the hold is still wanted, and given back at once when the
// caller let go in the meantime. A refusal or no answer holds nothing.
void AskInhibit(const std::shared_ptr<THold> &hold, const QString &applicationName, const QString &reason)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("Inhibit"));
    call << applicationName << reason;
    hold->Asking = true;
    auto *watcher = new QDBusPendingCallWatcher(hold->Bus.asyncCall(call, AnswerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [hold](QDBusPendingCallWatcher *answered) {
        answered->deleteLater();
        hold->Asking = false;
        const QDBusPendingReply<uint> reply = *answered;
        if (reply.isError())
            return;
        if (hold->Wanted)
            hold->Cookie = reply.value();
        else
            SendUnInhibit(hold->Bus, reply.value());
    });
}

class TDBusScreenSaverInhibitor final : public TScreenSaverInhibitor {
public:
    TDBusScreenSaverInhibitor(const QString &busAddress, const QString &applicationName, const QString &reason)
        : Address(busAddress), ApplicationName(applicationName), Reason(reason)
    {
    }
    ~TDBusScreenSaverInhibitor() override { UnInhibit(); }

    void Inhibit() override
    {
        if (Hold->Wanted)
            return;
        Hold->Wanted = true;
        if (Hold->Cookie || Hold->Asking || !Connected())
            return;
        AskInhibit(Hold, ApplicationName, Reason);
    }
    void UnInhibit() override
    {
        Hold->Wanted = false;
        if (Hold->Cookie) {
            SendUnInhibit(Hold->Bus, *Hold->Cookie);
            Hold->Cookie.reset();
        }
    }

private:
    // The bus is connected at the first hold, once: a session without a bus stays without one.
    bool Connected()
    {
        if (!Tried && !Address.isEmpty()) {
            Tried = true;
            static std::atomic<int> made{0};
            const QString name = QStringLiteral("KavroScreenSaver%1").arg(++made);
            Hold->Bus = QDBusConnection::connectToBus(Address, name);
            if (!Hold->Bus.isConnected())
                QDBusConnection::disconnectFromBus(name);
        }
        return Hold->Bus.isConnected();
    }

    const QString Address;
    const QString ApplicationName;
    const QString Reason;
    bool Tried = false;
    std::shared_ptr<THold> Hold = std::make_shared<THold>();
};

} // namespace ScreenSaverImpl

QString SessionBusAddress()
{
    const QString given = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!given.isEmpty())
        return given;
    // Where a systemd user session keeps its bus; without one no bus is started for the program.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    if (!runtime.isEmpty() && QFileInfo(socket).exists())
        return QStringLiteral("unix:path=") + socket;
    return {};
}

std::unique_ptr<TScreenSaverInhibitor> MakeScreenSaverInhibitor(const QString &busAddress,
                                                                const QString &applicationName,
                                                                const QString &reason)
{
    return std::make_unique<ScreenSaverImpl::TDBusScreenSaverInhibitor>(busAddress, applicationName, reason);
}
