#include "layout/figure_records_reader.h"

#include <algorithm>

#include <QRegularExpression>

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_roof.h"
#include "figures/fig_text.h"
#include "figures/fig_vcylinder.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/text_routines.h"
#include "layout/kept_figure_record.h"
#include "layout/library_collections.h"
#include "layout/piece_records.h"
#include "layout/plan_reader.h"
#include "layout/plan_text.h"
#include "track/straight_rail.h"

namespace FigureRecordsReaderImpl {

// The record is refused alone; the message says why when the user is to hear more than that the file
// is damaged.
struct TRefused {
    QString Message;
};

[[noreturn]] void Refuse(const QString &message = QString())
{
    throw TRefused{message};
}

// The length of the UTF-8 character at the start of `p` (n bytes) when QString::trimmed would drop it,
// else 0. The figure lines are trimmed as text is: a control character other than the ASCII white
// space is part of a label's text or a field, as it was read.
int SpaceAt(const uint8_t *p, qsizetype n)
{
    if (p[0] < 0x80)
        return (p[0] == ' ' || (p[0] >= '\t' && p[0] <= '\r')) ? 1 : 0;
    // The other white space lies below U+10000: two or three bytes.
    const int length = (p[0] & 0xE0) == 0xC0 ? 2 : (p[0] & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0 || n < length)
        return 0;
    char32_t code = length == 2 ? char32_t(p[0] & 0x1F) : char32_t(p[0] & 0x0F);
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | char32_t(p[i] & 0x3F);
    }
    return QChar::isSpace(code) ? length : 0;
}

// The start of the UTF-8 character that ends the text (n > 0 bytes).
qsizetype LastCharacterStart(const uint8_t *p, qsizetype n)
{
    qsizetype start = n - 1;
    while (start > 0 && n - start < 4 && (p[start] & 0xC0) == 0x80)
        --start;
    return start;
}

// QString::trimmed of UTF-8 text, on its bytes.
QByteArrayView Trimmed(QByteArrayView text)
{
    const auto *p = reinterpret_cast<const uint8_t *>(text.data());
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const int length = SpaceAt(p + begin, end - begin);
        if (length == 0)
            break;
        begin += length;
    }
    while (end > begin) {
        const qsizetype last = begin + LastCharacterStart(p + begin, end - begin);
        if (SpaceAt(p + last, end - last) != end - last)
            break;
        end = last;
    }
    return text.sliced(begin, end - begin);
}

// The key of a trimmed line: the text before the first "|"; `rest` gets what follows it.
QByteArrayView CutKey(QByteArrayView line, QByteArrayView &rest)
{
    const qsizetype bar = line.indexOf('|');
    if (bar < 0) {
        rest = QByteArrayView();
        return line;
    }
    rest = line.sliced(bar + 1);
    return line.first(bar);
}

// An integer field. A whole number beyond 32 bits is a count, colour or size that does not fit: the
// record is refused. Anything else that is no integer is a conversion error, as for every number.
int32_t FittingInteger(QByteArrayView field)
{
    if (const auto value = TryStrToInt(Trimmed(field)))
        return *value;
    // Only a field that does not convert gets here: the pattern sees it as text.
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?(\\d+|\\$[0-9A-Fa-f]+|0[xX][0-9A-Fa-f]+)\\s*$"));
    if (whole.match(PlanString(field)).hasMatch())
        Refuse();
    return ReadPlanInteger(field);
}

// A holder for the accessory lines of one accessory figure: length 0 at the origin, leaving at −90°,
// the frame every accessory figure's holder has.
std::unique_ptr<TStraightRail> NewHolder()
{
    TRailMetrics metrics;
    metrics.Scale = 1;
    TJunctionPoint start;
    start.Direction = -90;
    return std::make_unique<TStraightRail>(QString(), QString(), metrics, start, 0.0, false);
}

class TRecordReader {
public:
    TRecordReader(const TFigureRecordLines &lines, const TFigureRecordOptions &options)
        : Lines(lines), Options(options)
    {
    }

