#include "track/flex_rail.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "track/curved_rail.h"
#include "track/rail_file_lines.h"
#include "track/straight_rail.h"

namespace FlexRailImpl {

constexpr double Pi = 3.14159265358979323846;

// The text of a section number, 1-based.
QString SectionNumber(int32_t index)
{
    return QString::number(index + 1);
}

// A number field of a definition line; a missing value reads as 0.
double FieldNumber(const QStringList &values, int32_t index)
{
    if (index >= values.size() || values[index].trimmed().isEmpty())
        return 0;
    return StrToFloatDot(values[index].trimmed());
}

} // namespace FlexRailImpl

// ---- construction ---------------------------------------------------------------------------

TFlexRail::TFlexRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                     const TJunctionPoint &startJoint, double pieceLength, double minRadius, bool connect)
{
    Name = name;
    PartNumber = partNumber;
    Metrics = metrics;
    PieceLength = pieceLength;
    MinRadiusLimit = minRadius;
    StartJoint = 0;
    Color = clNone;
    PlainPiece = 1;
    ProfileGauge = metrics.Gauge;
    TJunctionPoint j0 = startJoint;
    j0.Owner = this;
    j0.Neighbour = nullptr;
    AddJoint(j0);
    TJunctionPoint end;
    // Called on this class even from a subclass constructor: subclasses with their own rest renew it.
    TFlexRail::SetStraightRemainder(j0, end, PieceLength);
    AddJoint(end);
    ReverseJointDirection(0);
    RemainderColor = 0x808080;
    if (connect)
        ConnectJoint(0, startJoint.Owner);
}

TFlexRail::~TFlexRail() = default;

// ---- ordered virtual operations -------------------------------------------------------------

// A section placed from a moved start carries the offsets mirrored, and a curve of hand 1 once more;
// the rest takes the metrics as they are.
void TFlexRail::SetMetrics(const TRailMetrics &metrics)
{
    TRail::SetMetrics(metrics);
    for (const std::unique_ptr<TRail> &section : Sections) {
        const auto *curve = dynamic_cast<const TCurvedRail *>(section.get());
        section->SetMetrics(SectionMetrics(curve && curve->Hand == 1));
    }
    if (!Finished && Remainder)
        Remainder->SetMetrics(metrics);
}

void TFlexRail::SetJoint(int32_t index, const TJunctionPoint &joint)
{
    TRail::SetJoint(index, joint);
    SectionsFollowJoints();
}

void TFlexRail::SetHeights(const THeights &heights)
{
    TRail::SetHeights(heights);
    SectionsFollowJoints();
}

void TFlexRail::SetColor(TColor color)
{
    TRail::SetColor(color);
    for (const std::unique_ptr<TRail> &section : Sections)
        section->SetColor(color);
}

// An easement is drawn as one track: only the middle straight section carries the label "~E~", the
// others a name of the single character code 0, which the straight drawing shows as no label.
void TFlexRail::SetPropFlags(uint16_t flags)
{
    TRail::SetPropFlags(flags);
    for (const std::unique_ptr<TRail> &section : Sections)
        section->SetPropFlags(flags);
    if (!(flags & TRailProp::Easement))
        return;
    int32_t straightCount = 0;
    for (const std::unique_ptr<TRail> &section : Sections)
        if (dynamic_cast<const TStraightRail *>(section.get()))
            ++straightCount;
    int32_t k = 0;
    const QString mark = QStringLiteral("~E~");
    const QString none(QChar(0));
    for (const std::unique_ptr<TRail> &section : Sections) {
        if (dynamic_cast<const TStraightRail *>(section.get()))
            ++k;
        const QString &label = k == straightCount / 2 ? mark : none;
        section->SetName(label);
        section->SetPartNumber(label);
    }
    // The layout depends only on the section lengths, so one run after the names does.
    if (!Sections.empty())
        LayOutSleepers();
}

void TFlexRail::SetProfileGauge(double value)
{
    TRail::SetProfileGauge(value);
    for (const std::unique_ptr<TRail> &section : Sections)
        section->SetProfileGauge(value);
}

