/*
 * Lets library objects stand free on the plan by keeping them as accessory group 0 of a privately
 * owned rail piece of length 0, which does the drawing, outlines and 3D building. The figure
 * stores no position of its own: PlacementPoint derives it from the first record and the holder's
 * start joint, and Move and RotateAround feed a new one back through PlaceAt. Rotate and Mirror
 * build on those two. The holder's LibraryRef decides whether saving writes a reference or the
 * full records, so PlaceAt and RotateAround clear it.
 */
#include "figures/fig_acc.h"

#include <algorithm>

#include "figures/figure_lines.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "platform/check.h"
#include "track/accessory_3d.h"
#include "track/rail_file_lines.h"

namespace FigAccImpl {

// The holder: a straight piece of length 0 at the origin that leaves at −90°, so that joint 0 points
// to +Y and its accessories' side and back offsets run along plan X and Y.
std::unique_ptr<TStraightRail> MakeHolder()
{
    TRailMetrics metrics;
    metrics.Scale = 1;
    TJunctionPoint start;
    start.Direction = -90;
    return std::make_unique<TStraightRail>(QString(), QString(), metrics, start, 0.0, false);
}

} // namespace FigAccImpl

TFigAcc::TFigAcc(const TRailAccessories &records, double x, double y, bool assumePositiveSide)
    : Holder(FigAccImpl::MakeHolder())
{
    // Checked before the records are read: front() here and in GetName, GetDescription, Build3D
    // and Mirror is undefined for an empty list.
    KAVRO_CHECK(!records.empty(), "an accessory figure made of no accessory");
    Holder->AddAccessoryGroup(records.front(), false);
    Holder->InsertAccessoryRows(records, 1, 0);
    // Placing a group where it already lies would only add rounding noise to its points.
    const TCoord at = PlacementPoint();
    if (assumePositiveSide || at.X != x || at.Y != y)
        Holder->PlaceAccessoryGroup(0, assumePositiveSide, x, y);
    // Records read from accessory lines carry the side flag; a free accessory has no track side.
    Holder->GetAccessoryGroup(0).front().TurnOnCross = 0;
}

const TRailAccessories &TFigAcc::Records() const
{
    // A unique_ptr does not pass constness on, so *Holder is mutable even in this const method;
    // as_const keeps the access read-only.
    return std::as_const(*Holder).GetAccessoryGroup(0);
}

TCoord AccessoryPlacementPoint(const TRail &piece, int32_t group)
{
    const TRailAccessory &first = piece.GetAccessoryGroup(group).front();
    const TJunctionPoint &joint = piece.Joints.at(size_t(piece.StartJoint));
    if (first.Points.empty())
        return TCoord{joint.X, joint.Y};
    // The first point's X and Y are offsets in a frame turned to this heading, not plan
    // coordinates. A joint direction of 90 with Rotation 30 gives 30 + 90 − 180 = −60 before
    // normalizing.
    const double heading = NormalizeAngle(first.Rotation + joint.Direction - 180);
    return OffsetPoint(joint.X, joint.Y, first.Points[0].X, first.Points[0].Y, heading);
}

TCoord TFigAcc::PlacementPoint() const
{
    return AccessoryPlacementPoint(*Holder, 0);
}

void TFigAcc::PlaceAt(double x, double y)
{
    Holder->PlaceAccessoryGroup(0, false, x, y);
    // The group no longer lies where the library part puts it: from now on its own lines are written.
    Holder->LibraryRef.clear();
}

QString TFigAcc::GetName() const
{
    return Records().front().Name;
}

QString TFigAcc::GetDescription() const
{
    return Records().front().Kind;
}

double TFigAcc::GetElevation() const
{
    // Joint 0 can speak for the holder because SetElevation sets all joint heights together; the
    // single precision matches what SetElevation takes.
    return float(Holder->Joints.at(0).Z);
}

double TFigAcc::GetHeight() const
{
    return 999;
}

void TFigAcc::SetElevation(float elevation)
{
    Holder->SetAllHeights(elevation);
}

void TFigAcc::SetHeight(float)
{
}

TCoord TFigAcc::GetPoint(int32_t) const
{
    return TCoord{};
}

void TFigAcc::SetPoint(int32_t, const TCoord &)
{
}

TCoord TFigAcc::GetCenter() const
{
    double minX, minY, maxX, maxY;
    GetBounds(minX, minY, maxX, maxY);
    return TCoord{minX + (maxX - minX) / 2, minY + (maxY - minY) / 2};
}

// The copy is placed where this figure's group lies (its placement point, which is the first point
// itself when the record has no direction offset), then takes the records exactly, so that a copy in
// an undo step is this figure to the last bit.
std::unique_ptr<TFigure> TFigAcc::CreateCopy() const
{
    const TCoord at = PlacementPoint();
    auto copy = std::make_unique<TFigAcc>(Records(), at.X, at.Y, false);
    // Overwrites the group the constructor has just placed, including the side flag it cleared.
    copy->Holder->SetAccessoryGroup(0, Records());
    // No PlaceAt may follow this: it would clear the reference and the copy would save full
    // accessory lines.
    copy->Holder->LibraryRef = Holder->LibraryRef;
    copy->SetElevation(float(GetElevation()));
    copy->SetGrounded(Grounded);
    CopyCommonInto(*copy);
    return copy;
}