    bool AtEnd() const { return Next >= Lines.size(); }
    std::unique_ptr<TFigure> Record(int32_t depth);

private:
    const TFigureRecordLines &Lines;
    const TFigureRecordOptions &Options;
    size_t Next = 0;

    // The next line of the record, trimmed; a record that ends before it is missing lines.
    QByteArrayView Take()
    {
        if (AtEnd())
            Refuse();
        return Trimmed(Lines[Next++]);
    }
    qsizetype Left() const { return qsizetype(Lines.size() - Next); }
    double Real(QByteArrayView &rest, char delimiter) const
    {
        return ReadPlanNumber(CutPlanField(rest, delimiter), Options.Separator);
    }
    // A number kept in single precision: beyond that range it does not convert.
    float Single(QByteArrayView &rest, char delimiter) const { return PlanSingleValue(Real(rest, delimiter)); }
    static int32_t Integer(QByteArrayView &rest) { return FittingInteger(CutPlanField(rest, '|')); }
    static bool Flag(QByteArrayView &rest) { return PlanTextIs(Trimmed(CutPlanField(rest, '|')), "1"); }
    static void SkipEmptyFields(QByteArrayView &rest)
    {
        for (int i = 0; i < 3; ++i)
            CutPlanField(rest, '|');
    }

    std::unique_ptr<TFigure> Box(QByteArrayView key, QByteArrayView rest);
    std::unique_ptr<TFigure> VCylinder(QByteArrayView rest);
    std::unique_ptr<TFigure> Polygon(QByteArrayView rest);
    std::unique_ptr<TFigure> Roof(QByteArrayView rest);
    std::unique_ptr<TFigure> Group(QByteArrayView rest, int32_t depth);
    std::unique_ptr<TFigure> Label(QByteArrayView rest);
    std::unique_ptr<TFigure> AccessoryBlock(QByteArrayView rest);
    std::unique_ptr<TFigure> CountedAccessory(QByteArrayView rest);
    void FlagsAndTransparency(TFigure &figure, QByteArrayView &rest);
    void AccessoryLine(TRail &holder, QByteArrayView key, QByteArrayView rest);
    QString Reference(QByteArrayView line, TRail &holder, int32_t depth, QStringList &expanding);
    std::unique_ptr<TFigure> AccessoryFigure(const TRail &holder, float elevation, bool grounded,
                                             const QString &reference);
};

std::unique_ptr<TFigure> TRecordReader::Record(int32_t depth)
{
    QByteArrayView rest;
    const QByteArrayView key = CutKey(Take(), rest);
    if (PlanTextIs(key, "TFigRect") || PlanTextIs(key, "TFigHCylinder") || PlanTextIs(key, "TFigRamp"))
        return Box(key, rest);
    if (PlanTextIs(key, "TFigVCylinder"))
        return VCylinder(rest);
    if (PlanTextIs(key, "TFigPolygon"))
        return Polygon(rest);
    if (PlanTextIs(key, "TFigGroup"))
        return Group(rest, depth);
    if (PlanTextIs(key, "TFigAcc"))
        return depth == 0 ? AccessoryBlock(rest) : CountedAccessory(rest);
    if (PlanTextIs(key, "TFigRoof"))
        return Roof(rest);
    if (PlanTextIs(key, "TFigText2D"))
        return Label(rest);
    Refuse();
}

// The ground flags; then, when anything is left of the line, the transparency. A figure without a
// colour is fully transparent whatever the line says.
void TRecordReader::FlagsAndTransparency(TFigure &figure, QByteArrayView &rest)
{
    figure.SetGrounded(Flag(rest));
    figure.SetGroundInside(Flag(rest));
    figure.GroundShapeTerrain = Flag(rest);
    if (!rest.isEmpty())
        figure.SetTransparency(Integer(rest));
    if (figure.Color == clNone)
        figure.SetTransparency(100);
}

