/*
 * Picks the message to show at program close and decides whether enough time has passed for it.
 * SelectExitMessage takes the list in order and puts each line through its filters: digest,
 * remembered identifier, version range, modules and addresses. A line that fails one is skipped
 * and the search goes on with the next. Installed modules and remembered identifiers come from the
 * caller's callbacks; the only lasting state here is the date file that CheckShowInterval reads
 * and rewrites.
 */
#include "mainwindow/exit_messages.h"

#include <QUrl>

#include "foundation/numbers.h"
#include "foundation/system_routines.h"
#include "mainwindow/update_check.h"
#include "platform/config.h"
#include "platform/crypto.h"

namespace ExitMessagesImpl {

// An optional integer field: absent or empty gives 0; present but not an integer fails.
bool OptionalInt(const QStringList &fields, int index, int &value)
{
    value = 0;
    if (index >= fields.size() || fields.at(index).trimmed().isEmpty())
        return true;
    const std::optional<int32_t> read = TryStrToInt(fields.at(index).trimmed());
    if (!read)
        return false;
    value = *read;
    return true;
}

bool IsWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString Field(const QStringList &fields, int index)
{
    return index < fields.size() ? fields.at(index).trimmed() : QString();
}

} // namespace ExitMessagesImpl

std::optional<TExitMessage> SelectExitMessage(const QStringList &lines, int programVersion,
                                              const std::function<bool(int)> &moduleInstalled,
                                              const std::function<bool(const QString &)> &remembered)
{
    using namespace ExitMessagesImpl;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The last bar is the split point because the body has bars of its own between its fields.
        const qsizetype bar = line.lastIndexOf(QLatin1Char('|'));
        if (bar < 0)
            continue;
        const QString body = line.left(bar);
        const QString digest = line.mid(bar + 1);
        if (Md5Text(body) != digest)
            continue;
        const QString id = QStringLiteral("MsgAtEnd_") + digest;
        if (remembered && remembered(id))
            continue;
        const QStringList fields = body.split(QLatin1Char('|'));
        // Fields 1 and 2 (the version range) must be there; 3 and 4 are optional.
        const std::optional<int32_t> from = TryStrToInt(Field(fields, 0));
        const std::optional<int32_t> to = TryStrToInt(Field(fields, 1));
        int condition = 0;
        int exclusion = 0;
        if (!from || !to || !OptionalInt(fields, 2, condition) || !OptionalInt(fields, 3, exclusion))
            continue;
        // Both ends of the range count: version 2002 passes 2000 to 2002 but not 2003 to 2010. A
        // condition of -1 turns the line off for everyone.
        if (programVersion < *from || *to < programVersion || condition == -1)
            continue;
        // Without a moduleInstalled callback, a line that requires a module is skipped, whereas an
        // exclusion is simply ignored.
        if (condition > 0 && !(moduleInstalled && moduleInstalled(condition)))
            continue;
        if (exclusion > 0 && moduleInstalled && moduleInstalled(exclusion))
            continue;
        TExitMessage message;
        message.Id = id;
        message.Caption = Field(fields, 4);
        message.PictureUrl = Field(fields, 5);
        message.LinkUrl = Field(fields, 6);
        message.BackColor = Field(fields, 7);
        message.LabelColor = Field(fields, 8);
        if (!IsWebAddress(message.PictureUrl) || !IsWebAddress(message.LinkUrl))
            continue;
        return message;
    }
    return std::nullopt;
}

bool CheckShowInterval(const QString &fileName, double nowDays)
{
    const double recorded = ReadDateFile(fileName);
    // With 100.0 recorded, 100.5 still answers false and 100.6 goes on to rewrite the file. A
    // clock set back gives a negative difference, which also answers false.
    if (recorded != 0 && nowDays - recorded <= 0.5)
        return false;
    const bool written = WriteDateFile(fileName, nowDays);
    if (!written)
        return true;
    return recorded != 0;
}

QString ExitDialogDateFileName()
{
    return GetDataFolder() + QStringLiteral("bsflst.dat");
}

QString ExitMessagesAddress()
{
    return ConfigText(QStringLiteral("ExitMessagesUrl"), QString());
}
