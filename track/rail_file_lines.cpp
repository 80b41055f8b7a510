#include "track/rail_file_lines.h"

#include <charconv>
#include <cmath>

#include "foundation/numbers.h"
#include "track/rail.h"
#include "track/rail_services.h"

namespace RailFileLinesImpl {

constexpr char LineEnd[] = "\r\n";

// A number of a plan-file line (written as 0 when it is not finite).
void Num(QByteArray &out, long double x)
{
    AppendPlanNumber(out, double(x));
}

void Rounded(QByteArray &out, int digits, double x)
{
    AppendPlanNumber(out, RoundedToDigits(digits, x));
}

// Texture names are also split at ";" inside their tag.
QString CleanTextureName(const QString &name)
{
    QString text = CleanPlanText(name);
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    return text;
}

// The value of a tag other than the hint. The reader takes a value that begins with a quote for a
// quoted one: such a value is written between double quotes (a cleaned text holds none).
void TagValue(QByteArray &out, const QByteArray &value)
{
    const bool quoted = value.startsWith('\'') || value.startsWith('"');
    if (quoted)
        out += '"';
    out += value;
    if (quoted)
        out += '"';
}

void TextureTag(QByteArray &out, const TRailAccessoryTexture &t, TPlanWriteState &state)
{
    const QString name = CleanTextureName(t.Name);
    state.AddTexture(name);
    QByteArray value;
    AppendPlanText(value, name);
    value += "; ";
    for (int i = 0; i < 3; ++i) {
        Num(value, t.TextureOffset[i]);
        value += i < 2 ? ";" : "; ";
    }
    for (int i = 0; i < 3; ++i) {
        Num(value, t.TextureScale[i]);
        value += i < 2 ? ";" : "; ";
    }
    Num(value, t.ImageBrightness);
    value += ';';
    Num(value, t.ImageGamma);
    value += ';';
    AppendPlanInteger(value, t.EmissionColor);
    if (t.MappingMode > 0) {
        value += "; ";
        AppendPlanInteger(value, t.MappingMode);
        for (double p : t.Planes) {
            value += ';';
            Num(value, p);
        }
    }
    out += "[TEX=";
    TagValue(out, value);
    out += ']';
}

// A hint as it is written between double quotes: a double quote would end it and "|" the field, so
// they become an apostrophe and "/", control characters become blanks; "]" stays (only a double quote
// followed by "]" ends the hint). The reader trims the hint, so the writer writes it trimmed.
QString HintText(const QString &hint)
{
    QString text = hint;
    for (QChar &c : text) {
        if (c == QLatin1Char('|'))
            c = QLatin1Char('/');
        else if (c == QLatin1Char('"'))
            c = QLatin1Char('\'');
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator ||
                 c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return TrimmedAsRead(text);
}

// The motion tag of a vehicle part, written so that the reader gives back the same values: the current
// angle is not written (it starts at 0), and the rod's angle kind as its word's first letter.
void MotionTag(QByteArray &out, const TRailAccessory &r)
{
    const TSpecData &m = r.Motion;
    auto values = [&](const char *tag, std::initializer_list<size_t> indexes) {
        out += tag;
        bool first = true;
        for (size_t i : indexes) {
            if (!first)
                out += ';';
            first = false;
            Num(out, i < m.size() ? m[i] : 0);
        }
    };
    // Angle kinds 1 turn, 2 roll, 3 pitch; a word of any other letter reads as 0.
    auto angleWord = [&](size_t i) {
        const int kind = i < m.size() ? int(m[i]) : 0;
        out += ';';
        out += kind == 1 ? 'T' : kind == 2 ? 'R' : kind == 3 ? 'P' : 'N';
    };
    switch (r.MotionKind) {
    case 0: values("[RCR=", {0}); break;
    case 1: values("[RCRT=", {0, 1, 2}); break;
    case 2:
        values("[RCTXY=", {0, 1, 2, 3, 5, 6});
        angleWord(7);
        break;
    case 3:
        values("[RCTLT=", {0, 1, 2, 3, 5, 6});
        angleWord(7);
        for (size_t i : {8, 9, 10}) {
            out += ';';
            Num(out, i < m.size() ? m[i] : 0);
        }
        break;
    default: return;
    }
    out += ']';
}

void VehicleTags(QByteArray &out, const TRailAccessory &r)
{
    if (!r.Motion.empty())
        MotionTag(out, r);
    if (!r.ScaleList.isEmpty()) {
        out += "[RSC=";
        QByteArray value;
        AppendCleanPlanText(value, r.ScaleList);
        TagValue(out, value);
        out += ']';
    }
}

void Tags(QByteArray &out, const TRailAccessory &r, TPlanWriteState &state)
{
    if (const QString hint = HintText(r.Hint); !hint.isEmpty()) {
        out += "[HINT=\"";
        AppendPlanText(out, hint);
        out += "\"]";
    }
    const std::pair<uint8_t, const char *> flags[] = {{r.Movable, "[MOV]"}, {r.FixedX, "[FX]"},
                                                      {r.FixedY, "[FY]"},   {r.Stb, "[STB]"},
                                                      {r.NoOutlineFlag, "[BWO]"}, {r.Exclusive, "[MEI]"},
                                                      {r.Flip, "[FLP]"}};
    for (const auto &[set, tag] : flags)
        if (set)
            out += tag;
    if (r.OptionGroup > 0) {
        out += "[GRP=";
        AppendPlanInteger(out, r.OptionGroup);
        out += ']';
    }
    if (WritableNumber(r.DetailDistance) != 0) {
        out += "[VD=";
        Num(out, r.DetailDistance);
        out += ']';
    }
    if (r.LightKind >= 1 && r.LightKind <= 3) {
        const char *light[] = {"[LTF]", "[LTB]", "[LTA]"};
        out += light[r.LightKind - 1];
    }
    if (r.NormalsMode != 0) {
        out += "[NRM=";
        QByteArray value;
        AppendCleanPlanText(value, QString(QLatin1Char(r.NormalsMode)));
        TagValue(out, value);
        out += ']';
    }
    if (WritableNumber(r.CircleStep) > 0) {
        out += "[CPS=";
        Num(out, r.CircleStep);
        out += ']';
    }
    if (!r.Texture.Name.isEmpty())
        TextureTag(out, r.Texture, state);
    if (state.VehicleTags)
        VehicleTags(out, r);
}

void Keyword(QByteArray &out, const TRailAccessory &r, bool first)
{
    out += first ? "TRailAccessory" : "TSubAccessory";
    AppendPlanText(out, AccessoryShapeWord(r.Shape));
    // Only polygons and circles have a "Cut" keyword; it carries Continue.
    if (r.Continue && (r.Shape == asPolygon || r.Shape == asCircle))
        out += "Cut";
}

// The text form of a byte writer's output.
template <typename TWrite>
QString AsText(TWrite write)
{
    QByteArray bytes;
    write(bytes);
    return QString::fromUtf8(bytes);
}

} // namespace RailFileLinesImpl

QString TrimmedAsRead(const QString &text)
{
    auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F || c.isSpace(); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

void TPlanWriteState::AddTexture(const QString &textureName)
{
    const QString used = textureName.section(QLatin1Char('>'), 0, 0);
    if (!UsedTextureNames.contains(used))
        UsedTextureNames.append(used);
}

bool IsCleanPlanText(const QString &text)
{
    for (QChar c : text) {
        if (c == QLatin1Char('|') || c == QLatin1Char(']') || c == QLatin1Char('"') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

QString CleanPlanText(const QString &text)
{
    if (IsCleanPlanText(text))
        return text;
    QString out = text;
    for (QChar &c : out) {
        if (c == QLatin1Char('|'))
            c = QLatin1Char('/');
        else if (c == QLatin1Char(']'))
            c = QLatin1Char(')');
        else if (c == QLatin1Char('"'))
            c = QLatin1Char('\'');
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator ||
                 c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return out;
}

void AppendPlanText(QByteArray &out, const QString &text)
{
    const qsizetype n = text.size();
    const char16_t *from = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype ascii = 0;
    while (ascii < n && from[ascii] < 0x80)
        ++ascii;
    if (ascii < n) {
        out += text.toUtf8();
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + n);
    char *to = out.data() + at;
    for (qsizetype i = 0; i < n; ++i)
        to[i] = char(from[i]);
}

void AppendCleanPlanText(QByteArray &out, const QString &text)
{
    AppendPlanText(out, IsCleanPlanText(text) ? text : CleanPlanText(text));
}

void AppendPlanInteger(QByteArray &out, int64_t value)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof(text), value).ptr;
    out.append(text, end - text);
}

double WritableNumber(double x)
{
    constexpr double largest = 1.79769313486231e308;
    if (!std::isfinite(x))
        return 0;
    return std::fabs(x) > largest ? std::copysign(largest, x) : x;
}

double PlanNumberAsRead(double x)
{
    return StrToFloatDot(FloatToStrG(WritableNumber(x)));
}

double PlanNumberAsRead(int digits, double x)
{
    return PlanNumberAsRead(RoundedToDigits(digits, x));
}

void AppendPlanNumber(QByteArray &out, double x)
{
    AppendFloatToStrG(out, WritableNumber(x));
}

TPlanFields &TPlanFields::Number(double x)
{
    Out += '|';
    AppendPlanNumber(Out, x);
    return *this;
}

TPlanFields &TPlanFields::Integer(int64_t value)
{
    Out += '|';
    AppendPlanInteger(Out, value);
    return *this;
}

TPlanFields &TPlanFields::Text(const QString &text)
{
    Out += '|';
    AppendCleanPlanText(Out, text);
    return *this;
}

TPlanFields &TPlanFields::TrimmedText(const QString &text)
{
    Out += '|';
    AppendPlanText(Out, TrimmedAsRead(CleanPlanText(text)));
    return *this;
}

bool WriteLibraryReference(QByteArray &out, const TRail &piece, const char *suffix)
{
    if (piece.LibraryRef.isEmpty())
        return false;
    out += '{';
    AppendCleanPlanText(out, piece.LibraryRef);
    out += suffix;
    out += "}\r\n";
    return true;
}

void WriteMetricsLine(QByteArray &out, const TRail &piece)
{
    using namespace RailFileLinesImpl;
    const TRailMetrics &m = piece.Metrics;
    out += "RM";
    const double sizes[] = {double(m.Gauge),        double(m.Scale),         double(m.RailWidth),
                            double(m.RailHeight),   double(m.SleeperWidth),  double(m.SleeperHeight),
                            double(m.SleeperDepth), double(m.SleeperOption)};
    for (double size : sizes) {
        out += '|';
        Rounded(out, 3, size);
    }
    out += '|';
    AppendCleanPlanText(out, m.Producer);
    out += '|';
    AppendCleanPlanText(out, m.ScaleName);
    out += '|';
    AppendPlanInteger(out, m.HasCenterRail);
    // The extra values are written when the reader would read them back other than 0.
    if (WritableNumber(m.TrackOffset) != 0) {
        out += ';';
        Num(out, m.TrackOffset);
    }
    if (WritableNumber(m.SecondTrackOffset) != 0 && WritableNumber(m.SecondTrackWidth) > 0) {
        if (WritableNumber(m.TrackOffset) == 0)
            out += ";0";
        out += ';';
        Num(out, m.SecondTrackOffset);
        out += ';';
        Num(out, m.SecondTrackWidth);
    }
    out += m.IsPath ? "|1" : "|0";
}

QString WriteMetricsLine(const TRail &piece)
{
    return RailFileLinesImpl::AsText([&](QByteArray &out) { WriteMetricsLine(out, piece); });
}

void WriteColorLine(QByteArray &out, const TRail &piece)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof(digits), uint32_t(piece.Color), 16).ptr;
    out += "RC|";
    for (qsizetype pad = 6 - (end - digits); pad > 0; --pad)
        out += '0';
    for (const char *c = digits; c < end; ++c)
        out += (*c >= 'a' && *c <= 'f') ? char(*c - 'a' + 'A') : *c;
}

QString WriteColorLine(const TRail &piece)
{
    return RailFileLinesImpl::AsText([&](QByteArray &out) { WriteColorLine(out, piece); });
}

void WritePropFlagsLine(QByteArray &out, const TRail &piece)
{
    const std::pair<uint16_t, const char *> tags[] = {
        {TRailProp::TaO, "[TaO]"},         {TRailProp::BCR, "[BCR]"},      {TRailProp::NoRoadbed, "[-RB]"},
        {TRailProp::NoSleepers, "[-TS]"},  {TRailProp::NoRoadbed2D, "[-RB2D]"}, {TRailProp::Cut, "[CO]"},
        {TRailProp::Obsolete, "[OLD]"},    {TRailProp::Easement, "[FE]"},  {TRailProp::Deg90DC, "[90DC]"}};
    bool any = false;
    for (const auto &[bit, tag] : tags)
        if (piece.PropFlags & bit) {
            if (!any)
                out += "RP|";
            any = true;
            out += tag;
        }
}

QString WritePropFlagsLine(const TRail &piece)
{
    return RailFileLinesImpl::AsText([&](QByteArray &out) { WritePropFlagsLine(out, piece); });
}

void WriteLayerLine(QByteArray &out, const TRail &piece)
{
    out += "L#|";
    AppendPlanInteger(out, piece.Layer);
}

QString WriteLayerLine(const TRail &piece)
{
    return RailFileLinesImpl::AsText([&](QByteArray &out) { WriteLayerLine(out, piece); });
}

void WriteMirrorLine(QByteArray &out, const TRail &piece)
{
    out += "IR|";
    AppendPlanText(out, TrimmedAsRead(CleanPlanText(piece.MirrorName)));
    out += '|';
    AppendCleanPlanText(out, piece.MirrorPartNumber);
    // A library name that cleans to blanks is left out as an empty one is: the reader trims the field
    // to no library, which would write differently.
    const QString library = CleanPlanText(piece.MirrorLibrary);
    if (!library.trimmed().isEmpty()) {
        out += '|';
        AppendPlanText(out, library);
    }
}

QString WriteMirrorLine(const TRail &piece)
{
    return RailFileLinesImpl::AsText([&](QByteArray &out) { WriteMirrorLine(out, piece); });
}

void WriteActiveRouteLine(QByteArray &out, const TRail &piece)
{
    out += "AR|";
    AppendPlanInteger(out, piece.ActiveRoute);
}

QString WriteActiveRouteLine(const TRail &piece)
{
    return RailFileLinesImpl::AsText([&](QByteArray &out) { WriteActiveRouteLine(out, piece); });
}

QString AccessoryShapeWord(uint8_t shape)
{
    static const char *words[] = {"", "Circle", "Cone", "Sphere", "Pro2D", "Pro3D", "SpinObj"};
    return shape < 7 ? QLatin1String(words[shape]) : QString();
}

void FormatAccessoryFields(QByteArray &out, const TRailAccessory &r, TPlanWriteState &state)
{
    using namespace RailFileLinesImpl;
    auto text = [&](const QString &value) {
        out += '|';
        AppendCleanPlanText(out, value);
    };
    auto byte = [&](int value) {
        out += '|';
        AppendPlanInteger(out, value);
    };
    auto number = [&](long double value) {
        out += '|';
        Num(out, value);
    };
    auto rounded = [&](int digits, double value) {
        out += '|';
        Rounded(out, digits, value);
    };
    // The reader trims the name.
    out += '|';
    AppendPlanText(out, TrimmedAsRead(CleanPlanText(r.Name)));
    text(r.Kind);
    byte(r.Fixed);
    text(r.ColourText2D);
    text(r.FillColourText);
    number(r.Rotation);
    byte(r.OtherSide);
    byte(r.OnTop);
    out += '|';
    for (const TCoord &p : r.Points) {
        out += '[';
        Rounded(out, 4, p.X);
        out += ';';
        Rounded(out, 4, p.Y);
        out += ']';
    }
    // Written as the reader takes them back: a fixed group is always switched on, and a record
    // without points is not drawn in 2D.
    byte(r.Fixed == 1 ? 1 : r.Enabled);
    byte(r.Points.empty() ? 0 : r.Show2D);
    byte(r.Show3D);
    number(r.Elevation);
    number(r.Height);
    number(r.TiltA);
    number(r.TiltB);
    number(r.Yaw);
    text(r.Colour3D);
    text(r.EmissionText);
    byte(r.SpareFlag);
    byte(r.FollowPitch);
    byte(r.FollowRoll);
    byte(r.FollowTurn);
    byte(r.Upright);
    out += '|';
    Tags(out, r, state);
    number(r.Scale);
    rounded(2, r.PreviewX);
    rounded(2, r.PreviewY);
    rounded(2, r.PreviewZoom);
    number(r.VehicleValue);
    rounded(2, r.TexScale2);
    rounded(2, r.PreviewTurn);
}

QString FormatAccessoryFields(const TRailAccessory &r, TPlanWriteState &state)
{
    return RailFileLinesImpl::AsText([&](QByteArray &out) { FormatAccessoryFields(out, r, state); });
}

void WriteAccessories(QByteArray &out, const TRail &piece, int32_t indent, int32_t group, TPlanWriteState &state)
{
    using namespace RailFileLinesImpl;
    const int32_t first = group < 0 ? 0 : group;
    const int32_t last = group < 0 ? piece.AccessoryGroupCount() - 1 : group;
    for (int32_t g = first; g <= last; ++g) {
        const TRailAccessories &records = piece.GetAccessoryGroup(g);
        for (size_t i = 0; i < records.size(); ++i) {
            const bool head = i == 0;
            out.append(qMax(indent, 0) + (head ? 0 : 2), ' ');
            Keyword(out, records[i], head);
            if (head) {
                FormatAccessoryFields(out, records[i], state);
            } else {
                // The reader keeps a sub-record's name and kind only when they are system texts.
                TRailAccessory sub = records[i];
                if (!IsSystemAccessoryText(TrimmedAsRead(CleanPlanText(sub.Name))))
                    sub.Name.clear();
                if (!IsSystemAccessoryText(CleanPlanText(sub.Kind)))
                    sub.Kind.clear();
                FormatAccessoryFields(out, sub, state);
            }
            out += LineEnd;
        }
    }
}

QString WriteAccessories(const TRail &piece, int32_t indent, int32_t group, TPlanWriteState &state)
{
    return RailFileLinesImpl::AsText([&](QByteArray &out) { WriteAccessories(out, piece, indent, group, state); });
}

void WritePieceAttributeLines(QByteArray &out, const TRail &piece, bool wholePlan, bool trainRunningMode,
                              bool extendable, TPlanWriteState &state)
{
    using RailFileLinesImpl::LineEnd;
    if (piece.Color != clNone) {
        out += "  ";
        WriteColorLine(out, piece);
        out += LineEnd;
    }
    if (piece.Layer > 0 && wholePlan) {
        out += "  ";
        WriteLayerLine(out, piece);
        out += LineEnd;
    }
    const qsizetype at = out.size();
    out += "  ";
    WritePropFlagsLine(out, piece);
    if (out.size() == at + 2)
        out.truncate(at);
    else
        out += LineEnd;
    if (piece.LibraryRef.isEmpty() || extendable)
        WriteAccessories(out, piece, 2, -1, state);
    // The reader trims the counterpart's name; a name that trims to nothing is no counterpart.
    if (!TrimmedAsRead(CleanPlanText(piece.MirrorName)).isEmpty() && piece.LibraryRef.isEmpty()) {
        out += "  ";
        WriteMirrorLine(out, piece);
        out += LineEnd;
    }
    // A plan keeps the routes its junctions are set to, in and out of the train-running mode; a copied
    // selection carries them only while trains run, and is laid anew with the first routes otherwise.
    // Without the line a piece takes its first route while trains run and the route its definition line
    // sets (a turntable's bridge at its start joint) in the editor: the first route is written where the
    // definition line sets another. A piece without routes (−1) has no line.
    if ((wholePlan || trainRunningMode) &&
        (piece.ActiveRoute > 0 || (piece.ActiveRoute == 0 && piece.DefinitionRoute() != 0))) {
        out += "  ";
        WriteActiveRouteLine(out, piece);
        out += LineEnd;
    }
}

QString WritePieceAttributeLines(const TRail &piece, bool wholePlan, bool trainRunningMode, bool extendable,
                                 TPlanWriteState &state)
{
    return RailFileLinesImpl::AsText([&](QByteArray &out) {
        WritePieceAttributeLines(out, piece, wholePlan, trainRunningMode, extendable, state);
    });
}
