#include "layout/piece_records.h"

#include <cmath>
#include <limits>
#include <string_view>

#include <QStringList>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/text_routines.h"
#include "layout/plan_text.h"
#include "switchwork/rail_container.h"
#include "track/flex_path.h"
#include "track/rail_file_lines.h"
#include "track/stretch_rail.h"

namespace PieceRecordsImpl {

// A number rounded to `digits` decimals (written as 0 when it is not finite).
void R(QByteArray &out, int digits, double x)
{
    AppendPlanNumber(out, RoundedToDigits(digits, x));
}

// The text form of a byte writer's output.
template <typename TWrite>
QString AsText(TWrite write)
{
    QByteArray bytes;
    write(bytes);
    return QString::fromUtf8(bytes);
}

// A single-precision field: a value beyond the single range does not convert (it would become an
// infinity, which no plan text can hold).
float PlanSingle(double value)
{
    // Fifteen significant digits write the largest single a little above it: a value that rounds to a
    // finite single is taken.
    if (!std::isfinite(float(value)))
        throw EConvertError(QStringLiteral("'%1' is not a valid single-precision value").arg(FloatToStrG(value)));
    return float(value);
}

[[noreturn]] void RangeError()
{
    throw EKavroError(QStringLiteral("Range check error"));
}

// An empty field takes the given value; any other text must convert.
double NumberOr(const QString &field, double fallback, TDecimalSeparator separator)
{
    return field.isEmpty() ? fallback : ReadPlanNumber(field, separator);
}

uint8_t Flag(const QString &field)
{
    return field == QLatin1String("1") ? 1 : 0;
}

double NumberOr(QByteArrayView field, double fallback, TDecimalSeparator separator)
{
    return field.isEmpty() ? fallback : ReadPlanNumber(field, separator);
}

uint8_t Flag(QByteArrayView field)
{
    return PlanTextIs(field, "1") ? 1 : 0;
}

// The values of a motion tag, split at ";"; a value that must be present and is missing or empty
// makes the read fail, a missing optional one takes `fallback`.
struct TMotionValues {
    QStringList Items;
    TDecimalSeparator Separator;
    double Required(int index) const
    {
        if (index >= Items.size())
            throw EConvertError(QStringLiteral("'' is not a valid floating point value"));
        return ReadPlanNumber(Items.at(index), Separator);
    }
    double Optional(int index, double fallback) const
    {
        return index < Items.size() ? NumberOr(TrimmedPlanString(Items.at(index)), fallback, Separator) : fallback;
    }
    // 3 for a word beginning with "P", 2 with "R", 1 with "T", 0 otherwise or when missing.
    double Mode(int index) const
    {
        if (index >= Items.size())
            return 0;
        const QString word = TrimmedPlanString(Items.at(index)).toUpper();
        if (word.startsWith(QLatin1Char('P')))
            return 3;
        if (word.startsWith(QLatin1Char('R')))
            return 2;
        if (word.startsWith(QLatin1Char('T')))
            return 1;
        return 0;
    }
};

// The tags of an accessory line's tag field, found in one pass: "[" name "]" or "[" name "=" value "]",
// the name made of ASCII letters and digits in any letter case. A value that begins with a double
// quote or an apostrophe runs to the same quote followed by "]" (and may hold "]"); any other value
// runs to the next "]". The scan goes on after the tag, so nothing inside a value (a hint's text, a
// texture's name) is taken for a tag; a "[" that opens no complete tag is passed over. `found` gets
// each tag's name, whether it has a value, and the value without its quotes.
template <typename TFound>
void ScanTags(QByteArrayView text, TFound found)
{
    const std::string_view s(text.data(), size_t(text.size()));
    const size_t n = s.size();
    // Where a search for a terminator failed: no later search from further on can succeed, which keeps
    // a field full of unterminated tags linear.
    size_t noBracketFrom = n + 1, noQuoteFrom[2] = {n + 1, n + 1};
    auto isName = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    size_t at = 0;
    while ((at = s.find('[', at)) != std::string_view::npos) {
        ++at;
        size_t k = at;
        while (k < n && isName(s[k]))
            ++k;
        if (k == at || k >= n || (s[k] != '=' && s[k] != ']'))
            continue;
        const QByteArrayView name = text.sliced(qsizetype(at), qsizetype(k - at));
        if (s[k] == ']') {
            found(name, false, QByteArrayView());
            at = k + 1;
            continue;
        }
        size_t start = k + 1;
        size_t end = std::string_view::npos;
        size_t next = 0;
        if (start < n && (s[start] == '"' || s[start] == '\'')) {
            const int kind = s[start] == '"' ? 0 : 1;
            ++start;
            if (start < noQuoteFrom[kind]) {
                end = s.find(kind == 0 ? std::string_view("\"]") : std::string_view("']"), start);
                if (end == std::string_view::npos)
                    noQuoteFrom[kind] = start;
            }
            next = end + 2;
        } else {
            if (start < noBracketFrom) {
                end = s.find(']', start);
                if (end == std::string_view::npos)
                    noBracketFrom = start;
            }
            next = end + 1;
        }
        if (end == std::string_view::npos)
            continue;
        found(name, true, text.sliced(qsizetype(start), qsizetype(end - start)));
        at = next;
    }
}

// Whether a tag name is `upper` (ASCII upper case) in any letter case.
bool TagNameIs(QByteArrayView name, std::string_view upper)
{
    if (size_t(name.size()) != upper.size())
        return false;
    for (size_t i = 0; i < upper.size(); ++i) {
        char c = name[qsizetype(i)];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != upper[i])
            return false;
    }
    return true;
}

