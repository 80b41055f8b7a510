#include "layout/piece_definitions.h"

#include <algorithm>
#include <vector>

#include <QStringList>

#include "foundation/message_box.h"
#include "foundation/text_routines.h"
#include "layout/plan_text.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "track/curved_path.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/ramp_rail.h"
#include "track/straight_path.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace PieceDefinitionsImpl {

// The fields of a definition line after the key, cut one by one; a missing field reads as empty.
class TFieldCutter {
public:
    TFieldCutter(QByteArrayView rest, TDecimalSeparator separator) : Rest(rest), Sep(separator) {}

    QByteArrayView Text() { return CutPlanField(Rest, '|'); }
    double Number() { return ReadPlanNumber(Text(), Sep); }
    // An optional number: missing or empty gives the fallback.
    double NumberOr(double fallback)
    {
        const QByteArrayView field = Text();
        return TrimmedPlanText(field).isEmpty() ? fallback : ReadPlanNumber(field, Sep);
    }
    int32_t Integer() { return ReadPlanInteger(Text()); }
    int32_t IntegerOr(int32_t fallback)
    {
        const QByteArrayView field = Text();
        return TrimmedPlanText(field).isEmpty() ? fallback : ReadPlanInteger(field);
    }
    uint8_t Flag() { return Text() == "1" ? 1 : 0; }
    // Whether no field is left to cut.
    bool AtEnd() const { return Rest.isEmpty(); }

private:
    QByteArrayView Rest;
    TDecimalSeparator Sep;
};

// Flexible track, flexible road and ramps: length, minimum radius, the section count, then the
// sections, each read by the class's own parser (so "SR="/"CR=" give sections only on a ramp, and any
// other key reads nothing but still counts). A plan or pasted text keeps only a piece that reads back
// as it was read: a count of none, a count that runs past the line's fields, or sections that all read
// as nothing, make a damaged line (`damage` says why; no piece). A section the piece's own line could
// not write (see WrittenSectionLost) is not laid, since the text written would not have it. A library
// keeps a piece without sections unfinished, as a prototype to draw.
std::unique_ptr<TRail> MakeFlexible(QByteArrayView key, const QString &name, const QString &number,
                                    TFieldCutter &fields, const TRailMetrics &metrics,
                                    const TJunctionPoint &placement, bool libraryMode, QString *damage)
{
    const double length = fields.Number();
    const double minRadius = fields.Number();
    const int32_t count = fields.IntegerOr(0);
    // A flexible piece without sections has nothing to place; only a library keeps it as a prototype. A
    // plan's is left out and named, never dropped without a word.
    if (count < 1 && !libraryMode) {
        if (damage)
            *damage = QStringLiteral("it has no sections");
        return nullptr;
    }
    std::unique_ptr<TFlexRail> piece;
    if (PlanTextIs(key, "TRampRail"))
        // The ramp's length and radius are its constructor's own; the line's values are not used.
        piece = std::make_unique<TRampRail>(name, number, metrics, placement, false);
    else if (PlanTextIs(key, "TFlexPath"))
        piece = std::make_unique<TFlexPath>(name, number, metrics, placement, length, minRadius, false);
    else
        piece = std::make_unique<TFlexRail>(name, number, metrics, placement, length, minRadius, false);
    if (count < 1)
        return piece;
    // The sections are cut from the line one at a time, only as many as it counts: the fields after
    // them are never read.
    int32_t read = 0;
    for (; read < count && !fields.AtEnd(); ++read) {
        if (piece->ReadSection(PlanString(fields.Text())) > 0 && piece->WrittenSectionLost(piece->SectionCount() - 1))
            piece->RemoveLastSection();
    }
    const QString fault = read < count ? QStringLiteral("it counts %1 sections and gives %2").arg(count).arg(read)
                          : piece->SectionCount() == 0 ? QStringLiteral("none of its sections can be laid")
                                                       : QString();
    if (!fault.isEmpty() && !libraryMode) {
        if (damage)
            *damage = fault;
        return nullptr;
    }
    if (piece->SectionCount() > 0)
        piece->SetFinished(true);
    return piece;
}

const char *const DefinitionKeys[] = {"TStraightRail", "TStraightEndRail", "TStraightPath", "TCurvedRail",
                                      "TCurvedPath",   "TFlexRail",        "TFlexPath",     "TRampRail",
                                      "TStretchRail",  "TStretchPath",     "TTurntableRail"};
const char *const JunctionKeys[] = {"TStraightArrowRail", "TCurvedArrowRail", "TCurvedArrowRail2",
                                    "TThreewayArrowRail", "TCrossRail",       "TCrossArrowRail",
                                    "TDoubleCrossoverRail"};

// The anchor of a turnout: which end lies on the placement record. A value the class does not know
// counts as the points end, the normal form every writer produces.
uint8_t TurnoutAnchor(int32_t value)
{
    return value >= 0 && value <= 2 ? uint8_t(value) : 2;
}

