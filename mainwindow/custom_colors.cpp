/*
 * Writes the custom colours as text lines and reads them back, slot i being named by the letter
 * 'A' + i.
 */
#include "mainwindow/custom_colors.h"

// The mask drops the high byte and padding keeps six digits, so 0xFF is written as "0000FF".
QStringList CustomColorLines(const TCustomColors &colors)
{
    QStringList lines;
    for (size_t i = 0; i < colors.size(); ++i)
        lines.append(QStringLiteral("Color") + QChar(char16_t(u'A' + i)) + QLatin1Char('=') +
                     QStringLiteral("%1").arg(uint32_t(colors[i]) & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper());
    return lines;
}

bool ReadCustomColorLines(const QStringList &lines, TCustomColors &colors)
{
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = line.left(eq);
        // An "=" at index 6 leaves exactly one character after "Color", which also guarantees that
        // at(5) exists.
        if (eq != 6 || !name.startsWith(QLatin1String("Color")) || name.at(5) < QLatin1Char('A') ||
            name.at(5) > QLatin1Char('P'))
            return false;
        bool ok = false;
        const uint value = line.mid(eq + 1).trimmed().toUInt(&ok, 16);
        if (!ok || value > 0xFFFFFFu)
            return false;
        // When a slot is named twice, the later line wins.
        colors[size_t(name.at(5).unicode() - u'A')] = TColor(value);
    }
    return true;
}