// X;Y;Z|Length;Width;Height|Angle|Colour|flags[|transparency]. The lying cylinder's constructor makes
// its height its width.
std::unique_ptr<TFigure> TRecordReader::Box(QByteArrayView key, QByteArrayView rest)
{
    SkipEmptyFields(rest);
    const double x = Real(rest, ';');
    const double y = Real(rest, ';');
    const double z = Real(rest, '|');
    const double length = Real(rest, ';');
    const double width = Real(rest, ';');
    const double height = Real(rest, '|');
    const double angle = Real(rest, '|');
    const TColor color = Integer(rest);
    std::unique_ptr<TFigure> figure;
    if (PlanTextIs(key, "TFigHCylinder"))
        figure = std::make_unique<TFigHCylinder>(x, y, z, color, angle, length, width, height);
    else if (PlanTextIs(key, "TFigRamp"))
        figure = std::make_unique<TFigRamp>(x, y, z, color, angle, length, width, height);
    else
        figure = std::make_unique<TFigRect>(x, y, z, color, angle, length, width, height);
    FlagsAndTransparency(*figure, rest);
    return figure;
}

// X;Y|Radius|Elevation|Height|Colour|flags[|transparency].
std::unique_ptr<TFigure> TRecordReader::VCylinder(QByteArrayView rest)
{
    SkipEmptyFields(rest);
    const double x = Real(rest, ';');
    const double y = Real(rest, '|');
    const double radius = Real(rest, '|');
    const double elevation = Real(rest, '|');
    const double height = Real(rest, '|');
    const TColor color = Integer(rest);
    auto figure = std::make_unique<TFigVCylinder>(x, y, color, PlanSingleValue(radius));
    figure->SetElevation(PlanSingleValue(elevation));
    figure->SetHeight(PlanSingleValue(height));
    FlagsAndTransparency(*figure, rest);
    return figure;
}

// Elevation|Height|[x;y]…|Colour|flags[|transparency]. A vertex list that is malformed reads as
// none, and a polygon without vertices (or with more than can be meant) is refused. The vertices are
// counted before any is read, so a list that is too long costs no memory.
std::unique_ptr<TFigure> TRecordReader::Polygon(QByteArrayView rest)
{
    SkipEmptyFields(rest);
    auto figure = std::make_unique<TFigPolygon>();
    figure->SetElevation(Single(rest, '|'));
    figure->SetHeight(Single(rest, '|'));
    const QByteArrayView vertexField = CutPlanField(rest, '|');
    if (std::count(vertexField.begin(), vertexField.end(), '[') > MaxFigureVertices)
        Refuse();
    const TCoords vertices = ReadPlanPoints(vertexField);
    if (vertices.empty())
        Refuse();
    figure->SetPoints(vertices);
    figure->SetColor(Integer(rest));
    FlagsAndTransparency(*figure, rest);
    return figure;
}

// X;Y|ridge X;ridge Y|Length|Width|WallTop|RidgeLength|RidgeWidth|RidgeTop|Overhang|Angle|Colour|
// GableColour. A roof's line has no ground flags and no transparency.
std::unique_ptr<TFigure> TRecordReader::Roof(QByteArrayView rest)
{
    SkipEmptyFields(rest);
    TCoord centre, ridge;
    centre.X = Real(rest, ';');
    centre.Y = Real(rest, '|');
    ridge.X = Real(rest, ';');
    ridge.Y = Real(rest, '|');
    const float length = Single(rest, '|');
    const float width = Single(rest, '|');
    const float wallTop = Single(rest, '|');
    const float ridgeLength = Single(rest, '|');
    const float ridgeWidth = Single(rest, '|');
    const float ridgeTop = Single(rest, '|');
    const float overhang = Single(rest, '|');
    const double angle = Real(rest, '|');
    const TColor color = Integer(rest);
    const TColor gableColor = Integer(rest);
    return std::make_unique<TRoof>(centre, ridge, length, width, wallTop, ridgeLength, ridgeWidth, ridgeTop - wallTop,
                                   overhang, angle, color, gableColor);
}