// The first tag of each name an accessory line knows, from one scan of its tag field.
class TAccessoryTags {
public:
    enum TValueTag { Hint, Vd, Nrm, Cps, Rcr, Rcrt, Rctxy, Rctlt, Rsc, Grp, Tex, ValueTagCount };
    enum TFlagTag { Ltf, Ltb, Lta, Mov, Fx, Fy, Free, Stb, Mei, Flp, Bwo, FlagTagCount };

    explicit TAccessoryTags(QByteArrayView text)
    {
        static constexpr std::string_view valueNames[ValueTagCount] = {"HINT",  "VD",    "NRM", "CPS",
                                                                      "RCR",   "RCRT",  "RCTXY", "RCTLT",
                                                                      "RSC",   "GRP",   "TEX"};
        static constexpr std::string_view flagNames[FlagTagCount] = {"LTF", "LTB", "LTA", "MOV", "FX", "FY",
                                                                    "FREE", "STB", "MEI", "FLP", "BWO"};
        ScanTags(text, [&](QByteArrayView name, bool hasValue, QByteArrayView value) {
            if (hasValue) {
                for (int i = 0; i < ValueTagCount; ++i)
                    if (!HasValue[i] && TagNameIs(name, valueNames[i])) {
                        Values[i] = value;
                        HasValue[i] = true;
                    }
            } else {
                for (int i = 0; i < FlagTagCount; ++i)
                    if (TagNameIs(name, flagNames[i]))
                        Flags[i] = true;
            }
        });
    }
    // The value's text; empty when the tag is missing.
    QString Value(TValueTag tag) const { return PlanString(Values[tag]); }
    bool Present(TValueTag tag) const { return !Values[tag].isEmpty(); }
    uint8_t Flag(TFlagTag tag) const { return Flags[tag] ? 1 : 0; }

private:
    QByteArrayView Values[ValueTagCount];
    bool HasValue[ValueTagCount] = {};
    bool Flags[FlagTagCount] = {};
};