int32_t TFlexRail::GetMemorySize() const
{
    int64_t size = TRail::GetMemorySize() + int64_t(sizeof(TFlexRail) - sizeof(TRail));
    for (const std::unique_ptr<TRail> &section : Sections) {
        size += section->GetMemorySize();
        if (size > std::numeric_limits<int32_t>::max())
            throw EKavroError(QStringLiteral("Arithmetic overflow"));
    }
    return int32_t(size);
}

// The copy is placed from this piece's joint 0 and bent again section by section. With a track offset it
// first takes this piece's start joint, so that its sections get the same offset signs.
std::unique_ptr<TRail> TFlexRail::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    start.Direction = NormalizeAngle(start.Direction + 180);
    auto copy = std::make_unique<TFlexRail>(Name, PartNumber, Metrics, start, PieceLength, MinRadiusLimit, false);
    if (Metrics.TrackOffset != 0)
        copy->SetStartJoint(StartJoint);
    copy->AddSectionsOf(*this);
    copy->SetFinished(Finished);
    CopyInto(copy.get());
    return copy;
}

// Every change of position rebuilds the whole chain from joint 0: the sections keep only their shape.
void TFlexRail::PlaceAt(const TJunctionPoint &joint)
{
    const bool heightsKept = RebuildJoints([&] {
        Joints.resize(2);
        TJunctionPoint j0 = joint;
        j0.Owner = this;
        Joints[0] = j0;
        TJunctionPoint b = joint;
        for (const std::unique_ptr<TRail> &section : Sections) {
            section->PlaceAt(b);
            b = section->Joints.at(1);
        }
        if (Finished) {
            b.Owner = this;
            Joints[1] = b;
        } else {
            TJunctionPoint end;
            SetStraightRemainder(b, end, LengthLeft());
            Joints[1] = end;
        }
    });
    // Without kept heights the sections were laid from joint 0's record and already follow it.
    if (heightsKept)
        SectionsFollowJoints();
}

// Every section is turned and the order reversed, so that the chain runs from the old end. The joints
// take the new chain's ends; their links (with KeepHeights also heights) follow the physical ends.
void TFlexRail::ChangeStartJoint(int32_t index)
{
    if (!Finished || index != 1 || Sections.empty())
        return;
    const THeights heights = GetHeights();
    for (auto it = Sections.rbegin(); it != Sections.rend(); ++it)
        (*it)->ChangeStartJoint(1);
    std::reverse(Sections.begin(), Sections.end());
    const TJunctionPoint &first = Sections.front()->Joints.at(0);
    const TJunctionPoint &last = Sections.back()->Joints.at(1);
    Joints[0].X = first.X;
    Joints[0].Y = first.Y;
    Joints[0].Z = first.Z;
    Joints[0].Direction = first.Direction;
    Joints[1].X = last.X;
    Joints[1].Y = last.Y;
    Joints[1].Z = last.Z;
    Joints[1].Direction = last.Direction;
    if (KeepHeights)
        SetHeights(heights);
    SwapJointLinks(0, 1);
    if (KeepHeights)
        SectionsFollowJoints();
    StartJoint = StartJoint == 0 ? 1 : 0;
}

void TFlexRail::ResetStartJoint()
{
    ChangeStartJoint(StartJoint);
    for (const std::unique_ptr<TRail> &section : Sections) {
        if (auto *curve = dynamic_cast<TCurvedRail *>(section.get()); curve && curve->StartJoint != 0)
            curve->FlipDirection();
        section->ResetStartJoint();
    }
    TJunctionPoint r = Joints.at(0);
    r.Direction = NormalizeAngle(r.Direction + 180);
    PlaceAt(r);
}

void TFlexRail::MoveBy(float dx, float dy)
{
    for (const std::unique_ptr<TRail> &section : Sections)
        section->MoveBy(dx, dy);
    TRail::MoveBy(dx, dy);
}

bool TFlexRail::CanMirror() const
{
    return true;
}

// A piece turned end for end is first brought back to joint 0, so that every section is placed from its
// own joint 0 and mirrors its hand with it; the base then mirrors joint 0 and re-places the chain.
void TFlexRail::Mirror(bool vertical, double axis)
{
    if (Sections.empty())
        return;
    if (StartJoint != 0)
        ResetStartJoint();
    for (const std::unique_ptr<TRail> &section : Sections) {
        if (section->StartJoint != 0)
            section->ChangeStartJoint(section->StartJoint);
        else
            MirrorSection(*section, vertical, axis);
    }
    TRail::Mirror(vertical, axis);
    // The re-placing laid the sections flat at joint 0's height; spread the joint heights again.
    DistributeHeights();
}

