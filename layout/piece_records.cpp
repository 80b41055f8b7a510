#include "layout/piece_records.h"

#include <cmath>
#include <limits>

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
    AppendPlanNumber(out, double(RoundToDigits(digits, x)));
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
    if (std::fabs(value) > double(std::numeric_limits<float>::max()))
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

// The upper-case form of a text with the same length, so that positions found in it hold in the text.
QString UpperSameLength(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper)
        c = c.toUpper();
    return upper;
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

void ParseMotionTags(const QString &text, TRailAccessory &r, TDecimalSeparator separator)
{
    auto values = [&](const char *key) {
        return TMotionValues{ExtractTagValue(QLatin1String(key), text).split(QLatin1Char(';')), separator};
    };
    auto present = [&](const char *key) { return !ExtractTagValue(QLatin1String(key), text).isEmpty(); };
    if (present("[RCR=")) {
        const TMotionValues v = values("[RCR=");
        r.MotionKind = 0;
        r.Motion = {v.Required(0), 0};
    }
    if (present("[RCRT=")) {
        const TMotionValues v = values("[RCRT=");
        r.MotionKind = 1;
        r.Motion = {v.Required(0), v.Optional(1, 0), v.Optional(2, 0), 0};
    }
    if (present("[RCTXY=")) {
        const TMotionValues v = values("[RCTXY=");
        r.MotionKind = 2;
        r.Motion = {v.Required(0), v.Required(1), v.Required(2), v.Optional(3, 0),
                    0,             v.Optional(4, 0), v.Optional(5, 0), v.Mode(6)};
    }
    if (present("[RCTLT=")) {
        const TMotionValues v = values("[RCTLT=");
        if (v.Items.size() < 7 || TrimmedPlanString(v.Items.at(6)).isEmpty())
            throw EConvertError(QStringLiteral("'' is not a valid floating point value"));
        r.MotionKind = 3;
        r.Motion = {v.Required(0), v.Required(1), v.Required(2), v.Required(3), 0,
                    v.Required(4), v.Required(5), v.Mode(6),     v.Optional(7, 1), v.Optional(8, 0),
                    v.Optional(9, 0)};
    }
}

void ParseTextureTag(const QString &text, TRailAccessory &r, TDecimalSeparator separator)
{
    TRailAccessoryTexture &t = r.Texture;
    t = TRailAccessoryTexture();
    const QString value = ExtractTagValue(QStringLiteral("[TEX="), text);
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
        if (auto value = TryPlanFloat(number))
            return *value;
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(PlanString(number)));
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
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(PlanString(text).left(64)));
    return *value;
}

int32_t ReadPlanInteger(QByteArrayView text)
{
    if (auto value = TryPlanInt(TrimmedPlanText(text)))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(PlanString(text).left(64)));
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
    R(out, 4, NormalizeAngle(j.Direction - 180));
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
    bool any = false;
    for (const TJunctionPoint &j : piece.Joints)
        any = any || j.Z != 0;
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
    const QString upper = PieceRecordsImpl::UpperSameLength(text);
    const qsizetype at = upper.indexOf(key);
    if (at < 0)
        return QString();
    qsizetype start = at + key.size();
    QString terminator = QStringLiteral("]");
    if (start < text.size() && (text.at(start) == QLatin1Char('"') || text.at(start) == QLatin1Char('\''))) {
        terminator = QString(text.at(start)) + QLatin1Char(']');
        ++start;
    }
    const qsizetype end = text.indexOf(terminator, start);
    if (end < 0)
        return QString();
    return text.mid(start, end - start);
}

void ParseAccessoryTags(const QString &text, TRailAccessory &r, TDecimalSeparator separator)
{
    using namespace PieceRecordsImpl;
    r.Hint = TrimmedPlanString(ExtractTagValue(QStringLiteral("[HINT="), text));
    r.DetailDistance = PieceRecordsImpl::PlanSingle(NumberOr(ExtractTagValue(QStringLiteral("[VD="), text), 0, separator));
    const QString upper = UpperSameLength(text);
    r.LightKind = upper.contains(QLatin1String("[LTF]"))   ? 1
                  : upper.contains(QLatin1String("[LTB]")) ? 2
                  : upper.contains(QLatin1String("[LTA]")) ? 3
                                                           : 0;
    const QString normals = ExtractTagValue(QStringLiteral("[NRM="), text);
    r.NormalsMode = normals.isEmpty() ? char(0) : normals.at(0).toLatin1();
    r.CircleStep = PieceRecordsImpl::PlanSingle(NumberOr(ExtractTagValue(QStringLiteral("[CPS="), text), 0, separator));
    ParseMotionTags(text, r, separator);
    r.ScaleList = TrimmedPlanString(ExtractTagValue(QStringLiteral("[RSC="), text));
    const QString group = ExtractTagValue(QStringLiteral("[GRP="), text);
    const int32_t groupNumber = group.isEmpty() ? 0 : ReadPlanInteger(group);
    if (groupNumber < 0 || groupNumber > 65535)
        RangeError();
    r.OptionGroup = uint16_t(groupNumber);
    ParseTextureTag(text, r, separator);
    auto has = [&](const char *tag) { return uint8_t(upper.contains(QLatin1String(tag)) ? 1 : 0); };
    r.Movable = has("[MOV]");
    r.FixedX = has("[FX]");
    r.FixedY = has("[FY]");
    r.Free = has("[FREE]");
    r.Stb = has("[STB]");
    r.Exclusive = has("[MEI]");
    r.Flip = has("[FLP]");
    r.NoOutlineFlag = has("[BWO]");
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
    ParseAccessoryTags(PlanString(f[25]), r, separator);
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
