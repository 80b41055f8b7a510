#include "track/rail_file_lines.h"

#include <cmath>

#include "foundation/numbers.h"
#include "track/rail.h"
#include "track/rail_services.h"

namespace RailFileLinesImpl {

const QString Separator = QStringLiteral("|");
const QString LineEnd = QStringLiteral("\r\n");

// A number of a plan-file line. A value that is not finite would write a text no reader converts;
// it is written as 0 so that the file stays readable.
QString Num(long double x)
{
    const double d = double(x);
    return FloatToStrG(std::isfinite(d) ? d : 0.0);
}

QString Byte(int value)
{
    return QString::number(value);
}

QString Rounded(int digits, double x)
{
    return Num(RoundToDigits(digits, x));
}

// Texture names are also split at ";" inside their tag.
QString CleanTextureName(const QString &name)
{
    QString text = CleanPlanText(name);
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    return text;
}

QString TextureTag(const TRailAccessoryTexture &t, TPlanWriteState &state)
{
    const QString name = CleanTextureName(t.Name);
    state.AddTexture(name);
    QString tag = QStringLiteral("[TEX=") + name + QStringLiteral("; ");
    tag += Num(t.TextureOffset[0]) + ';' + Num(t.TextureOffset[1]) + ';' + Num(t.TextureOffset[2]) + QStringLiteral("; ");
    tag += Num(t.TextureScale[0]) + ';' + Num(t.TextureScale[1]) + ';' + Num(t.TextureScale[2]) + QStringLiteral("; ");
    tag += Num(t.ImageBrightness) + ';' + Num(t.ImageGamma) + ';' + QString::number(t.EmissionColor);
    if (t.MappingMode > 0) {
        tag += QStringLiteral("; ") + QString::number(t.MappingMode);
        for (double p : t.Planes)
            tag += ';' + Num(p);
    }
    return tag + ']';
}

QString Tags(const TRailAccessory &r, TPlanWriteState &state)
{
    QString tags;
    if (!r.Hint.isEmpty())
        tags += QStringLiteral("[HINT=\"") + CleanPlanText(r.Hint) + QStringLiteral("\"]");
    const std::pair<uint8_t, const char *> flags[] = {{r.Movable, "[MOV]"}, {r.FixedX, "[FX]"},
                                                      {r.FixedY, "[FY]"},   {r.Stb, "[STB]"},
                                                      {r.NoOutlineFlag, "[BWO]"}, {r.Exclusive, "[MEI]"},
                                                      {r.Flip, "[FLP]"}};
    for (const auto &[set, tag] : flags)
        if (set)
            tags += QLatin1String(tag);
    if (r.OptionGroup > 0)
        tags += QStringLiteral("[GRP=") + QString::number(r.OptionGroup) + ']';
    if (r.DetailDistance != 0)
        tags += QStringLiteral("[VD=") + Num(r.DetailDistance) + ']';
    if (r.LightKind >= 1 && r.LightKind <= 3) {
        const char *light[] = {"[LTF]", "[LTB]", "[LTA]"};
        tags += QLatin1String(light[r.LightKind - 1]);
    }
    if (r.NormalsMode != 0) {
        const QString mode = CleanPlanText(QString(QLatin1Char(r.NormalsMode)));
        tags += QStringLiteral("[NRM=") + mode + ']';
    }
    if (r.CircleStep > 0)
        tags += QStringLiteral("[CPS=") + Num(r.CircleStep) + ']';
    if (!r.Texture.Name.isEmpty())
        tags += TextureTag(r.Texture, state);
    return tags;
}

QString Keyword(const TRailAccessory &r, bool first)
{
    QString word = first ? QStringLiteral("TRailAccessory") : QStringLiteral("TSubAccessory");
    word += AccessoryShapeWord(r.Shape);
    // Only polygons and circles have a "Cut" keyword; it carries Continue.
    if (r.Continue && (r.Shape == asPolygon || r.Shape == asCircle))
        word += QStringLiteral("Cut");
    return word;
}

} // namespace RailFileLinesImpl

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

QString WriteMetricsLine(const TRail &piece)
{
    using namespace RailFileLinesImpl;
    const TRailMetrics &m = piece.Metrics;
    QString centre = QString::number(m.HasCenterRail);
    if (m.TrackOffset != 0)
        centre += QLatin1Char(';') + Num(m.TrackOffset);
    if (m.SecondTrackOffset != 0 && m.SecondTrackWidth > 0) {
        if (m.TrackOffset == 0)
            centre += QStringLiteral(";0");
        centre += QLatin1Char(';') + Num(m.SecondTrackOffset) + QLatin1Char(';') + Num(m.SecondTrackWidth);
    }
    const QStringList fields = {QStringLiteral("RM"),
                                Rounded(3, m.Gauge),
                                Rounded(3, m.Scale),
                                Rounded(3, m.RailWidth),
                                Rounded(3, m.RailHeight),
                                Rounded(3, m.SleeperWidth),
                                Rounded(3, m.SleeperHeight),
                                Rounded(3, m.SleeperDepth),
                                Rounded(3, m.SleeperOption),
                                CleanPlanText(m.Producer),
                                CleanPlanText(m.ScaleName),
                                centre,
                                QString::number(m.IsPath ? 1 : 0)};
    return fields.join(Separator);
}

