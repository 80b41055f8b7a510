#include "track/ramp_rail.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "track/curved_rail.h"
#include "track/rail_file_lines.h"

namespace RampRailImpl {

// A number field of a section; a missing value reads as 0.
double RampField(const QStringList &values, int32_t index)
{
    if (index >= values.size() || values[index].trimmed().isEmpty())
        return 0;
    return StrToFloatDot(values[index].trimmed());
}

// A rise is kept in single precision, as stored plans carry it: a value beyond that range does not
// convert (it would become an infinity, which no plan text can hold).
float RampRise(const QStringList &values, int32_t index)
{
    const double rise = RampField(values, index);
    if (!std::isfinite(float(rise)))
        throw EConvertError(QStringLiteral("'%1' is not a valid single-precision value").arg(values[index].trimmed().left(64)));
    return float(rise);
}

// A rise as the plan line carries it back: its text read in single precision. A rise beyond that range
// is kept at the largest single, which reads back (an infinity would make the plan unreadable).
double KeptRise(double rise)
{
    constexpr double largest = std::numeric_limits<float>::max();
    return double(float(std::clamp(PlanNumberAsRead(rise), -largest, largest)));
}

} // namespace RampRailImpl

TRampRail::TRampRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                     const TJunctionPoint &startJoint, bool connect)
    : TFlexRail(name, partNumber, metrics, startJoint, 999999, 1.0, connect)
{
}

// A rise is recorded only for a section actually added, so the rises always match the sections.
void TRampRail::AddStraightRampSection(double length, double rise)
{
    const int32_t before = SectionCount();
    TFlexRail::AddStraightSection(length);
    if (SectionCount() > before)
        RampRises.push_back(RampRailImpl::KeptRise(rise));
    DistributeHeights();
}

void TRampRail::AddCurvedRampSection(uint8_t direction, double radius, double angle, double rise)
{
    const int32_t before = SectionCount();
    TFlexRail::AddCurvedSection(direction, false, radius, angle);
    if (SectionCount() > before)
        RampRises.push_back(RampRailImpl::KeptRise(rise));
    DistributeHeights();
}

std::unique_ptr<TRail> TRampRail::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    start.Direction = NormalizeAngle(start.Direction + 180);
    auto copy = std::make_unique<TRampRail>(Name, PartNumber, Metrics, start, false);
    for (int32_t i = 0; i < SectionCount(); ++i) {
        const double rise = size_t(i) < RampRises.size() ? RampRises[size_t(i)] : 0.0;
        if (const auto *curve = dynamic_cast<const TCurvedRail *>(Sections[size_t(i)].get()))
            copy->AddCurvedRampSection(curve->Hand, curve->Radius, curve->Angle, rise);
        else
            copy->AddStraightRampSection(Sections[size_t(i)]->GetLength(), rise);
    }
    copy->SetFinished(Finished);
    CopyInto(copy.get());
    // The copy's start joint arrives after its joints: walk the rises the right way once more.
    copy->DistributeHeights();
    return copy;
}

// The heights of a ramp are never inputs apart from joint 0: a placement that laid the sections level
// (without KeepHeights) must not lose the profile.
void TRampRail::PlaceAt(const TJunctionPoint &joint)
{
    TFlexRail::PlaceAt(joint);
    DistributeHeights();
}

// The flexible piece redistributes before it records the new start joint; the rises must be walked
// with the new one.
void TRampRail::ChangeStartJoint(int32_t index)
{
    TFlexRail::ChangeStartJoint(index);
    DistributeHeights();
}

void TRampRail::RotateAround(const TCoord &centre, float angle)
{
    TFlexRail::RotateAround(centre, angle);
    DistributeHeights();
}

// Sections are written in their current order from joint 0, each with the rise it climbs in that
// direction, so that a turned ramp reads back with the same heights.
void TRampRail::WriteDefinition(QByteArray &out) const
{
    // A section written as nothing would not come back, and the count with it: it is left out.
    int64_t written = 0;
    for (int32_t i = 0; i < SectionCount(); ++i)
        written += WrittenSectionLost(i) ? 0 : 1;
    AppendPlanText(out, DefinitionClassName());
    TPlanFields(out).TrimmedText(Name).Text(PartNumber).Number(PieceLength).Number(MinRadiusLimit).Integer(written);
    for (int32_t i = 0; i < SectionCount(); ++i) {
        if (WrittenSectionLost(i))
            continue;
        if (const auto *curve = dynamic_cast<const TCurvedRail *>(Sections[size_t(i)].get())) {
            out += "|CR=";
            AppendPlanNumber(out, curve->Radius);
            out += ';';
            AppendPlanNumber(out, curve->Angle);
            out += ';';
            AppendPlanInteger(out, curve->Hand);
        } else {
            out += "|SR=";
            AppendPlanNumber(out, Sections[size_t(i)]->GetLength());
        }
        out += ';';
        AppendPlanNumber(out, EffectiveRise(i));
    }
    out += "\r\n";
}

