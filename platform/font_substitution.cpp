#include "platform/font_substitution.h"

#include <QStringList>

namespace FontSubstitutionImpl {

struct TFontSubstitute {
    const char *Requested;
    const char *Installed;
};

// Sans-serif interface and label faces go to Liberation Sans, whose widths match Arial's, or to
// DejaVu Sans where the face is wider (Tahoma, Segoe UI) or a symbol font needs DejaVu's glyphs.
const TFontSubstitute SubstituteTable[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},
    {"Trebuchet MS", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"Wingdings", "DejaVu Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

bool IsWingdings(const QString &name)
{
    return name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0;
}

} // namespace FontSubstitutionImpl

QString SubstituteFontFamily(const QString &name)
{
    const QString trimmed = name.trimmed();
    for (const auto &entry : FontSubstitutionImpl::SubstituteTable)
        if (trimmed.compare(QLatin1String(entry.Requested), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.Installed);
    return name;
}

QString SubstituteSymbolText(const QString &name, const QString &text)
{
    if (!FontSubstitutionImpl::IsWingdings(name))
        return text;
    // Only the glyph the program draws in this font is mapped; other codes keep their character.
    QString result = text;
    for (QChar &c : result)
        if (c.unicode() == 0x22)
            c = QChar(0x2702); // scissors: the mark of a cut piece
    return result;
}

QStringList SubstituteFontTargets()
{
    QStringList result;
    for (const auto &entry : FontSubstitutionImpl::SubstituteTable)
        if (!result.contains(QString::fromLatin1(entry.Installed)))
            result << QString::fromLatin1(entry.Installed);
    return result;
}
