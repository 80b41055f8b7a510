/*
 * Turns the lines that describe a compound piece into a TRailContainer, one line at a time, with
 * the state between lines held in the object. A header line stores the name and the expected part
 * count, each RCdata line then adds one part to the piece being built, and the line that brings
 * the count to zero hands the finished piece to the caller. Route, route limit and APL lines act
 * on the caller's current piece instead, so they need the finished piece to be current. Metrics
 * and accessory lines go to the latest part, and metrics given to single parts are remembered so
 * that they can be set again after the whole piece receives its own.
 */
#include "layout/rail_container_lines.h"

#include "foundation/text_routines.h"
#include "layout/piece_definitions.h"
#include "layout/piece_records.h"
#include "layout/plan_text.h"
#include "switchwork/rail_container.h"

namespace RailContainerLinesImpl {

// The key of a part's definition line and the rest after its "|".
QByteArrayView CutPartKey(QByteArrayView line, QByteArrayView &rest)
{
    // Only the first bar splits the line, and the key is trimmed while the rest stays as it is:
    // "Key |a|b" gives "Key" and "a|b". Without a bar the whole line is the key.
    const qsizetype bar = line.indexOf('|');
    if (bar < 0) {
        rest = QByteArrayView();
        return TrimmedPlanText(line);
    }
    rest = line.sliced(bar + 1);
    return TrimmedPlanText(line.first(bar));
}

// An optional single-precision field: missing or empty gives 0.
float OptionalNumber(QByteArrayView &rest, TDecimalSeparator separator)
{
    const QByteArrayView field = CutPlanField(rest, '|');
    // The trimmed field decides, so a field of blanks also gives 0 and never reaches the number
    // reader.
    return TrimmedPlanText(field).isEmpty() ? 0.0f : PlanSingleValue(ReadPlanNumber(field, separator));
}

QString Field(QByteArrayView &rest)
{
    return PlanString(CutPlanField(rest, '|'));
}

} // namespace RailContainerLinesImpl

TRailContainerLines::TRailContainerLines() = default;
TRailContainerLines::~TRailContainerLines() = default;

// Taken tells the caller whether the line was one of these kinds. An error can accompany a taken
// line, and Complete is filled only by the last part of a compound piece.
TRailContainerLineResult TRailContainerLines::Line(QByteArrayView key, QByteArrayView rest, TRail *current,
                                                   const TRailContainerReadContext &context)
{
    using namespace RailContainerLinesImpl;
    TRailContainerLineResult result;
    if (PlanTextIs(key, "TRailContainer")) {
        result.Taken = true;
        result.NewPiece = true;
        // A finished piece was moved out of Building, so what still stands here is a piece whose
        // parts ran out early. It must be reported before Header is overwritten, because the
        // message uses the old name.
        if (Building && Missing > 0)
            result.Error = QStringLiteral("The compound piece \"%1\" lacks %2 of its parts and was left out.")
                               .arg(ShownFileText(Header.Name), QString::number(Missing));
        Building.reset();
        // The entries point to parts of the previous compound piece and mean nothing for the next
        // one.
        OwnMetrics.clear();
        THeader h;
        h.Name = TrimmedPlanString(Field(rest));
        // Unlike the name and the description, the part number keeps its blanks.
        h.PartNumber = Field(rest);
        h.Count = ReadPlanInteger(CutPlanField(rest, '|'));
        h.Description = TrimmedPlanString(Field(rest));
        h.PreviewYFactor = OptionalNumber(rest, context.Separator);
        h.PreviewAngle = OptionalNumber(rest, context.Separator);
        Header = h;
        // A count of zero or less leaves no header open, so part lines that follow are refused.
        HeaderRead = h.Count >= 1;
        Missing = h.Count;
        if (!HeaderRead)
            result.Error = QStringLiteral("The compound piece \"%1\" has no parts (%2) and was left out.")
                               .arg(ShownFileText(h.Name), QString::number(h.Count));
        return result;
    }
    if (PlanTextIs(key, "RCdata")) {
        result = PartLine(rest, context);
        result.Taken = true;
        return result;
    }
    if (PlanTextIs(key, "RCroute")) {
        result.Taken = true;
        auto *container = dynamic_cast<TRailContainer *>(current);
        if (!container) {
            result.Error = QStringLiteral("Cannot add RC route.");
            return result;
        }
        // The values up to the first empty one.
        TIntArray values;
        // The list is the first bar-delimited field, cut at semicolons: "3;5;;7" gives 3 and 5, as
        // the empty third item ends the loop. An empty field adds an empty route.
        QByteArrayView items = CutPlanField(rest, '|');
        while (!items.isEmpty()) {
            const QByteArrayView item = CutPlanField(items, ';');
            if (TrimmedPlanText(item).isEmpty())
                break;
            values.push_back(ReadPlanInteger(item));
        }
        container->AddRoute(values);
        return result;
    }
    if (PlanTextIs(key, "RCroute_limit")) {
        result.Taken = true;
        auto *container = dynamic_cast<TRailContainer *>(current);
        if (!container) {
            result.Error = QStringLiteral("Cannot set RC route limit.");
            return result;
        }
        container->RouteLimit = ReadPlanInteger(CutPlanField(rest, '|'));
        return result;
    }
    if (PlanTextIs(key, "APL")) {
        // Without a compound piece the line is left untaken and no error is set, unlike the route
        // lines.
        if (auto *container = dynamic_cast<TRailContainer *>(current)) {
            result.Taken = true;
            container->AvgPartLength = ReadPlanNumber(CutPlanField(rest, '|'), context.Separator);
        }
        return result;
    }
    return result;
}

