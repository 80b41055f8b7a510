#include "track/flex_path.h"

#include "platform/check.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "platform/canvas.h"
#include "track/accessory_3d.h"
#include "track/build_context_3d.h"
#include "track/curved_path.h"
#include "track/rail_draw_common.h"
#include "track/rail_file_lines.h"
#include "track/road_markings.h"
#include "track/straight_path.h"
#include "track/supports_3d.h"

namespace FlexPathImpl {

// Colour of the unbent rest of a flexible road.
constexpr TColor RestColor = 0xC0C0C0;

// Negates the lateral offset of every shape-4 record (road markings and their parameter records).
void NegateMarkingOffsets(TAccessories &groups)
{
    for (TRailAccessories &records : groups) {
        for (TRailAccessory &r : records) {
            if (r.Shape == asProfile2D && r.Points.size() >= 3)
                r.Points[2].X = -r.Points[2].X;
        }
    }
}

} // namespace FlexPathImpl

// ---- TFlexPath ------------------------------------------------------------------------------

// The base constructor lays a track rest (its own SetStraightRemainder); the road lays its own.
TFlexPath::TFlexPath(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                     const TJunctionPoint &startJoint, double pieceLength, double minRadius, bool connect)
    : TFlexRail(name, partNumber, metrics, startJoint, pieceLength, minRadius, connect)
{
    RenewEnd();
}

void TFlexPath::SetSelected(bool value)
{
    TFlexRail::SetSelected(value);
    for (const std::unique_ptr<TRail> &section : Sections)
        section->SetSelected(value);
}

// The sections are added before the accessories are copied into the road, so they are given their
// copies at the end.
std::unique_ptr<TRail> TFlexPath::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    start.Direction = NormalizeAngle(start.Direction + 180);
    auto copy = std::make_unique<TFlexPath>(Name, PartNumber, Metrics, start, PieceLength, MinRadiusLimit, false);
    copy->AddSectionsOf(*this);
    copy->SetFinished(Finished);
    CopyInto(copy.get());
    copy->RefreshSegments();
    return copy;
}

// A finished road draws its sections without joint markers between them (flags $4 and $8) and its
// own markers at both ends; a selected road shows the edges of every section.
void TFlexPath::Draw(const TDrawContext &dc) const
{
    TCanvas &canvas = dc.Canvas;
    int32_t drawFlags = dc.Flags;
    const bool selected = DrawnSelected(Selected, drawFlags);
    if (selected)
        drawFlags |= TDrawFlag::RoadEdges;
    for (const std::unique_ptr<TRail> &section : Sections)
        section->Draw(dc.WithFlags(Finished ? drawFlags | TDrawFlag::NoJoints | TDrawFlag::NoLabel : drawFlags));
    const TColor pen = canvas.Pen.Color;
    if (Finished) {
        if (!(drawFlags & TDrawFlag::NoJoints)) {
            if (!selected)
                canvas.Pen.Color = clBlack;
            TRail::DrawJointMarker(dc, Joints.at(0), Metrics.RailWidth);
            TRail::DrawJointMarker(dc, Joints.at(1), Metrics.RailWidth);
            canvas.Pen.Color = pen;
        }
        DrawRoadTunnelMarks(dc, *this, Metrics.RailWidth);
    } else if (Remainder) {
        canvas.Pen.Color = RemainderColor;
        Remainder->Draw(dc.WithFlags(drawFlags));
        canvas.Pen.Color = pen;
    }
}

// The sections carry their own copies of the accessories, so nothing of the road is lent to them.
// Supports stand at both ends whatever their height (a joint without a support kind gets none).
TSceneObject *TFlexPath::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag)
{
    KAVRO_CHECK(parent, "flexible road built without a parent object");
    if (Finished) {
        for (const std::unique_ptr<TRail> &section : Sections)
            section->Build3D(context, parent, 0, -1);
    }
    if (supports != 0) {
        for (const TJunctionPoint &joint : Joints)
            BuildSupport3D(parent, joint, float(Metrics.RailWidth / 1.2), 5);
    }
    if (context.Terrain3D) {
        for (int32_t i = 0; i < 2 && i < JointCount(); ++i) {
            if (NeedsTunnelPortal(*this, i))
                BuildPathTunnelPortal3D(parent, Joints[size_t(i)]);
        }
    }
    return nullptr;
}

// Only a turn that happened negates the offsets: an unfinished road is not turned, and negating its
// offsets anyway would move its markings to the other side.
void TFlexPath::ChangeStartJoint(int32_t index)
{
    const int32_t before = StartJoint;
    TFlexRail::ChangeStartJoint(index);
    if (index == 1 && StartJoint != before)
        FlexPathImpl::NegateMarkingOffsets(Accessories);
}

void TFlexPath::SetStraightRemainder(const TJunctionPoint &joint, TJunctionPoint &endJoint, double length)
{
    Remainder.reset();
    TJunctionPoint r = joint;
    r.Structure = 0;
    Remainder = std::make_unique<TStraightPath>(QString(), QString(), Metrics, r, length, false);
    Remainder->SetColor(FlexPathImpl::RestColor);
    endJoint = Remainder->Joints.at(1);
    endJoint.Owner = this;
}

