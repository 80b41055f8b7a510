#include "layout/library_items.h"

#include <cmath>

#include "figures/fig_acc.h"
#include "foundation/geometry.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/part_palette.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/curved_path.h"
#include "track/flex_path.h"
#include "track/straight_path.h"

namespace LibraryItemsImpl {

bool IsStackingMarker(const TRailAccessory &record)
{
    return record.Name.contains(StackingMarkerName);
}

// The stacking type of a group: the Kind of its last record when that is a stacking marker.
QString StackingType(const TRailAccessories &group)
{
    if (group.empty() || !IsStackingMarker(group.back()))
        return QString();
    return group.back().Kind;
}

void ScalePoint(TCoord &point, double factor)
{
    point.X *= factor;
    point.Y *= factor;
}

// Re-places a piece from its joint 0 as it lies, so that a changed length or radius takes effect.
void Replace(TRail &piece)
{
    if (piece.JointCount() == 0)
        return;
    TJunctionPoint start;
    piece.GetJoint(0, start);
    start.Direction = NormalizeAngle(start.Direction + 180);
    piece.PlaceAt(start);
}

// The library scale that accessories are sized for: the current library's (a library of all scales
// has taken the working scale).
double CurrentLibraryScale(const TLibraryModel &model)
{
    const TLibrary *library = model.Current();
    return library ? library->Scale : 0;
}

// A copy of an accessory group of the holder part of the current accessory library, sized and freed.
std::optional<TRailAccessories> LibraryAccessoryGroup(const TLibraryModel &model, int32_t tag)
{
    if (model.LibraryParts.empty())
        return std::nullopt;
    const TRail &holder = *model.LibraryParts.front();
    if (tag < 0 || tag >= holder.AccessoryGroupCount())
        return std::nullopt;
    TRailAccessories group = holder.GetAccessoryGroup(tag);
    if (group.empty())
        return std::nullopt;
    AdaptAccessoryGroupToScale(group, CurrentLibraryScale(model));
    SetFreeAccessoryFlags(group);
    return group;
}

void TurnAround(TRailAccessory &record)
{
    record.Yaw = NormalizeAngle(record.Yaw + 180);
}

// Places the group as a new accessory figure at the plan point (x, y) on the active layer, appended
// over the tracks, selected; mode 1 (placement at the view centre) assumes the positive side.
int32_t AddAccessoryFigure(TRailway &plan, const TRailAccessories &group, double x, double y, int32_t mode)
{
    auto figure = std::make_unique<TFigAcc>(group, x, y, mode == 1);
    figure->SetLayer(plan.ActiveLayer());
    const int32_t index = plan.AddFigure(std::move(figure), true);
    plan.SetFigureSelected(index, true);
    plan.GetFigure(index)->ActivePoint = -1;
    return index;
}

// Stacks the new group onto the existing one: positions move by the existing group's position, and the
// new group stands on the heights of the markers already in the stack (or, for "<RS" types, lies that
// far along −Y).
void StackGroups(TRailAccessories &existing, TRailAccessories added)
{
    const QString type = StackingType(added);
    const TCoord offset = existing.front().Points.empty() ? TCoord{0, 0} : existing.front().Points.front();
    double stackHeight = 0;
    for (const TRailAccessory &record : existing)
        if (IsStackingMarker(record))
            stackHeight += record.Elevation;
    const bool along = type.startsWith(QLatin1String("<RS"));
    if (along)
        added.front().OnTop = 0;
    for (TRailAccessory &record : added) {
        if (!record.Points.empty()) {
            record.Points.front().X += offset.X;
            record.Points.front().Y += offset.Y;
            if (along)
                record.Points.front().Y -= stackHeight;
        }
        if (!along && !IsStackingMarker(record))
            record.Elevation += stackHeight;
    }
    const QString newName = added.front().Name;
    for (TRailAccessory &record : added)
        existing.push_back(std::move(record));
    TRailAccessory &first = existing.front();
    first.Name = AppendToLanguageTexts(newName, QStringLiteral(" + "), first.Name);
    if (first.Kind.isEmpty())
        first.Kind = QStringLiteral("[stacked]");
}

} // namespace LibraryItemsImpl

