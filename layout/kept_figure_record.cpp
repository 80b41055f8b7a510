/*
 * Carries figure records through a plan as plain lines, so that they can be written back
 * unchanged. What a record has to answer as a figure comes from its lines: the class from the key
 * of the first line, the height from the class, and the textures from the tags of its accessory
 * lines while saving. The two key tests share one table and tell which lines begin such a record.
 */
#include "layout/kept_figure_record.h"

#include <cstring>

#include "layout/piece_records.h"
#include "platform/check.h"
#include "track/rail_file_lines.h"

namespace KeptFigureRecordImpl {

// The texture name of an accessory line's "[TEX=name; ...]" tag; empty when the line has none. Names
// are written with ";" replaced, so the name ends at the first ";" or "]".
QString TextureNameOf(const QString &line)
{
    // For "|x|[TEX=brick;1]" the tag starts at 3, the name runs from 8 up to the ";" at 13, and
    // "brick" is returned. Without an end mark the name runs to the end of the line.
    const QString tag = QStringLiteral("[TEX=");
    const qsizetype start = line.indexOf(tag);
    if (start < 0)
        return QString();
    const qsizetype from = start + tag.size();
    qsizetype end = from;
    while (end < line.size() && line.at(end) != QLatin1Char(';') && line.at(end) != QLatin1Char(']'))
        ++end;
    return line.mid(from, end - from);
}

} // namespace KeptFigureRecordImpl

TKeptFigureRecord::TKeptFigureRecord(QStringList lines) : RecordLines(std::move(lines)) {}

QString TKeptFigureRecord::SaveToStream(int32_t indent, TPlanWriteState &state) const
{
    // A negative indent counts as 0.
    const QString pad(qMax(indent, 0), QLatin1Char(' '));
    QString text;
    for (const QString &line : RecordLines) {
        text += pad + line + QStringLiteral("\r\n");
        // The key is cut from a trimmed copy because lines keep their own leading blanks; the line
        // written above stays untrimmed.
        const QString key = line.trimmed().section(QLatin1Char('|'), 0, 0);
        if (IsAccessoryKey(key)) {
            const QString texture = KeptFigureRecordImpl::TextureNameOf(line);
            if (!texture.isEmpty())
                state.AddTexture(texture);
        }
    }
    return text;
}

TCoord TKeptFigureRecord::GetPoint(int32_t) const
{
    throw EKavroError(QStringLiteral("Range check error"));
}

std::unique_ptr<TFigure> TKeptFigureRecord::CreateCopy() const
{
    // The constructor takes only the lines, so the state shared by all figures has to be copied
    // separately.
    auto copy = std::make_unique<TKeptFigureRecord>(RecordLines);
    CopyCommonInto(*copy);
    return copy;
}


double TKeptFigureRecord::GetHeight() const
{
    return FigureClass() == TFigureClass::Accessory ? 999 : 0;
}

TFigureClass TKeptFigureRecord::FigureClass() const
{
    // An empty list has no first line to read, so it is answered before front() is called.
    if (RecordLines.isEmpty())
        return TFigureClass::Other;
    const QString key = RecordLines.front().trimmed().section(QLatin1Char('|'), 0, 0);
    if (key == QLatin1String("TFigText2D"))
        return TFigureClass::Text2D;
    if (key == QLatin1String("TFigAcc"))
        return TFigureClass::Accessory;
    if (key == QLatin1String("TFigRoof"))
        return TFigureClass::Roof;
    return TFigureClass::Other;
}

void TKeptFigureRecord::GetBounds(double &minX, double &minY, double &maxX, double &maxY) const
{
    // All four outputs are set, giving callers a box without extent at the origin instead of unset
    // values.
    minX = minY = maxX = maxY = 0;
}

namespace KeptFigureRecordImpl {
// Both IsFigureKey overloads search this table. An entry must begin with "TFig", or the UTF-8
// overload rejects it before searching while the QString one accepts it.
const char *const FigureKeys[] = {"TFigRect", "TFigHCylinder", "TFigRamp", "TFigVCylinder", "TFigRoof",
                                  "TFigPolygon", "TFigText2D", "TFigGroup", "TFigAcc"};
} // namespace KeptFigureRecordImpl

bool IsFigureKey(const QString &key)
{
    // The whole key must match, case included: "TFigRect" does, "TFigRect|" does not, so the
    // caller cuts the key out first.
    for (const char *k : KeptFigureRecordImpl::FigureKeys)
        if (key == QLatin1String(k))
            return true;
    return false;
}

bool IsFigureKey(QByteArrayView key)
{
    // Asked of every definition line: most keys are no figure's and fail the shared beginning.
    if (!key.startsWith(QByteArrayView("TFig", 4)))
        return false;
    // Passing the prefix test is not enough: "TFigRect2" gets this far and still fails, since
    // lengths are compared as well.
    for (const char *k : KeptFigureRecordImpl::FigureKeys)
        if (key == QByteArrayView(k, qsizetype(std::strlen(k))))
            return true;
    return false;
}