// One side of the whole piece and back along the other: the first halves of the section outlines in
// order, then their second halves in reverse order.
void TFlexRail::GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const
{
    std::vector<TPoints> firstHalves;
    std::vector<TPoints> secondHalves;
    for (const std::unique_ptr<TRail> &section : Sections) {
        TPoints outline;
        section->GetOutline(toScreen, -1, outline, halfWidth);
        const auto middle = outline.begin() + std::ptrdiff_t(outline.size() / 2);
        firstHalves.emplace_back(outline.begin(), middle);
        secondHalves.emplace_back(middle, outline.end());
    }
    std::reverse(secondHalves.begin(), secondHalves.end());
    firstHalves.insert(firstHalves.end(), secondHalves.begin(), secondHalves.end());
    points = ConcatPoints(firstHalves);
}

void TFlexRail::SetBridgeTunnel(uint8_t kind)
{
    TRail::SetBridgeTunnel(kind);
    for (const std::unique_ptr<TRail> &section : Sections)
        section->SetBridgeTunnel(kind);
}

void TFlexRail::RotateAround(const TCoord &centre, float angle)
{
    RotateAndReplace(centre, angle);
    // The re-placing laid the sections flat at joint 0's height; spread the joint heights again.
    DistributeHeights();
}

// A section is what the definition line keeps of it: its kind and its shape, and where the placement
// put it. Its name, metrics and accessories follow from the piece (labels from the settings), so they
// are left to the piece's own comparison.
bool TFlexRail::SameSection(const TRail &a, const TRail &b)
{
    if (typeid(a) != typeid(b) || !SameMeasure(a.GetLength(), b.GetLength()) || a.Joints.size() != b.Joints.size())
        return false;
    for (size_t i = 0; i < a.Joints.size(); ++i) {
        const TJunctionPoint &p = a.Joints[i];
        const TJunctionPoint &q = b.Joints[i];
        if (!SameMeasure(p.X, q.X) || !SameMeasure(p.Y, q.Y) || !SameMeasure(p.Z, q.Z) ||
            !SameDirection(p.Direction, q.Direction) || p.Structure != q.Structure || p.Support != q.Support)
            return false;
    }
    return true;
}

bool TFlexRail::SameAs(const TRail &other) const
{
    if (!TRail::SameAs(other))
        return false;
    const auto &o = static_cast<const TFlexRail &>(other);
    if (RemainderColor != o.RemainderColor || !SameMeasure(PieceLength, o.PieceLength) ||
        MinRadiusLimit != o.MinRadiusLimit || Finished != o.Finished || Sections.size() != o.Sections.size())
        return false;
    for (size_t i = 0; i < Sections.size(); ++i)
        if (!SameSection(*Sections[i], *o.Sections[i]))
            return false;
    // The rest only shows what is left while the piece is drawn; it is rebuilt from the last section
    // by the next placement, so only whether it is there and its length count.
    if (bool(Remainder) != bool(o.Remainder))
        return false;
    return !Remainder || SameMeasure(Remainder->GetLength(), o.Remainder->GetLength());
}

double TFlexRail::GetLength() const
{
    double length = 0;
    for (const std::unique_ptr<TRail> &section : Sections)
        length += section->GetLength();
    return length;
}

double TFlexRail::RouteLength(int32_t route) const
{
    return GetLength();
}