void ScaleAccessoryGroup(TRailAccessories &group, double factor, bool sizes)
{
    using namespace LibraryItemsImpl;
    for (TRailAccessory &record : group) {
        const size_t count = record.Shape == asPolygon ? record.Points.size() : std::min<size_t>(2, record.Points.size());
        for (size_t i = 0; i < count; ++i)
            ScalePoint(record.Points[i], factor);
        if (sizes) {
            record.Elevation *= factor;
            record.Height *= factor;
            record.VehicleValue = float(record.VehicleValue * factor);
        }
    }
}

void AdaptAccessoryGroupToScale(TRailAccessories &group, double libraryScale)
{
    if (group.empty() || group.front().Scale == libraryScale)
        return;
    // A group or library without a usable scale cannot be sized; it is placed as it is.
    if (!(group.front().Scale > 0) || !(libraryScale > 0))
        return;
    ScaleAccessoryGroup(group, group.front().Scale / libraryScale, true);
    for (TRailAccessory &record : group)
        record.Scale = libraryScale;
}

void SetFreeAccessoryFlags(TRailAccessories &group)
{
    if (group.empty())
        return;
    TRailAccessory &first = group.front();
    first.Movable = 1;
    first.FixedX = 0;
    first.FixedY = 0;
    first.Free = 1;
}

void RescalePathPiece(TRail &piece, double factor, double workingScale)
{
    using namespace LibraryItemsImpl;
    if (auto *road = dynamic_cast<TFlexPath *>(&piece))
        road->MinRadiusLimit *= factor;
    else if (auto *curve = dynamic_cast<TCurvedPath *>(&piece))
        curve->Radius *= factor;
    else if (auto *straight = dynamic_cast<TStraightPath *>(&piece))
        straight->Length *= factor;
    else
        return;
    TRailMetrics metrics = piece.Metrics;
    metrics.Gauge = double(RoundToDigits(2, factor * metrics.Gauge));
    metrics.Scale = workingScale;
    metrics.ScaleName = QStringLiteral("1/") + FloatToStrG(workingScale);
    for (float *size : {&metrics.RailWidth, &metrics.RailHeight, &metrics.SleeperWidth, &metrics.SleeperHeight,
                        &metrics.SleeperDepth})
        *size = float(RoundToDigits(4, factor * double(*size)));
    piece.SetMetrics(metrics);
    Replace(piece);
}

void RescaleLibraryPieces(TLibraryModel &model)
{
    const double working = model.WorkingScale;
    if (!(working > 0))
        return;
    for (const std::unique_ptr<TRail> &part : model.LibraryParts) {
        if (part->Metrics.Scale == working || !(part->Metrics.Scale > 0))
            continue;
        const double factor = part->Metrics.Scale / working;
        RescalePathPiece(*part, factor, working);
        for (int32_t g = 0; g < part->AccessoryGroupCount(); ++g) {
            TRailAccessories &group = part->GetAccessoryGroup(g);
            for (TRailAccessory &record : group) {
                // A 2D profile's first point holds its kind, not a length: it keeps it, and every later
                // point is a length. Other shapes that are no box keep their values after the second point.
                const bool profile = record.Shape == asProfile2D;
                const size_t from = profile ? 1 : 0;
                const size_t to = record.Shape == asPolygon || profile ? record.Points.size()
                                                                      : std::min<size_t>(2, record.Points.size());
                for (size_t i = from; i < to; ++i)
                    LibraryItemsImpl::ScalePoint(record.Points[i], factor);
                record.Elevation *= factor;
                record.Height *= factor;
                record.VehicleValue = float(record.VehicleValue * factor);
                record.Scale = working;
            }
        }
        // The road's sections draw copies of its accessories: they follow the new sizes.
        if (auto *road = dynamic_cast<TFlexPath *>(part.get()))
            road->RefreshSegments();
    }
}

TPoint LibraryDropPoint(int32_t x, int32_t y, double zoom, int32_t offsetX, int32_t offsetY)
{
    return TPoint{CheckedInt(std::nearbyint(x / zoom - offsetX)), CheckedInt(std::nearbyint(y / zoom - offsetY))};
}