// Count|Grounded|GroundInside (the landscape flag of the line is not read); then the count member
// records. The group takes the members read.
std::unique_ptr<TFigure> TRecordReader::Group(QByteArrayView rest, int32_t depth)
{
    if (depth >= MaxFigureGroupDepth)
        Refuse();
    SkipEmptyFields(rest);
    const int32_t count = Integer(rest);
    const bool grounded = Flag(rest);
    const bool groundInside = Flag(rest);
    if (count < 0 || count > Left())
        Refuse();
    TFigures members;
    members.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        members.push_back(Record(depth + 1));
    std::unique_ptr<TFigGroup> group = TFigGroup::FromMembers(std::move(members));
    group->SetGrounded(grounded);
    group->SetGroundInside(groundInside);
    return group;
}

// X;Y;Z|Angle|FontName|FontSize|Colour (an empty colour reads as black); the next line is "0=" and the
// text (blanks around it are dropped, as the line is trimmed). A font size outside 1 … MaxLabelFontSize
// is no label anyone made: the record is refused.
std::unique_ptr<TFigure> TRecordReader::Label(QByteArrayView rest)
{
    SkipEmptyFields(rest);
    const double x = Real(rest, ';');
    const double y = Real(rest, ';');
    const double z = Real(rest, '|');
    const double angle = Real(rest, '|');
    const QString fontName = PlanString(CutPlanField(rest, '|'));
    const int32_t fontSize = Integer(rest);
    const QByteArrayView colorField = CutPlanField(rest, '|');
    const TColor color = Trimmed(colorField).isEmpty() ? 0 : FittingInteger(colorField);
    if (fontSize < 1 || fontSize > MaxLabelFontSize)
        Refuse();
    // The label keeps its text: the string is made here, and "0=" is cut off in UTF-16 units as the
    // text is.
    const QString text = PlanString(Take()).mid(2).trimmed();
    auto label = std::make_unique<TFigText2D>(nullptr, x, y, LabelLineText(text), fontName, fontSize);
    if (angle != 0)
        label->Angle = NormalizeAngle(angle);
    if (color != 0)
        label->SetColor(color);
    label->Z = z;
    return label;
}

void TRecordReader::AccessoryLine(TRail &holder, QByteArrayView key, QByteArrayView rest)
{
    TRailAccessory work;
    ReadAccessoryFields(key, rest, Options.DataVersion, work, Options.Separator);
    AttachAccessory(holder, key, work);
}

// A "{collection/part}" line: the part's lines from the collection, their accessory lines read onto the
// holder. Returns the reference ("collection/part").
QString TRecordReader::Reference(QByteArrayView line, TRail &holder, int32_t depth, QStringList &expanding)
{
    QByteArrayView inner = line.sliced(1);
    if (inner.endsWith('}'))
        inner.chop(1);
    const QString collectionName = PlanString(CutPlanField(inner, '/'));
    const QString part = PlanString(CutPlanField(inner, '^'));
    const QString reference = collectionName + QLatin1Char('/') + part;
    if (depth >= MaxReferenceDepth || expanding.contains(reference))
        Refuse(QStringLiteral("The library reference \"%1\" nests too deeply or refers to itself.").arg(ShownFileText(reference)));
    const QStringList *collection = CacheLibraryFile(collectionName);
    if (!collection)
        Refuse(QStringLiteral("The library collection \"%1\" was not found.").arg(ShownFileText(collectionName)));
    const QStringList partLines = CollectionValueLines(*collection, part);
    if (partLines.isEmpty())
        Refuse(QStringLiteral("The library part \"%1\" was not found.").arg(ShownFileText(reference)));
    expanding.append(reference);
    for (const QString &partLine : partLines) {
        const QByteArray bytes = partLine.toUtf8();
        const QByteArrayView trimmed = Trimmed(bytes);
        QByteArrayView rest;
        const QByteArrayView key = CutKey(trimmed, rest);
        if (IsAccessoryKey(key))
            AccessoryLine(holder, key, rest);
        else if (key.startsWith('{'))
            Reference(trimmed, holder, depth + 1, expanding);
    }
    expanding.removeLast();
    return reference;
}