// Always the class line, also for a library part: the sections are not in the library. Lengths and radii
// are rounded to 3 decimals and angles to 4 before "%g".
void TFlexRail::WriteDefinition(QByteArray &out) const
{
    // "%g" writes what FloatToStrG writes. A section value that is not a number (a damaged plan can
    // make one) is written as 0: "NAN" would not read back, and the rest of the file with it.
    auto g = [&](int digits, double x) {
        AppendFloatToStrG(out, WritableNumber(std::isfinite(x) ? RoundedToDigits(digits, x) : 0.0));
    };
    // A section written as nothing would not come back, and the count with it: it is left out.
    int64_t written = 0;
    for (int32_t i = 0; i < SectionCount(); ++i)
        written += WrittenSectionLost(i) ? 0 : 1;
    AppendPlanText(out, DefinitionClassName());
    TPlanFields(out).TrimmedText(Name).Text(PartNumber).Number(PieceLength).Number(MinRadiusLimit).Integer(written);
    for (int32_t i = 0; i < SectionCount(); ++i) {
        if (WrittenSectionLost(i))
            continue;
        const std::unique_ptr<TRail> &section = Sections[size_t(i)];
        if (const auto *curve = dynamic_cast<const TCurvedRail *>(section.get())) {
            out += "|C=";
            g(3, curve->Radius);
            out += ';';
            g(4, curve->Angle);
            out += curve->Hand == 1 ? ";1" : ";0";
        } else {
            out += "|S=";
            g(3, section->GetLength());
        }
    }
    out += "\r\n";
}

void TFlexRail::SetAllHeights(double z)
{
    TRail::SetAllHeights(z);
    SectionsFollowJoints();
}

// The section holding the distance answers, with the distance measured from its start; beyond the end
// the last section does. Without sections the footprint is empty.
void TFlexRail::GetShapeAt(TPoints &points, double distance, double length, double width) const
{
    points.clear();
    double start = 0;
    for (size_t i = 0; i < Sections.size(); ++i) {
        const TRail &section = *Sections[i];
        const double l = section.GetLength();
        if (distance < start + l || i + 1 == Sections.size()) {
            section.GetShapeAt(points, distance - start, length, width);
            return;
        }
        start += l;
    }
}

double TFlexRail::HeightAt(double distance) const
{
    return LinearHeightAt(distance);
}

// Off the piece the record names the exit joint, as a straight piece does; on it the section holding the
// distance answers and becomes the record's Owner. A piece without sections answers on it with joint 0.
void TFlexRail::GetDataAt(int32_t route, TJunctionPoint &record, double distance) const
{
    if (DataOffPiece(record, distance, GetLength()))
        return;
    if (Sections.empty()) {
        const TJunctionPoint &j0 = Joints.at(0);
        record.X = j0.X;
        record.Y = j0.Y;
        record.Z = j0.Z;
        return;
    }
    // The last section answers up to the piece's end. Its start is kept as summed, not found again by
    // taking its length off the total, and the distance into it is held within its length: the sums
    // differ in the last bits, and the piece's end must stay on the piece.
    double start = 0;
    for (size_t i = 0; i < Sections.size(); ++i) {
        const TRail &section = *Sections[i];
        const double l = section.GetLength();
        if (distance < start + l || i + 1 == Sections.size()) {
            section.GetDataAt(0, record, std::clamp(distance - start, 0.0, l));
            return;
        }
        start += l;
    }
}

int32_t TFlexRail::GetRouteAt(int32_t joint) const
{
    return 0;
}

void TFlexRail::SetStraightRemainder(const TJunctionPoint &joint, TJunctionPoint &endJoint, double length)
{
    Remainder.reset();
    TJunctionPoint r = joint;
    r.Structure = 0;
    Remainder = std::make_unique<TStraightRail>(QString(), QString(), SectionMetrics(false), r, length, false);
    endJoint = Remainder->Joints.at(1);
    endJoint.Owner = this;
}

// The heights rise linearly with the length travelled; a level piece sets every section joint to joint
// 0's height.
void TFlexRail::DistributeHeights()
{
    if (!Finished || Joints.size() < 2)
        return;
    const double z0 = Joints[0].Z;
    const double delta = Joints[1].Z - z0;
    const double total = GetLength();
    double travelled = 0;
    double z = z0;
    for (const std::unique_ptr<TRail> &section : Sections) {
        TJunctionPoint a = section->Joints.at(0);
        TJunctionPoint b = section->Joints.at(1);
        if (delta != 0 && total != 0) {
            a.Z = z;
            section->SetJoint(0, a);
            travelled += section->GetLength();
            z = z0 + delta * travelled / total;
            b.Z = z;
        } else {
            a.Z = z0;
            section->SetJoint(0, a);
            b.Z = z0;
        }
        section->SetJoint(1, b);
    }
}