void ParseMotionTags(const TAccessoryTags &tags, TRailAccessory &r, TDecimalSeparator separator)
{
    using T = TAccessoryTags;
    auto values = [&](T::TValueTag tag) { return TMotionValues{tags.Value(tag).split(QLatin1Char(';')), separator}; };
    if (tags.Present(T::Rcr)) {
        const TMotionValues v = values(T::Rcr);
        r.MotionKind = 0;
        r.Motion = {v.Required(0), 0};
    }
    if (tags.Present(T::Rcrt)) {
        const TMotionValues v = values(T::Rcrt);
        r.MotionKind = 1;
        r.Motion = {v.Required(0), v.Optional(1, 0), v.Optional(2, 0), 0};
    }
    if (tags.Present(T::Rctxy)) {
        const TMotionValues v = values(T::Rctxy);
        r.MotionKind = 2;
        r.Motion = {v.Required(0), v.Required(1), v.Required(2), v.Optional(3, 0),
                    0,             v.Optional(4, 0), v.Optional(5, 0), v.Mode(6)};
    }
    if (tags.Present(T::Rctlt)) {
        const TMotionValues v = values(T::Rctlt);
        if (v.Items.size() < 7 || TrimmedPlanString(v.Items.at(6)).isEmpty())
            throw EConvertError(QStringLiteral("'' is not a valid floating point value"));
        r.MotionKind = 3;
        r.Motion = {v.Required(0), v.Required(1), v.Required(2), v.Required(3), 0,
                    v.Required(4), v.Required(5), v.Mode(6),     v.Optional(7, 1), v.Optional(8, 0),
                    v.Optional(9, 0)};
    }
}

void ParseTextureTag(const TAccessoryTags &tags, TRailAccessory &r, TDecimalSeparator separator)
{
    TRailAccessoryTexture &t = r.Texture;
    t = TRailAccessoryTexture();
    const QString value = tags.Value(TAccessoryTags::Tex);
    if (value.isEmpty())
        return;
    const QStringList items = value.split(QLatin1Char(';'));
    t.Name = items.at(0);
    int i = 1;
    auto more = [&] { return i < items.size(); };
    auto number = [&] { return ReadPlanNumber(items.at(i++), separator); };
    for (double &v : t.TextureOffset)
        if (more())
            v = number();
    for (double &v : t.TextureScale)
        if (more())
            v = number();
    if (more())
        t.ImageBrightness = PieceRecordsImpl::PlanSingle(number());
    if (more())
        t.ImageGamma = PieceRecordsImpl::PlanSingle(number());
    if (more())
        t.EmissionColor = ParseColorName(TrimmedPlanString(items.at(i++)));
    if (more())
        t.MappingMode = ReadPlanInteger(items.at(i++));
    if (t.MappingMode != 0)
        for (double &v : t.Planes)
            if (more())
                v = number();
}

// StrToCoords of a field, read from its bytes: "[x;y]" items one after another, each number trimmed
// and read with "." and else with ","; a malformed frame gives no points, a number that does not
// convert is an error naming it. The frame characters are ASCII, so the items are cut where the text
// of the field would cut them.
TCoords PointsField(QByteArrayView text)
{
    TCoords out;
    auto convert = [](QByteArrayView number) {
        // Most corners are plain decimals, read where they stand; any other form takes the full syntax.
        if (auto value = PlainPlanDecimal(number))
            return *value;
        if (auto value = TryPlanFloat(number))
            return *value;
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(ShownFileText(PlanString(number), 64)));
    };
    while (!text.isEmpty()) {
        if (!text.startsWith('[') || !text.endsWith(']'))
            return {};
        const qsizetype close = text.indexOf(']');
        const QByteArrayView item = text.sliced(1, close - 1);
        const qsizetype semicolon = item.indexOf(';');
        if (semicolon < 0)
            return {};
        const double x = convert(item.first(semicolon));
        out.push_back({x, convert(item.sliced(semicolon + 1))});
        text = text.sliced(close + 1);
    }
    return out;
}

} // namespace PieceRecordsImpl

float PlanSingleValue(double value)
{
    return PieceRecordsImpl::PlanSingle(value);
}

double ReadPlanNumber(const QString &text, TDecimalSeparator separator)
{
    const QByteArray bytes = text.toUtf8();
    return ReadPlanNumber(QByteArrayView(bytes), separator);
}

int32_t ReadPlanInteger(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return ReadPlanInteger(QByteArrayView(bytes));
}