double TRampRail::HeightAt(double distance) const
{
    TJunctionPoint record;
    GetDataAt(0, record, distance);
    return record.Z;
}

// Joint 0 is the reference. Placed from joint 1 the sections run in reverse order, so the rises are
// walked backwards and subtracted: the ramp keeps its shape seen from the other end.
void TRampRail::DistributeHeights()
{
    if (Joints.size() < 2)
        return;
    // The plan line carries joint heights to 2 decimals: joint 0's is kept so, and joint 1's is made
    // from it and kept so, so that a reopened ramp (and a ramp laid at its end) gets the same heights.
    Joints[0].Z = PlanNumberAsRead(2, Joints[0].Z);
    double z = Joints[0].Z;
    const int32_t last = SectionCount() - 1;
    for (int32_t i = 0; i <= last; ++i) {
        TRail &section = *Sections[size_t(i)];
        TJunctionPoint a = section.Joints.at(0);
        a.Z = z;
        section.SetJoint(0, a);
        z += EffectiveRise(i);
        if (i == last)
            z = PlanNumberAsRead(2, z);
        TJunctionPoint b = section.Joints.at(1);
        b.Z = z;
        section.SetJoint(1, b);
    }
    Joints[1].Z = PlanNumberAsRead(2, z);
}

void TRampRail::AddStraightSection(double length)
{
    AddStraightRampSection(length, 0);
}

void TRampRail::AddCurvedSection(uint8_t direction, bool clamp, double radius, double angle)
{
    const int32_t before = SectionCount();
    TFlexRail::AddCurvedSection(direction, clamp, radius, angle);
    if (SectionCount() > before)
        RampRises.push_back(0);
    DistributeHeights();
}

void TRampRail::RemoveLastSection()
{
    if (Sections.empty())
        return;
    TFlexRail::RemoveLastSection();
    if (!RampRises.empty())
        RampRises.pop_back();
    DistributeHeights();
}

// Rises are read in single precision, as stored plans carry them.
bool TRampRail::ReadSectionField(const QString &field)
{
    using RampRailImpl::RampField;
    using RampRailImpl::RampRise;
    const qsizetype eq = field.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    const QString key = field.left(eq).trimmed();
    const QStringList values = field.mid(eq + 1).split(QLatin1Char(';'));
    if (key == QLatin1String("SR")) {
        const double length = RampField(values, 0);
        const float rise = RampRise(values, 1);
        AddStraightRampSection(length, double(rise));
        return true;
    }
    if (key == QLatin1String("CR")) {
        const double radius = RampField(values, 0);
        const double angle = RampField(values, 1);
        const uint8_t hand = values.size() > 2 && values[2].trimmed() == QLatin1String("1") ? 1 : 0;
        const float rise = RampRise(values, 3);
        AddCurvedRampSection(hand, radius, angle, double(rise));
        return true;
    }
    // Sections of a flexible line carry no rise: they climb 0.
    return TFlexRail::ReadSectionField(field);
}

bool TRampRail::WrittenSectionLost(int32_t index) const
{
    if (index < 0 || index >= SectionCount() || dynamic_cast<const TCurvedRail *>(Sections[size_t(index)].get()))
        return false;
    return WritableNumber(Sections[size_t(index)]->GetLength()) == 0;
}

bool TRampRail::SectionValuesInFull() const
{
    return true;
}

QString TRampRail::DefinitionClassName() const
{
    return QStringLiteral("TRampRail");
}

double TRampRail::EffectiveRise(int32_t section) const
{
    const int32_t n = int32_t(RampRises.size());
    const int32_t k = StartJoint == 0 ? section : n - 1 - section;
    if (k < 0 || k >= n)
        return 0;
    return StartJoint == 0 ? RampRises[size_t(k)] : -RampRises[size_t(k)];
}

bool TRampRail::SameAs(const TRail &other) const
{
    if (!TFlexRail::SameAs(other))
        return false;
    const auto &o = static_cast<const TRampRail &>(other);
    return RampRises.size() == o.RampRises.size() &&
           std::equal(RampRises.begin(), RampRises.end(), o.RampRises.begin(), SameMeasure);
}