// A placement lays every section from joint 0's record: each section joint carries joint 0's support,
// and a piece being drawn lies level at joint 0's height; a finished piece then spreads its heights from
// joint 0 to joint 1. A copy is made so, and every setter of heights or supports ends here, so that the
// piece always equals its copy.
void TFlexRail::SectionsFollowJoints()
{
    if (Joints.empty())
        return;
    const TJunctionPoint &start = Joints[0];
    for (const std::unique_ptr<TRail> &section : Sections) {
        for (TJunctionPoint &j : section->Joints) {
            j.Support = start.Support;
            if (!Finished)
                j.Z = start.Z;
        }
    }
    DistributeHeights();
}

void TFlexRail::AddStraightSection(double length)
{
    if (length == 0)
        return;
    TJunctionPoint e;
    GetEndJoint(false, e);
    length = NewStraightLength(length);
    const QString name = Settings.ShowFlexTracksDimensions ? StraightLabel(length)
                                                           : FlexRailImpl::SectionNumber(SectionCount());
    auto section = std::make_unique<TStraightRail>(name, name, SectionMetrics(false), e, length, false);
    section->SetColor(Color);
    section->SetPropFlags(PropFlags);
    Sections.push_back(std::move(section));
    RenewEnd();
}

// The radius limits apply only with the clamp on; the length limit always. Everything after the clamp
// (length limit, label) works with the radius actually laid.
void TFlexRail::AddCurvedSection(uint8_t direction, bool clamp, double radius, double angle)
{
    TJunctionPoint e;
    GetEndJoint(false, e);
    if (clamp) {
        if (Settings.FlexMinRadiusMode == 1 && radius < Settings.FlexMinRadius)
            radius = Settings.FlexMinRadius;
        if (Settings.GlobalValueTakesPrecedence) {
            if (2 * Metrics.Gauge > radius)
                radius = 2 * Metrics.Gauge;
        } else if (radius < MinRadiusLimit) {
            radius = MinRadiusLimit;
        }
    }
    NewCurveShape(radius, angle);
    const QString name = Settings.ShowFlexTracksDimensions ? CurveLabel(radius, angle)
                                                           : FlexRailImpl::SectionNumber(SectionCount());
    const uint8_t hand = direction == 1 ? 1 : 0;
    auto section = std::make_unique<TCurvedRail>(name, name, SectionMetrics(hand == 1), e, radius, angle, hand, false);
    section->SetColor(Color);
    section->SetPropFlags(PropFlags);
    Sections.push_back(std::move(section));
    RenewEnd();
}

void TFlexRail::RefreshSectionLabels()
{
    if (!Finished || (PropFlags & TRailProp::Easement))
        return;
    for (const std::unique_ptr<TRail> &section : Sections) {
        QString name;
        if (Settings.ShowFlexTracksDimensions) {
            if (const auto *curve = dynamic_cast<const TCurvedRail *>(section.get()))
                name = CurveLabel(curve->Radius, curve->Angle);
            else
                name = StraightLabel(section->GetLength());
        }
        section->SetName(name);
        section->SetPartNumber(name);
    }
}

bool TFlexRail::IsPlainTrack() const
{
    return true;
}

// ---- sections -------------------------------------------------------------------------------

TRail *TFlexRail::GetSection(int32_t index) const
{
    if (index < 0 || index >= SectionCount())
        throw EKavroError(QStringLiteral("Range check error"));
    return Sections[size_t(index)].get();
}

void TFlexRail::GetEndJoint(bool fromStartOfLast, TJunctionPoint &joint) const
{
    if (!Sections.empty()) {
        joint = Sections.back()->Joints.at(fromStartOfLast ? 0 : 1);
    } else {
        joint = Joints.at(0);
        joint.Direction = NormalizeAngle(joint.Direction - 180);
    }
    joint.Owner = const_cast<TFlexRail *>(this);
}

void TFlexRail::RemoveLastSection()
{
    if (Sections.empty())
        return;
    Sections.pop_back();
    RenewEnd();
}

void TFlexRail::SetFinished(bool value)
{
    if (value == Finished)
        return;
    if (!value && Sections.empty())
        return;
    Finished = value;
    RenewEnd();
}