double ReadPlanNumber(QByteArrayView text, TDecimalSeparator separator)
{
    // Most fields are plain decimals; they read the same with either separator.
    if (const std::optional<double> plain = PlainPlanDecimal(text))
        return *plain;
    const QByteArrayView trimmed = TrimmedPlanText(text);
    std::optional<double> value;
    // With "." a "," is no separator (the plan file is read again with "," then); with "," either is.
    if (separator == TDecimalSeparator::Comma || !trimmed.contains(','))
        value = TryPlanFloat(trimmed);
    if (!value || !std::isfinite(*value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(ShownFileText(PlanString(text), 64)));
    return *value;
}

int32_t ReadPlanInteger(QByteArrayView text)
{
    // Plain digits (most integer fields are one or two) read directly: up to nine of them always fit.
    if (!text.isEmpty() && text.size() <= 9) {
        int32_t value = 0;
        qsizetype i = 0;
        for (unsigned digit; i < text.size() && (digit = unsigned(text[i] - '0')) < 10; ++i)
            value = value * 10 + int32_t(digit);
        if (i == text.size())
            return value;
    }
    if (auto value = TryPlanInt(TrimmedPlanText(text)))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(ShownFileText(PlanString(text), 64)));
}

TCoords ReadPlanPoints(QByteArrayView field)
{
    return PieceRecordsImpl::PointsField(field);
}

void AssignPlanText(QString &target, QByteArrayView bytes)
{
    if (target.size() == bytes.size()) {
        bool same = true;
        for (qsizetype i = 0; same && i < bytes.size(); ++i)
            same = uint8_t(bytes[i]) < 0x80 && target.at(i).unicode() == char16_t(bytes[i]);
        if (same)
            return;
    }
    target = PlanString(bytes);
}

// ---- writers ----

void WriteStartPointLine(QByteArray &out, const TRail &piece)
{
    using namespace PieceRecordsImpl;
    if (piece.JointCount() == 0) {
        out += "SP|0|0|0|0";
        return;
    }
    const TJunctionPoint &j = piece.Joints.front();
    out += "SP|";
    R(out, 4, j.X);
    out += '|';
    R(out, 4, j.Y);
    out += '|';
    // A direction just under 360 rounds up to 360 in the text, which reads back as 0 and writes as "0"
    // the next time: the rounded direction is wrapped, so that every save of the piece writes the same.
    const double direction = RoundedToDigits(4, NormalizeAngle(j.Direction - 180));
    AppendPlanNumber(out, direction >= 360 ? 0.0 : direction);
    out += '|';
    AppendPlanInteger(out, j.Structure);
}

QString WriteStartPointLine(const TRail &piece)
{
    return PieceRecordsImpl::AsText([&](QByteArray &out) { WriteStartPointLine(out, piece); });
}

void WriteHeightsLine(QByteArray &out, const TRail &piece)
{
    using namespace PieceRecordsImpl;
    // The line is left out when every height is written as 0 (heights round to 2 decimals, and a
    // height that is no finite number is written as 0), as the reader then reads none.
    bool any = false;
    for (const TJunctionPoint &j : piece.Joints) {
        const long double z = RoundToDigits(2, j.Z);
        any = any || (std::isfinite(z) && z != 0);
    }
    if (!any)
        return;
    out += "RH";
    for (const TJunctionPoint &j : piece.Joints) {
        out += '|';
        R(out, 2, j.Z);
    }
    for (const TJunctionPoint &j : piece.Joints) {
        out += '|';
        AppendPlanInteger(out, j.Support);
    }
}

QString WriteHeightsLine(const TRail &piece)
{
    return PieceRecordsImpl::AsText([&](QByteArray &out) { WriteHeightsLine(out, piece); });
}

void WriteGapCodesLine(QByteArray &out, const TRail &piece)
{
    bool any = false;
    for (const TJunctionPoint &j : piece.Joints)
        any = any || j.GapCode != 0;
    if (!any)
        return;
    out += "RG";
    for (const TJunctionPoint &j : piece.Joints) {
        out += '|';
        AppendPlanInteger(out, int8_t(j.GapCode));
    }
}

QString WriteGapCodesLine(const TRail &piece)
{
    return PieceRecordsImpl::AsText([&](QByteArray &out) { WriteGapCodesLine(out, piece); });
}

