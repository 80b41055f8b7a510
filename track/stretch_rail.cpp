#include "track/stretch_rail.h"

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "track/rail_file_lines.h"
#include "track/straight_rail.h"

TStretchRail::TStretchRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                           const TJunctionPoint &startJoint, double minLength, double maxLength, bool connect)
    : TFlexRail(name, partNumber, metrics, startJoint, maxLength, -1, connect)
{
    // Written in full: kept as it reads back.
    MinLength = PlanNumberAsRead(minLength);
    // The flexible constructor made the rest through its own routine; label it as this class does.
    RefreshSectionLabels();
}

std::unique_ptr<TRail> TStretchRail::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    start.Direction = NormalizeAngle(start.Direction + 180);
    auto copy = std::make_unique<TStretchRail>(Name, PartNumber, Metrics, start, MinLength, PieceLength, false);
    for (const std::unique_ptr<TRail> &section : Sections)
        copy->AddStraightSection(section->GetLength());
    copy->SetFinished(Finished);
    copy->RefreshSectionLabels();
    CopyInto(copy.get());
    return copy;
}

// Always the class line: the laid length is not in the library. A piece not laid yet writes length 0,
// which the reader takes as "no section".
void TStretchRail::WriteDefinition(QByteArray &out) const
{
    const double length = Sections.empty() ? 0.0 : Sections.front()->GetLength();
    AppendPlanText(out, DefinitionClassName());
    TPlanFields(out).TrimmedText(Name).Text(PartNumber).Number(MinLength).Number(PieceLength).Number(length);
    out += "\r\n";
}

void TStretchRail::SetStraightRemainder(const TJunctionPoint &joint, TJunctionPoint &endJoint, double length)
{
    TFlexRail::SetStraightRemainder(joint, endJoint, length);
    RefreshSectionLabels();
}

// The new length replaces the old one, so the piece keeps one section however often it is extended.
void TStretchRail::AddStraightSection(double length)
{
    if (!Sections.empty()) {
        length += Sections.front()->GetLength();
        Sections.clear();
        if (length == 0) {
            // Nothing left to lay: the rest runs from joint 0 again.
            RenewEnd();
            RefreshSectionLabels();
            return;
        }
    } else if (length < MinLength) {
        length = MinLength;
    }
    TFlexRail::AddStraightSection(length);
    RefreshSectionLabels();
}

void TStretchRail::AddCurvedSection(uint8_t direction, bool clamp, double radius, double angle) {}

void TStretchRail::RefreshSectionLabels()
{
    if (Finished) {
        if (!Sections.empty()) {
            Sections.front()->SetName(Name);
            Sections.front()->SetPartNumber(PartNumber);
        }
        return;
    }
    if (!Remainder)
        return;
    const bool untouched = Remainder->GetLength() == PieceLength;
    Remainder->SetName(untouched ? Name : QString());
    Remainder->SetPartNumber(untouched ? PartNumber : QString());
}

bool TStretchRail::ReadLength(const QString &field)
{
    const QString text = field.trimmed();
    const double length = text.isEmpty() ? 0.0 : StrToFloatDot(text);
    // The section is cut to the maximum: a damaged maximum of zero or less leaves no section to lay.
    if (!(length > 0) || !(PieceLength > 0))
        return false;
    AddStraightSection(length);
    SetFinished(true);
    RefreshSectionLabels();
    return true;
}

bool TStretchRail::ReadSectionField(const QString &field)
{
    return false;
}

bool TStretchRail::SectionValuesInFull() const
{
    return true;
}

QString TStretchRail::DefinitionClassName() const
{
    return QStringLiteral("TStretchRail");
}

bool TStretchRail::SameAs(const TRail &other) const
{
    if (!TFlexRail::SameAs(other))
        return false;
    const auto &o = static_cast<const TStretchRail &>(other);
    return SameMeasure(MinLength, o.MinLength);
}