QString WriteColorLine(const TRail &piece)
{
    return QStringLiteral("RC|") + QString::number(uint32_t(piece.Color), 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

QString WritePropFlagsLine(const TRail &piece)
{
    const std::pair<uint16_t, const char *> tags[] = {
        {TRailProp::TaO, "[TaO]"},         {TRailProp::BCR, "[BCR]"},      {TRailProp::NoRoadbed, "[-RB]"},
        {TRailProp::NoSleepers, "[-TS]"},  {TRailProp::NoRoadbed2D, "[-RB2D]"}, {TRailProp::Cut, "[CO]"},
        {TRailProp::Obsolete, "[OLD]"},    {TRailProp::Easement, "[FE]"},  {TRailProp::Deg90DC, "[90DC]"}};
    QString text;
    for (const auto &[bit, tag] : tags)
        if (piece.PropFlags & bit)
            text += QLatin1String(tag);
    return text.isEmpty() ? QString() : QStringLiteral("RP|") + text;
}

QString WriteLayerLine(const TRail &piece)
{
    return QStringLiteral("L#|") + QString::number(piece.Layer);
}

QString WriteMirrorLine(const TRail &piece)
{
    QString line = QStringLiteral("IR|") + CleanPlanText(piece.MirrorName) + '|' + CleanPlanText(piece.MirrorPartNumber);
    if (!piece.MirrorLibrary.isEmpty())
        line += '|' + CleanPlanText(piece.MirrorLibrary);
    return line;
}

QString WriteActiveRouteLine(const TRail &piece)
{
    return QStringLiteral("AR|") + QString::number(piece.ActiveRoute);
}

QString AccessoryShapeWord(uint8_t shape)
{
    static const char *words[] = {"", "Circle", "Cone", "Sphere", "Pro2D", "Pro3D", "SpinObj"};
    return shape < 7 ? QLatin1String(words[shape]) : QString();
}

QString FormatAccessoryFields(const TRailAccessory &r, TPlanWriteState &state)
{
    using namespace RailFileLinesImpl;
    QStringList f;
    f << CleanPlanText(r.Name) << CleanPlanText(r.Kind) << Byte(r.Fixed) << CleanPlanText(r.ColourText2D)
      << CleanPlanText(r.FillColourText) << Num(r.Rotation) << Byte(r.OtherSide) << Byte(r.OnTop);
    QString points;
    for (const TCoord &p : r.Points)
        points += '[' + Rounded(4, p.X) + ';' + Rounded(4, p.Y) + ']';
    f << points << Byte(r.Enabled) << Byte(r.Show2D) << Byte(r.Show3D) << Num(r.Elevation) << Num(r.Height)
      << Num(r.TiltA) << Num(r.TiltB) << Num(r.Yaw) << CleanPlanText(r.Colour3D) << CleanPlanText(r.EmissionText)
      << Byte(r.SpareFlag) << Byte(r.FollowPitch) << Byte(r.FollowRoll) << Byte(r.FollowTurn) << Byte(r.Upright);
    QString text = Separator + f.join(Separator) + Separator + Tags(r, state);
    text += Separator + Num(r.Scale) + Separator + Rounded(2, r.PreviewX) + Separator + Rounded(2, r.PreviewY) +
            Separator + Rounded(2, r.PreviewZoom) + Separator + Num(r.VehicleValue) + Separator +
            Rounded(2, r.TexScale2) + Separator + Rounded(2, r.PreviewTurn);
    return text;
}

QString WriteAccessories(const TRail &piece, int32_t indent, int32_t group, TPlanWriteState &state)
{
    using namespace RailFileLinesImpl;
    QString text;
    const QString pad(qMax(indent, 0), QLatin1Char(' '));
    const int32_t first = group < 0 ? 0 : group;
    const int32_t last = group < 0 ? piece.AccessoryGroupCount() - 1 : group;
    for (int32_t g = first; g <= last; ++g) {
        const TRailAccessories &records = piece.GetAccessoryGroup(g);
        for (size_t i = 0; i < records.size(); ++i) {
            const bool head = i == 0;
            text += (head ? pad : pad + QStringLiteral("  ")) + Keyword(records[i], head) +
                    FormatAccessoryFields(records[i], state) + LineEnd;
        }
    }
    return text;
}

QString WritePieceAttributeLines(const TRail &piece, bool wholePlan, bool trainRunningMode, bool extendable,
                                 TPlanWriteState &state)
{
    using RailFileLinesImpl::LineEnd;
    const QString indent = QStringLiteral("  ");
    QString text;
    if (piece.Color != clNone)
        text += indent + WriteColorLine(piece) + LineEnd;
    if (piece.Layer > 0 && wholePlan)
        text += indent + WriteLayerLine(piece) + LineEnd;
    const QString props = WritePropFlagsLine(piece);
    if (!props.isEmpty())
        text += indent + props + LineEnd;
    if (piece.LibraryRef.isEmpty() || extendable)
        text += WriteAccessories(piece, 2, -1, state);
    if (!piece.MirrorName.isEmpty() && piece.LibraryRef.isEmpty())
        text += indent + WriteMirrorLine(piece) + LineEnd;
    if (trainRunningMode && piece.ActiveRoute > 0)
        text += indent + WriteActiveRouteLine(piece) + LineEnd;
    return text;
}