bool IsExtendablePiece(const TRail &piece)
{
    return dynamic_cast<const TStretchRail *>(&piece) != nullptr || dynamic_cast<const TStretchPath *>(&piece) != nullptr;
}

void WritePieceRecord(QByteArray &out, const TRail &piece, bool wholePlan, bool trainRunningMode,
                      TPlanWriteState &state)
{
    const qsizetype start = out.size();
    piece.WriteDefinition(out);
    // A piece without a definition line would hand its attribute lines to the piece before it.
    if (out.size() == start)
        return;
    // A compound piece's parts write their accessory lines inside its definition; the pictures their
    // textures name are embedded in the plan like those of any other accessory.
    if (const auto *compound = dynamic_cast<const TRailContainer *>(&piece); compound && piece.LibraryRef.isEmpty())
        for (const TRail *part : compound->SubRails())
            if (part->AccessoryGroupCount() > 0) {
                QByteArray unused;
                WriteAccessories(unused, *part, 0, -1, state);
            }
    out += "  ";
    WriteMetricsLine(out, piece);
    out += "\r\n  ";
    WriteStartPointLine(out, piece);
    out += "\r\n";
    // The optional lines: the indent is taken back when the line is left out.
    using TLineWriter = void (*)(QByteArray &, const TRail &);
    for (TLineWriter write : {TLineWriter(&WriteHeightsLine), TLineWriter(&WriteGapCodesLine)}) {
        const qsizetype at = out.size();
        out += "  ";
        write(out, piece);
        if (out.size() == at + 2)
            out.truncate(at);
        else
            out += "\r\n";
    }
    WritePieceAttributeLines(out, piece, wholePlan, trainRunningMode, IsExtendablePiece(piece), state);
    out += "\r\n";
}

QString WritePieceRecord(const TRail &piece, bool wholePlan, bool trainRunningMode, TPlanWriteState &state)
{
    return PieceRecordsImpl::AsText(
        [&](QByteArray &out) { WritePieceRecord(out, piece, wholePlan, trainRunningMode, state); });
}

// ---- readers ----

uint16_t ParsePropFlags(const QString &text)
{
    const QString upper = text.toUpper();
    const std::pair<uint16_t, const char *> tags[] = {
        {TRailProp::TaO, "[TAO]"},        {TRailProp::BCR, "[BCR]"},        {TRailProp::NoRoadbed, "[-RB]"},
        {TRailProp::NoSleepers, "[-TS]"}, {TRailProp::NoRoadbed2D, "[-RB2D]"}, {TRailProp::Cut, "[CO]"},
        {TRailProp::Obsolete, "[OLD]"},   {TRailProp::Easement, "[FE]"},     {TRailProp::Deg90DC, "[90DC]"}};
    uint16_t flags = 0;
    for (const auto &[bit, tag] : tags)
        if (upper.contains(QLatin1String(tag)))
            flags |= bit;
    return flags;
}

QString ExtractTagValue(const QString &key, const QString &text)
{
    // The key without its "[" and "=": a tag name.
    QString name = key;
    if (name.startsWith(QLatin1Char('[')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char('=')))
        name.chop(1);
    const QByteArray upper = name.toUpper().toUtf8();
    const QByteArray bytes = text.toUtf8();
    QByteArrayView value;
    bool found = false;
    PieceRecordsImpl::ScanTags(QByteArrayView(bytes), [&](QByteArrayView tagName, bool hasValue, QByteArrayView tagValue) {
        if (!found && hasValue && PieceRecordsImpl::TagNameIs(tagName, std::string_view(upper.data(), size_t(upper.size())))) {
            value = tagValue;
            found = true;
        }
    });
    return PlanString(value);
}

void ParseAccessoryTags(const QString &text, TRailAccessory &r, TDecimalSeparator separator)
{
    const QByteArray bytes = text.toUtf8();
    ParseAccessoryTags(QByteArrayView(bytes), r, separator);
}