// The accessory figure of the holder's first group, placed where its first record puts it.
std::unique_ptr<TFigure> TRecordReader::AccessoryFigure(const TRail &holder, float elevation, bool grounded,
                                                        const QString &reference)
{
    if (holder.AccessoryGroupCount() == 0 || holder.GetAccessoryGroup(0).front().Points.empty())
        Refuse();
    const TCoord at = AccessoryPlacementPoint(holder, 0);
    auto figure = std::make_unique<TFigAcc>(holder.GetAccessoryGroup(0), at.X, at.Y, false);
    figure->SetElevation(elevation);
    figure->SetGrounded(grounded);
    figure->Holder->LibraryRef = reference;
    return figure;
}

// A top-level "TFigAcc|count|elevation|grounded" and the accessory lines (or library references) up to
// "&AccDefsEnd"; the count is not used. A figure whose objects all come from one reference keeps it
// and is written as that reference again.
std::unique_ptr<TFigure> TRecordReader::AccessoryBlock(QByteArrayView rest)
{
    CutPlanField(rest, '|');
    const float elevation = Single(rest, '|');
    const bool grounded = Flag(rest);
    std::unique_ptr<TStraightRail> holder = NewHolder();
    QString reference;
    bool ownLines = false;
    int32_t references = 0;
    for (;;) {
        const QByteArrayView line = Take();
        QByteArrayView lineRest;
        const QByteArrayView key = CutKey(line, lineRest);
        if (PlanTextStarts(key, "&AccDefsEnd"))
            break;
        if (key.startsWith('{')) {
            QStringList expanding;
            reference = Reference(line, *holder, 0, expanding);
            ++references;
        } else if (IsAccessoryKey(key)) {
            AccessoryLine(*holder, key, lineRest);
            ownLines = true;
        } else {
            Refuse();
        }
    }
    return AccessoryFigure(*holder, elevation, grounded, ownLines || references != 1 ? QString() : reference);
}

// Inside a group: "TFigAcc|count|elevation|grounded", then exactly count accessory lines, or the one
// "{collection/part}" line a figure standing for a library part writes; then "&AccDefsEnd".
std::unique_ptr<TFigure> TRecordReader::CountedAccessory(QByteArrayView rest)
{
    const int32_t count = Integer(rest);
    const float elevation = Single(rest, '|');
    const bool grounded = Flag(rest);
    if (count < 0 || count > Left())
        Refuse();
    std::unique_ptr<TStraightRail> holder = NewHolder();
    QString reference;
    if (!AtEnd() && Trimmed(Lines[Next]).startsWith('{')) {
        QStringList expanding;
        reference = Reference(Take(), *holder, 0, expanding);
    } else {
        for (int32_t i = 0; i < count; ++i) {
            QByteArrayView lineRest;
            const QByteArrayView key = CutKey(Take(), lineRest);
            if (!IsAccessoryKey(key))
                Refuse();
            AccessoryLine(*holder, key, lineRest);
        }
    }
    if (!PlanTextStarts(Take(), "&AccDefsEnd"))
        Refuse();
    return AccessoryFigure(*holder, elevation, grounded, reference);
}

} // namespace FigureRecordsReaderImpl

TFigureRecordResult ReadFigureRecord(const TFigureRecordLines &lines, const TFigureRecordOptions &options)
{
    using namespace FigureRecordsReaderImpl;
    TFigureRecordResult result;
    try {
        TRecordReader reader(lines, options);
        std::unique_ptr<TFigure> figure = reader.Record(0);
        // Lines left over belong to no figure: the record's counts did not match its lines.
        if (!reader.AtEnd())
            Refuse();
        result.Figure = std::move(figure);
    } catch (const TRefused &refused) {
        result.Message = refused.Message;
    } catch (const EConvertError &) {
        throw;
    } catch (const EKavroError &) {
        // A value out of its range inside the record (an accessory's option group, say).
    }
    return result;
}

TFigureRecordResult ReadFigureRecord(const QStringList &lines, const TFigureRecordOptions &options)
{
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(lines.size()));
    TFigureRecordLines views;
    views.reserve(size_t(lines.size()));
    for (const QString &line : lines)
        views.push_back(bytes.emplace_back(line.toUtf8()));
    return ReadFigureRecord(views, options);
}