// Turnouts, crossings and double crossovers: the fields in the order of their definition lines. A crossing from a library
// reference whose extra text is "IL=1" is the mirrored form, whatever its own field says.
std::unique_ptr<TRail> MakeJunction(QByteArrayView key, const QString &name, const QString &number,
                                    TFieldCutter &fields, const TRailMetrics &metrics, const TJunctionPoint &placement,
                                    QByteArrayView referenceExtra)
{
    if (PlanTextIs(key, "TStraightArrowRail")) {
        const uint8_t anchor = TurnoutAnchor(fields.Integer());
        const double straight = fields.Number();
        const double radius = fields.Number();
        const double angle = fields.Number();
        const double lead = fields.Number();
        const double extension = fields.Number();
        const uint8_t direction = fields.Flag();
        return std::make_unique<TStraightArrowRail>(name, number, metrics, placement, anchor, straight, radius, angle,
                                                    lead, extension, direction, false);
    }
    if (PlanTextIs(key, "TCurvedArrowRail")) {
        const uint8_t anchor = TurnoutAnchor(fields.Integer());
        const double radius1 = fields.Number();
        const double angle1 = fields.Number();
        const uint8_t dir1 = fields.Flag();
        const double radius2 = fields.Number();
        const double angle2 = fields.Number();
        const uint8_t dir2 = fields.Flag();
        const double lead = fields.NumberOr(0);
        const double ext1 = fields.NumberOr(0);
        const double ext2 = fields.NumberOr(ext1);
        return std::make_unique<TCurvedArrowRail>(name, number, metrics, placement, anchor, lead, radius1, radius2,
                                                  angle1, angle2, ext1, ext2, dir1, dir2, false);
    }
    if (PlanTextIs(key, "TCurvedArrowRail2")) {
        const uint8_t anchor = TurnoutAnchor(fields.Integer());
        const double turnoutRadius = fields.Number();
        const double turnoutAngle = fields.Number();
        const double radius2 = fields.Number();
        const double angle2 = fields.Number();
        const double straight = fields.Number();
        const uint8_t direction = fields.Flag();
        const double extension = fields.NumberOr(0);
        return std::make_unique<TCurvedArrowRail2>(name, number, metrics, placement, anchor, turnoutRadius, radius2,
                                                   turnoutAngle, angle2, straight, extension, direction, false);
    }
    if (PlanTextIs(key, "TThreewayArrowRail")) {
        // The anchor is the points end's joint index; a value the class does not know counts as the
        // normal form, points first.
        const int32_t anchor = fields.Integer();
        const uint8_t direction = fields.Flag();
        double values[10];
        for (double &v : values)
            v = fields.Number();
        return std::make_unique<TThreewayArrowRail>(name, number, metrics, placement,
                                                    anchor >= 0 && anchor <= 3 ? uint8_t(anchor) : 0, values[0],
                                                    values[1], values[2], values[3], values[4], values[5], values[6],
                                                    values[7], values[8], values[9], direction, false);
    }
    if (PlanTextIs(key, "TDoubleCrossoverRail")) {
        const double length = fields.Number();
        const double spacing = fields.Number();
        const double radius = fields.Number();
        const double angle = fields.Number();
        const double lead = fields.Number();
        const double extension = fields.Number();
        const uint8_t hand = fields.Flag();
        return std::make_unique<TDoubleCrossoverRail>(name, number, metrics, placement, length, spacing, radius, angle,
                                                      lead, extension, hand, false);
    }
    const double first = fields.Number();
    const double second = fields.Number();
    const double angle = fields.Number();
    uint8_t il = fields.Flag();
    if (referenceExtra == "IL=1")
        il = 1;
    if (PlanTextIs(key, "TCrossRail"))
        return std::make_unique<TCrossRail>(name, number, metrics, placement, first, second, angle, il, false);
    const bool slip1 = fields.Flag();
    const bool slip2 = fields.Flag();
    return std::make_unique<TCrossArrowRail>(name, number, metrics, placement, first, second, angle, il, slip1, slip2,
                                             false);
}

// Turntables: the position count field may offer several counts, the first being the table's own; a
// library offers them all. Counts and indices that do not fit the table refuse it with a message. A
// start position turns the bridge there and the closed positions with it.
std::unique_ptr<TRail> MakeTurntable(const QString &name, const QString &number, TFieldCutter &fields,
                                     const TRailMetrics &metrics, const TJunctionPoint &placement, bool libraryMode)
{
    const double bridge = fields.Number();
    const double pit = fields.Number();
    const TIntArray counts = StrToIntArray(PlanString(fields.Text()));
    const TIntArray closed = StrToIntArray(PlanString(fields.Text()));
    const int32_t start = fields.IntegerOr(0);
    const bool rim = fields.Flag() != 0;
    const double allowance = fields.NumberOr(0);
    const QString error = TurntableDefinitionError(name, counts, closed, start);
    if (!error.isEmpty()) {
        ShowMessageEx(error, TMsgDlgType::mtError, mbOKOnly);
        return nullptr;
    }
    auto table = std::make_unique<TTurntableRail>(name, number, metrics, placement, bridge, pit, allowance,
                                                  counts.front(), closed, rim, false);
    if (libraryMode)
        for (int32_t count : counts)
            table->AddPositionCount(count);
    if (start != 0) {
        table->SetStartJoint(start);
        if (!closed.empty())
            for (int32_t i = 0; i < start; ++i)
                table->RotateLinksBackward();
    }
    return table;
}