void ParseAccessoryTags(QByteArrayView text, TRailAccessory &r, TDecimalSeparator separator)
{
    using namespace PieceRecordsImpl;
    using T = TAccessoryTags;
    const TAccessoryTags tags(text);
    r.Hint = TrimmedPlanString(tags.Value(T::Hint));
    r.DetailDistance = PlanSingle(NumberOr(tags.Value(T::Vd), 0, separator));
    r.LightKind = tags.Flag(T::Ltf) ? 1 : tags.Flag(T::Ltb) ? 2 : tags.Flag(T::Lta) ? 3 : 0;
    const QString normals = tags.Value(T::Nrm);
    r.NormalsMode = normals.isEmpty() ? char(0) : normals.at(0).toLatin1();
    r.CircleStep = PlanSingle(NumberOr(tags.Value(T::Cps), 0, separator));
    ParseMotionTags(tags, r, separator);
    r.ScaleList = TrimmedPlanString(tags.Value(T::Rsc));
    const QString group = tags.Value(T::Grp);
    const int32_t groupNumber = group.isEmpty() ? 0 : ReadPlanInteger(group);
    if (groupNumber < 0 || groupNumber > 65535)
        RangeError();
    r.OptionGroup = uint16_t(groupNumber);
    ParseTextureTag(tags, r, separator);
    r.Movable = tags.Flag(T::Mov);
    r.FixedX = tags.Flag(T::Fx);
    r.FixedY = tags.Flag(T::Fy);
    r.Free = tags.Flag(T::Free);
    r.Stb = tags.Flag(T::Stb);
    r.Exclusive = tags.Flag(T::Mei);
    r.Flip = tags.Flag(T::Flp);
    r.NoOutlineFlag = tags.Flag(T::Bwo);
}

void ReadMetricsFields(QString rest, TRailMetrics &m, TDecimalSeparator separator)
{
    const QByteArray bytes = rest.toUtf8();
    ReadMetricsFields(QByteArrayView(bytes), m, separator);
}

void ReadStartPointFields(QString rest, TJunctionPoint &record, TDecimalSeparator separator)
{
    const QByteArray bytes = rest.toUtf8();
    ReadStartPointFields(QByteArrayView(bytes), record, separator);
}

void ApplyHeightsFields(QString rest, TRail &piece, TDecimalSeparator separator)
{
    const QByteArray bytes = rest.toUtf8();
    ApplyHeightsFields(QByteArrayView(bytes), piece, separator);
}

void ApplyGapCodesFields(QString rest, TRail &piece)
{
    const QByteArray bytes = rest.toUtf8();
    ApplyGapCodesFields(QByteArrayView(bytes), piece);
}

TColor ReadColorField(QString rest)
{
    const QByteArray bytes = rest.toUtf8();
    return ReadColorField(QByteArrayView(bytes));
}

void ReadMetricsFields(QByteArrayView rest, TRailMetrics &m, TDecimalSeparator separator)
{
    using namespace PieceRecordsImpl;
    auto next = [&] { return CutPlanField(rest, '|'); };
    auto number = [&] { return ReadPlanNumber(next(), separator); };
    const QByteArrayView gauge = next();
    m.Gauge = PlanTextIs(gauge, "44.45") ? 45.0 : ReadPlanNumber(gauge, separator);
    m.Scale = number();
    m.RailWidth = PieceRecordsImpl::PlanSingle(number());
    m.RailHeight = PieceRecordsImpl::PlanSingle(number());
    m.SleeperWidth = PieceRecordsImpl::PlanSingle(number());
    m.SleeperHeight = PieceRecordsImpl::PlanSingle(number());
    m.SleeperDepth = PieceRecordsImpl::PlanSingle(number());
    m.SleeperOption = PieceRecordsImpl::PlanSingle(number());
    AssignPlanText(m.Producer, next());
    AssignPlanText(m.ScaleName, next());
    QByteArrayView centre = next();
    m.IsPath = Flag(next());
    m.TrackOffset = 0;
    m.SecondTrackOffset = 0;
    m.SecondTrackWidth = 0;
    if (centre.indexOf(';') < 1) {
        m.HasCenterRail = Flag(centre);
        return;
    }
    m.HasCenterRail = Flag(CutPlanField(centre, ';'));
    m.TrackOffset = PieceRecordsImpl::PlanSingle(ReadPlanNumber(CutPlanField(centre, ';'), separator));
    m.SecondTrackOffset = PieceRecordsImpl::PlanSingle(NumberOr(CutPlanField(centre, ';'), 0, separator));
    m.SecondTrackWidth = PieceRecordsImpl::PlanSingle(NumberOr(centre, 0, separator));
}