// "RCdata|" direction "|" distance "|" rotation "|" n "|" n map values "|" and the part's definition.
TRailContainerLineResult TRailContainerLines::PartLine(QByteArrayView rest, const TRailContainerReadContext &context)
{
    using namespace RailContainerLinesImpl;
    // The fields are cut in file order so that what remains is the part's definition:
    // "90|12.5|0|2|0|1|Key|a" gives direction 90, distance 12.5, rotation 0, the map {0, 1} and
    // the definition "Key|a".
    TRailContainerLineResult result;
    const double direction = ReadPlanNumber(CutPlanField(rest, '|'), context.Separator);
    const double distance = ReadPlanNumber(CutPlanField(rest, '|'), context.Separator);
    const double rotation = ReadPlanNumber(CutPlanField(rest, '|'), context.Separator);
    const int32_t n = ReadPlanInteger(CutPlanField(rest, '|'));
    TJPList map;
    // Each value is a field of the line: a count larger than the fields fails on the first missing one.
    for (int32_t i = 0; i < n; ++i)
        map.push_back(ReadPlanInteger(CutPlanField(rest, '|')));
    if (!HeaderRead || Missing < 1) {
        result.Error = QStringLiteral("A part line without its compound piece was left out.");
        return result;
    }
    QByteArrayView partRest;
    const QByteArrayView partKey = CutPartKey(rest, partRest);
    std::unique_ptr<TRail> part = CreatePieceFromDefinition(partKey, partRest, context.Metrics, context.Placement,
                                                            context.Separator, context.LibraryMode, context.Texts,
                                                            context.ReferenceExtra);
    if (!part || part->JointCount() == 0) {
        result.Error = QStringLiteral("The compound piece \"%1\" has a part of an unknown kind (%2) and was left out.")
                           .arg(ShownFileText(Header.Name), ShownFileText(PlanString(partKey), 64));
        // One unusable part discards the whole compound piece. With the header closed, its
        // remaining part lines are refused too.
        Building.reset();
        HeaderRead = false;
        return result;
    }
    // The first part creates the container, and its direction, distance and rotation are not used;
    // later parts are added with theirs.
    if (!Building)
        Building = std::make_unique<TRailContainer>(Header.Name, Header.PartNumber, Header.Description,
                                                    context.Metrics, context.Placement, std::move(part), map,
                                                    Header.PreviewYFactor, Header.PreviewAngle, false);
    else
        Building->AddPart(std::move(part), map, direction, distance, rotation);
    // With a count of 3, Missing goes 2, 1, 0, and the third part completes the piece. The move
    // leaves Building empty, so LastPart then looks at the current piece.
    if (--Missing == 0) {
        HeaderRead = false;
        result.Complete = std::move(Building);
    }
    return result;
}

// The piece under construction takes precedence over the current one, which is still an earlier
// piece until the last part is read.
TRail *TRailContainerLines::LastPart(TRail *current) const
{
    if (Building)
        return Building->Parts.back().get();
    if (auto *container = dynamic_cast<TRailContainer *>(current))
        return container->Parts.back().get();
    return nullptr;
}

// Lines of these kinds are read and taken even when there is no part to receive them; their values
// are then dropped.
bool TRailContainerLines::PartAttribute(QByteArrayView key, QByteArrayView rest, TRail *current,
                                        const TRailContainerReadContext &context, TRailAccessory &work)
{
    TRail *part = LastPart(current);
    if (PlanTextIs(key, "RM")) {
        // The fields are read over the part's present metrics, or over the context's when there is
        // no part.
        TRailMetrics metrics = part ? part->Metrics : context.Metrics;
        ReadMetricsFields(rest, metrics, context.Separator);
        if (part) {
            part->SetMetrics(metrics);
            // Keeps one entry per part, so that a repeated RM line replaces the earlier values.
            std::erase_if(OwnMetrics, [&](const auto &own) { return own.first == part; });
            OwnMetrics.emplace_back(part, metrics);
        }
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

// The order matters: the piece's metrics are set first and the parts' own ones last, so that the
// latter stand. Owners are matched by address, so the parts must still be the objects that were
// read.
void TRailContainerLines::ApplyMetrics(TRail &current, const TRailMetrics &metrics) const
{
    current.SetMetrics(metrics);
    if (OwnMetrics.empty())
        return;
    auto *container = dynamic_cast<TRailContainer *>(&current);
    if (!container)
        return;
    for (const auto &part : container->Parts)
        for (const auto &[owner, own] : OwnMetrics)
            if (owner == part.get())
                part->SetMetrics(own);
}
