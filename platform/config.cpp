/** @file config.cpp Reading the built-in texts' overrides from "kavroplan.conf". */
#include "platform/config.h"
#include "platform/file_reading.h"

#include <QFile>
#include <QStringList>

#include "platform/paths.h"

namespace ConfigImpl {

const qint64 MaxConfigFileSize = 64 * 1024;

// Strips one pair of enclosing double quotes, so that a value may keep leading or trailing blanks.
QString UnquotedValue(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace ConfigImpl

QString ConfigFilePath()
{
    const QString folder = DataFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1String("kavroplan.conf");
}

QString ConfigText(const QString &key, const QString &builtIn)
{
    const QString path = ConfigFilePath();
    if (path.isEmpty())
        return builtIn;
    // Only a regular file is read: a pipe or a device at the name is never opened for reading.
    const TFileReadResult read = ReadRegularFile(path, ConfigImpl::MaxConfigFileSize);
    if (!read.Ok())
        return builtIn;
    const QByteArray &bytes = read.Bytes;

    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QString section;
    QString found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed(); // also drops the CR of CR LF line ends
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (section == QLatin1String("General"))
                section.clear();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        QString lineKey = line.left(equals).trimmed();
        if (!section.isEmpty())
            lineKey = section + QLatin1Char('/') + lineKey;
        if (lineKey == key)
            found = ConfigImpl::UnquotedValue(line.mid(equals + 1).trimmed());
    }
    return found.isEmpty() ? builtIn : found;
}