void TFlexPath::AddStraightSection(double length)
{
    if (length == 0)
        return;
    TJunctionPoint e;
    GetEndJoint(false, e);
    length = NewStraightLength(length);
    auto section = std::make_unique<TStraightPath>(QString::number(SectionCount() + 1), QString(), Metrics, e, length, false);
    section->SetColor(Color);
    section->SetSelected(Selected);
    CopyAccessoriesInto(*section);
    Sections.push_back(std::move(section));
    RenewEnd();
}

void TFlexPath::AddCurvedSection(uint8_t direction, bool clamp, double radius, double angle)
{
    TJunctionPoint e;
    GetEndJoint(false, e);
    if (radius < MinRadiusLimit)
        radius = MinRadiusLimit;
    NewCurveShape(radius, angle);
    const uint8_t hand = direction == 1 ? 1 : 0;
    auto section = std::make_unique<TCurvedPath>(QString::number(SectionCount() + 1), QString(), Metrics, e, radius,
                                                 angle, hand, false);
    section->SetColor(Color);
    section->SetSelected(Selected);
    CopyAccessoriesInto(*section);
    Sections.push_back(std::move(section));
    RenewEnd();
}

void TFlexPath::RefreshSegments()
{
    for (const std::unique_ptr<TRail> &section : Sections)
        ClearAccessories(*section);
    for (const std::unique_ptr<TRail> &section : Sections)
        CopyAccessoriesInto(*section);
}

QString TFlexPath::DefinitionClassName() const
{
    return QStringLiteral("TFlexPath");
}

void TFlexPath::MirrorSection(TRail &section, bool vertical, double axis)
{
    if (auto *curve = dynamic_cast<TCurvedPath *>(&section))
        curve->FlipDirection();
    section.Mirror(vertical, axis);
}

// Offsets are stored for the road's orientation. A curved section's offset is radial, so a curve of
// hand 0 (centre on the right) takes it negated. A straight section counts from its start joint: one
// turned end for end with the road (start joint 1) runs against the road's orientation and takes it
// negated as well, so that refreshing a turned road leaves its markings where they were.
void TFlexPath::CopyAccessoriesInto(TRail &section) const
{
    for (const TRailAccessories &records : Accessories) {
        if (records.empty())
            continue;
        section.AddAccessoryGroup(records.front(), false);
        for (size_t i = 1; i < records.size(); ++i)
            section.AppendAccessory(records[i], false);
    }
    const auto *curve = dynamic_cast<const TCurvedPath *>(&section);
    if (curve ? curve->Hand == 0 : section.StartJoint != 0)
        FlexPathImpl::NegateMarkingOffsets(section.Accessories);
}

// ---- TStretchPath ---------------------------------------------------------------------------

TStretchPath::TStretchPath(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                           const TJunctionPoint &startJoint, double minLength, double maxLength, bool connect)
    : TFlexPath(name, partNumber, metrics, startJoint, maxLength, -1, connect)
{
    // Written in full: kept as it reads back.
    MinLength = PlanNumberAsRead(minLength);
}

std::unique_ptr<TRail> TStretchPath::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    start.Direction = NormalizeAngle(start.Direction + 180);
    auto copy = std::make_unique<TStretchPath>(Name, PartNumber, Metrics, start, MinLength, PieceLength, false);
    for (const std::unique_ptr<TRail> &section : Sections)
        copy->AddStraightSection(section->GetLength());
    copy->SetFinished(Finished);
    CopyInto(copy.get());
    copy->RefreshSegments();
    return copy;
}

void TStretchPath::WriteDefinition(QByteArray &out) const
{
    const double length = Sections.empty() ? 0 : Sections.front()->GetLength();
    AppendPlanText(out, DefinitionClassName());
    TPlanFields(out).TrimmedText(Name).Text(PartNumber).Number(MinLength).Number(PieceLength).Number(length);
    out += "\r\n";
}

// The new length replaces the old one: the road is lengthened, never given a second section.
void TStretchPath::AddStraightSection(double length)
{
    if (!Sections.empty()) {
        length += Sections.front()->GetLength();
        Sections.clear();
        if (length == 0) {
            // Nothing left to lay: the rest runs from joint 0 again.
            RenewEnd();
            return;
        }
    } else if (length < MinLength) {
        length = MinLength;
    }
    TFlexPath::AddStraightSection(length);
}

void TStretchPath::AddCurvedSection(uint8_t direction, bool clamp, double radius, double angle) {}

bool TStretchPath::SectionValuesInFull() const
{
    return true;
}

QString TStretchPath::DefinitionClassName() const
{
    return QStringLiteral("TStretchPath");
}

bool TStretchPath::SameAs(const TRail &other) const
{
    if (!TFlexRail::SameAs(other))
        return false;
    const auto &o = static_cast<const TStretchPath &>(other);
    return SameMeasure(MinLength, o.MinLength);
}