double TFlexRail::MinRadius() const
{
    double result = -1;
    for (const std::unique_ptr<TRail> &section : Sections) {
        if (const auto *curve = dynamic_cast<const TCurvedRail *>(section.get()))
            if (result < 0 || curve->Radius < result)
                result = curve->Radius;
    }
    return result;
}

double TFlexRail::RadiusForAngle(double distance, double angle)
{
    return std::tan((180 - angle) / 2 * FlexRailImpl::Pi / 180) * distance / 2;
}

// One even spacing over all straight sections: the first sleeper 1.3 sleeper depths from joint 0, the
// last as far from joint 1; each section starts where the previous one's spacing left off. Curves are
// skipped without advancing the offset.
void TFlexRail::LayOutSleepers()
{
    const double total = GetLength();
    const int32_t n = CheckedInt(std::nearbyint(total / (2.6 * double(Metrics.SleeperDepth))));
    if (n < 1 || Sections.empty())
        return;
    float c = 1.3f * Metrics.SleeperDepth;
    if (n < 2) {
        // A single sleeper in the middle; it needs a straight first section.
        if (auto *first = dynamic_cast<TStraightRail *>(Sections.front().get()))
            first->SleeperLayout = {1.0f, float(total / 2), 0.0f};
        return;
    }
    const double s = (total - 2 * double(c)) / (n - 1);
    for (const std::unique_ptr<TRail> &section : Sections) {
        auto *straight = dynamic_cast<TStraightRail *>(section.get());
        if (!straight)
            continue;
        const double l = straight->GetLength();
        if (double(c) <= l) {
            const int32_t m = CheckedInt(std::floor((l - double(c)) / s)) + 1;
            straight->SleeperLayout = {float(m), c, float(s)};
            c = float(s - (l - (m - 1) * s - double(c)));
        } else {
            c = float(double(c) - l);
            straight->SleeperLayout = {0.0f, 0.0f, 0.0f};
        }
    }
}

int32_t TFlexRail::ReadSections(const QStringList &fields, int32_t first, int32_t count)
{
    int32_t added = 0;
    const int32_t end = int32_t(std::min<int64_t>(int64_t(first) + std::max(count, 0), fields.size()));
    for (int32_t i = std::max(first, 0); i < end; ++i)
        added += ReadSection(fields[i]);
    return added;
}

int32_t TFlexRail::ReadSection(const QString &field)
{
    const int32_t before = SectionCount();
    return ReadSectionField(field) ? SectionCount() - before : 0;
}

bool TFlexRail::WrittenSectionLost(int32_t index) const
{
    if (index < 0 || index >= SectionCount() || dynamic_cast<const TCurvedRail *>(Sections[size_t(index)].get()))
        return false;
    const double length = Sections[size_t(index)]->GetLength();
    return !std::isfinite(length) || RoundToDigits(3, length) == 0;
}

// ---- protected helpers ----------------------------------------------------------------------

bool TFlexRail::ReadSectionField(const QString &field)
{
    const qsizetype eq = field.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    const QString key = field.left(eq).trimmed();
    const QStringList values = field.mid(eq + 1).split(QLatin1Char(';'));
    if (key == QLatin1String("S")) {
        AddStraightSection(FlexRailImpl::FieldNumber(values, 0));
        return true;
    }
    if (key == QLatin1String("C")) {
        const double radius = FlexRailImpl::FieldNumber(values, 0);
        const double angle = FlexRailImpl::FieldNumber(values, 1);
        const uint8_t hand = values.size() > 2 && values[2].trimmed() == QLatin1String("1") ? 1 : 0;
        AddCurvedSection(hand, false, radius, angle);
        return true;
    }
    return false;
}

QString TFlexRail::DefinitionClassName() const
{
    return QStringLiteral("TFlexRail");
}

void TFlexRail::MirrorSection(TRail &section, bool vertical, double axis)
{
    section.Mirror(vertical, axis);
}

TRailMetrics TFlexRail::SectionMetrics(bool curveOfHand1) const
{
    TRailMetrics m = Metrics;
    const bool negate = (StartJoint != 0) != curveOfHand1;
    if (negate) {
        if (m.TrackOffset != 0)
            m.TrackOffset = -m.TrackOffset;
        if (m.SecondTrackOffset != 0)
            m.SecondTrackOffset = -m.SecondTrackOffset;
    }
    return m;
}