bool IsJunctionKey(QByteArrayView key)
{
    return std::find(std::begin(JunctionKeys), std::end(JunctionKeys), key) != std::end(JunctionKeys);
}

} // namespace PieceDefinitionsImpl

bool IsPieceDefinitionKey(const QString &key)
{
    const QByteArray bytes = key.toUtf8();
    return IsPieceDefinitionKey(QByteArrayView(bytes));
}

bool IsPieceDefinitionKey(QByteArrayView key)
{
    static const std::vector<QByteArrayView> keys(std::begin(PieceDefinitionsImpl::DefinitionKeys),
                                                  std::end(PieceDefinitionsImpl::DefinitionKeys));
    return std::find(keys.begin(), keys.end(), key) != keys.end() || PieceDefinitionsImpl::IsJunctionKey(key);
}

std::unique_ptr<TRail> CreatePieceFromDefinition(const QString &key, QString rest, const TRailMetrics &metrics,
                                                 const TJunctionPoint &placement, TDecimalSeparator separator,
                                                 bool libraryMode, const QString &referenceExtra)
{
    const QByteArray keyBytes = key.toUtf8();
    const QByteArray restBytes = rest.toUtf8();
    const QByteArray extraBytes = referenceExtra.toUtf8();
    return CreatePieceFromDefinition(QByteArrayView(keyBytes), QByteArrayView(restBytes), metrics, placement,
                                     separator, libraryMode, nullptr, QByteArrayView(extraBytes));
}

std::unique_ptr<TRail> CreatePieceFromDefinition(QByteArrayView key, QByteArrayView rest, const TRailMetrics &metrics,
                                                 const TJunctionPoint &placement, TDecimalSeparator separator,
                                                 bool libraryMode, TPlanTextPool *texts,
                                                 QByteArrayView referenceExtra, QString *damage)
{
    using namespace PieceDefinitionsImpl;
    if (!IsPieceDefinitionKey(key))
        return nullptr;
    TFieldCutter fields(rest, separator);
    auto text = [&](QByteArrayView bytes) { return texts ? texts->Text(bytes) : PlanString(bytes); };
    const QString name = text(TrimmedPlanText(fields.Text()));
    const QString number = text(fields.Text());

    if (PlanTextIs(key, "TTurntableRail"))
        return MakeTurntable(name, number, fields, metrics, placement, libraryMode);
    if (IsJunctionKey(key))
        return MakeJunction(key, name, number, fields, metrics, placement, referenceExtra);
    if (PlanTextIs(key, "TCurvedRail") || PlanTextIs(key, "TCurvedPath")) {
        const double radius = fields.Number();
        const double angle = fields.Number();
        const uint8_t hand = fields.Flag();
        if (PlanTextIs(key, "TCurvedPath"))
            return std::make_unique<TCurvedPath>(name, number, metrics, placement, radius, angle, hand, false);
        return std::make_unique<TCurvedRail>(name, number, metrics, placement, radius, angle, hand, false);
    }
    if (PlanTextIs(key, "TFlexRail") || PlanTextIs(key, "TFlexPath") || PlanTextIs(key, "TRampRail"))
        return MakeFlexible(key, name, number, fields, metrics, placement, libraryMode, damage);
    if (PlanTextIs(key, "TStretchRail") || PlanTextIs(key, "TStretchPath")) {
        const double minLength = fields.Number();
        const double maxLength = fields.Number();
        const QByteArrayView length = fields.Text();
        if (PlanTextIs(key, "TStretchPath")) {
            auto road = std::make_unique<TStretchPath>(name, number, metrics, placement, minLength, maxLength, false);
            ReadStretchPathLength(*road, PlanString(length), separator);
            return road;
        }
        auto track = std::make_unique<TStretchRail>(name, number, metrics, placement, minLength, maxLength, false);
        // ReadLength takes "." and ","; with "." a "," is no separator, as in every other field.
        if (!TrimmedPlanText(length).isEmpty())
            ReadPlanNumber(length, separator);
        track->ReadLength(PlanString(length));
        return track;
    }

    const double length = fields.Number();
    if (PlanTextIs(key, "TStraightEndRail"))
        return std::make_unique<TStraightEndRail>(name, number, metrics, placement, length, false);
    if (PlanTextIs(key, "TStraightPath"))
        return std::make_unique<TStraightPath>(name, number, metrics, placement, length, false);
    return std::make_unique<TStraightRail>(name, number, metrics, placement, length, false);
}

bool ReadStretchPathLength(TStretchPath &road, const QString &field, TDecimalSeparator separator)
{
    const double length = TrimmedPlanString(field).isEmpty() ? 0.0 : ReadPlanNumber(field, separator);
    // The section is cut to the maximum: a damaged maximum of zero or less leaves no section to lay.
    if (!(length > 0) || !(road.PieceLength > 0))
        return false;
    road.AddStraightSection(length);
    road.SetFinished(true);
    road.RefreshSegments();
    return true;
}
