#include "layout/rail_container_lines.h"

#include "foundation/text_routines.h"
#include "layout/piece_definitions.h"
#include "switchwork/rail_container.h"

namespace RailContainerLinesImpl {

// The key of a part's definition line and the rest after its "|".
QString CutPartKey(const QString &line, QString &rest)
{
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        rest.clear();
        return line.trimmed();
    }
    rest = line.mid(bar + 1);
    return line.left(bar).trimmed();
}

// An optional number field: missing or empty gives 0.
float OptionalNumber(QString &rest, TDecimalSeparator separator)
{
    const QString field = ExtractToken(rest, QLatin1Char('|'));
    return field.trimmed().isEmpty() ? 0.0f : float(ReadPlanNumber(field, separator));
}

} // namespace RailContainerLinesImpl

TRailContainerLines::TRailContainerLines() = default;
TRailContainerLines::~TRailContainerLines() = default;

TRailContainerLineResult TRailContainerLines::Line(const QString &key, QString rest, TRail *current,
                                                   const TRailContainerReadContext &context)
{
    using namespace RailContainerLinesImpl;
    TRailContainerLineResult result;
    auto *container = dynamic_cast<TRailContainer *>(current);
    if (key == QLatin1String("TRailContainer")) {
        result.Taken = true;
        result.NewPiece = true;
        if (Building && Missing > 0)
            result.Error = QStringLiteral("The compound piece \"%1\" lacks %2 of its parts and was left out.")
                               .arg(Header.Name)
                               .arg(Missing);
        Building.reset();
        THeader h;
        h.Name = ExtractToken(rest, QLatin1Char('|')).trimmed();
        h.PartNumber = ExtractToken(rest, QLatin1Char('|'));
        h.Count = ReadPlanInteger(ExtractToken(rest, QLatin1Char('|')));
        h.Description = ExtractToken(rest, QLatin1Char('|')).trimmed();
        h.PreviewYFactor = OptionalNumber(rest, context.Separator);
        h.PreviewAngle = OptionalNumber(rest, context.Separator);
        Header = h;
        HeaderRead = h.Count >= 1;
        Missing = h.Count;
        if (!HeaderRead)
            result.Error = QStringLiteral("The compound piece \"%1\" has no parts (%2) and was left out.")
                               .arg(h.Name)
                               .arg(h.Count);
        return result;
    }
    if (key == QLatin1String("RCdata")) {
        result = PartLine(std::move(rest), context);
        result.Taken = true;
        return result;
    }
    if (key == QLatin1String("RCroute")) {
        result.Taken = true;
        if (!container) {
            result.Error = QStringLiteral("Cannot add RC route.");
            return result;
        }
        // The values up to the first empty one.
        TIntArray values;
        for (const QString &item : rest.section(QLatin1Char('|'), 0, 0).split(QLatin1Char(';'))) {
            if (item.trimmed().isEmpty())
                break;
            values.push_back(ReadPlanInteger(item));
        }
        container->AddRoute(values);
        return result;
    }
    if (key == QLatin1String("RCroute_limit")) {
        result.Taken = true;
        if (!container) {
            result.Error = QStringLiteral("Cannot set RC route limit.");
            return result;
        }
        container->RouteLimit = ReadPlanInteger(rest.section(QLatin1Char('|'), 0, 0));
        return result;
    }
    if (key == QLatin1String("APL") && container) {
        result.Taken = true;
        container->AvgPartLength = ReadPlanNumber(rest.section(QLatin1Char('|'), 0, 0), context.Separator);
        return result;
    }
    return result;
}

// "RCdata|" direction "|" distance "|" rotation "|" n "|" n map values "|" and the part's definition.
TRailContainerLineResult TRailContainerLines::PartLine(QString rest, const TRailContainerReadContext &context)
{
    using namespace RailContainerLinesImpl;
    TRailContainerLineResult result;
    const double direction = ReadPlanNumber(ExtractToken(rest, QLatin1Char('|')), context.Separator);
    const double distance = ReadPlanNumber(ExtractToken(rest, QLatin1Char('|')), context.Separator);
    const double rotation = ReadPlanNumber(ExtractToken(rest, QLatin1Char('|')), context.Separator);
    const int32_t n = ReadPlanInteger(ExtractToken(rest, QLatin1Char('|')));
    TJPList map;
    // Each value is a field of the line: a count larger than the fields fails on the first missing one.
    for (int32_t i = 0; i < n; ++i)
        map.push_back(ReadPlanInteger(ExtractToken(rest, QLatin1Char('|'))));
    if (!HeaderRead || Missing < 1) {
        result.Error = QStringLiteral("A part line without its compound piece was left out.");
        return result;
    }
    QString partRest;
    const QString partKey = CutPartKey(rest, partRest);
    std::unique_ptr<TRail> part = CreatePieceFromDefinition(partKey, partRest, context.Metrics, context.Placement,
                                                            context.Separator, context.LibraryMode,
                                                            context.ReferenceExtra);
    if (!part || part->JointCount() == 0) {
        result.Error = QStringLiteral("The compound piece \"%1\" has a part of an unknown kind (%2) and was left out.")
                           .arg(Header.Name, partKey.left(64));
        Building.reset();
        HeaderRead = false;
        return result;
    }
    if (!Building)
        Building = std::make_unique<TRailContainer>(Header.Name, Header.PartNumber, Header.Description,
                                                    context.Metrics, context.Placement, std::move(part), map,
                                                    Header.PreviewYFactor, Header.PreviewAngle, false);
    else
        Building->AddPart(std::move(part), map, direction, distance, rotation);
    if (--Missing == 0) {
        HeaderRead = false;
        result.Complete = std::move(Building);
    }
    return result;
}

TRail *TRailContainerLines::LastPart(TRail *current) const
{
    if (Building)
        return Building->Parts.back().get();
    if (auto *container = dynamic_cast<TRailContainer *>(current))
        return container->Parts.back().get();
    return nullptr;
}

bool TRailContainerLines::PartAttribute(const QString &key, const QString &rest, TRail *current,
                                        const TRailContainerReadContext &context, TRailAccessory &work)
{
    TRail *part = LastPart(current);
    if (key == QLatin1String("RM")) {
        TRailMetrics metrics = part ? part->Metrics : context.Metrics;
        ReadMetricsFields(rest, metrics, context.Separator);
        if (part)
            part->SetMetrics(metrics);
        return true;
    }
    if (IsAccessoryKey(key)) {
        ReadAccessoryFields(key, rest, context.DataVersion, work, context.Separator);
        if (part)
            AttachAccessory(*part, key, work);
        return true;
    }
    return false;
}