// A finished piece never keeps a rest, so that adding to or removing from it leaves it consistent.
void TFlexRail::RenewEnd()
{
    TJunctionPoint end;
    if (Finished) {
        Remainder.reset();
        GetEndJoint(false, end);
        Joints.at(1) = end;
        return;
    }
    if (Sections.empty()) {
        GetEndJoint(false, end);
        TJunctionPoint restEnd;
        SetStraightRemainder(end, restEnd, PieceLength);
        Joints.at(1) = restEnd;
    } else {
        TJunctionPoint restEnd;
        SetStraightRemainder(Sections.back()->Joints.at(1), restEnd, LengthLeft());
        Joints.at(1) = restEnd;
    }
}

bool TFlexRail::SectionValuesInFull() const
{
    return false;
}

double TFlexRail::KeptLength(double length) const
{
    if (ExactSections)
        return length;
    return SectionValuesInFull() ? PlanNumberAsRead(length) : PlanNumberAsRead(3, length);
}

double TFlexRail::KeptAngle(double angle) const
{
    if (ExactSections)
        return angle;
    return SectionValuesInFull() ? PlanNumberAsRead(angle) : PlanNumberAsRead(4, angle);
}

double TFlexRail::LengthLeft() const
{
    return std::max(0.0, PieceLength - GetLength());
}

// Kept first, so that a length that fits as written is never cut; a cut length is kept not above the
// length left. Reading the written length back then lays it uncut: the rest is the same.
double TFlexRail::NewStraightLength(double length) const
{
    length = KeptLength(length);
    const double left = LengthLeft();
    return length > left ? KeptCut(left, 3) : length;
}

// The angle is kept before the length test, and a cut angle kept not above the cut, as a straight's
// length is. A curve added to a full piece turns by 0 degrees.
void TFlexRail::NewCurveShape(double &radius, double &angle) const
{
    radius = KeptLength(radius);
    angle = KeptAngle(angle);
    const double left = LengthLeft();
    if (radius * angle * FlexRailImpl::Pi / 180 > left)
        angle = KeptCut(left / (radius * FlexRailImpl::Pi / 180), 4);
}

// Rounding may carry a cut value up past the cut, and the section past the nominal length: it then
// goes one step of the kept decimals down. A value above the cut by rounding noise only (a rest of
// 100 computed as 99.99999999999997) is kept as it rounds.
double TFlexRail::KeptCut(double value, int digits) const
{
    const double kept = digits == 4 ? KeptAngle(value) : KeptLength(value);
    if (ExactSections || SectionValuesInFull() || kept - value <= 1e-9 * std::max(1.0, std::fabs(value)))
        return kept;
    return PlanNumberAsRead(digits, kept - std::pow(10.0, -digits));
}

QString TFlexRail::StraightLabel(double length)
{
    const QString pattern = Settings.UnitsMm ? QStringLiteral("%.0f") : QStringLiteral("%.1f");
    return QLatin1Char('(') + FormatDelphi(pattern, {length / double(UnitFactor)}) + QLatin1Char(')');
}

QString TFlexRail::CurveLabel(double radius, double angle)
{
    QString x;
    if (Settings.FlexRadiusAngle)
        x = FormatDelphi(Settings.UnitsMm ? QStringLiteral("R%.0f/") : QStringLiteral("R%.1f/"),
                         {radius / double(UnitFactor)});
    else
        x = FormatDelphi(Settings.UnitsMm ? QStringLiteral("%.0f/") : QStringLiteral("%.1f/"),
                         {radius * angle * FlexRailImpl::Pi / 180 / double(UnitFactor)});
    return QLatin1Char('(') + x + FloatToStrG(double(RoundToDigits(1, angle))) + QLatin1Char(')');
}

void TFlexRail::AddSectionsOf(const TFlexRail &source)
{
    for (const std::unique_ptr<TRail> &section : source.Sections) {
        if (const auto *curve = dynamic_cast<const TCurvedRail *>(section.get()))
            AddCurvedSection(curve->Hand, false, curve->Radius, curve->Angle);
        else
            AddStraightSection(section->GetLength());
    }
}
