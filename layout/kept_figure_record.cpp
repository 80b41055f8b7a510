#include "layout/kept_figure_record.h"

#include <cstring>

#include "foundation/check.h"

TKeptFigureRecord::TKeptFigureRecord(QStringList lines) : RecordLines(std::move(lines)) {}

QString TKeptFigureRecord::RecordText() const
{
    QString text;
    for (const QString &line : RecordLines)
        text += line + QStringLiteral("\r\n");
    return text;
}

TCoord TKeptFigureRecord::GetPoint(int32_t) const
{
    throw EKavroError(QStringLiteral("Range check error"));
}

std::unique_ptr<TFigure> TKeptFigureRecord::CreateCopy() const
{
    auto copy = std::make_unique<TKeptFigureRecord>(RecordLines);
    copy->Layer = Layer;
    copy->Selected = Selected;
    copy->Grounded = Grounded;
    copy->GroundInside = GroundInside;
    return copy;
}

double TKeptFigureRecord::GetHeight() const
{
    return FigureClass() == TFigureClass::Accessory ? 999 : 0;
}

TFigureClass TKeptFigureRecord::FigureClass() const
{
    if (RecordLines.isEmpty())
        return TFigureClass::Other;
    const QString key = RecordLines.front().trimmed().section(QLatin1Char('|'), 0, 0);
    if (key == QLatin1String("TFigText2D"))
        return TFigureClass::Text2D;
    if (key == QLatin1String("TFigAcc"))
        return TFigureClass::Accessory;
    return TFigureClass::Other;
}

void TKeptFigureRecord::GetBounds(double &minX, double &minY, double &maxX, double &maxY) const
{
    minX = minY = maxX = maxY = 0;
}

namespace KeptFigureRecordImpl {
const char *const FigureKeys[] = {"TFigRect", "TFigHCylinder", "TFigRamp", "TFigVCylinder", "TFigRoof",
                                  "TFigPolygon", "TFigText2D", "TFigGroup", "TFigAcc"};
} // namespace KeptFigureRecordImpl

bool IsFigureKey(const QString &key)
{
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
    for (const char *k : KeptFigureRecordImpl::FigureKeys)
        if (key == QByteArrayView(k, qsizetype(std::strlen(k))))
            return true;
    return false;
}