void ReadStartPointFields(QByteArrayView rest, TJunctionPoint &record, TDecimalSeparator separator)
{
    auto next = [&] { return CutPlanField(rest, '|'); };
    record.X = ReadPlanNumber(next(), separator);
    record.Y = ReadPlanNumber(next(), separator);
    record.Direction = ReadPlanNumber(next(), separator);
    record.Z = 0;
    const QByteArrayView structure = next();
    // The mark is 0 none, 1 tunnel, 2 bridge; other values of a damaged file would select nothing.
    record.Structure = structure.isEmpty() ? 0 : uint8_t(std::clamp(ReadPlanInteger(structure), 0, 2));
}

void ApplyHeightsFields(QByteArrayView rest, TRail &piece, TDecimalSeparator separator)
{
    TJunctionPoint joint;
    for (int32_t i = 0; i < piece.JointCount(); ++i) {
        piece.GetJoint(i, joint);
        joint.Z = ReadPlanNumber(CutPlanField(rest, '|'), separator);
        piece.SetJoint(i, joint);
    }
    const bool supportsGiven = !rest.isEmpty();
    for (int32_t i = 0; i < piece.JointCount(); ++i) {
        piece.GetJoint(i, joint);
        if (supportsGiven)
            joint.Support = uint8_t(std::clamp(ReadPlanInteger(CutPlanField(rest, '|')), 0, int(spFloat)));
        else
            joint.Support = joint.Z != 0 ? spSolid : spNone;
        piece.SetJoint(i, joint);
    }
}

void ApplyGapCodesFields(QByteArrayView rest, TRail &piece)
{
    TJunctionPoint joint;
    for (int32_t i = 0; i < piece.JointCount(); ++i) {
        const int32_t code = ReadPlanInteger(CutPlanField(rest, '|'));
        if (code < -128 || code > 127)
            PieceRecordsImpl::RangeError();
        piece.GetJoint(i, joint);
        joint.GapCode = uint8_t(int8_t(code));
        piece.SetJoint(i, joint);
    }
}

TColor ReadColorField(QByteArrayView rest)
{
    const QByteArray hex = '$' + TrimmedPlanText(CutPlanField(rest, '|')).toByteArray();
    return ReadPlanInteger(QByteArrayView(hex));
}

void ApplyMirrorFields(QString rest, TRail &piece)
{
    piece.SetMirrorName(TrimmedPlanString(ExtractToken(rest, QLatin1Char('|'))));
    piece.SetMirrorPartNumber(ExtractToken(rest, QLatin1Char('|')));
    piece.SetMirrorLibrary(ExtractToken(rest, QLatin1Char('|')));
}

bool IsAccessoryKey(const QString &key)
{
    return key.startsWith(QLatin1String("TRailAccessory")) || key.startsWith(QLatin1String("TSubAccessory"));
}

bool IsAccessoryKey(QByteArrayView key)
{
    return PlanTextStarts(key, "TRailAccessory") || PlanTextStarts(key, "TSubAccessory");
}

void ReadAccessoryFields(const QString &key, QString rest, int32_t dataVersion, TRailAccessory &r,
                         TDecimalSeparator separator)
{
    const QByteArray keyBytes = key.toUtf8();
    const QByteArray restBytes = rest.toUtf8();
    ReadAccessoryFields(QByteArrayView(keyBytes), QByteArrayView(restBytes), dataVersion, r, separator);
}