void TFigAcc::Draw(const TDrawContext &dc) const
{
    Holder->Draw(dc.WithFlags(AccessoryHolderDrawFlags));
}

void TFigAcc::DrawHandles(const TDrawContext &, int32_t) const
{
}

void TFigAcc::Build3D(const TBuild3DContext &context, TSceneObject *parent) const
{
    KAVRO_CHECK(parent != nullptr, "a figure built without a parent");
    // The first record's VehicleValue lifts the whole group. Elevation 50, VehicleValue 10 and
    // ExtraHeight 5 give a base of 65, handed on as 0.65.
    const double base = GetElevation() + double(Records().front().VehicleValue) + double(ExtraHeight);
    BuildAccessories3D(context, *Holder, parent, float(base * 0.01));
}

void TFigAcc::Move(float dx, float dy)
{
    const TCoord p = PlacementPoint();
    PlaceAt(p.X + dx, p.Y + dy);
}

void TFigAcc::Rotate(float angle)
{
    RotateAround(GetCenter(), angle);
}

void TFigAcc::RotateAround(const TCoord &centre, float angle)
{
    if (angle == 0)
        return;
    const TCoord p = PlacementPoint();
    const double e = DirectionAngle(centre, p);
    // With a direction outside this range the placement point stays where it is and only the turn
    // below is applied.
    if (e > -360 && e < 360) {
        const TCoord moved = PolarPoint(centre.X, centre.Y, CoordDistance(centre, p),
                                        double((long double)(angle + e) * DegToRadFactor));
        PlaceAt(moved.X, moved.Y);
    }
    TRailAccessory &first = Holder->GetAccessoryGroup(0).front();
    first.Yaw = NormalizeAngle(first.Yaw + angle);
    // Needed here as well, because PlaceAt may have been skipped above.
    Holder->LibraryRef.clear();
}

void TFigAcc::Mirror(bool flipX, double axis)
{
    // Turn and centre are read before Move and Rotate change the group. With flipX, centre X 120
    // and axis 100 the group moves by −40 to 80; a turn of 30 gets 2 × 330 = 660 added, which is
    // 690, or 330 = 360 − 30. Otherwise it gets 180 − 60 = 120 added, which is 150 = 180 − 30.
    const double turn = Records().front().Yaw;
    const TCoord c = GetCenter();
    if (flipX) {
        Move(float(-2 * (c.X - axis)), 0);
        Rotate(float(2 * (360 - turn)));
    } else {
        Move(0, float(-2 * (c.Y - axis)));
        Rotate(float(180 - 2 * turn));
    }
}

void TFigAcc::GetBounds(double &minX, double &minY, double &maxX, double &maxY) const
{
    // The holder wants both X limits first, then both Y limits, unlike this method's own parameter
    // order; swapping them would compile unnoticed.
    Holder->GetAccessoryCorners(0, nullptr, minX, maxX, minY, maxY);
}

void TFigAcc::GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const
{
    regions.clear();
    TCoordsArr outline;
    Holder->GetAccessoryOutline(0, toScreen, outline);
    for (const TCoords &polygon : outline) {
        TPoints points;
        points.reserve(polygon.size());
        for (const TCoord &c : polygon)
            points.push_back(TPoint{FigureWholeMm(c.X), FigureWholeMm(c.Y)});
        regions.push_back(std::move(points));
    }
}

void TFigAcc::GetTerrainRegion(TRegions &regions, float) const
{
    regions.clear();
}

int32_t TFigAcc::PointCount() const
{
    return 0;
}

int32_t TFigAcc::MemorySize() const
{
    return int32_t(std::min<int64_t>(int64_t(TFigure::MemorySize()) + Holder->GetMemorySize(), INT32_MAX));
}

QString TFigAcc::SaveToStream(int32_t indent, TPlanWriteState &state) const
{
    // The count is written even when a library reference replaces the accessory lines.
    int32_t count = 0;
    for (const TRailAccessories &group : Holder->Accessories)
        count += int32_t(group.size());
    QString text = FigureIndent(indent) + QStringLiteral("TFigAcc|") + QString::number(count) + QLatin1Char('|') +
                   FigureSingle(float(GetElevation())) + QLatin1Char('|') + FigureFlag(Grounded) + FigureLineEnd;
    if (!Holder->LibraryRef.isEmpty())
        text += QLatin1Char('{') + Holder->LibraryRef + QLatin1Char('}') + FigureLineEnd;
    else
        text += WriteAccessories(*Holder, indent + 2, -1, state);
    const QString close = QStringLiteral("&AccDefsEnd") + FigureLineEnd;
    return text + (Holder->LibraryRef.isEmpty() ? FigureIndent(indent) + close : close);
}

bool TFigAcc::SameAs(const TFigure &other) const
{
    if (!SameFigure(other))
        return false;
    // static_cast checks nothing itself, so it relies on SameFigure having turned down other
    // classes.
    const auto &o = static_cast<const TFigAcc &>(other);
    // ExtraHeight is not compared: a different fit to the terrain alone makes no difference here.
    return Holder->Accessories == o.Holder->Accessories && Holder->Joints.at(0).Z == o.Holder->Joints.at(0).Z &&
           Holder->LibraryRef == o.Holder->LibraryRef;
}