TLibraryItemResult PlaceDraggedLibraryItem(TRailway &plan, const TLibraryModel &model, int32_t tag, TPoint at,
                                           TColor color)
{
    using namespace LibraryItemsImpl;
    TLibraryItemResult result;
    const TLibrary *library = model.Current();
    if (!library)
        return result;
    if (library->LibType == QChar(TLibraryType::Accessories)) {
        std::optional<TRailAccessories> group = LibraryAccessoryGroup(model, tag);
        if (!group)
            return result;
        if (at.X < 0)
            TurnAround(group->front());
        plan.DeselectAll();
        result.FigureIndex = AddAccessoryFigure(plan, *group, at.X, at.Y, 0);
    } else {
        if (tag < 0 || tag >= int32_t(model.LibraryParts.size()))
            return result;
        const TRail &part = *model.LibraryParts[size_t(tag)];
        std::unique_ptr<TRail> piece = part.CreateCopy();
        // A flexible part is dropped as one straight of its length; one with sections of its own (a
        // ramp) keeps them.
        if (auto *flex = dynamic_cast<TFlexRail *>(piece.get()); flex && flex->SectionCount() == 0) {
            flex->AddStraightSection(flex->PieceLength);
            flex->SetFinished(true);
            result.StraightAdded = true;
        }
        piece->SetColor(color);
        piece->SetLayer(plan.ActiveLayer());
        piece->SetPropFlags(part.PropFlags);
        TJunctionPoint start;
        start.X = at.X;
        start.Y = at.Y;
        start.Z = 0;
        start.Direction = 0;
        piece->PlaceAt(start);
        plan.DeselectAll();
        result.RailIndex = plan.AddRail(std::move(piece));
        plan.SetRailSelected(result.RailIndex, true);
    }
    result.Done = result.RailIndex >= 0 || result.FigureIndex >= 0;
    if (result.Done)
        plan.SetCurrentFreePointIndex(-1);
    return result;
}

TLibraryItemResult AccessoryButtonClick(TRailway &plan, TLibraryModel &model, int32_t tag, TCoord viewCentre)
{
    using namespace LibraryItemsImpl;
    TLibraryItemResult result;
    std::optional<TRailAccessories> group = LibraryAccessoryGroup(model, tag);
    if (!group)
        return result;
    const QString markKey = group->front().Name;

    // A refused or failed placement leaves the plan as it was.
    TPlanEdit edit(plan);
    edit.Touch(TPlanPart::Figures | TPlanPart::Selection);
    TFigure *selected = plan.SingleSelectedFigure();
    auto *accessoryFigure = dynamic_cast<TFigAcc *>(selected);
    const QString newType = StackingType(*group);
    if (accessoryFigure && accessoryFigure->Holder && accessoryFigure->Holder->AccessoryGroupCount() > 0 &&
        !newType.isEmpty() && !StackingType(accessoryFigure->Records()).isEmpty()) {
        TRailAccessories &existing = accessoryFigure->Holder->GetAccessoryGroup(0);
        if (StackingType(existing) != newType) {
            result.Box = TCommandMessage{QStringLiteral("Type mismatch.")};
            return result;
        }
        if (existing.front().Scale != group->front().Scale) {
            result.Box = TCommandMessage{QStringLiteral("Scale mismatch.")};
            return result;
        }
        StackGroups(existing, std::move(*group));
        plan.MarkFigureChanged(selected);
        for (int32_t i = 0; i < plan.FigureCount(); ++i)
            if (&plan.ReadFigure(i) == selected)
                result.FigureIndex = i;
    } else {
        if (viewCentre.X < 0)
            TurnAround(group->front());
        result.FigureIndex = AddAccessoryFigure(plan, *group, viewCentre.X, viewCentre.Y, 1);
        if (result.FigureIndex < 0)
            return result;
    }
    result.Done = true;
    edit.Commit(QStringLiteral("Add accessory"));
    MarkPartButtonUsed(model, markKey);
    return result;
}