void ReadAccessoryFields(QByteArrayView key, QByteArrayView rest, int32_t dataVersion, TRailAccessory &r,
                         TDecimalSeparator separator)
{
    using PieceRecordsImpl::Flag;
    using PieceRecordsImpl::NumberOr;
    r.Selected = 0;
    r.Picked = 0;
    r.TurnOnCross = 1;
    r.Exclusive = 0;
    r.OptionGroup = 0;
    r.DetailDistance = 0;
    r.LightKind = 0;
    r.Motion.clear();

    QByteArrayView f[33];
    for (int i = 1; i <= 32; ++i)
        f[i] = CutPlanField(rest, '|');
    auto number = [&](int i, double fallback) { return NumberOr(f[i], fallback, separator); };

    AssignPlanText(r.Name, TrimmedPlanText(f[1]));
    AssignPlanText(r.Kind, f[2]);
    r.Fixed = Flag(f[3]);
    AssignPlanText(r.ColourText2D, f[4]);
    r.Colour2D = -1;
    AssignPlanText(r.FillColourText, f[5]);
    r.FillColour = -1;
    r.Rotation = number(6, 0);
    r.OtherSide = Flag(f[7]);
    r.OnTop = Flag(f[8]);
    r.Points = PieceRecordsImpl::PointsField(f[9]);
    // A fixed group is always switched on.
    r.Enabled = f[10].isEmpty() ? r.Fixed : (r.Fixed == 1 ? 1 : Flag(f[10]));
    r.Show2D = r.Points.empty() ? 0 : (f[11].isEmpty() ? 1 : Flag(f[11]));
    r.Show3D = Flag(f[12]);
    r.Elevation = number(13, 0);
    r.Height = number(14, 0);
    r.TiltA = number(15, 0);
    r.TiltB = number(16, 0);
    r.Yaw = number(17, 0);
    AssignPlanText(r.Colour3D, f[18]);
    AssignPlanText(r.EmissionText, f[19]);
    r.SpareFlag = Flag(f[20]);
    r.FollowPitch = Flag(f[21]);
    r.FollowRoll = Flag(f[22]);
    r.FollowTurn = Flag(f[23]);
    r.Upright = Flag(f[24]);
    ParseAccessoryTags(f[25], r, separator);
    r.Scale = number(26, 0);
    r.PreviewX = PieceRecordsImpl::PlanSingle(number(27, 0));
    r.PreviewY = PieceRecordsImpl::PlanSingle(number(28, 0));
    r.PreviewZoom = PieceRecordsImpl::PlanSingle(number(29, 1));
    r.VehicleValue = PieceRecordsImpl::PlanSingle(number(30, 0));
    r.TexScale2 = PieceRecordsImpl::PlanSingle(number(31, r.Scale));
    r.PreviewTurn = PieceRecordsImpl::PlanSingle(number(32, r.Yaw));

    const bool sub = PlanTextStarts(key, "TSubAccessory");
    const QByteArrayView word = key.sliced(sub ? 13 : 14);
    static const std::pair<const char *, std::pair<uint8_t, uint8_t>> shapes[] = {
        {"Cut", {asPolygon, 1}},        {"Circle", {asCircle, 0}},     {"CircleCut", {asCircle, 1}},
        {"Cone", {asCone, 0}},          {"Sphere", {asSphere, 0}},     {"Pro2D", {asProfile2D, 0}},
        {"Pro3D", {asProfile3D, 0}},    {"SpinObj", {asRevolution, 0}}};
    r.Shape = asPolygon;
    r.Continue = 0;
    for (const auto &[suffix, shape] : shapes)
        if (word == suffix) {
            r.Shape = shape.first;
            r.Continue = shape.second;
        }
    if (dataVersion < 930 && sub)
        r.Yaw = 0;
}

void AttachAccessory(TRail &piece, const QString &key, const TRailAccessory &record)
{
    const QByteArray bytes = key.toUtf8();
    AttachAccessory(piece, QByteArrayView(bytes), record);
}

void AttachAccessory(TRail &piece, QByteArrayView key, const TRailAccessory &record)
{
    if (!PlanTextStarts(key, "TSubAccessory")) {
        piece.AddAccessoryGroup(record, false);
        return;
    }
    if (piece.AccessoryGroupCount() == 0)
        return;
    TRailAccessory sub = record;
    if (!IsSystemAccessoryText(sub.Name))
        sub.Name.clear();
    if (!IsSystemAccessoryText(sub.Kind))
        sub.Kind.clear();
    piece.AppendAccessory(sub, false);
}
